#include "rotator/worker.h"

#include "platform/lazy/lazylib.h"

#include <hamlib/rotator.h>

#include <QTimer>

#include <cmath>
#include <mutex>

namespace rotator {

namespace {

constexpr int kPollMilliseconds = 1000;
// Hamlib waits this long for an answer, and tries once: a dead link is
// reported within a few seconds rather than after several long retries.
const char* const kTimeoutMilliseconds = "1500";
const char* const kRetries = "0";

// Hamlib writes its debugging chatter to stderr unless told otherwise.
void Quiet()
{
    static std::once_flag once;
    std::call_once(once, [] { rig_set_debug(RIG_DEBUG_NONE); });
}

// True for failures that mean the link to the rotator is gone.
bool LinkFailure(int code)
{
    const int error = code < 0 ? -code : code;
    return error == RIG_ETIMEOUT || error == RIG_EIO || error == RIG_EPROTO || error == RIG_EINTERNAL;
}

int SetConf(ROT* rot, const char* name, const QByteArray& value)
{
    const token_t token = rot_token_lookup(rot, name);
    if (token == RIG_CONF_END)
        return -RIG_EINVAL;
    return rot_set_conf(rot, token, value.constData());
}

QString Degrees(double value) { return QString::number(value, 'f', 1) + QStringLiteral("°"); }

}  // namespace

QString HamlibErrorText(int code)
{
    switch (code < 0 ? -code : code) {
    case RIG_OK: return QStringLiteral("no error");
    case RIG_EINVAL: return QStringLiteral("invalid parameter");
    case RIG_ECONF: return QStringLiteral("invalid configuration (port or speed)");
    case RIG_ENOMEM: return QStringLiteral("out of memory");
    case RIG_ENIMPL: return QStringLiteral("not implemented by this model");
    case RIG_ETIMEOUT: return QStringLiteral("no answer (timed out)");
    case RIG_EIO: return QStringLiteral("input/output error (no connection)");
    case RIG_EINTERNAL: return QStringLiteral("internal Hamlib error");
    case RIG_EPROTO: return QStringLiteral("protocol error");
    case RIG_ERJCTED: return QStringLiteral("command rejected by the rotator");
    case RIG_ETRUNC: return QStringLiteral("argument truncated");
    case RIG_ENAVAIL: return QStringLiteral("not available on this model");
    case RIG_EDOM: return QStringLiteral("argument out of range");
    default: return QStringLiteral("Hamlib error %1").arg(code < 0 ? -code : code);
    }
}

Worker::Worker(QObject* parent) : QObject(parent), poll_(new QTimer(this))
{
    poll_->setInterval(kPollMilliseconds);
    connect(poll_, &QTimer::timeout, this, &Worker::Poll);
}

Worker::~Worker() { Release(); }

void Worker::SetPollInterval(int milliseconds) { poll_->setInterval(milliseconds); }

void Worker::ListModels()
{
    Quiet();
    rot_load_all_backends();
    QList<ModelInfo> models;
    rot_list_foreach(
        [](const rot_caps* caps, rig_ptr_t data) -> int {
            ModelInfo info;
            info.model = int(caps->rot_model);
            info.maker = QString::fromUtf8(caps->mfg_name);
            info.name = QString::fromUtf8(caps->model_name);
            info.serial = caps->port_type == RIG_PORT_SERIAL;
            info.network = caps->port_type == RIG_PORT_NETWORK;
            info.minSpeed = caps->serial_rate_min;
            info.maxSpeed = caps->serial_rate_max;
            static_cast<QList<ModelInfo>*>(data)->append(info);
            return 1;  // go on
        },
        &models);
    emit Models(models);
}

void Worker::Open(const Setup& setup)
{
    Quiet();
    Release();
    ROT* rot = rot_init(rot_model_t(setup.model));
    if (!rot) {
        emit Closed(QStringLiteral("Hamlib has no rotator model %1.").arg(setup.model));
        return;
    }
    int result = RIG_OK;
    if (!setup.port.isEmpty())
        result = SetConf(rot, "rot_pathname", setup.port.toLocal8Bit());
    if (result == RIG_OK && setup.speed > 0 && rot->caps->port_type == RIG_PORT_SERIAL)
        result = SetConf(rot, "serial_speed", QByteArray::number(setup.speed));
    if (result != RIG_OK) {
        rot_cleanup(rot);
        emit Closed(QStringLiteral("Cannot set up the rotator: %1.").arg(HamlibErrorText(result)));
        return;
    }
    // Optional: a model without these settings keeps its own.
    SetConf(rot, "timeout", kTimeoutMilliseconds);
    SetConf(rot, "retry", kRetries);

    result = rot_open(rot);
    if (result != RIG_OK) {
        rot_cleanup(rot);
        emit Closed(QStringLiteral("Cannot connect to the rotator%1: %2.")
                        .arg(setup.port.isEmpty() ? QString() : QStringLiteral(" on ") + setup.port,
                             HamlibErrorText(result)));
        return;
    }
    rot_ = rot;
    // The state holds the range as configured (a rotctld's own -C min_az=...),
    // where the caps hold only the model's defaults.
    range_.azimuth = Limits{rot->state.min_az, rot->state.max_az};
    range_.elevation = Limits{rot->state.min_el, rot->state.max_el};
    QString description = QStringLiteral("%1 %2 (model %3)")
                              .arg(QString::fromUtf8(rot->caps->mfg_name), QString::fromUtf8(rot->caps->model_name))
                              .arg(setup.model);
    if (rot->caps->port_type != RIG_PORT_NONE && !setup.port.isEmpty())
        description += QStringLiteral(" on ") + setup.port;
    emit Opened(description, range_);
    poll_->start();
    Poll();
}

void Worker::Close()
{
    const bool wasOpen = rot_ != nullptr;
    Release();
    if (wasOpen)
        emit Closed(QString());
}

void Worker::Release()
{
    poll_->stop();
    if (!rot_)
        return;
    rot_close(rot_);
    rot_cleanup(rot_);
    rot_ = nullptr;
}

QString Worker::Lost(const QString& what, int code)
{
    Release();
    const QString text = QStringLiteral("Lost the rotator (%1: %2).").arg(what, HamlibErrorText(code));
    emit Closed(text);
    return text;
}

QString Worker::Call(const std::function<int()>& call, const QString& doing, const QString& refused)
{
    int result = RIG_OK;
    try {
        result = call();
    } catch (const platform::lazy::MissingLibrary& e) {
        // A Hamlib without this call: refused, the rotator stays open.
        const QString text = QString::fromUtf8(e.what());
        emit Failed(text);
        return text;
    }
    if (result == RIG_OK)
        return QString();
    if (LinkFailure(result))
        return Lost(doing, result);
    const QString text = refused.arg(HamlibErrorText(result));
    emit Failed(text);
    return text;
}

void Worker::Turn(double position, double elevation)
{
    auto refuse = [&](const QString& text) {
        emit Failed(text);
        emit TurnDone(position, text);
    };
    if (!rot_)
        return refuse(QStringLiteral("No rotator is connected: the antenna was not turned."));
    const Limits& azimuth = range_.azimuth;
    if (!std::isfinite(position) || position < azimuth.min || position > azimuth.max)
        return refuse(QStringLiteral("%1 is outside the rotator's range (%2 to %3): not sent.")
                          .arg(Degrees(position), Degrees(azimuth.min), Degrees(azimuth.max)));
    // A rotator without elevation is sent 0, as rotctld expects.
    if (!range_.HasElevation())
        elevation = 0;
    else if (!std::isfinite(elevation) || elevation < range_.elevation.min || elevation > range_.elevation.max)
        return refuse(QStringLiteral("Elevation %1 is outside the rotator's range (%2 to %3): not sent.")
                          .arg(Degrees(elevation), Degrees(range_.elevation.min), Degrees(range_.elevation.max)));
    emit TurnDone(position,
                  Call([&] { return rot_set_position(rot_, azimuth_t(position), elevation_t(elevation)); },
                       QStringLiteral("turning"), QStringLiteral("The rotator refused %1: %2.").arg(Degrees(position))));
}

void Worker::Stop()
{
    if (!rot_) {
        emit Failed(QStringLiteral("No rotator is connected."));
        return;
    }
    if (Call([this] { return rot_stop(rot_); }, QStringLiteral("stopping"),
             QStringLiteral("The rotator did not stop: %1."))
            .isEmpty())
        emit Stopped();
}

void Worker::Park()
{
    if (!rot_) {
        emit Failed(QStringLiteral("No rotator is connected: the antenna was not parked."));
        return;
    }
    // rot_park is newer than the rest of Hamlib's calls used here.
    if (Call([this] { return rot_park(rot_); }, QStringLiteral("parking"),
             QStringLiteral("The rotator did not park: %1."))
            .isEmpty())
        emit Parked();
}

void Worker::Poll()
{
    if (!rot_)
        return;
    azimuth_t azimuth = 0;
    elevation_t elevation = 0;
    const int result = rot_get_position(rot_, &azimuth, &elevation);
    if (result != RIG_OK) {
        Lost(QStringLiteral("reading its position"), result);
        return;
    }
    emit Position(azimuth, elevation);
}

}  // namespace rotator
