#include "logs/logtext.h"

#include "geo/locator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

namespace {

// Whether the 8 bytes at `at` are all ASCII.
bool AsciiWord(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

}  // namespace

bool IsAscii(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
        if (!AsciiWord(text.data() + i))
            return false;
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// Whether the 32 bytes at `at` are all ASCII.
bool AsciiRun(const char* at)
{
    std::uint64_t words[4];
    std::memcpy(words, at, sizeof words);
    return ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) == 0;
}

bool ValidUtf8(std::string_view text)
{
    unsigned code = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Runs of ASCII, the bulk of any log, 32 or 8 bytes a step.
        if (i + 32 <= text.size() && AsciiRun(text.data() + i)) {
            i += 32;
            continue;
        }
        if (i + 8 <= text.size() && AsciiWord(text.data() + i)) {
            i += 8;
            continue;
        }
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


bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> SplitFields(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = text.find(separator, pos);
        parts.push_back(text.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
        if (at == std::string_view::npos)
            return parts;
        pos = at + 1;
    }
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Without building upper-case copies: a tag name is compared for every field.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return upper(x) == upper(y);
           });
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

bool DateValid(std::string_view text, std::string_view shape)
{
    bool ok = text.size() == shape.size();
    // The digits as a number as they come: YYYYMMDD or YYMMDD.
    long digits = 0;
    int count = 0;
    for (std::size_t i = 0; ok && i < shape.size(); ++i) {
        if (shape[i] != '9') {
            ok = text[i] == shape[i];
            continue;
        }
        ok = text[i] >= '0' && text[i] <= '9';
        digits = digits * 10 + (text[i] - '0');
        ++count;
    }
    if (ok) {
        const int year = int(digits / 10000);
        ok = ValidDate(count == 6 ? 2000 + year : year, int(digits / 100 % 100), int(digits % 100));
    }
    return ok;
}

void CheckDate(std::string_view text, std::string_view shape, int line)
{
    if (!DateValid(text, shape))
        throw LogError(line, "bad date \"" + std::string(text.substr(0, 20)) + "\"");
}

// A grid the station table can use: 4, 6, 8 or 10 characters whose first six
// (completed) pass CheckGrid; kept as 4 or 6 characters, upper case.
bool UsableGrid(std::string_view text, std::string& grid)
{
    if (text.size() != 4 && text.size() != 6 && text.size() != 8 && text.size() != 10)
        return false;
    const std::size_t keep = text.size() == 4 ? 4 : 6;
    geo::CheckedGrid checked = geo::CheckGrid(text.substr(0, keep));
    if (checked.invalid)
        return false;
    checked.locator.resize(keep);
    grid = std::move(checked.locator);
    return true;
}

namespace {

// Refuses a control character other than tab, as StationText does, for a
// text the row does not keep.
void CheckControls(std::string_view text, int line)
{
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t')
            throw LogError(line, "a control character inside a call sign, name or comment");
}

// Eight bytes at `at` as a word, in any alignment.
std::uint64_t Load8(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// A call and grid's hash: their bytes eight at a time, the last eight read
// where they end (a load of a copied tail of other length stalls), mixed so
// that both halves of the word are spread: the index takes its slot from
// the low bits and keeps the high ones.
std::uint64_t KeyHash(std::string_view key)
{
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = 0x9E3779B97F4A7C15u ^ (n * 0xFF51AFD7ED558CCDu);
    auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9u;
        h ^= h >> 31;
    };
    if (n >= 8) {
        for (; n > 8; p += 8, n -= 8)
            mix(Load8(p));
        mix(Load8(p + n - 8));
    } else {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < n; ++i)
            word |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        mix(word);
    }
    h *= 0x94D049BB133111EBu;
    return h ^ (h >> 29);
}

// Two short texts compared a word at a time, without a call: a call or a
// grid is mostly 4 to 10 characters, and a match is what the look-up expects.
bool Same(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    auto load4 = [](const char* at) {
        std::uint32_t word;
        std::memcpy(&word, at, 4);
        return word;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (Load8(a.data() + i) != Load8(b.data() + i))
                return false;
        return Load8(a.data() + n - 8) == Load8(b.data() + n - 8);
    }
    if (n >= 4)  // the first four and the last four, overlapping
        return load4(a.data()) == load4(b.data()) && load4(a.data() + n - 4) == load4(b.data() + n - 4);
    return a == b;
}

// Printable ASCII only: a text the station file holds as it stands.
bool PlainAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x80;
    });
}

}  // namespace

void Rows::Add(std::string_view call, std::string_view gridText, std::string_view name, std::string_view band,
               int line, std::string_view comment, std::string_view otherText)
{
    const std::string_view callTrimmed = Trim(call);
    if (callTrimmed.empty()) {
        result_.skipped.push_back({"", line, "no call sign", SkipKind::NoCall});
        return;
    }
    const std::string_view gridTrimmed = Trim(gridText);
    if (gridTrimmed.empty()) {
        result_.skipped.push_back({Upper(callTrimmed), line, "no grid", SkipKind::NoGrid});
        return;
    }
    // The grid as the row keeps it; checked below unless this call and grid
    // already make a row (only checked grids do).
    const std::size_t gridSize = gridTrimmed.size();
    const bool gridShape = gridSize == 4 || gridSize == 6 || gridSize == 8 || gridSize == 10;
    const std::string_view grid = gridTrimmed.substr(0, gridSize == 4 ? 4 : 6);
    // What reaches the table: single lines of characters the station file holds.
    std::string checkedGrid;
    bool callChanged = false;
    bool gridChecked = false;
    auto badGrid = [&] {
        result_.skipped.push_back({Upper(callTrimmed), line,
                                   "grid \"" + std::string(gridTrimmed.substr(0, 12)) + "\" is no locator",
                                   SkipKind::BadGrid});
    };
    // Upper case without a branch a character.
    auto upper = [](char c) { return char(c - (static_cast<unsigned char>(c - 'a') < 26 ? 'a' - 'A' : 0)); };
    if (PlainAscii(callTrimmed)) {
        key_.resize(callTrimmed.size());
        std::transform(callTrimmed.begin(), callTrimmed.end(), key_.begin(), upper);
    } else {
        // A grid that is no locator skips the contact before its call is read.
        if (!UsableGrid(gridTrimmed, checkedGrid)) {
            badGrid();
            return;
        }
        gridChecked = true;
        // Letters that came in from other scripts come out lower case; calls are upper case.
        key_ = UpperCall(StationText(Upper(callTrimmed), line, callChanged));
    }
    if (key_.empty()) {  // blanks only
        result_.skipped.push_back({"", line, "no call sign", SkipKind::NoCall});
        return;
    }
    const std::size_t callLength = key_.size();
    key_.resize(callLength + 1 + grid.size());
    key_[callLength] = ' ';
    std::transform(grid.begin(), grid.end(), key_.begin() + std::ptrdiff_t(callLength + 1), upper);
    const std::size_t hash = std::size_t(KeyHash(key_));
    std::size_t slot = 0;
    std::size_t at = gridShape ? Find(callLength, hash, slot) : kNoRow;
    const bool added = at == kNoRow;
    if (added && !gridChecked && !UsableGrid(gridTrimmed, checkedGrid)) {
        badGrid();
        return;
    }
    name = Trim(name);
    comment = Trim(comment);
    otherText = Trim(otherText);
    for (const std::string_view text : {name, comment, otherText})
        CheckControls(text, line);
    if (added) {
        at = result_.rows.size();
        StationRow& row = result_.rows.emplace_back();
        row.grid = std::move(checkedGrid);
        row.call.assign(key_, 0, callLength);
        hashes_.push_back(hash);
        if (gridShape)
            slots_[slot] = (std::uint64_t(hash) >> 32 << 32) | std::uint64_t(at + 1);
        if (2 * result_.rows.size() > slots_.size())
            Grow();
    }
    StationRow& row = result_.rows[at];
    ++row.contacts;
    // Only the texts the row keeps are made fit for the station file, and
    // only their changes are reported.
    bool stored = added;
    bool changed = added && callChanged;
    bool nameChanged = false;
    auto keep = [&](std::string& cell, std::string_view text, bool& textChanged) {
        if (text.empty() || !cell.empty())  // the cell only looked at for a text
            return;
        if (PlainAscii(text)) {  // trimmed already, nothing to replace
            cell.assign(text);
            stored = true;
            return;
        }
        bool replaced = false;
        std::string fitted = StationText(text, line, replaced);
        if (fitted.empty())
            return;
        cell = std::move(fitted);
        stored = true;
        changed = changed || replaced;
        textChanged = replaced;
    };
    keep(row.name, name, nameChanged);
    bool unused = false;
    keep(row.comment, comment, unused);
    keep(row.otherText, otherText, unused);
    if (changed && stored)
        result_.skipped.push_back({row.call, line,
                                   nameChanged ? "name \"" + std::string(name) + "\" imported as \"" + row.name + "\""
                                               : "characters the station file cannot hold replaced",
                                   SkipKind::NameChanged});
    if (band.empty())
        return;
    static const std::string_view kColumns[kOther] = {kColumnBands[0], kColumnBands[1], kColumnBands[2],
                                                      kColumnBands[3]};
    for (int b = 0; b < kOther; ++b)
        if (band == kColumns[b]) {
            row.marks[std::size_t(b)] = true;
            return;
        }
    if (std::find(row.otherBands.begin(), row.otherBands.end(), band) == row.otherBands.end())
        row.otherBands.emplace_back(band);
}

std::size_t Rows::Find(std::size_t callLength, std::size_t hash, std::size_t& slot) const
{
    const std::size_t mask = slots_.size() - 1;
    const std::string_view key(key_);
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = slots_[slot];
        if (entry == 0)
            return kNoRow;
        if ((entry >> 32) != (std::uint64_t(hash) >> 32))
            continue;
        const std::size_t at = std::size_t(entry & 0xFFFFFFFFu) - 1;
        const StationRow& row = result_.rows[at];
        if (Same(key.substr(0, callLength), row.call) && Same(key.substr(callLength + 1), row.grid))
            return at;
    }
}

void Rows::Expect(std::size_t contacts)
{
    // Each contact gives a row at most.
    result_.rows.reserve(contacts);
    hashes_.reserve(contacts);
    std::size_t slots = slots_.size();
    while (slots < 2 * contacts)
        slots *= 2;
    if (slots != slots_.size())
        Rehash(slots);
}

void Rows::Rehash(std::size_t slots)
{
    // Half full at most; every row that was in the index goes in again.
    std::vector<std::uint64_t> old(slots, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t entry : old) {
        if (entry == 0)
            continue;
        const std::size_t hash = hashes_[std::size_t(entry & 0xFFFFFFFFu) - 1];
        std::size_t slot = hash & mask;
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = entry;
    }
}

void Rows::SetOwnLocator(std::string_view text)
{
    text = Trim(text);
    // A log names the same locator again and again (ADIF in every record).
    if (text.empty() || text == lastOwn_)
        return;
    lastOwn_.assign(text);
    std::string grid;
    if (!UsableGrid(text, grid))
        return;
    for (std::string& known : own_) {
        if (known.compare(0, grid.size(), grid) == 0)
            return;  // the same, or the square of a grid already met
        if (grid.compare(0, known.size(), known) == 0) {
            known = grid;  // a grid in a square already met: the finer of the two
            return;
        }
    }
    own_.push_back(grid);
}

LogImport Rows::Take()
{
    if (own_.size() == 1)
        result_.ownLocator = own_.front();
    else if (own_.size() > 1)
        result_.sentFrom = own_;
    return std::move(result_);
}

std::string_view BandFromFields(std::string_view band, std::string_view freq, int line, std::string_view call,
                                Rows& rows)
{
    band = Trim(band);
    if (!band.empty()) {
        const std::string_view name = AdifBandName(band);
        if (name.empty())
            throw LogError(line, "unknown band \"" + Lower(band).substr(0, 12) + "\"");
        return name;
    }
    freq = Trim(freq);
    if (freq.empty())
        return {};
    char* end = nullptr;
    const std::string text(freq);
    const double mhz = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        throw LogError(line, "bad frequency \"" + text.substr(0, 20) + "\"");
    const std::string_view found = AdifBandName(BandOfMHz(mhz));
    if (found.empty())
        rows.Skip(call, line, "frequency " + text.substr(0, 20) + " MHz is in no band; added without a band",
                  SkipKind::NoBand);
    return found;
}

}  // namespace detail
}  // namespace logs
