#include "stations/summary.h"

#include "calculator/resulttexts.h"
#include "platform/numtext.h"

namespace stations {

namespace {

QString Count(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

QString Distance(double km, bool kilometres)
{
    return kilometres ? platform::FloatToFixed(km, 1) + QStringLiteral(" km")
                      : platform::FloatToFixed(km * geo::kMilesPerKm, 1) + QStringLiteral(" miles");
}

}  // namespace

void TableSummary::Add(const QString& grid, bool usableGrid, const QString& call, std::optional<double> distanceKm)
{
    const QString name = call.trimmed();
    if (grid.trimmed().isEmpty() && name.isEmpty())
        return;
    ++stations_;
    if (usableGrid && grid.size() >= 4) {
        // A usable grid is plain ASCII letters and digits.
        std::uint32_t square = 0;
        for (int i = 0; i < 4; ++i)
            square = square << 8 | (grid[i].toUpper().unicode() & 0xff);
        squares_.insert(square);
    } else if (!grid.trimmed().isEmpty()) {
        ++invalid_;
    }
    if (!distanceKm)
        return;
    ++distances_;
    totalKm_ += *distanceKm;
    if (*distanceKm > longestKm_) {
        longestKm_ = *distanceKm;
        longestName_ = name.isEmpty() ? grid.trimmed() : name;
    }
}

QString TableSummary::Text(bool kilometres) const
{
    if (stations_ == 0)
        return QStringLiteral("No stations");
    QString text = Count(stations_, "station", "stations") + QStringLiteral(" in ") + Count(Grids(), "grid", "grids");
    if (invalid_ > 0)
        text += QStringLiteral(" (") + Count(invalid_, "invalid grid", "invalid grids") + QLatin1Char(')');
    if (distances_ == 0)
        return text + QStringLiteral(", no distances");
    return text + QStringLiteral(", total ") + Distance(totalKm_, kilometres) + QStringLiteral(", longest ") +
           Distance(longestKm_, kilometres) + QStringLiteral(" (") + longestName_ + QLatin1Char(')');
}

}  // namespace stations
