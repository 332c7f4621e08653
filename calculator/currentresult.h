#pragma once
// The calculator's last successful calculation, as values: both points as the
// calculation used them and its four results. The result labels, "Copy
// result", "Turn antenna" and the map's path are all made from this record,
// never read back out of a label. Once the boxes no longer hold what it was
// calculated from (a box changed, the GPS moved the from-point, the rover
// matrix was shown or hidden, a calculation failed) it is stale: still shown,
// greyed, and never acted on.
#include <QObject>
#include <QString>

#include <optional>

namespace calculator {

struct ResultPoint {
    double latitude = 0;   // degrees, + north
    double longitude = 0;  // degrees, + east
    QString locator;       // six characters, of the point as used
};

struct Result {
    ResultPoint from;
    ResultPoint to;
    double azimuth = 0;     // true degrees, from -> to
    double reciprocal = 0;  // true degrees, to -> from
    double kilometres = 0;
    double miles = 0;
};

class CurrentResult : public QObject {
    Q_OBJECT

public:
    explicit CurrentResult(QObject* parent = nullptr) : QObject(parent) {}

    // The last successful calculation, current or stale; nothing before the
    // first one and after a mode switch emptied the labels.
    const std::optional<Result>& Last() const { return last_; }
    // The last calculation while it still belongs to the boxes.
    std::optional<Result> Current() const { return current_ ? last_ : std::nullopt; }
    bool IsCurrent() const { return last_.has_value() && current_; }

    // A calculation succeeded.
    void Set(const Result& result);
    // The boxes changed or a calculation failed.
    void MarkStale();
    // No result at all (the labels were emptied).
    void Clear();

signals:
    // After every Set, and after MarkStale or Clear when they changed anything.
    void changed();

private:
    std::optional<Result> last_;
    bool current_ = false;
};

// What other windows ask of the calculator about its result. Each does
// nothing (and gives false or nothing) while the calculator window does not exist.

// The calculator's record.
const CurrentResult* Record();

// Switches the calculator to grid-to-grid, puts the locator into its to-grid
// box and calculates as Enter would: true with a current result, false when
// the calculation failed (its error shown as Enter shows it).
bool CalculateToGrid(const QString& locator);

// The current result; a stale one is calculated from the boxes first, as
// Enter would. Nothing when that fails (its error is shown).
std::optional<Result> EnsureCurrent();

// "Turn antenna" (Ctrl+T) on the current result, calculating first when it
// is stale; when that fails nothing is sent and the error shows.
void TurnAntennaToResult();

}  // namespace calculator
