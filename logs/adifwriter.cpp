// The station table back as ADIF.
#include "logs/logtext.h"

#include <algorithm>
#include <cstdlib>

namespace logs {

using namespace detail;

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
            AppendField(out, "COMMENT", Utf8ToCp1252(row.comment));
            AppendField(out, "APP_BDYUQ_OTHER1", Utf8ToCp1252(row.otherText));
            out += "<EOR>\n";
        }
    }
    return out;
}

}  // namespace logs
