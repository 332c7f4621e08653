#pragma once
// A compass rose with the antenna's heading (solid) and the target heading
// (dashed), both true azimuths; either may be unknown. Headings the rotator
// cannot reach are shaded.
#include <QWidget>

#include <optional>

namespace rotator {

class CompassRose : public QWidget {
    Q_OBJECT

public:
    explicit CompassRose(QWidget* parent = nullptr);

    void SetHeading(std::optional<double> degrees);
    void SetTarget(std::optional<double> degrees);
    std::optional<double> Heading() const { return heading_; }
    std::optional<double> Target() const { return target_; }
    // What the antenna can reach: from the true azimuth `from`, clockwise over
    // `span` degrees; nothing (no shade) when it reaches all round.
    struct Reach {
        double from = 0;
        double span = 360;
    };
    void SetReach(std::optional<Reach> reach);
    std::optional<Reach> Reachable() const { return reach_; }

    QSize sizeHint() const override { return {170, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> heading_;
    std::optional<double> target_;
    std::optional<Reach> reach_;
};

}  // namespace rotator
