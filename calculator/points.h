#pragma once
// The calculator's two points: for each, who set what its boxes show, and
// whether it is the user's. The texts themselves are those of the boxes of
// the current mode (the locator box in grid mode, the latitude and longitude
// boxes in the other), so every action reads exactly what is on screen.
//
// Outside sources (the GPS, the logger, the station table, the home-station
// window) only propose a point; the record decides. (The rover matrix runs
// its cells through the boxes only while it covers them, and puts back what
// they held when it hides.) A point
// the user has typed in or dropped onto since the last calculation belongs
// to the user, in either mode and whether or not its box still has the
// keyboard focus, until Enter, a calculation or Escape releases it. A map
// click is the user's own choice and always goes in.
#include <QString>

#include <array>

namespace calculator {

enum class End { From, To };

enum class PointSource { Start, Typed, Drop, MapClick, Gps, Logger, HomeStation, StationTable };

class Points {
public:
    PointSource Source(End end) const { return state(end).source; }
    // Typed in or dropped onto since the last calculation.
    bool HeldByUser(End end) const { return state(end).held; }

    // The user changed a box of this point (typing, pasting, a drop).
    void UserEdited(End end, PointSource how = PointSource::Typed);
    // Enter, a calculation the user asked for, or Escape in one of its boxes.
    void Release(End end) { state(end).held = false; }
    void ReleaseBoth()
    {
        Release(End::From);
        Release(End::To);
    }

    // Whether `source` may write the point now; when it may, the point is
    // recorded as set by it.
    bool Propose(End end, PointSource source);

private:
    struct State {
        PointSource source = PointSource::Start;
        bool held = false;
    };
    State& state(End end) { return ends_[end == End::From ? 0 : 1]; }
    const State& state(End end) const { return ends_[end == End::From ? 0 : 1]; }
    std::array<State, 2> ends_;
};

}  // namespace calculator
