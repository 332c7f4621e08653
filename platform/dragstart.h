#pragma once
// Drags that begin the way the user expects of the original windows: a left
// press arms the drag, which starts only once the pointer has moved 5 pixels
// (in either direction) with the button held. A press and release without that
// movement starts nothing.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

class DragStarter : public QObject {
public:
    // Called when the drag begins; returns the control the drag names as its
    // source, or null to start nothing.
    using SourceFn = std::function<QWidget*()>;

    // Watches `handle` (for a scroll area, pass its viewport). The starter is a
    // child of the handle and lives as long as it does.
    static DragStarter* Attach(QWidget* handle, SourceFn source);

    static constexpr int kThreshold = 5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragStarter(QWidget* handle, SourceFn source);

    SourceFn source_;
    bool armed_ = false;
    QPoint pressAt_;
};

}  // namespace platform
