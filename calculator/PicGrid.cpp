#include "calculator/PicGrid.h"

TGridPic* GridPic = nullptr;

TGridPic::TGridPic(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Maidenhead Sub-Grids"));
    move(0, 0);
    resize(581, 602);
}
