#include "platform/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace platform {

namespace {

const char* const kWhat = "bdyuqAnnouncedWhat";

// Every way a label's new text reaches the screen passes a paint (or, for a
// window shown later, a show): the name follows the text there, so no caller
// of setText has to remember it.
class Announcer : public QObject {
public:
    using QObject::QObject;

    static void Follow(QLabel* label)
    {
        const QString what = label->property(kWhat).toString();
        const QString name = AnnouncedName(what, label->text());
        if (label->accessibleName() == name)
            return;
        label->setAccessibleName(name);
        QAccessibleEvent event(label, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::Show)
            if (auto* label = qobject_cast<QLabel*>(watched))
                Follow(label);
        return false;
    }
};

Announcer* TheAnnouncer()
{
    static QPointer<Announcer> announcer;
    if (!announcer)
        announcer = new Announcer(qApp);
    return announcer;
}

QAccessibleInterface* WindowRole(const QString& key, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Asked once per class up the hierarchy: answer for the object's own class.
    if (!widget || key != QLatin1String(object->metaObject()->className()) || !widget->isWindow())
        return nullptr;
    if (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)
        return nullptr;
    // Only our own windows made straight on QWidget; Qt's own kinds (dialogs,
    // main windows, labels shown alone...) keep the roles Qt gives them.
    const QMetaObject* meta = object->metaObject();
    while (meta && !QByteArray(meta->className()).startsWith('Q'))
        meta = meta->superClass();
    if (!meta || qstrcmp(meta->className(), "QWidget") != 0)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void InstallWindowRoles()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(WindowRole);
    installed = true;
}

void SetAccessible(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

QString AnnouncedName(const QString& what, const QString& text)
{
    const QString shown = text.simplified();
    if (shown.isEmpty())
        return what;
    if (what.isEmpty())
        return shown;
    return what + QStringLiteral(": ") + shown;
}

void AnnounceChanges(QLabel* label, const QString& what)
{
    if (label->property(kWhat).isNull())
        label->setProperty(kWhat, what.isEmpty() ? label->accessibleName() : what);
    label->installEventFilter(TheAnnouncer());
    Announcer::Follow(label);
}

}  // namespace platform
