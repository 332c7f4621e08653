#pragma once
// A long table operation on the one user-interface thread. It reports how far
// it has come with Step(); the window keeps painting meanwhile, and past half a
// second a modal progress dialog with a Cancel button appears. Step() answers
// false once the user has cancelled: the operation then stops at a point
// where what it leaves is consistent.
//
//     platform::Progress progress(window, QStringLiteral("Calculating..."), rows);
//     for (int r = 0; r < rows; ++r) {
//         if (!progress.Step(r)) break;
//         ...
//     }
//
// Before the dialog appears only painting and timers run (no input reaches the
// windows); once it is shown it blocks input to every other window.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "platform/messages.h"

class QProgressDialog;
class QWidget;

namespace platform {

class Progress {
public:
    // `total` steps make up the whole operation (0: unknown, a busy bar).
    Progress(QWidget* parent, const QString& label, qint64 total = 0);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A new stage of the same operation: its label and its own count of steps.
    void Stage(const QString& label, qint64 total);

    // `done` steps of the stage are finished. Cheap: looks at the clock only
    // every few dozen calls.
    bool Step(qint64 done)
    {
        if (--untilPoll_ > 0)
            return !cancelled_;
        return Poll(done);
    }
    // As Step, but throws Cancelled (platform/messages.h) instead of answering
    // false, for a way back from deep inside (a sort, a parser).
    void StepOrThrow(qint64 done)
    {
        if (!Step(done))
            throw Cancelled();
    }

    // Looks at the user's input now, whatever the clock, and throws Cancelled
    // when the user has cancelled: after a step that could not look meanwhile
    // (a library call), before its result is kept.
    void CheckNow();

    bool WasCancelled() const { return cancelled_; }
    bool DialogShown() const { return dialog_ != nullptr; }

    // Delays for tests: the dialog after `showAfterMs`, events every
    // `eventsEveryMs` (defaults 500 and 40).
    static void SetTimings(int showAfterMs, int eventsEveryMs);

private:
    bool Poll(qint64 done);

    QPointer<QWidget> parent_;
    QString label_;
    qint64 total_;
    QElapsedTimer clock_;
    qint64 lastEvents_ = 0;
    int untilPoll_;
    bool cancelled_ = false;
    QProgressDialog* dialog_ = nullptr;
};

}  // namespace platform
