// Appending a log to the station table on arbitrary ADIF: the even rows make
// the table, the whole log is appended. Every contact ends in a row of its
// call whose grid is its grid or shares its square, with the contact's bands
// marked; no two rows hold the same call and grid; the count of merged
// contacts and new rows adds up; the table's own stations appended merge
// without a change; and the log appended in place through the table's call
// index gives the same table as the whole-table append.
#include "logs/logimport.h"
#include "platform/stringgrid.h"
#include "stations/callindex.h"
#include "stations/logtable.h"

#include <QApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {
// Names the failed property's line before the abort.
void CheckAt(bool ok, int line)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_log_merge.cpp:%d: property failed\n", line);
        std::abort();
    }
}
#define Check(ok) CheckAt(ok, __LINE__)

// As the table compares them: in either case.
QString Upper(const std::string& text) { return QString::fromStdString(text).toUpper(); }

std::vector<std::string> Bands(const logs::StationRow& row)
{
    std::vector<std::string> bands = row.otherBands;
    for (int b = 0; b < logs::kOther; ++b)
        if (row.marks[std::size_t(b)])
            bands.emplace_back(logs::kColumnBands[b]);
    return bands;
}
}  // namespace

// The grid is a widget: one application for the whole run.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    logs::LogImport log;
    try {
        log = logs::ParseAdi(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const logs::LogError&) {
        return 0;
    }
    logs::LogImport half;
    for (std::size_t i = 0; i < log.rows.size(); i += 2)
        half.rows.push_back(log.rows[i]);

    platform::StringTable header(stations::kLogColumns, 1);
    header.At(stations::kFirstBandColumn + logs::kOther, 0) = QStringLiteral("Other1");
    const platform::StringTable first = stations::TableWithLog(header, half, true);
    int merged = -1;
    const platform::StringTable table = stations::TableWithLog(first, log, true, nullptr, &merged);

    const std::vector<logs::StationRow> before = stations::StationRowsOf(first);
    const std::vector<logs::StationRow> after = stations::StationRowsOf(table);
    int contacts = 0, halfContacts = 0;
    for (const logs::StationRow& row : log.rows)
        contacts += row.contacts;
    for (const logs::StationRow& row : half.rows)
        halfContacts += row.contacts;
    std::set<QString> keys;
    for (const logs::StationRow& row : after)
        Check(keys.insert(Upper(row.call) + ' ' + Upper(row.grid)).second);
    for (const logs::StationRow& row : log.rows) {
        const std::vector<std::string> bands = Bands(row);
        Check(std::any_of(after.begin(), after.end(), [&](const logs::StationRow& r) {
            const std::vector<std::string> there = Bands(r);
            return Upper(r.call) == Upper(row.call) &&
                   (r.grid == row.grid ||
                    (r.grid.substr(0, 4) == row.grid.substr(0, 4) && (r.grid.size() == 4 || row.grid.size() == 4))) &&
                   std::all_of(bands.begin(), bands.end(), [&](const std::string& band) {
                       return std::find(there.begin(), there.end(), band) != there.end();
                   });
        }));
    }
    // The rows the table was made of merge; a row is new or merged.
    Check(merged >= halfContacts && merged <= contacts);
    Check(after.size() >= before.size() && after.size() - before.size() <= log.rows.size() - half.rows.size());
    Check((merged == contacts) == (after.size() == before.size()));

    // In place, through the index: the same table and the same count. (A
    // table of the header alone would cost the grid its header row for good.)
    if (first.rows >= 2) {
        static platform::StringGrid grid;
        static stations::CallIndex index(grid);
        grid.Assign(first);
        int mergedInPlace = -1;
        stations::AppendLogInPlace(grid, index, log, &mergedInPlace);
        Check(mergedInPlace == merged);
        const platform::StringTable inPlace = grid.Table();
        Check(inPlace.cols == table.cols && inPlace.rows == table.rows && inPlace.cells == table.cells);
    }

    // The table's own stations appended once more all merge, changing nothing.
    logs::LogImport own;
    own.rows = after;
    int again = -1;
    const platform::StringTable twice = stations::TableWithLog(table, own, true, nullptr, &again);
    Check(again == int(after.size()));
    Check(twice.cells == table.cells);
    return 0;
}
