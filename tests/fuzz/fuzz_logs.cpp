// A contest-log reader on arbitrary bytes (LOG_FORMAT picks which): it either
// refuses with a message naming a line of the file, or gives rows whose grids
// pass CheckGrid, one row per call and grid. Rows written as ADIF read back
// as the same rows.
#include "geo/locator.h"
#include "logs/logimport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    logs::LogImport log;
    try {
        log = logs::ParseLog(bytes, logs::LogFormat::LOG_FORMAT);
    } catch (const logs::LogError& e) {
        const int lines = 1 + int(std::count(bytes.begin(), bytes.end(), '\n'));
        const std::string prefix = "Line " + std::to_string(e.line()) + ": ";
        Check(e.line() >= 1 && e.line() <= lines);
        Check(std::string(e.what()).compare(0, prefix.size(), prefix) == 0 && std::string(e.what()).size() > prefix.size());
        return 0;
    }
    std::set<std::string> keys;
    for (const logs::StationRow& row : log.rows) {
        Check(row.grid.size() == 4 || row.grid.size() == 6);
        Check(!geo::CheckGrid(row.grid).invalid);
        Check(!row.call.empty());
        Check(keys.insert(row.call + ' ' + row.grid).second);
    }
    for (const logs::Skipped& s : log.skipped)
        Check(s.line >= 1 && !s.why.empty());
    if (!log.ownLocator.empty())
        Check(!geo::CheckGrid(log.ownLocator).invalid);

    const logs::LogImport back = logs::ParseAdi(logs::AdiText(log.rows));
    Check(back.rows == log.rows);
    return 0;
}
