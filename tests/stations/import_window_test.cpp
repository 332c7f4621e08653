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

}  // namespace
