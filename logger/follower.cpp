#include "logger/follower.h"

#include "geo/locator.h"
#include "platform/settings.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QRegularExpression>
#include <QUdpSocket>

#include <cmath>

namespace logger {

namespace {

constexpr int kChangedInterval = 250;  // ms between two updates of the window at most
constexpr int kDrainLimit = 4096;      // datagrams read in one go before the event loop runs again

QString Grid(const QString& text)
{
    // The calculator's own rule for a locator box.
    const geo::CheckedGrid checked = geo::BoxLocator(text.trimmed().toStdString());
    return checked.invalid ? QString() : QString::fromStdString(checked.locator);
}

// Hands what is waiting on the socket to `handle`, a bounded number at a
// time so that a flood never holds up the window; true when more is waiting.
template <class Handle>
bool Drain(QUdpSocket* socket, Handle handle)
{
    if (!socket)
        return false;
    for (int n = 0; n < kDrainLimit && socket->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram datagram = socket->receiveDatagram(kMaxDatagram + 1);
        if (datagram.isValid())
            handle(datagram);
    }
    return socket->hasPendingDatagrams();
}

QString DxText(const QString& call, const QString& grid)
{
    const QString text = QStringList{call, grid}.join(QLatin1Char(' ')).trimmed();
    return text.isEmpty() ? QStringLiteral("none") : text;
}

}  // namespace

ListenSettings ListenSettings::Load()
{
    QSettings s = platform::ProgramSettings();
    s.beginGroup(QStringLiteral("Logger"));
    ListenSettings l;
    const auto port = [&s](const char* key, quint16 fallback) {
        const int value = s.value(QLatin1String(key), fallback).toInt();
        return value > 0 && value < 65536 ? quint16(value) : fallback;
    };
    l.wsjtxPort = port("WsjtxPort", l.wsjtxPort);
    l.multicastGroup = s.value(QStringLiteral("MulticastGroup")).toString();
    ParsePorts(s.value(QStringLiteral("ForwardTo")).toString(), l.forwardPorts);
    l.xmlPort = port("XmlPort", l.xmlPort);
    l.rotorPort = port("RotorPort", l.rotorPort);
    l.rotorAnswerPort = port("RotorAnswerPort", l.rotorAnswerPort);
    return l;
}

void ListenSettings::Save() const
{
    QSettings s = platform::ProgramSettings();
    s.beginGroup(QStringLiteral("Logger"));
    s.setValue(QStringLiteral("WsjtxPort"), wsjtxPort);
    s.setValue(QStringLiteral("MulticastGroup"), multicastGroup);
    s.setValue(QStringLiteral("ForwardTo"), PortsText(forwardPorts));
    s.setValue(QStringLiteral("XmlPort"), xmlPort);
    s.setValue(QStringLiteral("RotorPort"), rotorPort);
    s.setValue(QStringLiteral("RotorAnswerPort"), rotorAnswerPort);
}

bool ListenSettings::ParsePorts(const QString& text, QList<quint16>& ports)
{
    QList<quint16> parsed;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int port = word.toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return false;
        parsed.append(quint16(port));
    }
    ports = parsed;
    return true;
}

QString ListenSettings::PortsText(const QList<quint16>& ports)
{
    QStringList words;
    for (quint16 port : ports)
        words << QString::number(port);
    return words.join(QStringLiteral(", "));
}

Follower::Follower(LoggerHost& host, QObject* parent) : QObject(parent), host_(host)
{
    stable_.setSingleShot(true);
    stable_.setInterval(2000);
    connect(&stable_, &QTimer::timeout, this, &Follower::GridStable);
    changed_.setSingleShot(true);
    changed_.setInterval(kChangedInterval);
    connect(&changed_, &QTimer::timeout, this, &Follower::Changed);
    rotorAnswer_.setInterval(1000);
    connect(&rotorAnswer_, &QTimer::timeout, this, &Follower::AnswerRotor);
    sender_ = new QUdpSocket(this);
}

Follower::~Follower() = default;

QString Follower::Listen(const ListenSettings& settings)
{
    settings_ = settings;
    for (QUdpSocket** socket : {&wsjtx_, &xml_, &rotor_}) {
        delete *socket;
        *socket = nullptr;
    }
    QStringList problems;
    const auto open = [this, &problems](quint16 port, const QString& what, void (Follower::*read)()) {
        auto* socket = new QUdpSocket(this);
        // Unicast datagrams reach one socket only: a port another program
        // holds is reported (use its "forward to"), never silently shared.
        if (!socket->bind(QHostAddress::LocalHost, port, QUdpSocket::DontShareAddress))
            problems << QStringLiteral("%1 port %2: %3").arg(what).arg(port).arg(socket->errorString());
        connect(socket, &QUdpSocket::readyRead, this, read);
        return socket;
    };
    const QHostAddress group(settings.multicastGroup.trimmed());
    if (!settings.multicastGroup.trimmed().isEmpty() && group.isMulticast() &&
        group.protocol() == QAbstractSocket::IPv4Protocol) {
        // Other programs listen on the same group and port: share it with them.
        wsjtx_ = new QUdpSocket(this);
        if (!wsjtx_->bind(QHostAddress::AnyIPv4, settings.wsjtxPort,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            problems << QStringLiteral("WSJT-X port %1: %2").arg(settings.wsjtxPort).arg(wsjtx_->errorString());
        else if (!wsjtx_->joinMulticastGroup(group))
            problems << QStringLiteral("multicast group %1: %2").arg(group.toString(), wsjtx_->errorString());
        connect(wsjtx_, &QUdpSocket::readyRead, this, &Follower::ReadWsjtx);
    } else {
        if (!settings.multicastGroup.trimmed().isEmpty())
            problems << QStringLiteral("'%1' is no IPv4 multicast group").arg(settings.multicastGroup.trimmed());
        wsjtx_ = open(settings.wsjtxPort, QStringLiteral("WSJT-X"), &Follower::ReadWsjtx);
    }
    xml_ = open(settings.xmlPort, QStringLiteral("XML"), &Follower::ReadXml);
    rotor_ = open(settings.rotorPort, QStringLiteral("Rotator"), &Follower::ReadRotor);
    problems_ = problems.join(QStringLiteral("; "));
    NoteChange();
    return problems_;
}

void Follower::SetFollowing(bool on)
{
    if (on == following_)
        return;
    following_ = on;
    applied_.clear();
    turnedTo_.clear();
    stable_.stop();
    emit FollowingChanged(on);
    // The station being worked now, without waiting for the next Status.
    if (on && sources_.contains(lastSource_)) {
        const Source& s = sources_[lastSource_];
        Target(lastSource_, s.dxCall, s.dxGrid);
    }
    NoteChange();
}

void Follower::SetTurning(bool on)
{
    if (on == turning_)
        return;
    turning_ = on;
    turnedTo_.clear();
    if (on && following_ && !applied_.isEmpty()) {
        aimTicket_ = host_.AimAntenna(host_.CurrentAzimuth());
        stable_.start();
    }
    emit TurningChanged(on);
}

void Follower::SetAddingContacts(bool on)
{
    if (on == adding_)
        return;
    adding_ = on;
    emit AddingContactsChanged(on);
}

void Follower::ReadWsjtx()
{
    const bool more = Drain(wsjtx_, [this](const QNetworkDatagram& datagram) {
        // Forwarded as received, malformed or not: the other program judges for itself.
        for (quint16 port : settings_.forwardPorts)
            sender_->writeDatagram(datagram.data(), QHostAddress::LocalHost, port);
        WsjtxDatagram(datagram.data());
    });
    if (more)
        QTimer::singleShot(0, this, &Follower::ReadWsjtx);
}

void Follower::ReadXml()
{
    if (Drain(xml_, [this](const QNetworkDatagram& datagram) { XmlDatagram(datagram.data()); }))
        QTimer::singleShot(0, this, &Follower::ReadXml);
}

void Follower::ReadRotor()
{
    const bool more = Drain(rotor_, [this](const QNetworkDatagram& datagram) {
        RotorDatagram(datagram.data(), datagram.senderAddress());
    });
    if (more)
        QTimer::singleShot(0, this, &Follower::ReadRotor);
}

void Follower::WsjtxDatagram(const QByteArray& datagram)
{
    const std::optional<WsjtxMessage> m = ParseWsjtx(datagram);
    if (!m) {
        Bad();
        return;
    }
    const QString key = QStringLiteral("wsjtx:") + m->id;
    const QString kind = QStringLiteral("schema %1").arg(m->schema);
    switch (m->type) {
    case WsjtxMessage::Type::Heartbeat:
        Heard(key, m->id, kind, QStringLiteral("heartbeat"));
        break;
    case WsjtxMessage::Type::Status:
        Heard(key, m->id, kind,
              QStringLiteral("status %1 %2 MHz; DX %3")
                  .arg(m->mode, QString::number(double(m->frequencyHz) / 1e6, 'f', 6), DxText(m->dxCall, m->dxGrid)));
        Target(key, m->dxCall.trimmed().toUpper(), m->dxGrid.trimmed().toUpper());
        break;
    case WsjtxMessage::Type::QsoLogged:
        Heard(key, m->id, kind,
              QStringLiteral("logged %1 %2").arg(DxText(m->dxCall, m->dxGrid), m->band.isEmpty() ? QStringLiteral("(no band)") : m->band));
        LoggedContact(m->dxCall.trimmed().toUpper(), m->dxGrid.trimmed().toUpper(), m->band);
        break;
    case WsjtxMessage::Type::Close:
        Heard(key, m->id, kind, QStringLiteral("closed"));
        break;
    case WsjtxMessage::Type::Other:
        Heard(key, m->id, kind, sources_.value(key).lastMessage);
        break;
    }
}

void Follower::XmlDatagram(const QByteArray& datagram)
{
    bool known = false;
    const std::optional<XmlMessage> m = ParseXml(datagram, &known);
    if (!m) {
        if (!known)
            Bad();
        return;
    }
    const QString name = m->app.isEmpty() ? QStringLiteral("Logger") : m->app;
    const QString key = QStringLiteral("xml:") + name;
    switch (m->kind) {
    case XmlMessage::Kind::Lookup:
        Heard(key, name, QStringLiteral("XML"), QStringLiteral("entering %1").arg(DxText(m->call, m->grid)));
        Target(key, m->call, m->grid);
        break;
    case XmlMessage::Kind::Contact:
        Heard(key, name, QStringLiteral("XML"),
              QStringLiteral("logged %1 %2").arg(DxText(m->call, m->grid), m->band.isEmpty() ? QStringLiteral("(no band)") : m->band));
        Target(key, m->call, m->grid);
        LoggedContact(m->call, m->grid, m->band);
        break;
    default:  // rotator packets belong on the rotator port
        Bad();
        break;
    }
}

void Follower::RotorDatagram(const QByteArray& datagram, const QHostAddress& sender)
{
    bool known = false;
    const std::optional<XmlMessage> m = ParseXml(datagram, &known);
    if (!m || (m->kind != XmlMessage::Kind::Rotor && m->kind != XmlMessage::Kind::RotorStop)) {
        if (!known)
            Bad();
        return;  // a well-formed message of the family that is no rotator packet: not ours
    }
    rotorName_ = m->rotor;
    rotorPeer_ = sender.isNull() ? QHostAddress(QHostAddress::LocalHost) : sender;
    if (!rotorAnswer_.isActive())
        rotorAnswer_.start();
    if (m->kind == XmlMessage::Kind::RotorStop) {
        Heard(QStringLiteral("rotor"), QStringLiteral("Rotator"), QStringLiteral("XML"),
              QStringLiteral("stop %1").arg(m->rotor));
        return;
    }
    double azimuth = std::fmod(std::fmod(m->goAzimuth, 360.0) + 360.0, 360.0);
    // A bidirectional antenna points both ways: the end nearer to where it points now.
    if (m->bidirectional)
        if (const std::optional<double> now = host_.AntennaHeading()) {
            const double other = std::fmod(azimuth + 180.0, 360.0);
            const auto apart = [](double a, double b) {
                const double d = std::fabs(a - b);
                return std::min(d, 360.0 - d);
            };
            if (apart(other, *now) < apart(azimuth, *now))
                azimuth = other;
        }
    Heard(QStringLiteral("rotor"), QStringLiteral("Rotator"), QStringLiteral("XML"),
          QStringLiteral("turn %1 to %2° (offset %3%4)")
              .arg(m->rotor, QString::number(azimuth, 'f', 1), QString::number(m->offset, 'f', 1),
                   m->bidirectional ? QStringLiteral(", bidirectional") : QString()));
    if (!turning_) {
        lastAction_ = QStringLiteral("Turn request ignored: \"Turn with the logger\" is off");
        return;
    }
    // The logger's own request is the antenna's target now, and turned to at once.
    const QString degrees = QString::number(azimuth, 'f', 1);
    lastAction_ = QStringLiteral("Turning the antenna to %1° at the logger's request").arg(degrees);
    const QPointer<Follower> self(this);
    host_.TurnAntenna(host_.AimAntenna(azimuth), [self, degrees](bool turned, const QString& why) {
        if (!self)
            return;
        self->lastAction_ = turned ? QStringLiteral("Antenna turned to %1° at the logger's request").arg(degrees)
                                   : QStringLiteral("Antenna not turned to %1°: %2").arg(degrees, why);
        self->NoteChange();
    });
}

void Follower::AnswerRotor()
{
    const std::optional<double> heading = host_.AntennaHeading();
    if (!heading || rotorName_.isEmpty())
        return;
    sender_->writeDatagram(RotorAnswer(rotorName_, *heading), rotorPeer_, settings_.rotorAnswerPort);
}

void Follower::Heard(const QString& key, const QString& name, const QString& kind, const QString& message)
{
    Source& s = sources_[key];
    s.name = name;
    s.kind = kind;
    s.lastMessage = message;
    s.heard.start();
    lastSource_ = key;
    NoteChange();
}

void Follower::Target(const QString& key, const QString& call, const QString& grid)
{
    Source& s = sources_[key];
    s.dxCall = call;
    s.dxGrid = grid;
    if (!following_)
        return;
    // The grid goes into the box as the logger (or the table) gives it; its
    // completed form is what the result is checked against.
    QString given = grid;
    QString locator = Grid(given);
    if (locator.isEmpty() && !call.isEmpty()) {
        given = host_.GridOfCall(call).trimmed().toUpper();
        locator = Grid(given);
        if (locator.isEmpty()) {
            Unaim();
            lastAction_ = QStringLiteral("%1: no grid sent and none in the station table").arg(call);
            NoteChange();
            return;
        }
    }
    if (locator.isEmpty()) {
        Unaim();  // the logger's DX boxes were emptied
        return;
    }
    if (locator == applied_)
        return;  // the calculator already has it
    if (!host_.CalculateToGrid(given)) {
        Unaim();
        lastAction_ = QStringLiteral("%1 not calculated (the to-grid box is being edited, or a box holds no locator)").arg(given);
        NoteChange();
        return;  // tried again with the logger's next message
    }
    applied_ = locator;
    appliedAsGiven_ = given;
    lastAction_ = QStringLiteral("%1 calculated").arg(given);
    if (turning_) {
        // This station is where the antenna should point now; the turn waits
        // for a steady grid, restarted by every new one.
        aimTicket_ = host_.AimAntenna(host_.CurrentAzimuth());
        stable_.start();
    }
    NoteChange();
}

void Follower::Unaim()
{
    // A turn still waiting is for a station the operator has left.
    applied_.clear();
    stable_.stop();
    if (turning_)
        aimTicket_ = host_.AimAntenna(std::nullopt);
}

void Follower::RotatorConnected()
{
    if (following_ && turning_ && !applied_.isEmpty() && applied_ != turnedTo_ && !stable_.isActive())
        GridStable();
}

void Follower::GridStable()
{
    if (!following_ || !turning_ || applied_.isEmpty() || applied_ == turnedTo_)
        return;
    // Only a current result that still belongs to the logger's grid is acted on.
    const std::optional<double> azimuth = host_.CurrentAzimuth();
    if (!azimuth || host_.CurrentTarget() != applied_) {
        lastAction_ = QStringLiteral("Antenna not turned: the result no longer belongs to %1").arg(appliedAsGiven_);
        NoteChange();
        return;
    }
    const QString degrees = QString::number(*azimuth, 'f', 1);
    const QString forGrid = appliedAsGiven_;
    const QString target = applied_;
    turnedTo_ = target;
    // Said now; the rotator's answer (possibly at once) replaces it.
    lastAction_ = QStringLiteral("Turning the antenna to %1° for %2").arg(degrees, forGrid);
    const QPointer<Follower> self(this);
    const bool sent = host_.TurnAntenna(aimTicket_, [self, degrees, forGrid, target](bool turned, const QString& why) {
        if (!self)
            return;
        if (turned) {
            self->lastAction_ = QStringLiteral("Antenna turned to %1° for %2").arg(degrees, forGrid);
        } else {
            self->lastAction_ = QStringLiteral("Antenna not turned to %1° for %2: %3").arg(degrees, forGrid, why);
            if (self->turnedTo_ == target)
                self->turnedTo_.clear();  // tried again when the rotator connects
        }
        self->NoteChange();
    });
    if (!sent) {
        turnedTo_.clear();
        lastAction_ = QStringLiteral("Antenna not turned to %1: another target was chosen").arg(forGrid);
    }
    NoteChange();
}

void Follower::LoggedContact(const QString& call, const QString& grid, const QString& band)
{
    if (!adding_)
        return;
    if (call.isEmpty() || !host_.AddLoggedContact(call, grid, band))
        lastAction_ = QStringLiteral("%1 not added to the table: no usable grid").arg(DxText(call, grid));
    else
        lastAction_ = QStringLiteral("%1 added to the table").arg(DxText(call, grid));
    NoteChange();
}

void Follower::Bad()
{
    ++malformed_;
    NoteChange();
}

void Follower::NoteChange()
{
    if (!changed_.isActive())
        changed_.start();
}

QString Follower::StatusLine() const
{
    if (!sources_.contains(lastSource_))
        return problems_.isEmpty() ? QStringLiteral("Nothing heard yet") : problems_;
    const Source& s = sources_[lastSource_];
    QString line = QStringLiteral("%1 (%2) %3 %4 s ago; DX %5")
                       .arg(s.name, s.kind, s.lastMessage.section(QLatin1Char(' '), 0, 0))
                       .arg(s.heard.elapsed() / 1000)
                       .arg(DxText(s.dxCall, s.dxGrid));
    return line;
}

QStringList Follower::LastMessages() const
{
    QStringList lines;
    for (const Source& s : sources_)
        lines << QStringLiteral("%1 (%2), %3 s ago: %4").arg(s.name, s.kind).arg(s.heard.elapsed() / 1000).arg(s.lastMessage);
    return lines;
}

}  // namespace logger
