#pragma once
// Small helpers of the logger tests: a free loopback UDP port, and waiting
// for a condition while the event loop runs.
#include <QElapsedTimer>
#include <QTest>
#include <QUdpSocket>

#include <functional>

inline quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(10);
    }
    return true;
}
