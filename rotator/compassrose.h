#pragma once
// A compass rose with the antenna's heading (solid) and the target heading
// (dashed), both true azimuths; either may be unknown.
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

    QSize sizeHint() const override { return {170, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> heading_;
    std::optional<double> target_;
};

}  // namespace rotator
