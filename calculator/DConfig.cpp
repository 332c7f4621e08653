#include "calculator/DConfig.h"

TConfigForm1* ConfigForm1 = nullptr;

TConfigForm1::TConfigForm1(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    FormCreate();
}

void TConfigForm1::FormCreate()
{
    move(520, 154);
}
