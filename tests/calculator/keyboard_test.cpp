// The calculator without the mouse, and results a user can take away: real
// key events on the real windows.
#include "calculator/currentresult.h"
#include "calculator/resulttexts.h"
#include "calculator/yuqbd2.h"
#include "convert/convertdegrees.h"
#include "geo/geodesy.h"
#include "geo/locator.h"
#include "gps/gpsform.h"
#include "map/mapwindow.h"
#include "platform/numtext.h"
#include "rotator/rotatorwindow.h"
#include "rotator/rotator.h"
#include "rover/rovermatrix.h"
#include "support/forms_fixture.h"
#include "support/modal_box.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <vector>

namespace {

const QString kResultLine = QString::fromUtf8("EM13NA\tEM13KF\t314.8°\t134.7° reciprocal\t32.8 km.\t20.4 miles");

class Keyboard : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
        WriteFile("bd.cfg", kHomeConfig);
        Start();
        Form1->show();
        Activate(Form1);
        QApplication::clipboard()->clear();
    }
    static void Activate(QWidget* window)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Switches to a mode with empty result labels, as a fresh choice would.
    static void Mode(int index)
    {
        Form1->SetItemIndex(1 - index);
        Form1->SetItemIndex(index);
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static QString Focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"; }
    static QStringList TabWalk(QWidget* from, Qt::Key key, int steps)
    {
        from->setFocus(Qt::OtherFocusReason);
        QStringList seen = {Focused()};
        for (int i = 0; i < steps; ++i) {
            Key(key);
            seen.append(Focused());
        }
        return seen;
    }
    static QString Clipboard() { return QApplication::clipboard()->text(); }
};

TEST_F(Keyboard, EnterRunsTheCalculationOfTheCurrentMode)
{
    struct Case {
        int mode;
        QLineEdit* box;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* azimuth;
    };
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // Grid mode from EM13NA to EM13KF; latitude/longitude mode with the designed "33." and "-96.".
    const Case cases[] = {
        {1, Form1->Edit5, Qt::Key_Return, Qt::NoModifier, "314.8°"},
        {1, Form1->Edit6, Qt::Key_Return, Qt::NoModifier, "314.8°"},
        {1, Form1->Edit6, Qt::Key_Enter, keypad, "314.8°"},
        {0, Form1->Edit1, Qt::Key_Return, Qt::NoModifier, "90.5°"},
        {0, Form1->Edit2, Qt::Key_Enter, keypad, "90.5°"},
        {0, Form1->Edit3, Qt::Key_Return, Qt::NoModifier, "90.5°"},
        {0, Form1->Edit4, Qt::Key_Enter, keypad, "90.5°"},
    };
    for (const Case& c : cases) {
        const std::string where = c.box->objectName().toStdString() + " key " + std::to_string(c.key);
        Form1->Edit6->setText("EM13KF");
        for (const auto& [box, text] : {std::pair{Form1->Edit1, "33.01"}, std::pair{Form1->Edit2, "-96.892"},
                                        std::pair{Form1->Edit3, "33."}, std::pair{Form1->Edit4, "-96."}})
            box->setText(text);
        Mode(c.mode);
        ASSERT_EQ(Form1->Label1->text(), "") << where;
        c.box->setFocus(Qt::OtherFocusReason);
        Key(c.key, c.modifiers);
        EXPECT_EQ(Form1->Label1->text(), QString::fromUtf8(c.azimuth)) << where;
        EXPECT_TRUE(messages.isEmpty()) << where;
    }
    // Its errors go to the error box like the click's.
    Form1->Edit3->setText("x");
    Form1->Edit3->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Return);
    EXPECT_EQ(messages, QStringList({"To latitude: 'x' is not a valid floating point value"}));
}

TEST_F(Keyboard, TabWalksTheCalculatorInItsOrder)
{
    // Grid mode: both locator boxes, the button, the options; the empty
    // result labels are no stops before there is a result to read.
    EXPECT_EQ(TabWalk(Form1->Edit5, Qt::Key_Tab, 4), QStringList({"Edit5", "Edit6", "Button7", "RadioGroup1Item1", "Edit5"}));
    // Once calculated, the results follow; round again.
    Form1->Edit6->setText("EM15FL");
    Form1->Button7Click();
    ASSERT_FALSE(Form1->Label1->text().isEmpty());
    const QStringList grid = {"Edit5", "Edit6", "Button7", "RadioGroup1Item1", "Label1", "Label2", "Label3",
                              "Label5", "Edit5"};
    EXPECT_EQ(TabWalk(Form1->Edit5, Qt::Key_Tab, 8), grid);
    QStringList back = grid;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(TabWalk(Form1->Edit5, Qt::Key_Backtab, 8), back);

    // The arrow keys choose the other option; Tab then enters the options there.
    Form1->RadioGroup1Item1->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Up);
    EXPECT_EQ(Form1->ItemIndex(), 0);
    EXPECT_EQ(Focused(), "RadioGroup1Item0");

    // Latitude/longitude mode: the four coordinate boxes first (the mode
    // change empties the results: no stops again until calculated).
    EXPECT_EQ(TabWalk(Form1->Edit1, Qt::Key_Tab, 6).last(), "Edit1");
    Form1->Button1Click();
    const QStringList latLon = {"Edit1",          "Edit2",  "Edit3",  "Edit4",  "Button1", "RadioGroup1Item0",
                                "Label1",         "Label2", "Label3", "Label5", "Edit1"};
    EXPECT_EQ(TabWalk(Form1->Edit1, Qt::Key_Tab, 10), latLon);

    // The wide layout's buttons join in only when they can be seen.
    Form1->SetItemIndex(1);
    EXPECT_EQ(TabWalk(Form1->Button7, Qt::Key_Tab, 1), QStringList({"Button7", "RadioGroup1Item1"}));
    // With the matrix shown, the calculator's controls under it take no focus.
    Form1->RoverSpreadsheet1->trigger();
    const QStringList wide = TabWalk(Form1->Button3, Qt::Key_Tab, 4);
    EXPECT_EQ(wide, QStringList({"Button3", "CheckBox1", "Button9", "Button8", "Button10"}));
    EXPECT_FALSE(Form1->Edit5->isEnabled());
    Form1->RoverSpreadsheet1->trigger();
    EXPECT_TRUE(Form1->Edit5->isEnabled());
}

TEST_F(Keyboard, EveryMenuOpensFromTheKeyboard)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QMenu* menu;
        const char* title;
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::AltModifier, Form1->Configure1, "Configure"},
        {Qt::Key_N, Qt::AltModifier, Form1->Convert1, "Convert"},
        {Qt::Key_R, Qt::AltModifier, Form1->Rover1, "Rover"},
        {Qt::Key_H, Qt::AltModifier, Form1->Help1, "Help"},
        {Qt::Key_A, Qt::AltModifier, Form1->About1, "About"},
        {Qt::Key_F10, Qt::NoModifier, Form1->Configure1, "Configure"},
    };
    for (const Case& c : cases) {
        const std::string where = c.title;
        EXPECT_EQ(c.menu->title().remove('&'), c.title) << where;
        Form1->Edit6->setFocus(Qt::OtherFocusReason);
        Key(c.key, c.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.menu->isVisible(); }, 2000));
        EXPECT_EQ(Form1->menuBar()->activeAction(), c.menu->menuAction()) << where;
        // Its entries are a Down and Enter away; Escape closes it again.
        QTest::keyClick(c.menu, Qt::Key_Escape);
        QTest::keyClick(Form1->menuBar(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.menu->isVisible(); }, 2000));
        Activate(Form1);
    }
    EXPECT_TRUE(messages.isEmpty());

    // An entry chosen with the keys runs as the click would.
    Form1->Edit6->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form1->Convert1->isVisible(); }, 2000));
    QTest::keyClick(Form1->Convert1, Qt::Key_Down);
    QTest::keyClick(Form1->Convert1, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ConvertDMS->isVisible(); }, 2000));
}

TEST_F(Keyboard, CopyResultPutsOneTabSeparatedLineOnTheClipboard)
{
    // No result yet (a fresh start, then a mode switch): the boxes are
    // calculated first, as Enter would, and that result is copied.
    QApplication::clipboard()->setText("before");
    Form1->Edit6->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Clipboard(), kResultLine);
    Mode(0);
    QApplication::clipboard()->setText("before");
    Form1->Edit4->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Clipboard(), kResultLine);
    // When that calculation fails, its error shows and nothing is copied.
    Mode(1);
    Form1->Edit6->setText("ZZ99");
    QApplication::clipboard()->setText("before");
    Form1->Edit6->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(messages, QStringList({"To grid: 'ZZ99' is not a valid grid locator"}));
    messages.clear();

    // Typed locators, Enter, Ctrl+Shift+C while the caret is still in the box.
    Form1->Edit5->setFocus(Qt::OtherFocusReason);
    Form1->Edit5->selectAll();
    QTest::keyClicks(Form1->Edit5, "em13na");
    Key(Qt::Key_Tab);
    Form1->Edit6->selectAll();
    QTest::keyClicks(Form1->Edit6, "em13kf");
    Key(Qt::Key_Return);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Clipboard(), kResultLine);

    // A 4-character locator is copied as the locator the calculation used.
    Form1->Edit6->setText("EM13");
    Key(Qt::Key_Return);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Clipboard().startsWith("EM13NA\tEM13LL\t")) << Clipboard().toStdString();

    // The same entry in the context menu of each result label.
    Form1->Edit6->setText("EM13KF");
    Form1->Button7->click();
    for (QLabel* label : {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label5}) {
        QApplication::clipboard()->clear();
        QStringList entries;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    entries.append(action->text());
            for (QAction* action : menu->actions())
                if (action->text() == "Copy result")
                    action->trigger();
            menu->close();
        });
        poll.start();
        const QPoint at = label->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &event);
        poll.stop();
        EXPECT_EQ(entries, QStringList({"Copy", "Select All", "Copy result"})) << label->objectName().toStdString();
        EXPECT_EQ(Clipboard(), kResultLine) << label->objectName().toStdString();
    }
}

TEST_F(Keyboard, ResultTextsAreSelectable)
{
    Form1->Edit5->setText("EM13NA");
    Form1->Edit6->setText("EM13KF");
    Form1->Button7->click();
    ConvertDMS->show();
    ConvertDMS->Button1->click();
    ConvertDMS->Button2->click();
    ConvertDMS->Button3->click();

    std::vector<QLabel*> labels = {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label5};
    for (QLabel* label : {ConvertDMS->Label1, ConvertDMS->Label6, ConvertDMS->Label7, ConvertDMS->Label15,
                          ConvertDMS->Label16, ConvertDMS->Label17, ConvertDMS->Label18})
        labels.push_back(label);
    for (QLabel* label : labels) {
        const std::string where = label->objectName().toStdString() + " of " + label->window()->objectName().toStdString();
        EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) << where;
        Activate(label->window());
        label->setFocus(Qt::MouseFocusReason);
        QApplication::clipboard()->clear();
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_FALSE(label->text().isEmpty()) << where;
        EXPECT_EQ(label->selectedText(), label->text()) << where;
        EXPECT_EQ(Clipboard(), label->text()) << where;
    }
    // The converter's locator box is an ordinary edit box already.
    EXPECT_EQ(ConvertDMS->Edit8->text(), "EM13NA");
    EXPECT_TRUE(messages.isEmpty());
}

// Does the label draw any pixel of exactly that colour (its glyphs' cores)?
bool Draws(QLabel* label, const QColor& colour)
{
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour)
                return true;
    return false;
}

TEST_F(Keyboard, ResultsOfAFailedCalculationAreGreyedUntilTheNextOne)
{
    const QColor navy(0, 0, 128);
    struct Case {
        const char* name;
        int mode;
        std::function<void()> fail;
        QString message;
    };
    const Case cases[] = {
        {"a latitude off the globe", 0,
         [] {
             Form1->Edit3->setText("100");
             Form1->Edit4->setFocus(Qt::OtherFocusReason);
             Key(Qt::Key_Return);
         },
         "To latitude: '100' is not a latitude between -90 and 90 degrees."},
        {"a coordinate that is no number", 0,
         [] {
             Form1->Edit4->setText("west");
             Form1->Edit4->setFocus(Qt::OtherFocusReason);
             Key(Qt::Key_Return);
         },
         "To longitude: 'west' is not a valid floating point value"},
        // The matrix stops at a cell where the geodesic faults (on an ellipsoid it refuses).
        {"a rover matrix stopped at a cell", 1,
         [] {
             Form1->RoverSpreadsheet1->trigger();
             Form1->StringGrid1->SetCells(0, 1, "JJ00AA");
             Form1->StringGrid1->SetCells(0, 2, "AI09AX");
             const double a = Form1->SemiMajorAxis;
             Form1->SemiMajorAxis = 0;
             Form1->Button3->click();
             Form1->SemiMajorAxis = a;
             Form1->Button10->click();
         },
         "Floating point division by zero"},
    };
    for (const Case& c : cases) {
        Mode(c.mode);
        Form1->Edit5->setText("EM13NA");
        Form1->Edit6->setText("EM13KF");
        for (const auto& [box, text] : {std::pair{Form1->Edit1, "33.01"}, std::pair{Form1->Edit2, "-96.892"},
                                        std::pair{Form1->Edit3, "33."}, std::pair{Form1->Edit4, "-96."}})
            box->setText(text);
        Form1->CalculateCurrentMode();
        ASSERT_TRUE(Form1->ResultsCurrent()) << c.name;
        EXPECT_TRUE(Draws(Form1->Label1, navy)) << c.name;
        EXPECT_EQ(Form1->Label1->toolTip(), "") << c.name;
        const QString before = Form1->Label3->text();

        messages.clear();
        c.fail();
        EXPECT_EQ(messages, QStringList({c.message})) << c.name;
        EXPECT_FALSE(Form1->ResultsCurrent()) << c.name;
        EXPECT_FALSE(Form1->Label1->text().isEmpty()) << c.name;
        for (QLabel* label : {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label5}) {
            EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText),
                      label->palette().color(QPalette::Disabled, QPalette::WindowText))
                << c.name << " " << label->objectName().toStdString();
            EXPECT_EQ(label->toolTip(), "Result of the previous calculation") << c.name;
        }
        EXPECT_FALSE(Draws(Form1->Label1, navy)) << c.name;

        // The next successful calculation shows its results as before.
        Mode(1);
        Form1->Edit5->setText("EM13NA");
        Form1->Edit6->setText("EM14NA");
        Form1->Button7->click();
        EXPECT_TRUE(Form1->ResultsCurrent()) << c.name;
        EXPECT_EQ(Form1->Label3->text(), "110.9 km.") << c.name;
        EXPECT_NE(Form1->Label3->text(), before) << c.name;
        EXPECT_TRUE(Draws(Form1->Label1, navy)) << c.name;
    }
}

TEST_F(Keyboard, ConverterShortcutsPassTheFiltersAndTabFollowsDegreesMinutesSeconds)
{
    TConvertDMS* c = ConvertDMS;
    c->show();
    Activate(c);
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    struct Case {
        QLineEdit* box;
        const char* before;
        Keys keys;
        const char* after;
        const char* clipboard;  // afterwards
    };
    const Case cases[] = {
        {c->Edit1, "33", {{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}}, "", "33"},
        {c->Edit2, "15", {{Qt::Key_A, ctrl}, {Qt::Key_C, ctrl}, {Qt::Key_End, {}}, {Qt::Key_V, ctrl}}, "1515", "15"},
        {c->Edit4, "96.892", {{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}, {Qt::Key_Z, ctrl}}, "96.892", "96.892"},
        // A paste brings in whatever the clipboard holds, as the context menu does.
        {c->Edit11, "7", {{Qt::Key_Insert, Qt::ShiftModifier}}, "7-5", "-5"},
        {c->Edit5, "3", {{Qt::Key_V, ctrl}}, "3-5", "-5"},
    };
    for (const Case& k : cases) {
        const std::string where = k.box->objectName().toStdString() + " " + k.before;
        QApplication::clipboard()->setText("-5");
        k.box->setText(k.before);
        k.box->setFocus(Qt::OtherFocusReason);
        for (const auto& [key, modifiers] : k.keys)
            Key(key, modifiers);
        EXPECT_EQ(k.box->text(), k.after) << where;
        EXPECT_EQ(Clipboard(), k.clipboard) << where;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    // Other control characters are still refused.
    c->Edit1->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_B, ctrl);
    EXPECT_EQ(messages, QStringList({"Invalid key"}));

    // Tab: degrees, minutes, seconds of each value, its button and results,
    // the decimal box, the hemispheres, and the grid conversion's own.
    const QStringList order = {"Edit1",  "Edit2",  "Edit3",   "Button1", "Label1",  "Label6",    "Edit4",
                               "Button2", "Label7", "CheckBox1", "CheckBox2", "Label15", "Label16", "Edit5",
                               "Edit6",  "Edit7",  "Edit9",   "Edit10",  "Edit11",  "Label17",   "Label18",
                               "Button3", "Edit8",  "Edit1"};
    EXPECT_EQ(TabWalk(c->Edit1, Qt::Key_Tab, int(order.size()) - 1), order);
    QStringList back = order;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(TabWalk(c->Edit1, Qt::Key_Backtab, int(order.size()) - 1), back);
    EXPECT_EQ(messages.size(), 1);  // Tab types nothing the filters refuse
}

TEST_F(Keyboard, MessageBoxesAreAtLeastAsWideAsTheirTitle)
{
    platform::SetMessagePresenter({});
    const SeenBox box = RunAndCloseBox([] { platform::ShowNotice("Invalid key"); });
    ASSERT_TRUE(box.seen);
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The title in a bold face, and room for the title bar's icon and close button.
    EXPECT_GE(box.geometry.width(), QFontMetrics(bold).horizontalAdvance("Bearing/Distance") + 64);
    EXPECT_LT(box.geometry.width(), box.screen.width() / 2);
}

// The azimuth text the calculator gives between the centres of two sub-squares.
QString AzimuthBetween(const char* from, const char* to)
{
    const auto point = [](const char* grid) {
        const geo::GridPoint p = geo::GridToLatLon(geo::CheckGrid(grid).locator);
        return std::pair<double, double>{platform::StrToFloat(platform::FloatToGeneral(p.latitude)),
                                         platform::StrToFloat(platform::FloatToGeneral(-p.westLongitude))};
    };
    const auto [lat1, lon1] = point(from);
    const auto [lat2, lon2] = point(to);
    return platform::FloatToFixed(geo::BearingDistance(lat1, lon1, lat2, lon2).azimuth, 1) + QStringLiteral("°");
}

// Whatever left the result behind the boxes, Ctrl+T and Ctrl+Shift+C never act
// on it: it is greyed, and they first calculate from the boxes as Enter
// would; when that fails nothing is turned or copied and the error shows.
TEST_F(Keyboard, TurnAndCopyActOnlyOnAResultThatBelongsToTheBoxes)
{
    struct Case {
        const char* name;
        std::function<void()> leave;
        QString turned;  // the rotator's target afterwards; empty: nothing sent
        QString copied;  // the clipboard's first two fields; empty: nothing copied
        QString error;
    };
    const Case cases[] = {
        {"an unusable to-grid",
         [] {
             Form1->Edit6->setText("ZZ99");
             Form1->Edit6->setFocus(Qt::OtherFocusReason);
             Key(Qt::Key_Return);
         },
         "", "", "To grid: 'ZZ99' is not a valid grid locator"},
        // The labels hold the matrix's last cell, the boxes the pair as before.
        {"the rover matrix shown, calculated and hidden",
         [] {
             Form1->RoverSpreadsheet1->trigger();
             Form1->Button3->click();
             Form1->Button10->click();
         },
         "314.8°", "EM13NA\tEM13KF", ""},
        {"Follow GPS moving the from-point",
         [] {
             GpsForm->Tracker().SetFollowing(true);
             emit GpsForm->Tracker().positionChanged(gps::Position::From(33.045, -95.99, 0));  // EM23AB
         },
         AzimuthBetween("EM23AB", "EM13KF"), "EM23AB\tEM13KF", ""},
        {"a to-grid typed without Enter",
         [] {
             Form1->Edit6->setFocus(Qt::OtherFocusReason);
             Form1->Edit6->selectAll();
             QTest::keyClicks(Form1->Edit6, "em14oa");
         },
         AzimuthBetween("EM13NA", "EM14OA"), "EM13NA\tEM14OA", ""},
    };
    rotator::RotatorWindow* rotor = rotator::Window();
    for (const Case& c : cases) {
        Activate(Form1);
        Mode(1);
        Form1->Edit5->setText("EM13NA");
        Form1->Edit6->setText("EM13KF");
        Form1->Button7->click();
        ASSERT_EQ(Form1->Label1->text(), "314.8°") << c.name;
        ASSERT_TRUE(Form1->ResultsCurrent()) << c.name;

        c.leave();
        EXPECT_FALSE(Form1->ResultsCurrent()) << c.name;
        EXPECT_EQ(Form1->Label1->toolTip(), "Result of the previous calculation") << c.name;

        messages.clear();
        QApplication::clipboard()->setText("before");
        rotor->TargetLabel->clear();
        Activate(Form1);
        Form1->Edit5->setFocus(Qt::OtherFocusReason);
        Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        if (c.copied.isEmpty())
            EXPECT_EQ(Clipboard(), "before") << c.name;
        else
            EXPECT_EQ(Clipboard().section('\t', 0, 2), c.copied + '\t' + c.turned) << c.name;
        Activate(Form1);
        Form1->Edit5->setFocus(Qt::OtherFocusReason);
        Key(Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(rotor->TargetLabel->text(), c.turned) << c.name;
        EXPECT_EQ(messages, c.error.isEmpty() ? QStringList() : QStringList({c.error, c.error})) << c.name;
        EXPECT_EQ(Form1->ResultsCurrent(), c.error.isEmpty()) << c.name;
        GpsForm->Tracker().SetFollowing(false);
    }
}

// The map draws the path of the current result only, labelled with the
// calculator's own texts (a zero-length path is 0.0°, as the calculator says).
TEST_F(Keyboard, MapPathIsTheCurrentResultWithTheCalculatorsTexts)
{
    // The calculator's own map host, on a map without outlines.
    map::MapWindow map(Form1->MapHost(), std::make_shared<const map::MapData>());
    Form1->Edit5->setText("EM13NA");
    Form1->Edit6->setText("EM13NA");
    Form1->Button7->click();
    ASSERT_EQ(Form1->Label1->text(), "0.0°");
    map::Overlays shown = map.ReadOverlays();
    ASSERT_TRUE(shown.from && shown.to);
    EXPECT_EQ(shown.pathText, Form1->CheckBox1->isChecked() ? "0.0°  0.0 km." : "0.0°  0.0 miles");

    // A box changed: no path until the result is current again.
    Form1->Edit6->setText("EM13KF");
    EXPECT_FALSE(map.ReadOverlays().from.has_value());
    Form1->Edit6->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Return);
    shown = map.ReadOverlays();
    ASSERT_TRUE(shown.to.has_value());
    EXPECT_TRUE(shown.pathText.startsWith("314.8°  ")) << shown.pathText.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

// Boxes the program fills show the start of their text, where the sign is,
// and carry the whole value in the tooltip.
TEST_F(Keyboard, FilledCoordinateBoxesShowTheirSignAndTheWholeValue)
{
    Mode(1);
    Form1->Edit5->setText("FN20XR");
    Form1->Edit6->setText("EM13NA");
    Form1->Button7->click();
    GpsForm->Tracker().SetFollowing(true);
    emit GpsForm->Tracker().positionChanged(gps::Position::From(33.0208333333333, -72.6851, 0));
    GpsForm->GPSStatus1Click();
    for (QLineEdit* box : {Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Edit4, Form1->Edit9, Form1->Edit10,
                           GpsForm->Edit1, GpsForm->Edit2}) {
        EXPECT_EQ(box->cursorPosition(), 0) << box->objectName().toStdString();
        // The whole value first; a box's own hint may follow on its own line.
        EXPECT_EQ(box->toolTip().section(QLatin1Char('\n'), 0, 0), box->text()) << box->objectName().toStdString();
    }
    EXPECT_EQ(Form1->Edit2->text(), "-72.6851");
    // What the user types keeps the tooltip whole too.
    Form1->Edit4->setText("-96.123456");
    EXPECT_EQ(Form1->Edit4->toolTip().section(QLatin1Char('\n'), 0, 0), "-96.123456");
}

// What other windows (a logger) use: a to-grid calculated as Enter would, the
// record read back, and the antenna turned to it.
TEST_F(Keyboard, OtherWindowsCalculateReadAndTurnThroughTheRecord)
{
    Mode(0);
    Form1->Edit5->setText("EM13NA");
    ASSERT_TRUE(calculator::CalculateToGrid("em14oa"));
    EXPECT_EQ(Form1->ItemIndex(), 1);
    const std::optional<calculator::Result> result = calculator::Record()->Current();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->from.locator, "EM13NA");
    EXPECT_EQ(result->to.locator, "EM14OA");
    EXPECT_EQ(calculator::AzimuthText(result->azimuth), Form1->Label1->text());
    EXPECT_EQ(calculator::AzimuthText(result->azimuth), AzimuthBetween("EM13NA", "EM14OA"));
    calculator::TurnAntennaToResult();
    EXPECT_EQ(rotator::Window()->TargetLabel->text(), Form1->Label1->text());

    EXPECT_FALSE(calculator::CalculateToGrid("ZZ99"));
    EXPECT_EQ(messages, QStringList({"To grid: 'ZZ99' is not a valid grid locator"}));
    EXPECT_FALSE(calculator::Record()->IsCurrent());
    EXPECT_EQ(calculator::Record()->Last()->to.locator, "EM14OA");  // still shown, greyed
    EXPECT_FALSE(calculator::EnsureCurrent().has_value());
    EXPECT_EQ(messages.size(), 2);
}

}  // namespace
