#include "map/mapwindow.h"

#include "astro/sun.h"
#include "geo/geodesy.h"
#include "geo/locator.h"
#include "platform/messages.h"
#include "platform/numtext.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QFileDialog>
#include <QInputDialog>
#include <QtConcurrent/QtConcurrentRun>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTimer>

#include <cmath>

namespace map {

namespace {

const QString kSettingsGroup = QStringLiteral("map");
// Pixels a new centre must be away from the old one to be drawn again.
constexpr double kUnseenMove = 3.0;

std::optional<GeoPoint> DecodeLocator(const QString& text)
{
    const geo::CheckedGrid checked = geo::CheckGrid(text.trimmed().toStdString());
    if (checked.invalid)
        return std::nullopt;
    const geo::GridPoint p = geo::GridToLatLon(checked.locator);
    return GeoPoint{p.latitude, -p.westLongitude};
}

bool SameOverlays(const Overlays& a, const Overlays& b)
{
    auto same = SamePoint;
    auto sameOptional = [&](const std::optional<GeoPoint>& p, const std::optional<GeoPoint>& q) {
        return p.has_value() == q.has_value() && (!p || same(*p, *q));
    };
    auto sameHeading = [](const std::optional<double>& p, const std::optional<double>& q) {
        return p.has_value() == q.has_value() && (!p || *p == *q);
    };
    return a.kilometres == b.kilometres && a.legend == b.legend && sameHeading(a.antenna, b.antenna) &&
           sameOptional(a.sun, b.sun) &&
           a.beamWidth == b.beamWidth &&
           std::equal(a.track.begin(), a.track.end(), b.track.begin(), b.track.end(), same) && a.pathText == b.pathText && sameOptional(a.from, b.from) && sameOptional(a.to, b.to) &&
           std::equal(a.route.begin(), a.route.end(), b.route.begin(), b.route.end(), same) &&
           std::equal(a.ahead.begin(), a.ahead.end(), b.ahead.begin(), b.ahead.end(),
                      [&](const auto& p, const auto& q) { return same(p.first, q.first) && p.second == q.second; }) &&
           std::equal(a.stations.begin(), a.stations.end(), b.stations.begin(), b.stations.end(),
                      [&](const MapStation& s, const MapStation& t) { return s.call == t.call && same(s.at, t.at); });
}

}  // namespace

MapWindow::MapWindow(MapHost& host, std::shared_ptr<const MapData> data, QWidget* parent)
    : QMainWindow(parent), host_(host), data_(data ? data : std::make_shared<const MapData>()), reading_(!data)
{
    setupUi(this);
    renderer_ = std::make_unique<MapRenderer>(data_);
    Canvas->SetRenderer(renderer_.get());

    note_ = new QLabel(this);
    StatusLine->addPermanentWidget(note_);
    if (reading_) {
        connect(&loading_, &QFutureWatcher<std::shared_ptr<const MapData>>::finished, this, [this] {
            try {
                data_ = loading_.result();
            } catch (const std::exception& e) {
                // netCDF missing: the map goes on without its outlines and says why.
                StatusLine->showMessage(QString::fromUtf8(e.what()));
            }
            reading_ = false;
            renderer_->SetData(data_);
            Canvas->Redraw();
            ShowNote();
        });
        loading_.setFuture(QtConcurrent::run([] { return MapData::Load(); }));
    }
    ShowNote();

    connect(Canvas, &MapCanvas::Hovered, this, [this](const QString& text) { StatusLine->showMessage(text); });
    connect(Canvas, &MapCanvas::Picked, this, [this](const QString& locator) { Pick(locator); });
    connect(SaveImage1, &QAction::triggered, this, platform::Guarded([this] { SaveImage1Click(); }));
    connect(Print1, &QAction::triggered, this, platform::Guarded([this] { Print1Click(); }));
    connect(Close1, &QAction::triggered, this, &QWidget::close);
    connect(ZoomIn1, &QAction::triggered, this, [this] { Canvas->ZoomAt(Canvas->ZoomPoint(), 2.0); });
    connect(ZoomOut1, &QAction::triggered, this, [this] { Canvas->ZoomAt(Canvas->ZoomPoint(), 0.5); });
    connect(WholeEarth1, &QAction::triggered, this, [this] { Canvas->ShowWholeEarth(); });
    connect(CentreOn1, &QAction::triggered, this, [this] {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, QStringLiteral("Centre on locator"),
                                                    QStringLiteral("Locator:"), QLineEdit::Normal, centre_, &ok);
        if (ok)
            CentreOnTyped(typed);
    });

    // Quitting may leave the window shown to the end.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            SaveSettings();
    });

    host_.Watch([this](HostChange change) { HostChanged(change); });

    QSettings settings = platform::ProgramSettings();
    settings.beginGroup(kSettingsGroup);
    // The map's own unit, the calculator's until one is picked here.
    Miles1->setChecked(settings.value(QStringLiteral("miles"), !host_.Kilometres()).toBool());
    Legend1->setChecked(settings.value(QStringLiteral("legend"), true).toBool());
    auto remember = [this](const QString& key, bool on) {
        QSettings s = platform::ProgramSettings();
        s.beginGroup(kSettingsGroup);
        s.setValue(key, on);
        HostChanged(HostChange::Rest);
    };
    beamWidth_ = std::clamp(settings.value(QStringLiteral("beamWidth"), 30.0).toDouble(), 1.0, 180.0);
    connect(BeamWidth1, &QAction::triggered, this, [this] {
        bool ok = false;
        const int width = QInputDialog::getInt(this, QStringLiteral("Beam width"),
                                               QStringLiteral("The antenna's beam, degrees across:"),
                                               int(std::lround(beamWidth_)), 1, 180, 1, &ok);
        if (ok)
            SetBeamWidth(width);
    });
    connect(Miles1, &QAction::toggled, this, [remember](bool on) { remember(QStringLiteral("miles"), on); });
    connect(Legend1, &QAction::toggled, this, [remember](bool on) { remember(QStringLiteral("legend"), on); });
    // Day and night move with the clock: the Sun is looked up again each minute while shown.
    DayNight1->setChecked(settings.value(QStringLiteral("dayNight"), false).toBool());
    connect(DayNight1, &QAction::toggled, this, [remember](bool on) { remember(QStringLiteral("dayNight"), on); });
    sunClock_.setInterval(60 * 1000);
    connect(&sunClock_, &QTimer::timeout, this, [this] {
        if (DayNight1->isChecked())
            HostChanged(HostChange::Rest);
    });
    if (!restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        resize(1000, 800);
    const double metresPerPixel = settings.value(QStringLiteral("metresPerPixel"), 0.0).toDouble();
    Canvas->resize(centralWidget() ? centralWidget()->size() : size());
    if (metresPerPixel > 0 && std::isfinite(metresPerPixel))
        Canvas->SetMetresPerPixel(metresPerPixel);
    else
        Canvas->ShowWholeEarth();
    RefreshOverlays();
}

MapWindow::~MapWindow()
{
    // The reading holds no pointer to the window; its result is dropped
    // (the application waits for its thread pool when it ends).
    loading_.disconnect(this);
    host_.Watch({});
    // The program ends with the map open: no hide comes first.
    if (isVisible())
        SaveSettings();
}

bool MapWindow::SetCentre(const QString& locator)
{
    const std::optional<GeoPoint> p = DecodeLocator(locator);
    if (!p)
        return false;
    const QString checked = QString::fromStdString(geo::CheckGrid(locator.trimmed().toStdString()).locator);
    if (checked == centre_)
        return true;  // the same centre keeps the view as the user left it
    centre_ = checked;
    setWindowTitle(QStringLiteral("Map - centred on %1").arg(centre_));
    // A move the picture would not show (a vehicle followed by the GPS, at
    // a wide view) keeps the projected outlines; measurements follow it.
    const QPointF moved = Canvas->View().ToPixel(renderer_->Proj().Forward(p->latitude, p->longitude)) -
                          Canvas->View().ToPixel({0, 0});
    if (centreSet_ && std::hypot(moved.x(), moved.y()) < kUnseenMove) {
        renderer_->NudgeCentre(*p);
        return true;
    }
    centreSet_ = true;
    const std::vector<GeoPoint>& track = Canvas->CurrentOverlays().track;
    const std::optional<QPointF> vehicle =
        track.empty() ? std::nullopt : std::optional<QPointF>(renderer_->VehiclePixel(Canvas->View(), track.back()));
    renderer_->SetCentre(*p);
    Canvas->CentreChanged();
    // Following the GPS, a new locator moves the home, not the picture: the
    // vehicle stays where it was on the screen.
    if (vehicle)
        Canvas->PanBy(*vehicle - renderer_->VehiclePixel(Canvas->View(), track.back()));
    return true;
}

void MapWindow::ReadRest(Overlays& o) const
{
    o.kilometres = !Miles1->isChecked();
    o.legend = Legend1->isChecked();
    o.from.reset();
    o.to.reset();
    o.pathText.clear();
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    if (host_.PathEnds(lat1, lon1, lat2, lon2)) {
        o.from = GeoPoint{lat1, lon1};
        o.to = GeoPoint{lat2, lon2};
        o.pathText = host_.PathText(o.kilometres);
    }
    o.antenna = host_.AntennaHeading();
    o.sun.reset();
    if (DayNight1->isChecked()) {
        const astro::SubsolarPoint s = astro::SubsolarPointAt(double(QDateTime::currentSecsSinceEpoch()));
        o.sun = GeoPoint{s.latitude, s.longitude};
    }
    o.beamWidth = beamWidth_;
    o.track.clear();
    for (const HostFix& f : host_.GpsTrack())
        o.track.push_back({f.latitude, f.longitude});
    o.ahead.clear();
    if (!o.track.empty())
        for (const HostCrossing& c : host_.LinesAhead()) {
            const double distance = o.kilometres ? c.distanceKm : c.distanceKm * geo::kMilesPerKm;
            o.ahead.push_back({{c.latitude, c.longitude},
                               QStringLiteral("%1 %2 %3")
                                   .arg(c.beyond, platform::FloatToFixed(distance, distance < 10 ? 2 : 1),
                                        o.kilometres ? QStringLiteral("km") : QStringLiteral("mi"))});
        }
    o.route.clear();
    for (const QString& locator : host_.RouteLocators())
        if (const std::optional<GeoPoint> p = DecodeLocator(locator))
            o.route.push_back(*p);
}

std::vector<MapStation> MapWindow::ReadStations() const
{
    std::vector<MapStation> stations;
    for (const HostStation& s : host_.Stations())
        if (const std::optional<GeoPoint> p = DecodeLocator(s.locator))
            stations.push_back({s.call.trimmed(), *p});
    return stations;
}

void MapWindow::SetBeamWidth(double degrees)
{
    beamWidth_ = std::clamp(degrees, 1.0, 180.0);
    QSettings settings = platform::ProgramSettings();
    settings.beginGroup(kSettingsGroup);
    settings.setValue(QStringLiteral("beamWidth"), beamWidth_);
    HostChanged(HostChange::Rest);
}

bool MapWindow::CentreOnTyped(const QString& typed)
{
    if (SetCentre(typed))
        return true;
    StatusLine->showMessage(QStringLiteral("Not a locator: %1").arg(typed.trimmed()));
    return false;
}

Overlays MapWindow::ReadOverlays() const
{
    Overlays o;
    ReadRest(o);
    o.stations = ReadStations();
    return o;
}

void MapWindow::RefreshOverlays()
{
    stationsStale_ = restStale_ = true;
    RefreshStale();
}

void MapWindow::HostChanged(HostChange change)
{
    (change == HostChange::Stations ? stationsStale_ : restStale_) = true;
    if (refreshQueued_ || !isVisible())
        return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] { RefreshStale(); });
}

void MapWindow::RefreshStale()
{
    refreshQueued_ = false;
    if (!stationsStale_ && !restStale_)
        return;
    Overlays o = Canvas->CurrentOverlays();
    if (restStale_)
        ReadRest(o);
    if (stationsStale_)
        o.stations = ReadStations();
    stationsStale_ = restStale_ = false;
    const bool moved = !o.track.empty() && (Canvas->CurrentOverlays().track.empty() ||
                                            !SamePoint(o.track.back(), Canvas->CurrentOverlays().track.back()));
    if (!SameOverlays(o, Canvas->CurrentOverlays()))
        Canvas->SetOverlays(std::move(o));
    if (moved)
        KeepVehicleInView();
}

void MapWindow::KeepVehicleInView()
{
    const Overlays& o = Canvas->CurrentOverlays();
    if (o.track.empty())
        return;
    // Once the vehicle leaves the middle of the picture, the picture moves to
    // put it back in the middle (not at every fix: the map stays still to read).
    const MapView& view = Canvas->View();
    const QPointF at = renderer_->VehiclePixel(view, o.track.back());
    const QRectF middle = QRectF(QPointF(0, 0), QSizeF(view.size)).adjusted(
        view.size.width() * 0.2, view.size.height() * 0.2, -view.size.width() * 0.2, -view.size.height() * 0.2);
    if (!middle.contains(at))
        Canvas->PanBy(QPointF(view.size.width() / 2.0, view.size.height() / 2.0) - at);
}

void MapWindow::Pick(const QString& locator)
{
    platform::RunGuarded([&] { host_.PickToGrid(locator); });
    RefreshOverlays();
}

bool MapWindow::SaveImage(const QString& path) { return Canvas->Picture().save(path, "PNG"); }

void MapWindow::PrintTo(QPrinter& printer)
{
    const MapView shown = Canvas->View();
    const Overlays overlays = Canvas->CurrentOverlays();
    printer.setPageOrientation(shown.size.width() > shown.size.height() ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The print job could not be started.");
    const QRectF page = painter.viewport();
    const double dot = printer.resolution() / 72.0;  // device pixels per point

    // The title above the map, the scale below it.
    QFont titleFont = painter.font();
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    const double titleHeight = QFontMetricsF(titleFont, &printer).height() * 1.6;
    const QString title = QStringLiteral("Map centred on %1   %2")
                              .arg(centre_, QDate::currentDate().toString(Qt::ISODate));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(page.left(), page.top(), page.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    QFont small = painter.font();
    small.setPointSizeF(9);
    small.setBold(false);
    const double scaleHeight = QFontMetricsF(small, &printer).height() * 2.2;
    const QRectF area(page.left(), page.top() + titleHeight, page.width(), page.height() - titleHeight - scaleHeight);

    // The same view drawn again for the paper: as much more of the Earth
    // round it as fills the area, at the printer's resolution.
    const double s = std::min(area.width() / shown.size.width(), area.height() / shown.size.height());
    MapView paper = shown;
    paper.size = QSize(int(area.width() / s), int(area.height() / s));
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(s, s);
    renderer_->SetGreyPaper(printer.colorMode() == QPrinter::GrayScale);
    renderer_->PaintBase(painter, paper, overlays.kilometres);
    renderer_->SetGreyPaper(false);
    renderer_->PaintOverlays(painter, paper, overlays);
    painter.restore();
    Canvas->Redraw();  // the renderer now knows the paper's names, not the screen's
    painter.setPen(QPen(Qt::black, 0.5 * dot));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    // A bar of a round distance, about a fifth of the map across; true
    // along the lines from the centre.
    const double unitMetres = overlays.kilometres ? 1000.0 : 1000.0 / geo::kMilesPerKm;
    const double metresPerDevice = paper.metresPerPixel / s;
    const double want = area.width() / 5 * metresPerDevice / unitMetres;
    const double bar = RoundDistance(want);
    const double length = bar * unitMetres / metresPerDevice;
    const double y = area.bottom() + scaleHeight * 0.45;
    painter.setPen(QPen(Qt::black, 1.0 * dot));
    painter.drawLine(QPointF(area.left(), y), QPointF(area.left() + length, y));
    for (double x : {area.left(), area.left() + length / 2, area.left() + length})
        painter.drawLine(QPointF(x, y - 3 * dot), QPointF(x, y + 3 * dot));
    painter.setFont(small);
    painter.drawText(QRectF(area.left() + length + 8 * dot, area.bottom(), page.width() / 2, scaleHeight * 0.9),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 %2 from the centre outwards")
                         .arg(bar, 0, 'f', 0)
                         .arg(overlays.kilometres ? QStringLiteral("km") : QStringLiteral("miles")));
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw std::runtime_error("The print job could not be finished.");
}

void MapWindow::SaveImage1Click()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save image"), QStringLiteral("map.png"),
                                                      QStringLiteral("PNG images (*.png)"));
    if (path.isEmpty())
        return;
    if (!SaveImage(path))
        throw std::runtime_error(QStringLiteral("Cannot write the image to %1.").arg(path).toStdString());
}

void MapWindow::Print1Click()
{
    std::unique_ptr<QPrinter> printer = host_.OpenPrinter();
    printer->setDocName(QStringLiteral("Map"));
    PrintTo(*printer);
}

void MapWindow::ShowNote()
{
    const QString missing = reading_ ? QString() : data_->MissingNote();
    note_->setStyleSheet(missing.isEmpty() ? QString() : QStringLiteral("color: #a00000; font-weight: bold;"));
    if (reading_)
        note_->setText(QStringLiteral("Reading the map data..."));
    else
        note_->setText(missing.isEmpty() ? QStringLiteral("Click: to the calculator   Ctrl+drag: drop the locator")
                                         : missing);
}

QString MapWindow::StatusText() const { return StatusLine->currentMessage(); }

QString MapWindow::NoteText() const { return note_->text(); }

void MapWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    RefreshStale();  // what changed while hidden
    sunClock_.start();
}

void MapWindow::hideEvent(QHideEvent* event)
{
    sunClock_.stop();
    SaveSettings();
    QMainWindow::hideEvent(event);
}

void MapWindow::SaveSettings() const
{
    QSettings settings = platform::ProgramSettings();
    settings.beginGroup(kSettingsGroup);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("metresPerPixel"), Canvas->View().metresPerPixel);
}

}  // namespace map
