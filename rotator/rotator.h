#pragma once
// What the other windows know of the rotator: one window, opened from a menu,
// a request to turn the antenna to a true azimuth (by hand, or automatic and
// held back by a threshold), and a stop. Without a rotator
// every request ends as a line in the rotator window; the calculator never
// waits and never sees a box.
#include <QString>

#include <functional>
#include <optional>

namespace rotator {

class RotatorWindow;

// Created with the other windows and kept until the program ends.
void CreateWindow();
void DestroyWindow();
RotatorWindow* Window();

// Several rotators (see rotator/profile.h): profile 0 is Window(); each has
// a window of its own, created at start and kept until the program ends.
int ProfileCount();
RotatorWindow* ProfileWindow(int index);
void ShowProfile(int index);
// A new profile with a window of its own, shown; kept in the settings file.
RotatorWindow* AddProfile();
// Disconnects profile `index` (not the first) and removes its window and set-up;
// the profiles after it move up one place.
void RemoveProfile(int index);

void ShowWindow();
// Makes the azimuth the antenna's target (rotator/target.h), shows the
// window and turns to it (see RotatorWindow::TurnTo); `fromLocator`, when
// given, is where the azimuth was computed from.
// `report`, when given, is told once what the rotator did. `elevation`, when
// given, is where an az/el rotator raises the antenna.
void TurnAntenna(double trueAzimuth, const QString& fromLocator = QString(),
                 std::function<void(bool turned, const QString& text)> report = {},
                 std::optional<double> elevation = std::nullopt);
// An automatic turn (the logger's contact, its rotator packets): turns as
// TurnAntenna does, but only when the heading differs from where the antenna
// is going (or points) by more than the rotator's threshold (2° unless set),
// so the rotator is not nudged for every decode. `band` is the contact's
// band, such as "2m": the rotator whose profile lists it turns, or the first
// rotator when none does. True when it turned.
bool FollowAntenna(double trueAzimuth, const QString& fromLocator, const QString& band = QString(),
                   std::function<void(bool turned, const QString& text)> report = {});
// Sends every rotator's stop at once, from any window (Ctrl+Shift+T): turns
// not yet sent are dropped. Does not show a window.
void StopAntenna();
// Shows the window with a problem in its status line.
void ReportProblem(const QString& text);

// The long path's azimuth at home (the other way round the great circle):
// the short path's + 180°, in [0, 360).
double LongPath(double shortPathAzimuth);

// The azimuth at the end of a result text such as "314.8°" or
// "20.4 miles  314.8°" (the user's decimal separator); nothing when the text
// ends in no azimuth.
std::optional<double> AzimuthInText(const QString& text);

}  // namespace rotator
