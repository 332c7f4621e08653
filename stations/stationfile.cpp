#include "stations/stationfile.h"

#include "geo/runerror.h"
#include "platform/cp1252.h"
#include "platform/progress.h"
#include "platform/wholefile.h"

#include <QFileInfo>
#include <QLocale>

#include <cstring>
#include <utility>
#include <stdexcept>

using platform::StringGrid;
using platform::StringTable;

namespace stations {

namespace {

[[noreturn]] void Raise(const QString& message) { throw std::runtime_error(message.toStdString()); }

// The byte reader behind a station file: a line ends at LF, a CR elsewhere is
// dropped, and Ctrl-Z ends the file.
class LineReader {
public:
    explicit LineReader(const QByteArray& bytes) : p_(bytes.constData()), end_(p_ + bytes.size())
    {
        if (const void* eof = std::memchr(p_, 0x1A, bytes.size()))
            end_ = static_cast<const char*>(eof);
    }

    bool AtEnd() const { return p_ == end_; }

    // A whole number: blanks and line breaks before it skipped, then at most
    // 32 characters up to the next blank or control character; the rest of
    // the line is skipped. 0 at the end of the file.
    int ReadCount()
    {
        while (p_ < end_ && static_cast<unsigned char>(*p_) <= 32)
            ++p_;
        if (p_ == end_)
            return 0;
        const char* start = p_;
        while (p_ < end_ && static_cast<unsigned char>(*p_) > 32 && p_ - start < 32)
            ++p_;
        const int value = ParseInteger(start, p_);
        SkipLine();
        return value;
    }

    void SkipLine()
    {
        const void* lf = std::memchr(p_, '\n', std::size_t(end_ - p_));
        p_ = lf ? static_cast<const char*>(lf) + 1 : end_;
    }

    QString ReadLine()
    {
        const char* start = p_;
        const void* lf = std::memchr(p_, '\n', std::size_t(end_ - p_));
        const char* stop = lf ? static_cast<const char*>(lf) : end_;
        p_ = lf ? stop + 1 : end_;
        qsizetype size = stop - start;
        if (size > 0 && start[size - 1] == '\r')
            --size;
        if (!std::memchr(start, '\r', std::size_t(size)))
            return platform::DecodeWindows1252(start, size);
        QByteArray kept;
        kept.reserve(size);
        for (qsizetype i = 0; i < size; ++i)
            if (start[i] != '\r')
                kept.append(start[i]);
        return platform::DecodeWindows1252(kept);
    }

private:
    // Optional sign, then decimal digits or "$" and hexadecimal digits; the
    // value must fit 32 bits (hexadecimal wraps, as the run time's reader did).
    static int ParseInteger(const char* s, const char* e)
    {
        bool negative = false;
        if (s < e && (*s == '+' || *s == '-'))
            negative = *s++ == '-';
        const bool hex = s < e && *s == '$';
        if (hex)
            ++s;
        if (s == e)
            InvalidNumber();
        const quint64 limit = hex ? 0xFFFFFFFFull : negative ? 2147483648ull : 2147483647ull;
        quint64 value = 0;
        for (; s < e; ++s) {
            int digit;
            if (*s >= '0' && *s <= '9')
                digit = *s - '0';
            else if (hex && *s >= 'a' && *s <= 'f')
                digit = *s - 'a' + 10;
            else if (hex && *s >= 'A' && *s <= 'F')
                digit = *s - 'A' + 10;
            else
                InvalidNumber();
            value = value * (hex ? 16 : 10) + quint64(digit);
            if (value > limit)
                InvalidNumber();
        }
        const qint64 signedValue = hex ? qint64(qint32(quint32(value))) : qint64(value);
        return int(qint32(quint32(negative ? -signedValue : signedValue)));
    }

    [[noreturn]] static void InvalidNumber() { Raise(QStringLiteral("Invalid numeric input")); }

    const char* p_;
    const char* end_;
};

[[noreturn]] void TooLarge(const QString& name, qint64 cols, qint64 rows)
{
    const QLocale english(QLocale::English);
    const QString asked = rows > 0 ? QStringLiteral("%1 columns and %2 rows").arg(english.toString(cols), english.toString(rows))
                                   : QStringLiteral("%1 columns").arg(english.toString(cols));
    Raise(QStringLiteral("\"%1\" asks for a table of %2; a station table holds at most 1,000 columns and "
                         "10,000,000 cells. Nothing was loaded.")
              .arg(name, asked));
}

// Appends a cell's text in Windows-1252, or refuses it naming the cell.
void AppendCell(QByteArray& out, const QString& text, int col, int row, bool lineBreaksAllowed)
{
    qsizetype bad = -1;
    if (!lineBreaksAllowed)
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')) {
                bad = i;
                break;
            }
    if (bad < 0 && platform::AppendWindows1252(text, out, &bad))
        return;
    const QChar c = text[bad];
    const QString what = c == QLatin1Char('\n') || c == QLatin1Char('\r')
                             ? QStringLiteral("a line break")
                             : QStringLiteral("the character \"%1\"").arg(c.isSurrogate() ? text.mid(bad, 2) : QString(c));
    const QString shown = text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
    Raise(QStringLiteral("The cell at column %1, row %2 (\"%3\") holds %4, which a Windows-1252 text file "
                         "cannot store. Nothing was written.")
              .arg(col)
              .arg(row)
              .arg(shown, what));
}

[[noreturn]] void CannotCreate(const QString& name, const platform::FileError& error)
{
    Raise(QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(name).absoluteFilePath(), error.reason()));
}

void PutWord(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

}  // namespace

void ReadStationCells(const QByteArray& bytes, const QString& name, int fixedRowCount,
                      const std::function<void(int cols, int rows)>& size,
                      const std::function<void(int col, int row, QString&& text)>& cell, platform::Progress* progress)
{
    LineReader reader(bytes);
    const int cols = std::max(1, reader.ReadCount());
    if (cols > kMaxColumns)
        TooLarge(name, cols, 0);
    const int fileRows = std::max(1, reader.ReadCount());
    const int rows = fixedRowCount > 0 ? fixedRowCount : fileRows;
    if (qint64(cols) * rows > kMaxCells)
        TooLarge(name, cols, rows);

    size(cols, rows);
    qint64 done = 0;
    if (progress)
        progress->Stage(QStringLiteral("Reading \"%1\"...").arg(name), qint64(cols) * rows);
    for (int c = 0; c < cols && !reader.AtEnd(); ++c)
        for (int r = 0; r < rows && !reader.AtEnd(); ++r) {
            if (progress)
                progress->StepOrThrow(++done);
            cell(c, r, reader.ReadLine());
        }
}

StringTable ParseStationFile(const QByteArray& bytes, const QString& name, int fixedRowCount,
                             platform::Progress* progress)
{
    StringTable table;
    ReadStationCells(
        bytes, name, fixedRowCount, [&table](int cols, int rows) { table = StringTable(cols, rows); },
        [&table](int c, int r, QString&& text) { table.At(c, r) = std::move(text); }, progress);
    return table;
}

namespace {

template <class Table>
QByteArray StationBytes(const Table& table, int cols, int rows, platform::Progress* progress = nullptr)
{
    qsizetype size = 32;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            size += table(c, r).size() + 2;
    QByteArray out;
    out.reserve(size);
    out += QByteArray::number(cols) + "\r\n" + QByteArray::number(rows) + "\r\n";
    qint64 done = 0;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            if (progress)
                progress->StepOrThrow(++done);
            AppendCell(out, table(c, r), c, r, false);
            out += "\r\n";
        }
    return out;
}

}  // namespace

QByteArray StationFileBytes(const StringGrid& table, platform::Progress* progress)
{
    if (progress)
        progress->Stage(QStringLiteral("Saving the station table..."), qint64(table.ColCount()) * table.RowCount());
    return StationBytes([&table](int c, int r) -> const QString& { return table.Cells(c, r); }, table.ColCount(),
                        table.RowCount(), progress);
}

QByteArray StationFileBytes(const StringTable& table)
{
    return StationBytes([&table](int c, int r) -> const QString& { return table.At(c, r); }, table.cols, table.rows);
}

platform::FileStamp ReadStationFile(StringGrid& table, const QString& name)
{
    const QByteArray bytes = platform::ReadWholeFile(name);
    table.Assign(ParseStationFile(bytes, name));
    return platform::FileStamp::Of(bytes);
}

platform::FileStamp ReadStationFileRows(StringGrid& table, const QString& name, int rowCount)
{
    const QByteArray bytes = platform::ReadWholeFile(name);
    table.Assign(ParseStationFile(bytes, name, rowCount));
    return platform::FileStamp::Of(bytes);
}

platform::FileStamp WriteStationFile(const StringGrid& table, const QString& name, platform::Progress* progress)
{
    const QByteArray bytes = StationFileBytes(table, progress);
    platform::ReplaceWholeFile(name, bytes);
    return platform::FileStamp::Of(bytes);
}

namespace {
template <class CellFn>
std::vector<int> Widths(const StringGrid& grid, int cols, int rows, CellFn cell, platform::Progress* progress)
{
    if (progress)
        progress->Stage(QStringLiteral("Fitting the column widths..."), qint64(cols) * rows);
    std::vector<int> widths(std::size_t(cols), 0);
    qint64 done = 0;
    for (int c = 0; c < cols; ++c) {
        int width = 10;
        for (int r = 0; r < rows; ++r) {
            if (progress)
                progress->StepOrThrow(++done);
            width = std::max(width, grid.TextWidth(cell(c, r)));
        }
        widths[std::size_t(c)] = width + 5;
    }
    return widths;
}
}  // namespace

std::vector<int> FittedWidths(const StringGrid& grid, const StringTable& table, platform::Progress* progress)
{
    return Widths(grid, table.cols, table.rows, [&table](int c, int r) -> const QString& { return table.At(c, r); },
                  progress);
}

void AutoSizeColumns(StringGrid& table, platform::Progress* progress)
{
    const std::vector<int> widths = Widths(
        table, table.ColCount(), table.RowCount(),
        [&table](int c, int r) -> const QString& { return table.Cells(c, r); }, progress);
    for (int c = 0; c < table.ColCount(); ++c)
        table.SetColWidths(c, widths[std::size_t(c)]);
}

platform::FileStamp LoadStationFile(StringGrid& table, const QString& name, platform::Progress* progress)
{
    const QByteArray bytes = platform::ReadWholeFile(name);
    StringTable loaded = ParseStationFile(bytes, name, 0, progress);
    const std::vector<int> widths = FittedWidths(table, loaded, progress);
    table.Assign(std::move(loaded));
    for (int c = 0; c < table.ColCount(); ++c)
        table.SetColWidths(c, widths[std::size_t(c)]);
    return platform::FileStamp::Of(bytes);
}

namespace {
// The same text for a grid on screen and for a bare table.
template <class CellFn>
QByteArray CommaTextOf(int cols, int rows, CellFn cell, platform::Progress* progress = nullptr)
{
    QByteArray out;
    for (int r = 0; r < rows; ++r) {
        if (progress)
            progress->StepOrThrow(r);
        if (cols == 1 && cell(0, r).isEmpty()) {
            out += "\"\"\r\n";
            continue;
        }
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                out += ',';
            const QString& text = cell(c, r);
            bool quote = false;
            for (const QChar ch : text)
                if ((ch.unicode() >= 1 && ch.unicode() <= 32) || ch == QLatin1Char('"') || ch == QLatin1Char(',')) {
                    quote = true;
                    break;
                }
            if (!quote) {
                AppendCell(out, text, c, r, true);
                continue;
            }
            QString quoted = text;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            out += '"';
            AppendCell(out, quoted, c, r, true);
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}
}  // namespace

QByteArray CommaText(const StringGrid& table, platform::Progress* progress)
{
    if (progress)
        progress->Stage(QStringLiteral("Writing the comma-separated text..."), table.RowCount());
    return CommaTextOf(
        table.ColCount(), table.RowCount(), [&table](int c, int r) -> const QString& { return table.Cells(c, r); },
        progress);
}

QByteArray CommaText(const platform::StringTable& table)
{
    return CommaTextOf(table.cols, table.rows, [&table](int c, int r) -> const QString& { return table.At(c, r); });
}

void SaveCommaText(const StringGrid& table, const QString& name)
{
    const QByteArray bytes = CommaText(table);
    try {
        platform::ReplaceWholeFile(name, bytes);
    } catch (const platform::FileError& error) {
        CannotCreate(name, error);
    }
}

void XlsWriteLabel(QByteArray& stream, int col, int row, const QString& text)
{
    const qsizetype length = text.size();
    if (length + 8 > 0xFFFF || col < 0 || col > 0xFFFF || row < 0 || row > 0xFFFF)
        throw geo::RunError(geo::kRangeCheck);
    PutWord(stream, 0x0204);
    PutWord(stream, int(8 + length));
    PutWord(stream, row);
    PutWord(stream, col);
    PutWord(stream, 0);
    PutWord(stream, int(length));
    AppendCell(stream, text, col, row, true);
}

QByteArray XlsBytes(const StringGrid& table, platform::Progress* progress)
{
    const int cols = table.ColCount();
    const int rows = table.RowCount();
    // Row and column numbers are 16 bits: a larger table would wrap onto its own first rows.
    const QLocale english(QLocale::English);
    if (rows > 0x10000)
        Raise(QStringLiteral("The table has %1 rows; a .xls file holds at most 65,536. Nothing was written.")
                  .arg(english.toString(rows)));
    if (cols > 0x10000)
        Raise(QStringLiteral("The table has %1 columns; a .xls file holds at most 65,536. Nothing was written.")
                  .arg(english.toString(cols)));
    qsizetype size = 16;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            size += 12 + table.Cells(c, r).size();
    QByteArray stream;
    stream.reserve(size);
    stream.append("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12);
    if (progress)
        progress->Stage(QStringLiteral("Writing the .xls sheet..."), qint64(cols) * rows);
    qint64 done = 0;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            if (progress)
                progress->StepOrThrow(++done);
            XlsWriteLabel(stream, c, r, table.Cells(c, r));
        }
    stream.append("\x0A\x00\x00\x00", 4);
    return stream;
}

bool SaveAsXls(const StringGrid& table, const QString& name)
{
    const QByteArray bytes = XlsBytes(table);
    try {
        platform::ReplaceWholeFile(name, bytes);
    } catch (const platform::FileError& error) {
        CannotCreate(name, error);
    }
    return true;
}

}  // namespace stations
