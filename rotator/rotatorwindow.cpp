#include "rotator/rotatorwindow.h"

#include "platform/numtext.h"
#include "platform/lazy/lazylib.h"
#include "platform/settings.h"

#include "platform/windowkeys.h"
#include "rotator/profile.h"
#include "rotator/rotator.h"
#include "rotator/target.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace rotator {

namespace {

using platform::DegreesText;

const QString kDefaultNetworkPort = QStringLiteral("localhost:4533");
const int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

QString RangeText(const Limits& azimuth)
{
    const QString ends = QStringLiteral("%1 to %2").arg(DegreesText(azimuth.min), DegreesText(azimuth.max));
    switch (KindOf(azimuth)) {
    case RangeKind::SouthStop: return ends + QStringLiteral(" (south stop)");
    case RangeKind::Overlap: return ends + QStringLiteral(" (overlap)");
    default: return ends;
    }
}

}  // namespace

RotatorWindow::RotatorWindow(int profile, QWidget* parent)
    : QWidget(parent, Qt::Window), profile_(profile), group_(ProfileGroup(profile))
{
    setupUi(this);
    // The list of every rotator is the first one's; the others show their own.
    RotatorsCaption->setVisible(false);
    RotatorList->setVisible(false);
    connect(RotatorList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { rotator::ShowProfile(RotatorList->row(item)); });
    connect(NewRotatorButton, &QPushButton::clicked, this, [] { rotator::AddProfile(); });
    // The first rotator stays: every turn without a band goes to it.
    RemoveRotatorButton->setVisible(profile_ > 0);
    connect(RemoveRotatorButton, &QPushButton::clicked, this, [this] {
        // Later, not inside this window's own click.
        const int profile = profile_;
        QTimer::singleShot(0, [profile] { rotator::RemoveProfile(profile); });
    });
    connect(NameEdit, &QLineEdit::editingFinished, this, [this] {
        SaveSetup();
        setWindowTitle(profile_ == 0 ? QStringLiteral("Rotator") : QStringLiteral("Rotator: ") + ProfileName());
        emit Changed();
    });
    connect(BandsEdit, &QLineEdit::editingFinished, this, [this] {
        SaveSetup();
        emit Changed();
    });
    setAttribute(Qt::WA_QuitOnClose, false);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ConnectionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DisconnectButton->setEnabled(false);
    // The two text lines keep the height they have with two lines of text,
    // whatever they say: a longer text never moves the controls above (its
    // whole wording is in the tooltip).
    const int twoLines =
        ConnectionLabel->fontMetrics().boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("A\nA")).height();
    ConnectionLabel->setFixedHeight(twoLines);
    StatusLabel->setFixedHeight(std::max(StatusLabel->minimumHeight(), twoLines + 2 * StatusLabel->frameWidth()));
    reconnect_.setSingleShot(true);
    connect(&reconnect_, &QTimer::timeout, this, [this] { OpenRotator(); });

    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("rotator"));
    worker_ = new Worker;
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &Worker::Models, this, &RotatorWindow::ModelsArrived);
    connect(worker_, &Worker::Opened, this, &RotatorWindow::Opened);
    connect(worker_, &Worker::Closed, this, &RotatorWindow::Closed);
    connect(worker_, &Worker::Position, this, &RotatorWindow::PositionRead);
    connect(worker_, &Worker::Failed, this, [this](const QString& text) {
        // A refused turn was not made: there is nothing to wait for.
        target_.reset();
        Report(text);
    });
    connect(worker_, &Worker::Stopped, this, [this] {
        const std::optional<double> heading = Heading();
        Report(heading ? QStringLiteral("Stopped at %1.").arg(DegreesText(*heading)) : QStringLiteral("Stopped."));
    });
    connect(worker_, &Worker::Parked, this, [this] { Report(QStringLiteral("Parked.")); });
    connect(worker_, &Worker::TurnDone, this, [this](double, const QString& failure) {
        if (turnsSent_.empty())
            return;
        const TurnReport report = std::move(turnsSent_.front());
        turnsSent_.pop_front();
        if (report)
            report(failure.isEmpty(), failure);
    });
    thread_->start();

    connect(TurnButton, &QPushButton::clicked, this, &RotatorWindow::TurnButtonClick);
    connect(TurnEdit, &QLineEdit::returnPressed, this, &RotatorWindow::TurnButtonClick);
    connect(StopButton, &QPushButton::clicked, this, &RotatorWindow::Stop);
    connect(ParkButton, &QPushButton::clicked, this, &RotatorWindow::Park);
    // Escape stops the rotator here rather than closing the window.
    platform::KeepEscape(this);
    ElevationSpin->setEnabled(false);

    // The presets: a button each (hidden while unset) and Ctrl+1 to Ctrl+8.
    PresetTable->horizontalHeader()->setStretchLastSection(true);
    PresetTable->verticalHeader()->setVisible(true);
    for (int i = 0; i < kPresets; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("PresetButton%1").arg(i + 1));
        button->setVisible(false);
        button->setFocusPolicy(Qt::TabFocus);
        PresetLayout->addWidget(button, i / 4, i % 4);
        presetButtons_ << button;
        connect(button, &QPushButton::clicked, this, [this, i] { TurnToPreset(i); });
        auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        connect(key, &QShortcut::activated, this, [this, i] { TurnToPreset(i); });
    }
    connect(PresetTable, &QTableWidget::itemChanged, this, [this] {
        ShowPresets();
        SaveSetup();
    });
    connect(ConnectButton, &QPushButton::clicked, this, &RotatorWindow::Connect);
    connect(DisconnectButton, &QPushButton::clicked, this, &RotatorWindow::Disconnect);
    connect(ModelCombo, qOverload<int>(&QComboBox::activated), this, &RotatorWindow::ModelChosen);
    connect(OffsetSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] {
        ShowHeading();
        ShowRange();
        SaveSetup();
    });
    connect(ConnectAtStartBox, &QCheckBox::toggled, this, [this] { SaveSetup(); });
    connect(ThresholdSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { SaveSetup(); });
    connect(ParkSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { SaveSetup(); });
    connect(LimitsBox, &QCheckBox::toggled, this, &RotatorWindow::LimitsChanged);
    connect(LimitMinSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &RotatorWindow::LimitsChanged);
    connect(LimitMaxSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &RotatorWindow::LimitsChanged);

    LoadSettings();
    if (ConnectAtStartBox->isChecked())
        Connect();
}

RotatorWindow::~RotatorWindow()
{
    if (isVisible())
        SaveGeometry();
    // The worker closes the rotator as it is deleted on its own thread. A
    // request stuck in a dead link may hold that thread: the program does not
    // wait on it for long, and leaves the thread rather than ending it by force.
    thread_->quit();
    if (!thread_->wait(5000))
        return;
    delete thread_;
}

template <class F>
void RotatorWindow::Queue(F request)
{
    Worker* worker = worker_;
    QMetaObject::invokeMethod(
        worker,
        [worker, request] {
            // Hamlib missing at the open: the rotator is off and says why; the
            // program goes on. (A call missing once open is refused in the worker.)
            try {
                request(*worker);
            } catch (const platform::lazy::MissingLibrary& e) {
                emit worker->Closed(QString::fromUtf8(e.what()));
            }
        },
        Qt::QueuedConnection);
}

void RotatorWindow::SetPollInterval(int milliseconds)
{
    Queue([milliseconds](Worker& worker) { worker.SetPollInterval(milliseconds); });
}

// ---- Settings ------------------------------------------------------------------

void RotatorWindow::LoadSettings()
{
    QSettings settings = platform::ProgramSettings();
    settings.beginGroup(group_);
    NameEdit->setText(settings.value(QStringLiteral("name")).toString());
    // A hand-edited "2m, 6m" without quotes reads back as a list.
    BandsEdit->setText(settings.value(QStringLiteral("bands")).toStringList().join(QStringLiteral(", ")));
    if (profile_ > 0)
        setWindowTitle(QStringLiteral("Rotator: ") + ProfileName());
    wantedModel_ = settings.value(QStringLiteral("model"), kNetworkModel).toInt();
    PortEdit->setText(settings.value(QStringLiteral("port"), kDefaultNetworkPort).toString());
    wantedSpeed_ = settings.value(QStringLiteral("speed"), 0).toInt();
    {
        const QSignalBlocker quiet(OffsetSpin);
        OffsetSpin->setValue(settings.value(QStringLiteral("offset"), 0.0).toDouble());
    }
    {
        const QSignalBlocker quiet(ConnectAtStartBox);
        ConnectAtStartBox->setChecked(settings.value(QStringLiteral("connectAtStart"), false).toBool());
    }
    for (QDoubleSpinBox* spin : {ThresholdSpin, ParkSpin, LimitMinSpin, LimitMaxSpin}) {
        const QSignalBlocker quiet(spin);
        const QString key = spin == ThresholdSpin ? QStringLiteral("threshold")
                            : spin == ParkSpin    ? QStringLiteral("park")
                            : spin == LimitMinSpin ? QStringLiteral("limitMin")
                                                   : QStringLiteral("limitMax");
        spin->setValue(settings.value(key, spin->value()).toDouble());
    }
    {
        const QSignalBlocker quiet(LimitsBox);
        LimitsBox->setChecked(settings.value(QStringLiteral("limits"), false).toBool());
    }
    {
        const QSignalBlocker quiet(PresetTable);
        const int count = std::min(settings.beginReadArray(QStringLiteral("presets")), kPresets);
        for (int i = 0; i < count; ++i) {
            settings.setArrayIndex(i);
            PresetTable->setItem(i, 0, new QTableWidgetItem(settings.value(QStringLiteral("name")).toString()));
            const QVariant azimuth = settings.value(QStringLiteral("azimuth"));
            PresetTable->setItem(i, 1, new QTableWidgetItem(azimuth.isValid() ? platform::FloatToGeneral(azimuth.toDouble())
                                                                               : QString()));
        }
        settings.endArray();
    }
    ShowPresets();
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        move(420 + 30 * profile_, 32 + 30 * profile_);  // beside the calculator
    // Until Hamlib's list arrives the combo holds the stored model alone.
    ModelCombo->addItem(QStringLiteral("Model %1").arg(wantedModel_), wantedModel_);
    SpeedCombo->addItem(QStringLiteral("Model's default"), 0);
    if (wantedSpeed_ > 0)
        SpeedCombo->addItem(QString::number(wantedSpeed_), wantedSpeed_);
    SpeedCombo->setCurrentIndex(SpeedCombo->count() - 1);
}

void RotatorWindow::SaveSetup() const
{
    const Setup setup = CurrentSetup();
    QSettings settings = platform::ProgramSettings();
    settings.beginGroup(group_);
    settings.setValue(QStringLiteral("name"), NameEdit->text().trimmed());
    settings.setValue(QStringLiteral("bands"), BandsEdit->text().trimmed());
    settings.setValue(QStringLiteral("model"), setup.model);
    settings.setValue(QStringLiteral("port"), setup.port);
    settings.setValue(QStringLiteral("speed"), setup.speed);
    settings.setValue(QStringLiteral("offset"), OffsetSpin->value());
    settings.setValue(QStringLiteral("connectAtStart"), ConnectAtStartBox->isChecked());
    settings.setValue(QStringLiteral("threshold"), ThresholdSpin->value());
    settings.setValue(QStringLiteral("park"), ParkSpin->value());
    settings.setValue(QStringLiteral("limits"), LimitsBox->isChecked());
    settings.setValue(QStringLiteral("limitMin"), LimitMinSpin->value());
    settings.setValue(QStringLiteral("limitMax"), LimitMaxSpin->value());
    // Every row, so that a cleared row is cleared in the file too.
    settings.beginWriteArray(QStringLiteral("presets"), kPresets);
    for (int i = 0; i < kPresets; ++i) {
        settings.setArrayIndex(i);
        const QTableWidgetItem* name = PresetTable->item(i, 0);
        const QTableWidgetItem* azimuth = PresetTable->item(i, 1);
        double value = 0;
        settings.setValue(QStringLiteral("name"), name ? name->text().trimmed() : QString());
        if (azimuth && platform::TryStrToFloat(azimuth->text().trimmed(), value) && std::isfinite(value))
            settings.setValue(QStringLiteral("azimuth"), value);
        else
            settings.remove(QStringLiteral("azimuth"));
    }
    settings.endArray();
}

void RotatorWindow::SaveGeometry() const
{
    QSettings settings = platform::ProgramSettings();
    settings.setValue(group_ + QStringLiteral("/geometry"), saveGeometry());
}

void RotatorWindow::showEvent(QShowEvent* event)
{
    // Hamlib's model list is asked for when the window first shows, not at
    // start: a start without a rotator then never loads Hamlib at all.
    if (!modelsAsked_) {
        modelsAsked_ = true;
        Queue([](Worker& worker) { worker.ListModels(); });
    }
    QWidget::showEvent(event);
}

void RotatorWindow::hideEvent(QHideEvent* event)
{
    SaveGeometry();
    QWidget::hideEvent(event);
}

void RotatorWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides it: the rotator stays connected.
    event->accept();
}

Setup RotatorWindow::CurrentSetup() const
{
    Setup setup;
    setup.model = ModelCombo->currentIndex() >= 0 ? ModelCombo->currentData().toInt() : wantedModel_;
    setup.port = PortEdit->text().trimmed();
    setup.speed = SpeedCombo->isEnabled() ? SpeedCombo->currentData().toInt() : 0;
    return setup;
}

// ---- Models ----------------------------------------------------------------------

void RotatorWindow::ModelsArrived(const QList<ModelInfo>& models)
{
    models_ = models;
    std::sort(models_.begin(), models_.end(), [](const ModelInfo& a, const ModelInfo& b) {
        const int maker = QString::compare(a.maker, b.maker, Qt::CaseInsensitive);
        if (maker != 0)
            return maker < 0;
        const int name = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return name != 0 ? name < 0 : a.model < b.model;
    });
    const int wanted = CurrentSetup().model;
    const QSignalBlocker quiet(ModelCombo);
    ModelCombo->clear();
    for (const ModelInfo& model : models_)
        ModelCombo->addItem(QStringLiteral("%1 %2 (%3)").arg(model.maker, model.name).arg(model.model), model.model);
    const int index = ModelCombo->findData(wanted);
    ModelCombo->setCurrentIndex(index >= 0 ? index : ModelCombo->findData(kNetworkModel));
    ModelChosen();
}

const ModelInfo* RotatorWindow::ChosenModel() const
{
    const int model = ModelCombo->currentData().toInt();
    for (const ModelInfo& info : models_)
        if (info.model == model)
            return &info;
    return nullptr;
}

void RotatorWindow::ModelChosen()
{
    const ModelInfo* model = ChosenModel();
    if (!model)
        return;
    if (model->network && PortEdit->text().trimmed().isEmpty())
        PortEdit->setText(kDefaultNetworkPort);
    // The speed list of a serial model: the common speeds it takes.
    const int wanted = SpeedCombo->currentData().toInt() > 0 ? SpeedCombo->currentData().toInt() : wantedSpeed_;
    SpeedCombo->clear();
    SpeedCombo->addItem(QStringLiteral("Model's default"), 0);
    if (model->serial)
        for (int speed : kSpeeds)
            if ((model->minSpeed <= 0 || speed >= model->minSpeed) && (model->maxSpeed <= 0 || speed <= model->maxSpeed))
                SpeedCombo->addItem(QString::number(speed), speed);
    const int index = SpeedCombo->findData(wanted);
    SpeedCombo->setCurrentIndex(index >= 0 ? index : 0);
    SpeedCombo->setEnabled(model->serial);
    PortEdit->setEnabled(model->model != kDummyModel);
}

// ---- Connection --------------------------------------------------------------------

void RotatorWindow::Connect()
{
    wanted_ = true;
    retryMs_ = kFirstRetryMs;
    reconnect_.stop();
    SaveSetup();
    Report(QString());
    OpenRotator();
}

void RotatorWindow::OpenRotator()
{
    const Setup setup = CurrentSetup();
    connecting_ = true;
    ConnectButton->setEnabled(false);
    DisconnectButton->setEnabled(true);
    ShowConnection(QStringLiteral("Connecting to model %1%2 ...")
                                 .arg(setup.model)
                                 .arg(setup.port.isEmpty() ? QString() : QStringLiteral(" on ") + setup.port));
    Queue([setup](Worker& worker) { worker.Open(setup); });
}

void RotatorWindow::Disconnect()
{
    wanted_ = false;
    if (reconnect_.isActive()) {
        // Waiting between attempts: nothing is open to close.
        reconnect_.stop();
        Closed(QString());
        return;
    }
    Queue([](Worker& worker) { worker.Close(); });
}

void RotatorWindow::Opened(const QString& description, const RotatorRange& range)
{
    connecting_ = false;
    connected_ = true;
    retryMs_ = kFirstRetryMs;
    range_ = range;
    position_.reset();
    elevation_.reset();
    ConnectButton->setEnabled(false);
    DisconnectButton->setEnabled(true);
    ShowConnection(QStringLiteral("Connected: %1, range %2.").arg(description, RangeText(range.azimuth)));
    // The failures of the attempts before this one are over.
    Report(QString());
    if (range.HasElevation()) {
        ElevationSpin->setRange(range.elevation.min, range.elevation.max);
        ElevationSpin->setEnabled(true);
    } else {
        ElevationSpin->setValue(0);
        ElevationSpin->setEnabled(false);
    }
    ShowRange();
    emit ConnectionChanged(true);
}

Limits RotatorWindow::Usable() const
{
    std::optional<Limits> user;
    if (LimitsBox->isChecked())
        user = Limits{LimitMinSpin->value(), LimitMaxSpin->value()};
    return UsableRange(user, range_.azimuth);
}

void RotatorWindow::LimitsChanged()
{
    SaveSetup();
    if (connected_)
        ShowRange();
}

// The range on screen, and the user's limits checked against the rotator's.
void RotatorWindow::ShowRange()
{
    if (!connected_) {
        RangeLabel->setText(QStringLiteral("---"));
        Rose->SetReach(std::nullopt);
        return;
    }
    QString text = RangeText(range_.azimuth);
    if (LimitsBox->isChecked()) {
        const Limits user{LimitMinSpin->value(), LimitMaxSpin->value()};
        const Limits usable = Usable();
        text += QStringLiteral(", yours %1 to %2").arg(DegreesText(usable.min), DegreesText(usable.max));
        switch (CheckUserLimits(user, range_.azimuth)) {
        case LimitsCheck::Fine: break;
        case LimitsCheck::Inverted:
            Report(QStringLiteral("Your limits %1 to %2 are not a range: the rotator's own range is used.")
                       .arg(DegreesText(user.min), DegreesText(user.max)));
            break;
        case LimitsCheck::BeyondRotator:
            Report(QStringLiteral("Your limits %1 to %2 reach beyond the rotator's range (%3): %4 to %5 is used.")
                       .arg(DegreesText(user.min), DegreesText(user.max), RangeText(range_.azimuth),
                            DegreesText(usable.min), DegreesText(usable.max)));
            break;
        }
    }
    RangeLabel->setText(text);
    const Limits usable = Usable();
    const double span = usable.max - usable.min;
    Rose->SetReach(span < 360 ? std::optional<CompassRose::Reach>(
                                    CompassRose::Reach{TrueHeading(usable.min, OffsetSpin->value()), span})
                              : std::nullopt);
    ElevationSpin->setToolTip(range_.HasElevation()
                                  ? QStringLiteral("Elevation above the horizon, %1 to %2 on this rotator")
                                        .arg(DegreesText(range_.elevation.min), DegreesText(range_.elevation.max))
                                  : QStringLiteral("This rotator has no elevation: 0 is sent"));
}

void RotatorWindow::Closed(const QString& reason)
{
    connecting_ = false;
    const bool was = connected_;
    connected_ = false;
    position_.reset();
    elevation_.reset();
    // A turn under way when the link went is not carried on by a rotator
    // that comes back: the target is given up, not left on screen.
    ShowTarget(std::nullopt);
    ConnectButton->setEnabled(true);
    DisconnectButton->setEnabled(false);
    if (reason.isEmpty()) {
        ShowConnection(QStringLiteral("Not connected."));
    } else if (wanted_) {
        // The user asked for a connection: a rotctld that stopped or froze
        // is tried again, less often the longer it stays away. The reason
        // goes to the status line, so the wait is never cut off here.
        ShowConnection(QStringLiteral("Not connected. Reconnecting in %1 s ...")
                           .arg(platform::FloatToGeneral(retryMs_ / 1000.0)));
        Report(reason);
        ConnectButton->setEnabled(false);
        DisconnectButton->setEnabled(true);
        reconnect_.start(retryMs_);
        retryMs_ = std::min(retryMs_ * 2, kLongestRetryMs);
    } else {
        ShowConnection(QStringLiteral("Not connected: ") + reason);
        Report(reason);
    }
    ShowHeading();
    ShowRange();
    if (was)
        emit ConnectionChanged(false);
}

// ---- Headings ----------------------------------------------------------------------

void RotatorWindow::PositionRead(double position, double elevation)
{
    if (!connected_)
        return;  // a reading queued before a disconnection
    position_ = position;
    if (range_.HasElevation())
        elevation_ = elevation;
    ShowHeading();
}

std::optional<double> RotatorWindow::Elevation() const { return elevation_; }

std::optional<double> RotatorWindow::Heading() const
{
    if (!position_)
        return std::nullopt;
    return TrueHeading(*position_, OffsetSpin->value());
}

void RotatorWindow::ShowHeading()
{
    const std::optional<double> heading = Heading();
    HeadingLabel->setText(heading ? DegreesText(*heading) : QStringLiteral("---"));
    Rose->SetHeading(heading);
    emit Changed();
    ElevationLabel->setText(elevation_ ? DegreesText(*elevation_)
                            : connected_ && !range_.HasElevation() ? QStringLiteral("none")
                                                                   : QStringLiteral("---"));
}

void RotatorWindow::Report(const QString& text)
{
    StatusLabel->setText(text);
    StatusLabel->setToolTip(text);
}

void RotatorWindow::ShowConnection(const QString& text)
{
    ConnectionLabel->setText(text);
    ConnectionLabel->setToolTip(text);
}

void RotatorWindow::TurnTo(double trueAzimuth, const QString& fromLocator, TurnReport report,
                           std::optional<double> elevation)
{
    const double target = Normalized(trueAzimuth);
    TargetLabel->setText(DegreesText(target));
    TurnEdit->setText(platform::FloatToFixed(target, 1));
    Rose->SetTarget(target);
    target_.reset();
    const QString azimuth =
        fromLocator.isEmpty() ? DegreesText(target)
                              : QStringLiteral("%1 (from %2)").arg(DegreesText(target), fromLocator);
    if (!connected_) {
        const QString text = connecting_ || reconnect_.isActive()
                                 ? QStringLiteral("Still connecting: the antenna was not turned to %1.").arg(azimuth)
                                 : QStringLiteral("No rotator is connected: the antenna was not turned to %1.").arg(azimuth);
        Report(text);
        if (report)
            report(false, text);
        return;
    }
    if (elevation && range_.HasElevation())
        ElevationSpin->setValue(*elevation);
    const double offset = OffsetSpin->value();
    const Limits usable = Usable();
    const TurnPlan plan = PlanTurn(trueAzimuth, offset, usable, position_);
    if (!plan.position) {
        const bool own = !LimitsBox->isChecked();
        const QString text =
            plan.refusal == TurnPlan::Refusal::NotANumber
                ? QStringLiteral("Not an azimuth: not sent.")
                : QStringLiteral("%1 is beyond %2 (%3 to %4%5): not sent.")
                      .arg(azimuth, own ? QStringLiteral("the rotator's range") : QStringLiteral("your limits"),
                           DegreesText(usable.min), DegreesText(usable.max),
                           offset != 0 ? QStringLiteral(", offset %1").arg(DegreesText(offset)) : QString());
        Report(text);
        if (report)
            report(false, text);
        return;
    }
    if (fromLocator.isEmpty())
        Report(QString());
    else
        Report(QStringLiteral("Turning to %1.").arg(azimuth));
    target_ = target;
    const double send = *plan.position;
    const double raise = range_.HasElevation() ? ElevationSpin->value() : 0.0;
    // A Stop pressed after this was queued wins: the turn is not sent.
    const int stops = stops_->load();
    std::shared_ptr<std::atomic<int>> current = stops_;
    // Each turn queued is answered once (TurnDone), also one a Stop dropped.
    turnsSent_.push_back(std::move(report));
    Queue([send, raise, stops, current](Worker& worker) {
        if (current->load() == stops)
            worker.Turn(send, raise);
        else
            emit worker.TurnDone(send, QStringLiteral("Stopped before it was sent."));
    });
}

bool RotatorWindow::Follow(double trueAzimuth, const QString& fromLocator, TurnReport report)
{
    if (connected_ && std::isfinite(trueAzimuth)) {
        // Where the antenna is going, else where it points.
        const std::optional<double> reference = target_ ? target_ : Heading();
        if (reference && AngleBetween(trueAzimuth, *reference) <= ThresholdSpin->value()) {
            if (report)
                report(false, QStringLiteral("the antenna is within %1 of it already (the threshold)")
                                  .arg(DegreesText(ThresholdSpin->value())));
            return false;
        }
    }
    TurnThis(trueAzimuth, fromLocator, std::move(report));
    return true;
}

void RotatorWindow::TurnThis(double trueAzimuth, const QString& fromLocator, TurnReport report)
{
    if (profile_ == 0) {
        // The first rotator turns through the antenna's one target; a turn to
        // the target as it stands keeps its ticket, so whoever set it may
        // still act on it.
        rotator::Target& target = rotator::AntennaTarget();
        const std::optional<rotator::Aim>& aim = target.Current();
        if (aim && aim->trueAzimuth == trueAzimuth && aim->fromLocator == fromLocator)
            target.TurnIfStill(target.Ticket(), std::move(report));
        else
            rotator::TurnAntenna(trueAzimuth, fromLocator, std::move(report));
        return;
    }
    show();
    raise();
    TurnTo(trueAzimuth, fromLocator, std::move(report));
}

void RotatorWindow::Renumber(int profile)
{
    profile_ = profile;
    group_ = ProfileGroup(profile);
    RemoveRotatorButton->setVisible(profile_ > 0);
    setWindowTitle(profile_ == 0 ? QStringLiteral("Rotator") : QStringLiteral("Rotator: ") + ProfileName());
}

QString RotatorWindow::ProfileName() const
{
    const QString name = NameEdit->text().trimmed();
    return name.isEmpty() ? QStringLiteral("Rotator %1").arg(profile_ + 1) : name;
}

QStringList RotatorWindow::Bands() const { return BandList(BandsEdit->text()); }

void RotatorWindow::ShowRotators(const QStringList& lines)
{
    const bool several = lines.size() > 1;
    RotatorsCaption->setVisible(several);
    RotatorList->setVisible(several);
    // Rewritten in place, so the keyboard's place in the list stays.
    while (RotatorList->count() > lines.size())
        delete RotatorList->takeItem(RotatorList->count() - 1);
    for (int i = 0; i < lines.size(); ++i) {
        if (i < RotatorList->count())
            RotatorList->item(i)->setText(lines[i]);
        else
            RotatorList->addItem(lines[i]);
    }
}

void RotatorWindow::Stop()
{
    // Whatever was queued before is dropped and the target given up at once;
    // the stop itself goes to the rotator with the next request.
    stops_->fetch_add(1);
    ShowTarget(std::nullopt);
    if (!connected_) {
        Report(QStringLiteral("No rotator is connected."));
        return;
    }
    Queue([](Worker& worker) { worker.Stop(); });
}

void RotatorWindow::Park()
{
    if (ParkSpin->value() >= 0) {
        TurnThis(ParkSpin->value());
        return;
    }
    if (!connected_) {
        Report(QStringLiteral("No rotator is connected: the antenna was not parked."));
        return;
    }
    ShowTarget(std::nullopt);
    const int stops = stops_->load();
    std::shared_ptr<std::atomic<int>> current = stops_;
    Queue([stops, current](Worker& worker) {
        if (current->load() == stops)
            worker.Park();
    });
}

void RotatorWindow::ShowTarget(std::optional<double> azimuth)
{
    target_ = azimuth;
    TargetLabel->setText(azimuth ? DegreesText(*azimuth) : QStringLiteral("---"));
    Rose->SetTarget(azimuth);
}

void RotatorWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Stop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Presets -----------------------------------------------------------------------

QList<RotatorWindow::Preset> RotatorWindow::Presets() const
{
    QList<Preset> presets;
    for (int i = 0; i < kPresets; ++i) {
        const QTableWidgetItem* name = PresetTable->item(i, 0);
        const QTableWidgetItem* azimuth = PresetTable->item(i, 1);
        Preset preset;
        if (name && azimuth && !name->text().trimmed().isEmpty() &&
            platform::TryStrToFloat(azimuth->text().trimmed(), preset.azimuth) && std::isfinite(preset.azimuth)) {
            preset.name = name->text().trimmed();
            presets << preset;
        } else {
            presets << Preset{};
        }
    }
    return presets;
}

void RotatorWindow::SetPreset(int index, const Preset& preset)
{
    if (index < 0 || index >= kPresets)
        return;
    {
        const QSignalBlocker quiet(PresetTable);
        PresetTable->setItem(index, 0, new QTableWidgetItem(preset.name));
        PresetTable->setItem(index, 1,
                             new QTableWidgetItem(preset.name.isEmpty() ? QString()
                                                                        : platform::FloatToGeneral(preset.azimuth)));
    }
    ShowPresets();
    SaveSetup();
}

void RotatorWindow::ShowPresets()
{
    const QList<Preset> presets = Presets();
    for (int i = 0; i < kPresets; ++i) {
        QPushButton* button = presetButtons_[i];
        const bool set = !presets[i].name.isEmpty();
        button->setText(QString(presets[i].name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setToolTip(set ? QStringLiteral("%1 (Ctrl+%2)")
                                     .arg(DegreesText(Normalized(presets[i].azimuth)))
                                     .arg(i + 1)
                               : QString());
        button->setVisible(set);
    }
}

void RotatorWindow::TurnToPreset(int index)
{
    const QList<Preset> presets = Presets();
    if (index < 0 || index >= presets.size() || presets[index].name.isEmpty()) {
        Report(QStringLiteral("Preset %1 is not set (see the Presets tab).").arg(index + 1));
        return;
    }
    TurnThis(presets[index].azimuth);
}

void RotatorWindow::TurnButtonClick()
{
    double azimuth = 0;
    if (!platform::TryStrToFloat(TurnEdit->text(), azimuth)) {
        Report(QStringLiteral("'%1' is not an azimuth.").arg(TurnEdit->text()));
        return;
    }
    TurnTo(azimuth);
}


}  // namespace rotator
