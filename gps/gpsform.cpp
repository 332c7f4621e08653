/*
 * Runs the GPS window and the menu entries it adds to two other windows' menu bars. Each new
 * position from the tracker goes two ways: to the host, which moves the calculator to it while
 * following is on, and to the drive object, followed or not. Status texts, look-ahead texts and
 * alerts come back as Qt signals and land in labels here. The host is optional: without one there
 * are no menu entries, and following or setting home does nothing to other windows.
 */
#include "gps/gpsform.h"

#include "platform/boxtext.h"
#include "platform/messages.h"
#include "platform/wholefile.h"
#include "platform/windowkeys.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <stdexcept>

using platform::Guarded;

TGpsForm* GpsForm = nullptr;

namespace {
constexpr int kClientWidth = 480;
constexpr int kClientHeight = 300;
}  // namespace

// setupUi comes first because the connections below use the widgets it creates. Menu entries are
// created per bar, so a missing bar leaves out just its own entries.
TGpsForm::TGpsForm(gps::GpsHost* host, QWidget* parent) : QWidget(parent), host_(host)
{
    setupUi(this);
    // A QWidget with a parent would otherwise be drawn inside that parent; the flag makes it a
    // window of its own.
    setWindowFlags(Qt::Window);
    // Closing only hides this window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kClientWidth, kClientHeight);

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    for (QLineEdit* box : {Edit1, Edit2})
        platform::SetEnterButton(box, Button1);  // Enter in the host or port box connects
    connect(&tracker_, &gps::Tracker::statusChanged, Label3, &QLabel::setText);
    // The calculator is moved before the drive is updated. Follow turns a standard exception into
    // a status note, so a failing matrix calculation does not keep the position from the drive.
    connect(&tracker_, &gps::Tracker::positionChanged, this, [this](const gps::Position& position) {
        if (tracker_.Following())
            Follow(position);
        // The look-ahead and the crossings need the position only, followed or not.
        drive_.Update(position.latitude, position.longitude, position.trackDegrees, position.speedMetresPerSecond,
                      QDateTime::currentDateTimeUtc(), tracker_.Following());
    });
    connect(&drive_, &drive::Drive::textChanged, LookAheadLabel, &QLabel::setText);
    connect(&drive_, &drive::Drive::alert, this, &TGpsForm::ShowAlert);
    drive_.SetHost(this);

    QMenuBar* calculatorBar = host_ ? host_->CalculatorMenus() : nullptr;
    QMenuBar* homeBar = host_ ? host_->HomeMenus() : nullptr;
    if (calculatorBar) {
        calculatorMenu_ = calculatorBar->addMenu(QStringLiteral("&GPS"));
        calculatorMenu_->setObjectName(QStringLiteral("GPS1"));
        GPSStatus1 = calculatorMenu_->addAction(QStringLiteral("GPS Status"));
        FollowGPS1 = calculatorMenu_->addAction(QStringLiteral("Follow GPS"));
        FollowGPS1->setCheckable(true);
        connect(GPSStatus1, &QAction::triggered, this, Guarded([this] { GPSStatus1Click(); }));
        // The action has flipped its own check mark when it fires; the
        // tracker's state decides, and the mark follows it.
        connect(FollowGPS1, &QAction::triggered, this, [this](bool checked) {
            // Switching on, for example: the click arrives with checked true, the mark goes back
            // to false, FollowGPS1Click turns following on, and followingChanged sets the mark.
            // setChecked does not emit triggered, so this cannot call itself again.
            FollowGPS1->setChecked(!checked);
            Guarded([this] { FollowGPS1Click(); })();
        });
        connect(&tracker_, &gps::Tracker::followingChanged, FollowGPS1, &QAction::setChecked);
        calculatorMenu_->addSeparator();
        AnnounceCrossings1 = calculatorMenu_->addAction(QStringLiteral("Announce crossings"));
        AnnounceCrossings1->setCheckable(true);
        AnnounceCrossings1->setChecked(drive_.Announcing());
        AnnounceSubsquares1 = calculatorMenu_->addAction(QStringLiteral("Announce sub-squares"));
        AnnounceSubsquares1->setCheckable(true);
        AnnounceSubsquares1->setChecked(drive_.SubsquaresAnnounced());
        SaveDriveRecord1 = calculatorMenu_->addAction(QStringLiteral("Save drive record..."));
        connect(AnnounceCrossings1, &QAction::triggered, this, Guarded([this] { AnnounceCrossings1Click(); }));
        connect(AnnounceSubsquares1, &QAction::triggered, this, Guarded([this] { AnnounceSubsquares1Click(); }));
        connect(SaveDriveRecord1, &QAction::triggered, this, Guarded([this] { SaveDriveRecord1Click(); }));
    }
    if (homeBar) {
        homeMenu_ = homeBar->addMenu(QStringLiteral("&GPS"));
        homeMenu_->setObjectName(QStringLiteral("GPS2"));
        SetHomefromGPS1 = homeMenu_->addAction(QStringLiteral("Set home from GPS"));
        connect(SetHomefromGPS1, &QAction::triggered, this, Guarded([this] { SetHomefromGPS1Click(); }));
    }
    // Only an event text equal to the stored wait note is cleared, so a different message that
    // replaced it in the meantime stays visible.
    if (host_)
        host_->SetAppliedHandler([this](const QString& error) {
            // A position that waited for an edit went in: its note goes.
            if (!error.isEmpty())
                tracker_.SetEvent(QStringLiteral("rover matrix: ") + error);
            else if (tracker_.Event() == waitNote_)
                tracker_.SetEvent(QString());
        });
    if (host_)
        host_->SetLoggedContactHandler([this](const QString& call, const QString& grid, const QString& band) {
            drive_.AddContact(call, grid, band, QDateTime::currentDateTimeUtc());
        });
    gps::SetInstance(&tracker_);
    FormCreate();
}

// Both handlers capture this window, so they are replaced with empty ones before it goes; a later
// call from the host would otherwise reach a destroyed object.
TGpsForm::~TGpsForm()
{
    if (host_) {
        host_->SetAppliedHandler({});
        host_->SetLoggedContactHandler({});
    }
    // The entries live in the other windows' menu bars; they go with this window.
    delete calculatorMenu_;
    // Deleting a menu also deletes the actions it created, and deleting a null pointer does
    // nothing.
    delete homeMenu_;
}

void TGpsForm::FormCreate()
{
    move(115, 410);
    // The label was connected after the tracker was constructed, so its first text has to be
    // fetched; later ones arrive by signal.
    Label3->setText(tracker_.Status());
}

// Setting addressShown_ keeps a later opening of the window from overwriting what the user has
// typed in the boxes.
void TGpsForm::ShowAddress(const gps::Address& address)
{
    platform::ShowBoxText(Edit1, address.host);
    platform::ShowBoxText(Edit2, QString::number(address.port));
    addressShown_ = true;
}

// The remembered address is read only when the user comes to use the GPS.
void TGpsForm::showEvent(QShowEvent* event)
{
    if (!addressShown_)
        ShowAddress(gps::SavedAddress());
    QWidget::showEvent(event);
}

void TGpsForm::Button1Click()
{
    // Text that is not wholly a number, such as "29x", becomes port 0; a number such as 70000 is
    // passed on as it is, for SaveAddress to judge.
    bool number = false;
    const int port = Edit2->text().trimmed().toInt(&number);
    const gps::Address address{Edit1->text().trimmed(), number ? port : 0};
    // Saving comes before connecting, so an address that raises here leaves the tracker as it was.
    gps::SaveAddress(address);  // raises for an unusable address
    tracker_.Connect(address);
}

void TGpsForm::Button2Click() { tracker_.Disconnect(); }

void TGpsForm::GPSStatus1Click() { platform::ShowWindow(this); }

// Turning following off leaves the connection alone. Turning it on connects to the saved address,
// not to unsaved text in the boxes, unless the tracker is already active.
void TGpsForm::FollowGPS1Click()
{
    const bool on = !tracker_.Following();
    tracker_.SetFollowing(on);
    if (!on)
        return;
    if (!tracker_.Active()) {
        const gps::Address address = gps::SavedAddress();
        if (!addressShown_)
            ShowAddress(address);
        tracker_.Connect(address);
    }
    // A fix already held is applied at once instead of waiting for the next positionChanged.
    if (tracker_.HasFix())
        Follow(*tracker_.LastPosition());
    drive_.FollowingStarted();
}

void TGpsForm::AnnounceCrossings1Click()
{
    // The new state is derived from the drive, not from the clicked mark, and read back afterwards
    // so that the mark shows what the drive holds.
    drive_.SetAnnouncing(!drive_.Announcing());
    AnnounceCrossings1->setChecked(drive_.Announcing());
}

void TGpsForm::AnnounceSubsquares1Click()
{
    drive_.SetSubsquaresAnnounced(!drive_.SubsquaresAnnounced());
    AnnounceSubsquares1->setChecked(drive_.SubsquaresAnnounced());
}

void TGpsForm::SaveDriveRecord1Click()
{
    if (drive_.Record().Empty()) {
        platform::ShowNotice(QStringLiteral("There is no drive to save yet: the record starts with the first GPS fix."));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save drive record"), QStringLiteral("drive.csv"),
        QStringLiteral("CSV (*.csv);;ADIF (*.adi *.adif)"));
    // A cancelled dialog returns an empty path, and nothing is written.
    if (!path.isEmpty())
        SaveDriveRecord(path);
}

// The file name's ending picks the format, not the filter chosen in the dialog: "LOG.ADI" gives
// ADIF, while "drive.txt" or a name without an ending gives CSV.
void TGpsForm::SaveDriveRecord(const QString& path)
{
    const bool adif = path.endsWith(QStringLiteral(".adi"), Qt::CaseInsensitive) ||
                      path.endsWith(QStringLiteral(".adif"), Qt::CaseInsensitive);
    platform::ReplaceWholeFile(path, adif ? drive_.Record().Adif() : drive_.Record().Csv());
}

void TGpsForm::ShowAlert(const QString& text)
{
    // However long the note, the window keeps its size: the rest is in the tooltip.
    AlertLabel->setText(AlertLabel->fontMetrics().elidedText(text, Qt::ElideRight, AlertLabel->width()));
    // The full text is set on every alert, even one that fits, so the tooltip cannot keep an older
    // note.
    AlertLabel->setToolTip(text);
}

QString TGpsForm::SendGrid(const QString& subsquare) { return host_ ? host_->SendGrid(subsquare) : QString(); }

void TGpsForm::SetHomefromGPS1Click()
{
    if (!tracker_.HasFix()) {
        platform::ShowNotice(QStringLiteral("There is no GPS fix to take the home position from."));
        return;
    }
    if (host_)
        host_->SetHome(*tracker_.LastPosition());
}

void TGpsForm::Follow(const gps::Position& position)
{
    if (!host_)
        return;
    // This runs by itself as the vehicle moves: a failing calculation is
    // reported in the status line, not in a box that would stop the driver.
    try {
        // A non-empty note means the host has put the position off. It is remembered in waitNote_
        // so that the applied handler can recognise and clear it; an empty note leaves the current
        // event as it is.
        const QString note = host_->FollowTo(position);
        if (!note.isEmpty()) {
            waitNote_ = note;
            tracker_.SetEvent(note);
        }
    } catch (const std::exception& e) {
        tracker_.SetEvent(QStringLiteral("rover matrix: ") + platform::ErrorText(e));
    }
}
