#include "calculator/DConfig.h"
#include "calculator/PicGrid.h"
#include "calculator/yuqbd2.h"
#include "convert/convertdegrees.h"
#include "platform/dragdata.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QTimer>
#include <QLocale>
#include <QTest>

namespace {

class MainWindow : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
    }
    QStringList Results() const
    {
        return {Form1->Label1->text(), Form1->Label2->text(), Form1->Label3->text(), Form1->Label5->text()};
    }
    QStringList Boxes() const
    {
        return {Form1->Edit1->text(), Form1->Edit2->text(), Form1->Edit3->text(), Form1->Edit4->text(),
                Form1->Edit9->text(), Form1->Edit10->text()};
    }
    static bool Shown(QWidget* w) { return w->isVisibleTo(w->window()); }
};

TEST_F(MainWindow, StartsInGridModeWithTheHomeStation)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("YUQ Bearing/Distance    V.1.03"));
    EXPECT_EQ(Form1->ItemIndex(), 1);
    EXPECT_EQ(Form1->Label10->text(), "W5XYZ");
    EXPECT_EQ(Form1->Edit1->text(), "33.01");
    EXPECT_EQ(Form1->Edit2->text(), "-96.892");
    EXPECT_EQ(Form1->Edit5->text(), "EM13NA");
    EXPECT_EQ(Form1->Edit6->text(), "EM13KF");
    EXPECT_EQ(Results(), QStringList({"", "", "", ""}));
    EXPECT_EQ(Form1->SemiMajorAxis, 6378206.4);
    EXPECT_EQ(Form1->SemiMinorAxis, 6356583.8);
    for (QWidget* w : std::initializer_list<QWidget*>{Form1->Edit5, Form1->Edit6, Form1->Button7, Form1->RadioGroup1})
        EXPECT_TRUE(Shown(w)) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{Form1->Button1, Form1->Edit1, Form1->Edit2, Form1->Edit3,
                                                      Form1->Edit4, Form1->Edit9, Form1->Edit10, Form1->Button2,
                                                      Form1->Button4, Form1->Button5, Form1->Button6, Form1->Label4,
                                                      Form1->Label11})
        EXPECT_FALSE(Shown(w)) << w->objectName().toStdString();

    // The other four windows exist, hidden, with their captions.
    EXPECT_FALSE(ConfigForm1->isVisible());
    EXPECT_EQ(ConfigForm1->windowTitle(), "YUQbd");
    EXPECT_EQ(ConvertDMS->windowTitle(), "Convert D/M/S or Decimal Degrees");
    EXPECT_EQ(gridspreadsheet->windowTitle(), "STATION's Grid Database");
    EXPECT_EQ(GridPic->windowTitle(), "Maidenhead Sub-Grids");
    for (QWidget* w : std::initializer_list<QWidget*>{Form1, ConfigForm1, ConvertDMS, gridspreadsheet, GridPic})
        EXPECT_FALSE(w->isVisible());

    Form1->show();
    EXPECT_EQ(Form1->frameGeometry().width(), 265);
    EXPECT_EQ(Form1->ClientArea->height(), 322);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindow, StartWithoutConfigFile)
{
    Start();
    EXPECT_EQ(Form1->Label10->text(), "");
    EXPECT_EQ(Form1->Edit5->text(), "");
    EXPECT_EQ(Boxes(), QStringList({"", "", "33.", "-96.", "", ""}));

    Form1->Button7->click();
    // The empty from-locator stops it before anything is decoded.
    EXPECT_EQ(Boxes(), QStringList({"", "", "33.", "-96.", "", ""}));
    EXPECT_EQ(messages, QStringList({"From grid: '' is not a valid grid locator"}));
    EXPECT_EQ(Results(), QStringList({"", "", "", ""}));
}

TEST_F(MainWindow, WorkedExamples)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    struct Case {
        int mode;
        const char* from;
        const char* to;
        QStringList boxes;
        QStringList results;
    };
    const Case cases[] = {
        {1, "EM13NA", "EM13KF",
         {"33.0208333333333", "-96.875", "33.2291666666667", "-97.125", "EM13NA", "EM13KF"},
         {"314.8°", "134.7° reciprocal", "32.8 km.", "20.4 miles"}},
        {1, "EM13NA", "IM63NA",  // exactly 90 degrees of longitude apart
         {"33.0208333333333", "-96.875", "33.0208333333333", "-6.875", "EM13NA", "IM63NA"},
         {"61.4°", "298.6° reciprocal", "8103.7 km.", "5035.6 miles"}},
        {1, "EM13NA", "EM14NA",  // due north
         {"33.0208333333333", "-96.875", "34.0208333333333", "-96.875", "EM13NA", "EM14NA"},
         {"360.0°", "180.0° reciprocal", "110.9 km.", "68.9 miles"}},
    };
    for (const Case& c : cases) {
        Form1->Edit5->setText(c.from);
        Form1->Edit6->setText(c.to);
        QTest::mouseClick(Form1->Button7, Qt::LeftButton);
        EXPECT_EQ(Boxes(), c.boxes) << c.to;
        EXPECT_EQ(Results(), c.results) << c.to;
        EXPECT_EQ(Form1->Label8->text(), c.to);  // diagnostics of the last decoding
        EXPECT_EQ(Form1->Label4->text(), "false");
    }
    EXPECT_EQ(Form1->Label6->text(), "96.875");
    EXPECT_EQ(Form1->Label7->text(), "34.0208333333333");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(MainWindow, LatLonModeWithTheDesignedTexts)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    Form1->Label1->setText("old");
    Form1->SetItemIndex(0);
    EXPECT_EQ(Results(), QStringList({"", "", "", ""}));
    EXPECT_TRUE(Shown(Form1->Button1));
    EXPECT_FALSE(Shown(Form1->Button7));
    EXPECT_TRUE(Shown(Form1->Edit9));
    EXPECT_FALSE(Shown(Form1->Edit5));

    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList({"33.01", "-96.892", "33.", "-96.", "EM13NA", "EM13XA"}));
    EXPECT_EQ(Results(), QStringList({"90.5°", "271.0° reciprocal", "83.4 km.", "51.8 miles"}));

    // A bad coordinate stops before any output.
    Form1->Edit4->setText("-96.x");
    Form1->Edit10->setText("kept");
    Form1->Button1->click();
    EXPECT_EQ(messages, QStringList({"To longitude: '-96.x' is not a valid floating point value"}));
    EXPECT_EQ(Results(), QStringList({"90.5°", "271.0° reciprocal", "83.4 km.", "51.8 miles"}));
    EXPECT_EQ(Form1->Edit10->text(), "kept");

    // Nearly antipodal: the exact geodesic, not the long-line method's -347956.4 km.
    for (auto [box, text] : {std::pair{Form1->Edit1, "0"}, {Form1->Edit2, "0"}, {Form1->Edit3, "0.00001"},
                             {Form1->Edit4, "179.99999"}})
        box->setText(text);
    Form1->Button1->click();
    EXPECT_EQ(Results(), QStringList({"0.0°", "360.0° reciprocal", "20003.8 km.", "12430.3 miles"}));

    // Exact antipodes: the exact geodesic's answer too, no error.
    messages.clear();
    for (auto [box, text] : {std::pair{Form1->Edit1, "0"}, {Form1->Edit2, "0"}, {Form1->Edit3, "0"}, {Form1->Edit4, "180"}})
        box->setText(text);
    Form1->Button1->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Results(), QStringList({"0.0°", "0.0° reciprocal", "20003.8 km.", "12430.3 miles"}));

    // Back to grid mode: labels emptied, boxes kept.
    Form1->SetItemIndex(1);
    EXPECT_EQ(Results(), QStringList({"", "", "", ""}));
    EXPECT_EQ(Form1->Edit4->text(), "180");
    EXPECT_TRUE(Shown(Form1->Edit5));
    EXPECT_FALSE(Shown(Form1->Edit3));
}

TEST_F(MainWindow, LatitudesOffTheGlobeAreRefusedLongitudesWrap)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    Form1->SetItemIndex(0);
    Form1->Button1->click();
    const QStringList results = Results();
    ASSERT_EQ(results, QStringList({"90.5°", "271.0° reciprocal", "83.4 km.", "51.8 miles"}));

    const struct {
        const char* lat1;
        const char* lon1;
        const char* lat2;
        const char* lon2;
        const char* message;  // empty: computed
        const char* from;     // Edit9, Edit10 when computed
        const char* to;
    } cases[] = {
        {"100", "-96.892", "33.", "-96.", "From latitude: '100' is not a latitude between -90 and 90 degrees.", "", ""},
        {"33.01", "-96.892", "-90.0001", "-96.", "To latitude: '-90.0001' is not a latitude between -90 and 90 degrees.", "", ""},
        {"1e3", "x", "33", "-96", "From latitude: '1e3' is not a latitude between -90 and 90 degrees.", "", ""},
        {"90", "0.5", "0", "0.5", "", "JR09GX", "JJ00GA"},  // the poles themselves
        {"-90", "0.5", "0", "0.5", "", "JA00GA", "JJ00GA"},
        {"0.5", "190", "0.5", "-190", "", "AJ40XM", "RJ50AM"},  // the meridians of -170 and 170
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lat1 << " " << c.lon1 << " " << c.lat2 << " " << c.lon2);
        messages.clear();
        Form1->Edit9->setText("kept");
        Form1->Edit10->setText("kept");
        Form1->Edit1->setText(c.lat1);
        Form1->Edit2->setText(c.lon1);
        Form1->Edit3->setText(c.lat2);
        Form1->Edit4->setText(c.lon2);
        Form1->Button1->click();
        if (*c.message) {
            EXPECT_EQ(messages, QStringList({c.message}));
            EXPECT_EQ(Results(), results);
            EXPECT_EQ(Form1->Edit9->text(), "kept");
            EXPECT_EQ(Form1->Edit10->text(), "kept");
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
            EXPECT_EQ(Form1->Edit9->text(), c.from);
            EXPECT_EQ(Form1->Edit10->text(), c.to);
        }
    }
    // -190 lies 20 degrees west of 190, not 380.
    EXPECT_EQ(Results(), QStringList({"270.1°", "89.9° reciprocal", "2226.3 km.", "1383.4 miles"}));
}

TEST_F(MainWindow, LocatorsTheCalculatorDoesNotTake)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    Form1->Edit6->setText("EM13KF");
    Form1->Button7Click();
    const QStringList results = Results();
    const QStringList boxes = Boxes();

    // Either box: a message quoting it, and nothing computed or changed.
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"EM13NA", "EM1", "To grid: 'EM1' is not a valid grid locator"},
        {"EM1", "EM13KF", "From grid: 'EM1' is not a valid grid locator"},
        {"EM13NA", "ZZ99", "To grid: 'ZZ99' is not a valid grid locator"},  // no such field
        {"EM13NY", "EM13KF", "From grid: 'EM13NY' is not a valid grid locator"},  // no such sub-square
        {"EM13NA", "", "To grid: '' is not a valid grid locator"},
        {"XYZ", "EM1", "From grid: 'XYZ' is not a valid grid locator"},  // the from box first
        // Only 4 or 6 characters of locator form, or an extended 8 or 10.
        {"EM13NA", "EM13N", "To grid: 'EM13N' is not a valid grid locator"},
        {"EM13NA", "EM13NA#%", "To grid: 'EM13NA#%' is not a valid grid locator"},
        {"EM13NA", "EM13NAZZ", "To grid: 'EM13NAZZ' is not a valid grid locator"},
        {"EM13NA", "EM13NA1", "To grid: 'EM13NA1' is not a valid grid locator"},
        {"EM13NA12AY", "EM13KF", "From grid: 'EM13NA12AY' is not a valid grid locator"},
        {"EM13NA", "EM15FLEM22II", "To grid: 'EM15FLEM22II' is not a valid grid locator"},
    };
    for (const auto& c : cases) {
        messages.clear();
        Form1->Edit5->setText(c.from);
        Form1->Edit6->setText(c.to);
        Form1->Button7->click();
        EXPECT_EQ(messages, QStringList({c.message}));
        EXPECT_EQ(Results(), results) << c.from << " " << c.to;
        EXPECT_EQ(Boxes(), boxes) << c.from << " " << c.to;
        EXPECT_EQ(Form1->Label8->text(), "EM13KF");
        EXPECT_EQ(Form1->Edit5->text(), c.from);
        EXPECT_EQ(Form1->Edit6->text(), c.to);
    }
    // A very long text is refused too (once quoted, not calculated as its start).
    messages.clear();
    Form1->Edit5->setText("EM13NA");
    Form1->Edit6->setText("EM13" + QString(9996, 'X'));
    Form1->Button7->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("To grid: 'EM13XXXX")) << messages[0].left(40).toStdString();
    EXPECT_EQ(Results(), results);
    messages.clear();

    // An extended locator is the sub-square that contains it.
    for (const char* extended : {"EM13KF45", "em13kf45ab"}) {
        Form1->Edit6->setText(extended);
        Form1->Button7->click();
        EXPECT_EQ(Form1->Edit10->text(), "EM13KF") << extended;
        EXPECT_EQ(Results(), results) << extended;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // A four-character locator means its centre sub-square; the box keeps its text.
    Form1->Edit6->setText("EM14");
    Form1->Button7->click();
    EXPECT_EQ(Form1->Edit6->text(), "EM14");
    EXPECT_EQ(Form1->Edit10->text(), "EM14LL");
    EXPECT_EQ(Form1->Label8->text(), "EM14LL");

    // The same locator twice is a zero-length line, not an error.
    Form1->Edit6->setText("em13na");
    EXPECT_EQ(Form1->Edit6->text(), "EM13NA");
    Form1->Button7->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Results(), QStringList({"0.0°", "0.0° reciprocal", "0.0 km.", "0.0 miles"}));
}

TEST_F(MainWindow, ErrorsReachTheUserInOneModalBox)
{
    Start();
    Form1->Edit5->setText("EM13NA");
    Form1->Edit6->setText("EM1");
    platform::SetMessagePresenter({});
    QString title, text;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    poll.start();
    QTest::mouseClick(Form1->Button7, Qt::LeftButton);  // returns once the box is closed
    poll.stop();
    EXPECT_EQ(title, "Bearing/Distance");
    EXPECT_EQ(text, "To grid: 'EM1' is not a valid grid locator");
}

TEST_F(MainWindow, TypedLocatorsBecomeUpperCase)
{
    Start();
    Form1->show();
    Form1->Edit6->clear();
    QTest::keyClicks(Form1->Edit6, "em13kf");
    EXPECT_EQ(Form1->Edit6->text(), "EM13KF");
}

TEST_F(MainWindow, MenuAndButtonShowTheOtherWindows)
{
    Start();
    Form1->ConfigureQTH1->trigger();
    EXPECT_TRUE(ConfigForm1->isVisible());
    Form1->Convert2->trigger();
    EXPECT_TRUE(ConvertDMS->isVisible());
    Form1->Button8->click();
    EXPECT_TRUE(gridspreadsheet->isVisible());
    EXPECT_FALSE(GridPic->isVisible());
}

// Sends a drag of `source` onto `target` and drops it, as the event loop would.
bool DragAndDrop(QWidget* source, QWidget* target)
{
    auto* data = new platform::DragData(source);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        delete data;
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    delete data;
    return drop.isAccepted();
}

TEST_F(MainWindow, DropsTakeTheConverterTextOfTheTarget)
{
    Start();
    ConvertDMS->Label15->setText("33.016667");
    ConvertDMS->Label16->setText("-96.866667");
    ConvertDMS->Edit8->setText("EM13NA");
    Form1->Edit6->setText("AA00AA");

    // Whatever edit box was dragged, each target takes its own text.
    EXPECT_TRUE(DragAndDrop(ConvertDMS->Edit8, Form1->Edit6));
    EXPECT_EQ(Form1->Edit6->text(), "EM13NA");
    EXPECT_TRUE(DragAndDrop(ConvertDMS->Edit8, Form1->Edit3));
    EXPECT_EQ(Form1->Edit3->text(), "33.016667");
    EXPECT_TRUE(DragAndDrop(ConvertDMS->Edit8, Form1->Edit4));
    EXPECT_EQ(Form1->Edit4->text(), "-96.866667");

    // A drag whose source is not an edit box is refused and changes nothing.
    Form1->Edit6->setText("AA00AA");
    EXPECT_FALSE(DragAndDrop(ConvertDMS->Label15, Form1->Edit6));
    EXPECT_EQ(Form1->Edit6->text(), "AA00AA");
    EXPECT_TRUE(Results() == QStringList({"", "", "", ""}));  // a drop starts no calculation
    EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
