#include "logs/logtext.h"

#include "geo/locator.h"

#include <algorithm>
#include <cstdlib>

namespace logs {

LogError::LogError(int line, const std::string& what)
    : std::runtime_error("Line " + std::to_string(line) + ": " + what), line_(line)
{
}

namespace detail {

const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool NextCodePoint(std::string_view text, std::size_t& i, unsigned& code)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    unsigned least = 0;
    if (c < 0x80) {
        code = c;
        ++i;
        return true;
    }
    if (c >= 0xC2 && c <= 0xDF) { code = c & 0x1F; extra = 1; least = 0x80; }
    else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; extra = 2; least = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { code = c & 0x07; extra = 3; least = 0x10000; }
    else return false;
    if (i + std::size_t(extra) >= text.size())
        return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + std::size_t(k)]);
        if ((d & 0xC0) != 0x80)
            return false;
        code = (code << 6) | (d & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return false;
    i += std::size_t(extra) + 1;
    return true;
}

bool ValidUtf8(std::string_view text)
{
    unsigned code = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Runs of ASCII, the bulk of any log, at a byte a step.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!NextCodePoint(text, i, code))
            return false;
    }
    return true;
}

void CheckUtf8(std::string_view text, int line)
{
    if (!ValidUtf8(text))
        throw LogError(line, "text that is not UTF-8");
}

std::string Cp1252ToUtf8(std::string_view text, int line)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            if (!kCp1252High[c - 0x80])
                throw LogError(line, "a byte that is no Windows-1252 character");
            AppendUtf8(out, kCp1252High[c - 0x80]);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && Upper(a) == Upper(b);
}

bool StartsNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && EqualNoCase(text.substr(0, start.size()), start);
}

namespace {

bool ValidDate(int year, int month, int day)
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}


}  // namespace

void CheckDate(std::string_view text, std::string_view shape, int line)
{
    bool ok = text.size() == shape.size();
    for (std::size_t i = 0; ok && i < shape.size(); ++i)
        ok = shape[i] == '9' ? (text[i] >= '0' && text[i] <= '9') : text[i] == shape[i];
    if (ok) {
        std::string digits;
        for (char c : text)
            if (c != '-')
                digits += c;
        const int year = std::atoi(digits.substr(0, digits.size() - 4).c_str());
        ok = ValidDate(digits.size() == 6 ? 2000 + year : year, std::atoi(digits.substr(digits.size() - 4, 2).c_str()),
                       std::atoi(digits.substr(digits.size() - 2).c_str()));
    }
    if (!ok)
        throw LogError(line, "bad date \"" + std::string(text.substr(0, 20)) + "\"");
}

// A grid the station table can use: 4, 6, 8 or 10 characters whose first six
// (completed) pass CheckGrid; kept as 4 or 6 characters, upper case.
bool UsableGrid(std::string_view text, std::string& grid)
{
    if (text.size() != 4 && text.size() != 6 && text.size() != 8 && text.size() != 10)
        return false;
    const std::size_t keep = text.size() == 4 ? 4 : 6;
    const geo::CheckedGrid checked = geo::CheckGrid(text.substr(0, keep));
    if (checked.invalid)
        return false;
    grid = checked.locator.substr(0, keep);
    return true;
}

void Rows::Add(std::string_view call, std::string_view gridText, std::string name, const std::string& band, int line,
               std::string comment, std::string otherText)
{
    const std::string upperCall = Upper(Trim(call));
    std::string grid;
    const std::string_view gridTrimmed = Trim(gridText);
    if (upperCall.empty()) {
        result_.skipped.push_back({"", line, "no call sign", SkipKind::NoCall});
        return;
    }
    if (gridTrimmed.empty()) {
        result_.skipped.push_back({upperCall, line, "no grid", SkipKind::NoGrid});
        return;
    }
    if (!UsableGrid(gridTrimmed, grid)) {
        result_.skipped.push_back(
            {upperCall, line, "grid \"" + std::string(gridTrimmed.substr(0, 12)) + "\" is no locator", SkipKind::BadGrid});
        return;
    }
    // What reaches the table: single lines of characters the station file holds.
    bool changed = false;
    // Letters that came in as Cyrillic come out lower case; calls are upper case.
    const std::string callText = Upper(StationText(upperCall, line, changed));
    if (callText.empty()) {  // blanks only
        result_.skipped.push_back({"", line, "no call sign", SkipKind::NoCall});
        return;
    }
    bool nameChanged = false;
    const std::string nameText = StationText(Trim(name), line, nameChanged);
    changed = changed || nameChanged;
    const std::string commentText = StationText(Trim(comment), line, changed);
    const std::string otherWords = StationText(Trim(otherText), line, changed);
    const std::string key = callText + ' ' + grid;
    auto [it, added] = index_.emplace(key, result_.rows.size());
    if (added) {
        StationRow row;
        row.grid = grid;
        row.call = callText;
        result_.rows.push_back(std::move(row));
    }
    StationRow& row = result_.rows[it->second];
    ++row.contacts;
    bool stored = added;
    if (row.name.empty() && !nameText.empty()) {
        row.name = nameText;
        stored = true;
    }
    if (row.comment.empty() && !commentText.empty()) {
        row.comment = commentText;
        stored = true;
    }
    if (row.otherText.empty())
        row.otherText = otherWords;
    if (changed && stored)
        result_.skipped.push_back({callText, line,
                                   nameChanged ? "name \"" + std::string(Trim(name)) + "\" imported as \"" + nameText + "\""
                                               : "characters the station file cannot hold replaced",
                                   SkipKind::NameChanged});
    if (band.empty())
        return;
    for (int b = 0; b < kOther; ++b)
        if (band == kColumnBands[b]) {
            row.marks[std::size_t(b)] = true;
            return;
        }
    if (std::find(row.otherBands.begin(), row.otherBands.end(), band) == row.otherBands.end())
        row.otherBands.push_back(band);
}

void Rows::SetOwnLocator(std::string_view text)
{
    std::string grid;
    if (result_.ownLocator.empty() && UsableGrid(Trim(text), grid))
        result_.ownLocator = grid;
}

std::string BandFromFields(std::string band, std::string_view freq, int line, std::string_view call, Rows& rows)
{
    band = Lower(Trim(band));
    if (!band.empty()) {
        if (!IsAdifBand(band))
            throw LogError(line, "unknown band \"" + band.substr(0, 12) + "\"");
        return band;
    }
    freq = Trim(freq);
    if (freq.empty())
        return {};
    char* end = nullptr;
    const std::string text(freq);
    const double mhz = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        throw LogError(line, "bad frequency \"" + text.substr(0, 20) + "\"");
    band = BandOfMHz(mhz);
    if (band.empty())
        rows.Skip(std::string(call), line, "frequency " + text.substr(0, 20) + " MHz is in no band; added without a band",
                  SkipKind::NoBand);
    return band;
}

}  // namespace detail
}  // namespace logs
