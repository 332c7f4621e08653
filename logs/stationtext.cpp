// Texts from a log made fit for the station file, which is Windows-1252.
#include "logs/logtext.h"

#include <algorithm>
#include <cctype>

namespace logs::detail {

namespace {

bool InCp1252(unsigned code)
{
    return code < 0x80 || (code >= 0xA0 && code <= 0xFF) ||
           (code <= 0xFFFF && std::find(std::begin(kCp1252High), std::end(kCp1252High), char16_t(code)) != std::end(kCp1252High));
}

// Latin Extended-A (U+0100-U+017F): the letter without its accent.
const char* const kLatinA[128] = {
    "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",   // 0100
    "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",   // 0110
    "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",   // 0120
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L", // 0130
    "l", "L", "l", "N", "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",   // 0140
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s", // 0150
    "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",   // 0160
    "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",   // 0170
};

// Cyrillic U+0400-U+042F; the small letters U+0430-U+045F are these in lower case.
const char* const kCyrillic[48] = {
    "E", "Yo", "Dj", "Gj", "Ye", "Dz", "I", "Yi", "J", "Lj", "Nj", "C", "Kj", "I", "U", "Dz",    // 0400
    "A", "B", "V", "G", "D", "E", "Zh", "Z", "I", "Y", "K", "L", "M", "N", "O", "P",             // 0410
    "R", "S", "T", "U", "F", "Kh", "Ts", "Ch", "Sh", "Shch", "", "Y", "", "E", "Yu", "Ya",       // 0420
};

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The closest Latin letters of a character Windows-1252 lacks; "?" when none.
std::string Latin(unsigned code)
{
    if (code >= 0x100 && code < 0x180)
        return kLatinA[code - 0x100];
    if (code >= 0x410 && code < 0x430)
        return kCyrillic[code - 0x400];
    if (code >= 0x430 && code < 0x450) {
        // A small letter keeps its sound in small letters: "Zh" becomes "zh".
        return Lowered(kCyrillic[code - 0x430 + 0x10]);
    }
    if (code >= 0x400 && code < 0x410)
        return kCyrillic[code - 0x400];
    if (code >= 0x450 && code < 0x460)
        return Lowered(kCyrillic[code - 0x450]);
    switch (code) {
    case 0x490: return "G";  // Ukrainian Ghe with upturn
    case 0x491: return "g";
    case 0x218: return "S";  // Romanian S and T with comma below
    case 0x219: return "s";
    case 0x21A: return "T";
    case 0x21B: return "t";
    case 0x2010: case 0x2011: case 0x2012: case 0x2212: return "-";
    case 0x2116: return "No";
    default: break;
    }
    if (code >= 0x300 && code < 0x370)
        return {};  // a combining accent on the letter before it
    return "?";
}

}  // namespace

std::string StationText(std::string_view utf8, int line, bool& changed)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Printable ASCII, nearly every character of a log, a byte a step.
        if (const unsigned char c = static_cast<unsigned char>(utf8[i]); c >= 0x20 && c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        const std::size_t start = i;
        unsigned code = 0;
        if (!NextCodePoint(utf8, i, code))
            throw LogError(line, "text that is not UTF-8");
        if (code < 0x20 && code != '\t')
            throw LogError(line, "a control character inside a call sign, name or comment");
        if (InCp1252(code)) {
            out.append(utf8.substr(start, i - start));
        } else {
            out += Latin(code);
            changed = true;
        }
    }
    // Blanks at either end, the no-break space among them, are no part of a
    // cell (the table trims them as well).
    auto blankAt = [&out](std::size_t at) -> std::size_t {
        if (at < out.size() && (out[at] == ' ' || out[at] == '\t'))
            return 1;
        return out.compare(at, 2, "\xC2\xA0") == 0 ? 2 : 0;
    };
    std::size_t begin = 0;
    while (const std::size_t n = blankAt(begin))
        begin += n;
    std::size_t end = out.size();
    while (end > begin) {
        if (out[end - 1] == ' ' || out[end - 1] == '\t')
            --end;
        else if (end - begin >= 2 && out.compare(end - 2, 2, "\xC2\xA0") == 0)
            end -= 2;
        else
            break;
    }
    return out.substr(begin, end - begin);
}

}  // namespace logs::detail
