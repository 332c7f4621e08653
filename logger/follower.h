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
    // Local ports every WSJT-X datagram is re-sent to, unchanged.
    QList<quint16> forwardPorts;
    quint16 xmlPort = 12060;
    quint16 rotorPort = 12040;
    quint16 rotorAnswerPort = 13010;

    static ListenSettings Load();  // from the program's settings file
    void Save() const;
    // "2238, 2239" and back; false when a word is no port.
    static bool ParsePorts(const QString& text, QList<quint16>& ports);
    static QString PortsText(const QList<quint16>& ports);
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
    // "WSJT-X (schema 2) heartbeat 3 s ago; DX W5ABC EM15FL", of the source heard last.
    QString StatusLine() const;
    // One line a source: the last message seen from it.
    QStringList LastMessages() const;
    // What following did last ("EM15FL calculated", "W5ABC: no grid known"...).
    QString LastAction() const { return lastAction_; }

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

private:
    struct Source {
        QString name;     // "WSJT-X", "N1MM" ...
        QString kind;     // "schema 2", "XML"
        QString lastMessage;
        QString dxCall, dxGrid;
        QElapsedTimer heard;
    };
    void ReadWsjtx();
    void ReadXml();
    void ReadRotor();
    void Heard(const QString& key, const QString& name, const QString& kind, const QString& message);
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
    QUdpSocket* sender_ = nullptr;  // forwarding and rotator answers
    bool following_ = false;
    bool turning_ = false;
    bool adding_ = false;
    qint64 malformed_ = 0;
    QMap<QString, Source> sources_;
    QString lastSource_;
    QString applied_;   // the DX grid last put into the calculator, completed as the calculator takes it
    QString appliedAsGiven_;
    QString turnedTo_;  // the target the antenna was last turned to
    std::uint64_t aimTicket_ = 0;  // the antenna's target set for applied_
    QString lastAction_;
    QString rotorName_;
    QHostAddress rotorPeer_;
    QTimer stable_;
    QTimer changed_;     // folds many changes into one Changed()
    QTimer rotorAnswer_;
};

}  // namespace logger
