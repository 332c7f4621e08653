// The palettes on the real windows, judged from their pictures: text that
// stands out from its background, nothing of the designed light colours left
// in the dark, red alone at night; the choice kept in the settings file; the
// map following it on screen while its saved picture keeps its colours.
#include "appearance/appearance.h"
#include "calculator/yuqbd2.h"
#include "convert/convertdegrees.h"
#include "map/mapwindow.h"
#include "platform/settings.h"
#include "support/forms_fixture.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <map>

namespace {

const QByteArray kHomeConfig = "W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n";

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
        // The palette is the application's: leave the designed one for the next test.
        appearance::SetScheme(appearance::Scheme::Designed);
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

}  // namespace
