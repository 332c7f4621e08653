// The palettes on the real windows, judged from their pictures: text that
// stands out from its background, nothing of the designed light colours left
// in the dark, red alone at night; the choice kept in the settings file; the
// map following it on screen while its saved picture keeps its colours.
#include "appearance/appearance.h"
#include "calculator/yuqbd2.h"
#include "convert/convertdegrees.h"
#include "platform/winsize.h"
#include "map/mapwindow.h"
#include "platform/settings.h"
#include "support/forms_fixture.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <map>

namespace {

// WCAG's relative luminance and contrast ratio.
double Luminance(QRgb rgb)
{
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The commonest colour of a picture (its background) and the colour that
// differs most from it in luminance among those covering some pixels (its text).
struct Colours {
    QRgb background = 0;
    QRgb text = 0;
};
Colours ColoursOf(const QImage& image)
{
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y) | 0xff000000u];
    Colours c;
    int most = 0;
    for (const auto& [rgb, n] : count)
        if (n > most) {
            most = n;
            c.background = rgb;
        }
    double best = 0;
    for (const auto& [rgb, n] : count)
        if (n >= 8 && Contrast(rgb, c.background) > best) {
            best = Contrast(rgb, c.background);
            c.text = rgb;
        }
    return c;
}

class Appearance : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
        WriteFile("bd.cfg", kHomeConfig);
    }
    void TearDown() override
    {
        // The palette and size are the application's: leave the designed ones for the next test.
        appearance::SetScheme(appearance::Scheme::Designed);
        appearance::SetSizePercent(100);
        FormsTest::TearDown();
    }
    void StartWithKept(const char* scheme)
    {
        platform::ProgramSettings().setValue("appearance/scheme", QString::fromLatin1(scheme));
        Start();
        Form1->show();
        Form1->Edit6->setText("EM15FL");
        Form1->Button7Click();
        ASSERT_FALSE(Form1->Label1->text().isEmpty());
    }
};

TEST_F(Appearance, KeptSchemeColoursEveryWindowReadably)
{
    struct Case {
        const char* kept;
        appearance::Scheme scheme;
        bool dark;
    };
    for (const Case& k : {Case{"designed", appearance::Scheme::Designed, false},
                          Case{"dark", appearance::Scheme::Dark, true}, Case{"night", appearance::Scheme::Night, true}}) {
        SCOPED_TRACE(k.kept);
        StartWithKept(k.kept);
        EXPECT_EQ(appearance::CurrentScheme(), k.scheme);
        ConvertDMS->show();
        // (A box's text caret is drawn inverted, whatever the palette: keep it out of the pictures.)
        ConvertDMS->Button1->setFocus();
        Form1->Button8->setFocus();
        QCoreApplication::processEvents();  // the palette reaches the widgets as posted events
        // Results and boxes, and a whole window, each read against their background.
        for (QWidget* w : std::initializer_list<QWidget*>{Form1->Label1, Form1->Label3, Form1->Edit5, Form1->Button7,
                                                          ConvertDMS->Label9, ConvertDMS})
        {
            const QImage picture = w->grab().toImage();
            const Colours c = ColoursOf(picture);
            // (The designed colours are the windows' own, such as red on grey.)
            if (k.dark)
                EXPECT_GE(Contrast(c.text, c.background), 4.5) << w->objectName().toStdString();
            EXPECT_EQ(Luminance(c.background) < 0.2, k.dark) << w->objectName().toStdString();
            if (k.scheme == appearance::Scheme::Night) {
                // Red light only: no pixel with more green or blue than a glimmer.
                int other = 0;
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x) {
                        const QRgb rgb = picture.pixel(x, y);
                        other += qGreen(rgb) > 100 || qBlue(rgb) > 100;
                    }
                EXPECT_EQ(other, 0) << w->objectName().toStdString();
                EXPECT_GT(qRed(c.text), 3 * std::max(qGreen(c.text), qBlue(c.text)));
            }
        }
        // The designed light-yellow boxes stay in the designed scheme alone.
        const QColor base = Form1->Edit5->palette().color(QPalette::Base);
        EXPECT_EQ(base == QColor(255, 255, 225), !k.dark) << base.name().toStdString();
        app::DestroyForms();
    }
    Start();  // for TearDown
}

TEST_F(Appearance, ChoiceFromTheViewMenuIsKept)
{
    Start();
    QMenu* view = Form1->findChild<QMenu*>("View1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), "&View");
    QAction* night = view->findChild<QAction*>("Scheme_night");
    ASSERT_NE(night, nullptr);
    // Opening the menu marks the scheme and leaves the other choices it holds alone.
    QAction* magnetic = Form1->findChild<QAction*>("MagneticBearings1");
    ASSERT_NE(magnetic, nullptr);
    emit view->aboutToShow();
    EXPECT_FALSE(magnetic->isChecked());
    EXPECT_FALSE(platform::ProgramSettings().value("magnetic/showBearings", false).toBool());
    night->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance::CurrentScheme(), appearance::Scheme::Night);
    EXPECT_EQ(platform::ProgramSettings().value("appearance/scheme").toString(), "night");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::black));
    // A stale result greys within the scheme, not in the designed navy.
    Form1->Edit6->setText("EM15FL");
    Form1->Button7Click();
    Form1->Edit6->setText("EM15FM");
    const QColor grey = Form1->Label1->palette().color(QPalette::Active, QPalette::WindowText);
    EXPECT_EQ(grey, QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    view->findChild<QAction*>("Scheme_designed")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::ProgramSettings().value("appearance/scheme").toString(), "designed");
    EXPECT_EQ(Form1->Edit5->palette().color(QPalette::Base), QColor(255, 255, 225));
}

TEST_F(Appearance, MapFollowsOnScreenAndItsSavedPictureKeepsItsColours)
{
    StartWithKept("designed");
    Form1->Map1Click();
    map::MapWindow* map = Form1->Map();
    ASSERT_NE(map, nullptr);
    map->resize(400, 300);
    QTest::qWait(50);
    const QImage designedPicture = map->Canvas->Picture();
    const double designedScreen = Luminance(ColoursOf(map->Canvas->grab().toImage()).background);
    appearance::SetScheme(appearance::Scheme::Night);
    QCoreApplication::processEvents();
    const QImage screen = map->Canvas->grab().toImage();
    const Colours night = ColoursOf(screen);
    EXPECT_GT(designedScreen, 0.3);
    EXPECT_LT(Luminance(night.background), 0.05);
    int other = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            other += qGreen(screen.pixel(x, y)) > 100 || qBlue(screen.pixel(x, y)) > 100;
    EXPECT_EQ(other, 0);
    EXPECT_EQ(map->Canvas->Picture(), designedPicture) << "the saved picture changed with the palette";
}

// The size: every control's place, size and text grow alike, so the
// windows keep their designed proportions and no text is cut that was whole.
TEST_F(Appearance, SizeKeepsTheProportionsAndCutsNoText)
{
    Start();
    Form1->show();
    ConvertDMS->show();
    QCoreApplication::processEvents();
    struct Seen {
        QRect geometry;
        double fontSize;
        bool whole;  // its text fits
    };
    auto fontSize = [](const QWidget* w) {
        return w->font().pixelSize() > 0 ? double(w->font().pixelSize()) : w->font().pointSizeF();
    };
    auto whole = [](QWidget* w) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap())
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        text.remove('&');
        return text.isEmpty() || w->fontMetrics().horizontalAdvance(text) <= w->width();
    };
    std::map<QWidget*, Seen> before;
    for (QWidget* w : ConvertDMS->findChildren<QWidget*>())
        if (w->isVisible())
            before[w] = {w->geometry(), fontSize(w), whole(w)};
    const QSize window = ConvertDMS->size();
    const int calculatorWidth = Form1->frameGeometry().width();

    // Ctrl++ twice from the converter: 115 %, then 130 %.
    QTest::keyClick(ConvertDMS->Edit1, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(ConvertDMS->Edit1, Qt::Key_Plus, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(appearance::SizePercent(), 130);
    EXPECT_EQ(platform::ProgramSettings().value("appearance/size").toInt(), 130);
    const double f = 1.3;
    EXPECT_NEAR(ConvertDMS->width(), window.width() * f, 2);
    EXPECT_NEAR(ConvertDMS->height(), window.height() * f, 2);
    EXPECT_NEAR(Form1->frameGeometry().width(), calculatorWidth * f, 3);
    int checked = 0;
    for (const auto& [w, seen] : before) {
        const std::string name = w->objectName().toStdString();
        EXPECT_NEAR(w->x(), seen.geometry.x() * f, 1.5) << name;
        EXPECT_NEAR(w->y(), seen.geometry.y() * f, 1.5) << name;
        EXPECT_NEAR(w->width(), seen.geometry.width() * f, 1.5) << name;
        EXPECT_NEAR(w->height(), seen.geometry.height() * f, 1.5) << name;
        EXPECT_NEAR(fontSize(w), seen.fontSize * f, 0.6) << name;
        if (seen.whole)
            EXPECT_TRUE(whole(w)) << name << " is cut at 130 %";
        ++checked;
    }
    EXPECT_GT(checked, 20);
    // The rover matrix widens the calculator to its designed wide width, grown alike.
    Form1->RoverSpreadsheet1->trigger();
    EXPECT_NEAR(Form1->frameGeometry().width(), 870 * f, 3);
    Form1->RoverSpreadsheet1->trigger();

    // Ctrl+- goes back a step; Ctrl+0 to the designed size, every place as designed.
    QTest::keyClick(ConvertDMS->Edit1, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(appearance::SizePercent(), 115);
    QTest::keyClick(ConvertDMS->Edit1, Qt::Key_0, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance::SizePercent(), 100);
    EXPECT_EQ(ConvertDMS->size(), window);
    for (const auto& [w, seen] : before) {
        EXPECT_EQ(w->geometry(), seen.geometry) << w->objectName().toStdString();
        EXPECT_EQ(fontSize(w), seen.fontSize) << w->objectName().toStdString();
    }
}

TEST_F(Appearance, KeptSizeAppliesAtStart)
{
    platform::ProgramSettings().setValue("appearance/size", 150);
    Start();
    EXPECT_EQ(appearance::SizePercent(), 150);
    EXPECT_DOUBLE_EQ(platform::DesignScale(), 1.5);
    const double designed = ConvertDMS->Edit1->property("bdyuqDesignGeometry").toRect().width();
    ASSERT_GT(designed, 0);
    EXPECT_NEAR(ConvertDMS->Edit1->width(), designed * 1.5, 1);
}

}  // namespace
