#pragma once
// The XML UDP messages contest loggers broadcast (the N1MM Logger+ format,
// also sent by DXLog.net and not1mm): "lookupinfo" (the call being entered),
// "contactinfo" (a logged contact) and the rotator packet <N1MMRotor>. Only
// the root's direct children are read. The input is untrusted: a document
// type declaration, an entity other than the five XML predefines, nesting
// deeper than a few levels, text that is not UTF-8 or more than 64 KiB make
// the datagram malformed; it is refused without being read further.
#include <QByteArray>
#include <QString>

#include <optional>

namespace logger {

struct XmlMessage {
    enum class Kind { Lookup, Contact, Rotor, RotorStop };
    Kind kind = Kind::Lookup;
    QString app;     // the sending logger, when it says
    QString call;    // Lookup ("" when the entry was cleared), Contact
    QString grid;    // Lookup, Contact: "" when the logger knows none
    QString band;    // Contact: the ADIF band, "" when unknown
    QString rotor;   // Rotor, RotorStop: the rotator's name in the logger
    double goAzimuth = 0;  // Rotor: degrees
    double offset = 0;     // Rotor: the logger's offset for that rotator, degrees
    bool bidirectional = false;
};

// The message in one datagram; nothing when it is malformed or is no message
// of those above (a "RadioInfo" or "spot", say, also gives nothing: see `known`).
std::optional<XmlMessage> ParseXml(const QByteArray& datagram, bool* known = nullptr);

// The rotator status a logger expects back: "name @ heading×10".
QByteArray RotorAnswer(const QString& rotor, double heading);

}  // namespace logger
