#pragma once
// WSJT-X's UDP messages (also sent by JTDX, MSHV and JS8Call): a QDataStream,
// big-endian, opening with the magic number 0xadbccbda, the schema (2 or 3)
// and the message type. We read the few a follower needs; everything else a
// datagram may hold is skipped. Every datagram is untrusted: a malformed one
// gives nothing, never an exception, and costs at most one pass over it.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace logger {

inline constexpr std::uint32_t kWsjtxMagic = 0xadbccbda;
inline constexpr int kMaxDatagram = 64 * 1024;

struct WsjtxMessage {
    // The types WSJT-X defines; Other is one of them that a follower has no use for.
    enum class Type { Heartbeat, Status, QsoLogged, Close, Other };
    Type type = Type::Other;
    std::uint32_t schema = 0;
    QString id;             // the sending program's instance, e.g. "WSJT-X"
    QString version;        // Heartbeat
    std::uint32_t maxSchema = 0;  // Heartbeat
    QString dxCall;         // Status, QsoLogged
    QString dxGrid;         // Status, QsoLogged
    QString deGrid;         // Status: the grid WSJT-X sends as its own
    QString mode;           // Status, QsoLogged
    std::uint64_t frequencyHz = 0;  // Status: the dial; QsoLogged: the transmit frequency
    QString band;           // QsoLogged: the ADIF band of the frequency, "" outside the bands
};

// The message in one datagram; nothing when it is malformed (truncated, over
// 64 KiB, wrong magic, a schema other than 2 or 3, a type WSJT-X does not
// define, a string longer than what is left, text that is not UTF-8).
std::optional<WsjtxMessage> ParseWsjtx(const QByteArray& datagram);

// Builders for tests and benchmarks: the datagrams WSJT-X itself sends.
QByteArray WsjtxHeartbeat(const QString& id, std::uint32_t schema = 2);
QByteArray WsjtxStatus(const QString& id, const QString& dxCall, const QString& dxGrid,
                       std::uint64_t dialHz = 144174000, const QString& mode = QStringLiteral("FT8"),
                       std::uint32_t schema = 2);
QByteArray WsjtxQsoLogged(const QString& id, const QString& dxCall, const QString& dxGrid, std::uint64_t txHz,
                          std::uint32_t schema = 2);
QByteArray WsjtxClose(const QString& id, std::uint32_t schema = 2);
// A request to WSJT-X instance `id` to take `grid` as its own (type 11); it
// does so when "Accept UDP requests" and "AutoGrid" are ticked.
QByteArray WsjtxLocation(const QString& id, const QString& grid, std::uint32_t schema = 2);

}  // namespace logger
