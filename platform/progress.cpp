#include "platform/progress.h"

#include "platform/messages.h"

#include <QApplication>
#include <QProgressDialog>

namespace platform {

namespace {
int showAfterMs = 500;
int eventsEveryMs = 40;
// Calls to Step() between two looks at the clock.
constexpr int kStride = 32;
// The dialog's bar runs in thousandths, whatever the count of steps.
constexpr int kBarSteps = 1000;
}  // namespace

void Progress::SetTimings(int showAfter, int eventsEvery)
{
    showAfterMs = showAfter;
    eventsEveryMs = eventsEvery;
}

Progress::Progress(QWidget* parent, const QString& label, qint64 total)
    : parent_(parent), label_(label), total_(total), untilPoll_(kStride)
{
    clock_.start();
}

Progress::~Progress() { delete dialog_; }

void Progress::Stage(const QString& label, qint64 total)
{
    label_ = label;
    total_ = total;
    if (dialog_) {
        dialog_->setLabelText(label);
        dialog_->setMaximum(total > 0 ? kBarSteps : 0);
        dialog_->setValue(0);
    }
}

void Progress::CheckNow()
{
    lastEvents_ = clock_.elapsed() - eventsEveryMs;
    if (!Poll(0))
        throw Cancelled();
}

bool Progress::Poll(qint64 done)
{
    untilPoll_ = kStride;
    const qint64 now = clock_.elapsed();
    if (now - lastEvents_ < eventsEveryMs)
        return !cancelled_;
    lastEvents_ = now;
    if (!dialog_ && now >= showAfterMs) {
        dialog_ = new QProgressDialog(label_, QStringLiteral("Cancel"), 0, total_ > 0 ? kBarSteps : 0, parent_);
        dialog_->setWindowTitle(ApplicationTitle());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        dialog_->setMinimumDuration(0);
        QObject::connect(dialog_, &QProgressDialog::canceled, [this] { cancelled_ = true; });
        dialog_->show();
    }
    if (dialog_ && total_ > 0)
        dialog_->setValue(int(std::min<qint64>(kBarSteps, done * kBarSteps / total_)));
    // Painting and timers always; input only once the modal dialog guards the windows.
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !cancelled_;
}

}  // namespace platform
