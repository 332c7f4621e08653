#pragma once
// The calculator's side of the "Sun and Moon" window: the home grid, the far
// end of the last result, and the rotator.
#include "astro/skyhost.h"

class QWidget;

namespace calculator {

class SkyHostWindow final : public astro::SkyHost {
public:
    std::optional<astro::NamedPlace> Home() const override;
    std::optional<astro::NamedPlace> ToPoint() const override;
    bool TurnAntenna(double trueAzimuth, double elevation, const QString& fromLocator) override;
};

// "Rover" > "Sun and Moon".
void ShowSunAndMoon(QWidget* calculator);

}  // namespace calculator
