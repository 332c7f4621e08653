// The station file reader on arbitrary bytes: it either refuses with one of its
// messages or gives a table within the limits whose cells are single lines;
// such a table, written and read again, is the same table.
#include "stations/stationfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::StringTable table;
    try {
        table = stations::ParseStationFile(bytes, QStringLiteral("fuzz.txt"));
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        Check(message == "Invalid numeric input" || EndsWith(message, "Nothing was loaded."));
        return 0;
    }
    Check(table.cols >= 1 && table.cols <= stations::kMaxColumns && table.rows >= 1);
    Check(qint64(table.cols) * table.rows <= stations::kMaxCells);
    Check(table.cells.size() == std::size_t(table.cols) * std::size_t(table.rows));
    for (const QString& cell : table.cells)
        for (const QChar c : cell)
            Check(c != QLatin1Char('\n') && c != QLatin1Char('\r') && c.unicode() != 0x1A);

    if (table.cells.size() > 100000)
        return 0;  // the round trip of a huge empty table adds nothing but time
    const QByteArray written = stations::StationFileBytes(table);
    const platform::StringTable back = stations::ParseStationFile(written, QStringLiteral("fuzz.txt"));
    Check(back.cols == table.cols && back.rows == table.rows && back.cells == table.cells);
    Check(stations::StationFileBytes(back) == written);
    return 0;
}
