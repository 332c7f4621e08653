#pragma once
// The "Sun and Moon" window: where the sun and the moon stand from the home
// station and from the calculator's to-point, now or at a chosen moment
// (UTC), the day's sunrise and sunset at home, the moon's windows common to
// both ends, and the antenna turned at the sun (to check its north) or kept
// on the moon at a chosen interval. The positions are astro/sky.h.
#include "astro/skyhost.h"

#include <QWidget>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace astro {

class SunMoonWindow : public QWidget {
    Q_OBJECT
public:
    explicit SunMoonWindow(SkyHost& host, QWidget* parent = nullptr);

    // The moment shown: the clock while "Now" is ticked, else the chosen one.
    double Moment() const;
    // Fills every line again for the moment shown.
    void Refresh();
    void PointAtSun();
    void PointAtMoon();

    QCheckBox* NowBox;
    QDateTimeEdit* MomentEdit;
    QLabel* HomeSunLabel;
    QLabel* HomeMoonLabel;
    QLabel* ToSunLabel;
    QLabel* ToMoonLabel;
    QLabel* SunDayLabel;
    QLabel* MoonWindowLabel;
    QLabel* StatusLabel;
    QPushButton* SunButton;
    QPushButton* MoonButton;
    QCheckBox* FollowBox;
    QSpinBox* IntervalBox;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Turn(bool sun);
    void FollowChanged();

    SkyHost& host_;
    QTimer* clock_;
    QTimer* follow_;
};

// Shows the window, made on first use as a window of `parent` (which
// deletes it at the end); the same window afterwards.
SunMoonWindow* ShowSunMoonWindow(SkyHost& host, QWidget* parent);

}  // namespace astro
