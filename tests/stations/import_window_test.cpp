// "Import..." in the station window: the file, replace or append, the report
// of skipped and merged contacts, the own-locator offer, and a refused file
// leaving the table as it was.
#include "stations/gssheet.h"
#include "stations/importlog.h"
#include "support/forms_fixture.h"

namespace {

class StationImport : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        Start();
        stations::SetImportQuestions({
            [this](QWidget*, const QString&) { return file; },
            [this](QWidget*) { return mode; },
            [this](QWidget*, const QString& locator) {
                offered << locator;
                return takeLocator;
            },
            [this](QWidget*, const QString& text) { reports << text; },
        });
    }
    void TearDown() override
    {
        stations::SetImportQuestions({});
        FormsTest::TearDown();
    }
    platform::StringGrid& Table() { return *gridspreadsheet->StringGrid1; }

    QString file;
    int mode = 1;
    bool takeLocator = true;
    QStringList offered;
    QStringList reports;
};

const QByteArray kEdi = "[REG1TEST;1]\r\nPWWLo=JO62QM\r\nPBand=144 MHz\r\n[QSORecords;2]\r\n"
                        "240601;1400;OK1KZ;1;59;001;59;001;;JO70FD;300;;N;N;\r\n"
                        "240601;1410;OK2NO;1;59;002;59;002;;;0;;;;\r\n";

// The same station's log of another band (EDI: one file per band).
const QByteArray kEdi23cm = "[REG1TEST;1]\r\nPWWLo=JO62QM\r\nPBand=1296 MHz\r\n[QSORecords;2]\r\n"
                            "240601;1500;ok1kz;1;59;001;59;001;;jo70fd;300;;N;N;\r\n"
                            "240601;1510;OK1XYZ;1;59;002;59;002;;JO70;0;;;;\r\n";

TEST_F(StationImport, ImportsReportsAndOffersTheOwnLocator)
{
    WriteFile("contest.edi", kEdi);
    file = Path("contest.edi");
    Table().SetCells(1, 1, "OLD1");
    gridspreadsheet->Import1->trigger();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Table().RowCount(), 2);
    EXPECT_EQ(Table().Cells(0, 1), "JO70FD");
    EXPECT_EQ(Table().Cells(1, 1), "OK1KZ");
    EXPECT_EQ(Table().Cells(5, 1), "X");  // "2 Mtrs"
    EXPECT_EQ(reports, QStringList{"1 of 2 contacts skipped: 1 without a grid\n\nOK2NO, line 6: no grid"});
    EXPECT_EQ(offered, QStringList{"JO62QM"});
    EXPECT_EQ(gridspreadsheet->HomeGrid(), "JO62QM");

    // The 23 cm log appended, the locator declined this time: the station
    // already there gets the band, the new one a row after the last station.
    WriteFile("contest23.edi", kEdi23cm);
    file = Path("contest23.edi");
    takeLocator = false;
    mode = 2;
    gridspreadsheet->Import1->trigger();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Table().RowCount(), 3);
    EXPECT_EQ(Table().Cells(1, 1), "OK1KZ");
    EXPECT_EQ(Table().Cells(5, 1), "X");
    EXPECT_EQ(Table().Cells(8, 1), "23cm");  // "Other1": the table has no 23 cm column
    EXPECT_EQ(Table().Cells(1, 2), "OK1XYZ");
    EXPECT_EQ(reports.value(1), "1 contact merged into stations already in the table (same call and grid).");
}

TEST_F(StationImport, ReplaceWithoutAnyGridIsRefusedAndAReplaceClearsTheStatusLine)
{
    Table().SetCells(1, 1, "KEEP");
    gridspreadsheet->Edit4->setText("KEEP");
    gridspreadsheet->Button9->click();  // Find: the status line describes KEEP
    ASSERT_EQ(gridspreadsheet->Label3->text(), "KEEP");
    const platform::StringTable before = Table().Table();

    WriteFile("nogrid.adi", "<CALL:4>W1AW <BAND:2>2m <EOR>\n<CALL:4>K1AB <GRIDSQUARE:4>ZZ99 <EOR>\n");
    file = Path("nogrid.adi");
    gridspreadsheet->Import1->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith("no contact in this log has a usable grid; the table is unchanged."))
        << messages[0].toStdString();
    EXPECT_EQ(Table().Table().cells, before.cells);
    EXPECT_EQ(gridspreadsheet->Label3->text(), "KEEP");

    WriteFile("contest.edi", kEdi);
    file = Path("contest.edi");
    gridspreadsheet->Import1->trigger();
    EXPECT_EQ(Table().Cells(1, 1), "OK1KZ");
    for (QLabel* label : {gridspreadsheet->Label2, gridspreadsheet->Label3, gridspreadsheet->Label4})
        EXPECT_EQ(label->text(), "");
}

TEST_F(StationImport, RefusedOrCancelledImportLeavesTheTable)
{
    WriteFile("cut.edi", kEdi.left(kEdi.size() - 30));
    Table().SetCells(1, 1, "KEEP");
    const platform::StringTable before = Table().Table();
    file = Path("cut.edi");
    gridspreadsheet->Import1->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Line 6:")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Nothing was imported.")) << messages[0].toStdString();

    WriteFile("contest.edi", kEdi);
    file = Path("contest.edi");
    mode = 0;  // Cancel at the replace-or-append question
    gridspreadsheet->Import1->trigger();
    const platform::StringTable after = Table().Table();
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_TRUE(offered.isEmpty());
}

// A log that gives the table nothing gives it no home grid either; a rover's
// log sent from several grids offers none and says which they were.
TEST_F(StationImport, OffersTheHomeGridOnlyForContactsFromOnePlace)
{
    Table().SetCells(1, 1, "KEEP");
    const QString home = gridspreadsheet->HomeGrid();
    WriteFile("nogrid.adi", "<CALL:4>W1AW <MY_GRIDSQUARE:6>FN31PR <BAND:2>2m <EOR>\n"
                            "<CALL:4>K1AB <GRIDSQUARE:4>ZZ99 <MY_GRIDSQUARE:6>FN31PR <EOR>\n");
    file = Path("nogrid.adi");
    mode = 2;
    gridspreadsheet->Import1->trigger();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(reports.value(0).section('\n', 0, 0),
              "2 of 2 contacts skipped: 1 without a grid, 1 with a grid that is no locator");
    EXPECT_TRUE(offered.isEmpty()) << offered.join('|').toStdString();
    EXPECT_EQ(gridspreadsheet->HomeGrid(), home);

    WriteFile("rover.log", "START-OF-LOG: 3.0\nCATEGORY-STATION: ROVER\n"
                           "QSO: 50 PH 2024-06-08 1800 VA2IW/R FN25 W2TTT EM80\n"
                           "QSO: 50 PH 2024-06-08 1900 VA2IW/R FN26 W2TTT EM80\n"
                           "QSO: 144 PH 2024-06-08 2000 VA2IW/R FN35 K1ABC FN42\n"
                           "QSO: 50 PH 2024-06-08 2100 VA2IW/R FN36 K1ABC FN42\nEND-OF-LOG:\n");
    file = Path("rover.log");
    gridspreadsheet->Import1->trigger();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(reports.value(1), "The log was sent from 4 grids: FN25, FN26, FN35, FN36; none is offered as the home grid.");
    EXPECT_TRUE(offered.isEmpty()) << offered.join('|').toStdString();
    EXPECT_EQ(Table().Cells(1, 2), "W2TTT");
    EXPECT_EQ(Table().Cells(1, 3), "K1ABC");
}

// Fields after a log's last record make no contact; the report says so for
// one that held a call.
TEST_F(StationImport, ReportsACallAfterTheLastRecord)
{
    logs::LogImport log = logs::ParseAdi("<CALL:4>W1AW <GRIDSQUARE:4>FN31 <EOR>\n<CALL:4>K1AB <GRIDSQUARE:4>FN42\n");
    EXPECT_EQ(stations::ImportReport(log), "1 of 2 contacts skipped: 1 after the last record, without its end\n\n"
                                           "K1AB, line 2: fields after the last <EOR>, no contact; ignored");
}

// A long text in the status line is cut short before the next label, not
// drawn over it; the whole text is in its tooltip.
TEST_F(StationImport, ALongNameInTheStatusLineIsElided)
{
    const QString longName = "UBA MCL Division MCL Of UBA and then some more words";
    Table().SetCells(0, 1, "JO20");
    Table().SetCells(1, 1, "ON4ABC");
    Table().SetCells(2, 1, longName);
    Table().SetCells(3, 1, "123.4 km.  270.0\u00B0");
    gridspreadsheet->Edit4->setText("ON4ABC");
    gridspreadsheet->Button9->click();
    QLabel* name = gridspreadsheet->Label4;
    QLabel* distance = gridspreadsheet->Label5;
    EXPECT_EQ(distance->text(), "123.4 km.  270.0\u00B0");
    EXPECT_NE(name->text(), longName);
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_EQ(name->toolTip(), longName);
    EXPECT_LE(name->x() + name->width(), distance->x());

    // A short name again: shown whole, no tooltip.
    Table().SetCells(2, 1, "Jan");
    gridspreadsheet->Button9->click();
    EXPECT_EQ(name->text(), "Jan");
    EXPECT_EQ(name->toolTip(), "");

    // The not-found text spans the empty labels beside it.
    gridspreadsheet->Edit4->setText("NOBODY");
    gridspreadsheet->Button9->click();
    EXPECT_EQ(gridspreadsheet->Label6->text(), "         NOT    FOUND                     ");
}

}  // namespace
