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

    // Checks the next job as the printer received it: a PDF of one page,
    // named by its title, laid out as the grid says. Returns its page and,
    // through `widened`, how many columns had to be widened for their text.
    PdfPage ExpectJob(const platform::StringGrid& grid, int* widened = nullptr)
    {
        const int number = ++jobs_;
        const PrivateCups::Job job = cups_->WaitForJob(number);
        EXPECT_FALSE(job.document.isEmpty()) << "job " << number << " never reached the printer";
        EXPECT_EQ(job.title, "Print Grid");
        const PdfDocument doc = ReadPdf(job.document);
        EXPECT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
        EXPECT_EQ(doc.pages.size(), 1u);
        if (doc.pages.empty())
            return {};
        const int count = ExpectLayout(doc.pages[0], SheetOf(*rover::DefaultPrinter()), grid, "Print Grid");
        if (widened)
            *widened = count;
        return doc.pages[0];
    }

    static PrivateCups* cups_;
    static QString unavailable_;
    static QString startError_;
    static int jobs_;  // jobs sent to the server so far
};

PrivateCups* CupsPrintTest::cups_ = nullptr;
QString CupsPrintTest::unavailable_;
QString CupsPrintTest::startError_;
int CupsPrintTest::jobs_ = 0;

TEST_F(CupsPrintTest, PrintAndPrintSpreadsheetEachSendOnePageToTheDefaultPrinter)
{
    // The queue without a PPD: Qt takes its own resolution for it.
    ASSERT_TRUE(cups_->SetDefault(QStringLiteral("Capture"))) << cups_->error().toStdString();
    ASSERT_EQ(QPrinterInfo::defaultPrinter().printerName(), "Capture");
    WriteFile("bd.cfg", kHomeConfig);
    WriteFile("stations.txt", kStations);
    Start();

    Form1->RoverSpreadsheet1Click();
    Form1->Button3->click();
    Form1->Button9->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ExpectJob(*Form1->StringGrid1);

    gridspreadsheet->Button6->click();
    gridspreadsheet->Button4->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ExpectJob(*gridspreadsheet->StringGrid1);
}

// Queues of 300, 600 and 1200 dpi: Qt works at each queue's resolution, yet
// both tables come out word for word at the same places in points, and every
// cell's text lies inside its column.
TEST_F(CupsPrintTest, EveryResolutionPrintsTheSamePageWithEveryTextWhole)
{
    WriteFile("bd.cfg", kHomeConfig);
    WriteFile("stations.txt", kStations);
    Start();
    Form1->RoverSpreadsheet1Click();
    Form1->Button3->click();
    gridspreadsheet->Button6->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    std::vector<PdfPage> first;  // the rover matrix and the station table at 300 dpi
    for (const int dpi : {300, 600, 1200}) {
        SCOPED_TRACE(dpi);
        const QString queue = QStringLiteral("Capture%1").arg(dpi);
        ASSERT_TRUE(cups_->AddQueue(queue, dpi) && cups_->SetDefault(queue)) << cups_->error().toStdString();
        ASSERT_EQ(QPrinterInfo::defaultPrinter().printerName(), queue);
        EXPECT_EQ(rover::DefaultPrinter()->resolution(), dpi);

        Form1->Button9->click();
        gridspreadsheet->Button4->click();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        int widened = -1;
        std::vector<PdfPage> pages;
        pages.push_back(ExpectJob(*Form1->StringGrid1, &widened));
        EXPECT_EQ(widened, 0) << "the rover matrix fits its default widths";
        pages.push_back(ExpectJob(*gridspreadsheet->StringGrid1, &widened));
        // Fitted to the screen font, some of its columns are too narrow for 7 points.
        EXPECT_GT(widened, 0) << "no column of the station table needed widening";

        if (first.empty()) {
            first = pages;
            continue;
        }
        for (std::size_t p = 0; p < pages.size(); ++p) {
            ASSERT_EQ(pages[p].words.size(), first[p].words.size()) << "page " << p;
            for (std::size_t i = 0; i < pages[p].words.size(); ++i) {
                const PdfWord& a = first[p].words[i];
                const PdfWord& b = pages[p].words[i];
                EXPECT_EQ(b.text, a.text);
                EXPECT_NEAR(b.xMin, a.xMin, 0.01) << b.text.toStdString();
                EXPECT_NEAR(b.yMin, a.yMin, 0.01) << b.text.toStdString();
                EXPECT_NEAR(b.xMax, a.xMax, 0.01) << b.text.toStdString();
            }
        }
    }
}

}  // namespace
