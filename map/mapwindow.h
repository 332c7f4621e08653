#pragma once
// The "Map" window: an azimuthal equidistant map centred on a locator (the
// home station), with the calculator's path, the station table's stations
// and the rover route on it. Its size, place and zoom live in QSettings.
#include "map/mapcanvas.h"
#include "map/maphost.h"
#include "ui_mapwindow.h"

#include <QFutureWatcher>
#include <QMainWindow>
#include <QTimer>

#include <memory>

class QLabel;
class QPrinter;

namespace map {

class MapWindow : public QMainWindow, public Ui::MapWindow {
    Q_OBJECT

public:
    // `data` defaults to the installed packages' files, read in the
    // background (the country outlines take seconds); the map shows its
    // grid meanwhile.
    explicit MapWindow(MapHost& host, std::shared_ptr<const MapData> data = nullptr, QWidget* parent = nullptr);
    ~MapWindow() override;

    // The point the map is centred on; false (and nothing changes) for a
    // text that is no locator.
    bool SetCentre(const QString& locator);
    QString Centre() const { return centre_; }
    // "Centre on locator…": a text that is no locator is said in the status line.
    bool CentreOnTyped(const QString& typed);
    // "Beam width…": the wedge drawn round the antenna's heading, remembered.
    void SetBeamWidth(double degrees);

    // Reads the overlays from the host again: the path, stations, route,
    // antenna, the vehicle's track and the lines ahead of it, the sun.
    void RefreshOverlays();
    Overlays ReadOverlays() const;
    // What the host said has changed, read once the events of the moment are
    // done (a table loaded row by row is read once); at once if shown, else
    // when shown.
    void HostChanged(HostChange change);

    bool SaveImage(const QString& path);
    // One page: the view scaled to the printable area, centred.
    void PrintTo(QPrinter& printer);

    QString StatusText() const;
    QString NoteText() const;
    // True once the outlines are there (at once when they were given).
    bool DataReady() const { return !reading_; }

    void SaveImage1Click();
    void Print1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Pick(const QString& locator);
    void SaveSettings() const;
    void ShowNote();
    void ReadRest(Overlays& o) const;
    std::vector<MapStation> ReadStations() const;
    void RefreshStale();
    void KeepVehicleInView();

    MapHost& host_;
    std::shared_ptr<const MapData> data_;
    std::unique_ptr<MapRenderer> renderer_;
    QString centre_;
    QLabel* note_ = nullptr;
    double beamWidth_ = 30;
    QTimer sunClock_;
    bool stationsStale_ = true, restStale_ = true, refreshQueued_ = false;
    QFutureWatcher<std::shared_ptr<const MapData>> loading_;
    bool reading_ = false;
    bool centreSet_ = false;
};

}  // namespace map
