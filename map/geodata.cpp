#include "map/geodata.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

namespace map {

void LineSet::Close()
{
    const std::uint32_t first = start.back();
    const auto end = static_cast<std::uint32_t>(lon.size());
    if (end - first < 2) {  // a lone point draws nothing
        lon.resize(first);
        lat.resize(first);
        return;
    }
    GeoBox b{lon[first], lon[first], lat[first], lat[first]};
    for (std::uint32_t i = first; i < end; ++i) {
        b.lonMin = std::min(b.lonMin, lon[i]);
        b.lonMax = std::max(b.lonMax, lon[i]);
        b.latMin = std::min(b.latMin, lat[i]);
        b.latMax = std::max(b.latMax, lat[i]);
    }
    box.push_back(b);
    start.push_back(end);
}

LineSet Thinned(const LineSet& lines, float tolerance)
{
    LineSet out;
    for (std::size_t l = 0; l < lines.Lines(); ++l) {
        const GeoBox& b = lines.box[l];
        if (b.lonMax - b.lonMin < tolerance && b.latMax - b.latMin < tolerance)
            continue;  // an island smaller than the detail kept
        const std::uint32_t first = lines.start[l], end = lines.start[l + 1];
        float lastLon = lines.lon[first], lastLat = lines.lat[first];
        out.Add(lastLon, lastLat);
        for (std::uint32_t i = first + 1; i + 1 < end; ++i) {
            if (std::fabs(lines.lon[i] - lastLon) > tolerance || std::fabs(lines.lat[i] - lastLat) > tolerance) {
                lastLon = lines.lon[i];
                lastLat = lines.lat[i];
                out.Add(lastLon, lastLat);
            }
        }
        out.Add(lines.lon[end - 1], lines.lat[end - 1]);
        out.Close();
    }
    return out;
}

namespace {

// An open netCDF file, closed on every way out.
class NcFile {
public:
    explicit NcFile(const std::string& path)
    {
        if (nc_open(path.c_str(), NC_NOWRITE, &id_) != NC_NOERR)
            id_ = -1;
    }
    ~NcFile()
    {
        if (id_ >= 0)
            nc_close(id_);
    }
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    bool Open() const { return id_ >= 0; }

    // The whole of a one-dimensional variable, converted by netCDF to T.
    template <typename T>
    bool Read(const char* name, std::vector<T>& values) const
    {
        int var = 0, dims = 0, dim = 0;
        size_t length = 0;
        if (nc_inq_varid(id_, name, &var) != NC_NOERR || nc_inq_varndims(id_, var, &dims) != NC_NOERR || dims != 1 ||
            nc_inq_vardimid(id_, var, &dim) != NC_NOERR || nc_inq_dimlen(id_, dim, &length) != NC_NOERR)
            return false;
        values.resize(length);
        if (length == 0)
            return true;
        int status = NC_NOERR;
        if constexpr (std::is_same_v<T, int>)
            status = nc_get_var_int(id_, var, values.data());
        else if constexpr (std::is_same_v<T, unsigned short>) {
            // GSHHG stores its 16-bit counts and offsets as signed shorts, and
            // netCDF refuses to convert a negative value: take the bits as they are.
            nc_type type = NC_NAT;
            if (nc_inq_vartype(id_, var, &type) != NC_NOERR)
                return false;
            if (type == NC_SHORT)
                status = nc_get_var_short(id_, var, reinterpret_cast<short*>(values.data()));
            else
                status = nc_get_var_ushort(id_, var, values.data());
        }
        else
            static_assert(sizeof(T) == 0, "no reader for this type");
        return status == NC_NOERR;
    }

    bool Scalar(const char* name, int& value) const
    {
        std::vector<int> v;
        if (!Read(name, v) || v.empty())
            return false;
        value = v[0];
        return true;
    }

    bool Attribute(int var, const char* name, double& value) const
    {
        return nc_get_att_double(id_, var, name, &value) == NC_NOERR;
    }

    int Id() const { return id_; }

private:
    int id_ = -1;
};

// What both binned files share: bins of a fixed size numbered row by row
// from the north-west corner, points as 16-bit fractions of the bin's size
// from its south-west corner.
struct Binned {
    int binMinutes = 0, binsLon = 0, binsLat = 0, bins = 0;
    std::vector<int> firstSegment;
    std::vector<unsigned short> segmentsInBin;  // stored as shorts, counts up to 65535
    std::vector<int> firstPoint;
    std::vector<unsigned short> dx, dy;

    bool Read(const NcFile& f)
    {
        return f.Scalar("Bin_size_in_minutes", binMinutes) && f.Scalar("N_bins_in_360_longitude_range", binsLon) &&
               f.Scalar("N_bins_in_180_degree_latitude_range", binsLat) && f.Scalar("N_bins_in_file", bins) &&
               binMinutes > 0 && binsLon > 0 && bins == binsLon * binsLat &&
               f.Read("Id_of_first_segment_in_a_bin", firstSegment) && f.Read("N_segments_in_a_bin", segmentsInBin) &&
               f.Read("Id_of_first_point_in_a_segment", firstPoint) &&
               f.Read("Relative_longitude_from_SW_corner_of_bin", dx) &&
               f.Read("Relative_latitude_from_SW_corner_of_bin", dy) && firstSegment.size() == std::size_t(bins) &&
               segmentsInBin.size() == std::size_t(bins) && dx.size() == dy.size();
    }

    // Calls keep(segment) for each segment and adds those it keeps;
    // count(segment) gives a segment's number of points.
    template <typename Count, typename Keep>
    bool Collect(LineSet& out, Count count, Keep keep) const
    {
        const double size = binMinutes / 60.0;
        for (int b = 0; b < bins; ++b) {
            const double west = (b % binsLon) * size;
            const double south = 90.0 - (b / binsLon + 1) * size;
            const long long first = firstSegment[b];
            for (long long s = first; s < first + segmentsInBin[b]; ++s) {
                if (s < 0 || std::size_t(s) >= firstPoint.size())
                    return false;
                if (!keep(s))
                    continue;
                const long long p0 = firstPoint[s];
                const long long n = count(s);
                if (p0 < 0 || n < 0 || std::size_t(p0 + n) > dx.size())
                    return false;
                for (long long p = p0; p < p0 + n; ++p)
                    out.Add(float(west + dx[p] * size / 65535.0), float(south + dy[p] * size / 65535.0));
                out.Close();
            }
        }
        return true;
    }
};

}  // namespace

namespace {

// One bin's land as rings, from its segments. Every shore segment of every
// level has land on its left (land rings run anticlockwise, lakes clockwise),
// so the pieces that cross the bin join up with the bin's edge followed
// anticlockwise from where one leaves to where the next enters; the closed
// rings inside the bin are painted over those by level.
class BinAreas {
public:
    BinAreas(double west, double south, double size) : west_(west), south_(south), size_(size) {}

    // A piece entering at side `entry` and leaving at side `exit` (0 south,
    // 1 east, 2 north, 3 west), its points as fractions 0..65535 of the bin.
    void AddPiece(int entry, int exit, const unsigned short* dx, const unsigned short* dy, long long n)
    {
        Piece p;
        p.points.reserve(std::size_t(n));
        for (long long i = 0; i < n; ++i)
            p.points.emplace_back(dx[i], dy[i]);
        p.in = Around(entry, p.points.front());
        p.out = Around(exit, p.points.back());
        pieces_.push_back(std::move(p));
    }
    bool HasPieces() const { return !pieces_.empty(); }
    // A ring that lies inside the bin, as it stands.
    void AddRing(LineSet& set, const unsigned short* dx, const unsigned short* dy, long long n) const
    {
        for (long long p = 0; p < n; ++p)
            Add(set, dx[p], dy[p]);
        set.Close();
    }

    // Joins the pieces into rings of land (level 1's set: they are painted first).
    void Join(LineSet& land)
    {
        for (std::size_t first = 0; first < pieces_.size(); ++first) {
            if (pieces_[first].used)
                continue;
            std::size_t at = first;
            for (std::size_t guard = 0; guard <= pieces_.size(); ++guard) {
                Piece& p = pieces_[at];
                p.used = true;
                for (const auto& q : p.points)
                    Add(land, q.first, q.second);
                // The next entry anticlockwise along the edge from this exit.
                std::size_t next = first;
                double best = 5;
                for (std::size_t j = 0; j < pieces_.size(); ++j) {
                    if (pieces_[j].used && j != first)
                        continue;
                    double d = pieces_[j].in - p.out;
                    if (d < 0)
                        d += 4;
                    if (d < best) {
                        best = d;
                        next = j;
                    }
                }
                // The corners passed on the way (corner k at k along the edge).
                for (int k = int(std::floor(p.out)) + 1; k < p.out + best; ++k)
                    AddCorner(land, k % 4);
                if (next == first)
                    break;
                at = next;
            }
            land.Close();
        }
    }

    void AddSquare(LineSet& set) const
    {
        for (int k = 0; k < 4; ++k)
            AddCorner(set, k);
        set.Close();
    }

private:
    struct Piece {
        std::vector<std::pair<unsigned short, unsigned short>> points;
        double in = 0, out = 0;  // places on the edge, 0..4 anticlockwise from the south-west corner
        bool used = false;
    };

    static double Around(int side, const std::pair<unsigned short, unsigned short>& p)
    {
        const double x = p.first / 65535.0, y = p.second / 65535.0;
        switch (side) {
        case 0: return x;
        case 1: return 1 + y;
        case 2: return 2 + (1 - x);
        default: return std::fmod(3 + (1 - y), 4.0);
        }
    }
    void Add(LineSet& set, unsigned short x, unsigned short y) const
    {
        set.Add(float(west_ + x * size_ / 65535.0), float(south_ + y * size_ / 65535.0));
    }
    void AddCorner(LineSet& set, int k) const
    {
        static constexpr unsigned short kX[4] = {0, 65535, 65535, 0}, kY[4] = {0, 0, 65535, 65535};
        Add(set, kX[k], kY[k]);
    }

    double west_, south_, size_;
    std::vector<Piece> pieces_;
};

}  // namespace

bool ReadShores(const std::string& file, LineSet& out, ShoreAreas* areas)
{
    out = LineSet{};
    if (areas)
        *areas = ShoreAreas{};
    NcFile f(file);
    Binned binned;
    // points << 9 | level << 6 | side of the first point << 3 | side of the last
    std::vector<int> info;
    // Per bin the levels at its corners, three bits each.
    std::vector<unsigned short> corners;
    if (!f.Open() || !binned.Read(f) || !f.Read("Embedded_npts_levels_exit_entry_for_a_segment", info) ||
        info.size() != binned.firstPoint.size() || !f.Read("Embedded_node_levels_in_a_bin", corners) ||
        corners.size() != std::size_t(binned.bins))
        return false;
    auto level = [&](long long s) { return int((unsigned(info[s]) >> 6) & 7); };
    // Levels 5 and 6 are Antarctica's second outline (its grounding line).
    auto shore = [&](long long s) { return level(s) >= 1 && level(s) <= kShoreHierarchy; };
    bool ok = binned.Collect(out, [&](long long s) { return (unsigned(info[s]) >> 9); }, shore);
    if (ok && areas) {
        const double size = binned.binMinutes / 60.0;
        for (int b = 0; b < binned.bins && ok; ++b) {
            BinAreas bin((b % binned.binsLon) * size, 90.0 - (b / binned.binsLon + 1) * size, size);
            const long long first = binned.firstSegment[b];
            for (long long s = first; s < first + binned.segmentsInBin[b]; ++s) {
                if (!shore(s))
                    continue;
                const unsigned entry = (unsigned(info[s]) >> 3) & 7, exit = unsigned(info[s]) & 7;
                const long long p0 = binned.firstPoint[s], n = unsigned(info[s]) >> 9;
                if (p0 < 0 || n < 2 || std::size_t(p0 + n) > binned.dx.size()) {
                    ok = false;
                    break;
                }
                if (entry > 4 || exit > 4 || (entry == 4) != (exit == 4))
                    continue;  // not a shape the bin can be filled from
                if (entry == 4) {
                    bin.AddRing(areas->level[std::size_t(level(s) - 1)], &binned.dx[p0], &binned.dy[p0], n);
                } else {
                    bin.AddPiece(int(entry), int(exit), &binned.dx[p0], &binned.dy[p0], n);
                }
            }
            if (bin.HasPieces()) {
                bin.Join(areas->level[0]);
            } else {
                // No shore crosses the bin: it lies wholly at its corners' level
                // (the most common of the four, should one corner touch a shore).
                int count[8] = {};
                for (int k = 0; k < 4; ++k)
                    ++count[(corners[b] >> (3 * k)) & 7];
                const int whole = int(std::max_element(count, count + 8) - count);
                if (whole % 2 == 1 && whole <= kShoreHierarchy)
                    bin.AddSquare(areas->level[std::size_t(whole - 1)]);
            }
        }
    }
    if (!ok) {
        out = LineSet{};
        if (areas)
            *areas = ShoreAreas{};
    }
    return ok;
}

bool ReadBorders(const std::string& file, LineSet& out)
{
    out = LineSet{};
    NcFile f(file);
    Binned binned;
    std::vector<unsigned short> points, level;
    if (!f.Open() || !binned.Read(f) || !f.Read("N_points_for_a_segment", points) ||
        !f.Read("Hierarchial_level_of_a_segment", level) || points.size() != binned.firstPoint.size() ||
        level.size() != points.size())
        return false;
    const bool ok = binned.Collect(
        out, [&](long long s) { return points[s]; }, [&](long long s) { return level[s] == 1; });
    if (!ok)
        out = LineSet{};
    return ok;
}

bool ReadDcw(const std::string& file, float tolerance, Outlines& out, bool countries)
{
    out = Outlines{};
    NcFile f(file);
    int vars = 0;
    if (!f.Open() || nc_inq_nvars(f.Id(), &vars) != NC_NOERR)
        return false;
    std::vector<unsigned short> x, y;
    for (int v = 0; v < vars; ++v) {
        char name[NC_MAX_NAME + 1] = {};
        if (nc_inq_varname(f.Id(), v, name) != NC_NOERR)
            return false;
        // Each area is a pair <code>_lon, <code>_lat: two letters a country,
        // US or CA and more letters a state or province.
        const std::string n(name);
        const auto underscore = n.find('_');
        if (underscore == std::string::npos || n.substr(underscore) != "_lon")
            continue;
        const std::string code = n.substr(0, underscore);
        LineSet* target = nullptr;
        if (code.size() == 2) {
            if (!countries)
                continue;
            target = &out.countries;
        }
        else if (code.rfind("US", 0) == 0 || code.rfind("CA", 0) == 0)
            target = &out.states;
        else
            continue;
        int latVar = 0;
        const std::string latName = code + "_lat";
        double lonMin = 0, lonScale = 0, latMin = 0, latScale = 0;
        if (nc_inq_varid(f.Id(), latName.c_str(), &latVar) != NC_NOERR || !f.Attribute(v, "min", lonMin) ||
            !f.Attribute(v, "scale", lonScale) || !f.Attribute(latVar, "min", latMin) ||
            !f.Attribute(latVar, "scale", latScale) || lonScale <= 0 || latScale <= 0 || !f.Read(name, x) ||
            !f.Read(latName.c_str(), y) || x.size() != y.size())
            return false;
        // Values are offsets from the minimum in units of 1/scale degree;
        // A longitude of 65535 starts a new ring.
        LineSet rings;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i] == 65535) {
                rings.Close();
                continue;
            }
            // Longitudes stay as stored (0-360 for the west), so a ring across
            // the date line keeps a compact box.
            rings.Add(float(lonMin + x[i] / lonScale), float(latMin + y[i] / latScale));
        }
        rings.Close();
        const LineSet thin = tolerance > 0 ? Thinned(rings, tolerance) : rings;
        for (std::size_t l = 0; l < thin.Lines(); ++l) {
            for (std::uint32_t i = thin.start[l]; i < thin.start[l + 1]; ++i)
                target->Add(thin.lon[i], thin.lat[i]);
            target->Close();
        }
    }
    return true;
}

}  // namespace map
