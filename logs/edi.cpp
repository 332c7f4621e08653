// EDI (REG1TEST): one file per band, a header of KEY=value lines, then
// semicolon-separated contacts.
#include "logs/logtext.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace logs {

using namespace detail;

namespace {

// The ADIF band of an EDI PBand as writers spell it: "144 MHz", "1,3 GHz",
// "23 cm", "2m", or a bare number of MHz ("144").
std::string EdiBand(std::string_view value, int line)
{
    const std::string_view text = Trim(value);
    const bool bare = !text.empty() && text.find_first_not_of("0123456789.,") == std::string_view::npos;
    const std::string band = BandOfHeader(bare ? std::string(text) + " MHz" : std::string(text));
    if (band.empty())
        throw LogError(line, "unknown band \"" + std::string(text.substr(0, 20)) + "\"");
    return band;
}

}  // namespace

LogImport ParseEdi(std::string_view bytes, const ParseStep& step)
{
    Rows rows;
    enum { kFirst, kHeader, kRemarks, kRecords, kEnd } state = kFirst;
    std::string band;
    long announced = -1;
    long found = 0;
    int lastLine = 1;
    const Decoder decode(bytes);
    ForEachLine(bytes, step, [&](std::string_view raw, int line) {
        lastLine = line;
        // The structure is ASCII; only the call signs are decoded, so that
        // no header text can make the file refused.
        const std::string_view trimmed = Trim(raw);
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
        const std::vector<std::string_view> parts = SplitFields(trimmed, ';');
        if (parts.size() < 10)
            throw LogError(line, "a contact with " + std::to_string(parts.size()) + " fields, at least 10 needed");
        CheckDate(parts[0], "999999", line);
        ++found;
        if (parts.size() > 14 && EqualNoCase(Trim(parts[14]), "D")) {
            rows.Skip(std::string(Trim(parts[2])), line, "duplicate contact, not counted");
            return true;
        }
        rows.Add(decode(parts[2], line), parts[9], {}, band, line);
        return true;
    });
    if (state == kFirst)
        throw LogError(1, "not an EDI log (no [REG1TEST;1])");
    if (announced >= 0 && announced != found)
        throw LogError(lastLine, std::to_string(announced) + " contacts announced, " + std::to_string(found) +
                                     " found (the file is cut short)");
    return rows.Take();
}
}  // namespace logs
