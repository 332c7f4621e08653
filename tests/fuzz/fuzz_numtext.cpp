// The number parser on arbitrary text: every number it accepts is finite and
// reads back to the same double from its shortest text in the same locale.
#include "platform/numtext.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the locale, so both separators get their turn.
    static const QLocale dot = QLocale::c();
    static const QLocale comma(QLocale::German, QLocale::Germany);
    const QLocale& locale = (data[0] & 1) ? comma : dot;
    QLocale::setDefault(locale);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    double value = 0;
    // Either separator takes every text the locale's rule takes, to the same value.
    double either = 0;
    const bool eitherOk = platform::TryStrToFloatEitherSeparator(text, either);
    if (!platform::TryStrToFloat(text, value))
        return 0;
    Check(eitherOk && (either == value));
    Check(std::isfinite(value));
    QLocale writer = locale;
    writer.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString shortest = writer.toString(value, 'g', QLocale::FloatingPointShortest);
    double back = 0;
    Check(platform::TryStrToFloat(shortest, back));
    Check(back == value);  // -0 may print as "0"; it compares equal
    // The fixed and general texts the program shows parse too.
    Check(platform::TryStrToFloat(platform::FloatToGeneral(value), back));
    Check(platform::TryStrToFloat(platform::FloatToFixed(value, 1), back));
    return 0;
}
