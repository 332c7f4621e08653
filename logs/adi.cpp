// ADIF .adi: <NAME:length>value fields, an optional header up to <EOH>,
// records ended by <EOR>.
#include "logs/logtext.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace logs {

using namespace detail;

namespace {

// The tags the reader acts on; told apart without building a string, as a
// file of 100,000 contacts has a million of them.
enum class Tag { Other, App, Eoh, Eor, Call, Grid, Name, Band, Freq, Comment, Other1, MyGrid, Date };

// `name` equals the upper-case `word`, ignoring the case of its letters.
bool Is(std::string_view name, std::string_view word)
{
    if (name.size() != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // A letter of `word` matches either case of itself: clearing bit 5
        // turns only 'a'-'z' into 'A'-'Z'; other characters match exactly.
        const char w = word[i];
        const char c = w >= 'A' && w <= 'Z' ? char(name[i] & ~0x20) : name[i];
        if (c != w)
            return false;
    }
    return true;
}

Tag TagOf(std::string_view name)
{
    // By length and first letter, so that one comparison tells the tag.
    const char first = char(name[0] & ~0x20);
    switch (name.size()) {
    case 3:
        if (first == 'E' && Is(name, "EOR")) return Tag::Eor;
        if (first == 'E' && Is(name, "EOH")) return Tag::Eoh;
        break;
    case 4:
        switch (first) {
        case 'C': return Is(name, "CALL") ? Tag::Call : Tag::Other;
        case 'B': return Is(name, "BAND") ? Tag::Band : Tag::Other;
        case 'N': return Is(name, "NAME") ? Tag::Name : Tag::Other;
        case 'F': return Is(name, "FREQ") ? Tag::Freq : Tag::Other;
        default: return Tag::Other;
        }
    case 7:
        if (first == 'C' && Is(name, "COMMENT")) return Tag::Comment;
        break;
    case 8:
        if (first == 'Q' && Is(name, "QSO_DATE")) return Tag::Date;
        break;
    case 10:
        if (first == 'G' && Is(name, "GRIDSQUARE")) return Tag::Grid;
        break;
    case 13:
        if (first == 'M' && Is(name, "MY_GRIDSQUARE")) return Tag::MyGrid;
        break;
    case 16:
        if (first == 'A' && Is(name, "APP_BDYUQ_OTHER1")) return Tag::Other1;
        break;
    default:
        break;
    }
    // Fields an application keeps for itself, with or without a value.
    if (first == 'A' && name.size() > 4 && Is(name.substr(0, 4), "APP_"))
        return Tag::App;
    return Tag::Other;
}

// The first ':' or '>' from `at` on, or `size`; `plain` tells that no byte
// before it is a blank, a control character, '<' or beyond ASCII, so that
// the name needs neither trimming nor a closer look. Sixteen bytes a step
// where SSE2 is there: a loop a byte a step mispredicts its end at every tag.
std::size_t NameEnd(const char* data, std::size_t at, std::size_t size, bool& plain);

// The characters that end a tag's name.
struct NameEnds {
    bool at[256] = {};
    constexpr NameEnds() : at()
    {
        at[int(':')] = true;
        at[int('>')] = true;
    }
};
constexpr NameEnds kNameEnds;

// The fields of one record as they stand in the file.
struct Record {
    std::string_view call, grid, name, band, freq, comment, otherText, myGrid, date;
    bool any = false, hasDate = false, hasMyGrid = false;
    int line = 0, dateLine = 0;
};

[[noreturn]] void Unclosed(int line) { throw LogError(line, "a tag without its closing '>'"); }

std::size_t NameEnd(const char* data, std::size_t at, std::size_t size, bool& plain)
{
#ifdef __SSE2__
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i blank = _mm_set1_epi8(0x21);
    unsigned odd = 0;  // bytes met so far that make the name no plain one
    for (; at + 16 <= size; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const unsigned ends =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, colon), _mm_cmpeq_epi8(chunk, gt))));
        // Signed: bytes beyond ASCII count as below the blank.
        const unsigned bad =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(chunk, blank), _mm_cmpeq_epi8(chunk, lt))));
        if (ends) {
            const unsigned first = unsigned(__builtin_ctz(ends));
            plain = odd == 0 && (bad & ((1u << first) - 1)) == 0;
            return at + first;
        }
        odd |= bad;
    }
#endif
    plain = false;
    while (at < size && !kNameEnds.at[static_cast<unsigned char>(data[at])])
        ++at;
    return at;
}

}  // namespace

LogImport ParseAdi(std::string_view bytes, const ParseStep& step)
{
    const Decoder decode(bytes);
    Rows rows;
    LineCounter lines(bytes, step);
    Record record;
    std::string callText, nameText, commentText, otherText;  // decoded from Windows-1252 when need be
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t pos = 0;
    bool seenEor = false;
    std::string_view lastDate;  // the last date checked
    // A header is all up to <EOH>: text in most files, fields in some (they
    // begin <ADIF_VER:...>); a file starting with a tag may have none.
    const std::string_view start = Trim(bytes.substr(0, 4096));
    bool inHeader = !start.empty() && start[0] != '<';
    while (pos < size) {
        // The next tag mostly follows the value at once or after one blank.
        std::size_t open = pos;
        if (data[open] != '<' && (++open == size || data[open] != '<')) {
            const char* const lt = static_cast<const char*>(std::memchr(data + open, '<', size - open));
            if (!lt)
                break;
            open = std::size_t(lt - data);
        }
        // The name, up to ':' (a length follows) or '>'.
        bool plain = false;
        const std::size_t i = NameEnd(data, open + 1, size, plain);
        if (i == size)
            Unclosed(lines.At(open));
        std::string_view name(data + open + 1, i - open - 1);
        if (!plain)
            name = Trim(name);
        if (name.empty() || (!plain && std::any_of(name.begin(), name.end(), [](char c) {
                                 return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '<';
                             }))) {
            const std::size_t close = bytes.find('>', open);
            if (close == std::string_view::npos)
                Unclosed(lines.At(open));
            throw LogError(lines.At(open),
                           "a malformed tag <" + std::string(bytes.substr(open + 1, std::min<std::size_t>(close - open - 1, 20))) + ">");
        }
        const Tag tag = TagOf(name);
        if (data[i] == '>') {
            pos = i + 1;
            if (tag == Tag::Eoh) {
                // Before the first record ends, fields were the header's.
                if (!seenEor)
                    record = Record{};
                else if (record.any)
                    throw LogError(lines.At(open), "<EOH> inside a record");
                inHeader = false;
            } else if (tag == Tag::Eor) {
                const int line = lines.At(open);
                if (inHeader)
                    throw LogError(line, "<EOR> in the header");
                const int at = record.any ? record.line : line;
                // Contacts of one day follow each other: a date is checked once a run.
                if (record.hasDate && record.date != lastDate) {
                    CheckDate(record.date, "99999999", record.dateLine);
                    lastDate = record.date;
                }
                if (record.hasMyGrid)
                    rows.SetOwnLocator(record.myGrid);
                const std::string_view band = BandFromFields(record.band, record.freq, line, record.call, rows);
                rows.Add(decode.View(record.call, at, callText), record.grid, decode.View(record.name, at, nameText), band,
                         at, decode.View(record.comment, at, commentText), decode.View(record.otherText, at, otherText));
                record = Record{};
                seenEor = true;
            } else if (tag != Tag::App) {
                throw LogError(lines.At(open), "unknown tag <" + Upper(name).substr(0, 20) + ">");
            }
            continue;
        }
        // The length, then perhaps ":" and a data type.
        std::size_t j = i + 1;
        std::size_t length = 0;
        while (j < size && data[j] >= '0' && data[j] <= '9' && j - i <= 10)
            length = length * 10 + std::size_t(data[j++] - '0');
        std::size_t close = j;
        if (j == size || data[j] != '>') {
            close = bytes.find('>', j);
            if (close == std::string_view::npos)
                Unclosed(lines.At(open));
        }
        const std::size_t digits = j - i - 1;
        if (digits == 0 || digits > 9 || (close != j && data[j] != ':')) {
            if (tag == Tag::App) {  // an application's own field never refuses the file
                pos = close + 1;
                continue;
            }
            throw LogError(lines.At(open), "field " + Upper(name).substr(0, 20) + " has a bad length");
        }
        if (length > size - (close + 1))
            throw LogError(lines.At(open), "field " + Upper(name).substr(0, 20) + " is " + std::to_string(length) +
                                               " characters long, beyond the end of the file");
        const std::string_view value(data + close + 1, length);
        pos = close + 1 + length;
        if (inHeader)
            continue;
        if (!record.any) {
            record.any = true;
            record.line = lines.At(open);
        }
        switch (tag) {
        case Tag::Call: record.call = value; break;
        case Tag::Grid: record.grid = value; break;
        case Tag::Name: record.name = value; break;
        case Tag::Band: record.band = value; break;
        case Tag::Freq: record.freq = value; break;
        case Tag::Comment: record.comment = value; break;
        case Tag::Other1: record.otherText = value; break;
        case Tag::MyGrid: record.myGrid = value, record.hasMyGrid = true; break;
        case Tag::Date: record.date = value, record.hasDate = true, record.dateLine = lines.At(open); break;
        default: break;
        }
    }
    if (inHeader)
        throw LogError(lines.At(size), "the header has no <EOH>");
    // Fields after the last <EOR> make no contact: a writer's closing fields,
    // or the rest of a record whose end is missing. Said when they name a call.
    if (record.any && !Trim(record.call).empty())
        rows.Skip(decode.View(record.call, record.line, callText), record.line,
                  "fields after the last <EOR>, no contact; ignored", SkipKind::Unfinished);
    return rows.Take();
}
}  // namespace logs
