#include "calculator/yuqbd2.h"

#include "appearance/appearance.h"
#include "calculator/PicGrid.h"
#include "calculator/bdcfg.h"
#include "calculator/gpshostwindow.h"
#include "calculator/helptexts.h"
#include "calculator/loggerhost.h"
#include "calculator/pictures.h"
#include "calculator/resulttexts.h"
#include "calculator/skyhost.h"
#include "contest/ui/contestview.h"
#include "convert/convertdegrees.h"
#include "geo/locator.h"
#include "gps/gpsform.h"
#include "gps/tracker.h"
#include "magnetic/ui/magneticview.h"
#include "map/maphost.h"
#include "map/mapwindow.h"
#include "platform/accessible.h"
#include "platform/boxtext.h"
#include "platform/dragdata.h"
#include "platform/messages.h"
#include "platform/numtext.h"
#include "platform/uppercase.h"
#include "platform/windowkeys.h"
#include "platform/winsize.h"
#include "rover/printgrid.h"
#include "rover/rovermatrix.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"
#include "stations/gssheet.h"
#include "calculator/DConfig.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>

#include <exception>
#include <utility>

using platform::FloatToGeneral;
using platform::Guarded;

TForm1* Form1 = nullptr;

namespace {
const QString kCaption = QStringLiteral("YUQ Bearing/Distance    V.1.03");
constexpr int kNarrowWidth = 265;
constexpr int kClientHeight = 322;

// The rover matrix reaches this window only through these few doors.
class RoverWindow final : public rover::MatrixWindow {
public:
    explicit RoverWindow(TForm1& form) : form_(form) {}

    platform::StringGrid* MatrixGrid() override { return form_.StringGrid1; }
    QString FromGrid() const override { return form_.Edit5->text(); }
    // The matrix runs its cells through the boxes while it covers them, and
    // puts back what they held (typed text too) when it hides: no proposal,
    // and a point the user holds stays theirs.
    void SetFromGrid(const QString& text) override { form_.Edit5->setText(text); }
    QString ToGrid() const override { return form_.Edit6->text(); }
    void SetToGrid(const QString& text) override { form_.Edit6->setText(text); }
    bool CalculateGridToGrid() override
    {
        try {
            form_.Button7Click();
        } catch (const InvalidGridError&) {
            return false;
        }
        return true;
    }
    std::optional<double> Azimuth() const override
    {
        const std::optional<calculator::Result> result = form_.Results().Current();
        return result ? std::optional<double>(result->azimuth) : std::nullopt;
    }
    QString FollowedLocator() const override { return gps::FollowedLocator(); }
    QString AzimuthText() const override { return form_.Label1->text(); }
    QString KilometresText() const override { return form_.Label3->text(); }
    QString MilesText() const override { return form_.Label5->text(); }
    bool KilometresTicked() const override { return form_.CheckBox1->isChecked(); }
    void ShowMatrixControls(bool shown) override
    {
        // The labels then hold the matrix's last cell, or a pair the boxes no longer show.
        form_.Results().MarkStale();
        form_.StringGrid1->setVisible(shown);
        form_.Image2->setVisible(!shown);
        for (QWidget* w : std::initializer_list<QWidget*>{form_.Button3, form_.Button9, form_.CheckBox1})
            w->setVisible(shown);
        // Only the wide layout shows these; in the narrow one they lie past the
        // right edge, where the label's first letters would still peek in
        // without a window frame, and Tab must not wander onto buttons out of sight.
        form_.Label11->setVisible(shown);
        for (QPushButton* b : {form_.Button8, form_.Button10})
            b->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
        // The calculator's own controls lie under the matrix while it is shown.
        platform::CoverControls(form_.StringGrid1, shown);
    }
    void SetOuterWidth(int width) override { form_.SetOuterWidth(width); }
    QString PlainCaption() const override { return kCaption; }
    void SetCaption(const QString& caption) override { form_.setWindowTitle(caption); }
    bool MenuChecked() const override { return form_.RoverSpreadsheet1->isChecked(); }
    void SetMenuChecked(bool checked) override { form_.RoverSpreadsheet1->setChecked(checked); }

private:
    TForm1& form_;
};

// What the map reads of this window, the station table and the rover matrix.
class MapHostWindow final : public map::MapHost {
public:
    explicit MapHostWindow(TForm1& form) : form_(form) {}

    bool PathEnds(double& lat1, double& lon1, double& lat2, double& lon2) const override
    {
        const std::optional<calculator::Result> result = form_.Results().Current();
        if (!result)
            return false;
        lat1 = result->from.latitude;
        lon1 = result->from.longitude;
        lat2 = result->to.latitude;
        lon2 = result->to.longitude;
        return true;
    }

    QString PathText(bool kilometres) const override
    {
        const std::optional<calculator::Result> result = form_.Results().Current();
        if (!result)
            return QString();
        return calculator::AzimuthText(result->azimuth) + QStringLiteral("  ") +
               (kilometres ? calculator::KilometresText(result->kilometres)
                           : calculator::MilesText(result->kilometres));
    }

    std::vector<map::HostStation> Stations() const override
    {
        std::vector<map::HostStation> stations;
        if (!gridspreadsheet)
            return stations;
        const platform::StringGrid* grid = gridspreadsheet->StringGrid1;
        if (grid->ColCount() < 2)
            return stations;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (!grid->Cells(0, r).trimmed().isEmpty())
                stations.push_back({grid->Cells(0, r), grid->Cells(1, r)});
        return stations;
    }

    std::vector<QString> RouteLocators() const override
    {
        std::vector<QString> route;
        const platform::StringGrid* grid = form_.StringGrid1;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (!grid->Cells(0, r).trimmed().isEmpty())
                route.push_back(grid->Cells(0, r));
        return route;
    }

    bool Kilometres() const override { return form_.CheckBox1->isChecked(); }

    void PickToGrid(const QString& locator) override
    {
        // The user's own choice, calculated at once as Enter would.
        form_.ProposePoint(calculator::End::To, calculator::PointSource::MapClick, locator);
        form_.Button7Click();
        form_.ReleasePoints();
    }

    // The station table's and the rover matrix's models and the result say
    // when they change.
    void Watch(std::function<void(map::HostChange)> changed) override
    {
        for (const QMetaObject::Connection& c : watching_)
            QObject::disconnect(c);
        watching_.clear();
        if (!changed)
            return;
        auto tell = [this, changed](QAbstractItemModel* model, map::HostChange change) {
            auto say = [changed, change] { changed(change); };
            watching_.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, &form_, say));
            watching_.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, &form_, say));
            watching_.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged, &form_, say));
            for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                                &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
                watching_.push_back(QObject::connect(model, signal, &form_, say));
        };
        if (gridspreadsheet)
            tell(gridspreadsheet->StringGrid1->model(), map::HostChange::Stations);
        tell(form_.StringGrid1->model(), map::HostChange::Rest);
        auto rest = [changed] { changed(map::HostChange::Rest); };
        watching_.push_back(QObject::connect(&form_.Results(), &calculator::CurrentResult::changed, &form_, rest));
        // The antenna: the rotator window tells its connection and each
        // heading it shows; the map hears only of a heading that moved.
        if (rotator::RotatorWindow* rotor = rotator::Window()) {
            auto heading = [this, rest] {
                if (AntennaHeading() != toldHeading_) {
                    toldHeading_ = AntennaHeading();
                    rest();
                }
            };
            watching_.push_back(QObject::connect(rotor, &rotator::RotatorWindow::Changed, &form_, heading));
            watching_.push_back(QObject::connect(rotor, &rotator::RotatorWindow::ConnectionChanged, &form_,
                                                 [this, rest](bool) {
                                                     toldHeading_ = AntennaHeading();
                                                     rest();
                                                 }));
            toldHeading_ = AntennaHeading();
        }
        // The vehicle: its track while the map follows the GPS.
        if (gps::Tracker* tracker = gps::Instance()) {
            watching_.push_back(QObject::connect(tracker, &gps::Tracker::positionChanged, &form_,
                                                 [this, rest](const gps::Position& p) {
                                                     if (!gps::Instance() || !gps::Instance()->Following())
                                                         return;
                                                     if (track_.size() >= kTrackPoints)
                                                         track_.erase(track_.begin(), track_.begin() + kTrackPoints / 4);
                                                     track_.push_back({p.latitude, p.longitude});
                                                     rest();
                                                 }));
            watching_.push_back(QObject::connect(tracker, &gps::Tracker::followingChanged, &form_, [this, rest](bool) {
                track_.clear();
                rest();
            }));
        }
    }

    std::optional<double> AntennaHeading() const override
    {
        const rotator::RotatorWindow* rotor = rotator::Window();
        return rotor && rotor->IsConnected() ? rotor->Heading() : std::nullopt;
    }

    std::vector<map::HostFix> GpsTrack() const override
    {
        const gps::Tracker* tracker = gps::Instance();
        return tracker && tracker->Following() ? track_ : std::vector<map::HostFix>{};
    }

    std::vector<map::HostCrossing> LinesAhead() const override
    {
        const gps::Tracker* tracker = gps::Instance();
        if (!tracker || !tracker->Following() || !GpsForm || !GpsForm->Drive().Ahead())
            return {};
        std::vector<map::HostCrossing> lines;
        const drive::LookAhead& ahead = *GpsForm->Drive().Ahead();
        for (const std::optional<drive::Crossing>& c : {ahead.nextSquare, ahead.nextSubsquare})
            if (c)
                lines.push_back({c->latitude, c->longitude, QString::fromStdString(c->beyond), c->distanceKm});
        return lines;
    }

    std::unique_ptr<QPrinter> OpenPrinter() override { return rover::OpenPrinter(); }

private:
    static constexpr std::size_t kTrackPoints = 4000;
    TForm1& form_;
    std::vector<QMetaObject::Connection> watching_;
    std::optional<double> toldHeading_;
    std::vector<map::HostFix> track_;
};
}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    setWindowFlags(platform::FixedToolWindowFlags());
    platform::SetUpperCase(Edit5);
    platform::SetUpperCase(Edit6);
    // The coordinate boxes are narrow; give their text the room the inner margins would take.
    // The whole value stays in the tooltip, also of what the user types.
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4}) {
        box->setTextMargins(-2, 0, -2, 0);
        platform::TooltipFollowsText(box);
    }
    for (QLineEdit* box : {Edit9, Edit10})
        platform::TooltipFollowsText(box);
    for (QLineEdit* box : {Edit3, Edit4, Edit6})
        box->setAcceptDrops(true);

    connect(Button1, &QPushButton::clicked, this, Guarded([this] {
        ReleasePoints();
        Button1Click();
    }));
    connect(Button7, &QPushButton::clicked, this, Guarded([this] {
        ReleasePoints();
        Button7Click();
    }));
    connect(Button8, &QPushButton::clicked, this, Guarded([this] { Button8Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button9, &QPushButton::clicked, this, Guarded([this] { Button9Click(); }));
    connect(Button10, &QPushButton::clicked, this, Guarded([this] { Button10Click(); }));
    // The action has already flipped its own check mark when it fires; the
    // handler decides by the mark as it was, and sets it itself.
    connect(RoverSpreadsheet1, &QAction::triggered, this, [this](bool checked) {
        RoverSpreadsheet1->setChecked(!checked);
        Guarded([this] { RoverSpreadsheet1Click(); })();
    });
    connect(RoverStationSpreadsheet1, &QAction::triggered, this,
            Guarded([this] { RoverStationSpreadsheet1Click(); }));
    connect(Rotator1, &QAction::triggered, this, Guarded([this] { Rotator1Click(); }));
    connect(Turnantenna1, &QAction::triggered, this, Guarded([this] { Turnantenna1Click(); }));
    connect(Turnantennalongpath1, &QAction::triggered, this, Guarded([this] { Turnantennalongpath1Click(); }));
    connect(Map1, &QAction::triggered, this, Guarded([this] { Map1Click(); }));
    connect(ConfigureQTH1, &QAction::triggered, this, Guarded([this] { ConfigureQTH1Click(); }));
    connect(Convert2, &QAction::triggered, this, Guarded([this] { Convert2Click(); }));
    connect(GridtoGrid1, &QAction::triggered, this, Guarded([this] { GridtoGrid1Click(); }));
    connect(LatLong1, &QAction::triggered, this, Guarded([this] { LatLong1Click(); }));
    connect(MagneticVariation1, &QAction::triggered, this, Guarded([this] { MagneticVariation1Click(); }));
    connect(Spreadsheet1, &QAction::triggered, this, Guarded([this] { Spreadsheet1Click(); }));
    connect(RoverStationSS1, &QAction::triggered, this, Guarded([this] { RoverStationSS1Click(); }));
    connect(SubGrids1, &QAction::triggered, this, Guarded([this] { SubGrids1Click(); }));
    connect(Program1, &QAction::triggered, this, Guarded([this] { Program1Click(); }));
    connect(Accurracy1, &QAction::triggered, this, Guarded([this] { Accurracy1Click(); }));
    connect(Precision1, &QAction::triggered, this, Guarded([this] { Precision1Click(); }));
    for (QRadioButton* item : {RadioGroup1Item0, RadioGroup1Item1}) {
        // Tab enters the options at the chosen item; the arrow keys move between them.
        item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        connect(item, &QRadioButton::toggled, this, [this, item](bool checked) {
            item->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
            if (checked)
                Guarded([this] { RadioGroup1Click(); })();
        });
    }

    // The banner at its natural size from the top left; the label is one pixel narrower.
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(QPixmap::fromImage(calculator::Banner()));

    roverWindow_ = std::make_unique<RoverWindow>(*this);
    rover_ = std::make_unique<rover::RoverMatrix>(*roverWindow_);
    mapHost_ = std::make_unique<MapHostWindow>(*this);
    gpsHost_ = std::make_unique<calculator::GpsHostWindow>(*this);
    logger_ = std::make_unique<calculator::LoggerLink>(*this, LoggerWindow1, Followlogger1);
    roverWindow_->ShowMatrixControls(false);

    // The labels are made from the record; any change of an input box leaves it stale.
    connect(&results_, &calculator::CurrentResult::changed, this, [this] { ShowResult(); });
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        connect(box, &QLineEdit::textChanged, &results_, &calculator::CurrentResult::MarkStale);

    // What the user types in a point's boxes is theirs until calculated;
    // Escape in one of them gives the point back.
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        connect(box, &QLineEdit::textEdited, this, [this, end = EndOf(box)] { points_.UserEdited(end); });
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        box->installEventFilter(this);

    // Keyboard: Enter calculates, F10 opens the menu bar.
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        connect(box, &QLineEdit::returnPressed, this, Guarded([this, box] {
            CalculateCurrentMode();
            // The next locator typed replaces this one.
            if (results_.IsCurrent())
                box->selectAll();
        }));
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { platform::OpenMenuBar(menuBar()); });
    // Quit ends the program as closing this window does, with the same questions;
    // Ctrl+Q works from every window.
    Quit1->setShortcutContext(Qt::ApplicationShortcut);
    connect(Quit1, &QAction::triggered, this, [this] { close(); });

    // The results a user can take away: selectable texts, and one line to paste into a log.
    CopyResult1 = new QAction(QStringLiteral("Copy result"), this);
    CopyResult1->setObjectName(QStringLiteral("CopyResult1"));
    CopyResult1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    CopyResult1->setShortcutContext(Qt::WindowShortcut);
    addAction(CopyResult1);
    connect(CopyResult1, &QAction::triggered, this, Guarded([this] { CopyResult1Click(); }));
    const std::array<QLabel*, 4> results = ResultLabels();
    for (std::size_t i = 0; i < results.size(); ++i) {
        QLabel* label = results[i];
        resultPalettes_[i] = label->palette();
        resultFocus_[i] = label->focusPolicy();
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QLabel::customContextMenuRequested, this,
                [this, label](const QPoint& at) { ResultContextMenu(label, at); });
    }

    // The sun and the moon from home, and as the antenna's target.
    QAction* sunAndMoon = Rover1->addAction(QStringLiteral("Sun and Moon"));
    sunAndMoon->setObjectName(QStringLiteral("SunandMoon1"));
    connect(sunAndMoon, &QAction::triggered, this, Guarded([this] { calculator::ShowSunAndMoon(this); }));

    // Magnetic bearings and the contest's points, when chosen; the magnetic
    // line sits under the results and below the rover matrix.
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    view->addAction(magnetic::NewMagneticAction(this));
    view->addAction(contest::NewPointsAction(this));
    auto* magneticLine = new magnetic::MagneticLine(centralWidget());
    magneticLine->move(8, 154);
    magneticLine->lower();
    const auto showMagnetic = [this, magneticLine] {
        const std::optional<calculator::Result>& r = results_.Last();
        const magnetic::MagneticLine::Bearings b = r ? magnetic::MagneticLine::Bearings{r->from.latitude,
                                                                                       r->from.longitude, r->azimuth,
                                                                                       r->to.latitude, r->to.longitude,
                                                                                       r->reciprocal}
                                                     : magnetic::MagneticLine::Bearings{};
        magneticLine->Show(r ? &b : nullptr, results_.IsCurrent());
    };
    connect(&results_, &calculator::CurrentResult::changed, magneticLine, showMagnetic);
    connect(&magnetic::MagneticChoice::Instance(), &magnetic::MagneticChoice::Changed, magneticLine, showMagnetic);

    setFixedHeight(menuBar()->sizeHint().height() + kClientHeight);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    move(115, 32);
    SetOuterWidth(kNarrowWidth);
    SemiMajorAxis = geo::Clarke1866.SemiMajorAxis;
    SemiMinorAxis = geo::Clarke1866.SemiMinorAxis;

    Button7->show();
    for (QWidget* w : std::initializer_list<QWidget*>{Button1, Edit9, Edit10, Edit1, Edit2, Edit3, Edit4})
        w->hide();
    Edit5->show();
    Edit6->show();

    for (QLabel* label : {Label1, Label2, Label3, Label5}) {
        label->clear();
        label->setFocusPolicy(Qt::NoFocus);  // a tab stop again once it shows a result
    }

    const calculator::ConfigLines lines = calculator::ReadConfigFile();
    Label10->setText(lines[0]);
    platform::ShowFileNumber(Edit2, lines[2]);
    platform::ShowFileNumber(Edit1, lines[1]);
    Edit5->setText(lines[3]);

    setWindowTitle(kCaption);
}

void TForm1::FormDestroy() {}

int TForm1::ItemIndex() const { return RadioGroup1Item0->isChecked() ? 0 : RadioGroup1Item1->isChecked() ? 1 : -1; }

void TForm1::SetItemIndex(int index) { (index == 0 ? RadioGroup1Item0 : RadioGroup1Item1)->setChecked(true); }

void TForm1::RadioGroup1Click()
{
    results_.Clear();
    ShowResult();  // empty labels, whatever they held
    const bool latLon = ItemIndex() == 0;
    Button1->setVisible(latLon);
    Button7->setVisible(!latLon);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit9, Edit10, Edit1, Edit2, Edit3, Edit4})
        w->setVisible(latLon);
    Edit5->setVisible(!latLon);
    Edit6->setVisible(!latLon);
}

double TForm1::ParseLatitude(const QLineEdit* box, const QString& boxName)
{
    const double latitude = platform::BoxToFloat(box, boxName);
    platform::CheckLatitude(latitude, boxName, box->text());
    return latitude;
}

// Leaves the result stale when the calculation it watches ends with an error,
// whatever the error and wherever it was raised; a calculation that finishes
// records its own result.
class TForm1::OldResultsOnError {
public:
    explicit OldResultsOnError(TForm1& form) : form_(form) {}
    ~OldResultsOnError()
    {
        if (std::uncaught_exceptions() > errors_)
            form_.results_.MarkStale();
    }
    OldResultsOnError(const OldResultsOnError&) = delete;
    OldResultsOnError& operator=(const OldResultsOnError&) = delete;

private:
    TForm1& form_;
    const int errors_ = std::uncaught_exceptions();
};

void TForm1::Button1Click()
{
    const OldResultsOnError watch(*this);
    // Every box is read before anything is computed: a bad one changes nothing.
    const double lat1 = ParseLatitude(Edit1, QStringLiteral("From latitude"));
    const double lon1 = platform::BoxToFloat(Edit2, QStringLiteral("From longitude"));
    const double lat2 = ParseLatitude(Edit3, QStringLiteral("To latitude"));
    const double lon2 = platform::BoxToFloat(Edit4, QStringLiteral("To longitude"));
    const geo::Bearing bearing =
        geo::BearingDistance(lat1, lon1, lat2, lon2, geo::Ellipsoid{SemiMajorAxis, SemiMinorAxis});
    Button2Click();
    calculator::Result result;
    result.from = {lat1, lon1, Edit9->text()};
    result.to = {lat2, lon2, Edit10->text()};
    result.azimuth = bearing.azimuth;
    result.reciprocal = bearing.reciprocal;
    result.kilometres = bearing.distanceKm;
    result.miles = bearing.distanceKm * geo::kMilesPerKm;
    results_.Set(result);
}

void TForm1::ShowResult()
{
    const std::optional<calculator::Result>& result = results_.Last();
    // An empty label is no tab stop: Tab before the first calculation
    // stops only where there is something to read.
    const std::array<QLabel*, 4> labels = ResultLabels();
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setFocusPolicy(result ? resultFocus_[i] : Qt::NoFocus);
    if (!result) {
        for (QLabel* label : labels)
            label->clear();
        SetResultsCurrent(true);
        return;
    }
    Label1->setText(calculator::AzimuthText(result->azimuth));
    Label2->setText(calculator::ReciprocalText(result->reciprocal));
    Label3->setText(calculator::KilometresText(result->kilometres));
    Label5->setText(calculator::MilesText(result->kilometres));
    SetResultsCurrent(results_.IsCurrent());
}

void TForm1::Button2Click()
{
    double latitude = platform::BoxToFloat(Edit1);
    double longitude = platform::BoxToFloat(Edit2);
    platform::ShowBoxText(Edit9, QString::fromStdString(geo::LatLonToGrid(latitude, longitude)));
    latitude = platform::BoxToFloat(Edit3);
    longitude = platform::BoxToFloat(Edit4);
    platform::ShowBoxText(Edit10, QString::fromStdString(geo::LatLonToGrid(latitude, longitude)));
}

std::string TForm1::UsableLocator(const QLineEdit* gridBox) const
{
    geo::CheckedGrid checked = geo::BoxLocator(gridBox->text().toStdString());
    if (checked.invalid)
        throw InvalidGridError(QStringLiteral("%1: '%2' is not a valid grid locator")
                                   .arg(gridBox == Edit5 ? QStringLiteral("From grid") : QStringLiteral("To grid"),
                                        gridBox->text())
                                   .toStdString());
    return std::move(checked.locator);
}

void TForm1::DecodeGrid(QLineEdit* gridBox, QLineEdit* latitudeBox, QLineEdit* longitudeBox)
{
    const std::string locator = UsableLocator(gridBox);
    Label8->setText(QString::fromStdString(locator));
    const geo::GridPoint point = geo::GridToLatLon(locator);
    Label4->setText(QStringLiteral("false"));
    Label6->setText(FloatToGeneral(point.westLongitude));
    Label7->setText(FloatToGeneral(point.latitude));
    platform::ShowBoxText(longitudeBox, FloatToGeneral(-point.westLongitude));
    platform::ShowBoxText(latitudeBox, FloatToGeneral(point.latitude));
}

void TForm1::Button5Click() { DecodeGrid(Edit5, Edit1, Edit2); }

void TForm1::Button6Click() { DecodeGrid(Edit6, Edit3, Edit4); }

void TForm1::Button7Click()
{
    const OldResultsOnError watch(*this);
    // Both boxes are checked before either is decoded: with an unusable
    // locator nothing is computed and no box or label changes.
    UsableLocator(Edit5);
    UsableLocator(Edit6);
    Button5Click();
    Button6Click();
    Button1Click();
}

void TForm1::Button8Click()
{
    if (gridspreadsheet)
        platform::ShowWindow(gridspreadsheet);
}

void TForm1::ConfigureQTH1Click()
{
    if (ConfigForm1)
        platform::ShowWindow(ConfigForm1);
}

void TForm1::Convert2Click()
{
    if (ConvertDMS)
        platform::ShowWindow(ConvertDMS);
}

void TForm1::CalculateCurrentMode() { (ItemIndex() == 0 ? Button1 : Button7)->click(); }

bool TForm1::ProposePoint(calculator::End end, calculator::PointSource source, const std::optional<QString>& locator,
                          const std::optional<QString>& latitude, const std::optional<QString>& longitude)
{
    if (!points_.Propose(end, source))
        return false;
    const PointBoxes boxes = BoxesOf(end);
    if (locator)
        boxes.grid->setText(*locator);
    if (latitude)
        platform::ShowBoxText(boxes.latitude, *latitude);
    if (longitude)
        platform::ShowBoxText(boxes.longitude, *longitude);
    return true;
}

void TForm1::ReleasePoints()
{
    points_.ReleaseBoth();
    emit pointsReleased();
}

bool TForm1::CalculateAsEnter()
{
    CalculateCurrentMode();
    return results_.IsCurrent();
}

bool TForm1::EnsureCurrentResult() { return results_.IsCurrent() || CalculateAsEnter(); }

QString TForm1::ResultLine() const
{
    // Made from the record, so the line always belongs together, even when greyed.
    const std::optional<calculator::Result>& result = results_.Last();
    if (!result)
        return QString();
    return QStringList{result->from.locator,
                       result->to.locator,
                       calculator::AzimuthText(result->azimuth),
                       calculator::ReciprocalText(result->reciprocal),
                       calculator::KilometresText(result->kilometres),
                       calculator::MilesText(result->kilometres)}
        .join(QLatin1Char('\t'));
}

void TForm1::CopyResult1Click()
{
    // Without a current result (none yet, a mode switch emptied it, or it is
    // stale) the boxes are calculated first as Enter would; a failure shows
    // why and leaves the clipboard alone.
    if (EnsureCurrentResult())
        QApplication::clipboard()->setText(ResultLine());
}

void TForm1::SetResultsCurrent(bool current)
{
    if (current == resultsCurrent_)
        return;
    resultsCurrent_ = current;
    const std::array<QLabel*, 4> results = ResultLabels();
    for (std::size_t i = 0; i < results.size(); ++i) {
        QPalette palette = appearance::ScreenPalette(resultPalettes_[i]);
        if (!current) {
            const QColor grey = palette.color(QPalette::Disabled, QPalette::WindowText);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                palette.setColor(group, QPalette::WindowText, grey);
        }
        results[i]->setPalette(palette);
        results[i]->setToolTip(current ? QString() : QStringLiteral("Result of the previous calculation"));
    }
}

void TForm1::ResultContextMenu(QLabel* label, const QPoint& at)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Copy"), label, [label] {
        QApplication::clipboard()->setText(label->selectedText());
    });
    copy->setEnabled(label->hasSelectedText());
    menu.addAction(QStringLiteral("Select All"), label, [label] { label->setSelection(0, int(label->text().size())); });
    menu.addSeparator();
    menu.addAction(CopyResult1);
    menu.exec(label->mapToGlobal(at));
}

void TForm1::GridtoGrid1Click() { platform::ShowNotice(QString::fromUtf8(calculator::kGridToGridHelp)); }

void TForm1::LatLong1Click() { platform::ShowNotice(QString::fromUtf8(calculator::kLatLongHelp)); }

void TForm1::MagneticVariation1Click() { platform::ShowNotice(QString::fromUtf8(calculator::kMagneticVariationHelp)); }

void TForm1::Spreadsheet1Click() { platform::ShowNotice(QString::fromUtf8(calculator::kRoverMatrixHelp)); }

void TForm1::RoverStationSS1Click() { platform::ShowNotice(QString::fromUtf8(calculator::kRoverStationHelp)); }

void TForm1::SubGrids1Click()
{
    if (!GridPic)
        return;
    if (!GridPic->isVisible() && !subGridsPlaced_)
        PlaceSubGridWindow();
    platform::ShowWindow(GridPic);
}

void TForm1::PlaceSubGridWindow()
{
    // Beside the calculator, where it hides nothing of it: to its right, else
    // below it, else as far right as the screen allows. Later showings keep
    // wherever the user has put it.
    subGridsPlaced_ = true;
    const QRect calculator = frameGeometry();
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QSize size = GridPic->frameGeometry().size();
    constexpr int kGap = 8;
    QPoint at(calculator.right() + 1 + kGap, calculator.top());
    if (at.x() + size.width() > screen.right() + 1) {
        if (calculator.bottom() + 1 + kGap + size.height() <= screen.bottom() + 1)
            at = QPoint(calculator.left(), calculator.bottom() + 1 + kGap);
        else
            at.setX(qMax(screen.left(), screen.right() + 1 - size.width()));
    }
    GridPic->move(at);
}

void TForm1::Program1Click() { platform::ShowNotice(QString::fromUtf8(calculator::kAboutText)); }

void TForm1::Accurracy1Click() { platform::ShowNotice(QString::fromUtf8(calculator::kAccuracyNotice)); }

void TForm1::Precision1Click() { platform::ShowNotice(QString::fromUtf8(calculator::kPrecisionNotice)); }

void TForm1::RoverSpreadsheet1Click() { rover_->Toggle(); }

void TForm1::CentreMap()
{
    if (const gps::Tracker* tracker = gps::Instance())
        if (tracker->Following() && map_->SetCentre(tracker->Locator()))
            return;
    // The home station, as the home-station window holds it now.
    const QString home = ConfigForm1 ? ConfigForm1->Label2->text() : QString();
    if (!map_->SetCentre(home) && map_->Centre().isEmpty())
        map_->SetCentre(Edit5->text());
}

void TForm1::Map1Click()
{
    if (!map_) {
        map_ = std::make_unique<map::MapWindow>(*mapHost_);
        // While "Follow GPS" is on, the map is centred where the vehicle is.
        if (gps::Tracker* tracker = gps::Instance()) {
            connect(tracker, &gps::Tracker::locatorChanged, map_.get(), [this](const QString& locator) {
                if (gps::Instance() && gps::Instance()->Following())
                    map_->SetCentre(locator);
            });
            connect(tracker, &gps::Tracker::followingChanged, map_.get(), [this](bool) { CentreMap(); });
        }
    }
    platform::SetAccessible(map_->centralWidget(), QStringLiteral("Map"),
                            QStringLiteral("Great-circle map centred on the home grid; a click calculates to the locator under the pointer"));
    CentreMap();
    // The path is drawn only for a current result.
    if (results_.Last())
        EnsureCurrentResult();
    platform::ShowWindow(map_.get());
}

void TForm1::Button10Click() { rover_->Hide(); }

void TForm1::Button3Click() { rover_->Compute(); }

bool TForm1::StringGrid1DragOver(QObject* source) { return rover::RoverMatrix::AcceptsDrag(source); }

void TForm1::StringGrid1DragDrop(QObject* source, const QPoint& at) { rover_->Drop(source, at); }

void TForm1::RoverStationSpreadsheet1Click()
{
    if (gridspreadsheet)
        platform::ShowWindow(gridspreadsheet);
}

void TForm1::Rotator1Click() { rotator::ShowWindow(); }

void TForm1::Turnantenna1Click()
{
    if (RoverSpreadsheet1->isChecked() && StringGrid1->hasFocus()) {
        rover_->TurnAntennaAt(StringGrid1->Col(), StringGrid1->Row());
        return;
    }
    TurnAntennaToResult();
}

void TForm1::Turnantennalongpath1Click() { TurnAntennaToResult(true); }

void TForm1::TurnAntennaToResult(bool longPath)
{
    if (!results_.Last()) {
        rotator::ReportProblem(QStringLiteral("No azimuth to turn to: calculate one first."));
        return;
    }
    if (EnsureCurrentResult())
        rotator::TurnAntenna(longPath ? rotator::LongPath(results_.Last()->azimuth) : results_.Last()->azimuth);
}

void TForm1::Button9Click() { rover_->Print(QStringLiteral("Print Grid")); }

bool TForm1::EditDragOver(QObject* source) { return qobject_cast<QLineEdit*>(source) != nullptr; }

void TForm1::Edit3DragDrop(QObject*)
{
    if (ConvertDMS)
        platform::ShowBoxText(Edit3, ConvertDMS->Label15->text());
}

void TForm1::Edit4DragDrop(QObject*)
{
    if (ConvertDMS)
        platform::ShowBoxText(Edit4, ConvertDMS->Label16->text());
}

void TForm1::Edit6DragDrop(QObject*)
{
    if (ConvertDMS)
        Edit6->setText(ConvertDMS->Edit8->text());
}

bool TForm1::HandleDrop(QLineEdit* target, QEvent* event)
{
    auto* drop = static_cast<QDropEvent*>(event);
    QObject* source = platform::DragSource(drop);
    if (!source)
        source = drop->source();
    // A drag from the map carries its place; each box takes the part it shows.
    const platform::DraggedPoint* point = platform::DraggedPointOf(drop);
    if (event->type() == QEvent::Drop) {
        if (!point && !EditDragOver(source))
            return true;
        drop->acceptProposedAction();
        points_.UserEdited(EndOf(target), calculator::PointSource::Drop);
        if (point) {
            platform::ShowBoxText(target, target == Edit3   ? point->latitude
                                          : target == Edit4 ? point->longitude
                                                            : point->locator);
            return true;
        }
        Guarded([this, target, source] {
            if (target == Edit3)
                Edit3DragDrop(source);
            else if (target == Edit4)
                Edit4DragDrop(source);
            else
                Edit6DragDrop(source);
        })();
        return true;
    }
    // Drag enter and move: the box itself must not take the text as a plain text drop.
    if (point || EditDragOver(source))
        drop->acceptProposedAction();
    else
        drop->ignore();
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape gives the point back: outside sources may propose it again.
        points_.Release(EndOf(box));  // only the six boxes are watched
        emit pointsReleased();
    }
    if (box && (box == Edit3 || box == Edit4 || box == Edit6)) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return HandleDrop(box, event);
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::SetOuterWidth(int width) { platform::SetOuterWidth(this, width); }

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    platform::SetOuterWidth(this, platform::DesignedOuterWidth(this));
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window manager frames the window after it is shown and moves it into
    // the frame: only then is the frame's width known, so the narrow width
    // applies to the outer window and not to the inner one.
    if (const int width = platform::DesignedOuterWidth(this); width > 0)
        platform::SetOuterWidth(this, width);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The other windows live as long as the program; closing this one ends it.
    // exit() rather than quit(): quit() first sends every open window a close
    // event, which would run the home-station window's save at the end and let
    // a failed save keep the program from ending.
    // An open cell editor's text is an edit like any other: taken into its
    // table first, so that it is asked about and can be saved.
    StringGrid1->CommitEdit();
    if (gridspreadsheet)
        gridspreadsheet->StringGrid1->CommitEdit();
    // Every unsaved thing is asked about: the station table, then the home station.
    const QString ending = QStringLiteral("the program ends");
    if (gridspreadsheet && (gridspreadsheet->Busy() || !gridspreadsheet->ConfirmDiscard(ending))) {
        event->ignore();
        return;
    }
    if (ConfigForm1 && !ConfigForm1->ConfirmDiscard(ending)) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}
