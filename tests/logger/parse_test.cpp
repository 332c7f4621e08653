// The two protocol readers on hand-built datagrams: WSJT-X's messages of
// schema 2 and 3 and the contest loggers' XML, each valid form and each way a
// datagram can be malformed.
#include "logger/wsjtxmessage.h"
#include "logger/xmlmessage.h"

#include <gtest/gtest.h>

using logger::ParseWsjtx;
using logger::ParseXml;
using logger::WsjtxMessage;
using logger::XmlMessage;

namespace {

QByteArray U32(quint32 v)
{
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xff));
    return b;
}

QByteArray Utf8(const QByteArray& text) { return U32(quint32(text.size())) + text; }

QByteArray Header(quint32 type, quint32 schema = 2, quint32 magic = logger::kWsjtxMagic)
{
    return U32(magic) + U32(schema) + U32(type) + Utf8("WSJT-X");
}

}  // namespace

TEST(WsjtxMessage, ValidMessagesOfBothSchemas)
{
    for (quint32 schema : {2u, 3u}) {
        SCOPED_TRACE(schema);
        const auto heartbeat = ParseWsjtx(logger::WsjtxHeartbeat(QStringLiteral("WSJT-X"), schema));
        ASSERT_TRUE(heartbeat);
        EXPECT_EQ(heartbeat->type, WsjtxMessage::Type::Heartbeat);
        EXPECT_EQ(heartbeat->schema, schema);
        EXPECT_EQ(heartbeat->id, QStringLiteral("WSJT-X"));
        EXPECT_EQ(heartbeat->maxSchema, 3u);
        EXPECT_EQ(heartbeat->version, QStringLiteral("2.6.1"));

        const auto status = ParseWsjtx(
            logger::WsjtxStatus(QStringLiteral("JTDX"), QStringLiteral("W5ABC"), QStringLiteral("EM15FL"), 50313000,
                                QStringLiteral("FT8"), schema));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->type, WsjtxMessage::Type::Status);
        EXPECT_EQ(status->id, QStringLiteral("JTDX"));
        EXPECT_EQ(status->dxCall, QStringLiteral("W5ABC"));
        EXPECT_EQ(status->dxGrid, QStringLiteral("EM15FL"));
        EXPECT_EQ(status->mode, QStringLiteral("FT8"));
        EXPECT_EQ(status->frequencyHz, 50313000u);

        const auto logged = ParseWsjtx(logger::WsjtxQsoLogged(QStringLiteral("WSJT-X"), QStringLiteral("K1ABC"),
                                                              QStringLiteral("FN42"), 144174000, schema));
        ASSERT_TRUE(logged);
        EXPECT_EQ(logged->type, WsjtxMessage::Type::QsoLogged);
        EXPECT_EQ(logged->dxCall, QStringLiteral("K1ABC"));
        EXPECT_EQ(logged->dxGrid, QStringLiteral("FN42"));
        EXPECT_EQ(logged->band, QStringLiteral("2m"));

        const auto close = ParseWsjtx(logger::WsjtxClose(QStringLiteral("WSJT-X"), schema));
        ASSERT_TRUE(close);
        EXPECT_EQ(close->type, WsjtxMessage::Type::Close);
    }
}

TEST(WsjtxMessage, FieldFormsWsjtxSends)
{
    // A Status of WSJT-X 2.6.1 as captured: null DX fields are 0xffffffff.
    QByteArray status = Header(1) + U32(0) + U32(14074000) + Utf8("FT8") + U32(0xffffffff) + Utf8("") + Utf8("FT8") +
                        QByteArray(3, '\0') + U32(1500) + U32(1500) + Utf8("") + Utf8("") + U32(0xffffffff);
    auto m = ParseWsjtx(status);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->dxCall.isEmpty());
    EXPECT_TRUE(m->dxGrid.isEmpty());
    // A QSO Logged whose time carries an offset from UTC, and one in a named zone.
    const QByteArray rest = Utf8("W5ABC") + Utf8("EM15FL") + U32(0) + U32(14074000) + Utf8("FT8");
    const QByteArray day = U32(0) + U32(2461026) + U32(1000);
    m = ParseWsjtx(Header(5) + day + char(2) + U32(3600) + rest);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->dxGrid, QStringLiteral("EM15FL"));
    EXPECT_EQ(m->band, QStringLiteral("20m"));
    m = ParseWsjtx(Header(5) + day + char(3) + U32(6) + QByteArray("U\0T\0C\0", 6) + rest);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->dxCall, QStringLiteral("W5ABC"));
    // Types WSJT-X defines but a follower does not read (Decode, Clear...) are no fault.
    m = ParseWsjtx(Header(2) + QByteArray(40, '\0'));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, WsjtxMessage::Type::Other);
}

TEST(WsjtxMessage, MalformedDatagramsGiveNothing)
{
    const QByteArray status = logger::WsjtxStatus(QStringLiteral("WSJT-X"), QStringLiteral("W5ABC"), QStringLiteral("EM15FL"));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"magic only", U32(logger::kWsjtxMagic)},
        {"truncated in the DX grid", status.left(status.indexOf("EM15FL") + 3)},
        {"truncated in the header", status.left(10)},
        {"oversized", status + QByteArray(64 * 1024, '\0')},
        {"wrong magic", Header(1, 2, 0xadbccbdb) + status.mid(Header(1).size())},
        {"schema 1", Header(0, 1) + U32(3) + Utf8("2.6.1") + Utf8("")},
        {"schema 4", Header(0, 4) + U32(3) + Utf8("2.6.1") + Utf8("")},
        {"unknown type", Header(16)},
        {"string past the end", Header(0) + U32(3) + U32(1000) + "2.6.1"},
        {"string length near 4 GiB", Header(0) + U32(3) + U32(0xfffffff0) + "2.6.1"},
        {"id past the end", U32(logger::kWsjtxMagic) + U32(2) + U32(0) + U32(7) + "WSJT"},
        {"invalid UTF-8", Header(0) + U32(3) + Utf8("\xc3\x28") + Utf8("")},
        {"odd UTF-16 zone name", Header(5) + U32(0) + U32(2461026) + U32(0) + char(3) + U32(5) + "UTC\0\0"},
        {"unknown kind of time", Header(5) + U32(0) + U32(2461026) + U32(0) + char(9) + Utf8("W5ABC")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseWsjtx(c.bytes)) << c.what;
}

TEST(XmlMessage, ValidMessages)
{
    auto m = ParseXml(R"(<?xml version="1.0" encoding="utf-8"?>
<lookupinfo><app>N1MM</app><contestname>ARRL-VHF</contestname><call>w5abc</call><gridsquare>em15fl</gridsquare><band>144</band></lookupinfo>)");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, XmlMessage::Kind::Lookup);
    EXPECT_EQ(m->app, QStringLiteral("N1MM"));
    EXPECT_EQ(m->call, QStringLiteral("W5ABC"));
    EXPECT_EQ(m->grid, QStringLiteral("EM15FL"));

    m = ParseXml(R"(<?xml version="1.0" encoding="utf-8"?>
<contactinfo><app>DXLog</app><call>K1ABC</call><gridsquare>FN42</gridsquare><band>50</band><rxfreq>5031300</rxfreq><extra><nested>1</nested></extra></contactinfo>)");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, XmlMessage::Kind::Contact);
    EXPECT_EQ(m->call, QStringLiteral("K1ABC"));
    EXPECT_EQ(m->grid, QStringLiteral("FN42"));
    EXPECT_EQ(m->band, QStringLiteral("6m"));

    // A lookup without a grid is valid: the follower looks the call up.
    m = ParseXml("<lookupinfo><call>W5ABC</call><gridsquare></gridsquare></lookupinfo>");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->grid.isEmpty());
    // The predefined entities are text, not declarations.
    m = ParseXml("<lookupinfo><app>A&amp;B</app><call>W5ABC</call></lookupinfo>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->app, QStringLiteral("A&B"));

    m = ParseXml("<N1MMRotor><rotor>Yagi 2m</rotor><goazi>347.5</goazi><offset>10.0</offset><bidirectional>1</bidirectional><freqband>144</freqband></N1MMRotor>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, XmlMessage::Kind::Rotor);
    EXPECT_EQ(m->rotor, QStringLiteral("Yagi 2m"));
    EXPECT_DOUBLE_EQ(m->goAzimuth, 347.5);
    EXPECT_DOUBLE_EQ(m->offset, 10.0);
    EXPECT_TRUE(m->bidirectional);
    // A cleared entry is a lookup of no call, not a malformed one.
    m = ParseXml("<lookupinfo><app>N1MM</app><call> </call></lookupinfo>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, XmlMessage::Kind::Lookup);
    EXPECT_TRUE(m->call.isEmpty());
    m = ParseXml("<N1MMRotor><stop>Yagi 2m</stop><freqband>144</freqband></N1MMRotor>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, XmlMessage::Kind::RotorStop);

    EXPECT_EQ(logger::RotorAnswer(QStringLiteral("Yagi 2m"), 347.5), QByteArray("Yagi 2m @ 3475"));
    EXPECT_EQ(logger::RotorAnswer(QStringLiteral("Yagi"), 359.97), QByteArray("Yagi @ 0"));
}

TEST(XmlMessage, MalformedAndForeignDatagrams)
{
    QByteArray deep = "<lookupinfo><call>W5ABC</call>";
    for (int i = 0; i < 20; ++i)
        deep += "<a>";
    QByteArray megabyte = "<lookupinfo><call>W5ABC</call>" + QByteArray("<a>").repeated(350000);
    const struct {
        const char* what;
        QByteArray bytes;
        bool known;  // a well-formed message of the family that carries nothing for us
    } cases[] = {
        {"empty", {}, false},
        {"not XML", "W5ABC EM15FL", false},
        {"unclosed", "<lookupinfo><call>W5ABC</call>", false},
        {"missing call", "<contactinfo><gridsquare>EM15FL</gridsquare></contactinfo>", false},
        {"lookup without a call", "<lookupinfo><gridsquare>EM15FL</gridsquare></lookupinfo>", false},
        {"contact with an empty call", "<contactinfo><call> </call><gridsquare>EM15FL</gridsquare></contactinfo>", false},
        {"rotor without heading", "<N1MMRotor><rotor>Yagi</rotor></N1MMRotor>", false},
        {"rotor heading not a number", "<N1MMRotor><goazi>north</goazi></N1MMRotor>", false},
        {"rotor heading infinite", "<N1MMRotor><goazi>inf</goazi></N1MMRotor>", false},
        {"document type", "<!DOCTYPE lookupinfo><lookupinfo><call>W5ABC</call></lookupinfo>", false},
        {"entity declaration",
         "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><lookupinfo><call>&b;</call></lookupinfo>",
         false},
        {"undeclared entity", "<lookupinfo><call>&w5abc;</call></lookupinfo>", false},
        {"external entity", "<!DOCTYPE l SYSTEM \"file:///etc/passwd\"><lookupinfo><call>W5ABC</call></lookupinfo>", false},
        {"nesting", deep, false},
        {"1 MB of nesting", megabyte, false},
        {"invalid UTF-8", "<lookupinfo><call>W5\xff\xfe</call></lookupinfo>", false},
        {"unknown root", "<hello><call>W5ABC</call></hello>", false},
        {"radio info", "<RadioInfo><app>N1MM</app><Freq>14074</Freq></RadioInfo>", true},
    };
    for (const auto& c : cases) {
        bool known = !c.known;
        EXPECT_FALSE(ParseXml(c.bytes, &known)) << c.what;
        EXPECT_EQ(known, c.known) << c.what;
    }
}
