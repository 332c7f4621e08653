/*
 * Keeps the drive as a list of visits and writes it out as CSV or ADIF. Arrive sets the current
 * sub-square and opens visits; AddContact stamps a contact with that sub-square and files it under
 * the last visit, so a position must come before the contacts made there. Both exports only read
 * the list, in the order it was built.
 */
#include "drive/driverecord.h"

namespace drive {

namespace {

QString Iso(const QDateTime& t) { return t.isValid() ? t.toUTC().toString(Qt::ISODate) : QString(); }

// A CSV field: quoted when it holds a separator, a quote or a line break.
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray AdifField(const char* name, const QString& value)
{
    // The length written counts UTF-8 bytes, not QString characters, so it matches the data that
    // follows; EM23AB gets 6. An empty value gives no field at all.
    const QByteArray bytes = value.toUtf8();
    if (bytes.isEmpty())
        return {};
    return QByteArray("<") + name + ':' + QByteArray::number(bytes.size()) + '>' + bytes + ' ';
}

}  // namespace

void DriveRecord::Arrive(const QString& subsquare, const QDateTime& utc)
{
    // Set before the early return: going from EM23AB to EM23AC opens no visit, yet later contacts
    // must carry EM23AC.
    subsquare_ = subsquare;
    const QString square = subsquare.left(4);
    // Only the last visit is compared, so coming back to an earlier square opens a second visit.
    if (!visits_.isEmpty() && visits_.back().square == square)
        return;
    if (!visits_.isEmpty())
        visits_.back().left = utc;
    visits_.push_back(Visit{square, utc, QDateTime(), {}});
}

void DriveRecord::AddContact(const QString& call, const QString& grid, const QString& band, const QDateTime& utc)
{
    if (!visits_.isEmpty())
        visits_.back().contacts.push_back(Contact{call, grid, band, utc, subsquare_});
}

QByteArray DriveRecord::Csv() const
{
    QString text = QStringLiteral("square,entered_utc,left_utc,call,grid,band,time_utc,my_grid\r\n");
    for (const Visit& v : visits_) {
        const QString head = CsvField(v.square) + QLatin1Char(',') + Iso(v.entered) + QLatin1Char(',') + Iso(v.left);
        // Five commas after the head's three fields keep the header's eight columns.
        if (v.contacts.isEmpty())
            text += head + QStringLiteral(",,,,,\r\n");
        for (const Contact& c : v.contacts)
            text += head + QLatin1Char(',') + CsvField(c.call) + QLatin1Char(',') + CsvField(c.grid) +
                    QLatin1Char(',') + CsvField(c.band) + QLatin1Char(',') + Iso(c.utc) + QLatin1Char(',') +
                    CsvField(c.myGrid) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QByteArray DriveRecord::Adif() const
{
    QByteArray text = "Drive record\n<ADIF_VER:5>3.1.4 <PROGRAMID:5>bdyuq <EOH>\n";
    for (const Visit& v : visits_)
        for (const Contact& c : v.contacts) {
            // An invalid time formats as empty text, so AdifField drops both date and time.
            const QDateTime utc = c.utc.toUTC();
            text += AdifField("CALL", c.call) + AdifField("GRIDSQUARE", c.grid) + AdifField("BAND", c.band) +
                    AdifField("QSO_DATE", utc.toString(QStringLiteral("yyyyMMdd"))) +
                    AdifField("TIME_ON", utc.toString(QStringLiteral("HHmmss"))) +
                    AdifField("MY_GRIDSQUARE", c.myGrid) + "<EOR>\n";
        }
    return text;
}

}  // namespace drive
