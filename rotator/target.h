#pragma once
// The antenna's one target: the place it should point to now, or nothing
// while that is unknown. Every turn (the calculator's result, a station row,
// a rover cell, the logger) sets the target and then turns to it; a turn that
// waits (the logger's grid settling) acts only if the target it was meant for
// is still the target, so a station the operator has left is never turned to.
// What the rotator actually did reaches the one who asked, never the request.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace rotator {

struct Aim {
    double trueAzimuth = 0;
    QString fromLocator;  // where the azimuth was calculated from, "" when not said
    std::optional<double> elevation;  // for an az/el rotator; its window's box when not said
};

// turned: the rotator took the heading; otherwise `text` says why not.
using TurnReport = std::function<void(bool turned, const QString& text)>;

class Target {
public:
    // The target now; nothing while unknown.
    const std::optional<Aim>& Current() const { return aim_; }
    // Changes the target (or makes it unknown). Each change has a new ticket,
    // also a change back to an earlier heading.
    std::uint64_t Set(const std::optional<Aim>& aim);
    std::uint64_t Ticket() const { return ticket_; }

    // Turns to the target of `ticket` if it is still the target. False, with
    // nothing sent and nothing reported, when the target has changed since
    // or is unknown.
    bool TurnIfStill(std::uint64_t ticket, TurnReport report = {});

private:
    std::optional<Aim> aim_;
    std::uint64_t ticket_ = 0;
};

// The program's one antenna target.
Target& AntennaTarget();

}  // namespace rotator
