#include "calculator/PicGrid.h"

#include "calculator/helptexts.h"
#include "calculator/pictures.h"
#include "platform/messages.h"

#include <QPixmap>

TGridPic* GridPic = nullptr;

TGridPic::TGridPic(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setupUi(this);
    connect(Button1, &QPushButton::clicked, this, platform::Guarded([this] { Button1Click(); }));
    FormCreate();
}

void TGridPic::FormCreate()
{
    move(0, 0);
    resize(581, 602);
    // At its natural size from the top left; the label is one pixel narrower than the picture.
    Image1->setPixmap(QPixmap::fromImage(calculator::SubGridDiagram()));
    Memo1->setPlainText(calculator::SubGridNotes().join(QLatin1Char('\n')));
}

void TGridPic::Button1Click() { hide(); }
