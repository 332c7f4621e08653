#include "platform/winsize.h"

namespace platform {

void SetOuterWidth(QWidget* window, int outerWidth)
{
    const int frame = window->frameGeometry().width() - window->geometry().width();
    window->setFixedWidth(qMax(1, outerWidth - qMax(0, frame)));
}

Qt::WindowFlags FixedToolWindowFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

}  // namespace platform
