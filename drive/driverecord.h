#pragma once
// The record of a rover's drive: each square entered, when it was entered and
// left, and the contacts logged while the car was in it, each with the
// sub-square it was made from, so the log can carry the grid sent at the
// time of the contact rather than one grid for the whole trip.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace drive {

struct Contact {
    QString call;
    QString grid;   // the other station's
    QString band;   // ADIF band name, may be empty
    QDateTime utc;
    QString myGrid;  // our sub-square at that time, 6 characters
};

struct Visit {
    QString square;  // 4 characters
    QDateTime entered;
    QDateTime left;  // invalid while the car is still there
    QVector<Contact> contacts;
};

class DriveRecord {
public:
    // The car is in `subsquare` (6 characters) at `utc`; a new square starts a visit.
    void Arrive(const QString& subsquare, const QDateTime& utc);
    // A contact logged now, kept with the current visit; none before the first position.
    void AddContact(const QString& call, const QString& grid, const QString& band, const QDateTime& utc);
    const QVector<Visit>& Visits() const { return visits_; }
    bool Empty() const { return visits_.isEmpty(); }

    // One row per contact with its square's times, and one row for a square
    // without contacts; times in UTC, ISO 8601.
    QByteArray Csv() const;
    // One record per contact, MY_GRIDSQUARE the sub-square of that moment.
    QByteArray Adif() const;

private:
    QVector<Visit> visits_;
    QString subsquare_;
};

}  // namespace drive
