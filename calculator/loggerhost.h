#pragma once
// What a logger's messages may change, as the calculator window, the station
// table and the rotator offer it (see logger/loggerhost.h).
#include "logger/loggerhost.h"

#include <memory>

class QAction;
class TForm1;

namespace logger {
class Follower;
class LoggerWindow;
}  // namespace logger

namespace calculator {

class LoggerHostWindow final : public logger::LoggerHost {
public:
    explicit LoggerHostWindow(TForm1& form) : form_(form) {}

    bool CalculateToGrid(const QString& locator) override;
    QString GridOfCall(const QString& call) const override;
    std::optional<double> CurrentAzimuth() const override;
    QString CurrentTarget() const override;
    std::uint64_t AimAntenna(std::optional<double> trueAzimuth) override;
    bool TurnAntenna(std::uint64_t ticket, const QString& band, std::function<void(bool, const QString&)> report) override;
    void StopAntenna() override;
    std::optional<double> AntennaHeading() const override;
    QString AddLoggedContact(const QString& call, const QString& grid, const QString& band) override;

private:
    TForm1& form_;
};

// The calculator's end of the logger: the host, the follower and its window,
// and the menu entries "Logger Window" and "Follow logger". The sockets open
// on first use, so a program that never follows a logger holds no port.
class LoggerLink {
public:
    LoggerLink(TForm1& form, QAction* showWindow, QAction* follow);
    ~LoggerLink();

    void ShowWindow();
    void ToggleFollowing();
    logger::Follower& Follower();
    logger::LoggerWindow& Window();

private:
    void Start();
    LoggerHostWindow host_;
    std::unique_ptr<logger::Follower> follower_;
    std::unique_ptr<logger::LoggerWindow> window_;
    bool listening_ = false;
};

}  // namespace calculator
