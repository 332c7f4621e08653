#include "calculator/DConfig.h"

#include "calculator/bdcfg.h"
#include "calculator/yuqbd2.h"
#include "geo/locator.h"
#include "platform/messages.h"
#include "platform/numtext.h"
#include "platform/uppercase.h"

#include <QCloseEvent>

using platform::Guarded;
using platform::StrToFloat;

TConfigForm1* ConfigForm1 = nullptr;

namespace {
constexpr int kClientWidth = 192;
constexpr int kClientHeight = 160;
}  // namespace

TConfigForm1::TConfigForm1(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    // Closing only hides this window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    platform::SetUpperCase(Edit1);
    platform::SetUpperCase(Edit4);
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ModifyConfigurationFile1, &QAction::triggered, this,
            Guarded([this] { ModifyConfigurationFile1Click(); }));
    FormCreate();
}

// Edit4 upper-cases what it is given, so Label2 takes the box's text rather
// than the one handed in: the two always show the same grid.
void TConfigForm1::SetGrid(const QString& grid)
{
    Edit4->setText(grid);
    Label2->setText(Edit4->text());
}

void TConfigForm1::FormCreate()
{
    move(520, 154);
    const calculator::ConfigLines lines = calculator::ReadConfigFile();
    Edit1->setText(lines[0]);
    Edit2->setText(lines[1]);
    Edit3->setText(lines[2]);
    SetGrid(lines[3]);
}

void TConfigForm1::Button1Click()
{
    const double latitude = StrToFloat(Edit2->text());
    const double longitude = StrToFloat(Edit3->text());
    const QString grid = QString::fromStdString(geo::LatLonToGrid(latitude, longitude));
    SetGrid(grid);
    if (Form1)
        Form1->Edit5->setText(grid);
}

void TConfigForm1::FormClose()
{
    const QString callSign = Edit1->text();
    const QString latitude = Edit2->text();
    const QString longitude = Edit3->text();
    const QString grid = Edit4->text();
    Label2->setText(grid);
    Label2->repaint();
    if (Form1) {
        Form1->Edit1->setText(latitude);
        Form1->Edit2->setText(longitude);
        Form1->Edit5->setText(grid);
        Form1->Label10->setText(callSign);
    }
    calculator::WriteConfigFile({callSign, latitude, longitude, grid});
}

void TConfigForm1::ModifyConfigurationFile1Click() { close(); }

void TConfigForm1::closeEvent(QCloseEvent* event)
{
    if (platform::RunGuarded([this] { FormClose(); }))
        event->accept();
    else
        event->ignore();
}
