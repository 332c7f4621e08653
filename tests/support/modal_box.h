#pragma once
// Watches for the real modal message box while a handler runs, records what it
// shows and presses its OK button, so the handler returns as after a click.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    bool modal = false;
    int buttons = 0;
    QMessageBox::StandardButtons standardButtons;
    bool labelWraps = false;
    int labelWidth = 0;
    int unwrappedTextWidth = 0;  // of the longest line, in the label's font
    QRect geometry;
    QRect screen;
};

// Runs `action`; the first modal message box that appears is recorded and
// closed with its OK button (or escaped, if it has none).
inline SeenBox RunAndCloseBox(const std::function<void()>& action)
{
    SeenBox seen;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (clock.elapsed() > 10000)
                poll.stop();  // no box: let the test fail on `seen`
            return;
        }
        poll.stop();
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.modal = box->isModal();
        seen.buttons = box->buttons().size();
        seen.standardButtons = box->standardButtons();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelWraps = label->wordWrap();
            seen.labelWidth = label->width();
            for (const QString& line : box->text().split(QLatin1Char('\n')))
                seen.unwrappedTextWidth = qMax(seen.unwrappedTextWidth, label->fontMetrics().horizontalAdvance(line));
        }
        seen.geometry = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}
