#pragma once
// The "Rotator" window: the antenna's heading read every second, a compass
// rose, "Turn to" and "Stop", the set-up (kept in QSettings) and a status
// line. Every Hamlib call runs on the worker's thread; this window only
// queues requests and shows what comes back, so it never waits on a rotator.
#include "rotator/heading.h"
#include "rotator/worker.h"
#include "ui_rotatorwindow.h"

#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

#include <optional>

class QThread;

namespace rotator {

class RotatorWindow : public QWidget, public Ui::RotatorWindow {
    Q_OBJECT

public:
    explicit RotatorWindow(QWidget* parent = nullptr);
    ~RotatorWindow() override;

    // What became of one turn: `turned` once the rotator took the heading,
    // else false with the reason (not connected, beyond its range, refused, lost).
    using TurnReport = std::function<void(bool turned, const QString& text)>;
    // Turns the antenna to a true azimuth, short path, within the rotator's
    // limits; a heading it cannot reach is refused in the status line. With
    // `fromLocator` the status line says where the azimuth was computed from.
    // `report`, when given, is called once with what the rotator did.
    void TurnTo(double trueAzimuth, const QString& fromLocator = QString(), TurnReport report = {});
    // Shows a problem in the status line (never a box).
    void Report(const QString& text);

    // The user's choice: Connect keeps the rotator connected, reconnecting by
    // itself after a lost or failed connection (after 250 ms, doubling to 4 s
    // between attempts), until Disconnect.
    void Connect();
    void Disconnect();
    bool IsConnected() const { return connected_; }
    // A reconnection is waiting for its time.
    bool Reconnecting() const { return reconnect_.isActive(); }
    static constexpr int kFirstRetryMs = 250;
    static constexpr int kLongestRetryMs = 4000;
    // The antenna's true heading as last read, if any.
    std::optional<double> Heading() const;
    const Limits& RotatorLimits() const { return limits_; }

    // The set-up as the window's controls hold it.
    Setup CurrentSetup() const;

    // Reads the position this often while connected (tests shorten it).
    void SetPollInterval(int milliseconds);

signals:
    void ConnectionChanged(bool connected);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    template <class F>
    void Queue(F request);
    void ModelsArrived(const QList<ModelInfo>& models);
    void Opened(const QString& description, double minAzimuth, double maxAzimuth);
    void Closed(const QString& reason);
    void PositionRead(double position);
    void ModelChosen();
    void TurnButtonClick();
    void StopButtonClick();
    void ShowHeading();
    void OpenRotator();
    void ShowConnection(const QString& text);
    void LoadSettings();
    void SaveSetup() const;
    void SaveGeometry() const;
    const ModelInfo* ChosenModel() const;

    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;
    bool connected_ = false;
    bool connecting_ = false;
    bool wanted_ = false;  // the user's last choice was Connect
    int retryMs_ = kFirstRetryMs;
    QTimer reconnect_;
    bool modelsAsked_ = false;
    Limits limits_;
    std::optional<double> position_;  // the rotator's own degrees
    QList<ModelInfo> models_;
    int wantedModel_ = kNetworkModel;
    int wantedSpeed_ = 0;
    std::deque<TurnReport> turnsSent_;  // one a Turn queued to the worker, in order
};

}  // namespace rotator
