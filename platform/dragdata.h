#pragma once
// A drag carries the control it started from, so a drop target can decide by the
// kind of that control and read what it needs at the moment of the drop.
// QDropEvent::source() does the same for real drags, but is empty for drags
// that tests build by hand, hence the carried pointer.
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace platform {

inline const QString kDragMimeType = QStringLiteral("application/x-bdyuq-drag");

// A place a drag carries with it (from the map), as the texts a target takes.
struct DraggedPoint {
    QString locator;
    QString latitude;
    QString longitude;
};

class DragData : public QMimeData {
public:
    explicit DragData(QWidget* source) : source_(source) { setData(kDragMimeType, QByteArray()); }
    // No plain text: only the program's own drop targets take the place.
    DragData(QWidget* source, DraggedPoint point) : DragData(source) { point_ = std::move(point); }
    QWidget* source() const { return source_; }
    const std::optional<DraggedPoint>& point() const { return point_; }

private:
    QPointer<QWidget> source_;
    std::optional<DraggedPoint> point_;
};

// The control a drag started from, or null when the drag is not one of ours.
inline QWidget* DragSource(const QDropEvent* event)
{
    if (const auto* data = dynamic_cast<const DragData*>(event->mimeData()))
        return data->source();
    return nullptr;
}

// The place a drag carries, or null when it reads its values from its source.
inline const DraggedPoint* DraggedPointOf(const QDropEvent* event)
{
    if (const auto* data = dynamic_cast<const DragData*>(event->mimeData()))
        return data->point() ? &*data->point() : nullptr;
    return nullptr;
}

}  // namespace platform
