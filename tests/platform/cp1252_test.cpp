#include "platform/cp1252.h"

#include <gtest/gtest.h>

using platform::DecodeWindows1252;
using platform::EncodeWindows1252;

TEST(Windows1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    QByteArray back;
    ASSERT_TRUE(EncodeWindows1252(text, back));
    EXPECT_EQ(back, all);
}

TEST(Windows1252, MapsTheHighCharacters)
{
    EXPECT_EQ(DecodeWindows1252(QByteArray("\x80\xB0\xE9\x9F", 4)), QString::fromUtf8("€°éŸ"));
    QByteArray bytes;
    ASSERT_TRUE(EncodeWindows1252(QString::fromUtf8("W5ÄÖ° “x”"), bytes));
    EXPECT_EQ(bytes, QByteArray("W5\xC4\xD6\xB0 \x93x\x94"));
}

TEST(Windows1252, RefusesWhatItCannotHoldAndSaysWhere)
{
    QByteArray bytes("unchanged");
    qsizetype bad = -1;
    EXPECT_FALSE(EncodeWindows1252(QString::fromUtf8("DL1ABC Ω"), bytes, &bad));
    EXPECT_EQ(bad, 7);
    EXPECT_EQ(bytes, QByteArray("unchanged"));
    EXPECT_FALSE(EncodeWindows1252(QString::fromUtf8("😀"), bytes));
}

TEST(Windows1252, AppendingStopsCleanlyAtACharacterItCannotHold)
{
    QByteArray bytes("14\r\n");
    ASSERT_TRUE(platform::AppendWindows1252(QString::fromUtf8("Zoë"), bytes));
    EXPECT_EQ(bytes, QByteArray("14\r\nZo\xEB"));
    qsizetype bad = -1;
    EXPECT_FALSE(platform::AppendWindows1252(QString::fromUtf8("ab€cdΩ"), bytes, &bad));
    EXPECT_EQ(bad, 5);
    EXPECT_EQ(bytes, QByteArray("14\r\nZo\xEB"));
}
