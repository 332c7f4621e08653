#include "appearance/appearance.h"
#include "calculator/yuqbd2.h"
#include "pdfpage.h"
#include "printedlayout.h"
#include "platform/stringgrid.h"
#include "rover/printgrid.h"
#include "rover/rovermatrix.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"
#include "sample_files.h"

#include <QLocale>
#include <QPrinter>

#include <functional>

namespace {

// No test here may reach a real printer: the CUPS client is pointed at a
// server that does not exist, so "the default printer" is none at all.
const bool kNoPrintServer = qputenv("CUPS_SERVER", "/nonexistent/bdyuq-tests/cups.sock");

constexpr int kDpi = 600;

std::unique_ptr<QPrinter> PdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(kDpi);
    return printer;
}

class PrintGridTest : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
        pdf_ = Path("page.pdf");
        rover::SetPrinterSource([this] { return PdfPrinter(pdf_); });
        sheet_ = SheetOf(*PdfPrinter(pdf_));
    }
    void TearDown() override
    {
        rover::SetPrinterSource({});
        FormsTest::TearDown();
    }

    PdfDocument Printed() const { return ReadPdf(pdf_); }

    // A grid of texts by row, with the given column widths.
    static void Fill(platform::StringGrid& grid, const std::vector<int>& widths, const std::vector<QStringList>& rows)
    {
        grid.SetColCount(int(widths.size()));
        grid.SetRowCount(int(rows.size()));
        for (int c = 0; c < int(widths.size()); ++c)
            grid.SetColWidths(c, widths[std::size_t(c)]);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < int(widths.size()); ++c)
                grid.SetCells(c, r, rows[std::size_t(r)][c]);
    }

    QString pdf_;
    Sheet sheet_;
};

TEST_F(PrintGridTest, PrintButtonPutsTheRoverMatrixOnOnePage)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    Form1->RoverSpreadsheet1Click();
    Form1->Button3Click();
    Form1->Button9->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    const PdfDocument doc = Printed();
    ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.title, "Print Grid");
    const PdfPage& page = doc.pages[0];
    // On paper: FROM and the seven locators down the first column, the
    // computed TO locators across, each cell where its row and column meet.
    const platform::StringGrid& matrix = *Form1->StringGrid1;
    platform::StringGrid paper;
    Form1->Rover().PaperTable(paper);
    ASSERT_EQ(paper.ColCount(), 9);
    ASSERT_EQ(paper.RowCount(), 8);
    EXPECT_EQ(paper.Cells(1, 0), "FROM");
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(paper.Cells(1, k), matrix.Cells(0, k));
        EXPECT_EQ(paper.Cells(1 + k, 0), matrix.Cells(k, 0));
        for (int r = 1; r <= 7; ++r)
            EXPECT_EQ(paper.Cells(1 + k, r), matrix.Cells(k, r));
    }
    // With the default widths only the narrow FROM column needs widening.
    EXPECT_EQ(ExpectLayout(page, sheet_, paper, "Print Grid"), 1);
    EXPECT_EQ(TextAt(page, sheet_.X(50), sheet_.Y(350), sheet_.X(250)), "FROM");
    EXPECT_EQ(TextAt(page, sheet_.X(50), sheet_.Y(500), sheet_.X(250)), "EM13NA");
    EXPECT_EQ(TextAt(page, sheet_.X(50), sheet_.Y(650), sheet_.X(250)), "EM12LL");

    // Title 12 points, cells 7 points, all in Liberation Serif (for "Times New Roman").
    for (const PdfWord& w : page.words) {
        const double size = w.text == "Print" || w.text == "Grid" ? 12 : 7;
        EXPECT_NEAR(w.yMax - w.yMin, size * kLineHeightPerPoint, 0.2) << w.text.toStdString();
    }
    EXPECT_TRUE(doc.fonts.contains("LiberationSerif-Bold")) << doc.fonts.join(',').toStdString();
    EXPECT_TRUE(doc.fonts.contains("LiberationSerif")) << doc.fonts.join(',').toStdString();
}

TEST_F(PrintGridTest, PrintSpreadsheetPutsTheStationTableOnOnePage)
{
    WriteFile("bd.cfg", kHomeConfig);
    WriteFile("stations.txt", kStations);
    Start();
    gridspreadsheet->Button6Click();       // distances and the header row
    Form1->RoverSpreadsheet1Click();       // the rover matrix shown makes no difference
    gridspreadsheet->Button4->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    const PdfDocument doc = Printed();
    ASSERT_EQ(doc.pages.size(), 1u) << doc.error.toStdString();
    EXPECT_EQ(doc.title, "Print Grid");
    const platform::StringGrid& table = *gridspreadsheet->StringGrid1;
    ASSERT_EQ(table.Cells(3, 2), "20.4 miles  314.8°");
    ExpectLayout(doc.pages[0], sheet_, table, "Print Grid");
    // Column 0, the stations' grids, is not on paper.
    for (const PdfWord& w : doc.pages[0].words)
        for (const char* grid : {"GRID", "FN20XR", "EM13KF", "DM79LR"})
            EXPECT_NE(w.text, grid);
}

TEST_F(PrintGridTest, ColumnsFollowTheScreenWidthsAndEmptyCellsKeepTheirRows)
{
    Start();
    platform::StringGrid grid;
    // Column 2 is 10 pixels wider than column 1: 50 more units on paper.
    Fill(grid, {30, 110, 120, 60},
         {{"zero", "H1", "H2", "H3"},
          {"a0", "a1", "", "a3"},
          {"b0", "", "b2", ""},
          {"", "", "", ""},
          {"d0", "d1", "d2 two", "d3"}});
    rover::PrintGrid(&grid, "Stations");

    const PdfDocument doc = Printed();
    ASSERT_EQ(doc.pages.size(), 1u) << doc.error.toStdString();
    EXPECT_EQ(doc.title, "Stations");
    const PdfPage& page = doc.pages[0];
    EXPECT_EQ(ExpectLayout(page, sheet_, grid, "Stations"), 0);
    EXPECT_EQ(TextAt(page, sheet_.X(1150 + 50), sheet_.Y(350), 1e9), "H3");
    EXPECT_EQ(TextAt(page, sheet_.X(550 + 50), sheet_.Y(350 + 4 * 150), sheet_.X(1200)), "d2 two");
    for (const PdfWord& w : page.words)
        EXPECT_FALSE(w.text.endsWith('0')) << "column 0 printed: " << w.text.toStdString();
}

TEST_F(PrintGridTest, AGridOfOneColumnOrOneRow)
{
    Start();
    struct Case {
        std::vector<int> widths;
        std::vector<QStringList> rows;
        int words;
    };
    const Case cases[] = {
        {{64}, {{"only"}, {"column"}, {"zero"}}, 2},          // the title alone
        {{64, 64, 64}, {{"x", "head1", "head2"}}, 2 + 2},     // title and header line
    };
    for (const Case& k : cases) {
        platform::StringGrid grid;
        Fill(grid, k.widths, k.rows);
        rover::PrintGrid(&grid, "Print Grid");
        const PdfDocument doc = Printed();
        ASSERT_EQ(doc.pages.size(), 1u) << doc.error.toStdString();
        ExpectLayout(doc.pages[0], sheet_, grid, "Print Grid");
        EXPECT_EQ(int(doc.pages[0].words.size()), k.words);
    }
}

// Rows past the foot of the sheet go on further sheets: the first sheet is
// laid out as a one-sheet table is, each further one repeats the title and the
// header line, every sheet says "page N of M", and every row is printed once.
TEST_F(PrintGridTest, RowsThatDoNotFitContinueOnFurtherSheets)
{
    Start();
    platform::StringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(101);
    grid.SetCells(1, 0, "Call");
    grid.SetCells(2, 0, "Name");
    for (int r = 1; r < 101; ++r) {
        grid.SetCells(1, r, QStringLiteral("r%1").arg(r));
        grid.SetCells(2, r, QStringLiteral("n%1").arg(r));
    }
    rover::PrintGrid(&grid, "Print Grid");

    const PdfDocument doc = Printed();
    ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    // A sheet holds the rows whose 7-point text (64.6 units high) ends inside
    // the printable height.
    const int height = PdfPrinter(pdf_)->height();  // device units, 600 dpi
    const int perSheet = int((height - 350 - 64.6) / 150);
    ASSERT_GT(perSheet, 30);
    const int sheets = (100 + perSheet - 1) / perSheet;
    ASSERT_EQ(int(doc.pages.size()), sheets);

    std::vector<int> seen(101, 0);
    for (int p = 0; p < sheets; ++p) {
        const PdfPage& page = doc.pages[std::size_t(p)];
        EXPECT_EQ(TextAt(page, sheet_.X(0), sheet_.Y(100), sheet_.X(1000)), "Print Grid") << "page " << p + 1;
        const QString number = QStringLiteral("page %1 of %2").arg(p + 1).arg(sheets);
        bool numbered = false;
        for (const PdfWord& w : page.words)
            numbered = numbered || (w.text == "page" && TextAt(page, w.xMin, w.yMin, 1e9) == number);
        EXPECT_TRUE(numbered) << number.toStdString();
        EXPECT_EQ(TextAt(page, sheet_.X(50), sheet_.Y(350), sheet_.X(370)), "Call") << "page " << p + 1;
        // The sheet's rows in order from y = 500, each beside its own name.
        for (int line = 1; line <= perSheet; ++line) {
            const int r = p * perSheet + line;
            if (r > 100)
                break;
            EXPECT_EQ(TextAt(page, sheet_.X(50), sheet_.Y(350 + 150 * line), 1e9), QStringLiteral("r%1 n%1").arg(r))
                << "page " << p + 1;
        }
        for (const PdfWord& w : page.words) {
            if (w.text.startsWith('r'))
                ++seen[std::size_t(w.text.mid(1).toInt())];
            EXPECT_LE(w.yMax, page.height - sheet_.top) << w.text.toStdString();
        }
    }
    for (int r = 1; r < 101; ++r)
        EXPECT_EQ(seen[std::size_t(r)], 1) << "row " << r;
}

// Columns past the right edge go on further sheets, each led by the first
// printed column so a row can still be told; the other columns are printed once.
TEST_F(PrintGridTest, ColumnsThatDoNotFitContinueOnFurtherSheetsAfterTheFirstColumn)
{
    Start();
    platform::StringGrid grid;
    // Nine printed columns of 150 pixels, 750 units each, with two rows.
    const int columns = 10;
    grid.SetColCount(columns);
    grid.SetRowCount(3);
    for (int c = 0; c < columns; ++c) {
        grid.SetColWidths(c, 150);
        grid.SetCells(c, 0, QStringLiteral("H%1").arg(c));
        for (int r = 1; r < 3; ++r)
            grid.SetCells(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
    }
    rover::PrintGrid(&grid, "Print Grid");

    const PdfDocument doc = Printed();
    ASSERT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
    const int width = PdfPrinter(pdf_)->width();  // device units, 600 dpi
    const int first = width / 750;                 // columns on the first sheet
    const int later = width / 750 - 1;             // new columns beside column 1
    ASSERT_GE(later, 1);
    const int sheets = 1 + (9 - first + later - 1) / later;
    ASSERT_GE(sheets, 2);
    ASSERT_EQ(int(doc.pages.size()), sheets);

    std::vector<int> seen(columns, 0);
    int next = 1;
    for (int p = 0; p < sheets; ++p) {
        const PdfPage& page = doc.pages[std::size_t(p)];
        std::vector<int> shown;
        if (p > 0)
            shown.push_back(1);
        for (int i = 0; i < (p == 0 ? first : later) && next < columns; ++i)
            shown.push_back(next++);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const double x = 750.0 * double(i) + 50;
            EXPECT_EQ(TextAt(page, sheet_.X(x), sheet_.Y(350), sheet_.X(x + 700)), QStringLiteral("H%1").arg(shown[i]));
            EXPECT_EQ(TextAt(page, sheet_.X(x), sheet_.Y(650), sheet_.X(x + 700)),
                      QStringLiteral("c%1r2").arg(shown[i]));
        }
        for (const PdfWord& w : page.words) {
            if (w.text.startsWith('H'))
                ++seen[std::size_t(w.text.mid(1).toInt())];
            EXPECT_LE(w.xMax, page.width - sheet_.left) << w.text.toStdString();
        }
    }
    EXPECT_EQ(next, columns);
    EXPECT_EQ(seen[1], sheets);
    for (int c = 2; c < columns; ++c)
        EXPECT_EQ(seen[std::size_t(c)], 1) << "column " << c;
}

TEST_F(PrintGridTest, AColumnTooNarrowForItsTextIsWidenedNotCut)
{
    Start();
    platform::StringGrid grid;
    // Column 1 is 40 pixels, 200 units: room for 120 units of text, far too
    // little for its long text, so it takes 50 + the text + 30 and column 2
    // moves right by as much. Column 3 has room enough and keeps its width.
    Fill(grid, {64, 40, 110, 120},
         {{"", "", "H2", "Distance / Azimuth"}, {"", "WWWWWWWWWWWWWWWWWWWW", "next", "1495.7 miles  314.8°"}});
    rover::PrintGrid(&grid, "Print Grid");

    const PdfDocument doc = Printed();
    ASSERT_EQ(doc.pages.size(), 1u) << doc.error.toStdString();
    const PdfPage& page = doc.pages[0];
    EXPECT_EQ(ExpectLayout(page, sheet_, grid, "Print Grid"), 1);
    const PdfWord* wide = nullptr;
    for (const PdfWord& w : page.words)
        if (w.text.startsWith('W'))
            wide = &w;
    ASSERT_NE(wide, nullptr);
    const double textEnd = (wide->xMax - sheet_.left) / Sheet::kScale;  // units
    ASSERT_GT(textEnd, 1000);

    // Every W is on the page, up to the text's last unit: nothing is cut.
    constexpr int kRenderDpi = 150;
    const GreyImage image = RenderPdf(pdf_, kRenderDpi);
    ASSERT_GT(image.width, 0) << "pdftoppm gave no image";
    const double px = kRenderDpi / 72.0;
    auto ink = [&](double x0, double x1) {  // device units along row 1
        int dark = 0;
        for (int y = int(sheet_.Y(460) * px); y < int(sheet_.Y(590) * px); ++y)
            for (int x = int(sheet_.X(x0) * px); x < int(sheet_.X(x1) * px); ++x)
                dark += image.At(x, y) < 128;
        return dark;
    };
    EXPECT_GT(ink(textEnd - 40, textEnd), 20);
    EXPECT_EQ(ink(textEnd + 5, textEnd + 70), 0);
}

TEST_F(PrintGridTest, WithoutAPrinterTheErrorBoxSaysSoAndNothingIsPrinted)
{
    Start();
    rover::SetPrinterSource({});  // the default printer, and there is none
    Form1->RoverSpreadsheet1Click();
    const platform::StringTable before = Form1->StringGrid1->Table();
    Form1->Button9->click();
    gridspreadsheet->Button4->click();
    EXPECT_EQ(messages, QStringList({rover::kNoPrinter, rover::kNoPrinter}));
    EXPECT_FALSE(QFile::exists(pdf_));
    EXPECT_EQ(Form1->StringGrid1->Table().cells, before.cells);
}

TEST_F(PrintGridTest, AJobThatCannotStartIsAnError)
{
    Start();
    rover::SetPrinterSource([this] { return PdfPrinter(Path("no-such-folder/page.pdf")); });
    Form1->Button9->click();
    EXPECT_EQ(messages, QStringList({rover::kJobNotStarted}));
}

// The rover matrix's sheet: only the locators given, and never a stale
// table: one filled in miles and printed after "kilometers" was ticked, one
// whose FROM column changed, and one never filled are calculated first.
TEST_F(PrintGridTest, RoverMatrixPrintsTheLocatorsGivenAndNeverAStaleTable)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    Form1->RoverSpreadsheet1Click();
    platform::StringGrid& matrix = *Form1->StringGrid1;
    struct Case {
        const char* what;
        std::function<void()> before;  // after the table is set up, before printing
        QStringList locators;          // FROM column, rows 1 to 7
        const char* unit;              // in every calculated cell on paper
        const char* absent = "";       // a text the stale table held
    };
    const QStringList three = {"EM13NA", "", "EM22NA", "", "", "EM15NA", ""};
    const QStringList seven = {"EM13NA", "EM12LL", "EM22NA", "EM15NA", "EM32NA", "EM00LL", "EM17NA"};
    const Case cases[] = {
        {"never filled", [] {}, three, "miles"},
        {"three given", [] { Form1->Button3Click(); }, three, "miles"},
        {"kilometers ticked after filling",
         [] {
             Form1->CheckBox1->setChecked(false);
             Form1->Button3Click();
             Form1->CheckBox1->setChecked(true);
         },
         seven, "km."},
        {"a locator changed after filling",
         [&matrix] {
             matrix.SetCells(0, 2, QStringLiteral("EM12LL"));
             Form1->Button3Click();
             matrix.SetCells(0, 2, QStringLiteral("FN20XR"));
         },
         {"EM13NA", "FN20XR", "", "", "", "", ""}, "miles", "EM12LL"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Form1->CheckBox1->setChecked(false);
        for (int c = 1; c <= 7; ++c)
            for (int r = 0; r <= 7; ++r)
                matrix.SetCells(c, r, QString());
        for (int r = 1; r <= 7; ++r)
            matrix.SetCells(0, r, k.locators[r - 1]);
        k.before();
        QFile::remove(pdf_);
        Form1->Button9->click();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_TRUE(Form1->Rover().Current());

        QStringList given;
        for (const QString& locator : k.locators)
            if (!locator.isEmpty())
                given << locator;
        const PdfDocument doc = Printed();
        ASSERT_EQ(doc.pages.size(), 1u) << doc.error.toStdString();
        const PdfPage& page = doc.pages[0];
        // FROM and each locator given down the first printed column.
        EXPECT_EQ(TextAt(page, sheet_.X(50), sheet_.Y(350), sheet_.X(250)), "FROM");
        for (int i = 0; i < int(given.size()); ++i)
            EXPECT_EQ(TextAt(page, sheet_.X(50), sheet_.Y(500 + 150 * i), sheet_.X(250)), given[i]);
        // Rows below the last given are empty; no "0" pads the table: one per
        // locator, where it meets itself.
        int zeros = 0, units = 0, otherUnit = 0;
        for (const PdfWord& w : page.words) {
            EXPECT_LT(w.yMin, sheet_.Y(500 + 150 * given.size())) << w.text.toStdString();
            zeros += w.text == "0";
            units += w.text == k.unit;
            otherUnit += w.text == (QString::fromLatin1(k.unit) == "km." ? "miles" : "km.");
            EXPECT_NE(w.text, QString::fromLatin1(k.absent));
        }
        EXPECT_EQ(zeros, given.size());
        EXPECT_EQ(units, given.size() * (given.size() - 1));
        EXPECT_EQ(otherUnit, 0);
    }
}

// The night palette is the screen's: the paper stays black on white.
TEST_F(PrintGridTest, NightPaletteLeavesThePaperBlackOnWhite)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    appearance::SetScheme(appearance::Scheme::Night);
    QCoreApplication::processEvents();
    Form1->RoverSpreadsheet1Click();
    Form1->Button3Click();
    Form1->Button9->click();
    appearance::SetScheme(appearance::Scheme::Designed);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    constexpr int kRenderDpi = 100;
    const GreyImage image = RenderPdf(pdf_, kRenderDpi);
    ASSERT_GT(image.width, 0) << "pdftoppm gave no image";
    int white = 0, black = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            white += image.At(x, y) > 250;
            black += image.At(x, y) < 60;
        }
    EXPECT_GT(white, image.width * image.height * 9 / 10) << "the page is not white";
    EXPECT_GT(black, 500) << "no black text";
    // Word for word as with the designed palette.
    const PdfDocument doc = Printed();
    ASSERT_EQ(doc.pages.size(), 1u) << doc.error.toStdString();
    platform::StringGrid paper;
    Form1->Rover().PaperTable(paper);
    ExpectLayout(doc.pages[0], sheet_, paper, "Print Grid");
}

// The program's size is the screen's: at 150 % the matrix's columns are
// wider on screen, and the paper is word for word where it was.
TEST_F(PrintGridTest, ProgramSizeLeavesThePaperAlone)
{
    WriteFile("bd.cfg", kHomeConfig);
    Start();
    Form1->RoverSpreadsheet1Click();
    Form1->Button3Click();
    Form1->Button9->click();
    const PdfDocument designed = Printed();
    ASSERT_EQ(designed.pages.size(), 1u) << designed.error.toStdString();
    const int column = Form1->StringGrid1->ColWidths(1);

    appearance::SetSizePercent(150);
    QCoreApplication::processEvents();
    EXPECT_NEAR(Form1->StringGrid1->ColWidths(1), column * 1.5, 1);
    QFile::remove(pdf_);
    Form1->Button9->click();
    appearance::SetSizePercent(100);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const PdfDocument larger = Printed();
    ASSERT_EQ(larger.pages.size(), 1u) << larger.error.toStdString();
    const std::vector<PdfWord>& a = designed.pages[0].words;
    const std::vector<PdfWord>& b = larger.pages[0].words;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].text, a[i].text);
        EXPECT_NEAR(b[i].xMin, a[i].xMin, 0.01) << b[i].text.toStdString();
        EXPECT_NEAR(b[i].yMin, a[i].yMin, 0.01) << b[i].text.toStdString();
    }
}

}  // namespace
