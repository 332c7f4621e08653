#pragma once
// A drag carries the control it started from, so a drop target can decide by the
// kind of that control and read what it needs at the moment of the drop.
// QDropEvent::source() does the same for real drags, but is empty for drags
// that tests build by hand, hence the carried pointer.
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

namespace platform {

inline const QString kDragMimeType = QStringLiteral("application/x-bdyuq-drag");

class DragData : public QMimeData {
public:
    explicit DragData(QWidget* source) : source_(source) { setData(kDragMimeType, QByteArray()); }
    QWidget* source() const { return source_; }

private:
    QPointer<QWidget> source_;
};

// The control a drag started from, or null when the drag is not one of ours.
inline QWidget* DragSource(const QDropEvent* event)
{
    if (const auto* data = dynamic_cast<const DragData*>(event->mimeData()))
        return data->source();
    return nullptr;
}

}  // namespace platform
