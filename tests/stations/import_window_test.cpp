// "Import..." in the station window: the file, replace or append, the report
// of skipped contacts, the own-locator offer, and a refused file leaving the
// table as it was.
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
    EXPECT_EQ(reports, QStringList{"OK2NO, line 6: no grid"});
    EXPECT_EQ(offered, QStringList{"JO62QM"});
    EXPECT_EQ(gridspreadsheet->HomeGrid(), "JO62QM");

    // Appended after the last station, the locator declined this time.
    takeLocator = false;
    mode = 2;
    gridspreadsheet->Import1->trigger();
    EXPECT_EQ(Table().RowCount(), 3);
    EXPECT_EQ(Table().Cells(1, 2), "OK1KZ");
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
