#pragma once
// Decimal number texts as the user types and reads them: the user's locale
// decides the decimal separator, nothing else about the syntax.
#include <QString>
#include <stdexcept>

class QLineEdit;

namespace platform {

// A text that is not a number. Its what() is the message the user sees.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QChar DecimalSeparator();

// Optional blanks, optional sign, digits with at most one decimal separator
// (digits may be missing on one side, not both), optional exponent, optional
// blanks. "33." and "-96." are numbers; "1,234" (group separators), "inf",
// "nan" and values beyond the double range are not.
bool TryStrToFloat(const QString& text, double& value);

// The same syntax with "." or "," as the decimal separator, whatever the
// locale: for numbers a file holds as it was written (a latitude has no
// thousands to confuse them with).
bool TryStrToFloatEitherSeparator(const QString& text, double& value);

// Shows a number the program took from a file ("33.01" from bd.cfg under a
// decimal-comma locale). Until the user changes the text, BoxToFloat reads it
// with either separator; what the user types is read in the locale.
void ShowFileNumber(QLineEdit* box, const QString& text);
// The box's number as StrToFloat(text, boxName) reads it (an empty name: the
// message without one), with either separator while the box holds what
// ShowFileNumber put there.
double BoxToFloat(const QLineEdit* box, const QString& boxName = QString());

// As TryStrToFloat, but a text that is not a number raises ConvertError
// "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);
// The same for the text of a box the user can see, the message naming it as
// the range messages do: "<boxName>: '<text>' is not a valid floating point value".
double StrToFloat(const QString& text, const QString& boxName);

// A number the user gave that lies outside what it can stand for. Its what()
// is the message the user sees.
class RangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Refuses a latitude outside [-90, 90] (NaN included) with RangeError
// "<boxName>: '<text>' is not a latitude between -90 and 90 degrees.", text
// being what the box showed.
void CheckLatitude(double latitude, const QString& boxName, const QString& text);

// Fixed-point text with the given number of decimals; halves round away from zero.
QString FloatToFixed(double value, int decimals);
// An angle as the windows show it: one decimal and the degree sign, "312.2°".
QString DegreesText(double degrees);

// General text with up to 15 significant digits and no trailing zeros.
QString FloatToGeneral(double value);

}  // namespace platform
