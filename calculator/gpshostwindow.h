#pragma once
// The calculator's side of the GPS: what a position changes in the calculator,
// the rover matrix and the home-station window.
#include "gps/gpshost.h"
#include "gps/tracker.h"

#include <QObject>

#include <optional>

class TForm1;

namespace calculator {

class GpsHostWindow final : public QObject, public gps::GpsHost {
public:
    explicit GpsHostWindow(TForm1& form);

    QString FollowTo(const gps::Position& position) override;
    void SetAppliedHandler(std::function<void(const QString& error)> handler) override;
    void SetHome(const gps::Position& position) override;
    QMenuBar* CalculatorMenus() override;
    QMenuBar* HomeMenus() override;
    QString SendGrid(const QString& subsquare) override;
    void SetLoggedContactHandler(
        std::function<void(const QString& call, const QString& grid, const QString& band)> handler) override;

private:
    // What the user is editing that the position would write over; empty when nothing.
    QString Editing() const;
    void Apply(const gps::Position& position);
    void ApplyWaiting();

    TForm1& form_;
    std::optional<gps::Position> waiting_;
    std::function<void(const QString&)> applied_;
    QMetaObject::Connection contacts_;
};

}  // namespace calculator
