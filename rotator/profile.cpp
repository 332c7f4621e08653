/*
 * Names the settings group of each rotator profile and settles which profile serves a band.
 * BandKey brings a typed or logged band to one spelling; BandList runs a profile's text through it
 * and ProfileForBand the wanted band, so the two can be compared as plain strings.
 */
#include "rotator/profile.h"

#include "logs/logimport.h"

#include <QRegularExpression>

#include <cmath>
#include <string>

namespace rotator {

QString ProfileGroup(int index)
{
    // Index 1 gives "rotator2": the number in the name is one more than the index.
    return index <= 0 ? QStringLiteral("rotator") : QStringLiteral("rotator%1").arg(index + 1);
}

QString BandKey(const QString& band)
{
    const QString key = band.simplified().remove(QLatin1Char(' ')).toLower();
    static const QRegularExpression frequency(QStringLiteral("^(\\d+(?:\\.\\d+)?)(mhz|ghz)?$"));
    const QRegularExpressionMatch match = frequency.match(key);
    // "70cm" does not match, as cm is no unit here, and goes on to BandOfHeader below.
    if (match.hasMatch()) {
        // QString's own parse: C stdio follows the user's decimal separator.
        double mhz = match.captured(1).toDouble();
        if (match.captured(2) == QLatin1String("ghz"))
            mhz *= 1000.0;
        std::string name = logs::BandOfMHz(mhz);
        // The rounded figures people write ("1.2 GHz" for 23 cm).
        if (name.empty() && mhz == std::floor(mhz))
            name = logs::BandOfHeader(std::to_string(std::llround(mhz)) + " mhz");
        return QString::fromStdString(name);
    }
    const std::string named = logs::BandOfHeader(key.toStdString());
    return named.empty() ? key : QString::fromStdString(named);
}

QStringList BandList(const QString& text)
{
    // "70 cm" is one band: a number alone joins the unit after it.
    static const QRegularExpression unitSplit(QStringLiteral("(\\d)\\s+(?=[a-zA-Z])"));
    QString joined = text;
    joined.replace(unitSplit, QStringLiteral("\\1"));
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    QStringList bands;
    for (const QString& part : joined.split(separators, Qt::SkipEmptyParts)) {
        const QString key = BandKey(part);
        if (!bands.contains(key))
            bands << key;
    }
    return bands;
}

int ProfileForBand(const QList<QStringList>& bandsOfEachProfile, const QString& band)
{
    const QString key = BandKey(band);
    // BandList keeps the "" that a frequency outside the bands gives, so without this return
    // another such frequency would match that list.
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < bandsOfEachProfile.size(); ++i)
        if (bandsOfEachProfile[i].contains(key))
            return i;
    return -1;
}

}  // namespace rotator
