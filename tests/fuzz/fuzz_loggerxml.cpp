// The contest loggers' XML message reader on arbitrary bytes: what it takes is
// no longer than 64 KiB, a contact names a call, a rotator packet a
// finite heading; and a taken message never held a document type declaration
// (outside the parts where such text is only text).
#include "logger/wsjtxmessage.h"  // kMaxDatagram
#include "logger/xmlmessage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }

// The text without its processing instructions, comments and CDATA
// sections, inside which "<!ENTITY" is only text and declares nothing.
QByteArray Declarable(const QByteArray& text)
{
    static const std::pair<QByteArray, QByteArray> kInert[] = {
        {"<?", "?>"}, {"<!--", "-->"}, {"<![CDATA[", "]]>"}};
    QByteArray out;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype open = -1;
        const std::pair<QByteArray, QByteArray>* kind = nullptr;
        for (const auto& inert : kInert) {
            const qsizetype found = text.indexOf(inert.first, at);
            if (found >= 0 && (open < 0 || found < open)) {
                open = found;
                kind = &inert;
            }
        }
        const qsizetype close = open < 0 ? -1 : text.indexOf(kind->second, open + kind->first.size());
        if (close < 0) {
            out += text.mid(at);
            break;
        }
        out += text.mid(at, open - at);
        at = close + kind->second.size();
    }
    return out;
}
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
    const QByteArray declarable = Declarable(datagram);
    Check(!declarable.contains("<!DOCTYPE") && !declarable.contains("<!ENTITY"));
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
