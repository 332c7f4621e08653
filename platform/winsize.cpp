#include "platform/winsize.h"

namespace platform {

namespace {
const char* const kOuterWidth = "bdyuqOuterWidth";
double& Scale()
{
    static double scale = 1.0;
    return scale;
}
}  // namespace

void SetOuterWidth(QWidget* window, int outerWidth)
{
    window->setProperty(kOuterWidth, outerWidth);
    const int frame = window->frameGeometry().width() - window->geometry().width();
    const int width = qRound(outerWidth * Scale());
    window->setFixedWidth(qMax(1, width - qMax(0, frame)));
}

int DesignedOuterWidth(const QWidget* window) { return window->property(kOuterWidth).toInt(); }

void SetDesignScale(double scale) { Scale() = scale; }

double DesignScale() { return Scale(); }

Qt::WindowFlags FixedToolWindowFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

}  // namespace platform
