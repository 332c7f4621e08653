#include "platform/dragstart.h"

#include "platform/dragdata.h"

#include <QDrag>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

namespace platform {

DragStarter::DragStarter(QWidget* handle, SourceFn source) : QObject(handle), source_(std::move(source))
{
    handle->installEventFilter(this);
}

DragStarter* DragStarter::Attach(QWidget* handle, SourceFn source)
{
    return new DragStarter(handle, std::move(source));
}

bool DragStarter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        armed_ = press->button() == Qt::LeftButton;
        pressAt_ = press->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease:
        armed_ = false;
        break;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (!armed_ || !(move->buttons() & Qt::LeftButton))
            break;
        const QPoint delta = move->globalPosition().toPoint() - pressAt_;
        if (std::max(std::abs(delta.x()), std::abs(delta.y())) < kThreshold)
            break;
        armed_ = false;
        QWidget* source = source_ ? source_() : nullptr;
        if (!source)
            break;
        auto* drag = new QDrag(source);
        drag->setMimeData(new DragData(source));
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
