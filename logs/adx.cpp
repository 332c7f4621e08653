// ADIF .adx: the XML form (always UTF-8).
#include "logs/logtext.h"

#include <algorithm>
#include <cstdlib>

namespace logs {

using namespace detail;

LogImport ParseAdx(std::string_view bytes, const ParseStep& step)
{
    Rows rows;
    LineCounter lines(bytes, step);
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
                // .adx is UTF-8; only what reaches the table has to be.
                if (name == "CALL" || name == "GRIDSQUARE" || name == "NAME" || name == "COMMENT")
                    CheckUtf8(text, tagLine);
                if (name == "CALL") fields.call = text;
                else if (name == "GRIDSQUARE") fields.grid = text;
                else if (name == "NAME") fields.name = text;
                else if (name == "BAND") fields.band = text;
                else if (name == "FREQ") fields.freq = text;
                else if (name == "COMMENT") fields.comment = text;
                else if (name == "MY_GRIDSQUARE") rows.SetOwnLocator(text);
                else if (name == "QSO_DATE") CheckDate(text, "99999999", tagLine);
            } else if (open.size() == 3 && name == "RECORD") {
                const std::string_view band = BandFromFields(fields.band, fields.freq, fields.line, fields.call, rows);
                rows.Add(fields.call, fields.grid, fields.name, band, fields.line, fields.comment);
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
}  // namespace logs
