#include "platform/settings.h"

#include <QAction>

#include <utility>

namespace platform {

QSettings ProgramSettings()
{
    return QSettings(QStringLiteral("bdyuq"), QStringLiteral("bdyuq"));
}

SettingChoice::SettingChoice(QString key)
    : key_(std::move(key)), shown_(ProgramSettings().value(key_, false).toBool())
{
}

void SettingChoice::SetShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    ProgramSettings().setValue(key_, shown);
    emit Changed(shown);
}

QAction* SettingChoice::NewAction(const QString& text, const QString& objectName, const QString& toolTip,
                                  QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(objectName);
    action->setCheckable(true);
    action->setChecked(shown_);
    action->setToolTip(toolTip);
    QObject::connect(action, &QAction::toggled, this, &SettingChoice::SetShown);
    QObject::connect(this, &SettingChoice::Changed, action, &QAction::setChecked);
    return action;
}

}  // namespace platform
