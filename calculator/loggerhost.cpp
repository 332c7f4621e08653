#include "calculator/loggerhost.h"

#include "calculator/yuqbd2.h"
#include "geo/locator.h"
#include "logger/follower.h"
#include "logger/loggerwindow.h"
#include "logs/logimport.h"
#include "platform/accessible.h"
#include "platform/windowkeys.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"
#include "rotator/target.h"
#include "stations/callindex.h"
#include "stations/gssheet.h"
#include "stations/logtable.h"

#include <QAction>
#include <QPlainTextEdit>

#include <exception>

namespace calculator {

bool LoggerHostWindow::CalculateToGrid(const QString& locator)
{
    // Never over what the user is typing: a to-point typed in since the last
    // calculation is theirs, whether or not its box has the focus, in either mode.
    if (form_.Points().HeldByUser(End::To))
        return false;
    // Switching to grid mode would hide a from-point typed in latitude and
    // longitude and calculate from the from-grid box instead.
    if (form_.ItemIndex() != 1 && form_.Points().HeldByUser(End::From))
        return false;
    if (form_.ItemIndex() != 1)
        form_.SetItemIndex(1);  // the to-grid box is shown in grid mode only
    if (!form_.ProposePoint(End::To, PointSource::Logger, locator))
        return false;
    try {
        form_.Button7Click();
    } catch (const std::exception&) {
        return false;  // the labels are greyed as for any failed calculation
    }
    return true;
}

QString LoggerHostWindow::GridOfCall(const QString& call) const
{
    if (!gridspreadsheet || call.isEmpty())
        return {};
    const std::vector<int>& rows = gridspreadsheet->Calls().RowsOfCall(call);
    return rows.empty() ? QString() : gridspreadsheet->StringGrid1->Cells(stations::kGridColumn, rows.front()).trimmed();
}

std::optional<double> LoggerHostWindow::CurrentAzimuth() const
{
    const std::optional<Result> result = form_.Results().Current();
    if (!result)
        return std::nullopt;
    return result->azimuth;
}

QString LoggerHostWindow::CurrentTarget() const
{
    // The to-locator as the last grid-to-grid calculation used it, while that result is current.
    const std::optional<Result> result = form_.Results().Current();
    if (form_.ItemIndex() != 1 || !result)
        return {};
    return result->to.locator;
}

std::uint64_t LoggerHostWindow::AimAntenna(std::optional<double> trueAzimuth)
{
    if (!trueAzimuth)
        return rotator::AntennaTarget().Set(std::nullopt);
    return rotator::AntennaTarget().Set(rotator::Aim{*trueAzimuth, QString()});
}

bool LoggerHostWindow::TurnAntenna(std::uint64_t ticket, const QString& band,
                                   std::function<void(bool, const QString&)> report)
{
    const rotator::Target& target = rotator::AntennaTarget();
    if (ticket != target.Ticket() || !target.Current())
        return false;
    const rotator::Aim aim = *target.Current();
    rotator::FollowAntenna(aim.trueAzimuth, aim.fromLocator, band, std::move(report));
    return true;
}

void LoggerHostWindow::StopAntenna() { rotator::StopAntenna(); }

std::optional<double> LoggerHostWindow::AntennaHeading() const
{
    const rotator::RotatorWindow* window = rotator::Window();
    return window ? window->Heading() : std::nullopt;
}

QString LoggerHostWindow::AddLoggedContact(const QString& call, const QString& grid, const QString& band)
{
    if (!gridspreadsheet)
        return QStringLiteral("the station window is not open");
    // The contact as one ADIF record, made into a row by the log import itself.
    QString record;
    for (const auto& [name, value] : {std::pair{QStringLiteral("CALL"), call}, std::pair{QStringLiteral("GRIDSQUARE"), grid},
                                      std::pair{QStringLiteral("BAND"), band}})
        if (!value.isEmpty())
            record += QStringLiteral("<%1:%2>%3").arg(name).arg(value.toUtf8().size()).arg(value);
    record += QStringLiteral("<EOR>\n");
    const QByteArray bytes = record.toUtf8();
    logs::LogImport log;
    try {
        log = logs::ParseAdi(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const logs::LogError& e) {
        return QString::fromStdString(e.what());
    }
    // The import's own words for a contact that makes no row.
    if (log.rows.empty())
        return log.skipped.empty() ? QStringLiteral("no usable grid") : QString::fromStdString(log.skipped.front().why);
    // The import's own append: a row of the same call and grid takes the
    // contact's band. The window keeps it while the table is edited or busy.
    gridspreadsheet->AddLoggedContact(std::move(log));
    return QString();
}

LoggerLink::LoggerLink(TForm1& form, QAction* showWindow, QAction* follow)
    : host_(form), follower_(std::make_unique<logger::Follower>(host_))
{
    follow->setCheckable(true);
    follow->setChecked(false);  // off at every start
    QObject::connect(showWindow, &QAction::triggered, follower_.get(), [this] { ShowWindow(); });
    // The action flips its own mark when it fires; the follower's state decides.
    QObject::connect(follow, &QAction::triggered, follower_.get(), [this, follow](bool checked) {
        follow->setChecked(!checked);
        ToggleFollowing();
    });
    QObject::connect(follower_.get(), &logger::Follower::FollowingChanged, follow, &QAction::setChecked);
}

LoggerLink::~LoggerLink()
{
    window_.reset();
    follower_.reset();
}

void LoggerLink::Start()
{
    if (!listening_) {
        listening_ = true;
        follower_->Listen(logger::ListenSettings::Load());
        // A turn the rotator could not make (not connected) is made once it connects,
        // if the logger's station is still the antenna's target.
        if (rotator::RotatorWindow* rotor = rotator::Window())
            QObject::connect(rotor, &rotator::RotatorWindow::ConnectionChanged, follower_.get(), [this](bool connected) {
                if (connected)
                    follower_->RotatorConnected();
            });
    }
}

logger::Follower& LoggerLink::Follower() { return *follower_; }

logger::LoggerWindow& LoggerLink::Window()
{
    Start();
    if (!window_) {
        window_ = std::make_unique<logger::LoggerWindow>(*follower_);
        platform::SetAccessible(window_->Messages, QStringLiteral("Last messages"),
                                QStringLiteral("The last message from each logger"));
        // Its status lines are read out when they change.
        platform::AnnounceChanges(window_->StatusLabel, QStringLiteral("Logger status"));
        platform::AnnounceChanges(window_->ActionLabel, QStringLiteral("Logger action"));
        platform::AnnounceChanges(window_->MalformedLabel, QStringLiteral("Malformed datagrams"));
    }
    return *window_;
}

void LoggerLink::ShowWindow()
{
    platform::ShowWindow(&Window());
}

void LoggerLink::ToggleFollowing()
{
    Start();
    follower_->SetFollowing(!follower_->Following());
    // A port that could not be opened is worth seeing at once.
    if (follower_->Following() && !follower_->ListenProblems().isEmpty())
        ShowWindow();
}

}  // namespace calculator
