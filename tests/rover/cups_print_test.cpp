// Printing through a real CUPS server: the default printer of a private
// cupsd whose queue hands every job to a folder (privatecups.h).
#include "calculator/yuqbd2.h"
#include "pdfpage.h"
#include "platform/stringgrid.h"
#include "printedlayout.h"
#include "privatecups.h"
#include "rover/printgrid.h"
#include "rover/rovermatrix.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"
#include "sample_files.h"

#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>

#include <map>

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

    // The rover matrix as it goes on paper: FROM, then the locators given.
    static platform::StringGrid& RoverPaper()
    {
        static platform::StringGrid* paper = nullptr;
        delete paper;
        paper = new platform::StringGrid;
        Form1->Rover().PaperTable(*paper);
        return *paper;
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
    ExpectJob(RoverPaper());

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
        pages.push_back(ExpectJob(RoverPaper(), &widened));
        EXPECT_EQ(widened, 1) << "the rover matrix fits its default widths but for its FROM column";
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

// Long tables on a Letter-only queue and on an A4 one: each job is on the
// queue's own paper, every word lies inside the PPD's printable area, every
// station's call sign is on paper exactly once, and the sheets are numbered.
TEST_F(CupsPrintTest, LongTablesGoOnTheQueuesPaperWithEveryStationOnce)
{
    using Paper = PrivateCups::Paper;
    struct Case {
        const Paper* paper;
        int stations;
        int sheets;
    };
    // A sheet holds the rows whose 7-point text (65 units high, 50 below the
    // row's top) ends inside the printable height, rows 150 units apart from
    // 300: Letter's 756 points (6300 units) hold 39, the A4 queue's 778
    // points 40.
    const Case cases[] = {
        {&PrivateCups::kLetter, 60, 2},
        {&PrivateCups::kLetter, 1000, 26},
        {&PrivateCups::kA4, 60, 2},
        {&PrivateCups::kA4, 1000, 25},
    };
    Start();
    for (const Paper* paper : {&PrivateCups::kLetter, &PrivateCups::kA4})
        ASSERT_TRUE(cups_->AddQueue(QString::fromLatin1(paper->name), 600, *paper)) << cups_->error().toStdString();

    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.paper->name) + ", " + std::to_string(k.stations) + " stations");
        ASSERT_TRUE(cups_->SetDefault(QString::fromLatin1(k.paper->name))) << cups_->error().toStdString();
        platform::StringTable table(4, k.stations + 1);
        const QString header[] = {"GRID", "CALL", "NAME", "Distance / Azimuth"};
        for (int c = 0; c < 4; ++c)
            table.At(c, 0) = header[c];
        for (int r = 1; r <= k.stations; ++r) {
            table.At(0, r) = QStringLiteral("EM13NA");
            table.At(1, r) = QStringLiteral("K%1X").arg(r, 4, 10, QLatin1Char('0'));
            table.At(2, r) = QStringLiteral("Op%1").arg(r);
            table.At(3, r) = QStringLiteral("%1.5 miles").arg(r);
        }
        platform::StringGrid& grid = *gridspreadsheet->StringGrid1;
        grid.Assign(table);
        for (int c = 0; c < 4; ++c)
            grid.SetColWidths(c, 80);
        gridspreadsheet->Button4->click();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

        const PrivateCups::Job job = cups_->WaitForJob(++jobs_);
        ASSERT_FALSE(job.document.isEmpty()) << "the job never reached the printer";
        const PdfDocument doc = ReadPdf(job.document);
        ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
        ASSERT_EQ(int(doc.pages.size()), k.sheets);

        std::map<QString, int> calls;
        for (std::size_t p = 0; p < doc.pages.size(); ++p) {
            const PdfPage& page = doc.pages[p];
            EXPECT_NEAR(page.width, k.paper->width, 0.5) << "page " << p + 1;
            EXPECT_NEAR(page.height, k.paper->height, 0.5) << "page " << p + 1;
            QStringList texts;
            for (const PdfWord& w : page.words) {
                texts << w.text;
                EXPECT_TRUE(w.xMin >= k.paper->left - kTolerance && w.xMax <= k.paper->right + kTolerance &&
                            w.yMin >= k.paper->top - kTolerance && w.yMax <= k.paper->bottom + kTolerance)
                    << "page " << p + 1 << ": \"" << w.text.toStdString() << "\" at " << w.xMin << "," << w.yMin
                    << " to " << w.xMax << "," << w.yMax;
                if (w.text.startsWith('K') && w.text.endsWith('X'))
                    ++calls[w.text];
            }
            // The layout starts at the printable area's corner.
            const Sheet sheet{double(k.paper->left), double(k.paper->top)};
            EXPECT_EQ(TextAt(page, sheet.X(0), sheet.Y(100), sheet.X(1000)), "Print Grid") << "page " << p + 1;
            EXPECT_EQ(TextAt(page, sheet.X(50), sheet.Y(350), sheet.X(400)), "CALL") << "page " << p + 1;
            const QString number = QStringLiteral("page %1 of %2").arg(p + 1).arg(k.sheets);
            bool numbered = false;
            for (const PdfWord& w : page.words)
                numbered = numbered || (w.text == "page" && TextAt(page, w.xMin, w.yMin, 1e9) == number);
            EXPECT_TRUE(numbered) << number.toStdString() << " missing: " << texts.join(' ').left(80).toStdString();
        }
        EXPECT_EQ(int(calls.size()), k.stations);
        for (const auto& [call, count] : calls)
            EXPECT_EQ(count, 1) << call.toStdString();
    }
}

// A note longer than a Letter sheet is wide wraps within its column (on the
// sheet across that takes it, beside the call signs): every word is on paper
// once, inside the printable area and inside the note's column, and the next
// row starts below the note's last line.
TEST_F(CupsPrintTest, ACellWiderThanTheSheetWrapsWithinItsColumn)
{
    using Paper = PrivateCups::Paper;
    const Paper& paper = PrivateCups::kLetter;
    Start();
    const QString queue = QStringLiteral("LetterWrap");
    ASSERT_TRUE(cups_->AddQueue(queue, 600, paper) && cups_->SetDefault(queue)) << cups_->error().toStdString();

    QStringList words;
    for (int i = 0; i < 61; ++i)
        words << QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString note = words.join(' ');
    ASSERT_GT(note.size(), 480);
    platform::StringTable table(5, 3);
    const QString header[] = {"GRID", "CALL", "NAME", "Distance / Azimuth", "Notes"};
    for (int c = 0; c < 5; ++c)
        table.At(c, 0) = header[c];
    table.At(1, 1) = "W5ABC";
    table.At(4, 1) = note;
    table.At(1, 2) = "K5XYZ";
    table.At(4, 2) = "short";
    platform::StringGrid& grid = *gridspreadsheet->StringGrid1;
    grid.Assign(table);
    for (int c = 0; c < 5; ++c)
        grid.SetColWidths(c, 80);
    gridspreadsheet->Button4->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    const PrivateCups::Job job = cups_->WaitForJob(++jobs_);
    ASSERT_FALSE(job.document.isEmpty()) << "the job never reached the printer";
    const PdfDocument doc = ReadPdf(job.document);
    ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    ASSERT_GE(doc.pages.size(), 1u);
    for (const PdfPage& sheet : doc.pages)
        for (const PdfWord& w : sheet.words)
            EXPECT_TRUE(w.xMin >= paper.left - kTolerance && w.xMax <= paper.right + kTolerance)
                << "\"" << w.text.toStdString() << "\" from x = " << w.xMin << " to " << w.xMax;
    const PdfPage* withNotes = nullptr;
    for (const PdfPage& sheet : doc.pages)
        for (const PdfWord& w : sheet.words)
            if (w.text == "Notes")
                withNotes = &sheet;
    ASSERT_NE(withNotes, nullptr);
    const PdfPage& page = *withNotes;
    EXPECT_NEAR(page.width, paper.width, 0.5);

    std::map<QString, int> seen;
    double noteLeft = 1e9, noteBottom = 0, noteTop = 1e9;
    int lines = 0;
    double lastY = -1;
    const PdfWord* shortWord = nullptr;
    const PdfWord* notesHeader = nullptr;
    for (const PdfWord& w : page.words) {
        if (w.text.startsWith("word")) {
            ++seen[w.text];
            noteLeft = std::min(noteLeft, w.xMin);
            noteTop = std::min(noteTop, w.yMin);
            noteBottom = std::max(noteBottom, w.yMax);
            if (std::abs(w.yMin - lastY) > 1) {
                ++lines;
                lastY = w.yMin;
            }
        }
        if (w.text == "short")
            shortWord = &w;
        if (w.text == "Notes")
            notesHeader = &w;
    }
    EXPECT_EQ(int(seen.size()), words.size()) << "words cut or lost";
    for (const auto& [word, count] : seen)
        EXPECT_EQ(count, 1) << word.toStdString();
    EXPECT_GE(lines, 2) << "the note did not wrap";
    ASSERT_NE(notesHeader, nullptr);
    ASSERT_NE(shortWord, nullptr);
    // Every line starts at the column's text, under its header.
    EXPECT_NEAR(noteLeft, notesHeader->xMin, kTolerance);
    for (const PdfWord& w : page.words)
        if (w.text.startsWith("word"))
            EXPECT_GE(w.xMin, notesHeader->xMin - kTolerance) << w.text.toStdString();
    EXPECT_NEAR(shortWord->xMin, notesHeader->xMin, kTolerance);
    EXPECT_GT(shortWord->yMin, noteBottom) << "the next row overlaps the note";
    EXPECT_LT(noteTop, shortWord->yMin);
}

}  // namespace
