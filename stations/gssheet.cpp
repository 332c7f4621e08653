#include "stations/gssheet.h"

Tgridspreadsheet* gridspreadsheet = nullptr;

Tgridspreadsheet::Tgridspreadsheet(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("STATION's Grid Database"));
    move(167, 363);
    resize(608, 420);
}
