#include "astro/ui/sunmoonwindow.h"

#include "platform/messages.h"
#include "platform/numtext.h"
#include "platform/settings.h"
#include "platform/windowkeys.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace astro {

namespace {

using platform::DegreesText;

QPointer<SunMoonWindow> window;

const QString kIntervalKey = QStringLiteral("sunmoon/followMinutes");
const QString kGeometryKey = QStringLiteral("sunmoon/geometry");

QString Position(const Horizontal& h)
{
    return QStringLiteral("azimuth %1, elevation %2%3")
        .arg(DegreesText(h.azimuth), DegreesText(h.elevation),
             h.elevation < 0 ? QStringLiteral(" (below the horizon)") : QString());
}

// A moment in UTC; shown to the minute, it is rounded to the nearest one.
QString Utc(double unixSeconds, const QString& format = QStringLiteral("HH:mm"))
{
    if (!format.contains(QLatin1String("ss")))
        unixSeconds += 30;
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(unixSeconds)), Qt::UTC).toString(format);
}

QLabel* NewLine(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

}  // namespace

SunMoonWindow::SunMoonWindow(SkyHost& host, QWidget* parent) : QWidget(parent, Qt::Window), host_(host)
{
    setObjectName(QStringLiteral("SunMoonWindow"));
    setWindowTitle(QStringLiteral("Sun and Moon"));
    setAttribute(Qt::WA_QuitOnClose, false);

    NowBox = new QCheckBox(QStringLiteral("&Now"), this);
    NowBox->setObjectName(QStringLiteral("NowBox"));
    NowBox->setChecked(true);
    MomentEdit = new QDateTimeEdit(this);
    MomentEdit->setObjectName(QStringLiteral("MomentEdit"));
    MomentEdit->setTimeSpec(Qt::UTC);
    MomentEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    MomentEdit->setDateTime(QDateTime::currentDateTimeUtc());
    MomentEdit->setEnabled(false);
    auto* when = new QHBoxLayout;
    when->addWidget(NowBox);
    when->addWidget(MomentEdit, 1);

    HomeSunLabel = NewLine(this, "HomeSunLabel");
    HomeMoonLabel = NewLine(this, "HomeMoonLabel");
    ToSunLabel = NewLine(this, "ToSunLabel");
    ToMoonLabel = NewLine(this, "ToMoonLabel");
    SunDayLabel = NewLine(this, "SunDayLabel");
    MoonWindowLabel = NewLine(this, "MoonWindowLabel");
    auto* lines = new QFormLayout;
    lines->addRow(QStringLiteral("Sun from home:"), HomeSunLabel);
    lines->addRow(QStringLiteral("Moon from home:"), HomeMoonLabel);
    lines->addRow(QStringLiteral("Sun at the to-point:"), ToSunLabel);
    lines->addRow(QStringLiteral("Moon at the to-point:"), ToMoonLabel);
    lines->addRow(QStringLiteral("Sun at home:"), SunDayLabel);
    lines->addRow(QStringLiteral("Moon at both ends:"), MoonWindowLabel);

    SunButton = new QPushButton(QStringLiteral("Point at the &sun"), this);
    SunButton->setObjectName(QStringLiteral("SunButton"));
    SunButton->setToolTip(QStringLiteral("Turn the antenna to the sun's azimuth from home, to check its north"));
    MoonButton = new QPushButton(QStringLiteral("Point at the &moon"), this);
    MoonButton->setObjectName(QStringLiteral("MoonButton"));
    FollowBox = new QCheckBox(QStringLiteral("&Follow the moon every"), this);
    FollowBox->setObjectName(QStringLiteral("FollowBox"));
    IntervalBox = new QSpinBox(this);
    IntervalBox->setObjectName(QStringLiteral("IntervalBox"));
    IntervalBox->setRange(1, 60);
    IntervalBox->setSuffix(QStringLiteral(" min"));
    IntervalBox->setValue(platform::ProgramSettings().value(kIntervalKey, 2).toInt());
    auto* antenna = new QHBoxLayout;
    antenna->addWidget(SunButton);
    antenna->addWidget(MoonButton);
    antenna->addWidget(FollowBox);
    antenna->addWidget(IntervalBox);
    antenna->addStretch(1);

    StatusLabel = NewLine(this, "StatusLabel");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(when);
    layout->addLayout(lines);
    layout->addLayout(antenna);
    layout->addWidget(StatusLabel);
    layout->addStretch(1);

    clock_ = new QTimer(this);
    clock_->setInterval(10000);
    connect(clock_, &QTimer::timeout, this, platform::Guarded([this] { Refresh(); }));
    follow_ = new QTimer(this);
    connect(follow_, &QTimer::timeout, this, platform::Guarded([this] { Turn(false); }));

    connect(NowBox, &QCheckBox::toggled, this, platform::Guarded([this] {
                MomentEdit->setEnabled(!NowBox->isChecked());
                if (NowBox->isChecked())
                    MomentEdit->setDateTime(QDateTime::currentDateTimeUtc());
                Refresh();
            }));
    connect(MomentEdit, &QDateTimeEdit::dateTimeChanged, this, platform::Guarded([this] {
                if (!NowBox->isChecked())
                    Refresh();
            }));
    connect(SunButton, &QPushButton::clicked, this, platform::Guarded([this] { PointAtSun(); }));
    connect(MoonButton, &QPushButton::clicked, this, platform::Guarded([this] { PointAtMoon(); }));
    connect(FollowBox, &QCheckBox::toggled, this, platform::Guarded([this] { FollowChanged(); }));
    connect(IntervalBox, &QSpinBox::valueChanged, this, platform::Guarded([this] {
                platform::ProgramSettings().setValue(kIntervalKey, IntervalBox->value());
                FollowChanged();
            }));
    resize(600, 260);
    restoreGeometry(platform::ProgramSettings().value(kGeometryKey).toByteArray());
}

double SunMoonWindow::Moment() const
{
    return NowBox->isChecked() ? double(QDateTime::currentSecsSinceEpoch())
                               : double(MomentEdit->dateTime().toSecsSinceEpoch());
}

void SunMoonWindow::Refresh()
{
    const double t = Moment();
    const std::optional<NamedPlace> home = host_.Home();
    const std::optional<NamedPlace> to = host_.ToPoint();
    const QString noHome = QStringLiteral("No home grid (Configure QTH).");
    const QString noTo = QStringLiteral("No to-point yet (calculate one).");
    if (home) {
        HomeSunLabel->setText(home->locator + QStringLiteral(": ") + Position(SunAt(home->place, t)));
        HomeMoonLabel->setText(home->locator + QStringLiteral(": ") + Position(MoonAt(home->place, t)));
        const SunDay day = SunRiseSet(home->place, t);
        const auto when = [](const std::optional<double>& t) {
            return t ? Utc(*t, QStringLiteral("MM-dd HH:mm")) : QStringLiteral("none");
        };
        if (day.rise || day.set)
            SunDayLabel->setText(QStringLiteral("sunrise %1, sunset %2 UTC").arg(when(day.rise), when(day.set)));
        else
            SunDayLabel->setText(day.alwaysUp ? QStringLiteral("the sun does not set that day")
                                              : QStringLiteral("the sun does not rise that day"));
    } else {
        for (QLabel* label : {HomeSunLabel, HomeMoonLabel, SunDayLabel})
            label->setText(noHome);
    }
    if (to) {
        ToSunLabel->setText(to->locator + QStringLiteral(": ") + Position(SunAt(to->place, t)));
        ToMoonLabel->setText(to->locator + QStringLiteral(": ") + Position(MoonAt(to->place, t)));
    } else {
        ToSunLabel->setText(noTo);
        ToMoonLabel->setText(noTo);
    }
    if (home && to) {
        QStringList spans;
        for (const Window& w : MutualMoonWindows(home->place, to->place, t, 24))
            spans << Utc(w.start, QStringLiteral("MM-dd HH:mm")) + QStringLiteral(" to ") +
                         Utc(w.end, QStringLiteral("MM-dd HH:mm"));
        MoonWindowLabel->setText(spans.isEmpty() ? QStringLiteral("no common window in the next 24 hours")
                                                 : spans.join(QStringLiteral(", ")) +
                                                       QStringLiteral(" UTC (the next 24 hours)"));
    } else {
        MoonWindowLabel->setText(home ? noTo : noHome);
    }
}

void SunMoonWindow::Turn(bool sun)
{
    const std::optional<NamedPlace> home = host_.Home();
    if (!home) {
        StatusLabel->setText(QStringLiteral("No home grid to turn from (Configure QTH)."));
        return;
    }
    // The antenna turns now, whatever moment the lines show.
    const double now = double(QDateTime::currentSecsSinceEpoch());
    const Horizontal h = sun ? SunAt(home->place, now) : MoonAt(home->place, now);
    const QString body = sun ? QStringLiteral("sun") : QStringLiteral("moon");
    if (h.elevation < 0) {
        StatusLabel->setText(QStringLiteral("The %1 is below the horizon (elevation %2); the antenna stays.")
                                 .arg(body, DegreesText(h.elevation)));
        return;
    }
    const bool withElevation = host_.TurnAntenna(h.azimuth, h.elevation, home->locator);
    // A rotator without elevation is sent the azimuth only; the elevation is then for the operator.
    StatusLabel->setText(QStringLiteral("Turned to the %1 at %2: azimuth %3, elevation %4%5.")
                             .arg(body, Utc(now, QStringLiteral("HH:mm:ss 'UTC'")), DegreesText(h.azimuth),
                                  DegreesText(h.elevation),
                                  withElevation ? QString() : QStringLiteral(" (the rotator has no elevation)")));
}

void SunMoonWindow::PointAtSun() { Turn(true); }
void SunMoonWindow::PointAtMoon() { Turn(false); }

void SunMoonWindow::FollowChanged()
{
    if (!FollowBox->isChecked()) {
        follow_->stop();
        return;
    }
    follow_->start(IntervalBox->value() * 60 * 1000);
    Turn(false);
}

void SunMoonWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
    clock_->start();
}

void SunMoonWindow::closeEvent(QCloseEvent* event)
{
    platform::ProgramSettings().setValue(kGeometryKey, saveGeometry());
    clock_->stop();
    // Following goes on while the window is closed only if the operator left it
    // ticked; it is the window's own tick box, so closing ends it.
    FollowBox->setChecked(false);
    QWidget::closeEvent(event);
}

SunMoonWindow* ShowSunMoonWindow(SkyHost& host, QWidget* parent)
{
    if (!window)
        window = new SunMoonWindow(host, parent);
    platform::ShowWindow(window);
    return window;
}

}  // namespace astro
