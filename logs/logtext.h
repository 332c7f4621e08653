#pragma once
// What the log readers share: the characters of a file, the checks every
// format makes on dates and grids, and the contacts gathered into rows.
// Internal to logs/; the one interface is logs/logimport.h.
#include "logs/logimport.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace logs::detail {

// Windows-1252 bytes 0x80-0x9F; 0 marks the five the code page leaves out.
extern const char16_t kCp1252High[32];

void AppendUtf8(std::string& out, unsigned code);
std::string Cp1252ToUtf8(std::string_view text, int line);
// Checks UTF-8 text that the station file (Windows-1252) must hold.
void CheckUtf8ForStationFile(std::string_view text, int line);

// A text file's characters: UTF-8 when it starts with the UTF-8 mark,
// Windows-1252 otherwise.
class Decoder {
public:
    explicit Decoder(std::string_view& bytes)
    {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            bytes.remove_prefix(3);
            utf8_ = true;
        }
    }
    std::string operator()(std::string_view text, int line) const
    {
        if (!utf8_)
            return Cp1252ToUtf8(text, line);
        CheckUtf8ForStationFile(text, line);
        return std::string(text);
    }

private:
    bool utf8_ = false;
};

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
std::string_view Trim(std::string_view text);
bool AllDigits(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsNoCase(std::string_view text, std::string_view start);

// "YYYYMMDD", "YYYY-MM-DD" or "YYMMDD" as the format in `shape` has it ('9' a digit).
void CheckDate(std::string_view text, std::string_view shape, int line);

// A grid the station table can use: 4, 6, 8 or 10 characters whose first six
// (completed) pass CheckGrid; kept as 4 or 6 characters, upper case.
bool UsableGrid(std::string_view text, std::string& grid);

// Contacts gathered into rows: one row per call and grid, the bands marked.
class Rows {
public:
    void Add(std::string_view call, std::string_view gridText, std::string name, const std::string& band, int line);
    void Skip(std::string call, int line, std::string why) { result_.skipped.push_back({Upper(call), line, std::move(why)}); }
    void SetOwnLocator(std::string_view text);
    LogImport Take() { return std::move(result_); }

private:
    LogImport result_;
    std::unordered_map<std::string, std::size_t> index_;
};

// The band a contact names: its ADIF band, or the band of its frequency.
// Records a row-without-band note when a frequency lies outside every band.
std::string BandFromFields(std::string band, std::string_view freq, int line, std::string_view call, Rows& rows);

// Line numbers of positions met in increasing order, in linear time.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) : text_(text) {}
    int At(std::size_t pos)
    {
        pos = std::min(pos, text_.size());
        for (; done_ < pos; ++done_)
            if (text_[done_] == '\n')
                ++line_;
        return line_;
    }

private:
    std::string_view text_;
    std::size_t done_ = 0;
    int line_ = 1;
};

// The fields of one contact, whichever format named them.
struct Fields {
    std::string call, grid, name, band, freq;
    int line = 0;
    void Clear() { *this = Fields{}; }
};

// Calls each line of the file with its number, without its line end, until
// `f` answers false.
template <typename F>
void ForEachLine(std::string_view bytes, F&& f)
{
    int line = 1;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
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
