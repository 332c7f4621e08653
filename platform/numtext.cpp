#include "platform/numtext.h"

#include "platform/boxtext.h"

#include <QLineEdit>
#include <QLocale>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <string>

namespace platform {

namespace {
QLocale UserLocale()
{
    // Setting the options copies the locale's data; tables format numbers by
    // the million, so the copy is kept until the default locale changes.
    thread_local QLocale base;
    thread_local QLocale withOptions = [] {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return locale;
    }();
    const QLocale current;
    if (!(current == base)) {
        base = current;
        withOptions = current;
        withOptions.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    }
    return withOptions;
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

QChar DecimalSeparator()
{
    const QString point = UserLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

namespace {
// The number syntax with `separator`, and `other` taken as a decimal point too
// (the same character when only the locale's counts).
bool ParseNumber(const QString& text, double& value, QChar separator, QChar other)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && IsBlank(text[i]))
        ++i;
    while (end > i && IsBlank(text[end - 1]))
        --end;

    // Rebuilt in the C syntax for from_chars, which ignores the process locale.
    std::string canonical;
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            canonical += '-';
        ++i;
    }
    int digits = 0;
    while (i < end && IsDigit(text[i])) {
        canonical += char(text[i].unicode());
        ++digits;
        ++i;
    }
    if (i < end && (text[i] == separator || text[i] == other)) {
        canonical += '.';
        ++i;
        while (i < end && IsDigit(text[i])) {
            canonical += char(text[i].unicode());
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return false;
    if (i < end && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        canonical += 'e';
        ++i;
        if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            canonical += char(text[i].unicode());
            ++i;
        }
        int exponentDigits = 0;
        while (i < end && IsDigit(text[i])) {
            canonical += char(text[i].unicode());
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != end)
        return false;

    double parsed = 0;
    const char* first = canonical.data();
    const char* last = first + canonical.size();
    const auto result = std::from_chars(first, last, parsed);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

const char* const kFileTextProperty = "platform_fileNumberText";

bool FromFile(const QLineEdit* box)
{
    const QVariant filled = box->property(kFileTextProperty);
    return filled.isValid() && filled.toString() == box->text();
}

[[noreturn]] void NotANumber(const QString& text, const QString& boxName)
{
    if (boxName.isEmpty())
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    throw ConvertError(
        QStringLiteral("%1: '%2' is not a valid floating point value").arg(boxName, text).toStdString());
}
}  // namespace

bool TryStrToFloat(const QString& text, double& value)
{
    const QChar separator = DecimalSeparator();
    return ParseNumber(text, value, separator, separator);
}

bool TryStrToFloatEitherSeparator(const QString& text, double& value)
{
    return ParseNumber(text, value, QLatin1Char('.'), QLatin1Char(','));
}

void ShowFileNumber(QLineEdit* box, const QString& text)
{
    ShowBoxText(box, text);
    box->setProperty(kFileTextProperty, box->text());
}

double BoxToFloat(const QLineEdit* box, const QString& boxName)
{
    double value = 0;
    const QString text = box->text();
    const bool ok = FromFile(box) ? TryStrToFloatEitherSeparator(text, value) : TryStrToFloat(text, value);
    if (!ok)
        NotANumber(text, boxName);
    return value;
}

double StrToFloat(const QString& text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        NotANumber(text, {});
    return value;
}

double StrToFloat(const QString& text, const QString& boxName)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        NotANumber(text, boxName);
    return value;
}

void CheckLatitude(double latitude, const QString& boxName, const QString& text)
{
    if (latitude >= -90 && latitude <= 90)
        return;
    throw RangeError(QStringLiteral("%1: '%2' is not a latitude between -90 and 90 degrees.")
                         .arg(boxName, text)
                         .toStdString());
}

QString FloatToFixed(double value, int decimals)
{
    return UserLocale().toString(value, 'f', decimals);
}

QString DegreesText(double degrees) { return FloatToFixed(degrees, 1) + QStringLiteral("°"); }

QString FloatToGeneral(double value)
{
    return UserLocale().toString(value, 'g', 15);
}

}  // namespace platform
