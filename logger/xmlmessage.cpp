#include "logger/xmlmessage.h"

#include "logger/wsjtxmessage.h"
#include "logs/logimport.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>

namespace logger {

namespace {

constexpr int kMaxDepth = 8;

// Root elements of the family that carry nothing a follower uses; they are
// well-formed, so they are ignored without being counted as malformed.
bool OtherKnownRoot(const QString& name)
{
    for (const char* other : {"RadioInfo", "spot", "dynamicresults", "AppInfo", "contactreplace", "contactdelete",
                              "scoreinfo", "N1MMRotorStatus"})
        if (name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Number(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

}  // namespace

std::optional<XmlMessage> ParseXml(const QByteArray& datagram, bool* known)
{
    if (known)
        *known = false;
    if (datagram.isEmpty() || datagram.size() > kMaxDatagram)
        return std::nullopt;
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString checked = decoder(datagram);
        if (decoder.hasError())
            return std::nullopt;
    }
    QXmlStreamReader xml(datagram);
    xml.setNamespaceProcessing(false);
    QString root;
    QString field;
    QString text;
    int depth = 0;
    XmlMessage m;
    bool haveCall = false, haveAzimuth = false, stop = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth)
                return std::nullopt;
            if (depth == 1)
                root = xml.name().toString();
            else if (depth == 2) {
                field = xml.name().toString().toLower();
                text.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth == 2)
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2) {
                const QString value = text.trimmed();
                if (field == QLatin1String("call")) {
                    m.call = value.toUpper();
                    haveCall = true;
                } else if (field == QLatin1String("gridsquare"))
                    m.grid = value.toUpper();
                else if (field == QLatin1String("app"))
                    m.app = value;
                else if (field == QLatin1String("band")) {
                    double mhz = 0;
                    if (Number(value, mhz))
                        m.band = QString::fromStdString(logs::BandOfMHz(mhz));
                } else if (field == QLatin1String("rotor"))
                    m.rotor = value;
                else if (field == QLatin1String("stop")) {
                    m.rotor = value;
                    stop = true;
                } else if (field == QLatin1String("goazi"))
                    haveAzimuth = Number(value, m.goAzimuth);
                else if (field == QLatin1String("offset")) {
                    if (!Number(value, m.offset))
                        return std::nullopt;
                } else if (field == QLatin1String("bidirectional"))
                    m.bidirectional = value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError() || root.isEmpty())
        return std::nullopt;
    if (root.compare(QLatin1String("lookupinfo"), Qt::CaseInsensitive) == 0)
        m.kind = XmlMessage::Kind::Lookup;
    else if (root.compare(QLatin1String("contactinfo"), Qt::CaseInsensitive) == 0)
        m.kind = XmlMessage::Kind::Contact;
    else if (root.compare(QLatin1String("N1MMRotor"), Qt::CaseInsensitive) == 0)
        m.kind = stop ? XmlMessage::Kind::RotorStop : XmlMessage::Kind::Rotor;
    else {
        if (known)
            *known = OtherKnownRoot(root);
        return std::nullopt;
    }
    // A lookup with an empty call is the operator clearing the entry; a
    // contact always names one.
    const bool complete = m.kind == XmlMessage::Kind::Rotor       ? haveAzimuth
                          : m.kind == XmlMessage::Kind::RotorStop ? true
                          : m.kind == XmlMessage::Kind::Contact   ? !m.call.isEmpty()
                                                                  : haveCall;
    if (!complete)
        return std::nullopt;
    if (known)
        *known = true;
    return m;
}

QByteArray RotorAnswer(const QString& rotor, double heading)
{
    const long tenths = std::lround(std::fmod(std::fmod(heading, 360.0) + 360.0, 360.0) * 10.0) % 3600;
    return QStringLiteral("%1 @ %2").arg(rotor).arg(tenths).toUtf8();
}

}  // namespace logger
