#include "calculator/DConfig.h"

#include "calculator/bdcfg.h"
#include "calculator/yuqbd2.h"
#include "geo/locator.h"
#include "platform/boxtext.h"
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
    // A value wider than its box shows its start, the sign; the tooltip holds all of it.
    for (QLineEdit* box : {Edit1, Edit2, Edit3})
        platform::TooltipFollowsText(box);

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
    ShowConfigFile();
}

void TConfigForm1::ShowConfigFile()
{
    const calculator::ConfigLines lines = calculator::ReadConfigFile(calculator::kConfigFileName, &fileStamp_);
    platform::ShowBoxText(Edit1, lines[0]);
    // As the file holds them, "33.01" also under a decimal-comma locale.
    platform::ShowFileNumber(Edit2, lines[1]);
    platform::ShowFileNumber(Edit3, lines[2]);
    SetGrid(lines[3]);
}

// The boxes are named by their captions, as the calculator names its own.
double TConfigForm1::Latitude() const
{
    const double latitude = platform::BoxToFloat(Edit2, platform::CaptionOf(Label4));
    platform::CheckLatitude(latitude, platform::CaptionOf(Label4), Edit2->text());
    return latitude;
}

double TConfigForm1::Longitude() const { return platform::BoxToFloat(Edit3, platform::CaptionOf(Label8)); }

void TConfigForm1::Button1Click()
{
    const double latitude = Latitude();
    const double longitude = Longitude();
    const QString grid = QString::fromStdString(geo::LatLonToGrid(latitude, longitude));
    SetGrid(grid);
    if (Form1)
        platform::ShowBoxText(Form1->Edit5, grid);
    emit homeChanged();
}

void TConfigForm1::FormClose()
{
    const QString callSign = Edit1->text();
    const QString latitude = Edit2->text();
    const QString longitude = Edit3->text();
    const QString grid = Edit4->text();
    // An empty box records no position; any other text must be one Save would take.
    if (!latitude.isEmpty())
        Latitude();
    if (!longitude.isEmpty())
        Longitude();
    if (!fileStamp_.MayReplace(calculator::kConfigFileName)) {
        const QString question =
            QStringLiteral("\"%1\" has changed on disk since this window read or wrote it (another program, or "
                           "another copy of this one, wrote it).\n\nOverwrite it with the values shown, load the "
                           "file as it is now (the values shown are dropped), or cancel?")
                .arg(calculator::kConfigFileName);
        switch (platform::AskOverwriteLoadCancel(question)) {
        case platform::Answer::Save:
            break;
        case platform::Answer::Discard:
            ShowConfigFile();  // the window stays open with the file's values
            throw platform::Cancelled();
        case platform::Answer::Cancel:
            throw platform::Cancelled();
        }
    }
    Label2->setText(grid);
    Label2->repaint();
    if (Form1) {
        platform::ShowBoxText(Form1->Edit1, latitude);
        platform::ShowBoxText(Form1->Edit2, longitude);
        platform::ShowBoxText(Form1->Edit5, grid);
        Form1->Label10->setText(callSign);
    }
    fileStamp_ = calculator::WriteConfigFile({callSign, latitude, longitude, grid});
    emit homeChanged();
}

void TConfigForm1::ModifyConfigurationFile1Click() { close(); }

void TConfigForm1::closeEvent(QCloseEvent* event)
{
    if (platform::RunGuarded([this] { FormClose(); }))
        event->accept();
    else
        event->ignore();
}
