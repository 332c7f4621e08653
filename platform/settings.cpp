#include "platform/settings.h"

namespace platform {

QSettings ProgramSettings()
{
    return QSettings(QStringLiteral("bdyuq"), QStringLiteral("bdyuq"));
}

}  // namespace platform
