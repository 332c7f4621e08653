#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "support/forms_fixture.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ConfigWindow : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
    }
    QByteArray FileBytes() const { return FormsTest::FileBytes("bd.cfg"); }
    static QStringList Boxes()
    {
        TConfigForm1* w = ConfigForm1;
        return {w->Edit1->text(), w->Edit2->text(), w->Edit3->text(), w->Edit4->text(), w->Label2->text()};
    }
    // The main window's home-station controls: latitude, longitude, grid, call sign.
    static QStringList MainHome()
    {
        return {Form1->Edit1->text(), Form1->Edit2->text(), Form1->Edit5->text(), Form1->Label10->text()};
    }
};

TEST_F(ConfigWindow, LoadsTheHomeStation)
{
    struct Case {
        const char* name;
        QByteArray bytes;  // null: no file
        QStringList boxes;
    };
    const Case cases[] = {
        {"four lines", kHomeConfig, {"W5XYZ", "33.01", "-96.892", "EM13NA", "EM13NA"}},
        {"no file", QByteArray(), {"", "", "", "", ""}},
        {"two lines", "W5XYZ\r\n33.01\r\n", {"W5XYZ", "33.01", "", "", ""}},
        // Upper-case boxes: the grid display shows what the grid box holds.
        {"lower case", "w5xyz\r\n 33.1 \r\n-96\r\nem13na\r\n", {"W5XYZ", " 33.1 ", "-96", "EM13NA", "EM13NA"}},
    };
    for (const Case& c : cases) {
        if (!c.bytes.isNull())
            WriteFile("bd.cfg", c.bytes);
        Start();
        EXPECT_EQ(Boxes(), c.boxes) << c.name;
        EXPECT_FALSE(ConfigForm1->isVisible());
        app::DestroyForms();
        QFile::remove(Path("bd.cfg"));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(ConfigWindow, WindowAndControls)
{
    Start();
    TConfigForm1* w = ConfigForm1;
    Form1->ConfigureQTH1->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "YUQbd");
    EXPECT_EQ(w->pos(), QPoint(520, 154));
    EXPECT_EQ(w->centralWidget()->size(), QSize(192, 160));
    EXPECT_FALSE(w->Edit4->isVisible());
    EXPECT_EQ(w->Edit4->focusPolicy(), Qt::ClickFocus);
    // Hints: shown for the latitude box, kept but not shown for the captions.
    EXPECT_EQ(w->Edit2->toolTip(), "Enter latitude in decimal degrees (31.123)");
    EXPECT_EQ(w->Label4->toolTip(), "");
    EXPECT_EQ(w->Label4->property("hint").toString(), "Enter latitude in decimal degrees (33.123)");
    EXPECT_EQ(w->Label8->toolTip(), "");
    EXPECT_EQ(w->Label8->property("hint").toString(),
              "Enter longitude in decimal degrees. Negative value west of Greenwich, i.e. in USA (-98.235)");
    EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose));

    w->Edit1->clear();
    QTest::keyClicks(w->Edit1, "dl1abc");
    EXPECT_EQ(w->Edit1->text(), "DL1ABC");
}

TEST_F(ConfigWindow, SaveComputesTheGridOnly)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    TConfigForm1* w = ConfigForm1;
    w->show();
    w->Edit2->setText("40.5");
    w->Edit3->setText("-105.1");
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList({"W5XYZ", "40.5", "-105.1", "DN70KM", "DN70KM"}));
    // Only the from-grid reaches the main window before the close; no file is written.
    EXPECT_EQ(MainHome(), QStringList({"33.01", "-96.892", "DN70KM", "W5XYZ"}));
    EXPECT_EQ(FileBytes(), kHomeConfig);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // A text that is no number, a latitude off the globe, or a value the locator
    // rule cannot take: nothing changes, and the message names the box.
    struct Case {
        const char* latitude;
        const char* longitude;
        const char* message;
    };
    const Case cases[] = {
        {"", "-105.1", "Latitude: '' is not a valid floating point value"},
        {"34.0c", "-105.1", "Latitude: '34.0c' is not a valid floating point value"},
        {"40.5", "105,1", "Longitude: '105,1' is not a valid floating point value"},
        {"100", "-105.1", "Latitude: '100' is not a latitude between -90 and 90 degrees."},
        {"-90.5", "-105.1", "Latitude: '-90.5' is not a latitude between -90 and 90 degrees."},
        {"1e300", "0", "Latitude: '1e300' is not a latitude between -90 and 90 degrees."},
    };
    for (const Case& c : cases) {
        messages.clear();
        w->Edit2->setText(c.latitude);
        w->Edit3->setText(c.longitude);
        w->Button1->click();
        EXPECT_EQ(messages, QStringList({c.message})) << c.latitude << " " << c.longitude;
        EXPECT_EQ(w->Edit4->text(), "DN70KM");
        EXPECT_EQ(w->Label2->text(), "DN70KM");
        EXPECT_EQ(Form1->Edit5->text(), "DN70KM");
    }
}

TEST_F(ConfigWindow, ClosingHandsOverAndWritesTheFile)
{
    // Both ways of closing have the same effect.
    const std::pair<const char*, std::function<void()>> closers[] = {
        {"close box", [] { ConfigForm1->close(); }},
        {"menu", [] { ConfigForm1->ModifyConfigurationFile1->trigger(); }},
    };
    for (const auto& [how, closeWindow] : closers) {
        WriteFile("bd.cfg", kHomeConfig);
        Start();
        TConfigForm1* w = ConfigForm1;
        Form1->ConfigureQTH1Click();
        // Latitude edited without Save: the grid written is that of the new position.
        w->Edit2->setText(" 33.1");
        closeWindow();
        EXPECT_FALSE(w->isVisible()) << how;
        EXPECT_EQ(MainHome(), QStringList({" 33.1", "-96.892", "EM13NC", "W5XYZ"})) << how;
        EXPECT_EQ(FileBytes(), QByteArray("W5XYZ\r\n 33.1\r\n-96.892\r\nEM13NC\r\n")) << how;
        EXPECT_EQ(w->Label2->text(), "EM13NC") << how;

        // Save, then close: the computed grid is line 4; the window keeps its texts.
        w->show();
        w->Edit1->setText("k5abc");
        w->Edit3->setText("-97.2");
        w->Button1Click();
        closeWindow();
        EXPECT_EQ(MainHome(), QStringList({" 33.1", "-97.2", "EM13JC", "K5ABC"})) << how;
        EXPECT_EQ(FileBytes(), QByteArray("K5ABC\r\n 33.1\r\n-97.2\r\nEM13JC\r\n")) << how;
        w->show();
        EXPECT_EQ(Boxes(), QStringList({"K5ABC", " 33.1", "-97.2", "EM13JC", "EM13JC"})) << how;
        app::DestroyForms();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(ConfigWindow, WithoutAFileClosingWritesFourEmptyLines)
{
    Start();
    ConfigForm1->show();
    ConfigForm1->Button1->click();
    EXPECT_EQ(messages, QStringList({"Latitude: '' is not a valid floating point value"}));
    Form1->Label10->setText("Callsign");
    ConfigForm1->close();
    EXPECT_EQ(FileBytes(), QByteArray("\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(MainHome(), QStringList({"", "", "", ""}));
}

// Closing with a position Save would refuse keeps the window open and hands
// nothing on: the calculator's boxes, the home grid and "bd.cfg" stay as they were.
TEST_F(ConfigWindow, ClosingRefusesAPositionSaveWouldRefuse)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        const char* message;
    };
    const Case cases[] = {
        {"34.0c", "-96.892", "Latitude: '34.0c' is not a valid floating point value"},
        {"100", "-96.892", "Latitude: '100' is not a latitude between -90 and 90 degrees."},
        {"33.01", "west", "Longitude: 'west' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + " " + c.longitude);
        WriteFile("bd.cfg", kHomeConfig);
        Start();
        TConfigForm1* w = ConfigForm1;
        Form1->ConfigureQTH1Click();
        w->Edit1->setText("K5ABC");
        w->Edit2->setText(c.latitude);
        w->Edit3->setText(c.longitude);
        w->close();
        EXPECT_EQ(messages, QStringList({c.message}));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(FileBytes(), kHomeConfig);
        EXPECT_EQ(MainHome(), QStringList({"33.01", "-96.892", "EM13NA", "W5XYZ"}));
        EXPECT_EQ(w->Label2->text(), "EM13NA");
        messages.clear();
        app::DestroyForms();
    }
}

// Values wider than their box show their start, the sign, and the whole value
// in the tooltip; the latitude box keeps its hint under it.
TEST_F(ConfigWindow, BoxesShowTheStartAndTheWholeValueInTheTooltip)
{
    WriteFile("bd.cfg", "W5XYZ\r\n33.0208333333333\r\n-72.6851234567\r\nFN31PK\r\n");
    Start();
    TConfigForm1* w = ConfigForm1;
    w->show();
    EXPECT_EQ(w->Edit2->size(), QSize(65, 21));
    EXPECT_EQ(w->Edit2->cursorPosition(), 0);
    EXPECT_EQ(w->Edit3->cursorPosition(), 0);
    EXPECT_EQ(w->Edit2->toolTip(), "33.0208333333333\nEnter latitude in decimal degrees (31.123)");
    EXPECT_EQ(w->Edit3->toolTip(), "-72.6851234567");
    // Typed or set by another window, the tooltip follows.
    w->Edit3->setText("-72.5");
    EXPECT_EQ(w->Edit3->toolTip(), "-72.5");
    w->Edit2->clear();
    EXPECT_EQ(w->Edit2->toolTip(), "Enter latitude in decimal degrees (31.123)");
    // Handed to the calculator, the values show their start there too.
    w->Edit2->setText("-33.0208333333333");
    w->close();
    EXPECT_EQ(Form1->Edit1->cursorPosition(), 0);
    EXPECT_EQ(Form1->Edit2->cursorPosition(), 0);
    EXPECT_EQ(Form1->Edit1->toolTip().section(QLatin1Char('\n'), 0, 0), "-33.0208333333333");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(ConfigWindow, EndingTheProgramWritesNothing)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    Form1->show();
    ConfigForm1->show();
    ConfigForm1->Edit1->setText("K5ABC");
    // Closing the main window ends the event loop; the guard ends a program that would not end.
    QTimer::singleShot(0, Form1, [] { Form1->close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    QCoreApplication::removePostedEvents(nullptr);
    EXPECT_EQ(FileBytes(), kHomeConfig);
    EXPECT_EQ(Form1->Label10->text(), "W5XYZ");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(ConfigWindow, AFailedWriteKeepsTheOldFileAndTheWindowOpen)
{
    const QString folder = QDir::currentPath();
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray fileName = QFile::encodeName(Path("bd.cfg"));
    enum Failure { ReadOnlyFolder, ReadOnlyFile, DiskFull };
    const std::pair<Failure, const char*> cases[] = {
        {ReadOnlyFolder, "read-only folder"},
        {ReadOnlyFile, "read-only file"},
        {DiskFull, "disk full"},
    };
    for (const auto& [failure, name] : cases) {
        WriteFile("bd.cfg", kHomeConfig);
        Start();
        TConfigForm1* w = ConfigForm1;
        w->show();
        w->Edit1->setText("K5ABC");
        if (failure == DiskFull) {
            FileSizeLimit limit(8);
            ASSERT_TRUE(limit.ok());
            w->close();
        } else {
            ASSERT_EQ(chmod(fileName.constData(), failure == ReadOnlyFile ? 0444 : 0644), 0);
            ASSERT_EQ(chmod(folderName.constData(), failure == ReadOnlyFolder ? 0555 : 0777), 0);
            Unprivileged user;
            ASSERT_TRUE(user.ok()) << "cannot run as an unprivileged user";
            w->close();
        }
        chmod(folderName.constData(), 0700);
        chmod(fileName.constData(), 0644);

        ASSERT_EQ(messages.size(), 1) << name;
        // The size limit stands in for a full disk with EFBIG ("File too large"), which
        // has no message of its own; the real full disk is in the fault-injection suite.
        EXPECT_EQ(messages[0], (failure == DiskFull ? QString("I/O error %1").arg(EFBIG) : "File access denied") +
                                   ": \"bd.cfg\"");
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_EQ(FileBytes(), kHomeConfig) << name;
        // No temporary file left beside the fixture's station file.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList({"bd.cfg", "stations.txt"}))
            << name;
        // The main window had its values before the write.
        EXPECT_EQ(Form1->Label10->text(), "K5ABC") << name;

        // Once writing is possible again, closing works.
        messages.clear();
        w->close();
        EXPECT_FALSE(w->isVisible()) << name;
        EXPECT_EQ(FileBytes(), QByteArray("K5ABC\r\n33.01\r\n-96.892\r\nEM13NA\r\n")) << name;
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        app::DestroyForms();
    }
}

TEST_F(ConfigWindow, TextsTheFileCannotHoldAreRefused)
{
    struct Case {
        QLineEdit* TConfigForm1::*box;
        QString text;
        QString message;
    };
    const Case cases[] = {
        // A minus sign pasted from a web page is not the hyphen-minus: no number.
        {&TConfigForm1::Edit3, QString::fromUtf8("\u221296.892"),
         QString::fromUtf8("Longitude: '\u221296.892' is not a valid floating point value")},
        // A pasted line break would shift every line after it.
        {&TConfigForm1::Edit1, "W5XYZ\nW6ABC",
         "Cannot save the call sign: a line break cannot be stored in \"bd.cfg\"."},
        {&TConfigForm1::Edit1, QString::fromUtf8("W5\u2212XYZ"),
         QString::fromUtf8("Cannot save the call sign: the character \"\u2212\" cannot be stored in \"bd.cfg\".")},
        {&TConfigForm1::Edit2, "33.01\r", "Latitude: '33.01\r' is not a valid floating point value"},
        // A NUL or an escape pasted into the call sign is no text to store.
        {&TConfigForm1::Edit1, QString("W5X") + QChar(0) + "YZ",
         "Cannot save the call sign: it holds the control character U+0000, which \"bd.cfg\" does not store."},
        {&TConfigForm1::Edit1, "W5\x1bXYZ",
         "Cannot save the call sign: it holds the control character U+001B, which \"bd.cfg\" does not store."},
    };
    for (const Case& c : cases) {
        WriteFile("bd.cfg", kHomeConfig);
        Start();
        TConfigForm1* w = ConfigForm1;
        w->show();
        (w->*c.box)->setText(c.text);
        w->close();
        EXPECT_EQ(messages, QStringList({c.message}));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(FileBytes(), kHomeConfig);
        messages.clear();
        app::DestroyForms();
    }
}

// Closing compares bd.cfg with what the window read or last wrote: a file
// another process changed since is overwritten, loaded or kept as the user says.
TEST_F(ConfigWindow, ClosingAsksBeforeOverwritingAFileChangedOnDisk)
{
    const QByteArray theirs = "K2OTHER\r\n40.5\r\n-74.25\r\nFN20SM\r\n";
    struct Case {
        const char* what;
        QByteArray written;  // by the other process after the start; null: nothing
        platform::Answer answer;
        bool asked;
        bool closed;
        QByteArray onDisk;
        QString call;  // in the window afterwards
    };
    const Case cases[] = {
        {"unchanged", QByteArray(), platform::Answer::Cancel, false, true, "K5NEW\r\n33.01\r\n-96.892\r\nEM13NA\r\n",
         "K5NEW"},
        {"overwrite", theirs, platform::Answer::Save, true, true, "K5NEW\r\n33.01\r\n-96.892\r\nEM13NA\r\n", "K5NEW"},
        {"load it as it is now", theirs, platform::Answer::Discard, true, false, theirs, "K2OTHER"},
        {"cancel", theirs, platform::Answer::Cancel, true, false, theirs, "K5NEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("bd.cfg", kHomeConfig);
        Start();
        TConfigForm1* w = ConfigForm1;
        w->show();
        w->Edit1->setText("K5NEW");
        if (!c.written.isNull()) {
            QProcess writer;
            writer.start("python3", {"-c", "import sys; open('bd.cfg', 'wb').write(sys.stdin.buffer.read())"});
            ASSERT_TRUE(writer.waitForStarted(10000));
            writer.write(c.written);
            writer.closeWriteChannel();
            ASSERT_TRUE(writer.waitForFinished(30000));
        }
        answer = c.answer;
        questions.clear();
        w->close();
        EXPECT_EQ(questions.size(), c.asked ? 1 : 0);
        if (c.asked)
            EXPECT_TRUE(questions[0].startsWith("\"bd.cfg\" has changed on disk since this window read or wrote it"));
        EXPECT_EQ(w->isVisible(), !c.closed);
        EXPECT_EQ(FileBytes(), c.onDisk);
        EXPECT_EQ(w->Edit1->text(), c.call);
        // What the window wrote or loaded is its own again: the next close asks nothing.
        if (c.answer != platform::Answer::Cancel) {
            questions.clear();
            w->show();
            w->close();
            EXPECT_TRUE(questions.isEmpty());
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        app::DestroyForms();
    }
}

}  // namespace

// By keys alone: Enter in a box saves as the button does, Escape closes with
// the grid of the position written, and the GPS menu has its Alt letter.
TEST_F(ConfigWindow, KeysSaveAndCloseWithTheGridOfThePosition)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    TConfigForm1* w = ConfigForm1;
    Form1->ConfigureQTH1Click();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    w->Edit3->setFocus(Qt::OtherFocusReason);
    w->Edit3->selectAll();
    QTest::keyClicks(w->Edit3, "-97.2");
    QTest::keyClick(w->Edit3, Qt::Key_Return);
    EXPECT_EQ(w->Label2->text(), "EM13JA");
    EXPECT_EQ(Form1->Edit5->text(), "EM13JA");
    EXPECT_EQ(FileBytes(), kHomeConfig);  // Save writes no file

    w->Edit2->setFocus(Qt::OtherFocusReason);
    w->Edit2->selectAll();
    QTest::keyClicks(w->Edit2, "40.0");
    QTest::keyClick(w->Edit2, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(FileBytes(), QByteArray("W5XYZ\r\n40.0\r\n-97.2\r\nEN10JA\r\n"));
    EXPECT_EQ(w->Label2->text(), "EN10JA");

    QStringList menus;
    for (QAction* action : w->menuBar()->actions())
        menus << action->text();
    EXPECT_TRUE(menus.contains("&GPS")) << menus.join('|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}
