/*
 * Keeps who last set each point; a refused proposal changes nothing.
 */
#include "calculator/points.h"

namespace calculator {

void Points::UserEdited(End end, PointSource how)
{
    State& s = state(end);
    s.source = how;
    s.held = true;
}

bool Points::Propose(End end, PointSource source)
{
    State& s = state(end);
    if (s.held && source != PointSource::MapClick)
        return false;
    s.source = source;
    // A map click over typed text ends the user's hold too.
    s.held = false;
    return true;
}

}  // namespace calculator
