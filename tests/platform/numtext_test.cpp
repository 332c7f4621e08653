#include "platform/numtext.h"

#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

using platform::ConvertError;
using platform::FloatToFixed;
using platform::FloatToGeneral;
using platform::StrToFloat;
using platform::TryStrToFloat;

namespace {

struct Accepted {
    const char* text;
    double value;
};

TEST(NumberText, AcceptsTheDesignedAndUsualForms)
{
    const Accepted cases[] = {
        {"33.", 33.0},   {"-96.", -96.0},     {".5", 0.5},        {"-.5", -0.5},    {"+7", 7.0},
        {"33.01", 33.01}, {"-96.892", -96.892}, {"  12.5  ", 12.5}, {"1e3", 1000.0}, {"2.5E-2", 0.025},
        {"-0", -0.0},    {"1.e+2", 100.0},    {"\t4\t", 4.0},     {"007", 7.0},
    };
    for (const auto& c : cases) {
        double value = std::nan("");
        EXPECT_TRUE(TryStrToFloat(QString::fromUtf8(c.text), value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumberText, RefusesEverythingElse)
{
    const char* refused[] = {"",   " ",   ".",    "-",    "+.",    "1,234", "1 234", "inf",  "nan", "-inf",
                             "1e", "1e+", "e5",   "5.5.5", "--5",  "0x10",  "12a",   "a12",  "1e400", "- 5",
                             "１２"};
    for (const char* text : refused) {
        double value = 42;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(text), value)) << text;
        EXPECT_EQ(value, 42) << "value changed for " << text;
    }
}

TEST(NumberText, ErrorNamesTheTextAsTyped)
{
    try {
        StrToFloat(QStringLiteral("3x.5"));
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'3x.5' is not a valid floating point value");
    }
    EXPECT_THROW(StrToFloat(QString()), ConvertError);
}

TEST(NumberText, FollowsTheLocaleSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    double value = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("33,5"), value));
    EXPECT_EQ(value, 33.5);
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("33,"), value));
    EXPECT_EQ(value, 33.0);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("33.5"), value));
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.234,5"), value));
    EXPECT_EQ(FloatToFixed(32.8353, 1), QStringLiteral("32,8"));
    EXPECT_EQ(FloatToGeneral(-96.875), QStringLiteral("-96,875"));
    EXPECT_EQ(FloatToFixed(12345.67, 1), QStringLiteral("12345,7"));  // no group separator
    QLocale::setDefault(QLocale::c());
}

// A number the program took from a file is read with either separator while
// its box still holds it; once the user changes it, the locale's rule holds.
TEST(NumberText, FileNumbersTakeEitherSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* text;
        double value;  // NaN: refused
    };
    const Case cases[] = {
        {"33.01", 33.01}, {"33,01", 33.01}, {"-96.892", -96.892}, {" -96,892 ", -96.892},
        {"1,234.5", NAN}, {"1.234,5", NAN}, {"33,,1", NAN},       {"33..1", NAN},
    };
    for (const Case& c : cases) {
        double value = 0;
        const bool ok = platform::TryStrToFloatEitherSeparator(QString::fromLatin1(c.text), value);
        EXPECT_EQ(ok, !std::isnan(c.value)) << c.text;
        if (ok)
            EXPECT_EQ(value, c.value) << c.text;
    }
    QLineEdit box;
    platform::ShowFileNumber(&box, QStringLiteral("33.01"));
    EXPECT_EQ(platform::BoxToFloat(&box, QStringLiteral("Latitude")), 33.01);
    box.setText(QStringLiteral("33.5"));
    EXPECT_THROW(platform::BoxToFloat(&box, QStringLiteral("Latitude")), ConvertError);
    box.setText(QStringLiteral("33,5"));
    EXPECT_EQ(platform::BoxToFloat(&box, QStringLiteral("Latitude")), 33.5);
    QLocale::setDefault(QLocale::c());
}

TEST(NumberText, Formats)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FloatToFixed(314.75, 1), QStringLiteral("314.8"));  // exact half rounds up
    EXPECT_EQ(FloatToFixed(0.25, 1), QStringLiteral("0.3"));
    EXPECT_EQ(FloatToFixed(360.0, 1), QStringLiteral("360.0"));
    EXPECT_EQ(FloatToFixed(12698.6624, 1), QStringLiteral("12698.7"));
    EXPECT_EQ(FloatToFixed(33.0166666666, 6), QStringLiteral("33.016667"));
    EXPECT_EQ(FloatToGeneral(33.0 + 1.0 / 48), QStringLiteral("33.0208333333333"));
    EXPECT_EQ(FloatToGeneral(33.0 + 11.0 / 48), QStringLiteral("33.2291666666667"));
    EXPECT_EQ(FloatToGeneral(-96.875), QStringLiteral("-96.875"));
    EXPECT_EQ(FloatToGeneral(-97.0), QStringLiteral("-97"));
    EXPECT_EQ(FloatToGeneral(0.0208333333333333), QStringLiteral("0.0208333333333333"));
}

TEST(NumberText, GeneralTextReadsBackToFifteenDigits)
{
    QLocale::setDefault(QLocale::c());
    for (double x : {33.0 + 1.0 / 48, -179.958333333333333, 89.9791666666666, 1.0 / 3, -0.0416666666666667}) {
        const double back = StrToFloat(FloatToGeneral(x));
        EXPECT_NEAR(back, x, std::fabs(x) * 1e-14) << x;
    }
}

}  // namespace
