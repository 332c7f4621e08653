#pragma once
// What a logger's messages may change in the rest of the program: the
// calculator's to-grid box and its grid-to-grid calculation, the station
// table's call column (looked up, and appended to as the log import makes
// rows), the current result and the antenna. The logger module never
// includes the calculator; the calculator implements this.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace logger {

class LoggerHost {
public:
    virtual ~LoggerHost() = default;

    // Puts the locator into the to-grid box and calculates grid to grid from
    // the from-box. False when nothing was calculated: the user is typing in
    // the to-grid box (it is left alone) or a box holds no usable locator.
    virtual bool CalculateToGrid(const QString& locator) = 0;
    // The grid of the station table's first row whose call column holds
    // `call` (case ignored); "" when there is none.
    virtual QString GridOfCall(const QString& call) const = 0;
    // The azimuth of the current result, when there is one and it is current
    // (a failed calculation leaves none).
    virtual std::optional<double> CurrentAzimuth() const = 0;
    // The to-locator of the current result, "" without one.
    virtual QString CurrentTarget() const = 0;
    // Makes a true azimuth the antenna's one target (nothing: the place to
    // point to is unknown now); a turn still waiting for an earlier target is
    // then never made. Answers the new target's ticket.
    virtual std::uint64_t AimAntenna(std::optional<double> trueAzimuth) = 0;
    // Turns the antenna to the target of `ticket` if it is still the target;
    // false (nothing sent) when it is not. The rotator that serves `band` (a
    // band name or a frequency in MHz; "" for the first rotator) turns, and
    // only when the target lies beyond its threshold from where the antenna
    // is going or points, so a rotator is not nudged for every decode.
    // `report` is told once what the rotator did: turned, or not and why.
    virtual bool TurnAntenna(std::uint64_t ticket, const QString& band,
                             std::function<void(bool turned, const QString& why)> report) = 0;
    // Stops the antenna where it is.
    virtual void StopAntenna() = 0;
    // The antenna's true heading as last read, when a rotator is connected.
    virtual std::optional<double> AntennaHeading() const = 0;
    // Adds a logged contact to the station table as the log import makes its
    // rows, merged with a row of the same call and grid. Empty when it was
    // taken, else why it makes no row ("no grid", "grid \"EM1\" is no
    // locator", "the station window is not open"...).
    virtual QString AddLoggedContact(const QString& call, const QString& grid, const QString& band) = 0;
};

}  // namespace logger
