#pragma once
// Follows a logger: listens on UDP (on the GUI thread: the datagrams are small
// and rare) for WSJT-X's messages, the contest loggers' XML messages and their
// rotator packets, and while "Follow logger" is on hands the station being
// worked to the LoggerHost. Every datagram is untrusted: a malformed one is
// counted and dropped, never shown in a box. No widgets here: the Logger
// window (loggerwindow.h) shows what this object holds.
#include "logger/loggerhost.h"
#include "logger/wsjtxmessage.h"
#include "logger/xmlmessage.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

class QUdpSocket;

namespace logger {

struct ListenSettings {
    quint16 wsjtxPort = 2237;
    // A multicast group such as 224.0.0.1 or 239.255.0.1 to join instead of
    // listening on 127.0.0.1; empty for unicast.
    QString multicastGroup;
    // The network interface listened on, by name ("eth0"): the multicast
    // group is joined there and the unicast ports listen on its address.
    // Empty: the loopback, 127.0.0.1.
    QString interfaceName;
    // Local ports every WSJT-X datagram is re-sent to, unchanged; what the
    // programs there answer goes back to the WSJT-X instance it answers.
    QList<quint16> forwardPorts;
    quint16 xmlPort = 12060;
    quint16 rotorPort = 12040;
    quint16 rotorAnswerPort = 13010;

    static ListenSettings Load();  // from the program's settings file
    void Save() const;
    // "2238, 2239" and back; false when a word is no port.
    static bool ParsePorts(const QString& text, QList<quint16>& ports);
    static QString PortsText(const QList<quint16>& ports);
    // Why a forward port is refused ("" when it is not): one of this
    // program's own ports would send every datagram round for ever.
    QString ForwardRefusal(quint16 port) const;
};

class Follower : public QObject {
    Q_OBJECT

public:
    explicit Follower(LoggerHost& host, QObject* parent = nullptr);
    ~Follower() override;

    // (Re)opens the sockets; answers the problems ("" when all listen).
    QString Listen(const ListenSettings& settings);
    const ListenSettings& Settings() const { return settings_; }
    QString ListenProblems() const { return problems_; }

    // "Follow logger" (off at every start), "Turn with the logger" and
    // "Add logged contacts to the table" (both off until chosen).
    bool Following() const { return following_; }
    void SetFollowing(bool on);
    bool Turning() const { return turning_; }
    void SetTurning(bool on);
    bool AddingContacts() const { return adding_; }
    void SetAddingContacts(bool on);

    // One datagram as its socket delivers it (the sockets call these; tests
    // and benchmarks may too).
    void WsjtxDatagram(const QByteArray& datagram);
    void XmlDatagram(const QByteArray& datagram);
    void RotorDatagram(const QByteArray& datagram, const QHostAddress& sender);

    qint64 Malformed() const { return malformed_; }
    // "WSJT-X (schema 2) status 3 s ago; DX W5ABC EM15FL": the source that
    // last sent a station (a Status, a lookup, a contact), when it did.
    QString StatusLine() const;
    // One line a source: the last message seen from it, when, and its DX.
    QStringList LastMessages() const;
    // What following did last ("EM15FL calculated (sent by WSJT-X)",
    // "W5ABC: no grid sent and none in the station table"...).
    QString LastAction() const { return lastAction_; }
    // The last few actions, newest first, each after its UTC time ("04:41:07 ...").
    QStringList Actions() const;

    // Our grid (6 characters) to every WSJT-X instance heard, from the port
    // they send to; gives the ids it went to.
    QStringList SendLocation(const QString& grid);

    // The DX grid must stay this long before the antenna turns (tests shorten it).
    void SetStableDelay(int milliseconds) { stable_.setInterval(milliseconds); }
    // The rotator has connected: a turn it could not make for the station
    // still being worked is made now.
    void RotatorConnected();

signals:
    // Something shown in the Logger window changed; emitted at most a few
    // times a second however many datagrams arrive.
    void Changed();
    void FollowingChanged(bool on);
    void TurningChanged(bool on);
    void AddingContactsChanged(bool on);
    // Every contact a logger reported logged, added to the table or not.
    void ContactLogged(const QString& call, const QString& grid, const QString& band);

private:
    // The socket replies and Location messages go out of.
    QUdpSocket* ReplySocket() const;
    struct Source {
        QString name;     // "WSJT-X", "N1MM" ...
        QString kind;     // "schema 2", "XML"
        QString lastMessage;
        QString dxCall, dxGrid;
        // The band of its station as sent (a band name or a frequency in
        // MHz), for the rotator that serves that band; "" when not said.
        QString band;
        QElapsedTimer heard;
        QString station;  // "status", "entering", "logged K5NEW EM12 2m": its last message naming a station
        QElapsedTimer stationHeard;
    };
    struct Action {
        QDateTime at;
        QString text;
    };
    void ReadWsjtx();
    void ReadXml();
    void ReadRotor();
    void ReadReplies();
    void FollowWsjtx(const std::optional<WsjtxMessage>& m);
    void Heard(const QString& key, const QString& name, const QString& kind, const QString& message,
               const QString& station = QString());
    void Target(const QString& key, const QString& call, const QString& grid);
    void GridStable();
    // The station being worked has no place the antenna could turn to.
    void Unaim();
    void LoggedContact(const QString& call, const QString& grid, const QString& band);
    void Bad();
    void NoteChange();
    void AnswerRotor();

    LoggerHost& host_;
    ListenSettings settings_;
    QString problems_;
    QUdpSocket* wsjtx_ = nullptr;
    QUdpSocket* xml_ = nullptr;
    QUdpSocket* rotor_ = nullptr;
    QUdpSocket* sender_ = nullptr;  // rotator answers
    QUdpSocket* forward_ = nullptr;  // forwarding, on 127.0.0.1; the forward targets' replies arrive here
    QList<quint16> forwardTo_;       // the forward ports that were not refused
    struct Peer {
        QHostAddress address;
        quint16 port = 0;
    };
    QMap<QString, Peer> instances_;  // WSJT-X instances by id, where their datagrams came from
    QString lastInstance_;
    bool following_ = false;
    bool turning_ = false;
    bool adding_ = false;
    qint64 malformed_ = 0;
    QMap<QString, Source> sources_;
    QString lastSource_;
    QString appliedBand_;  // the band of the station the calculator has from the logger
    QString applied_;   // the DX grid last put into the calculator, completed as the calculator takes it
    QString appliedAsGiven_;
    QString turnedTo_;  // the target the antenna was last turned to
    std::uint64_t aimTicket_ = 0;  // the antenna's target set for applied_
    QString lastAction_;
    QList<Action> actions_;  // newest first
    QString rotorName_;
    QHostAddress rotorPeer_;
    QTimer stable_;
    QTimer changed_;     // folds many changes into one Changed()
    QTimer rotorAnswer_;
};

}  // namespace logger
