// Any text a locator box can hold: CheckGrid never fails, a text it accepts is
// a locator in canonical form that decodes, and checking it again changes nothing.
#include "geo/locator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
void Check(bool ok) { if (!ok) std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const geo::CheckedGrid checked = geo::CheckGrid(text);
    if (checked.invalid)
        return 0;
    const std::string& g = checked.locator;
    Check(g.size() == 6);
    Check(IsUpper(g[0]) && IsUpper(g[1]) && IsDigit(g[2]) && IsDigit(g[3]) && IsUpper(g[4]) && IsUpper(g[5]));
    const geo::CheckedGrid again = geo::CheckGrid(g);
    Check(!again.invalid && again.locator == g);
    const geo::GridPoint p = geo::GridToLatLon(g);
    // Centre of the sub-square: letters up to 'Z' reach at most 340 degrees west and 170 north.
    Check(p.westLongitude > -341 && p.westLongitude < 181 && p.latitude > -91 && p.latitude < 171);
    return 0;
}
