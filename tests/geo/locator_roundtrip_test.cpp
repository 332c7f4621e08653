// Every standard locator survives decoding, writing the coordinates as the
// calculator does (15 significant digits), reading them back and encoding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <string>

#include <gtest/gtest.h>

#include "geo/locator.h"

namespace {

// "%.15g" and back through strtod, in the C locale (nothing here calls
// setlocale). Both are pure functions of the double, and glibc's "%.15g" is
// slow enough to dominate the test, so the last text made for each slot is
// reused when the very same double (bit for bit) comes again.
class TextRoundTrip {
public:
    double operator()(double value, int slot) {
        Entry& e = cache_[slot];
        if (!e.filled || std::memcmp(&e.value, &value, sizeof value) != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.15g", value);
            e = {true, value, std::strtod(text, nullptr)};
        }
        return e.parsed;
    }

private:
    struct Entry {
        bool filled = false;
        double value = 0, parsed = 0;
    };
    Entry cache_[18 * 10 * 24];
};

TEST(LocatorRoundTrip, AllStandardLocatorsThroughFifteenDigitTexts) {
    TextRoundTrip latText, lonText;
    std::string grid(6, ' ');
    long checked = 0, failures = 0;
    for (int c1 = 0; c1 < 18; ++c1) {
        grid[0] = static_cast<char>('A' + c1);
        for (int c2 = 0; c2 < 18; ++c2) {
            grid[1] = static_cast<char>('A' + c2);
            for (int c3 = 0; c3 < 10; ++c3) {
                grid[2] = static_cast<char>('0' + c3);
                for (int c4 = 0; c4 < 10; ++c4) {
                    grid[3] = static_cast<char>('0' + c4);
                    for (int c5 = 0; c5 < 24; ++c5) {
                        grid[4] = static_cast<char>('A' + c5);
                        for (int c6 = 0; c6 < 24; ++c6) {
                            grid[5] = static_cast<char>('A' + c6);
                            const geo::GridPoint p = geo::GridToLatLon(grid);
                            const double lat = latText(p.latitude, (c2 * 10 + c4) * 24 + c6);
                            const double lon = lonText(-p.westLongitude, (c1 * 10 + c3) * 24 + c5);
                            const std::string back = geo::LatLonToGrid(lat, lon);
                            ++checked;
                            if (back != grid && ++failures <= 10) {
                                ADD_FAILURE() << grid << " -> " << std::setprecision(17) << lat
                                              << ", " << lon << " -> " << back;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(checked, 18L * 18 * 10 * 10 * 24 * 24);
}

}  // namespace
