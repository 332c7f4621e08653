#include "calculator/points.h"

namespace calculator {

QString EndName(End end) { return end == End::From ? QStringLiteral("the from-point") : QStringLiteral("the to-point"); }

QString SourceName(PointSource source)
{
    switch (source) {
    case PointSource::Start: return QStringLiteral("the start");
    case PointSource::Typed: return QStringLiteral("typed");
    case PointSource::Drop: return QStringLiteral("a drop");
    case PointSource::MapClick: return QStringLiteral("a map click");
    case PointSource::Gps: return QStringLiteral("the GPS");
    case PointSource::Logger: return QStringLiteral("the logger");
    case PointSource::HomeStation: return QStringLiteral("the home station");
    case PointSource::StationTable: return QStringLiteral("the station table");
    }
    return QString();
}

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
    s.held = false;
    return true;
}

}  // namespace calculator
