#pragma once
// The "Rotator" window: the antenna's heading read every second, a compass
// rose, "Turn to", "Stop", "Park" and the presets, the set-up (kept in
// QSettings) and a status line. Every Hamlib call runs on the worker's thread; this window only
// queues requests and shows what comes back, so it never waits on a rotator.
#include "rotator/compassrose.h"
#include "rotator/range.h"
#include "rotator/worker.h"
#include "ui_rotatorwindow.h"

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QThread;

namespace rotator {

class RotatorWindow : public QWidget, public Ui::RotatorWindow {
    Q_OBJECT

public:
    // `profile` 0 is the first rotator; each profile keeps its set-up in
    // its own settings group (see rotator/profile.h).
    explicit RotatorWindow(int profile = 0, QWidget* parent = nullptr);
    ~RotatorWindow() override;

    // What became of one turn: `turned` once the rotator took the heading,
    // else false with the reason (not connected, beyond its range, refused, lost).
    using TurnReport = std::function<void(bool turned, const QString& text)>;
    // Turns the antenna to a true azimuth, short path, within the rotator's
    // limits; a heading it cannot reach is refused in the status line. With
    // `fromLocator` the status line says where the azimuth was computed from.
    // `report`, when given, is called once with what the rotator did.
    // `elevation`, when given, goes into the elevation box of an az/el
    // rotator, which every turn sends.
    void TurnTo(double trueAzimuth, const QString& fromLocator = QString(), TurnReport report = {},
                std::optional<double> elevation = std::nullopt);
    // An automatic turn (the logger): made only when `trueAzimuth` is further
    // than the threshold from where the antenna is going, or from where it
    // points when it is not turning. True when it turned (or tried to).
    bool Follow(double trueAzimuth, const QString& fromLocator = QString(), TurnReport report = {});
    // Sends the rotator's stop at once: turns queued and not yet sent are
    // dropped, and the target is given up.
    void Stop();
    // The park position when one is set (as a turn), else the rotator's own park.
    void Park();
    // Shows a problem in the status line (never a box).
    void Report(const QString& text);

    // A named heading, a button of the window and Ctrl+1 to Ctrl+8.
    struct Preset {
        QString name;
        double azimuth = 0;
    };
    static constexpr int kPresets = 8;
    // The presets as the table holds them, one a row (index i is row i); a row
    // without a name or a usable azimuth gives an empty preset.
    QList<Preset> Presets() const;
    void SetPreset(int index, const Preset& preset);
    // Turns to preset `index` (0 to 7), when it is set.
    void TurnToPreset(int index);
    QPushButton* PresetButton(int index) const { return presetButtons_.value(index); }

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
    // The rotator's own position as last read (its degrees, before the offset).
    std::optional<double> Position() const { return position_; }
    // The rotator's own range as it reported it, and what turns may use of
    // it with the user's limits.
    const Limits& RotatorLimits() const { return range_.azimuth; }
    const RotatorRange& Range() const { return range_; }
    Limits Usable() const;
    // The elevation as last read, for a rotator that has one.
    std::optional<double> Elevation() const;
    // The true azimuth the antenna is turning to, while it is.
    std::optional<double> Target() const { return target_; }

    // The set-up as the window's controls hold it.
    Setup CurrentSetup() const;

    int Profile() const { return profile_; }
    // The profile's place changed (one before it was removed); its set-up
    // has moved to that place's settings group already.
    void Renumber(int profile);
    // The profile's name ("Rotator 2" until named) and the bands it serves.
    QString ProfileName() const;
    QStringList Bands() const;
    // The first rotator's list of every rotator with its heading.
    void ShowRotators(const QStringList& lines);

    // Reads the position this often while connected (tests shorten it).
    void SetPollInterval(int milliseconds);

signals:
    void ConnectionChanged(bool connected);
    // The heading on screen, the name or the bands changed.
    void Changed();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    template <class F>
    void Queue(F request);
    void ModelsArrived(const QList<ModelInfo>& models);
    void Opened(const QString& description, const RotatorRange& range);
    void Closed(const QString& reason);
    void PositionRead(double position, double elevation);
    void ShowRange();
    void ShowTarget(std::optional<double> azimuth);
    void ShowPresets();
    void LimitsChanged();
    void ModelChosen();
    void TurnButtonClick();

    void ShowHeading();
    void OpenRotator();
    void ShowConnection(const QString& text);
    void LoadSettings();
    void SaveSetup() const;
    void SaveGeometry() const;
    const ModelInfo* ChosenModel() const;
    // A turn of this rotator by the window's own buttons and the logger: the
    // first rotator's through the program's one turn, another's directly.
    void TurnThis(double trueAzimuth, const QString& fromLocator = QString(), TurnReport report = {});

    int profile_ = 0;
    QString group_;
    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;
    bool connected_ = false;
    bool connecting_ = false;
    bool wanted_ = false;  // the user's last choice was Connect
    int retryMs_ = kFirstRetryMs;
    QTimer reconnect_;
    bool modelsAsked_ = false;
    RotatorRange range_;
    std::optional<double> position_;  // the rotator's own degrees
    std::optional<double> elevation_;
    std::optional<double> target_;    // true azimuth, sent and not yet given up
    // Bumped by Stop: a turn queued before it is not sent after it.
    std::shared_ptr<std::atomic<int>> stops_ = std::make_shared<std::atomic<int>>(0);
    QList<QPushButton*> presetButtons_;
    QList<ModelInfo> models_;
    int wantedModel_ = kNetworkModel;
    int wantedSpeed_ = 0;
    std::deque<TurnReport> turnsSent_;  // one a Turn queued to the worker, in order
};

}  // namespace rotator
