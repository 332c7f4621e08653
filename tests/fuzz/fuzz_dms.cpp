// DegreesToDMS on arbitrary doubles: a D/M/S text whose fields read back to
// the value within the half second it was rounded to, or "Range check error"
// for what no 32-bit degree field can hold.
#include "convert/dms.h"
#include "geo/runerror.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(double))
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    std::string text;
    try {
        text = DegreesToDMS(value);
    } catch (const geo::RunError& e) {
        Check(std::string(e.what()) == geo::kRangeCheck);
        Check(!(std::fabs(value) < 2147483647.0));
        return 0;
    }
    long d = 0, m = 0, s = 0;
    int used = 0;
    // "DDº MM' SS\"" with º as two UTF-8 bytes.
    Check(std::sscanf(text.c_str(), "%ld\xC2\xBA %ld' %ld\"%n", &d, &m, &s, &used) == 3);
    Check(used == int(text.size()));
    Check(std::labs(m) < 60 && std::labs(s) < 60);
    Check((d <= 0 && m <= 0 && s <= 0) || (d >= 0 && m >= 0 && s >= 0));
    const long double back = d + m / 60.0L + s / 3600.0L;
    Check(std::fabs(back - value) <= 0.5L / 3600 + std::fabs(value) * 1e-15L);
    return 0;
}
