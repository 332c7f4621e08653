#include "logger/follower.h"

#include "geo/locator.h"
#include "platform/settings.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QRegularExpression>
#include <QUdpSocket>

#include <cmath>

#include <netinet/in.h>
#include <sys/socket.h>

namespace logger {

namespace {

constexpr int kActionsKept = 5;        // actions shown with their times
constexpr int kSourcesKept = 16;       // sources (and WSJT-X instances) remembered at once
constexpr int kChangedInterval = 250;  // ms between two updates of the window at most
constexpr int kDrainBudget = 20;      // ms of reading in one go before the event loop runs again

QString Grid(const QString& text)
{
    // The calculator's own rule for a locator box.
    const geo::CheckedGrid checked = geo::BoxLocator(text.trimmed().toStdString());
    return checked.invalid ? QString() : QString::fromStdString(checked.locator);
}

// Hands every datagram waiting on the socket to `handle`. A socket that is
// woken must be read until it is empty: the socket is not woken again for
// datagrams that were waiting already, so one left behind under a flood
// would leave it deaf for good. Past `kDrainBudget` the rest is read after
// the event loop has run once more, so the window keeps moving: true then.
template <class Handle>
bool Drain(QUdpSocket* socket, Handle handle)
{
    if (!socket)
        return false;
    QElapsedTimer clock;
    clock.start();
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram(kMaxDatagram + 1);
        if (datagram.isValid())
            handle(datagram);
        if (clock.elapsed() >= kDrainBudget)
            return socket->hasPendingDatagrams();
    }
    return false;
}

// What the network may put in front of the user. A call is letters, digits
// and "/", at most 13 of them; a grid is a locator as the calculator's box
// takes it (see Grid; a bad one beside a good call, see DropBadGrid); a name
// (the sending program, its mode, a rotator) is at most 32 printable
// characters. Anything else makes the datagram malformed, so that no text
// from the network can stretch a window or add a line to it.
bool IsCall(const QString& call)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9/]{1,13}$"));
    return pattern.match(call).hasMatch();
}

bool IsName(const QString& name)
{
    if (name.size() > 32)
        return false;
    for (const QChar c : name)
        if (!c.isPrint())
            return false;
    return true;
}

// A call empty or well formed.
bool IsStationCall(const QString& call) { return call.isEmpty() || IsCall(call); }

// A grid that is no locator (one half typed, "EM", or garbage) beside a well
// formed call is counted as malformed and taken as no grid: the station has
// changed all the same, and a turn still waiting for the one before must not
// be made. Answers whether the grid was dropped.
bool DropBadGrid(QString& grid)
{
    if (grid.isEmpty() || !Grid(grid).isEmpty())
        return false;
    grid.clear();
    return true;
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
    l.interfaceName = s.value(QStringLiteral("Interface")).toString();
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
    s.setValue(QStringLiteral("Interface"), interfaceName);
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

QString ListenSettings::ForwardRefusal(quint16 port) const
{
    const auto own = [port](const char* what) {
        return QStringLiteral("Forward to port %1 refused: it is this program's own %2 port, so every datagram "
                              "would come back to be forwarded again")
            .arg(port)
            .arg(QLatin1String(what));
    };
    if (port == wsjtxPort)
        return own("WSJT-X");
    if (port == xmlPort)
        return own("contest logger XML");
    if (port == rotorPort)
        return own("rotator packets");
    return {};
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
    forward_ = new QUdpSocket(this);
    connect(forward_, &QUdpSocket::readyRead, this, &Follower::ReadReplies);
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
    // The interface listened on: the loopback unless the user names one.
    QNetworkInterface where;
    const QString named = settings.interfaceName.trimmed();
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if (named.isEmpty() ? bool(i.flags() & QNetworkInterface::IsLoopBack) : i.name() == named)
            where = i;
    QHostAddress address(QHostAddress::LocalHost);
    if (!named.isEmpty()) {
        QHostAddress first;
        for (const QNetworkAddressEntry& entry : where.addressEntries())
            if (first.isNull() && entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                first = entry.ip();
        if (first.isNull())
            problems << QStringLiteral("'%1' is no network interface with an IPv4 address; listening on 127.0.0.1").arg(named);
        else
            address = first;
    }
    const auto open = [this, &problems, address](quint16 port, const QString& what, void (Follower::*read)()) {
        auto* socket = new QUdpSocket(this);
        // Unicast datagrams reach one socket only: a port another program
        // holds is reported with what to do about it, never silently shared.
        if (!socket->bind(address, port, QUdpSocket::DontShareAddress)) {
            QString problem = QStringLiteral("%1 port %2: %3").arg(what).arg(port).arg(socket->errorString());
            if (socket->error() == QAbstractSocket::AddressInUseError)
                problem += what == QLatin1String("WSJT-X")
                               ? QStringLiteral(" (another program listens there: have WSJT-X send to a multicast "
                                                "group and enter it here, or let that program forward to another "
                                                "port and enter that one here)")
                               : QStringLiteral(" (another program listens there: choose another port here and "
                                                "in the logger's broadcast settings)");
            problems << problem;
        }
        connect(socket, &QUdpSocket::readyRead, this, read);
        return socket;
    };
    const QHostAddress group(settings.multicastGroup.trimmed());
    if (!settings.multicastGroup.trimmed().isEmpty() && group.isMulticast() &&
        group.protocol() == QAbstractSocket::IPv4Protocol) {
        // Other programs listen on the same group and port: share it with
        // them. Bound to the group itself, the socket takes only what was
        // sent to it: neither unicast to the port nor another group a
        // socket of the machine joined.
        wsjtx_ = new QUdpSocket(this);
        if (!wsjtx_->bind(group, settings.wsjtxPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            problems << QStringLiteral("WSJT-X port %1: %2").arg(settings.wsjtxPort).arg(wsjtx_->errorString());
        else if (!wsjtx_->joinMulticastGroup(group, where))
            problems << QStringLiteral("multicast group %1 on %2: %3").arg(group.toString(), where.name(), wsjtx_->errorString());
#ifdef IP_MULTICAST_ALL
        const int off = 0;
        ::setsockopt(int(wsjtx_->socketDescriptor()), IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
#endif
        connect(wsjtx_, &QUdpSocket::readyRead, this, &Follower::ReadWsjtx);
    } else {
        if (!settings.multicastGroup.trimmed().isEmpty())
            problems << QStringLiteral("'%1' is no IPv4 multicast group").arg(settings.multicastGroup.trimmed());
        wsjtx_ = open(settings.wsjtxPort, QStringLiteral("WSJT-X"), &Follower::ReadWsjtx);
    }
    // The forwarding socket, on a port of the system's choosing: opened with the others.
    if (forward_->state() != QAbstractSocket::BoundState && !forward_->bind(QHostAddress::LocalHost, 0))
        problems << QStringLiteral("forwarding: %1").arg(forward_->errorString());
    forwardTo_.clear();
    for (quint16 port : settings.forwardPorts) {
        const QString refusal = settings.ForwardRefusal(port);
        if (!refusal.isEmpty())
            problems << refusal;
        else if (!forwardTo_.contains(port))
            forwardTo_ << port;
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
        // What we forwarded ourselves coming back (a forward port of another
        // program that forwards to us) would go round for ever.
        if (datagram.senderPort() == forward_->localPort() && datagram.senderAddress().isLoopback())
            return;
        // Forwarded as received, malformed or not: the other program judges for itself.
        for (quint16 port : forwardTo_)
            forward_->writeDatagram(datagram.data(), QHostAddress::LocalHost, port);
        const std::optional<WsjtxMessage> m = ParseWsjtx(datagram.data());
        if (m && IsName(m->id)) {
            if (!instances_.contains(m->id) && instances_.size() >= kSourcesKept)
                instances_.erase(instances_.begin());  // a flood of made-up ids must not grow it
            instances_[m->id] = Peer{datagram.senderAddress(), quint16(datagram.senderPort())};
            lastInstance_ = m->id;
        }
        FollowWsjtx(m);
    });
    if (more)
        QTimer::singleShot(0, this, &Follower::ReadWsjtx);
}

void Follower::ReadReplies()
{
    const bool more = Drain(forward_, [this](const QNetworkDatagram& datagram) {
        // A forward target's answer (a Heartbeat, Replay, Reply, Halt Tx,
        // Free Text, Location...) names the instance it is for; anything
        // else is no answer of the protocol.
        const std::optional<WsjtxMessage> m = ParseWsjtx(datagram.data());
        if (!m) {
            Bad();
            return;
        }
        const auto to = instances_.constFind(instances_.contains(m->id) ? m->id : lastInstance_);
        if (to == instances_.constEnd())
            return;  // no instance heard yet to relay to
        ReplySocket()->writeDatagram(datagram.data(), to->address, to->port);
    });
    if (more)
        QTimer::singleShot(0, this, &Follower::ReadReplies);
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

void Follower::WsjtxDatagram(const QByteArray& datagram) { FollowWsjtx(ParseWsjtx(datagram)); }

void Follower::FollowWsjtx(const std::optional<WsjtxMessage>& m)
{
    const QString call = m ? m->dxCall.trimmed().toUpper() : QString();
    QString grid = m ? m->dxGrid.trimmed().toUpper() : QString();
    if (!m || !IsName(m->id) || !IsName(m->mode) || !IsStationCall(call)) {
        Bad();
        return;
    }
    if (DropBadGrid(grid))
        Bad();
    const QString key = QStringLiteral("wsjtx:") + m->id;
    const QString kind = QStringLiteral("schema %1").arg(m->schema);
    switch (m->type) {
    case WsjtxMessage::Type::Heartbeat:
        Heard(key, m->id, kind, QStringLiteral("heartbeat"));
        break;
    case WsjtxMessage::Type::Status:
        Heard(key, m->id, kind,
              QStringLiteral("status %1 %2 MHz; DX %3")
                  .arg(m->mode, QString::number(double(m->frequencyHz) / 1e6, 'f', 6), DxText(call, grid)),
              QStringLiteral("status"));
        sources_[key].band = QString::number(double(m->frequencyHz) / 1e6, 'f', 3);
        Target(key, call, grid);
        break;
    case WsjtxMessage::Type::QsoLogged: {
        // The logged station is named as such: WSJT-X's DX is already the next one.
        const QString logged =
            QStringLiteral("logged %1 %2").arg(DxText(call, grid), m->band.isEmpty() ? QStringLiteral("(no band)") : m->band);
        Heard(key, m->id, kind, logged, logged);
        LoggedContact(call, grid, m->band);
        break;
    }
    case WsjtxMessage::Type::Close:
        Heard(key, m->id, kind, QStringLiteral("closed"));
        break;
    case WsjtxMessage::Type::Other:
        Heard(key, m->id, kind, sources_.value(key).lastMessage);
        break;
    }
}

namespace {

bool IsRotorPacket(const XmlMessage& m)
{
    return m.kind == XmlMessage::Kind::Rotor || m.kind == XmlMessage::Kind::RotorStop;
}

// A message of the family, well formed, that the loggers send to the other
// port, or one that carries nothing for us, is ignored on either port alike;
// the rest that does not parse is malformed.
std::optional<XmlMessage> XmlFor(const QByteArray& datagram, bool rotorPort, bool& malformed)
{
    bool known = false;
    std::optional<XmlMessage> m = ParseXml(datagram, &known);
    malformed = !m && !known;
    if (m && IsRotorPacket(*m) != rotorPort)
        return std::nullopt;
    if (m && (!IsName(m->app) || !IsName(m->rotor) || !IsStationCall(m->call))) {
        malformed = true;
        return std::nullopt;
    }
    if (m && DropBadGrid(m->grid))
        malformed = true;  // counted; the call is followed without a grid
    return m;
}

}  // namespace

void Follower::XmlDatagram(const QByteArray& datagram)
{
    bool malformed = false;
    const std::optional<XmlMessage> m = XmlFor(datagram, false, malformed);
    if (malformed)
        Bad();
    if (!m)
        return;
    const QString name = m->app.isEmpty() ? QStringLiteral("Logger") : m->app;
    const QString key = QStringLiteral("xml:") + name;
    // The band the logger names, for the rotator that serves it.
    if (!m->band.isEmpty())
        sources_[key].band = m->band;
    if (m->kind == XmlMessage::Kind::Lookup) {
        Heard(key, name, QStringLiteral("XML"), QStringLiteral("entering %1").arg(DxText(m->call, m->grid)),
              QStringLiteral("entering"));
        Target(key, m->call, m->grid);
    } else {
        const QString logged =
            QStringLiteral("logged %1 %2").arg(DxText(m->call, m->grid), m->band.isEmpty() ? QStringLiteral("(no band)") : m->band);
        Heard(key, name, QStringLiteral("XML"), logged, logged);
        Target(key, m->call, m->grid);
        LoggedContact(m->call, m->grid, m->band);
    }
}

void Follower::RotorDatagram(const QByteArray& datagram, const QHostAddress& sender)
{
    bool malformed = false;
    const std::optional<XmlMessage> m = XmlFor(datagram, true, malformed);
    if (malformed)
        Bad();
    if (!m)
        return;
    rotorName_ = m->rotor;
    rotorPeer_ = sender.isNull() ? QHostAddress(QHostAddress::LocalHost) : sender;
    if (!rotorAnswer_.isActive())
        rotorAnswer_.start();
    if (m->kind == XmlMessage::Kind::RotorStop) {
        Heard(QStringLiteral("rotor"), QStringLiteral("Rotator"), QStringLiteral("XML"),
              QStringLiteral("stop %1").arg(m->rotor));
        // The logger drives the antenna only while the user lets it, its stop included.
        if (!turning_) {
            lastAction_ = QStringLiteral("Stop request ignored: \"Turn with the logger\" is off");
        } else {
            host_.StopAntenna();
            lastAction_ = QStringLiteral("Antenna stopped at the logger's request");
        }
        NoteChange();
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
        NoteChange();
        return;
    }
    // The logger's own request is the antenna's target now, and turned to at once.
    const QString degrees = QString::number(azimuth, 'f', 1);
    lastAction_ = QStringLiteral("Turning the antenna to %1° at the logger's request").arg(degrees);
    const QPointer<Follower> self(this);
    host_.TurnAntenna(host_.AimAntenna(azimuth), QString(), [self, degrees](bool turned, const QString& why) {
        if (!self)
            return;
        self->lastAction_ = turned ? QStringLiteral("Antenna turned to %1° at the logger's request").arg(degrees)
                                   : QStringLiteral("Antenna not turned to %1°: %2").arg(degrees, why);
        self->NoteChange();
    });
    NoteChange();
}

void Follower::AnswerRotor()
{
    const std::optional<double> heading = host_.AntennaHeading();
    if (!heading || rotorName_.isEmpty())
        return;
    sender_->writeDatagram(RotorAnswer(rotorName_, *heading), rotorPeer_, settings_.rotorAnswerPort);
}

void Follower::Heard(const QString& key, const QString& name, const QString& kind, const QString& message,
                     const QString& station)
{
    if (!sources_.contains(key) && sources_.size() >= kSourcesKept) {
        // A flood of made-up names must not grow the window: the one heard longest ago goes.
        auto oldest = sources_.begin();
        for (auto it = sources_.begin(); it != sources_.end(); ++it)
            if (it.key() != lastSource_ && (oldest.key() == lastSource_ || it->heard.elapsed() > oldest->heard.elapsed()))
                oldest = it;
        sources_.erase(oldest);
    }
    Source& s = sources_[key];
    s.name = name;
    s.kind = kind;
    s.lastMessage = message;
    s.heard.start();
    // The status line stays with the source whose station the calculator
    // was given, whatever the others send in between (heartbeats...).
    if (!station.isEmpty()) {
        s.station = station;
        s.stationHeard.start();
        lastSource_ = key;
    }
    NoteChange();
}

void Follower::Target(const QString& key, const QString& call, const QString& grid)
{
    Source& s = sources_[key];
    s.dxCall = call;
    s.dxGrid = grid;
    if (!following_)
        return;
    appliedBand_ = s.band;
    // The grid goes into the box as the logger (or the table) gives it; its
    // completed form is what the result is checked against.
    QString given = grid;
    QString locator = Grid(given);
    QString from = QStringLiteral("sent by %1").arg(s.name);
    if (locator.isEmpty() && !call.isEmpty()) {
        from = QStringLiteral("%1's grid in the station table").arg(call);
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
    lastAction_ = QStringLiteral("%1 calculated (%2)").arg(given, from);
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
    const bool sent = host_.TurnAntenna(aimTicket_, appliedBand_, [self, degrees, forGrid, target](bool turned, const QString& why) {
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

QUdpSocket* Follower::ReplySocket() const
{
    // From the port WSJT-X sends to, the server it knows, when that is one address of ours.
    return settings_.multicastGroup.trimmed().isEmpty() && wsjtx_ ? wsjtx_ : forward_;
}

QStringList Follower::SendLocation(const QString& grid)
{
    QStringList ids;
    QUdpSocket* const from = ReplySocket();
    if (!from)
        return ids;
    for (auto it = instances_.cbegin(); it != instances_.cend(); ++it)
        if (from->writeDatagram(WsjtxLocation(it.key(), grid), it->address, it->port) >= 0)
            ids << it.key();
    return ids;
}

void Follower::LoggedContact(const QString& call, const QString& grid, const QString& band)
{
    if (!call.isEmpty())
        emit ContactLogged(call, grid, band);
    if (!adding_)
        return;
    if (call.isEmpty())
        lastAction_ = QStringLiteral("%1 not added to the table: no call sign").arg(DxText(call, grid));
    else if (const QString why = host_.AddLoggedContact(call, grid, band); !why.isEmpty())
        lastAction_ = QStringLiteral("%1 not added to the table: %2").arg(DxText(call, grid), why);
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
    // Every action is followed by a change: the history takes the new ones.
    if (!lastAction_.isEmpty() && (actions_.isEmpty() || actions_.front().text != lastAction_)) {
        actions_.prepend(Action{QDateTime::currentDateTimeUtc(), lastAction_});
        while (actions_.size() > kActionsKept)
            actions_.removeLast();
    }
    if (!changed_.isActive())
        changed_.start();
}

QString Follower::StatusLine() const
{
    if (!sources_.contains(lastSource_))
        return problems_.isEmpty() ? QStringLiteral("Nothing heard yet") : problems_;
    const Source& s = sources_[lastSource_];
    return QStringLiteral("%1 (%2) %3 %4 s ago; DX %5")
        .arg(s.name, s.kind, s.station)
        .arg(s.stationHeard.elapsed() / 1000)
        .arg(DxText(s.dxCall, s.dxGrid));
}

QStringList Follower::LastMessages() const
{
    QStringList lines;
    for (const Source& s : sources_) {
        QString line = QStringLiteral("%1 (%2), %3 s ago: %4").arg(s.name, s.kind).arg(s.heard.elapsed() / 1000).arg(s.lastMessage);
        // A heartbeat says nothing of the station: the one it is working stays in view.
        if (!(s.dxCall.isEmpty() && s.dxGrid.isEmpty()) && !s.lastMessage.contains(DxText(s.dxCall, s.dxGrid)))
            line += QStringLiteral("; DX %1").arg(DxText(s.dxCall, s.dxGrid));
        lines << line;
    }
    return lines;
}

QStringList Follower::Actions() const
{
    QStringList lines;
    for (const Action& a : actions_)
        lines << a.at.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + a.text;
    return lines;
}

}  // namespace logger
