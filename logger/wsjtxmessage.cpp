#include "logger/wsjtxmessage.h"

#include "logs/logimport.h"

#include <QStringDecoder>

namespace logger {

namespace {

// A cursor over the datagram; every read checks what is left first, so a
// length field can never send it past the end or make it allocate.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : data_(bytes.constData()), left_(std::size_t(bytes.size())) {}

    bool U8(std::uint8_t& v)
    {
        if (left_ < 1)
            return false;
        v = std::uint8_t(*data_);
        Skip(1);
        return true;
    }
    bool U32(std::uint32_t& v)
    {
        if (left_ < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | std::uint8_t(data_[i]);
        Skip(4);
        return true;
    }
    bool U64(std::uint64_t& v)
    {
        std::uint32_t high = 0, low = 0;
        if (!U32(high) || !U32(low))
            return false;
        v = (std::uint64_t(high) << 32) | low;
        return true;
    }
    // A QByteArray holding UTF-8 (WSJT-X's "utf8" fields); the null array
    // (length 0xffffffff) reads as an empty text.
    bool Utf8(QString& text)
    {
        std::uint32_t size = 0;
        if (!U32(size))
            return false;
        if (size == 0xffffffffu) {
            text.clear();
            return true;
        }
        if (size > left_)
            return false;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(QByteArrayView(data_, qsizetype(size)));
        if (decoder.hasError())
            return false;
        Skip(size);
        return true;
    }
    // A QString (UTF-16 with a byte count), only skipped over.
    bool SkipUtf16()
    {
        std::uint32_t size = 0;
        if (!U32(size))
            return false;
        if (size == 0xffffffffu)
            return true;
        if (size > left_ || size % 2 != 0)
            return false;
        Skip(size);
        return true;
    }
    // QDateTime as QDataStream's version 5.4 writes it: day, milliseconds,
    // the kind of time (local, UTC, offset, zone) and what that kind carries.
    bool SkipDateTime()
    {
        std::uint64_t day = 0;
        std::uint32_t ms = 0;
        std::uint8_t kind = 0;
        if (!U64(day) || !U32(ms) || !U8(kind))
            return false;
        std::uint32_t offset = 0;
        switch (kind) {
        case 0:  // local time
        case 1:  // UTC
            return true;
        case 2:  // offset from UTC
            return U32(offset);
        case 3:  // a time zone, by its IANA name
            return SkipUtf16();
        default:
            return false;
        }
    }

private:
    void Skip(std::size_t n)
    {
        data_ += n;
        left_ -= n;
    }
    const char* data_;
    std::size_t left_;
};

enum : std::uint32_t {
    kHeartbeat = 0,
    kStatus = 1,
    kQsoLogged = 5,
    kClose = 6,
    kLocation = 11,
    kLastType = 15  // "Configure", the highest type WSJT-X 2.6 defines
};

}  // namespace

std::optional<WsjtxMessage> ParseWsjtx(const QByteArray& datagram)
{
    if (datagram.size() > kMaxDatagram)
        return std::nullopt;
    Reader in(datagram);
    std::uint32_t magic = 0, schema = 0, type = 0;
    if (!in.U32(magic) || magic != kWsjtxMagic || !in.U32(schema) || (schema != 2 && schema != 3) || !in.U32(type) ||
        type > kLastType)
        return std::nullopt;
    WsjtxMessage m;
    m.schema = schema;
    if (!in.Utf8(m.id))
        return std::nullopt;
    switch (type) {
    case kHeartbeat:
        m.type = WsjtxMessage::Type::Heartbeat;
        if (!in.U32(m.maxSchema) || !in.Utf8(m.version))
            return std::nullopt;
        return m;
    case kStatus: {
        m.type = WsjtxMessage::Type::Status;
        QString report, txMode, deCall;
        std::uint8_t txEnabled = 0, transmitting = 0, decoding = 0;
        std::uint32_t rxDf = 0, txDf = 0;
        if (!in.U64(m.frequencyHz) || !in.Utf8(m.mode) || !in.Utf8(m.dxCall) || !in.Utf8(report) ||
            !in.Utf8(txMode) || !in.U8(txEnabled) || !in.U8(transmitting) || !in.U8(decoding) || !in.U32(rxDf) ||
            !in.U32(txDf) || !in.Utf8(deCall) || !in.Utf8(m.deGrid) || !in.Utf8(m.dxGrid))
            return std::nullopt;
        return m;
    }
    case kQsoLogged:
        m.type = WsjtxMessage::Type::QsoLogged;
        if (!in.SkipDateTime() || !in.Utf8(m.dxCall) || !in.Utf8(m.dxGrid) || !in.U64(m.frequencyHz) ||
            !in.Utf8(m.mode))
            return std::nullopt;
        m.band = QString::fromStdString(logs::BandOfMHz(double(m.frequencyHz) / 1e6));
        return m;
    case kClose:
        m.type = WsjtxMessage::Type::Close;
        return m;
    default:
        return m;
    }
}

namespace {

class Writer {
public:
    Writer(std::uint32_t schema, std::uint32_t type, const QString& id)
    {
        U32(kWsjtxMagic);
        U32(schema);
        U32(type);
        Utf8(id);
    }
    Writer& U8(std::uint8_t v)
    {
        bytes_.append(char(v));
        return *this;
    }
    Writer& U32(std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes_.append(char((v >> shift) & 0xff));
        return *this;
    }
    Writer& U64(std::uint64_t v)
    {
        U32(std::uint32_t(v >> 32));
        return U32(std::uint32_t(v));
    }
    Writer& Utf8(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        U32(std::uint32_t(utf8.size()));
        bytes_.append(utf8);
        return *this;
    }
    QByteArray Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

}  // namespace

QByteArray WsjtxHeartbeat(const QString& id, std::uint32_t schema)
{
    return Writer(schema, kHeartbeat, id).U32(3).Utf8(QStringLiteral("2.6.1")).Utf8(QString()).Bytes();
}

QByteArray WsjtxStatus(const QString& id, const QString& dxCall, const QString& dxGrid, std::uint64_t dialHz,
                       const QString& mode, std::uint32_t schema)
{
    Writer w(schema, kStatus, id);
    w.U64(dialHz).Utf8(mode).Utf8(dxCall).Utf8(QString()).Utf8(mode).U8(0).U8(0).U8(0).U32(1500).U32(1500);
    w.Utf8(QStringLiteral("W5XYZ")).Utf8(QStringLiteral("EM13NA")).Utf8(dxGrid);
    w.U8(0).Utf8(QString()).U8(0).U8(0).U32(0).U32(15).Utf8(QStringLiteral("Default")).Utf8(QString());
    return w.Bytes();
}

QByteArray WsjtxQsoLogged(const QString& id, const QString& dxCall, const QString& dxGrid, std::uint64_t txHz,
                          std::uint32_t schema)
{
    Writer w(schema, kQsoLogged, id);
    w.U64(2461026).U32(12 * 3600000).U8(1);  // 2026-01-01 12:00 UTC
    w.Utf8(dxCall).Utf8(dxGrid).U64(txHz).Utf8(QStringLiteral("FT8")).Utf8(QStringLiteral("-10"));
    w.Utf8(QStringLiteral("-12")).Utf8(QString()).Utf8(QString()).Utf8(QString());
    w.U64(2461026).U32(12 * 3600000 - 60000).U8(1);
    w.Utf8(QString()).Utf8(QStringLiteral("W5XYZ")).Utf8(QStringLiteral("EM13NA")).Utf8(QString()).Utf8(QString());
    w.Utf8(QString());
    return w.Bytes();
}

QByteArray WsjtxClose(const QString& id, std::uint32_t schema) { return Writer(schema, kClose, id).Bytes(); }

QByteArray WsjtxLocation(const QString& id, const QString& grid, std::uint32_t schema)
{
    return Writer(schema, kLocation, id).Utf8(grid).Bytes();
}

}  // namespace logger
