#include "rotator/rotator.h"

#include "platform/numtext.h"
#include "platform/windowkeys.h"
#include "rotator/rotatorwindow.h"

namespace rotator {

namespace {
RotatorWindow* window = nullptr;

void ShowAndRaise()
{
    platform::ShowWindow(window);
}
}  // namespace

void CreateWindow()
{
    if (!window)
        window = new RotatorWindow;
}

void DestroyWindow()
{
    delete window;
    window = nullptr;
}

RotatorWindow* Window() { return window; }

void ShowWindow()
{
    if (window)
        ShowAndRaise();
}

void TurnAntenna(double trueAzimuth, const QString& fromLocator)
{
    if (!window)
        return;
    ShowAndRaise();
    window->TurnTo(trueAzimuth, fromLocator);
}

void ReportProblem(const QString& text)
{
    if (!window)
        return;
    ShowAndRaise();
    window->Report(text);
}

std::optional<double> AzimuthInText(const QString& text)
{
    QString tail = text.trimmed();
    if (!tail.endsWith(QChar(0x00B0)))
        return std::nullopt;
    tail.chop(1);
    // Result cells put two blanks between the distance and the azimuth.
    const int gap = tail.lastIndexOf(QLatin1Char(' '));
    if (gap >= 0)
        tail = tail.mid(gap + 1);
    double azimuth = 0;
    if (!platform::TryStrToFloat(tail, azimuth))
        return std::nullopt;
    return azimuth;
}

}  // namespace rotator
