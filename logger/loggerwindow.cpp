#include "logger/loggerwindow.h"

#include "logger/follower.h"
#include "platform/settings.h"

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
constexpr int kActionLines = 5;  // the last actions shown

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
    Interface = new QLineEdit(listen);
    Interface->setPlaceholderText(QStringLiteral("the loopback, 127.0.0.1"));
    Interface->setToolTip(QStringLiteral("A network interface by name (such as eth0) to listen on instead of the "
                                         "loopback: for a logger on another machine"));
    ForwardTo = new QLineEdit(listen);
    ForwardTo->setPlaceholderText(QStringLiteral("e.g. 2238, 2239"));
    ForwardTo->setToolTip(QStringLiteral("Local ports each WSJT-X datagram is re-sent to, unchanged; "
                                         "their answers go back to WSJT-X"));
    XmlPort = PortBox(listen);
    RotorPort = PortBox(listen);
    RotorAnswerPort = PortBox(listen);
    // Each box with its Alt letter on its label.
    form->addRow(QStringLiteral("WSJT-X &port:"), WsjtxPort);
    form->addRow(QStringLiteral("&Multicast group:"), MulticastGroup);
    form->addRow(QStringLiteral("&Interface:"), Interface);
    form->addRow(QStringLiteral("F&orward to ports:"), ForwardTo);
    form->addRow(QStringLiteral("Contest logger &XML port:"), XmlPort);
    form->addRow(QStringLiteral("&Rotator packets port:"), RotorPort);
    form->addRow(QStringLiteral("Rotator a&nswer port:"), RotorAnswerPort);
    ListenButton = new QPushButton(QStringLiteral("&Listen"), listen);
    form->addRow(QString(), ListenButton);
    layout->addWidget(listen);

    FollowBox = new QCheckBox(QStringLiteral("&Follow logger"), this);
    TurnBox = new QCheckBox(QStringLiteral("&Turn with the logger"), this);
    AddBox = new QCheckBox(QStringLiteral("&Add logged contacts to the table"), this);
    for (QCheckBox* box : {FollowBox, TurnBox, AddBox})
        layout->addWidget(box);

    Messages = new QPlainTextEdit(this);
    Messages->setReadOnly(true);
    Messages->setMaximumBlockCount(100);
    Messages->setMinimumSize(420, 90);
    Messages->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* messagesLabel = new QLabel(QStringLiteral("Last m&essages:"), this);
    messagesLabel->setBuddy(Messages);
    layout->addWidget(messagesLabel);
    layout->addWidget(Messages);
    MalformedLabel = new QLabel(this);
    ActionLabel = new QLabel(this);
    StatusLabel = new QLabel(this);
    StatusLabel->setFrameShape(QFrame::StyledPanel);
    // What these show comes (in part) from the network: it wraps inside
    // the window's width and never widens the window.
    for (QLabel* label : {MalformedLabel, ActionLabel, StatusLabel}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label);
    }
    ActionLabel->setMinimumHeight(ActionLabel->fontMetrics().lineSpacing() * kActionLines);
    ActionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* actionsLabel = new QLabel(QStringLiteral("Last actions (UTC):"), this);
    layout->insertWidget(layout->indexOf(ActionLabel), actionsLabel);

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
    const QByteArray geometry = platform::ProgramSettings().value(QStringLiteral("Logger/geometry")).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(sizeHint());
}

void LoggerWindow::ShowSettings()
{
    const ListenSettings& s = follower_.Settings();
    WsjtxPort->setValue(s.wsjtxPort);
    MulticastGroup->setText(s.multicastGroup);
    Interface->setText(s.interfaceName);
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
    s.interfaceName = Interface->text().trimmed();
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
    ActionLabel->setText(follower_.Actions().join(QLatin1Char('\n')));
    const QString problems = follower_.ListenProblems();
    StatusLabel->setText(problems.isEmpty() ? follower_.StatusLine() : problems);
}

void LoggerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
    clock_.start();
}

LoggerWindow::~LoggerWindow()
{
    if (isVisible())
        SaveGeometry();  // the program ends with the window open
}

void LoggerWindow::SaveGeometry() const
{
    platform::ProgramSettings().setValue(QStringLiteral("Logger/geometry"), saveGeometry());
}

void LoggerWindow::hideEvent(QHideEvent* event)
{
    clock_.stop();
    SaveGeometry();  // where the user put it, for the next start
    QWidget::hideEvent(event);
}

}  // namespace logger
