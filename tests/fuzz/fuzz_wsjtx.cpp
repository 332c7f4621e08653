// WSJT-X's UDP message reader on arbitrary bytes: a datagram it takes opens
// with the magic number and schema 2 or 3 and is no longer than 64 KiB; the
// Status it reads, written again, reads back as the same fields.
#include "logger/wsjtxmessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<logger::WsjtxMessage> m = logger::ParseWsjtx(datagram);
    if (!m)
        return 0;
    Check(size >= 16 && size <= std::size_t(logger::kMaxDatagram));
    Check(std::uint8_t(datagram[0]) == 0xad && std::uint8_t(datagram[3]) == 0xda);
    Check(m->schema == 2 || m->schema == 3);
    if (m->type == logger::WsjtxMessage::Type::Status) {
        const std::optional<logger::WsjtxMessage> again = logger::ParseWsjtx(
            logger::WsjtxStatus(m->id, m->dxCall, m->dxGrid, m->frequencyHz, m->mode, m->schema));
        Check(again && again->type == m->type && again->id == m->id && again->dxCall == m->dxCall &&
              again->dxGrid == m->dxGrid && again->mode == m->mode && again->frequencyHz == m->frequencyHz);
    }
    return 0;
}
