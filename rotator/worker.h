#pragma once
// The one place that talks to Hamlib. A Worker lives on a thread of its own;
// the window queues requests to it (QMetaObject::invokeMethod), so a slow or
// dead rotator never holds up a window. Requests run one after another in the
// order they were queued; the position is read every poll interval while a
// rotator is open.
#include "rotator/range.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;
struct s_rot;

namespace rotator {

// A rotator model from Hamlib's own list.
struct ModelInfo {
    int model = 0;
    QString maker;
    QString name;
    bool serial = false;   // talks over a serial line, so the speed matters
    bool network = false;  // talks to a rotctld over the network
    int minSpeed = 0;
    int maxSpeed = 0;
};

struct Setup {
    int model = 0;
    QString port;   // serial device, or host:port for the network model
    int speed = 0;  // serial speed; 0 leaves the model's default
};

// Hamlib's dummy rotator, which turns in the computer's memory, and the model
// that talks to a rotctld.
constexpr int kDummyModel = 1;
constexpr int kNetworkModel = 2;

class Worker : public QObject {
    Q_OBJECT

public:
    explicit Worker(QObject* parent = nullptr);
    ~Worker() override;  // closes the rotator, on the worker's thread

    // Everything below runs on the worker's thread.
    void ListModels();
    void Open(const rotator::Setup& setup);
    void Close();
    // `position` in the rotator's own degrees, `elevation` in degrees above
    // the horizon (0 for a rotator without elevation); refused when outside
    // its range.
    void Turn(double position, double elevation = 0);
    void Stop();
    // Hamlib's park: the rotator's own resting position.
    void Park();
    void Poll();
    void SetPollInterval(int milliseconds);

signals:
    void Models(const QList<rotator::ModelInfo>& models);
    // `range` is the rotator's own, as it reported it on connecting (rotctld
    // sends its configured range with the rest of its state).
    void Opened(const QString& description, const rotator::RotatorRange& range);
    // The rotator is closed: on request (empty reason) or after a failure.
    void Closed(const QString& reason);
    void Position(double position, double elevation);
    // The rotator took the stop, or the park.
    void Stopped();
    void Parked();
    // A request failed but the rotator stays open (a refused position, say).
    void Failed(const QString& text);
    // Each Turn ends with this: `failure` empty when the rotator took the
    // position, else why it did not (also said by Failed or Closed).
    void TurnDone(double position, const QString& failure);

private:
    void Release();
    // Closes a rotator whose link failed while `what`; the text it told.
    QString Lost(const QString& what, int code);
    // One Hamlib call on the open rotator: "" when it was done, else what went
    // wrong, already told (Failed, or Closed when the link is gone).
    // `refused` says a refusal, %1 standing for Hamlib's reason.
    QString Call(const std::function<int()>& call, const QString& doing, const QString& refused);

    s_rot* rot_ = nullptr;
    QTimer* poll_ = nullptr;
    RotatorRange range_;
};

// Hamlib's text for one of its error codes, short and without its debug trail.
QString HamlibErrorText(int code);

}  // namespace rotator

Q_DECLARE_METATYPE(rotator::ModelInfo)
Q_DECLARE_METATYPE(rotator::RotatorRange)
