#include "gps/gpsform.h"

#include "platform/boxtext.h"
#include "platform/messages.h"
#include "platform/windowkeys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <stdexcept>

using platform::Guarded;

TGpsForm* GpsForm = nullptr;

namespace {
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 120;
}  // namespace

TGpsForm::TGpsForm(gps::GpsHost* host, QWidget* parent) : QWidget(parent), host_(host)
{
    setupUi(this);
    setWindowFlags(Qt::Window);
    // Closing only hides this window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kClientWidth, kClientHeight);

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    for (QLineEdit* box : {Edit1, Edit2})
        platform::SetEnterButton(box, Button1);  // Enter in the host or port box connects
    connect(&tracker_, &gps::Tracker::statusChanged, Label3, &QLabel::setText);
    connect(&tracker_, &gps::Tracker::positionChanged, this, [this](const gps::Position& position) {
        if (tracker_.Following())
            Follow(position);
    });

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
            FollowGPS1->setChecked(!checked);
            Guarded([this] { FollowGPS1Click(); })();
        });
        connect(&tracker_, &gps::Tracker::followingChanged, FollowGPS1, &QAction::setChecked);
    }
    if (homeBar) {
        homeMenu_ = homeBar->addMenu(QStringLiteral("GPS"));
        homeMenu_->setObjectName(QStringLiteral("GPS2"));
        SetHomefromGPS1 = homeMenu_->addAction(QStringLiteral("Set home from GPS"));
        connect(SetHomefromGPS1, &QAction::triggered, this, Guarded([this] { SetHomefromGPS1Click(); }));
    }
    if (host_)
        host_->SetAppliedHandler([this](const QString& error) {
            // A position that waited for an edit went in: its note goes.
            if (!error.isEmpty())
                tracker_.SetEvent(QStringLiteral("rover matrix: ") + error);
            else if (tracker_.Event() == waitNote_)
                tracker_.SetEvent(QString());
        });
    gps::SetInstance(&tracker_);
    FormCreate();
}

TGpsForm::~TGpsForm()
{
    if (host_)
        host_->SetAppliedHandler({});
    // The entries live in the other windows' menu bars; they go with this window.
    delete calculatorMenu_;
    delete homeMenu_;
}

void TGpsForm::FormCreate()
{
    move(115, 410);
    Label3->setText(tracker_.Status());
}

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
    bool number = false;
    const int port = Edit2->text().trimmed().toInt(&number);
    const gps::Address address{Edit1->text().trimmed(), number ? port : 0};
    gps::SaveAddress(address);  // raises for an unusable address
    tracker_.Connect(address);
}

void TGpsForm::Button2Click() { tracker_.Disconnect(); }

void TGpsForm::GPSStatus1Click() { platform::ShowWindow(this); }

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
    if (tracker_.HasFix())
        Follow(*tracker_.LastPosition());
}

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
        const QString note = host_->FollowTo(position);
        if (!note.isEmpty()) {
            waitNote_ = note;
            tracker_.SetEvent(note);
        }
    } catch (const std::exception& e) {
        tracker_.SetEvent(QStringLiteral("rover matrix: ") + platform::ErrorText(e));
    }
}
