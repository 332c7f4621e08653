// Cabrillo: "TAG: value" lines from START-OF-LOG: to END-OF-LOG:.
#include "logs/logtext.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace logs {

using namespace detail;

namespace {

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

LogImport ParseCabrillo(std::string_view bytes, const ParseStep& step)
{
    Rows rows;
    enum { kStart, kBody, kEnded } state = kStart;
    int lastLine = 1;
    const Decoder decode(bytes);
    ForEachLine(bytes, step, [&](std::string_view raw, int line) {
        lastLine = line;
        // The structure is ASCII; only the call signs are decoded.
        const std::string_view text = raw;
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
                // The grid sent: a rover's changes from line to line.
                if (tag == "QSO")
                    rows.SetOwnLocator(parts[5]);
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
            rows.Add(decode(call, line), grid, {}, band, line);
        }
        return true;
    });
    if (state == kStart)
        throw LogError(1, "not a Cabrillo log (no START-OF-LOG:)");
    if (state != kEnded)
        throw LogError(lastLine, "no END-OF-LOG: (the file is cut short)");
    return rows.Take();
}
}  // namespace logs
