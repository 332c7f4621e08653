#pragma once
// The line under the station table after "Calculate": how many stations, how
// many distinct 4-character grids they are in (the VHF contest multiplier),
// and the total and longest distance, in the unit the table was calculated in.
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_set>

namespace stations {

class TableSummary {
public:
    // One row of the table. A row with neither grid nor call is no station.
    // `usableGrid`: the grid decodes (its 4-character square is counted);
    // a grid that does not is counted as invalid. `distanceKm`: the distance
    // from the home grid when one was calculated.
    void Add(const QString& grid, bool usableGrid, const QString& call, std::optional<double> distanceKm);

    // "5 stations in 4 grids, total 820.4 miles, longest 216.6 miles (KD5JKL)";
    // invalid grids, when there are any, follow the grid count in brackets.
    QString Text(bool kilometres) const;

    int Stations() const { return stations_; }
    int Grids() const { return int(squares_.size()); }

private:
    int stations_ = 0;
    int invalid_ = 0;
    int distances_ = 0;
    double totalKm_ = 0;
    double longestKm_ = -1;
    QString longestName_;
    // The first four characters of each usable grid, upper case, one byte each.
    std::unordered_set<std::uint32_t> squares_;
};

}  // namespace stations
