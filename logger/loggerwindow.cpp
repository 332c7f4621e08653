#include "logger/loggerwindow.h"

#include "logger/follower.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace logger {

namespace {
QSpinBox* PortBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, 65535);
    return box;
}
}  // namespace

LoggerWindow::LoggerWindow(Follower& follower, QWidget* parent) : QWidget(parent, Qt::Window), follower_(follower)
{
    setObjectName(QStringLiteral("LoggerWindow"));
    setWindowTitle(QStringLiteral("Logger"));
    auto* layout = new QVBoxLayout(this);

    auto* listen = new QGroupBox(QStringLiteral("Listen"), this);
    auto* form = new QFormLayout(listen);
    WsjtxPort = PortBox(listen);
    MulticastGroup = new QLineEdit(listen);
    MulticastGroup->setPlaceholderText(QStringLiteral("unicast on 127.0.0.1"));
    MulticastGroup->setToolTip(QStringLiteral("WSJT-X's multicast group (224.0.0.1 or 239.x.x.x), or empty"));
    ForwardTo = new QLineEdit(listen);
    ForwardTo->setPlaceholderText(QStringLiteral("e.g. 2238, 2239"));
    ForwardTo->setToolTip(QStringLiteral("Local ports each WSJT-X datagram is re-sent to, unchanged"));
    XmlPort = PortBox(listen);
    RotorPort = PortBox(listen);
    RotorAnswerPort = PortBox(listen);
    form->addRow(QStringLiteral("WSJT-X port:"), WsjtxPort);
    form->addRow(QStringLiteral("Multicast group:"), MulticastGroup);
    form->addRow(QStringLiteral("Forward to ports:"), ForwardTo);
    form->addRow(QStringLiteral("Contest logger XML port:"), XmlPort);
    form->addRow(QStringLiteral("Rotator packets port:"), RotorPort);
    form->addRow(QStringLiteral("Rotator answer port:"), RotorAnswerPort);
    ListenButton = new QPushButton(QStringLiteral("Listen"), listen);
    form->addRow(QString(), ListenButton);
    layout->addWidget(listen);

    FollowBox = new QCheckBox(QStringLiteral("Follow logger"), this);
    TurnBox = new QCheckBox(QStringLiteral("Turn with the logger"), this);
    AddBox = new QCheckBox(QStringLiteral("Add logged contacts to the table"), this);
    for (QCheckBox* box : {FollowBox, TurnBox, AddBox})
        layout->addWidget(box);

    Messages = new QPlainTextEdit(this);
    Messages->setReadOnly(true);
    Messages->setMaximumBlockCount(100);
    Messages->setMinimumSize(420, 90);
    layout->addWidget(new QLabel(QStringLiteral("Last messages:"), this));
    layout->addWidget(Messages);
    MalformedLabel = new QLabel(this);
    ActionLabel = new QLabel(this);
    ActionLabel->setWordWrap(true);
    StatusLabel = new QLabel(this);
    StatusLabel->setFrameShape(QFrame::StyledPanel);
    for (QLabel* label : {MalformedLabel, ActionLabel, StatusLabel})
        layout->addWidget(label);

    connect(ListenButton, &QPushButton::clicked, this, &LoggerWindow::ListenClick);
    connect(FollowBox, &QCheckBox::toggled, &follower_, &Follower::SetFollowing);
    connect(TurnBox, &QCheckBox::toggled, &follower_, &Follower::SetTurning);
    connect(AddBox, &QCheckBox::toggled, &follower_, &Follower::SetAddingContacts);
    connect(&follower_, &Follower::FollowingChanged, FollowBox, &QCheckBox::setChecked);
    connect(&follower_, &Follower::TurningChanged, TurnBox, &QCheckBox::setChecked);
    connect(&follower_, &Follower::AddingContactsChanged, AddBox, &QCheckBox::setChecked);
    connect(&follower_, &Follower::Changed, this, [this] {
        if (isVisible())
            Refresh();
    });
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, &LoggerWindow::Refresh);
    ShowSettings();
    Refresh();
}

void LoggerWindow::ShowSettings()
{
    const ListenSettings& s = follower_.Settings();
    WsjtxPort->setValue(s.wsjtxPort);
    MulticastGroup->setText(s.multicastGroup);
    ForwardTo->setText(ListenSettings::PortsText(s.forwardPorts));
    XmlPort->setValue(s.xmlPort);
    RotorPort->setValue(s.rotorPort);
    RotorAnswerPort->setValue(s.rotorAnswerPort);
    FollowBox->setChecked(follower_.Following());
    TurnBox->setChecked(follower_.Turning());
    AddBox->setChecked(follower_.AddingContacts());
}

void LoggerWindow::ListenClick()
{
    ListenSettings s;
    s.wsjtxPort = quint16(WsjtxPort->value());
    s.multicastGroup = MulticastGroup->text().trimmed();
    if (!ListenSettings::ParsePorts(ForwardTo->text(), s.forwardPorts)) {
        StatusLabel->setText(QStringLiteral("\"%1\" is no list of ports").arg(ForwardTo->text()));
        return;
    }
    s.xmlPort = quint16(XmlPort->value());
    s.rotorPort = quint16(RotorPort->value());
    s.rotorAnswerPort = quint16(RotorAnswerPort->value());
    s.Save();
    follower_.Listen(s);
    Refresh();
}

void LoggerWindow::Refresh()
{
    const QString messages = follower_.LastMessages().join(QLatin1Char('\n'));
    if (Messages->toPlainText() != messages)
        Messages->setPlainText(messages);
    const qint64 bad = follower_.Malformed();
    MalformedLabel->setText(bad == 0 ? QString()
                                     : QStringLiteral("%1 malformed datagram%2 ignored").arg(bad).arg(bad == 1 ? "" : "s"));
    ActionLabel->setText(follower_.LastAction());
    const QString problems = follower_.ListenProblems();
    StatusLabel->setText(problems.isEmpty() ? follower_.StatusLine() : problems);
}

void LoggerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
    clock_.start();
}

void LoggerWindow::hideEvent(QHideEvent* event)
{
    clock_.stop();
    QWidget::hideEvent(event);
}

}  // namespace logger
