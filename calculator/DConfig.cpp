#include "calculator/DConfig.h"

#include "calculator/bdcfg.h"
#include "calculator/yuqbd2.h"
#include "geo/locator.h"
#include "platform/boxtext.h"
#include "platform/messages.h"
#include "platform/numtext.h"
#include "platform/uppercase.h"
#include "platform/windowkeys.h"

#include <QCloseEvent>

#include <optional>

using platform::Guarded;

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
    // Enter in a box does what "Save" does.
    for (QLineEdit* box : {Edit1, Edit2, Edit3})
        platform::SetEnterButton(box, Button1);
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
    written_ = Texts();
}

std::array<QString, 4> TConfigForm1::Texts() const { return {Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()}; }

bool TConfigForm1::Unsaved() const { return Texts() != written_; }

bool TConfigForm1::ConfirmDiscard(const QString& before)
{
    if (!Unsaved())
        return true;
    const QString question = QStringLiteral("The home station has changes that are not saved in \"%1\".\n\n"
                                            "Save the home station before %2?")
                                 .arg(calculator::kConfigFileName, before);
    switch (platform::AskSaveDiscardCancel(question)) {
    case platform::Answer::Save:
        if (!platform::RunGuarded([this] { FormClose(); }))
            return false;  // the error shows; the window stays open with its values
        hide();
        return true;
    case platform::Answer::Discard:
        return true;
    case platform::Answer::Cancel:
        break;
    }
    return false;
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
        Form1->ProposePoint(calculator::End::From, calculator::PointSource::HomeStation, grid);
    emit homeChanged();
}

void TConfigForm1::FormClose()
{
    const QString callSign = Edit1->text();
    const QString latitude = Edit2->text();
    const QString longitude = Edit3->text();
    // An empty box records no position; any other text must be one Save would
    // take, and the grid written is always the one of the position written.
    std::optional<double> lat, lon;
    if (!latitude.isEmpty())
        lat = Latitude();
    if (!longitude.isEmpty())
        lon = Longitude();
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
    const QString grid = lat && lon ? QString::fromStdString(geo::LatLonToGrid(*lat, *lon)) : Edit4->text();
    SetGrid(grid);
    Label2->repaint();
    if (Form1) {
        Form1->ProposePoint(calculator::End::From, calculator::PointSource::HomeStation, grid, latitude, longitude);
        Form1->Label10->setText(callSign);
    }
    fileStamp_ = calculator::WriteConfigFile({callSign, latitude, longitude, grid});
    written_ = Texts();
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
