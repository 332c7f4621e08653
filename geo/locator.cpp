#include "locator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "extended.h"
#include "locator_steps.h"

namespace geo {
namespace {

using detail::AddChecked;
using detail::Ext;
using detail::Fail;
using detail::Int;
using detail::Store;
using detail::Trunc;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 'A' + n or '0' + n in 32-bit arithmetic; only the low 8 bits form the
// character.
char Offset(char base, std::int32_t n) {
    return static_cast<char>(static_cast<unsigned char>(AddChecked(base, n) & 0xFF));
}

std::int32_t Mirror(std::int32_t n, std::int32_t last) {
    const std::int32_t m = AddChecked(n, -last);
    return m < 0 ? -m : m;  // n >= 0 here, so m > INT32_MIN
}

// 0.001 lifts values that the arithmetic leaves a hair below a whole number
// (16 computed as 15.999999999999996) onto it.
constexpr Ext kLift = 0.001L;

}  // namespace

namespace detail {

// On an edge the arithmetic picks the cell away from Greenwich and the
// equator, except at field edges on the mirrored side and at the outer edges;
// and a point a hair short of an edge may be lifted into the next cell.
// LatLonToGrid puts those right.
std::string LatLonToGridSteps(double lat, double lon) {
    std::string grid(6, ' ');
    const double W = -lon;

    const double t = Store(Ext(lon) + 180);
    grid[0] = Offset('A', Trunc(t / 20.0L));

    double r = Store(std::fabs(W / 20.0L));
    r = Store(Int((r - Int(r)) * 20 + kLift));  // whole degrees within the 20-degree band
    std::int32_t n = Trunc(r / 2.0L);
    if (W >= 0) n = Mirror(n, 9);
    grid[2] = Offset('0', n);

    double m = Store(std::fabs(W * 60.0L));
    m = Store((m / 120.0L - Int(m / 120.0L)) * 120);  // minutes within the 2-degree band
    m = Store(Int(m + kLift));
    n = Trunc(m / 5.0L);
    if (W >= 0) n = Mirror(n, 23);
    grid[4] = Offset('A', n);

    const double z = Store(Ext(lat) + 90);
    grid[1] = Offset('A', Trunc(z / 10.0L));

    double v = Store(std::fabs(lat / 10.0L));
    v = Store(Int((v - Int(v)) * 10 + kLift));  // whole degrees within the 10-degree band
    n = Trunc(v);
    if (lat < 0) n = Mirror(n, 9);
    grid[3] = Offset('0', n);

    double ml = Store(std::fabs(lat * 60.0L));
    ml = Store((ml / 60.0L - Int(ml / 60.0L)) * 60);  // minutes within the degree, not lifted
    n = Trunc(ml / 2.5L);
    if (lat < 0) n = Mirror(n, 23);
    grid[5] = Offset('A', n);

    return grid;
}

}  // namespace detail

namespace {

// Sub-squares are 1/12 degree of longitude by 1/24 degree of latitude.
// Multiplying a double by 12 or 24 needs at most two more significand bits,
// so in Ext the scaled coordinate is exact and so are comparisons with the
// cell edges.
constexpr int kLonCells = 360 * 12;
constexpr int kLatCells = 180 * 24;

// Sub-square index counted from 180 W (90 S), or -1 when a character lies
// outside the standard alphabet.
int LonCellOf(const std::string& grid) {
    const int field = grid[0] - 'A', square = grid[2] - '0', sub = grid[4] - 'A';
    if (field < 0 || field > 17 || square < 0 || square > 9 || sub < 0 || sub > 23) return -1;
    return field * 240 + square * 24 + sub;
}

int LatCellOf(const std::string& grid) {
    const int field = grid[1] - 'A', square = grid[3] - '0', sub = grid[5] - 'A';
    if (field < 0 || field > 17 || square < 0 || square > 9 || sub < 0 || sub > 23) return -1;
    return field * 240 + square * 24 + sub;
}

// Index of the cell containing a coordinate scaled to cell units (0 at
// Greenwich or the equator). On an edge the cell away from 0 is taken, the
// one east/north of 0 itself; the outermost edges belong to the only cell
// there is.
int ContainingCell(Ext scaled, int cells) {
    const int half = cells / 2;
    Ext cell = detail::Floor(scaled);
    if (scaled < 0 && cell == scaled) cell -= 1;
    if (cell < -half) cell = -half;
    if (cell > half - 1) cell = half - 1;
    return static_cast<int>(cell) + half;
}

// Closed: a point on an edge lies in both cells.
bool Contains(int cell, Ext scaled, int cells) {
    const Ext west = cell - cells / 2;
    return cell >= 0 && west <= scaled && scaled <= west + 1;
}

}  // namespace

CheckedGrid CheckGrid(std::string_view text) {
    std::string grid(text.substr(0, 6));
    if (text.size() < 6) {
        grid += "LL";
        grid.resize(std::min<std::size_t>(grid.size(), 6));
    }
    for (std::size_t i = 0; i < 6; ++i) {
        if (i >= grid.size()) return {grid, true};
        char& c = grid[i];
        if (i == 2 || i == 3) {
            if (!IsDigit(c)) return {grid, true};
            continue;
        }
        // 18 fields of longitude and latitude, 24 sub-squares of a square.
        const char last = i < 2 ? 'R' : 'X';
        if (c >= 'a' && c <= last - 'A' + 'a') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!(c >= 'A' && c <= last)) {
            return {grid, true};
        }
    }
    return {grid, false};
}

CheckedGrid BoxLocator(std::string_view text) {
    // Blanks around the text are not seen in a box; inside it they count.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    const std::size_t n = text.size();
    if (n != 4 && n != 6 && n != 8 && n != 10) return {std::string(text.substr(0, 6)), true};
    CheckedGrid checked = CheckGrid(text);
    if (checked.invalid) return checked;
    for (std::size_t i = 6; i < n; ++i) {
        const char c = text[i];
        const bool ok = i < 8 ? IsDigit(c) : (c >= 'A' && c <= 'X') || (c >= 'a' && c <= 'x');
        if (!ok) return {checked.locator, true};
    }
    return checked;
}

GridPoint GridToLatLon(std::string_view locator) {
    if (locator.size() < 6) Fail(kRangeCheck);
    auto letter = [&](int i) { return static_cast<unsigned char>(locator[i]) - 'A'; };
    auto digit = [&](int i) { return static_cast<unsigned char>(locator[i]) - '0'; };
    // Whole degrees exactly; the minutes to the middle of the sub-square
    // divided by 60 in double.
    const double westMinutes = (5.0 * letter(4) + 2.5) / 60;
    const double latMinutes = (2.5 * letter(5) + 1.25) / 60;
    const double west = (180 - 20 * letter(0) - 2 * digit(2)) - westMinutes;
    const double lat = latMinutes + (10 * letter(1) - 90 + digit(3));
    return GridPoint{west, lat};
}

std::string LatLonToGrid(double latitude, double longitude) {
    // A longitude past +-180 names the same meridian as one within
    // [-180, 180); the remainder is exact, so nothing else moves. +-180
    // itself stays as it is.
    if (std::fabs(longitude) > 180 && std::isfinite(longitude)) {
        longitude = std::remainder(longitude, 360.0);
        if (longitude == 180) longitude = -180;
    }
    std::string grid = detail::LatLonToGridSteps(latitude, longitude);
    if (!(std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180)) return grid;

    const Ext x = Ext(longitude) * 12;  // exact
    const Ext y = Ext(latitude) * 24;   // exact
    if (Contains(LonCellOf(grid), x, kLonCells) && Contains(LatCellOf(grid), y, kLatCells)) {
        return grid;
    }
    const int lonCell = ContainingCell(x, kLonCells);
    const int latCell = ContainingCell(y, kLatCells);
    grid[0] = static_cast<char>('A' + lonCell / 240);
    grid[2] = static_cast<char>('0' + lonCell % 240 / 24);
    grid[4] = static_cast<char>('A' + lonCell % 24);
    grid[1] = static_cast<char>('A' + latCell / 240);
    grid[3] = static_cast<char>('0' + latCell % 240 / 24);
    grid[5] = static_cast<char>('A' + latCell % 24);
    return grid;
}

}  // namespace geo
