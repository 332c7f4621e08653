#include "logs/logimport.h"

#include "geo/locator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

namespace logs {

LogError::LogError(int line, const std::string& what)
    : std::runtime_error("Line " + std::to_string(line) + ": " + what), line_(line)
{
}

namespace {

// Windows-1252 bytes 0x80-0x9F; 0 marks the five the code page leaves out.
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
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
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

// Checks UTF-8 text that the station file (Windows-1252) must hold.
void CheckUtf8ForStationFile(std::string_view text, int line)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = 0;
        int extra = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) { code = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { code = c & 0x07; extra = 3; }
        else throw LogError(line, "text that is not UTF-8");
        if (i + std::size_t(extra) >= text.size())
            throw LogError(line, "text that is not UTF-8");
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                throw LogError(line, "text that is not UTF-8");
            code = (code << 6) | (d & 0x3F);
        }
        i += std::size_t(extra) + 1;
        const bool inCp1252 = (code >= 0xA0 && code <= 0xFF) || std::find(std::begin(kCp1252High), std::end(kCp1252High), char16_t(code)) != std::end(kCp1252High);
        if (!inCp1252 || code == 0)
            throw LogError(line, "a character the station file cannot hold (Windows-1252)");
    }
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

bool ValidDate(int year, int month, int day)
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

// "YYYYMMDD", "YYYY-MM-DD" or "YYMMDD" as the format in `shape` has it ('9' a digit).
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

struct Band {
    const char* name;
    double low, high;  // MHz
};
const Band kBands[] = {
    {"2190m", 0.1357, 0.1378}, {"630m", 0.472, 0.479},  {"560m", 0.501, 0.504},      {"160m", 1.8, 2.0},
    {"80m", 3.5, 4.0},         {"60m", 5.06, 5.45},     {"40m", 7.0, 7.3},           {"30m", 10.1, 10.15},
    {"20m", 14.0, 14.35},      {"17m", 18.068, 18.168}, {"15m", 21.0, 21.45},        {"12m", 24.89, 24.99},
    {"10m", 28.0, 29.7},       {"8m", 40.0, 45.0},      {"6m", 50.0, 54.0},          {"5m", 54.000001, 69.9},
    {"4m", 70.0, 71.0},        {"2m", 144.0, 148.0},    {"1.25m", 222.0, 225.0},     {"70cm", 420.0, 450.0},
    {"33cm", 902.0, 928.0},    {"23cm", 1240.0, 1300.0}, {"13cm", 2300.0, 2450.0},   {"9cm", 3300.0, 3500.0},
    {"6cm", 5650.0, 5925.0},   {"3cm", 10000.0, 10500.0}, {"1.25cm", 24000.0, 24250.0}, {"6mm", 47000.0, 47200.0},
    {"4mm", 75500.0, 81000.0}, {"2.5mm", 119980.0, 123000.0}, {"2mm", 134000.0, 149000.0},
    {"1mm", 241000.0, 250000.0}, {"submm", 300000.0, 7500000.0},
};

// Contacts gathered into rows: one row per call and grid, the bands marked.
class Rows {
public:
    void Add(std::string_view call, std::string_view gridText, std::string name, const std::string& band, int line)
    {
        const std::string upperCall = Upper(Trim(call));
        std::string grid;
        const std::string_view gridTrimmed = Trim(gridText);
        if (upperCall.empty()) {
            result_.skipped.push_back({"", line, "no call sign"});
            return;
        }
        if (gridTrimmed.empty()) {
            result_.skipped.push_back({upperCall, line, "no grid"});
            return;
        }
        if (!UsableGrid(gridTrimmed, grid)) {
            result_.skipped.push_back({upperCall, line, "grid \"" + std::string(gridTrimmed.substr(0, 12)) + "\" is no locator"});
            return;
        }
        // The station table holds single lines.
        if (upperCall.find_first_of("\r\n") != std::string::npos || name.find_first_of("\r\n") != std::string::npos)
            throw LogError(line, "a line break inside a call sign or name");
        const std::string key = upperCall + ' ' + grid;
        auto [it, added] = index_.emplace(key, result_.rows.size());
        if (added) {
            StationRow row;
            row.grid = grid;
            row.call = upperCall;
            result_.rows.push_back(std::move(row));
        }
        StationRow& row = result_.rows[it->second];
        if (row.name.empty())
            row.name = std::string(Trim(name));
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
    void Skip(std::string call, int line, std::string why) { result_.skipped.push_back({Upper(call), line, std::move(why)}); }
    void SetOwnLocator(std::string_view text)
    {
        std::string grid;
        if (result_.ownLocator.empty() && UsableGrid(Trim(text), grid))
            result_.ownLocator = grid;
    }
    LogImport Take() { return std::move(result_); }

private:
    LogImport result_;
    std::unordered_map<std::string, std::size_t> index_;
};

// The band a contact names: its ADIF band, or the band of its frequency.
// Records a row-without-band note when a frequency lies outside every band.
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
        rows.Skip(std::string(call), line, "frequency " + text.substr(0, 20) + " MHz is in no band; added without a band");
    return band;
}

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

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && Upper(a) == Upper(b);
}

bool StartsNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && EqualNoCase(text.substr(0, start.size()), start);
}

// The fields of one contact, whichever format named them.
struct Fields {
    std::string call, grid, name, band, freq;
    int line = 0;
    void Clear() { *this = Fields{}; }
};

}  // namespace

bool IsAdifBand(std::string_view name)
{
    return std::any_of(std::begin(kBands), std::end(kBands), [&](const Band& b) { return name == b.name; });
}

std::string BandOfMHz(double mhz)
{
    for (const Band& b : kBands)
        if (mhz >= b.low && mhz <= b.high)
            return b.name;
    return {};
}

LogImport ParseAdi(std::string_view bytes)
{
    const Decoder decode(bytes);
    Rows rows;
    LineCounter lines(bytes);
    Fields fields;
    bool inRecord = false;
    std::size_t pos = 0;
    // No header when the file starts with a tag; otherwise all up to <EOH> is.
    bool inHeader = !bytes.empty() && bytes[0] != '<';
    while (true) {
        const std::size_t open = bytes.find('<', pos);
        if (open == std::string_view::npos)
            break;
        const int line = lines.At(open);
        const std::size_t close = bytes.find('>', open);
        if (close == std::string_view::npos)
            throw LogError(line, "a tag without its closing '>'");
        const std::string_view tag = bytes.substr(open + 1, close - open - 1);
        const std::size_t colon = tag.find(':');
        const std::string name = Upper(Trim(tag.substr(0, colon)));
        if (name.empty() || name.find_first_of(" \t\r\n<") != std::string::npos)
            throw LogError(line, "a malformed tag <" + std::string(tag.substr(0, 20)) + ">");
        if (colon == std::string_view::npos) {
            if (name == "EOH") {
                if (!inHeader && inRecord)
                    throw LogError(line, "<EOH> inside a record");
                inHeader = false;
            } else if (name == "EOR") {
                if (inHeader)
                    throw LogError(line, "<EOR> in the header");
                const std::string band = BandFromFields(fields.band, fields.freq, line, fields.call, rows);
                const int at = fields.line ? fields.line : line;
                rows.Add(decode(fields.call, at), fields.grid, decode(fields.name, at), band, at);
                fields.Clear();
                inRecord = false;
            } else {
                throw LogError(line, "unknown tag <" + name.substr(0, 20) + ">");
            }
            pos = close + 1;
            continue;
        }
        std::string_view lengthText = tag.substr(colon + 1);
        lengthText = lengthText.substr(0, lengthText.find(':'));  // a data type may follow
        if (!AllDigits(lengthText) || lengthText.size() > 9)
            throw LogError(line, "field " + name.substr(0, 20) + " has a bad length");
        const std::size_t length = std::strtoul(std::string(lengthText).c_str(), nullptr, 10);
        if (length > bytes.size() - (close + 1))
            throw LogError(line, "field " + name.substr(0, 20) + " is " + std::to_string(length) +
                                     " characters long, beyond the end of the file");
        const std::string_view value = bytes.substr(close + 1, length);
        pos = close + 1 + length;
        if (inHeader)
            continue;
        if (!inRecord) {
            inRecord = true;
            fields.line = line;
        }
        if (name == "CALL") fields.call = std::string(value);
        else if (name == "GRIDSQUARE") fields.grid = std::string(value);
        else if (name == "NAME") fields.name = std::string(value);
        else if (name == "BAND") fields.band = std::string(value);
        else if (name == "FREQ") fields.freq = std::string(value);
        else if (name == "MY_GRIDSQUARE") rows.SetOwnLocator(value);
        else if (name == "QSO_DATE") CheckDate(value, "99999999", line);
    }
    if (inRecord)
        throw LogError(lines.At(bytes.size()), "the last record has no <EOR> (the file is cut short)");
    if (inHeader)
        throw LogError(lines.At(bytes.size()), "the header has no <EOH>");
    return rows.Take();
}

LogImport ParseAdx(std::string_view bytes)
{
    Rows rows;
    LineCounter lines(bytes);
    std::vector<std::string> open;  // element names from the root down
    Fields fields;
    std::string text;
    std::size_t pos = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;
    auto textLine = [&](std::size_t at) { return lines.At(at); };
    while (pos < bytes.size()) {
        const std::size_t lt = bytes.find('<', pos);
        const std::string_view between = bytes.substr(pos, lt == std::string_view::npos ? std::string_view::npos : lt - pos);
        const int line = textLine(pos);
        // Character data: kept inside a field, only blanks allowed elsewhere.
        std::string decoded;
        for (std::size_t i = 0; i < between.size(); ++i) {
            if (between[i] != '&') {
                decoded += between[i];
                continue;
            }
            const std::size_t semi = between.find(';', i);
            if (semi == std::string_view::npos || semi - i > 10)
                throw LogError(line, "a '&' that starts no entity");
            const std::string_view entity = between.substr(i + 1, semi - i - 1);
            if (entity == "amp") decoded += '&';
            else if (entity == "lt") decoded += '<';
            else if (entity == "gt") decoded += '>';
            else if (entity == "quot") decoded += '"';
            else if (entity == "apos") decoded += '\'';
            else if (entity.size() >= 2 && entity[0] == '#') {
                const bool hex = entity[1] == 'x';
                const std::string digits(entity.substr(hex ? 2 : 1));
                char* end = nullptr;
                const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
                if (digits.empty() || *end || code == 0 || code > 0xFFFF)
                    throw LogError(line, "a bad character reference");
                AppendUtf8(decoded, unsigned(code));
            } else {
                throw LogError(line, "unknown entity &" + std::string(entity) + ";");
            }
            i = semi;
        }
        if (open.size() >= 3)
            text += decoded;
        else if (!Trim(decoded).empty())
            throw LogError(line, "text outside the fields");
        if (lt == std::string_view::npos)
            break;
        const int tagLine = textLine(lt);
        if (bytes.substr(lt, 4) == "<!--") {
            const std::size_t end = bytes.find("-->", lt + 4);
            if (end == std::string_view::npos)
                throw LogError(tagLine, "a comment that never ends");
            pos = end + 3;
            continue;
        }
        const std::size_t gt = bytes.find('>', lt);
        if (gt == std::string_view::npos)
            throw LogError(tagLine, "a tag without its closing '>'");
        std::string_view tag = bytes.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (!tag.empty() && tag[0] == '?') {
            if (!open.empty() || tag.size() < 2 || tag.back() != '?')
                throw LogError(tagLine, "a misplaced declaration");
            const std::string declaration = Upper(tag);
            const std::size_t enc = declaration.find("ENCODING=");
            if (enc != std::string::npos && declaration.compare(enc + 10, 5, "UTF-8") != 0)
                throw LogError(tagLine, "an encoding other than UTF-8");
            continue;
        }
        const bool closing = !tag.empty() && tag[0] == '/';
        const bool empty = !closing && !tag.empty() && tag.back() == '/';
        if (closing) tag.remove_prefix(1);
        if (empty) tag.remove_suffix(1);
        const std::string name = Upper(tag.substr(0, tag.find_first_of(" \t\r\n")));
        if (name.empty())
            throw LogError(tagLine, "a malformed tag");
        if (closing) {
            if (open.empty() || open.back() != name)
                throw LogError(tagLine, "</" + name.substr(0, 20) + "> closes no open element");
        } else {
            open.push_back(name);
            text.clear();
            const bool placed = (open.size() == 1 && name == "ADX") ||
                                (open.size() == 2 && (name == "HEADER" || name == "RECORDS")) ||
                                (open.size() == 3 && (open[1] == "HEADER" || name == "RECORD")) ||
                                (open.size() == 4 && open[2] == "RECORD");
            if (!placed)
                throw LogError(tagLine, "<" + name.substr(0, 20) + "> out of place");
            if (open.size() == 3 && name == "RECORD")
                fields.Clear(), fields.line = tagLine;
        }
        if (closing || empty) {
            if (open.size() == 4) {
                CheckUtf8ForStationFile(text, tagLine);
                if (name == "CALL") fields.call = text;
                else if (name == "GRIDSQUARE") fields.grid = text;
                else if (name == "NAME") fields.name = text;
                else if (name == "BAND") fields.band = text;
                else if (name == "FREQ") fields.freq = text;
                else if (name == "MY_GRIDSQUARE") rows.SetOwnLocator(text);
                else if (name == "QSO_DATE") CheckDate(text, "99999999", tagLine);
            } else if (open.size() == 3 && name == "RECORD") {
                const std::string band = BandFromFields(fields.band, fields.freq, fields.line, fields.call, rows);
                rows.Add(fields.call, fields.grid, fields.name, band, fields.line);
            }
            open.pop_back();
            text.clear();
            if (open.empty() && !Trim(bytes.substr(pos)).empty()) {
                // Only comments may follow the root.
                std::string_view rest = Trim(bytes.substr(pos));
                while (rest.substr(0, 4) == "<!--" && rest.find("-->") != std::string_view::npos)
                    rest = Trim(rest.substr(rest.find("-->") + 3));
                if (!rest.empty())
                    throw LogError(textLine(pos), "text after </ADX>");
                pos = bytes.size();
            }
        }
    }
    if (!open.empty())
        throw LogError(lines.At(bytes.size()), "the file ends inside <" + open.back().substr(0, 20) + "> (cut short)");
    return rows.Take();
}

namespace {

// Calls each line of the file with its number, without its line end.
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

std::vector<std::string_view> SplitBlanks(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        pos = end;
    }
    return parts;
}

// The ADIF band of a Cabrillo frequency field: kHz, or the VHF designators.
std::string CabrilloBand(std::string_view freq, int line)
{
    const std::string upper = Upper(freq);
    if (upper == "LIGHT")
        return "submm";
    double mhz = 0;
    char* end = nullptr;
    if (!upper.empty() && upper.back() == 'G') {
        const std::string number = upper.substr(0, upper.size() - 1);
        mhz = std::strtod(number.c_str(), &end) * 1000.0;
        if (number.empty() || *end)
            throw LogError(line, "bad frequency \"" + upper.substr(0, 20) + "\"");
        // 1.2G, 2.3G, 3.4G, 5.7G name bands whose edges they round.
        static const std::pair<double, const char*> kDesignators[] = {
            {1200, "23cm"}, {2300, "13cm"}, {3400, "9cm"}, {5700, "6cm"}, {10000, "3cm"}, {24000, "1.25cm"},
            {47000, "6mm"}, {75000, "4mm"}, {76000, "4mm"}, {122000, "2.5mm"}, {134000, "2mm"}, {241000, "1mm"}};
        for (const auto& [at, band] : kDesignators)
            if (mhz == at)
                return band;
    } else {
        if (!AllDigits(upper) || upper.size() > 9)
            throw LogError(line, "bad frequency \"" + upper.substr(0, 20) + "\"");
        const double value = std::strtod(upper.c_str(), nullptr);
        mhz = value < 1000 ? value : value / 1000.0;  // VHF designators are MHz, the rest kHz
        static const std::pair<double, const char*> kDesignators[] = {
            {50, "6m"}, {70, "4m"}, {144, "2m"}, {222, "1.25m"}, {432, "70cm"}, {902, "33cm"}};
        for (const auto& [at, band] : kDesignators)
            if (mhz == at)
                return band;
    }
    const std::string band = BandOfMHz(mhz);
    if (band.empty())
        throw LogError(line, "frequency \"" + upper.substr(0, 20) + "\" is in no amateur band");
    return band;
}

bool KnownCabrilloTag(const std::string& tag)
{
    static const char* const kTags[] = {"START-OF-LOG", "END-OF-LOG", "CALLSIGN", "CONTEST", "CERTIFICATE",
                                        "CLAIMED-SCORE", "CLUB", "CREATED-BY", "EMAIL", "GRID-LOCATOR",
                                        "LOCATION", "NAME", "ADDRESS", "ADDRESS-CITY", "ADDRESS-STATE-PROVINCE",
                                        "ADDRESS-POSTALCODE", "ADDRESS-COUNTRY", "OPERATORS", "OFFTIME",
                                        "SOAPBOX", "QSO", "X-QSO", "DEBUG"};
    return StartsNoCase(tag, "CATEGORY-") || StartsNoCase(tag, "X-") ||
           std::any_of(std::begin(kTags), std::end(kTags), [&](const char* t) { return tag == t; });
}

}  // namespace

LogImport ParseCabrillo(std::string_view bytes)
{
    Rows rows;
    enum { kStart, kBody, kEnded } state = kStart;
    int lastLine = 1;
    const Decoder decode(bytes);
    ForEachLine(bytes, [&](std::string_view raw, int line) {
        lastLine = line;
        const std::string decoded = decode(raw, line);
        const std::string_view text = decoded;
        if (Trim(text).empty())
            return true;
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos)
            throw LogError(line, "a line without a tag");
        const std::string tag = Upper(Trim(text.substr(0, colon)));
        const std::string_view value = Trim(text.substr(colon + 1));
        if (state == kStart) {
            if (tag != "START-OF-LOG")
                throw LogError(line, "not a Cabrillo log (no START-OF-LOG:)");
            state = kBody;
            return true;
        }
        if (state == kEnded)
            throw LogError(line, "text after END-OF-LOG:");
        if (!KnownCabrilloTag(tag))
            throw LogError(line, "unknown header \"" + tag.substr(0, 30) + ":\"");
        if (tag == "END-OF-LOG") {
            state = kEnded;
        } else if (tag == "GRID-LOCATOR") {
            rows.SetOwnLocator(value);
        } else if (tag == "QSO" || tag == "X-QSO") {
            std::vector<std::string_view> parts = SplitBlanks(value);
            // freq mode date time, then own call and exchange, then theirs
            // (and perhaps a transmitter number).
            if (parts.size() < 7)
                throw LogError(line, "a QSO line with too few fields");
            const std::string band = CabrilloBand(parts[0], line);
            CheckDate(parts[2], "9999-99-99", line);
            if (parts[3].size() != 4 || !AllDigits(parts[3]))
                throw LogError(line, "bad time \"" + std::string(parts[3].substr(0, 10)) + "\"");
            // A VHF exchange is the grid alone; otherwise both halves are
            // alike, an odd field over being the transmitter number.
            std::string unused;
            std::size_t rest = parts.size() - 4;
            if (rest % 2)
                --rest;
            std::size_t theirs = 4 + rest / 2;
            if (UsableGrid(parts[5], unused)) {
                theirs = 6;
                rest = parts.size() - 4;
            }
            const std::string call(parts[theirs]);
            if (tag == "X-QSO") {
                rows.Skip(call, line, "X-QSO, not counted in the log");
                return true;
            }
            // The received grid is the exchange field that reads as one.
            std::string_view grid;
            for (std::size_t i = theirs + 1; i < 4 + rest; ++i)
                if (UsableGrid(parts[i], unused)) {
                    grid = parts[i];
                    break;
                }
            if (grid.empty() && theirs + 1 < 4 + rest)
                grid = parts[4 + rest - 1];
            rows.Add(call, grid, {}, band, line);
        }
        return true;
    });
    if (state == kStart)
        throw LogError(1, "not a Cabrillo log (no START-OF-LOG:)");
    if (state != kEnded)
        throw LogError(lastLine, "no END-OF-LOG: (the file is cut short)");
    return rows.Take();
}

namespace {

// The ADIF band of an EDI PBand such as "144 MHz" or "1,3 GHz".
std::string EdiBand(std::string_view value, int line)
{
    std::string text = Upper(Trim(value));
    std::replace(text.begin(), text.end(), ',', '.');
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    const std::string unit(Trim(std::string_view(end)));
    double mhz = -1;
    if (end != text.c_str() && unit == "MHZ")
        mhz = number;
    else if (end != text.c_str() && unit == "GHZ")
        mhz = number * 1000.0;
    std::string band = mhz > 0 ? BandOfMHz(mhz) : std::string();
    if (band.empty() && mhz > 0) {
        // 1.2, 2.3, 3.4, 5.7 GHz and the like name the band below their round figure.
        static const std::pair<double, const char*> kRounded[] = {{1200, "23cm"}, {2400, "13cm"}, {5700, "6cm"},
                                                                   {76000, "4mm"}, {122000, "2.5mm"}};
        for (const auto& [at, name] : kRounded)
            if (mhz == at)
                band = name;
    }
    if (band.empty())
        throw LogError(line, "unknown band \"" + std::string(Trim(value).substr(0, 20)) + "\"");
    return band;
}

}  // namespace

LogImport ParseEdi(std::string_view bytes)
{
    Rows rows;
    enum { kFirst, kHeader, kRemarks, kRecords, kEnd } state = kFirst;
    std::string band;
    long announced = -1;
    long found = 0;
    int lastLine = 1;
    const Decoder decode(bytes);
    ForEachLine(bytes, [&](std::string_view raw, int line) {
        lastLine = line;
        const std::string decoded = decode(raw, line);
        const std::string_view trimmed = Trim(decoded);
        if (state == kFirst) {
            if (!StartsNoCase(trimmed, "[REG1TEST"))
                throw LogError(line, "not an EDI log (no [REG1TEST;1])");
            state = kHeader;
            return true;
        }
        if (trimmed.empty())
            return true;
        if (trimmed[0] == '[') {
            if (StartsNoCase(trimmed, "[REMARKS]")) {
                state = kRemarks;
            } else if (StartsNoCase(trimmed, "[QSORECORDS")) {
                const std::size_t semi = trimmed.find(';');
                const std::size_t close = trimmed.find(']');
                if (semi != std::string_view::npos && close != std::string_view::npos && semi < close) {
                    const std::string_view count = trimmed.substr(semi + 1, close - semi - 1);
                    if (!AllDigits(count) || count.size() > 9)
                        throw LogError(line, "a bad contact count");
                    announced = std::strtol(std::string(count).c_str(), nullptr, 10);
                }
                state = kRecords;
            } else if (StartsNoCase(trimmed, "[END")) {
                state = kEnd;
            } else if (state != kRemarks) {
                throw LogError(line, "unknown section " + std::string(trimmed.substr(0, 30)));
            }
            return true;
        }
        if (state == kRemarks)
            return true;
        if (state == kEnd)
            throw LogError(line, "text after [END;]");
        if (state == kHeader) {
            const std::size_t equals = trimmed.find('=');
            if (equals == std::string_view::npos || equals == 0)
                throw LogError(line, "unknown header line \"" + std::string(trimmed.substr(0, 30)) + "\"");
            const std::string key = Upper(Trim(trimmed.substr(0, equals)));
            const std::string_view value = Trim(trimmed.substr(equals + 1));
            if (key == "PWWLO")
                rows.SetOwnLocator(value);
            else if (key == "PBAND" && !value.empty())
                band = EdiBand(value, line);
            return true;
        }
        // Date;Time;Call;Mode;SentRST;SentNr;RcvdRST;RcvdNr;Exchange;Locator;...
        std::vector<std::string_view> parts;
        std::size_t pos = 0;
        while (true) {
            const std::size_t semi = trimmed.find(';', pos);
            parts.push_back(trimmed.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos));
            if (semi == std::string_view::npos)
                break;
            pos = semi + 1;
        }
        if (parts.size() < 10)
            throw LogError(line, "a contact with " + std::to_string(parts.size()) + " fields, at least 10 needed");
        CheckDate(parts[0], "999999", line);
        ++found;
        if (parts.size() > 14 && EqualNoCase(Trim(parts[14]), "D")) {
            rows.Skip(std::string(Trim(parts[2])), line, "duplicate contact, not counted");
            return true;
        }
        rows.Add(parts[2], parts[9], {}, band, line);
        return true;
    });
    if (state == kFirst)
        throw LogError(1, "not an EDI log (no [REG1TEST;1])");
    if (announced >= 0 && announced != found)
        throw LogError(lastLine, std::to_string(announced) + " contacts announced, " + std::to_string(found) +
                                     " found (the file is cut short)");
    return rows.Take();
}

LogImport ParseLog(std::string_view bytes, LogFormat format)
{
    switch (format) {
    case LogFormat::Adi: return ParseAdi(bytes);
    case LogFormat::Adx: return ParseAdx(bytes);
    case LogFormat::Cabrillo: return ParseCabrillo(bytes);
    case LogFormat::Edi: return ParseEdi(bytes);
    }
    return {};
}

LogFormat DetectFormat(std::string_view bytes, std::string_view fileName)
{
    std::string_view start = bytes.substr(0, 4096);
    if (start.substr(0, 3) == "\xEF\xBB\xBF")
        start.remove_prefix(3);
    start = Trim(start);
    if (StartsNoCase(start, "[REG1TEST"))
        return LogFormat::Edi;
    if (StartsNoCase(start, "START-OF-LOG"))
        return LogFormat::Cabrillo;
    const std::string lowerName = Lower(fileName);
    if (lowerName.size() >= 4 && lowerName.compare(lowerName.size() - 4, 4, ".adx") == 0)
        return LogFormat::Adx;
    if (StartsNoCase(start, "<?xml") || StartsNoCase(start, "<ADX"))
        return LogFormat::Adx;
    if (lowerName.size() >= 4 && lowerName.compare(lowerName.size() - 4, 4, ".adi") == 0)
        return LogFormat::Adi;
    if (Upper(start).find("<EOH>") != std::string::npos || Upper(start).find("<EOR>") != std::string::npos ||
        Upper(start).find("<CALL:") != std::string::npos)
        return LogFormat::Adi;
    throw LogError(1, "not an ADIF, Cabrillo or EDI log");
}

namespace {

// UTF-8 text as Windows-1252 bytes (the texts come from the station table,
// which holds nothing else).
std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = c;
        int extra = 0;
        if ((c & 0xE0) == 0xC0) { code = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { code = c & 0x07; extra = 3; }
        for (int k = 1; k <= extra && i + std::size_t(k) < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        i += std::size_t(extra) + 1;
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out += char(code);
            continue;
        }
        const auto* at = std::find(std::begin(kCp1252High), std::end(kCp1252High), char16_t(code));
        out += at != std::end(kCp1252High) ? char(0x80 + (at - std::begin(kCp1252High))) : '?';
    }
    return out;
}

void AppendField(std::string& out, const char* name, const std::string& value)
{
    if (value.empty())
        return;
    out += '<';
    out += name;
    out += ':';
    out += std::to_string(value.size());
    out += '>';
    out += value;
    out += ' ';
}

}  // namespace

std::string AdiText(const std::vector<StationRow>& rows)
{
    std::string out = "Station list\n<ADIF_VER:5>3.1.0 <PROGRAMID:6>bdyuq <EOH>\n";
    for (const StationRow& row : rows) {
        std::vector<std::string> bands;
        for (int b = 0; b < kOther; ++b)
            if (row.marks[std::size_t(b)])
                bands.push_back(kColumnBands[b]);
        bands.insert(bands.end(), row.otherBands.begin(), row.otherBands.end());
        if (bands.empty())
            bands.emplace_back();
        for (const std::string& band : bands) {
            AppendField(out, "CALL", Utf8ToCp1252(row.call));
            AppendField(out, "GRIDSQUARE", row.grid);
            AppendField(out, "NAME", Utf8ToCp1252(row.name));
            AppendField(out, "BAND", band);
            out += "<EOR>\n";
        }
    }
    return out;
}

}  // namespace logs
