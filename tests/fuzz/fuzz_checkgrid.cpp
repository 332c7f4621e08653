// Any text a locator box can hold: CheckGrid never fails, a text it accepts is
// a locator of the standard grid in canonical form, checking it again changes
// nothing, and it decodes to a point on the globe that encodes back to it.
#include "geo/locator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
bool IsField(char c) { return c >= 'A' && c <= 'R'; }
bool IsSubSquare(char c) { return c >= 'A' && c <= 'X'; }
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
    Check(IsField(g[0]) && IsField(g[1]) && IsDigit(g[2]) && IsDigit(g[3]) && IsSubSquare(g[4]) &&
          IsSubSquare(g[5]));
    const geo::CheckedGrid again = geo::CheckGrid(g);
    Check(!again.invalid && again.locator == g);
    const geo::GridPoint p = geo::GridToLatLon(g);
    // Centre of a sub-square of the globe, strictly inside it.
    Check(p.westLongitude > -180 && p.westLongitude < 180 && p.latitude > -90 && p.latitude < 90);
    Check(geo::LatLonToGrid(p.latitude, -p.westLongitude) == g);
    return 0;
}
