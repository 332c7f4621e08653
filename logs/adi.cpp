// ADIF .adi: <NAME:length>value fields, an optional header up to <EOH>,
// records ended by <EOR>.
#include "logs/logtext.h"

#include <algorithm>
#include <cstdlib>

namespace logs {

using namespace detail;

LogImport ParseAdi(std::string_view bytes, const ParseStep& step)
{
    const Decoder decode(bytes);
    Rows rows;
    LineCounter lines(bytes, step);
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
                rows.Add(decode(fields.call, at), fields.grid, decode(fields.name, at), band, at,
                         decode(fields.comment, at), decode(fields.otherText, at));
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
        else if (name == "COMMENT") fields.comment = std::string(value);
        else if (name == "APP_BDYUQ_OTHER1") fields.otherText = std::string(value);
        else if (name == "MY_GRIDSQUARE") rows.SetOwnLocator(value);
        else if (name == "QSO_DATE") CheckDate(value, "99999999", line);
    }
    if (inRecord)
        throw LogError(lines.At(bytes.size()), "the last record has no <EOR> (the file is cut short)");
    if (inHeader)
        throw LogError(lines.At(bytes.size()), "the header has no <EOH>");
    return rows.Take();
}
}  // namespace logs
