#pragma once
// Several rotators, one profile each (2 m on one rotctld, 70 cm on another):
// a profile is a Rotator window of its own with its own set-up in the
// settings file (model and port, offset, limits, park, threshold, name and
// the bands it serves). The first profile is the rotator every turn without
// a band goes to. Plain functions: which group a profile keeps, and which
// profile serves a band.
#include <QList>
#include <QString>
#include <QStringList>

namespace rotator {

// The settings group of profile `index`: "rotator" for the first (the set-up
// kept before there were several), then "rotator2", "rotator3", ...
QString ProfileGroup(int index);

// The bands a profile's "Bands" box lists, such as "2m, 70cm" or "6m 4m",
// each as BandKey gives it; blanks, commas and semicolons separate them.
QStringList BandList(const QString& text);

// A band as loggers and users write it, as its ADIF name ("2m", "70cm"):
// "2M", "70 cm" and "2 meters" as they stand, a frequency by the band it
// lies in ("144" or "144.300" in MHz as contest loggers send it, "432 MHz",
// "1.2 GHz"; a frequency outside the bands gives ""). Anything else in lower
// case without blanks.
QString BandKey(const QString& band);

// The profile serving `band`: the first whose list holds it; -1 when none
// does or the band is empty (the turn then goes to the first profile).
int ProfileForBand(const QList<QStringList>& bandsOfEachProfile, const QString& band);

}  // namespace rotator
