#include "rotator/rotator.h"

#include "platform/numtext.h"
#include "platform/windowkeys.h"
#include "rotator/rotatorwindow.h"

namespace rotator {

namespace {
RotatorWindow* window = nullptr;

void ShowAndRaise()
{
    window->show();
    window->raise();
}
}  // namespace

void CreateWindow()
{
    if (!window)
        window = new RotatorWindow;
    platform::SetProgramKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), [] { StopAntenna(); });
}

void DestroyWindow()
{
    platform::SetProgramKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), nullptr);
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

bool FollowAntenna(double trueAzimuth, const QString& fromLocator, const QString& band)
{
    Q_UNUSED(band);
    return window && window->Follow(trueAzimuth, fromLocator);
}

void StopAntenna()
{
    if (window)
        window->Stop();
}

void ReportProblem(const QString& text)
{
    if (!window)
        return;
    ShowAndRaise();
    window->Report(text);
}

double LongPath(double shortPathAzimuth) { return Normalized(shortPathAzimuth + 180.0); }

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
