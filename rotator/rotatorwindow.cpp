#include "rotator/rotatorwindow.h"

#include "platform/numtext.h"
#include "platform/lazy/lazylib.h"
#include "platform/settings.h"

#include <QCloseEvent>
#include <QThread>

#include <algorithm>

namespace rotator {

namespace {

const QString kDefaultNetworkPort = QStringLiteral("localhost:4533");
const int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

QString Degrees(double value) { return platform::FloatToFixed(value, 1) + QStringLiteral("°"); }

}  // namespace

RotatorWindow::RotatorWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setupUi(this);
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
    connect(worker_, &Worker::Failed, this, &RotatorWindow::Report);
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
    connect(StopButton, &QPushButton::clicked, this, &RotatorWindow::StopButtonClick);
    connect(ConnectButton, &QPushButton::clicked, this, &RotatorWindow::Connect);
    connect(DisconnectButton, &QPushButton::clicked, this, &RotatorWindow::Disconnect);
    connect(ModelCombo, qOverload<int>(&QComboBox::activated), this, &RotatorWindow::ModelChosen);
    connect(OffsetSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] {
        ShowHeading();
        SaveSetup();
    });
    connect(ConnectAtStartBox, &QCheckBox::toggled, this, [this] { SaveSetup(); });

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
            // Hamlib missing: the rotator is off and says why; the program goes on.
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
    settings.beginGroup(QStringLiteral("rotator"));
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
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        move(420, 32);  // beside the calculator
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
    settings.beginGroup(QStringLiteral("rotator"));
    settings.setValue(QStringLiteral("model"), setup.model);
    settings.setValue(QStringLiteral("port"), setup.port);
    settings.setValue(QStringLiteral("speed"), setup.speed);
    settings.setValue(QStringLiteral("offset"), OffsetSpin->value());
    settings.setValue(QStringLiteral("connectAtStart"), ConnectAtStartBox->isChecked());
}

void RotatorWindow::SaveGeometry() const
{
    QSettings settings = platform::ProgramSettings();
    settings.setValue(QStringLiteral("rotator/geometry"), saveGeometry());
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

void RotatorWindow::Opened(const QString& description, double minAzimuth, double maxAzimuth)
{
    connecting_ = false;
    connected_ = true;
    retryMs_ = kFirstRetryMs;
    limits_ = Limits{minAzimuth, maxAzimuth};
    position_.reset();
    ConnectButton->setEnabled(false);
    DisconnectButton->setEnabled(true);
    ShowConnection(QStringLiteral("Connected: %1, range %2 to %3.")
                                 .arg(description, Degrees(minAzimuth), Degrees(maxAzimuth)));
    emit ConnectionChanged(true);
}

void RotatorWindow::Closed(const QString& reason)
{
    connecting_ = false;
    const bool was = connected_;
    connected_ = false;
    position_.reset();
    ConnectButton->setEnabled(true);
    DisconnectButton->setEnabled(false);
    if (reason.isEmpty()) {
        ShowConnection(QStringLiteral("Not connected."));
    } else if (wanted_) {
        // The user asked for a connection: a rotctld that stopped or froze
        // is tried again, less often the longer it stays away.
        ShowConnection(QStringLiteral("Not connected: %1 Reconnecting in %2 s ...")
                                     .arg(reason, platform::FloatToGeneral(retryMs_ / 1000.0)));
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
    if (was)
        emit ConnectionChanged(false);
}

// ---- Headings ----------------------------------------------------------------------

void RotatorWindow::PositionRead(double position)
{
    if (!connected_)
        return;  // a reading queued before a disconnection
    position_ = position;
    ShowHeading();
}

std::optional<double> RotatorWindow::Heading() const
{
    if (!position_)
        return std::nullopt;
    return TrueHeading(*position_, OffsetSpin->value());
}

void RotatorWindow::ShowHeading()
{
    const std::optional<double> heading = Heading();
    HeadingLabel->setText(heading ? Degrees(*heading) : QStringLiteral("---"));
    Rose->SetHeading(heading);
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

void RotatorWindow::TurnTo(double trueAzimuth, const QString& fromLocator, TurnReport report)
{
    const double target = Normalized(trueAzimuth);
    TargetLabel->setText(Degrees(target));
    TurnEdit->setText(platform::FloatToFixed(target, 1));
    Rose->SetTarget(target);
    const QString azimuth =
        fromLocator.isEmpty() ? Degrees(target) : QStringLiteral("%1 (from %2)").arg(Degrees(target), fromLocator);
    if (!connected_) {
        const QString text = connecting_ || reconnect_.isActive()
                                 ? QStringLiteral("Still connecting: the antenna was not turned to %1.").arg(azimuth)
                                 : QStringLiteral("No rotator is connected: the antenna was not turned to %1.").arg(azimuth);
        Report(text);
        if (report)
            report(false, text);
        return;
    }
    const double offset = OffsetSpin->value();
    const std::optional<double> position = PositionFor(target, offset, limits_, position_);
    if (!position) {
        const QString text = QStringLiteral("%1 is beyond the rotator's range (%2 to %3%4): not sent.")
                                 .arg(azimuth, Degrees(limits_.min), Degrees(limits_.max),
                                      offset != 0 ? QStringLiteral(", offset %1").arg(Degrees(offset)) : QString());
        Report(text);
        if (report)
            report(false, text);
        return;
    }
    if (fromLocator.isEmpty())
        Report(QString());
    else
        Report(QStringLiteral("Turning to %1.").arg(azimuth));
    const double send = *position;
    turnsSent_.push_back(std::move(report));
    Queue([send](Worker& worker) { worker.Turn(send); });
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

void RotatorWindow::StopButtonClick()
{
    if (!connected_) {
        Report(QStringLiteral("No rotator is connected."));
        return;
    }
    Queue([](Worker& worker) { worker.Stop(); });
}

}  // namespace rotator
