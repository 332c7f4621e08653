#pragma once
// What the log readers share: the characters of a file, the checks every
// format makes on dates and grids, and the contacts gathered into rows.
// Internal to logs/ and to the checks that read logs again (contest/); the
// one interface of the readers is logs/logimport.h.
#include "logs/logimport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace logs::detail {

// Windows-1252 bytes 0x80-0x9F; 0 marks the five the code page leaves out.
extern const char16_t kCp1252High[32];

void AppendUtf8(std::string& out, unsigned code);
// The code point at `i`, `i` moved past it; false for bytes that are no
// UTF-8 (overlong forms and surrogates included).
bool NextCodePoint(std::string_view text, std::size_t& i, unsigned& code);
bool ValidUtf8(std::string_view text);
bool IsAscii(std::string_view text);
// Throws LogError(line, "text that is not UTF-8") unless the text is UTF-8.
void CheckUtf8(std::string_view text, int line);
std::string Cp1252ToUtf8(std::string_view text, int line);

// A text file's characters: UTF-8 when the file is UTF-8 throughout (with or
// without the UTF-8 mark), Windows-1252 otherwise. Only the fields that reach
// the table are decoded, so nothing else in a file can make it refused.
class Decoder {
public:
    explicit Decoder(std::string_view& bytes)
    {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            bytes.remove_prefix(3);
            utf8_ = true;
        } else {
            utf8_ = ValidUtf8(bytes);
        }
    }
    std::string operator()(std::string_view text, int line) const
    {
        if (!utf8_)
            return Cp1252ToUtf8(text, line);
        CheckUtf8(text, line);
        return std::string(text);
    }
    // The text as UTF-8: itself when it needs no decoding (ASCII, or a UTF-8
    // file, checked once for the whole file), else decoded into `buffer`.
    std::string_view View(std::string_view text, int line, std::string& buffer) const
    {
        if (utf8_ || IsAscii(text))
            return text;
        buffer = Cp1252ToUtf8(text, line);
        return buffer;
    }

private:
    bool utf8_ = false;
};

// UTF-8 text as the station file (Windows-1252) can hold it: characters it
// lacks become their closest Latin letters (Cyrillic transliterated, accents
// dropped only where Windows-1252 has no such letter), "?" when there is none;
// `changed` is set when any was replaced. Control characters other than tab
// refuse the file at `line`.
std::string StationText(std::string_view utf8, int line, bool& changed);
// A call in upper case in every script the station file holds (as the
// table compares calls: "ø" and "Ø" are one), each character whose upper
// case the file cannot hold left as it is.
std::string UpperCall(std::string_view utf8);

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
inline std::string_view Trim(std::string_view text)
{
    // Nearly every text has none: both ends above the blank.
    if (!text.empty() && static_cast<unsigned char>(text.front()) > ' ' && static_cast<unsigned char>(text.back()) > ' ')
        return text;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}
// The ADIF band name `text` spells in any case ("6M" as "6m"); "" for none.
std::string_view AdifBandName(std::string_view text);
bool AllDigits(std::string_view text);
// The fields between the separators; one empty field for an empty text.
std::vector<std::string_view> SplitFields(std::string_view text, char separator);
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsNoCase(std::string_view text, std::string_view start);

// "YYYYMMDD", "YYYY-MM-DD" or "YYMMDD" as the format in `shape` has it ('9' a digit).
bool DateValid(std::string_view text, std::string_view shape);
void CheckDate(std::string_view text, std::string_view shape, int line);

// A grid the station table can use: 4, 6, 8 or 10 characters whose first six
// (completed) pass CheckGrid; kept as 4 or 6 characters, upper case.
bool UsableGrid(std::string_view text, std::string& grid);

// Contacts gathered into rows: one row per call and grid, the bands marked.
// The texts are UTF-8; only those a row keeps are made fit for the station
// file, but every one is checked for control characters.
class Rows {
public:
    Rows() { Grow(); }
    // Room for about `contacts` contacts, told early by a reader that can
    // guess them, so that rows are not moved nor the index rebuilt as they come.
    void Expect(std::size_t contacts);
    void Add(std::string_view call, std::string_view gridText, std::string_view name, std::string_view band, int line,
             std::string_view comment = {}, std::string_view otherText = {});
    void Skip(std::string_view call, int line, std::string why, SkipKind kind = SkipKind::NotCounted)
    {
        result_.skipped.push_back({Upper(Trim(call)), line, std::move(why), kind});
    }
    // A locator the operator sent from (a header's, or a contact's own grid);
    // not a locator: ignored.
    void SetOwnLocator(std::string_view text);
    LogImport Take();

private:
    // The row of the call and grid in key_ (call the first `callLength`
    // characters, then a blank, then the grid), or kNoRow.
    static constexpr std::size_t kNoRow = std::size_t(-1);
    std::size_t Find(std::size_t callLength, std::size_t hash, std::size_t& slot) const;
    void Grow() { Rehash(slots_.empty() ? 1024 : 2 * slots_.size()); }
    void Rehash(std::size_t slots);

    LogImport result_;
    // The rows by call and grid: open addressing over a power of two of
    // slots, each the upper half of a key's hash and its row number + 1 (0
    // an empty slot); no allocation per row, one cache line per look-up.
    std::vector<std::uint64_t> slots_;
    std::vector<std::size_t> hashes_;  // of each row's call and grid, for Grow()
    std::string key_;              // call and grid of the contact at hand
    std::vector<std::string> own_;  // the operator's locators, first met first
    std::string lastOwn_;           // the text of the last one, as it stood
};

// The band a contact names: its ADIF band, or the band of its frequency.
// Records a row-without-band note when a frequency lies outside every band.
std::string_view BandFromFields(std::string_view band, std::string_view freq, int line, std::string_view call,
                                Rows& rows);

// Tells a ParseStep how far the read has come, every few KiB (often enough
// for a progress bar that looks at every 32nd step, cheap beside the parse).
class StepEvery {
public:
    explicit StepEvery(const ParseStep& step) : step_(step) {}
    void At(std::size_t pos)
    {
        if (step_ && pos >= next_) {
            next_ = pos + 4096;
            step_(pos);
        }
    }

private:
    const ParseStep& step_;
    std::size_t next_ = 0;
};

// Line numbers of positions met in increasing order, in linear time; tells
// the step how far the read has come.
class LineCounter {
public:
    LineCounter(std::string_view text, const ParseStep& step) : text_(text), step_(step) {}
    int At(std::size_t pos)
    {
        pos = std::min(pos, text_.size());
        step_.At(pos);
        while (done_ < pos) {
            const void* const end = std::memchr(text_.data() + done_, '\n', pos - done_);
            if (!end) {
                done_ = pos;
                break;
            }
            done_ = std::size_t(static_cast<const char*>(end) - text_.data()) + 1;
            ++line_;
        }
        return line_;
    }

private:
    std::string_view text_;
    StepEvery step_;
    std::size_t done_ = 0;
    int line_ = 1;
};

// The fields of one contact, whichever format named them.
struct Fields {
    std::string call, grid, name, band, freq, comment, otherText;
    int line = 0;
    void Clear() { *this = Fields{}; }
};

// Calls each line of the file with its number, without its line end, until
// `f` answers false.
template <typename F>
void ForEachLine(std::string_view bytes, const ParseStep& step, F&& f)
{
    StepEvery steps(step);
    int line = 1;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        steps.At(pos);
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view text = bytes.substr(pos, end - pos);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (!f(text, line))
            return;
        pos = end + 1;
        ++line;
    }
}

}  // namespace logs::detail
