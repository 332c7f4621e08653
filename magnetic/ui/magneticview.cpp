/*
 * Builds the texts that show magnetic bearings beside true ones, and the label that displays them.
 * The texts share one lazily loaded model from ProgramModel and take their date from Now, which a
 * test can fix. BearingsText explains a failure in words, while WithMagnetic hands its cell back
 * unchanged, so a table never shows an error. BearingsText does not look at the user's choice;
 * MagneticLine and WithMagnetic check it themselves.
 */
#include "magnetic/ui/magneticview.h"

#include "geo/locator.h"
#include "magnetic/declination.h"
#include "platform/numtext.h"
#include "platform/settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>

#include <cmath>
#include <memory>

namespace magnetic {

namespace {

using platform::DegreesText;

const QString kKey = QStringLiteral("magnetic/showBearings");
// NaN means no test time is set, so Now reads the system clock.
double testClock = NAN;

// "12.3° E" / "4.1° W"
QString DeclinationText(double d)
{
    return platform::FloatToFixed(std::fabs(d), 1) + (d < 0 ? QStringLiteral("° W") : QStringLiteral("° E"));
}

QString ZoneText(Zone zone)
{
    switch (zone) {
    case Zone::Blackout:
        return QStringLiteral("Too near a magnetic pole: the horizontal field is under 2000 nT and a compass is "
                              "unreliable there.");
    case Zone::Caution:
        return QStringLiteral("Near a magnetic pole: the horizontal field is under 6000 nT; use the compass with "
                              "caution.");
    case Zone::Normal:
        break;
    }
    return {};
}

}  // namespace

MagneticChoice& MagneticChoice::Instance()
{
    // Built on first use and shared by all callers, so every window's action works on the same
    // choice.
    static MagneticChoice choice;
    return choice;
}

MagneticChoice::MagneticChoice() : SettingChoice(kKey) {}

QAction* NewMagneticAction(QObject* parent)
{
    return MagneticChoice::Instance().NewAction(
        QStringLiteral("&Magnetic bearings"), QStringLiteral("MagneticBearings1"),
        QStringLiteral("Show the magnetic azimuths (World Magnetic Model 2025), labelled \"mag\", beside the true ones"),
        parent);
}

const Model* ProgramModel(QString* why)
{
    static std::unique_ptr<Model> model;
    static QString problem;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failure is final for this run: later calls return null with
        // the stored reason and do not touch the disk again. The application object must exist by
        // the first call, because Qt derives the program's folder from it.
        tried = true;
        try {
            const std::string folder = ModelFolder(QCoreApplication::applicationDirPath().toStdString());
            if (folder.empty())
                throw MagneticError("The magnetic model's files (wmm2025.wmm) are not installed with the program.");
            model = std::make_unique<Model>(folder);
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
    }
    // The reason is written only on failure; with a model loaded, the caller's string keeps what
    // it held.
    if (!model && why)
        *why = problem;
    // The static keeps ownership, so callers must not delete the pointer.
    return model.get();
}

double Now()
{
    return std::isnan(testClock) ? double(QDateTime::currentSecsSinceEpoch()) : testClock;
}

void SetClockForTests(double unixSeconds) { testClock = unixSeconds; }

QString BearingsText(double lat1, double lon1, double azimuth, double lat2, double lon2, double reciprocal,
                     QString* detail)
{
    QString why;
    const Model* model = ProgramModel(&why);
    if (!model) {
        if (detail)
            *detail = why;
        return QStringLiteral("mag: no model");
    }
    // Taken once, so both points are evaluated for the same moment.
    const double year = DecimalYear(Now());
    try {
        // Each end needs its own declination, since it changes from place to place. At throws for
        // a date outside the model's years, before any detail has been written, and the handler
        // below then fills it with the reason.
        const Declination here = model->At(lat1, lon1, year);
        const Declination there = model->At(lat2, lon2, year);
        const bool warn = here.zone != Zone::Normal || there.zone != Zone::Normal;
        if (detail) {
            *detail = QStringLiteral("Magnetic azimuth %1 (declination %2 at the first point), reciprocal %3 "
                                     "(declination %4 at the second), World Magnetic Model 2025 for %5.")
                          .arg(DegreesText(MagneticAzimuth(azimuth, here.degrees)), DeclinationText(here.degrees),
                               DegreesText(MagneticAzimuth(reciprocal, there.degrees)), DeclinationText(there.degrees),
                               platform::FloatToFixed(year, 2));
            for (const Zone zone : {here.zone, there.zone})
                if (zone != Zone::Normal) {
                    *detail += QLatin1Char(' ') + ZoneText(zone);
                    break;
                }
        }
        return QStringLiteral("mag %1 / %2%3")
            .arg(DegreesText(MagneticAzimuth(azimuth, here.degrees)),
                 DegreesText(MagneticAzimuth(reciprocal, there.degrees)),
                 warn ? QStringLiteral(" !") : QString());
    } catch (const MagneticError& e) {
        if (detail)
            *detail = QString::fromUtf8(e.what());
        return QStringLiteral("mag: not for this date");
    }
}

QString WithMagnetic(const QString& cell, double latitude, double longitude, double trueAzimuth)
{
    if (!BearingsShown())
        return cell;
    const Model* model = ProgramModel();
    if (!model)
        return cell;
    // The last double space is taken as the border before the true azimuth. "9000 km  300.1°" at a
    // declination of 12.0° E becomes "9000 km  mag 288.1°  300.1°". A cell without such a gap has
    // no known place for the insertion and is left alone.
    const int gap = cell.lastIndexOf(QStringLiteral("  "));
    if (gap < 0)
        return cell;
    try {
        const Declination d = model->At(latitude, longitude, DecimalYear(Now()));
        // The right-hand part starts at the gap itself, so the true azimuth keeps its two spaces
        // and stays last. Only the blackout zone is marked here, whereas BearingsText marks
        // caution as well.
        return cell.left(gap) + QStringLiteral("  mag ") + DegreesText(MagneticAzimuth(trueAzimuth, d.degrees)) +
               (d.zone == Zone::Blackout ? QStringLiteral("!") : QString()) + cell.mid(gap);
    } catch (const MagneticError&) {
        return cell;
    }
}

QString WithMagnetic(const QString& cell, const QString& locator, double trueAzimuth)
{
    const geo::CheckedGrid grid = geo::CheckGrid(locator.toStdString());
    // An invalid locator is turned away before it is converted to coordinates.
    if (grid.invalid || !BearingsShown())
        return cell;
    const geo::GridPoint p = geo::GridToLatLon(grid.locator);
    // The grid point counts longitude positive to the west and the model positive to the east,
    // hence the minus sign.
    return WithMagnetic(cell, p.latitude, -p.westLongitude, trueAzimuth);
}

MagneticLine::MagneticLine(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("MagneticLine1"));
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until Show is given a result while the choice is on.
    hide();
}

void MagneticLine::Show(const Bearings* b, bool current)
{
    if (!BearingsShown() || !b) {
        // Text and tooltip are emptied too, so no earlier result lingers in the hidden label.
        clear();
        setToolTip(QString());
        hide();
        return;
    }
    QString detail;
    setText(BearingsText(b->lat1, b->lon1, b->azimuth, b->lat2, b->lon2, b->reciprocal, &detail));
    setToolTip(detail);
    // A stale result stays readable but is drawn greyed, as a disabled label.
    setEnabled(current);
    // The text's length varies between bearings and failure messages, so the label is refitted
    // after each change.
    adjustSize();
    show();
}

}  // namespace magnetic
