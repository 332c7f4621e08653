/*
 * Ties each change of aim to a counter, so that a turn which had to wait is carried out only while
 * the aim it was meant for still stands.
 */
#include "rotator/target.h"

#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"

namespace rotator {

std::uint64_t Target::Set(const std::optional<Aim>& aim)
{
    aim_ = aim;
    return ++ticket_;
}

bool Target::TurnIfStill(std::uint64_t ticket, TurnReport report)
{
    if (ticket != ticket_ || !aim_)
        return false;
    RotatorWindow* window = Window();
    if (!window) {
        // Still true: the ticket held, and the failure goes to `report`.
        if (report)
            report(false, QStringLiteral("There is no rotator window."));
        return true;
    }
    ShowWindow();
    window->TurnTo(aim_->trueAzimuth, aim_->fromLocator, std::move(report), aim_->elevation);
    return true;
}

Target& AntennaTarget()
{
    static Target target;
    return target;
}

}  // namespace rotator
