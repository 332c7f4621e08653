#pragma once
// What the windows show of the contest's own scoring: the operator's choice
// to see the IARU Region 1 points beside the exact kilometres (one setting
// in the program's settings file, one checkable menu entry per window, kept
// in step), the texts, and the check of an EDI log's claimed points. The
// rule itself is contest/region1.h.
#include "platform/settings.h"

#include <QString>

class QAction;
class QWidget;

namespace contest {

class PointsChoice : public platform::SettingChoice {
public:
    static PointsChoice& Instance();

private:
    PointsChoice();
};

inline bool PointsShown() { return PointsChoice::Instance().Shown(); }

// "Contest points (IARU R1)", checkable, following the choice.
QAction* NewPointsAction(QObject* parent);
// "Check contest points of an EDI log...": asks for the file, shows the report.
QAction* NewEdiCheckAction(QWidget* parent);

// "638 pts", put between a result's distance and its azimuth.
QString PointsText(long points);
// A result cell's text with the points put in when the choice is on:
// "32.8 km. 33 pts  314.8°" (the azimuth stays last, where the rotator reads it).
QString WithPoints(const QString& distance, const QString& azimuth, double lat1, double lon1, double lat2,
                   double lon2);
// The same between two locators (as the calculator decodes them).
QString WithPoints(const QString& distance, const QString& azimuth, const QString& from, const QString& to);
// "IARU R1: 32 km, 33 points" between two locators; empty when either is none.
QString Region1Text(const QString& from, const QString& to);

// The report of an EDI file's check (the file's bytes); the log's errors are
// thrown as they are (logs::LogError).
QString EdiCheckReport(const QByteArray& bytes);

}  // namespace contest
