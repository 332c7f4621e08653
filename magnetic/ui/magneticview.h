#pragma once
// What the windows show of the magnetic declination: the operator's choice
// to see magnetic bearings beside the true ones (one setting in the
// program's settings file, one checkable menu entry per window, kept in
// step), the program's model, and the "mag" texts. The model itself is
// magnetic/declination.h.
#include "platform/settings.h"

#include <QLabel>
#include <QString>

class QAction;

namespace magnetic {

class Model;

class MagneticChoice : public platform::SettingChoice {
public:
    static MagneticChoice& Instance();

private:
    MagneticChoice();
};

inline bool BearingsShown() { return MagneticChoice::Instance().Shown(); }

// "Magnetic bearings", checkable, following the choice.
QAction* NewMagneticAction(QObject* parent);

// The model installed with the program (read once); nothing, and the reason
// in `why`, when its files are missing or damaged.
const Model* ProgramModel(QString* why = nullptr);

// The seconds since 1970 the texts are made for; the clock unless a test set it.
double Now();
void SetClockForTests(double unixSeconds);  // NaN: the clock again

// The magnetic bearings of a result: "mag 300.1° / 120.4°" (the azimuth at
// the first point, the reciprocal at the second, each with the declination
// there), with "!" after it near a magnetic pole; `detail` gets the long
// form: the declinations, and the warning or the reason there is none
// ("2031.042 is outside the World Magnetic Model 2025's validity ...").
QString BearingsText(double lat1, double lon1, double azimuth, double lat2, double lon2, double reciprocal,
                     QString* detail);

// A result cell's text with "mag 300.1°" put before its azimuth (which stays
// last, where the rotator reads it) when the choice is on and the model has
// an answer for today at (lat, lon); unchanged otherwise.
QString WithMagnetic(const QString& cell, double latitude, double longitude, double trueAzimuth);
// The same at a locator's centre; unchanged for a text that is no locator.
QString WithMagnetic(const QString& cell, const QString& locator, double trueAzimuth);

// The calculator's line of magnetic bearings, under its results: empty and
// hidden unless the choice is on; the long form in its tooltip.
class MagneticLine : public QLabel {
public:
    explicit MagneticLine(QWidget* parent);
    struct Bearings {
        double lat1, lon1, azimuth, lat2, lon2, reciprocal;
    };
    // The result to show (nothing: none), and whether it is current (a stale
    // one is greyed, as the results are).
    void Show(const Bearings* bearings, bool current);
};

}  // namespace magnetic
