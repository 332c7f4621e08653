// Printing through a real CUPS server: the default printer of a private
// cupsd whose queue hands every job to a folder (privatecups.h).
#include "calculator/yuqbd2.h"
#include "pdfpage.h"
#include "platform/stringgrid.h"
#include "printedlayout.h"
#include "privatecups.h"
#include "rover/printgrid.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"
#include "sample_files.h"

#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

namespace {


class CupsPrintTest : public FormsTest {
protected:
    static void SetUpTestSuite()
    {
        unavailable_ = PrivateCups::Unavailable();
        if (!unavailable_.isEmpty())
            return;
        cups_ = new PrivateCups;
        if (!cups_->Start())
            startError_ = cups_->error();
    }
    static void TearDownTestSuite()
    {
        delete cups_;
        cups_ = nullptr;
    }

    void SetUp() override
    {
        if (!unavailable_.isEmpty())
            GTEST_SKIP() << "CUPS cannot run here: " << unavailable_.toStdString();
        ASSERT_TRUE(startError_.isEmpty()) << startError_.toStdString();
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
    }

    // Checks one job as the printer received it: a PDF of one page, named by
    // its title, laid out as the grid says.
    void ExpectJob(int number, const platform::StringGrid& grid)
    {
        const PrivateCups::Job job = cups_->WaitForJob(number);
        ASSERT_FALSE(job.document.isEmpty()) << "job " << number << " never reached the printer";
        EXPECT_EQ(job.title, "Print Grid");
        const PdfDocument doc = ReadPdf(job.document);
        ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
        ASSERT_EQ(doc.pages.size(), 1u);
        // The device units are the default printer's own.
        const Sheet sheet = SheetOf(*rover::DefaultPrinter());
        ExpectLayout(doc.pages[0], sheet, grid, "Print Grid");
    }

    // Positions are in the printer's device units, unscaled, so at a high
    // resolution the default widths cut the texts; one inch per column keeps
    // every text whole for reading back.
    static void WidenColumns(platform::StringGrid& grid)
    {
        const int inch = rover::DefaultPrinter()->resolution() / 5;
        for (int c = 1; c < grid.ColCount(); ++c)
            grid.SetColWidths(c, inch);
    }

    static PrivateCups* cups_;
    static QString unavailable_;
    static QString startError_;
};

PrivateCups* CupsPrintTest::cups_ = nullptr;
QString CupsPrintTest::unavailable_;
QString CupsPrintTest::startError_;

TEST_F(CupsPrintTest, PrintAndPrintSpreadsheetEachSendOnePageToTheDefaultPrinter)
{
    ASSERT_EQ(QPrinterInfo::defaultPrinter().printerName(), "Capture");
    WriteFile("bd.cfg", kHomeConfig);
    WriteFile("stations.txt", kStations);
    Start();

    Form1->RoverSpreadsheet1Click();
    Form1->Button3->click();
    WidenColumns(*Form1->StringGrid1);
    Form1->Button9->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ExpectJob(1, *Form1->StringGrid1);

    gridspreadsheet->Button6->click();
    WidenColumns(*gridspreadsheet->StringGrid1);
    gridspreadsheet->Button4->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ExpectJob(2, *gridspreadsheet->StringGrid1);
}

}  // namespace
