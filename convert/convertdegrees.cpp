#include "convert/convertdegrees.h"

TConvertDMS* ConvertDMS = nullptr;

TConvertDMS::TConvertDMS(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setupUi(this);
}
