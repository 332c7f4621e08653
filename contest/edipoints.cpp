/*
 * Recomputes the points of the contacts in an EDI log from the locators and sets them against the
 * points the log claims. CheckEdiPoints first has the whole text parsed for its form, then walks
 * the lines itself: the header supplies the station's own position, and the records after it are
 * measured from there. PointsReport turns the totals and differing rows it collects into plain
 * text.
 */
#include "contest/edipoints.h"

#include "contest/region1.h"
#include "geo/locator.h"
#include "logs/logimport.h"
#include "logs/logtext.h"

#include <cctype>

namespace contest {

namespace {

using namespace logs::detail;

// Upper case; bytes outside ASCII become "?" so a report is plain text
// whatever the file's code page (calls and locators are ASCII by the rules).
std::string Shown(std::string_view text)
{
    std::string out;
    for (const char c : Trim(text)) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u >= 0x7F ? '?' : static_cast<char>(std::toupper(u));
    }
    return out;
}

// A whole number of points: digits only, at most 9 of them.
std::optional<long> Points(std::string_view text)
{
    text = Trim(text);
    // Nine digits reach at most 999999999, which fits a 32-bit long, so stol cannot overflow.
    if (!AllDigits(text) || text.size() > 9)
        return std::nullopt;
    return std::stol(std::string(text));
}

std::string Thousands(long value)
{
    std::string digits = std::to_string(value);
    // Working from the right keeps the remaining positions valid: 1234567 becomes 1234,567 and
    // then 1,234,567. Stopping at 0 keeps a comma off the front of 123.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

}  // namespace

// Throws logs::LogError when there is no own position to measure from; a contact with a bad
// locator or claim becomes a row in differing instead.
PointsCheck CheckEdiPoints(std::string_view bytes)
{
    logs::ParseEdi(bytes);  // refuses a malformed file, naming its line
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);

    PointsCheck check;
    std::optional<geo::GridPoint> own;
    enum { kHeader, kOther, kRecords } state = kHeader;
    int lines = 0;
    ForEachLine(bytes, {}, [&](std::string_view text, int line) {
        lines = line;
        text = Trim(text);
        if (line == 1 || text.empty())
            return true;
        if (text.front() == '[') {
            // The state never returns to kHeader, so a PWWLo line after any bracketed section is
            // ignored.
            state = StartsNoCase(text, "[QSORECORDS") ? kRecords : kOther;
            return true;
        }
        if (state == kHeader && StartsNoCase(text, "PWWLO=")) {
            check.ownLocator = Shown(text.substr(6));
            const geo::CheckedGrid grid = geo::CheckGrid(check.ownLocator);
            if (check.ownLocator.size() >= 4 && !grid.invalid)
                own = geo::GridToLatLon(grid.locator);
            return true;
        }
        if (state != kRecords)
            return true;
        // Raised at the first record rather than in the header, since the locator may stand
        // anywhere before the records.
        if (!own)
            throw logs::LogError(line, check.ownLocator.empty()
                                           ? "the log names no own locator (PWWLo), so no distance can be checked"
                                           : "the log's own locator (PWWLo) '" + check.ownLocator +
                                                 "' is not a locator");
        // Date;Time;Call;Mode;SentRST;SentNr;RcvdRST;RcvdNr;Exchange;Locator;Points;...;Duplicate
        const std::vector<std::string_view> parts = SplitFields(text, ';');
        ++check.contacts;
        // A duplicate counts as a contact but adds to neither total. The size test allows for
        // records that end before this column.
        if (parts.size() > 14 && Shown(parts[14]) == "D") {
            ++check.duplicates;
            return true;
        }
        PointsDifference row;
        row.line = line;
        row.call = Shown(parts[2]);
        row.locator = Shown(parts[9]);
        row.claimed = Shown(parts.size() > 10 ? parts[10] : std::string_view());
        const std::optional<long> claimed = Points(row.claimed);
        // Added before the locator is checked, so a contact with an unusable locator raises the
        // claimed total but not the rule's.
        if (claimed)
            check.claimedTotal += *claimed;
        const geo::CheckedGrid grid = geo::CheckGrid(row.locator);
        if (row.locator.size() < 4 || grid.invalid) {
            row.why = "'" + row.locator + "' is not a locator";
        } else {
            const geo::GridPoint to = geo::GridToLatLon(grid.locator);
            // The grid points hold longitude positive to the west, so both signs are turned: -10
            // is passed as 10.
            row.rule = Region1Between(own->latitude, -own->westLongitude, to.latitude, -to.westLongitude).points;
            check.ruleTotal += *row.rule;
            if (!claimed)
                row.why = "claims no points ('" + row.claimed + "'), the rule gives " + std::to_string(*row.rule);
            else if (*claimed != *row.rule)
                row.why = "claims " + std::to_string(*claimed) + ", the rule gives " + std::to_string(*row.rule);
        }
        if (!row.why.empty())
            check.differing.push_back(std::move(row));
        return true;
    });
    // Reached without an own position only when no record line came up to raise the error above.
    if (!own)
        throw logs::LogError(lines, "the log names no usable own locator (PWWLo), so no distance can be checked");
    return check;
}

std::string PointsReport(const PointsCheck& check)
{
    const int checked = check.contacts - check.duplicates;
    std::string text = std::to_string(checked) + (checked == 1 ? " contact" : " contacts") + " checked from " +
                       check.ownLocator;
    if (check.duplicates > 0)
        text += " (" + std::to_string(check.duplicates) + (check.duplicates == 1 ? " duplicate" : " duplicates") +
                " not counted)";
    text += check.differing.empty() ? ": all claim the rule's points."
                                    : ": " + std::to_string(check.differing.size()) +
                                          (check.differing.size() == 1 ? " differs." : " differ.");
    text += "\nClaimed " + Thousands(check.claimedTotal) + " points, the rule gives " + Thousands(check.ruleTotal) +
            ".";
    // Each row brings its own line break, so this one leaves a blank line before the list.
    if (!check.differing.empty())
        text += "\n";
    for (const PointsDifference& d : check.differing)
        text += "\nline " + std::to_string(d.line) + ", " + d.call + " " + d.locator + ": " + d.why;
    return text;
}

}  // namespace contest
