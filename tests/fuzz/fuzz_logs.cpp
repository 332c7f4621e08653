// A contest-log reader on arbitrary bytes (LOG_FORMAT picks which): it either
// refuses with a message naming a line of the file, or gives rows whose grids
// pass CheckGrid, one row per call and grid, whose texts are UTF-8 of
// characters the station file holds, without control characters but tab.
// Rows written as ADIF read back as the same rows; an ADIF file reads the
// same with blanks after its end. The locators sent from
// are locators, and a log sent from several offers none.
#include "geo/locator.h"
#include "logs/logimport.h"
#include "logs/logtext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }

// UTF-8 whose every character Windows-1252 holds, no control character but tab.
bool FitForStationFile(const std::string& text)
{
    static const std::string kCp1252High = "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039"
                                           "\u0152\u017D\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122"
                                           "\u0161\u203A\u0153\u017E\u0178";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        unsigned code = 0;
        if (!logs::detail::NextCodePoint(text, i, code))
            return false;
        if ((code < 0x20 && code != '\t') || (code >= 0x80 && code < 0xA0))
            return false;
        if (code > 0xFF && kCp1252High.find(text.substr(start, i - start)) == std::string::npos)
            return false;
    }
    return true;
}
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
        Check(row.contacts >= 1);
        for (const std::string* text : {&row.call, &row.name, &row.comment, &row.otherText})
            Check(FitForStationFile(*text));
    }
    for (const logs::Skipped& s : log.skipped)
        Check(s.line >= 1 && !s.why.empty());
    if (!log.ownLocator.empty())
        Check(!geo::CheckGrid(log.ownLocator).invalid);
    // Several places sent from, or one offered: never both.
    Check(log.sentFrom.empty() || (log.sentFrom.size() >= 2 && log.ownLocator.empty()));
    for (const std::string& grid : log.sentFrom)
        Check(!geo::CheckGrid(grid).invalid && (grid.size() == 4 || grid.size() == 6));

    // ADIF: blanks after the end change nothing, though the last tags are
    // then read sixteen bytes at once, as tags inside a file are.
    constexpr logs::LogFormat kFormat = logs::LogFormat::LOG_FORMAT;
    if constexpr (kFormat == logs::LogFormat::Adi) {
        const logs::LogImport padded = logs::ParseAdi(bytes + std::string(32, ' '));
        Check(padded.rows == log.rows && padded.ownLocator == log.ownLocator && padded.sentFrom == log.sentFrom);
        Check(padded.skipped.size() == log.skipped.size());
        for (std::size_t i = 0; i < log.skipped.size(); ++i)
            Check(padded.skipped[i].call == log.skipped[i].call && padded.skipped[i].line == log.skipped[i].line &&
                  padded.skipped[i].why == log.skipped[i].why);
    }

    // The export is Windows-1252; one whose bytes happen to be UTF-8 as well
    // reads back as UTF-8, as any such file would.
    const std::string adif = logs::AdiText(log.rows);
    const bool ascii = std::all_of(adif.begin(), adif.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii || !logs::detail::ValidUtf8(adif)) {
        const logs::LogImport back = logs::ParseAdi(adif);
        Check(back.rows == log.rows);
    }
    return 0;
}
