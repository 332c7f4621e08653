// Every window without the mouse: for each, the keys a user presses and the
// control they reach or the action they run, on the real windows.
#include "calculator/DConfig.h"
#include "calculator/PicGrid.h"
#include "calculator/yuqbd2.h"
#include "convert/convertdegrees.h"
#include "gps/gpsform.h"
#include "platform/stringgrid.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

namespace {

const QByteArray kStations = "4\r\n3\r\nGRID\r\nFN20XR\r\nEM13KF\r\nCALL\r\nW2XR\r\nK5KF\r\n"
                             "NAME\r\nXavier\r\nKay\r\nDistance / Azimuth\r\n\r\n\r\n";

using Step = std::pair<Qt::Key, Qt::KeyboardModifiers>;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

class WindowKeys : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
        WriteFile("bd.cfg", kHomeConfig);
        WriteFile("stations.txt", kStations);
        Start();
        Form1->show();
    }

    static void Show(QWidget* window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    static QString Focused()
    {
        QWidget* w = QApplication::focusWidget();
        // A cell editor or a table's viewport counts as its table.
        while (w && !w->isWindow() && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QStringLiteral("none");
    }
    // Presses the keys at whatever has the focus and names where it ends up.
    static QStringList Walk(QWidget* from, const std::vector<Step>& steps)
    {
        from->setFocus(Qt::OtherFocusReason);
        QStringList seen = {Focused()};
        for (const auto& [key, modifiers] : steps) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : from->window();
            QTest::keyClick(target, key, modifiers);
            seen.append(Focused());
        }
        return seen;
    }
    static std::vector<Step> Tabs(int count, Qt::KeyboardModifiers modifiers = kNone)
    {
        return std::vector<Step>(std::size_t(count), {Qt::Key_Tab, modifiers});
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = kNone)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static QMenu* OpenMenu(QWidget* window)
    {
        QMenu* open = nullptr;
        if (QTest::qWaitFor([&] { return (open = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 2000)) {
            QTest::keyClick(open, Qt::Key_Escape);
            QWidget* bar = window->findChild<QMenuBar*>();
            if (bar && bar->hasFocus())
                QTest::keyClick(bar, Qt::Key_Escape);
        }
        return open;
    }

    // Each visible button's Alt letter, and the letters of the window's menu
    // titles and of labels that lead to a box: one of each per window.
    static void ExpectAltLetters(QWidget* window)
    {
        std::map<QChar, QString> letters;
        auto add = [&](const QString& text, const QString& who) {
            const qsizetype at = text.indexOf('&');
            EXPECT_TRUE(at >= 0 && at + 1 < text.size()) << who.toStdString() << " has no Alt letter";
            if (at < 0 || at + 1 >= text.size())
                return;
            const QChar letter = text[at + 1].toLower();
            EXPECT_EQ(letters.count(letter), 0u) << who.toStdString() << " and " << letters[letter].toStdString()
                                                 << " share Alt+" << QString(letter).toStdString();
            letters[letter] = who;
        };
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(window) && !b->text().isEmpty())
                add(b->text(), b->objectName());
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy())
                add(label->text(), label->objectName());
        if (QMenuBar* bar = window->findChild<QMenuBar*>())
            for (QAction* menu : bar->actions())
                if (menu->text().contains('&'))
                    add(menu->text(), menu->text());
    }

    // Every item of each of the window's menus has an Alt letter of its own within its menu.
    static void ExpectItemLetters(QWidget* window)
    {
        QMenuBar* bar = window->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        for (QAction* title : bar->actions()) {
            if (!title->menu())
                continue;
            std::map<QChar, QString> letters;
            for (QAction* item : title->menu()->actions()) {
                if (item->isSeparator() || !item->isVisible())
                    continue;
                const QString text = item->text();
                const qsizetype at = text.indexOf('&');
                EXPECT_TRUE(at >= 0 && at + 1 < text.size()) << text.toStdString() << " has no Alt letter";
                if (at < 0 || at + 1 >= text.size())
                    continue;
                const QChar letter = text[at + 1].toLower();
                EXPECT_EQ(letters.count(letter), 0u) << text.toStdString() << " and "
                                                     << letters[letter].toStdString() << " share a letter";
                letters[letter] = text;
            }
        }
    }
};

TEST_F(WindowKeys, CalculatorAndRoverMatrix)
{
    Show(Form1);
    // Enter on a focused calculate button presses it, in both modes.
    for (const int mode : {0, 1}) {
        Form1->SetItemIndex(1 - mode);
        Form1->SetItemIndex(mode);
        QAbstractButton* button = mode == 0 ? static_cast<QAbstractButton*>(Form1->Button1) : Form1->Button7;
        button->setFocus(Qt::TabFocusReason);
        Key(Qt::Key_Return);
        EXPECT_FALSE(Form1->Label3->text().isEmpty()) << "mode " << mode;
        EXPECT_EQ(Focused(), button->objectName());
    }
    ExpectAltLetters(Form1);
    // The narrow layout's buttons past the right edge take no Alt letter:
    // "Hide Rover Sheet" would put back the locators saved when it was shown.
    Form1->Edit5->setText("FN20");
    Walk(Form1->Edit5, {{Qt::Key_D, kAlt}, {Qt::Key_S, kAlt}});
    QTest::qWait(300);
    EXPECT_EQ(Form1->Edit5->text(), "FN20");
    EXPECT_FALSE(gridspreadsheet->isVisible());
    // Escape never closes the main window.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Form1->isVisible());

    // The rover matrix: the grid and every button below it, none of the
    // calculator's controls under the grid; Ctrl+Tab leaves the table.
    Form1->RoverSpreadsheet1->trigger();
    EXPECT_EQ(Walk(Form1->StringGrid1, {{Qt::Key_Tab, kNone}, {Qt::Key_Tab, kCtrl}, {Qt::Key_Tab, kNone},
                                        {Qt::Key_Tab, kNone}, {Qt::Key_Tab, kNone}, {Qt::Key_Tab, kNone},
                                        {Qt::Key_Tab, kNone}, {Qt::Key_Tab, kCtrl | kShift}}),
              QStringList({"StringGrid1", "StringGrid1", "Button3", "CheckBox1", "Button9", "Button8", "Button10",
                           "StringGrid1", "Button10"}));
    EXPECT_EQ(Walk(Form1->Button3, {{Qt::Key_Backtab, kShift}}), QStringList({"Button3", "StringGrid1"}));
    ExpectAltLetters(Form1);

    // Alt letters: kilometers ticks; Print prints (here: to no printer at all).
    // (An Alt letter presses its button the way a click shows, a moment later.)
    const bool km = Form1->CheckBox1->isChecked();
    Walk(Form1->Button3, {{Qt::Key_K, kAlt}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form1->CheckBox1->isChecked() != km; }, 2000));
    messages.clear();
    Walk(Form1->Button3, {{Qt::Key_P, kAlt}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 2000)) << "Alt+P did not print";
    // Hiding the matrix gives the calculator its keys back.
    Walk(Form1->Button3, {{Qt::Key_D, kAlt}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form1->StringGrid1->isVisible(); }, 2000));
    EXPECT_EQ(Walk(Form1->Edit5, {{Qt::Key_Tab, kNone}}), QStringList({"Edit5", "Edit6"}));
}

TEST_F(WindowKeys, HomeStationWindow)
{
    TConfigForm1* w = ConfigForm1;
    Show(w);
    ExpectAltLetters(w);
    EXPECT_EQ(Walk(w->Edit1, Tabs(4)), QStringList({"Edit1", "Edit2", "Edit3", "Button1", "Edit1"}));
    // Alt+C and F10 open the menu, and type nothing into the box.
    for (const Step& step : {Step{Qt::Key_C, kAlt}, Step{Qt::Key_F10, kNone}}) {
        Walk(w->Edit2, {step});
        EXPECT_EQ(OpenMenu(w), w->Configure1);
        EXPECT_EQ(w->Edit2->text(), "33.01");
    }
    // A caption's letter reaches its box; Enter on Save saves.
    EXPECT_EQ(Walk(w->Edit1, {{Qt::Key_O, kAlt}}), QStringList({"Edit1", "Edit3"}));
    w->Edit2->setText("33.5");
    w->Button1->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Return);
    EXPECT_EQ(w->Label2->text(), "EM13NM");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(WindowKeys, Converter)
{
    TConvertDMS* c = ConvertDMS;
    Show(c);
    ExpectAltLetters(c);
    // (Its Tab order is walked in keyboard_test.cpp.)

    // Enter converts what the box belongs to; a focused result label shows its focus.
    struct Case {
        QLineEdit* box;
        std::function<QString()> result;
        const char* expected;
    };
    const Case cases[] = {
        {c->Edit2, [c] { return c->Label1->text(); }, "33.016667"},
        {c->Edit4, [c] { return c->Label7->text(); }, "96º 53' 31\""},
        {c->Edit11, [c] { return c->Edit8->text(); }, "EM13NA"},
    };
    c->Edit2->setText("1");
    c->CheckBox2->setChecked(true);  // west
    for (const Case& k : cases) {
        Walk(k.box, {{Qt::Key_Return, kNone}});
        EXPECT_EQ(k.result(), QString::fromUtf8(k.expected)) << k.box->objectName().toStdString();
    }
    c->Edit8->clear();
    Walk(c->Edit3, {{Qt::Key_G, kAlt}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->Edit8->text() == "EM13NA"; }, 2000));
    c->Label1->setFocus(Qt::TabFocusReason);
    QWidget* frame = c->Label1->findChild<QWidget*>();
    ASSERT_NE(frame, nullptr) << "a focused label shows no focus";
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), c->Label1->rect());
    c->Edit1->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(frame->isVisible());

    Key(Qt::Key_Escape);
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(WindowKeys, StationWindow)
{
    Tgridspreadsheet* s = gridspreadsheet;
    Show(s);
    ExpectAltLetters(s);
    // Tab moves between cells; Ctrl+Tab leaves the table for the controls below it.
    const QStringList order = {"StringGrid1", "CheckBox1", "Button6", "Button4", "Button7", "Button8", "Button14",
                               "Edit2",       "Button1",   "Button11", "Button9", "Edit4",  "StringGrid1"};
    std::vector<Step> steps = {{Qt::Key_Tab, kCtrl}};
    for (int i = 2; i < int(order.size()); ++i)
        steps.push_back({Qt::Key_Tab, kNone});
    EXPECT_EQ(Walk(s->StringGrid1, steps), order);
    EXPECT_EQ(Walk(s->StringGrid1, {{Qt::Key_Tab, kNone}, {Qt::Key_Backtab, kCtrl | kShift}}),
              QStringList({"StringGrid1", "StringGrid1", "Edit4"}));

    // Alt+A calculates, Enter on Add Row adds one, F10 opens the menus.
    Walk(s->Button9, {{Qt::Key_A, kAlt}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->StringGrid1->Cells(3, 1).isEmpty(); }, 2000));
    const int rows = s->StringGrid1->RowCount();
    Walk(s->Button11, {{Qt::Key_Return, kNone}});
    EXPECT_EQ(s->StringGrid1->RowCount(), rows + 1);
    // ... and the keyboard goes to the new row's first cell, not back to Find.
    EXPECT_EQ(Focused(), "StringGrid1");
    EXPECT_EQ(s->StringGrid1->Row(), rows);
    EXPECT_EQ(s->StringGrid1->Col(), 0);
    Walk(s->Button9, {{Qt::Key_F10, kNone}});
    EXPECT_EQ(OpenMenu(s), s->Close1);

    // Escape in a cell editor ends the edit, and in the table it closes
    // nothing; out of the table it closes the window.
    s->StringGrid1->setFocus();
    s->StringGrid1->SetRow(1);
    s->StringGrid1->SetCol(2);
    Key(Qt::Key_F2);
    auto editing = [s] {
        QWidget* f = QApplication::focusWidget();
        return f != s->StringGrid1 && s->StringGrid1->isAncestorOf(f);
    };
    ASSERT_TRUE(editing()) << "F2 opened no cell editor";
    Key(Qt::Key_Escape);
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(editing());
    Key(Qt::Key_Escape);
    EXPECT_TRUE(s->isVisible());
    Key(Qt::Key_Tab, kCtrl);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(s->isVisible());
}

TEST_F(WindowKeys, SubGridRotatorAndGpsWindows)
{
    struct Case {
        QWidget* window;
        QWidget* first;
        QStringList order;
        bool escapeCloses = true;
    };
    rotator::RotatorWindow* r = rotator::Window();
    // Escape in the rotator's window stops the rotator instead.
    const Case cases[] = {
        {GridPic, GridPic->Button1, {"Button1", "Memo1", "Button1"}},
        {r, r->TurnButton,
         {"TurnButton", "StopButton", "ParkButton", "NameEdit", "BandsEdit", "ModelCombo", "PortEdit", "SpeedCombo",
          "OffsetSpin", "LimitsBox", "LimitMinSpin", "LimitMaxSpin", "ThresholdSpin", "ParkSpin", "ConnectAtStartBox",
          "ConnectButton", "DisconnectButton", "NewRotatorButton", "qt_tabwidget_tabbar", "TurnEdit", "ElevationSpin",
          "TurnButton"},
         false},
        {GpsForm, GpsForm->Edit1, {"Edit1", "Edit2", "Button1", "Button2", "Edit1"}},
    };
    for (const Case& k : cases) {
        const std::string where = k.window->objectName().toStdString();
        Show(k.window);
        ExpectAltLetters(k.window);
        // Disabled buttons are left out of the walk, as Tab leaves them out.
        QStringList order;
        for (const QString& name : k.order)
            if (k.window->findChild<QWidget*>(name)->isEnabled())
                order << name;
        EXPECT_EQ(Walk(k.first, Tabs(int(order.size()) - 1)), order) << where;
        Key(Qt::Key_Escape);
        EXPECT_EQ(k.window->isVisible(), !k.escapeCloses) << where;
        k.window->close();
    }
    EXPECT_EQ(r->StatusLabel->text(), "No rotator is connected.");
    // A caption's letter reaches its box (the heading box has one of its own,
    // so Alt+T is the button alone).
    Show(r);
    EXPECT_EQ(Walk(r->TurnEdit, {{Qt::Key_P, kAlt}}), QStringList({"TurnEdit", "PortEdit"}));
    EXPECT_EQ(Walk(r->PortEdit, {{Qt::Key_Z, kAlt}}), QStringList({"PortEdit", "TurnEdit"}));
    Show(GpsForm);
    EXPECT_EQ(Walk(GpsForm->Button1, {{Qt::Key_H, kAlt}}), QStringList({"Button1", "Edit1"}));
    // Enter on Hide hides the sub-grid picture.
    Show(GridPic);
    Walk(GridPic->Button1, {{Qt::Key_Return, kNone}});
    EXPECT_FALSE(GridPic->isVisible());
}

TEST_F(WindowKeys, MapWindow)
{
    Form1->Map1Click();
    QMainWindow* map = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "MapWindow")
            map = qobject_cast<QMainWindow*>(w);
    ASSERT_NE(map, nullptr);
    Show(map);
    ExpectAltLetters(map);
    ExpectItemLetters(map);
    Walk(map->centralWidget(), {{Qt::Key_F10, kNone}});
    QMenu* menu = OpenMenu(map);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "&File");
    map->centralWidget()->setFocus();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(map->isVisible());
}

// F10 opens the first menu on its first item; Escape then gives the keyboard
// back to the box it came from, so the next letter is typed, not taken for a
// menu's (in the station window "t" would open the Table menu).
TEST_F(WindowKeys, MenuBarGivesTheKeyboardBack)
{
    struct Case {
        QWidget* window;
        QLineEdit* box;
        QMenu* first;
        QAction* firstItem;
    };
    const Case cases[] = {
        {Form1, Form1->Edit5, Form1->Configure1, Form1->ConfigureQTH1},
        {gridspreadsheet, gridspreadsheet->Edit2, gridspreadsheet->Close1, gridspreadsheet->Close2},
    };
    for (const Case& k : cases) {
        const std::string where = k.window->objectName().toStdString();
        Show(k.window);
        k.box->setFocus(Qt::OtherFocusReason);
        k.box->setText("st5");
        k.box->end(false);
        Key(Qt::Key_F10);
        QMenu* open = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (open = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 2000))
            << where;
        EXPECT_EQ(open, k.first) << where;
        EXPECT_EQ(open->activeAction(), k.firstItem) << where << ": F10 highlights no item";
        QTest::keyClick(open, Qt::Key_Escape);
        // The window's keyboard is back in the box (the offscreen platform
        // leaves the closed menu's window active, so ask the window itself).
        QTest::qWait(50);
        EXPECT_EQ(k.window->focusWidget(), k.box) << where << ": the keyboard stayed with the menu bar";
        QTest::keyClick(k.window->focusWidget(), Qt::Key_T);
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << where;
        EXPECT_EQ(k.box->text().toLower(), "st5t") << where;  // (the calculator upper-cases)
    }
    // From a cell editor, which the menu's opening ends: the keyboard goes
    // to the window, never to the editor that is gone, and not the menu bar.
    Tgridspreadsheet* s = gridspreadsheet;
    Show(s);
    s->StringGrid1->setFocus();
    s->StringGrid1->SetRow(1);
    s->StringGrid1->SetCol(2);
    QTest::keyClick(s->StringGrid1, Qt::Key_F2);
    QWidget* editor = s->focusWidget();
    ASSERT_TRUE(editor && editor != s->StringGrid1 && s->StringGrid1->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_F10);
    QMenu* open = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (open = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 2000));
    QTest::keyClick(open, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_NE(s->focusWidget(), s->menuBar());
}

// Enter in a box that names what a button acts on presses that button.
TEST_F(WindowKeys, EnterInABoxPressesItsButton)
{
    struct Case {
        QWidget* window;
        QLineEdit* box;
        QAbstractButton* button;
    };
    const Case cases[] = {
        {gridspreadsheet, gridspreadsheet->Edit2, gridspreadsheet->Button14},  // file box: Load
        {GpsForm, GpsForm->Edit1, GpsForm->Button1},                            // host: Connect
        {GpsForm, GpsForm->Edit2, GpsForm->Button1},                            // port: Connect
    };
    for (const Case& k : cases) {
        Show(k.window);
        int presses = 0;
        const QMetaObject::Connection counted =
            QObject::connect(k.button, &QAbstractButton::clicked, [&presses] { ++presses; });
        const QString before = k.box->text();
        Walk(k.box, {{Qt::Key_Return, kNone}});
        QObject::disconnect(counted);
        EXPECT_EQ(presses, 1) << k.box->objectName().toStdString() << " in " << k.window->objectName().toStdString();
        EXPECT_EQ(k.box->text(), before);
        if (k.window == GpsForm)
            GpsForm->Button2->click();  // Disconnect: nothing was listening
    }
}

// A window opened from the calculator's menu has the keyboard at once, and
// F12 there brings the calculator back with it.
TEST_F(WindowKeys, MenuWindowsTakeTheKeyboardAndF12ReturnsToTheCalculator)
{
    Show(Form1);
    struct Case {
        QAction* entry;
        QWidget* window;
    };
    const Case cases[] = {
        {Form1->Convert2, ConvertDMS},
        {Form1->ConfigureQTH1, ConfigForm1},
        {Form1->RoverStationSpreadsheet1, gridspreadsheet},
        {Form1->Rotator1, rotator::Window()},
    };
    for (const Case& k : cases) {
        const std::string where = k.window->objectName().toStdString();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        k.entry->trigger();
        EXPECT_TRUE(QTest::qWaitForWindowActive(k.window)) << where;
        EXPECT_EQ(QApplication::activeWindow(), k.window) << where;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : k.window, Qt::Key_F12);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 2000)) << where;
        EXPECT_TRUE(k.window->isVisible()) << where << ": F12 is not Escape";
    }
}

// Quit (Ctrl+Q, from any window) closes the calculator the way its close box
// does: unsaved station edits are asked about, and Cancel keeps the program.
TEST_F(WindowKeys, QuitEndsTheProgramThroughTheCalculatorsClose)
{
    EXPECT_EQ(Form1->Quit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(Form1->Quit1->text(), "&Quit");
    EXPECT_TRUE(Form1->Configure1->actions().contains(Form1->Quit1));
    struct Case {
        platform::Answer answer;
        int exitCode;  // 0: the program ended, 1: it was still running a second later
    };
    for (const Case& c : {Case{platform::Answer::Cancel, 1}, Case{platform::Answer::Discard, 0}}) {
        Show(ConvertDMS);
        gridspreadsheet->StringGrid1->SetCells(1, 1, QStringLiteral("W5NEW"));
        questions.clear();
        answer = c.answer;
        QTimer::singleShot(0, ConvertDMS, [] { QTest::keyClick(ConvertDMS->Edit1, Qt::Key_Q, Qt::ControlModifier); });
        QTimer stayed;
        stayed.setSingleShot(true);
        QObject::connect(&stayed, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stayed.start(1000);
        EXPECT_EQ(QApplication::exec(), c.exitCode);
        QCoreApplication::removePostedEvents(nullptr);
        EXPECT_EQ(questions.size(), 1);
        EXPECT_EQ(Form1->isVisible(), c.exitCode == 1);
    }
}

// A focused push button is framed clearly: many pixels change, not a faint dotted outline.
TEST_F(WindowKeys, FocusedButtonIsClearlyFramed)
{
    Show(gridspreadsheet);
    QAbstractButton* button = gridspreadsheet->Button14;
    gridspreadsheet->Edit2->setFocus(Qt::TabFocusReason);
    const QImage plain = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    const QImage focused = button->grab().toImage();
    ASSERT_EQ(plain.size(), focused.size());
    int changed = 0;
    const QColor highlight = button->palette().color(QPalette::Highlight);
    int highlighted = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            changed += plain.pixel(x, y) != focused.pixel(x, y);
            highlighted += QColor(focused.pixel(x, y)) == highlight;
        }
    // A 2-pixel frame round the button in the highlight colour, where the
    // style's own outline changes a thin line at most.
    const int perimeter = 2 * (plain.width() + plain.height());
    EXPECT_GE(changed, 3 * perimeter / 2) << "changed " << changed;
    EXPECT_GE(highlighted, perimeter) << "highlighted " << highlighted;
    gridspreadsheet->Edit2->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(button->grab().toImage(), plain);
}

}  // namespace
