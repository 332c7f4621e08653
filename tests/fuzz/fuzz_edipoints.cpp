// The check of an EDI log's claimed points on arbitrary bytes: it either
// refuses the file with a message naming one of its lines, or gives counts
// that add up, differences on lines of the file, and rule points a sphere
// can give (1 to half the circumference + 1); its report is printable text.
#include "contest/edipoints.h"
#include "logs/logimport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const long lines = 1 + long(std::count(bytes.begin(), bytes.end(), '\n'));
    contest::PointsCheck check;
    try {
        check = contest::CheckEdiPoints(bytes);
    } catch (const logs::LogError& e) {
        Check(e.line() >= 1 && e.line() <= lines);
        return 0;
    }
    Check(check.duplicates >= 0 && check.duplicates <= check.contacts);
    Check(long(check.differing.size()) <= check.contacts - check.duplicates);
    int lastLine = 0;
    for (const contest::PointsDifference& d : check.differing) {
        Check(d.line > lastLine && d.line <= lines);
        lastLine = d.line;
        Check(!d.why.empty());
        if (d.rule)
            Check(*d.rule >= 1 && *d.rule <= 20017);
    }
    for (const unsigned char c : contest::PointsReport(check))
        Check(c == '\n' || (c >= 0x20 && c < 0x7F));
    return 0;
}
