#include "rotator/rotator.h"

#include "platform/numtext.h"
#include "platform/settings.h"
#include "platform/windowkeys.h"
#include "rotator/profile.h"
#include "rotator/rotatorwindow.h"
#include "rotator/target.h"

#include <QList>
#include <QSettings>
#include <QVariant>

#include <algorithm>

namespace rotator {

namespace {
// Profile 0 first; all live from CreateWindow to DestroyWindow.
QList<RotatorWindow*> windows;
RotatorWindow* window = nullptr;

const QString kProfileCount = QStringLiteral("rotator/profiles");

void ShowAndRaise()
{
    platform::ShowWindow(window);
}

QString DegreesText(std::optional<double> value)
{
    return value ? platform::DegreesText(*value) : QStringLiteral("---");
}

// The first rotator's list: each rotator's name, bands and heading.
void ShowRotators()
{
    if (!window)
        return;
    QStringList lines;
    for (const RotatorWindow* w : windows) {
        const QStringList bands = w->Bands();
        lines << QStringLiteral("%1%2: %3")
                     .arg(w->ProfileName(),
                          bands.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(bands.join(QStringLiteral(", "))),
                          DegreesText(w->Heading()));
    }
    window->ShowRotators(lines);
}

RotatorWindow* Create(int profile)
{
    auto* w = new RotatorWindow(profile);
    windows << w;
    QObject::connect(w, &RotatorWindow::Changed, w, [] { ShowRotators(); });
    return w;
}
}  // namespace

void CreateWindow()
{
    if (!window) {
        window = Create(0);
        const int count = std::clamp(platform::ProgramSettings().value(kProfileCount, 1).toInt(), 1, 32);
        for (int i = 1; i < count; ++i)
            Create(i);
        ShowRotators();
    }
    platform::SetProgramKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), [] { StopAntenna(); });
}

void DestroyWindow()
{
    platform::SetProgramKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), nullptr);
    window = nullptr;
    const QList<RotatorWindow*> all = windows;
    windows.clear();
    qDeleteAll(all);
}

RotatorWindow* Window() { return window; }

int ProfileCount() { return int(windows.size()); }

RotatorWindow* ProfileWindow(int index) { return windows.value(index); }

void ShowProfile(int index)
{
    if (RotatorWindow* w = ProfileWindow(index))
        platform::ShowWindow(w);
}

RotatorWindow* AddProfile()
{
    if (!window)
        return nullptr;
    RotatorWindow* w = Create(int(windows.size()));
    platform::ProgramSettings().setValue(kProfileCount, int(windows.size()));
    ShowRotators();
    ShowProfile(int(windows.size()) - 1);
    return w;
}

namespace {
// Moves every key of one settings group to another, emptied first.
void MoveGroup(const QString& from, const QString& to)
{
    QSettings settings = platform::ProgramSettings();
    settings.remove(to);
    settings.beginGroup(from);
    QList<QPair<QString, QVariant>> values;
    for (const QString& key : settings.allKeys())
        values.append({key, settings.value(key)});
    settings.endGroup();
    for (const auto& [key, value] : values)
        settings.setValue(to + QLatin1Char('/') + key, value);
    settings.remove(from);
}
}  // namespace

void RemoveProfile(int index)
{
    if (index <= 0 || index >= windows.size())
        return;
    // Its destructor closes the rotator and keeps the window's place in its
    // group, which goes next.
    delete windows.takeAt(index);
    for (int i = index; i < windows.size(); ++i) {
        MoveGroup(ProfileGroup(i + 1), ProfileGroup(i));
        windows[i]->Renumber(i);
    }
    platform::ProgramSettings().remove(ProfileGroup(int(windows.size())));
    platform::ProgramSettings().setValue(kProfileCount, int(windows.size()));
    ShowRotators();
}

void ShowWindow()
{
    if (window)
        ShowAndRaise();
}

void TurnAntenna(double trueAzimuth, const QString& fromLocator, TurnReport report, std::optional<double> elevation)
{
    Target& target = AntennaTarget();
    target.TurnIfStill(target.Set(Aim{trueAzimuth, fromLocator, elevation}), std::move(report));
}

bool FollowAntenna(double trueAzimuth, const QString& fromLocator, const QString& band, TurnReport report)
{
    if (!window) {
        if (report)
            report(false, QStringLiteral("There is no rotator window."));
        return false;
    }
    QList<QStringList> bands;
    for (const RotatorWindow* w : windows)
        bands << w->Bands();
    const int profile = ProfileForBand(bands, band);
    return windows[profile >= 0 ? profile : 0]->Follow(trueAzimuth, fromLocator, std::move(report));
}

void StopAntenna()
{
    // The first always answers (it says when nothing is connected); the
    // others only when they have a rotator to stop.
    for (RotatorWindow* w : windows)
        if (w == window || w->IsConnected())
            w->Stop();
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
