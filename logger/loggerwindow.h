#pragma once
// The "Logger" window: where to listen (kept in the settings file), the three
// switches of following, the last message seen from each source, the count of
// malformed datagrams, the last few actions with their times and a status
// line; its place on the screen is kept in the settings file. It only shows the Follower's state
// and passes the user's choices to it.
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace logger {

class Follower;

class LoggerWindow : public QWidget {
    Q_OBJECT

public:
    explicit LoggerWindow(Follower& follower, QWidget* parent = nullptr);
    ~LoggerWindow() override;

    // "Listen": the settings in the boxes applied and saved.
    void ListenClick();
    // Brings the shown texts up to date.
    void Refresh();

    QSpinBox* WsjtxPort = nullptr;
    QLineEdit* MulticastGroup = nullptr;
    QLineEdit* Interface = nullptr;
    QLineEdit* ForwardTo = nullptr;
    QSpinBox* XmlPort = nullptr;
    QSpinBox* RotorPort = nullptr;
    QSpinBox* RotorAnswerPort = nullptr;
    QPushButton* ListenButton = nullptr;
    QCheckBox* FollowBox = nullptr;
    QCheckBox* TurnBox = nullptr;
    QCheckBox* AddBox = nullptr;
    QPlainTextEdit* Messages = nullptr;
    QLabel* MalformedLabel = nullptr;
    QLabel* ActionLabel = nullptr;
    QLabel* StatusLabel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowSettings();
    void SaveGeometry() const;
    Follower& follower_;
    QTimer clock_;  // the "s ago" texts age while the window is shown
};

}  // namespace logger
