#include "platform/dragstart.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    QEvent::Type type;
    QPoint at;
    Qt::MouseButton button;  // of a press or release
    Qt::MouseButtons held;   // during a move
};

// Replays mouse events on a handle and counts the drags it begins. The source
// function returns null, so no drag loop actually runs.
int DragsBegun(const std::vector<Step>& steps)
{
    QWidget handle;
    int begun = 0;
    platform::DragStarter::Attach(&handle, [&begun]() -> QWidget* {
        ++begun;
        return nullptr;
    });
    for (const Step& s : steps) {
        const QPointF at(s.at);
        const Qt::MouseButton button = s.type == QEvent::MouseMove ? Qt::NoButton : s.button;
        Qt::MouseButtons buttons = s.held;
        if (s.type == QEvent::MouseButtonPress)
            buttons |= s.button;
        QMouseEvent event(s.type, at, at, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&handle, &event);
    }
    return begun;
}

TEST(DragStarter, BeginsAfterFivePixelsWithTheLeftButtonHeld)
{
    const auto press = [](Qt::MouseButton b) { return Step{QEvent::MouseButtonPress, {10, 10}, b, Qt::NoButton}; };
    const auto move = [](int dx, int dy, Qt::MouseButtons held = Qt::LeftButton) {
        return Step{QEvent::MouseMove, {10 + dx, 10 + dy}, Qt::NoButton, held};
    };
    const auto release = [](Qt::MouseButton b) { return Step{QEvent::MouseButtonRelease, {10, 10}, b, Qt::NoButton}; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int drags;
    };
    const Case cases[] = {
        {"four pixels", {press(Qt::LeftButton), move(4, 0), move(0, -4), move(-4, 4)}, 0},
        // Each direction on its own counts, not the sum of both.
        {"3 and 4 pixels", {press(Qt::LeftButton), move(3, 4)}, 0},
        {"five pixels right", {press(Qt::LeftButton), move(5, 0)}, 1},
        {"five pixels up", {press(Qt::LeftButton), move(2, -5)}, 1},
        {"once per press", {press(Qt::LeftButton), move(6, 0), move(12, 0), move(20, 0)}, 1},
        {"each press", {press(Qt::LeftButton), move(6, 0), press(Qt::LeftButton), move(-6, 0)}, 2},
        {"right button", {press(Qt::RightButton), move(10, 0, Qt::RightButton)}, 0},
        {"middle button", {press(Qt::MiddleButton), move(10, 0, Qt::MiddleButton)}, 0},
        {"released first", {press(Qt::LeftButton), release(Qt::LeftButton), move(10, 0)}, 0},
        {"no button", {move(10, 0, Qt::NoButton)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragsBegun(c.steps), c.drags) << c.name;
}

}  // namespace
