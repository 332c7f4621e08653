// The contest loggers' XML message reader on arbitrary bytes: what it takes is
// no longer than 64 KiB, a contact names a call, a rotator packet a
// finite heading; and a taken message never held a document type declaration.
#include "logger/wsjtxmessage.h"  // kMaxDatagram
#include "logger/xmlmessage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    bool known = false;
    const std::optional<logger::XmlMessage> m = logger::ParseXml(datagram, &known);
    if (!m)
        return 0;
    Check(known);
    Check(size <= std::size_t(logger::kMaxDatagram));
    Check(!datagram.contains("<!DOCTYPE") && !datagram.contains("<!ENTITY"));
    switch (m->kind) {
    case logger::XmlMessage::Kind::Lookup:  // an empty call: the entry cleared
        break;
    case logger::XmlMessage::Kind::Contact:
        Check(!m->call.isEmpty());
        break;
    case logger::XmlMessage::Kind::Rotor:
        Check(std::isfinite(m->goAzimuth) && std::isfinite(m->offset));
        break;
    case logger::XmlMessage::Kind::RotorStop:
        break;
    }
    const QByteArray answer = logger::RotorAnswer(m->rotor, m->goAzimuth);
    Check(answer.contains(" @ "));
    return 0;
}
