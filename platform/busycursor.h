#pragma once
// The wait cursor for the length of an operation that can take more than a
// moment (loading, saving or sorting a large table); restored however the
// operation ends.
#include <QApplication>
#include <QCursor>

namespace platform {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace platform
