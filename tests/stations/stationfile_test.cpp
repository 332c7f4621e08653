// The station file, the comma-separated text and the spreadsheet export, on a
// bare string grid and real files in a temporary folder.
#include "platform/stringgrid.h"
#include "platform/wholefile.h"
#include "stations/stationfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::StringGrid;
using namespace stations;

namespace {

// The text ends at the first zero byte, so input that holds one has to be built as a QByteArray
// with an explicit length instead.
QByteArray Bytes(const char* text) { return QByteArray(text); }

// Texts of one column from row 0 down, the order in which a station file stores them.
QStringList Column(const StringGrid& grid, int col)
{
    QStringList texts;
    for (int r = 0; r < grid.RowCount(); ++r)
        texts << grid.Cells(col, r);
    return texts;
}

// The error text an operation raises, or "" when it succeeds.
template <class F>
std::string ErrorOf(F operation)
{
    // Only exceptions derived from std::exception become text; anything else passes through and
    // fails the test. Returning the text lets a test compare it after clean-up steps that must run
    // first.
    try {
        operation();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Each test gets its own fixture object and so its own empty folder, which is also the current
// directory while the test runs. Tests can therefore use a bare file name as well as Path().
class StationFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous_ = QDir::currentPath();
        // Makes a bare name such as "big.txt" resolve inside the temporary folder, so an expected
        // error message can quote a fixed name rather than a random path.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    // Leaves the folder before the dir member is destroyed, which is when QTemporaryDir deletes
    // it.
    void TearDown() override { QDir::setCurrent(previous_); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // Creates the file or truncates an existing one. A failed ASSERT here returns from this helper
    // only, so the calling test is marked failed but goes on.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        // The marker keeps an absent file distinct from an empty one in the comparisons.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A 3 x 4 table with a header row and texts worth keeping.
    void FillSample(StringGrid& grid)
    {
        grid.SetColCount(3);
        grid.SetRowCount(4);
        // The outer index is the column, as in Cells(col, row): each braced list is one column
        // from its header down. The samples include outer spaces, empty cells, an accented letter,
        // a comma and quotation marks.
        const char* cells[3][4] = {{"GRID", "EM13NA", " em12kx ", ""},
                                   {"W5XYZ", "K5ABC", "N0CALL", "DL1ABC"},
                                   {"NAME", "José", "", "Ann, \"Doc\""}};
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                grid.SetCells(c, r, QString::fromUtf8(cells[c][r]));
    }

    QTemporaryDir dir;

private:
    QString previous_;
};

TEST_F(StationFiles, SavedLayoutIsCountsThenCellsColumnByColumn)
{
    StringGrid grid;
    grid.SetColCount(14);
    grid.SetRowCount(15);
    grid.SetCells(0, 1, "EM13NA");
    // The outer spaces must survive the save and the load; nothing trims a cell.
    grid.SetCells(1, 14, "  W5XYZ  ");
    grid.SetCells(13, 0, QString::fromUtf8("10 Ghz °"));
    WriteStationFile(grid, Path("stations.txt"));
    const QByteArray bytes = Read("stations.txt");
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 2 + 210 + 1);  // the last line break ends the last cell
    EXPECT_EQ(lines[0], "14\r");
    EXPECT_EQ(lines[1], "15\r");
    EXPECT_EQ(lines[2 + 0 * 15 + 1], "EM13NA\r");
    EXPECT_EQ(lines[2 + 1 * 15 + 14], "  W5XYZ  \r");
    // The degree sign is the single Windows-1252 byte B0, not the two bytes of UTF-8.
    EXPECT_EQ(lines[2 + 13 * 15 + 0], "10 Ghz \xB0\r");
    EXPECT_EQ(lines.last(), "");
    // Two count lines and 14 * 15 = 210 cell lines, each ended by CR LF.
    EXPECT_EQ(bytes.count("\r\n"), 212);

    // Read back to the same table, and saved again to the same bytes.
    StringGrid back;
    ReadStationFile(back, Path("stations.txt"));
    EXPECT_EQ(back.ColCount(), 14);
    EXPECT_EQ(back.RowCount(), 15);
    EXPECT_EQ(back.Cells(1, 14), "  W5XYZ  ");
    EXPECT_EQ(back.Cells(13, 0), QString::fromUtf8("10 Ghz °"));
    // StationFileBytes gives the content without touching a file, so this compares a fresh
    // encoding of the loaded table with what was on disk.
    EXPECT_EQ(StationFileBytes(back), bytes);
}

TEST_F(StationFiles, AnyLoadableFileWithCrLfSavesBackByteForByte)
{
    // Every byte value but the line ends and Ctrl-Z, and an unfixed one-row table.
    QByteArray cell;
    // 253 byte values remain, among them zero and the five that Windows-1252 leaves unassigned.
    // Each must map to a character that maps back to the same byte.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n' && b != 0x1A)
            cell.append(char(b));
    for (const QByteArray& file : {Bytes("2\r\n3\r\n\r\n") + cell + "\r\n\r\n x \r\n\r\nlast\r\n",
                                   Bytes("1\r\n1\r\n\r\n"), Bytes("3\r\n1\r\na\r\nb\r\nc\r\n")}) {
        Write("in.txt", file);
        StringGrid grid;
        ReadStationFile(grid, Path("in.txt"));
        WriteStationFile(grid, Path("out.txt"));
        EXPECT_EQ(Read("out.txt"), file);
    }
}

// The reader is lenient about layout: missing cells become empty, surplus lines are ignored, and a
// count that is absent or below 1 becomes 1.
TEST_F(StationFiles, ReadingRules)
{
    struct Case {
        const char* what;
        QByteArray file;
        int cols;
        int rows;
        QStringList column0;
        // An empty list skips the check of the last column; a list of empty strings does not.
        QStringList lastColumn;
    };
    // Some literals are split after \x1A because a hex escape takes in every hex digit that
    // follows, as the "c" would be. The 8-bit case passes its length, 15, since it contains a zero
    // byte. In the CR-only case the first count stops at the CR and gives 2, and no second line is
    // left, so there is 1 row.
    const Case cases[] = {
        {"short file", Bytes("3\r\n2\r\na\r\nb\r\nc\r\nd\r\n"), 3, 2, {"a", "b"}, {"", ""}},
        {"counts 0 and 0", Bytes("0\r\n0\r\n"), 1, 1, {""}, {""}},
        {"empty file", Bytes(""), 1, 1, {""}, {""}},
        {"negative and signed counts", Bytes("-5\r\n+2\r\nx\r\ny\r\n"), 1, 2, {"x", "y"}, {"x", "y"}},
        {"word after the count", Bytes("2 columns\r\n1\tline\r\na\r\nb\r\n"), 2, 1, {"a"}, {"b"}},
        {"hexadecimal counts", Bytes("$2\r\n$1\r\na\r\nb\r\n"), 2, 1, {"a"}, {"b"}},
        {"blank lines before a count", Bytes("\r\n  \r\n 2\r\n\r\n1\r\na\r\nb\r\n"), 2, 1, {"a"}, {"b"}},
        {"LF line ends", Bytes("2\n2\na\nb\nc\nd"), 2, 2, {"a", "b"}, {"c", "d"}},
        {"lone CR dropped", Bytes("2\r\n1\r\na\rb\r\r\nc\r"), 2, 1, {"ab"}, {"c"}},
        {"CR-only file is one line", Bytes("2\r1\ra\rb\r"), 2, 1, {""}, {""}},
        {"Ctrl-Z ends the file", Bytes("2\r\n2\r\na\r\nb\x1A" "c\r\nd\r\n"), 2, 2, {"a", "b"}, {"", ""}},
        {"Ctrl-Z before the counts", Bytes("\x1A" "2\r\n2\r\n"), 1, 1, {""}, {""}},
        {"lines after the last cell", Bytes("1\r\n1\r\nonly\r\nmore\r\n"), 1, 1, {"only"}, {"only"}},
        {"8-bit text", QByteArray("1\r\n2\r\n\xB0\xE9\x80\r\n\x00z\r\n", 15), 1, 2, {QString::fromUtf8("°é€"), QString(QChar(0)) + "z"}, {}},
    };
    for (const Case& c : cases) {
        Write("case.txt", c.file);
        StringGrid grid;
        ASSERT_NO_THROW(ReadStationFile(grid, Path("case.txt"))) << c.what;
        EXPECT_EQ(grid.ColCount(), c.cols) << c.what;
        EXPECT_EQ(grid.RowCount(), c.rows) << c.what;
        EXPECT_EQ(Column(grid, 0), c.column0) << c.what;
        if (!c.lastColumn.isEmpty())
            EXPECT_EQ(Column(grid, grid.ColCount() - 1), c.lastColumn) << c.what;
    }
}

TEST_F(StationFiles, OneRowFileLeavesNoFixedRow)
{
    Write("one.txt", "0\r\n0\r\n");
    StringGrid grid;
    ReadStationFile(grid, Path("one.txt"));
    // Counts of 0 are raised to 1, and the only row must then be an ordinary one, not a fixed
    // header.
    EXPECT_EQ(grid.FixedRows(), 0);
}

// Garbage, huge counts and binary bytes: each gets a clear error or a correct
// load, and a failed load leaves the table exactly as it was.
TEST_F(StationFiles, BadInputIsRefusedAndTheTableStays)
{
    struct Case {
        const char* what;
        QByteArray file;
        std::string error;  // "" for a correct load
    };
    // The shared tail of the size errors. The column limit is checked by itself first, so a file
    // with too many columns is refused without its row count being mentioned.
    const std::string tooLarge = "a station table holds at most 1,000 columns and 10,000,000 cells. Nothing was loaded.";
    // The cell limit applies to the product: 1,000 * 10,001 = 10,001,000 is just over it. 100 *
    // 2,147,483,647 does not fit in 32 bits, so the product must be formed in a wider type or it
    // could wrap to a size that looks acceptable.
    const Case cases[] = {
        {"letters after the digits", Bytes("14abc\r\n15\r\n"), "Invalid numeric input"},
        {"bad second count", Bytes("2\r\nx\r\na\r\n"), "Invalid numeric input"},
        {"sign alone", Bytes("-\r\n1\r\n"), "Invalid numeric input"},
        {"dollar alone", Bytes("$\r\n1\r\n"), "Invalid numeric input"},
        {"not a hex digit", Bytes("$1G\r\n1\r\n"), "Invalid numeric input"},
        {"beyond 32 bits", Bytes("99999999999\r\n1\r\n"), "Invalid numeric input"},
        {"8-bit count", Bytes("\xB9\xB2\r\n1\r\n"), "Invalid numeric input"},
        {"too many columns", Bytes("1001\r\n1\r\n"), "\"big.txt\" asks for a table of 1,001 columns; " + tooLarge},
        {"largest 32-bit count", Bytes("2147483647\r\n2147483647\r\n"),
         "\"big.txt\" asks for a table of 2,147,483,647 columns; " + tooLarge},
        {"too many cells", Bytes("1000\r\n10001\r\n"),
         "\"big.txt\" asks for a table of 1,000 columns and 10,001 rows; " + tooLarge},
        {"hexadecimal rows", Bytes("100\r\n$7FFFFFFF\r\n"),
         "\"big.txt\" asks for a table of 100 columns and 2,147,483,647 rows; " + tooLarge},
        {"wrapped hexadecimal", Bytes("$FFFFFFFF\r\n2\r\na\r\nb\r\n"), ""},  // -1, so one column
    };
    for (const Case& c : cases) {
        Write("big.txt", c.file);
        StringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(3);
        // The last cell of a 3 x 3 table, which would be lost if a refused load had already
        // resized or cleared the grid.
        grid.SetCells(2, 2, "kept");
        // The message quotes the name as it was passed, so the bare name keeps the expected text
        // independent of the temporary path.
        EXPECT_EQ(ErrorOf([&] { ReadStationFile(grid, QStringLiteral("big.txt")); }), c.error) << c.what;
        if (!c.error.empty()) {
            EXPECT_EQ(grid.ColCount(), 3) << c.what;
            EXPECT_EQ(grid.RowCount(), 3) << c.what;
            EXPECT_EQ(grid.Cells(2, 2), "kept") << c.what;
        }
    }

    // Random binary bytes: whatever they say, no crash and no unbounded allocation.
    std::srand(4);
    for (int i = 0; i < 50; ++i) {
        QByteArray noise(1 + std::rand() % 4000, Qt::Uninitialized);
        for (char& b : noise)
            b = char(std::rand() & 0xFF);
        Write("noise.txt", noise);
        StringGrid grid;
        const std::string error = ErrorOf([&] { ReadStationFile(grid, Path("noise.txt")); });
        // Noise may happen to start with usable counts, so a load that succeeds is as acceptable
        // as either refusal.
        EXPECT_TRUE(error.empty() || error == "Invalid numeric input" || error.find("Nothing was loaded") != std::string::npos)
            << error;
    }
}

TEST_F(StationFiles, HundredMegabyteLine)
{
    QByteArray line(100 * 1024 * 1024, 'A');
    // As the first line it is no count.
    Write("huge.txt", line);
    StringGrid grid;
    EXPECT_EQ(ErrorOf([&] { ReadStationFile(grid, Path("huge.txt")); }), "Invalid numeric input");
    // 5 is the row count of a new grid, so the refused load has not resized it.
    EXPECT_EQ(grid.RowCount(), 5);
    // As a cell it loads whole.
    Write("huge.txt", "1\r\n2\r\nfirst\r\n" + line);
    // Frees this 100 MB copy before the load needs its own memory for the same text.
    line.clear();
    ReadStationFile(grid, Path("huge.txt"));
    EXPECT_EQ(grid.Cells(0, 0), "first");
    // The cell has no line break after it: the end of the file ends the last cell too.
    EXPECT_EQ(grid.Cells(0, 1).size(), 100 * 1024 * 1024);
}

// The row count comes from the argument and the one in the file, 15, is passed over. Cell line k
// therefore lands in column k / 151, row k % 151, instead of where it was saved.
TEST_F(StationFiles, FixedRowCountLoadTakes151Rows)
{
    StringGrid grid;
    grid.SetColCount(14);
    grid.SetRowCount(15);
    for (int c = 0; c < 14; ++c)
        for (int r = 0; r < 15; ++r)
            grid.SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
    WriteStationFile(grid, Path("stations.txt"));

    StringGrid loaded;
    ReadStationFileRows(loaded, Path("stations.txt"), 151);
    EXPECT_EQ(loaded.ColCount(), 14);
    EXPECT_EQ(loaded.RowCount(), 151);
    // Column 0 takes the first 151 of the 210 cell lines, column 1 the other 59.
    EXPECT_EQ(loaded.Cells(0, 0), "0/0");
    EXPECT_EQ(loaded.Cells(0, 15), "1/0");
    EXPECT_EQ(loaded.Cells(0, 150), "10/0");
    EXPECT_EQ(loaded.Cells(1, 0), "10/1");
    EXPECT_EQ(loaded.Cells(1, 58), "13/14");
    EXPECT_EQ(loaded.Cells(1, 59), "");
    for (int c = 2; c < 14; ++c)
        EXPECT_EQ(Column(loaded, c).join(""), "") << c;
}

TEST_F(StationFiles, AutoSizeFitsTheWidestTextPlusFive)
{
    // A column's width is its widest text, header row included, but at least 10 pixels, plus 5. An
    // empty column is thus 15 wide.
    StringGrid grid;
    FillSample(grid);
    grid.SetColCount(4);  // column 3 all empty
    AutoSizeColumns(grid);
    for (int c = 0; c < 3; ++c) {
        int widest = 0;
        for (int r = 0; r < 4; ++r)
            widest = std::max(widest, grid.fontMetrics().horizontalAdvance(grid.Cells(c, r)));
        EXPECT_EQ(grid.ColWidths(c), widest + 5) << c;
    }
    EXPECT_EQ(grid.ColWidths(3), 15);
    grid.SetCells(3, 2, "i");  // narrower than 10 pixels
    AutoSizeColumns(grid);
    EXPECT_EQ(grid.ColWidths(3), 15);
}

// A space, comma, tab or quotation mark puts the field in quotation marks, and inner marks are
// doubled. An empty field is written as nothing, so a blank row of 8 columns is just 7 commas. The
// text is Windows-1252, with é as the byte E9.
TEST_F(StationFiles, CommaTextQuotesOnlyWhatNeedsIt)
{
    StringGrid grid;
    grid.SetColCount(8);
    grid.SetRowCount(3);
    const char* row0[] = {"abc", "a b", "a,b", "say \"hi\"", "", "tab\there", "\xC3\xA9t\xC3\xA9", "N0CALL"};
    for (int c = 0; c < 8; ++c)
        grid.SetCells(c, 0, QString::fromUtf8(row0[c]));
    grid.SetCells(0, 1, "x");
    EXPECT_EQ(CommaText(grid), Bytes("abc,\"a b\",\"a,b\",\"say \"\"hi\"\"\",,\"tab\there\",\xE9t\xE9,N0CALL\r\n"
                                     "x,,,,,,,\r\n"
                                     ",,,,,,,\r\n"));

    // A row of one empty cell is two quotation marks.
    StringGrid single;
    // With a single column, an unquoted empty cell would give a blank line, which could not be
    // told from no row at all.
    single.SetColCount(1);
    single.SetRowCount(2);
    single.SetCells(0, 1, "EM13NA");
    EXPECT_EQ(CommaText(single), Bytes("\"\"\r\nEM13NA\r\n"));

    SaveCommaText(grid, Path("stations.txt"));
    EXPECT_EQ(Read("stations.txt"), CommaText(grid));
}

TEST_F(StationFiles, XlsStreamByteForByte)
{
    StringGrid empty;
    empty.SetColCount(14);
    empty.SetRowCount(15);
    EXPECT_TRUE(SaveAsXls(empty, Path("stations.xls")));
    const QByteArray bytes = Read("stations.xls");
    // 12 bytes of opening record, 14 * 15 = 210 cell records of 12 bytes and 4 bytes of closing
    // record: 12 + 2,520 + 4. Empty cells are written as well.
    EXPECT_EQ(bytes.size(), 2536);
    EXPECT_EQ(bytes.left(12), QByteArray("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12));
    // Row 2 of column 1 is the 18th LABEL: 04 02, length 8, row 2, column 1, format 0, length 0.
    EXPECT_EQ(bytes.mid(12 + 17 * 12, 12), QByteArray("\x04\x02\x08\x00\x02\x00\x01\x00\x00\x00\x00\x00", 12));
    EXPECT_EQ(bytes.right(4), QByteArray("\x0A\x00\x00\x00", 4));

    StringGrid abc;
    abc.SetColCount(1);
    abc.SetRowCount(1);
    abc.SetCells(0, 0, "abc");
    // Numbers are stored low byte first. The record length 0B is 11, the 8 fixed bytes plus 3 of
    // text, and the total is 12 + 12 + 3 + 4 = 31. The size is passed because the stream is full
    // of zero bytes, and "abc" is a separate literal so that its letters are not read as hex
    // digits.
    EXPECT_EQ(XlsBytes(abc), QByteArray("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00"
                                        "\x04\x02\x0B\x00\x00\x00\x00\x00\x00\x00\x03\x00"
                                        "abc\x0A\x00\x00\x00",
                                        31));
}

TEST_F(StationFiles, XlsLimitsRefuseAndWriteNothing)
{
    Write("stations.xls", "old");
    StringGrid grid;
    grid.SetColCount(1);
    grid.SetRowCount(2);
    // The longest text that fits: the 16-bit record length also counts 8 fixed bytes, and 65,527 +
    // 8 = 65,535. One more character would need 65,536.
    grid.SetCells(0, 1, QString(65527, QLatin1Char('x')));
    EXPECT_EQ(XlsBytes(grid).size(), 12 + 12 + 12 + 65527 + 4);
    grid.SetCells(0, 1, QString(65528, QLatin1Char('x')));
    EXPECT_EQ(ErrorOf([&] { SaveAsXls(grid, Path("stations.xls")); }), "Range check error");
    // The range error comes before the target is touched, so the earlier file survives.
    EXPECT_EQ(Read("stations.xls"), "old");

    // Row numbers are 16 bits: row 65,535 is the last a .xls can hold.
    grid.SetCells(0, 1, "");
    grid.SetRowCount(65536);
    // The 16 bytes are the opening record, 12, and the closing one, 4. Rows count from 0, so
    // 65,536 rows end at number 65,535.
    EXPECT_EQ(XlsBytes(grid).size(), 16 + 65536 * 12);
    grid.SetRowCount(65537);
    EXPECT_EQ(ErrorOf([&] { SaveAsXls(grid, Path("stations.xls")); }),
              "The table has 65,537 rows; a .xls file holds at most 65,536. Nothing was written.");
    EXPECT_EQ(Read("stations.xls"), "old");
}

// Debian's xlrd reads the bare stream (as Windows-1252: there is no code page record).
TEST_F(StationFiles, SpreadsheetReaderReadsEveryCell)
{
    StringGrid grid;
    FillSample(grid);
    // This and the next line fill the two empty cells of the sample. The euro sign and curly
    // quotes lie in the range where Windows-1252 differs from Latin-1, so a wrong code page would
    // show.
    grid.SetCells(2, 2, QString::fromUtf8("Zoë 10°"));
    grid.SetCells(0, 3, QString::fromUtf8("€ “quoted”"));
    ASSERT_TRUE(SaveAsXls(grid, Path("export.xls")));

    // Prints the sheet as a JSON array of rows. json.dumps escapes non-ASCII characters, so the
    // output does not depend on the locale of the Python process.
    const QString script = QStringLiteral(
        "import sys, json, xlrd\n"
        "book = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252')\n"
        "sheet = book.sheet_by_index(0)\n"
        "print(json.dumps([[sheet.cell_value(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]))\n");
    QProcess python;
    // Debian's own interpreter, the one python3-xlrd installs into.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, Path("export.xls")});
    // Also false when the interpreter cannot be started, so a missing /usr/bin/python3 fails here
    // and a missing xlrd at the exit code below.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 4);
    for (int r = 0; r < 4; ++r) {
        // The JSON is indexed row first, the grid column first.
        const QJsonArray cells = rows[r].toArray();
        ASSERT_EQ(cells.size(), 3) << r;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cells[c].toString(), grid.Cells(c, r)) << c << "," << r;
    }
}

TEST_F(StationFiles, CharacterWindows1252CannotHoldIsRefusedNamingTheCell)
{
    StringGrid grid;
    FillSample(grid);
    // The last cell in saving order, so every other cell has been accepted by the time the save is
    // refused. The message counts columns and rows from 0.
    grid.SetCells(2, 3, QString::fromUtf8("Ωmega"));
    const std::string message =
        "The cell at column 2, row 3 (\"Ωmega\") holds the character \"Ω\", which a Windows-1252 text file "
        "cannot store. Nothing was written.";
    // One message serves all three formats, and each target holds "old" beforehand to show that
    // the refusal leaves it alone.
    for (const QString name : {QStringLiteral("s.txt"), QStringLiteral("s.csv"), QStringLiteral("s.xls")}) {
        Write(name, "old");
        const std::string error = ErrorOf([&] {
            if (name.endsWith(".txt"))
                WriteStationFile(grid, Path(name));
            else if (name.endsWith(".csv"))
                SaveCommaText(grid, Path(name));
            else
                SaveAsXls(grid, Path(name));
        });
        EXPECT_EQ(error, message) << name.toStdString();
        EXPECT_EQ(Read(name), "old") << name.toStdString();
    }
}

TEST_F(StationFiles, ReadFailures)
{
    // Opening a FIFO for reading normally waits for a writer, so the kind of file has to be found
    // out before a blocking open.
    ASSERT_EQ(::mkfifo(Path("fifo").toLocal8Bit().constData(), 0644), 0);
    QDir(dir.path()).mkdir("folder");
    Write("plain", "1\r\n1\r\nx\r\n");
    struct Case {
        QString name;
        std::string error;
    };
    // A missing file in an existing folder and a path whose folder is missing, or is itself a
    // plain file, give different errors.
    const Case cases[] = {
        {Path("missing.txt"), "File not found"},
        {Path("nofolder/stations.txt"), "Invalid filename"},
        {Path("plain/stations.txt"), "Invalid filename"},
        {Path("folder"), "\"" + Path("folder").toStdString() + "\" is a folder, not a file."},
        // Neither may hang nor read for ever.
        {Path("fifo"), "\"" + Path("fifo").toStdString() + "\" is a device or pipe, not a file."},
        {"/dev/zero", "\"/dev/zero\" is a device or pipe, not a file."},
    };
    for (const Case& c : cases) {
        StringGrid grid;
        grid.SetCells(1, 1, "kept");
        EXPECT_EQ(ErrorOf([&] { ReadStationFile(grid, c.name); }), c.error) << c.name.toStdString();
        EXPECT_EQ(grid.Cells(1, 1), "kept");
    }
}

TEST_F(StationFiles, WriteFailuresLeaveTheOldFile)
{
    ASSERT_EQ(::mkfifo(Path("fifo").toLocal8Bit().constData(), 0644), 0);
    QDir(dir.path()).mkdir("folder");
    Write("plain", "old");
    StringGrid grid;
    FillSample(grid);
    struct Case {
        QString name;
        std::string stationError;  // what the station file save says
        std::string exportReason;  // what follows "Cannot create file "...". "
    };
    // The same failure is worded in two ways: the station save names the problem first, while both
    // exports share one prefix followed by a reason.
    const Case cases[] = {
        {Path("nofolder/s.txt"), "Invalid filename: \"" + Path("nofolder/s.txt").toStdString() + "\"",
         "No such file or directory"},
        {Path("plain/s.txt"), "Invalid filename: \"" + Path("plain/s.txt").toStdString() + "\"", "Not a directory"},
        {Path("folder"), "\"" + Path("folder").toStdString() + "\" is a folder, not a file.", "It is a folder, not a file."},
        {Path("fifo"), "\"" + Path("fifo").toStdString() + "\" is a device or pipe, not a file.",
         "It is a device or pipe, not a file."},
        {"/dev/null", "\"/dev/null\" is a device or pipe, not a file.", "It is a device or pipe, not a file."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { WriteStationFile(grid, c.name); }), c.stationError) << c.name.toStdString();
        const std::string cannot = "Cannot create file \"" + c.name.toStdString() + "\". " + c.exportReason;
        EXPECT_EQ(ErrorOf([&] { SaveCommaText(grid, c.name); }), cannot);
        EXPECT_EQ(ErrorOf([&] { SaveAsXls(grid, c.name); }), cannot);
    }
    EXPECT_EQ(Read("plain"), "old");
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    // /dev/null must still be a character device. A save that renamed a finished file over its
    // target could, when run as root, have replaced it.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // Nothing is left behind: no temporary files beside the targets.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"fifo", "folder", "plain"}));
}

// A write that fails part-way (here the file size limit; a full disk alike)
// leaves the old file whole and no temporary file behind.
TEST_F(StationFiles, WriteFailingPartWayKeepsTheOldFile)
{
    const QByteArray old(4000, 'o');
    for (const QString name : {QStringLiteral("stations.txt"), QStringLiteral("stations.xls")})
        Write(name, old);
    // 14 * 200 = 2,800 cells take at least 2 bytes each in the station file and 12 in the .xls, so
    // both outputs run well past the 1,000-byte limit set below.
    StringGrid grid;
    grid.SetColCount(14);
    grid.SetRowCount(200);
    for (int r = 0; r < 200; ++r)
        grid.SetCells(1, r, QStringLiteral("CALL%1").arg(r));

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ kills the process. When it is ignored, the write past the limit fails
    // with EFBIG, which the save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so an ordinary user may raise it again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string station = ErrorOf([&] { WriteStationFile(grid, Path("stations.txt")); });
    const std::string xls = ErrorOf([&] { SaveAsXls(grid, Path("stations.xls")); });
    // Limit and signal are restored before any result is checked, so that the test's own output
    // and the later tests are not held to 1,000 bytes.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);

    // The station save reports the error number, the export the system's text for the same error.
    EXPECT_EQ(station, "I/O error " + std::to_string(EFBIG) + ": \"" + Path("stations.txt").toStdString() + "\"");
    EXPECT_EQ(xls, "Cannot create file \"" + Path("stations.xls").toStdString() + "\". File too large");
    EXPECT_EQ(Read("stations.txt"), old);
    EXPECT_EQ(Read("stations.xls"), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"stations.txt", "stations.xls"}));
}

TEST_F(StationFiles, ReadOnlyFileIsNotReplaced)
{
    Write("stations.txt", "old");
    ASSERT_EQ(::chmod(Path("stations.txt").toLocal8Bit().constData(), 0444), 0);
    // Root may write anything: run the save as an ordinary user instead.
    const bool root = ::geteuid() == 0;
    if (root) {
        // A temporary folder is open to its owner only, so the other user needs these rights to
        // reach the file and create new ones beside it.
        ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0777), 0);
        // The group goes first: once the effective user is no longer root, the process may not
        // switch to this group. The way back is in the reverse order.
        ASSERT_EQ(::setegid(65534), 0);
        ASSERT_EQ(::seteuid(65534), 0);
    }
    StringGrid grid;
    FillSample(grid);
    const std::string station = ErrorOf([&] { WriteStationFile(grid, Path("stations.txt")); });
    const std::string comma = ErrorOf([&] { SaveCommaText(grid, Path("stations.txt")); });
    // The folder is writable, yet the read-only file stays as it is.
    const std::string fresh = ErrorOf([&] { WriteStationFile(grid, Path("fresh.txt")); });
    // Root is restored before the expectations, so a failed one cannot leave later tests running
    // as the other user.
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
        ASSERT_EQ(::setegid(0), 0);
    }
    EXPECT_EQ(station, "File access denied: \"" + Path("stations.txt").toStdString() + "\"");
    EXPECT_EQ(comma, "Cannot create file \"" + Path("stations.txt").toStdString() + "\". Permission denied");
    EXPECT_EQ(fresh, "");
    EXPECT_EQ(Read("stations.txt"), "old");
}

TEST_F(StationFiles, ReplacingKeepsPermissionsAndLinks)
{
    Write("real.txt", "old");
    ASSERT_EQ(::chmod(Path("real.txt").toLocal8Bit().constData(), 0640), 0);
    // The relative target is resolved from the link's own folder, so the link points to the
    // real.txt beside it.
    ASSERT_EQ(::symlink("real.txt", Path("link.txt").toLocal8Bit().constData()), 0);
    StringGrid grid;
    FillSample(grid);
    WriteStationFile(grid, Path("link.txt"));
    EXPECT_EQ(Read("real.txt"), StationFileBytes(grid));
    struct stat info {};
    // lstat describes the link itself, where stat would follow it: a save that replaced the link
    // with a plain file is caught here.
    ASSERT_EQ(::lstat(Path("link.txt").toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(Path("real.txt").toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions. 0640 is neither the 0600 usual
    // for temporary files nor the common default 0644, so a mode that was not carried over would
    // show.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
