#include "calculator/DConfig.h"

TConfigForm1* ConfigForm1 = nullptr;

TConfigForm1::TConfigForm1(QWidget* parent) : QWidget(parent, Qt::Window)
{
    FormCreate();
}

void TConfigForm1::FormCreate()
{
    setWindowTitle(QStringLiteral("YUQbd"));
    move(520, 154);
    resize(192, 160);
}
