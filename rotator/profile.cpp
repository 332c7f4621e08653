#include "rotator/profile.h"

#include <QRegularExpression>

namespace rotator {

QString ProfileGroup(int index)
{
    return index <= 0 ? QStringLiteral("rotator") : QStringLiteral("rotator%1").arg(index + 1);
}

QString BandKey(const QString& band) { return band.simplified().remove(QLatin1Char(' ')).toLower(); }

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
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < bandsOfEachProfile.size(); ++i)
        if (bandsOfEachProfile[i].contains(key))
            return i;
    return -1;
}

}  // namespace rotator
