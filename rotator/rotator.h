#pragma once
// What the other windows know of the rotator: one window, opened from a menu,
// and a request to turn the antenna to a true azimuth. Without a rotator
// every request ends as a line in the rotator window; the calculator never
// waits and never sees a box.
#include <QString>

#include <optional>

namespace rotator {

class RotatorWindow;

// Created with the other windows and kept until the program ends.
void CreateWindow();
void DestroyWindow();
RotatorWindow* Window();

void ShowWindow();
// Makes the azimuth the antenna's target (rotator/target.h), shows the
// window and turns to it (see RotatorWindow::TurnTo); `fromLocator`, when
// given, is where the azimuth was computed from.
void TurnAntenna(double trueAzimuth, const QString& fromLocator = QString());
// Shows the window with a problem in its status line.
void ReportProblem(const QString& text);

// The azimuth at the end of a result text such as "314.8°" or
// "20.4 miles  314.8°" (the user's decimal separator); nothing when the text
// ends in no azimuth.
std::optional<double> AzimuthInText(const QString& text);

}  // namespace rotator
