// The station file reader on arbitrary bytes: it either refuses with one of its
// messages or gives a table within the limits whose cells are single lines,
// filled column by column from the start; such a table, written and read
// again, is the same table. Read cell by cell first, so that a file asking
// for millions of empty cells costs no allocation of them.
#include "stations/stationfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The whole table is built and written back up to this many cells: as many
// lines as the fuzzer's longest input (4,096 bytes) can hold. Beyond it the
// extra cells are only empty ones, and building them would cost most of each
// run.
constexpr qint64 kBuiltCells = 4096;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = QStringLiteral("fuzz.txt");
    int cols = 0;
    int rows = 0;
    std::vector<QString> read;
    try {
        stations::ReadStationCells(
            bytes, name, 0,
            [&](int c, int r) {
                Check(cols == 0);
                cols = c;
                rows = r;
            },
            [&](int c, int r, QString&& text) {
                Check(cols > 0 && qint64(c) * rows + r == qint64(read.size()));
                for (const QChar ch : text)
                    Check(ch != QLatin1Char('\n') && ch != QLatin1Char('\r') && ch.unicode() != 0x1A);
                read.push_back(std::move(text));
            });
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        Check(message == "Invalid numeric input" || EndsWith(message, "Nothing was loaded."));
        return 0;
    }
    Check(cols >= 1 && cols <= stations::kMaxColumns && rows >= 1);
    Check(qint64(cols) * rows <= stations::kMaxCells);
    Check(qint64(read.size()) <= qint64(cols) * rows);
    if (qint64(cols) * rows > kBuiltCells)
        return 0;

    // The table holds exactly those cells, the rest empty.
    const platform::StringTable table = stations::ParseStationFile(bytes, name);
    Check(table.cols == cols && table.rows == rows);
    Check(table.cells.size() == std::size_t(cols) * std::size_t(rows));
    for (std::size_t i = 0; i < table.cells.size(); ++i)
        Check(i < read.size() ? table.cells[i] == read[i] : table.cells[i].isEmpty());

    const QByteArray written = stations::StationFileBytes(table);
    const platform::StringTable back = stations::ParseStationFile(written, name);
    Check(back.cols == table.cols && back.rows == table.rows && back.cells == table.cells);
    Check(stations::StationFileBytes(back) == written);
    return 0;
}
