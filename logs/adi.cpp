// ADIF .adi: <NAME:length>value fields, an optional header up to <EOH>,
// records ended by <EOR>.
#include "logs/logtext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace logs {

using namespace detail;

namespace {

// The tags the reader acts on; told apart without building a string, as a
// file of 100,000 contacts has a million of them. The fields a record keeps
// come first, each one's place in Record; Other has a place too, so that
// storing a value needs no branch on its tag.
enum class Tag { Call, Grid, Name, Band, Freq, Comment, Other1, MyGrid, Date, Other, App, Eoh, Eor };
constexpr int kPlaces = int(Tag::Other) + 1;

// A tag name of under sixteen characters of plain ASCII (above the blank),
// from the sixteen readable bytes at `p`: as two words, in upper case, the
// bytes after the name cleared; so that a name is told without a branch on
// its length or its letters, which change from tag to tag.
struct NameWords {
    std::uint64_t low, high;
};
NameWords WordsOf(const char* p, std::size_t n)
{
    std::uint64_t low, high;
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + 8, 8);
    low &= n >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1;
    high &= n > 8 ? (std::uint64_t(1) << (8 * (n - 8))) - 1 : 0;
    // Each byte below 0x80, so no sum carries into the next: bit 7 of a byte
    // is set where it is 'a' to 'z', and bit 5 then cleared.
    auto upper = [](std::uint64_t w) {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        const std::uint64_t lower = (w + ones * (0x80 - 'a')) & ~(w + ones * (0x80 - 'z' - 1)) & (ones * 0x80);
        return w ^ (lower >> 2);
    };
    return {upper(low), upper(high)};
}

// The tags of under sixteen characters, in a table of 64 where none collide.
class ShortTags {
public:
    ShortTags()
    {
        static const std::pair<std::string_view, Tag> kTags[] = {
            {"EOR", Tag::Eor},   {"EOH", Tag::Eoh},         {"CALL", Tag::Call},           {"BAND", Tag::Band},
            {"NAME", Tag::Name}, {"FREQ", Tag::Freq},       {"COMMENT", Tag::Comment},     {"QSO_DATE", Tag::Date},
            {"GRIDSQUARE", Tag::Grid}, {"MY_GRIDSQUARE", Tag::MyGrid},
        };
        // Odd multipliers from a fixed sequence until one spreads the names.
        for (std::uint64_t seed = 0x9E3779B97F4A7C15u;; seed = seed * 6364136223846793005u + 1442695040888963407u) {
            multiplier_ = seed | 1;
            slots_.fill(Entry{});
            bool clash = false;
            for (const auto& [text, tag] : kTags) {
                char padded[16] = {};
                std::memcpy(padded, text.data(), text.size());
                const NameWords words = WordsOf(padded, text.size());
                Entry& entry = slots_[Slot(words)];
                clash = clash || entry.tag != Tag::Other;
                entry = {words.low, words.high, tag};
            }
            if (!clash)
                return;
        }
    }
    Tag Of(NameWords words, std::size_t n) const
    {
        const Entry& entry = slots_[Slot(words)];
        if (entry.low == words.low && entry.high == words.high)
            return entry.tag;
        // Fields an application keeps for itself, with or without a value.
        constexpr std::uint32_t kApp = 'A' | 'P' << 8 | 'P' << 16 | '_' << 24;
        return n > 4 && std::uint32_t(words.low) == kApp ? Tag::App : Tag::Other;
    }

private:
    struct Entry {
        std::uint64_t low = 0, high = 0;
        Tag tag = Tag::Other;
    };
    std::size_t Slot(NameWords words) const
    {
        return std::size_t(((words.low ^ (words.high * 0xC2B2AE3D27D4EB4Fu)) * multiplier_) >> 58);
    }
    std::uint64_t multiplier_ = 0;
    std::array<Entry, 64> slots_{};
};
const ShortTags kShortTags;

// A name of under sixteen plain characters at `p`, with sixteen bytes readable.
Tag ShortTagOf(const char* p, std::size_t n) { return kShortTags.Of(WordsOf(p, n), n); }

Tag TagOf(std::string_view name)
{
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x80;
    });
    if (plain && name.size() < 16) {
        char padded[16] = {};
        std::memcpy(padded, name.data(), name.size());
        return ShortTagOf(padded, name.size());
    }
    if (EqualNoCase(name, "APP_BDYUQ_OTHER1"))
        return Tag::Other1;
    return name.size() > 4 && StartsNoCase(name, "APP_") ? Tag::App : Tag::Other;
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

// The fields of one record as they stand in the file: a field is there when
// its bit is set, so a new record only clears the bits.
struct Record {
    std::string_view value[kPlaces];
    unsigned present = 0;
    int line = 0;
    void Set(Tag tag, std::string_view text)
    {
        const int place = std::min(int(tag), int(Tag::Other));
        value[place] = text;
        present |= 1u << place;
    }
    bool Has(Tag tag) const { return present & (1u << int(tag)); }
    std::string_view operator[](Tag tag) const { return Has(tag) ? value[int(tag)] : std::string_view(); }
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
    // After the first few records, the rest of the file is guessed to hold
    // records of their size, and room made for them (what is not used of it
    // is never touched).
    constexpr std::size_t kGuessAfter = 64;
    std::size_t records = 0;
    std::size_t bodyStart = 0;  // after the header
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
        // A plain name found in the first sixteen bytes: those were read, so
        // they can be read again as words.
        const Tag tag = plain && name.size() < 16 ? ShortTagOf(name.data(), name.size()) : TagOf(name);
        if (data[i] == '>') {
            pos = i + 1;
            if (tag == Tag::Eoh) {
                // Before the first record ends, fields were the header's.
                if (!seenEor)
                    record.present = 0;
                else if (record.present)
                    throw LogError(lines.At(open), "<EOH> inside a record");
                inHeader = false;
                bodyStart = pos;
            } else if (tag == Tag::Eor) {
                if (inHeader)
                    throw LogError(lines.At(open), "<EOR> in the header");
                const int at = record.present ? record.line : lines.At(open);
                // Contacts of one day follow each other: a date is checked once a run.
                const std::string_view date = record[Tag::Date];
                if (record.Has(Tag::Date) && date != lastDate) {
                    if (!DateValid(date, "99999999"))
                        CheckDate(date, "99999999", lines.At(std::size_t(date.data() - data)));
                    lastDate = date;
                }
                if (record.Has(Tag::MyGrid))
                    rows.SetOwnLocator(record[Tag::MyGrid]);
                const std::string_view call = record[Tag::Call];
                // Mostly a band name, looked up without more ado; the <EOR>'s
                // own line is counted only for the slower way, which may tell it.
                std::string_view band = AdifBandName(Trim(record[Tag::Band]));
                if (band.empty())
                    band = BandFromFields(record[Tag::Band], record[Tag::Freq], lines.At(open), call, rows);
                rows.Add(decode.View(call, at, callText), record[Tag::Grid], decode.View(record[Tag::Name], at, nameText),
                         band, at, decode.View(record[Tag::Comment], at, commentText),
                         decode.View(record[Tag::Other1], at, otherText));
                record.present = 0;
                seenEor = true;
                if (++records == kGuessAfter && pos > bodyStart) {
                    // No row comes from fewer than 32 bytes ("<CALL:1>A<GRIDSQUARE:4>AA00<EOR>"),
                    // whatever the first records were.
                    const std::size_t rest = size - bodyStart;
                    rows.Expect(std::min(records * rest / (pos - bodyStart) * 9 / 8, rest / 32));
                }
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
        if (!record.present)
            record.line = lines.At(open);
        record.Set(tag, value);
    }
    if (inHeader)
        throw LogError(lines.At(size), "the header has no <EOH>");
    // Fields after the last <EOR> make no contact: a writer's closing fields,
    // or the rest of a record whose end is missing. Said when they name a call.
    if (record.present && !Trim(record[Tag::Call]).empty())
        rows.Skip(decode.View(record[Tag::Call], record.line, callText), record.line,
                  "fields after the last <EOR>, no contact; ignored", SkipKind::Unfinished);
    return rows.Take();
}
}  // namespace logs
