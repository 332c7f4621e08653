#pragma once
// The GPS window: gpsd's address, "Connect" and "Disconnect", and the status
// line. It owns the program's tracker and adds the GPS entries to the other
// windows' menus: "GPS" > "GPS Status" and "Follow GPS" on the calculator,
// "GPS" > "Set home from GPS" on the home-station window. It reaches those
// windows only through its host (gps/gpshost.h).
#include "drive/drive.h"
#include "gps/gpshost.h"
#include "gps/tracker.h"
#include "ui_gpsform.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;

class TGpsForm : public QWidget, public Ui::TGpsForm, private drive::DriveHost {
    Q_OBJECT

public:
    // Creates the window hidden; the host's windows get their menu entries
    // when they exist already. Without a host a position changes nothing.
    explicit TGpsForm(gps::GpsHost* host = nullptr, QWidget* parent = nullptr);
    ~TGpsForm() override;

    void FormCreate();
    void Button1Click();          // "Connect": with the address in the boxes, which is remembered
    void Button2Click();          // "Disconnect"
    void GPSStatus1Click();       // shows this window
    void FollowGPS1Click();       // following on or off; on also connects
    void SetHomefromGPS1Click();  // the home-station window takes the current fix

    void AnnounceCrossings1Click();   // crossings spoken, or not
    void AnnounceSubsquares1Click();  // sub-squares announced too, or squares only
    void SaveDriveRecord1Click();     // the record of the drive as CSV or ADIF, to a file the user names
    // Writes the record: ADIF for a name ending in .adi or .adif, CSV otherwise.
    void SaveDriveRecord(const QString& path);

    gps::Tracker& Tracker() { return tracker_; }
    drive::Drive& Drive() { return drive_; }

    QAction* GPSStatus1 = nullptr;
    QAction* FollowGPS1 = nullptr;
    QAction* SetHomefromGPS1 = nullptr;
    QAction* AnnounceCrossings1 = nullptr;
    QAction* AnnounceSubsquares1 = nullptr;
    QAction* SaveDriveRecord1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Follow(const gps::Position& position);
    void ShowAddress(const gps::Address& address);
    void ShowAlert(const QString& text);
    QString SendGrid(const QString& subsquare) override;

    gps::GpsHost* host_ = nullptr;
    QString waitNote_;  // the status line's note while a position waits for an edit
    gps::Tracker tracker_;
    drive::Drive drive_;
    bool addressShown_ = false;
    QPointer<QMenu> calculatorMenu_;
    QPointer<QMenu> homeMenu_;
};

extern TGpsForm* GpsForm;
