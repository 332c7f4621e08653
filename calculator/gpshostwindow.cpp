#include "calculator/gpshostwindow.h"

#include "calculator/DConfig.h"
#include "calculator/loggerhost.h"
#include "calculator/yuqbd2.h"
#include "logger/follower.h"
#include "platform/boxtext.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"
#include "rover/rovermatrix.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

#include <exception>

namespace calculator {

GpsHostWindow::GpsHostWindow(TForm1& form) : form_(form)
{
    // A waiting position goes in once the editing ends: a calculation or
    // Escape in the calculator, or the matrix's editor closing (after the
    // view has left its editing state, hence queued).
    const auto later = [this] { QTimer::singleShot(0, this, [this] { ApplyWaiting(); }); };
    connect(&form_, &TForm1::pointsReleased, this, later);
    connect(form_.StringGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, later);
}

QString GpsHostWindow::Editing() const
{
    if (form_.StringGrid1->Editing())
        return QStringLiteral("a cell of the rover matrix");
    // A from-point the user holds waits for their Enter or Escape. While the
    // matrix covers the boxes nobody can press those: the matrix's row then
    // takes the position, and the boxes keep the user's text (Apply).
    if (form_.Points().HeldByUser(End::From) && !form_.Rover().Shown())
        return form_.ItemIndex() == 1 ? QStringLiteral("the from-grid box")
                                      : QStringLiteral("the from latitude and longitude boxes");
    return QString();
}

QString GpsHostWindow::FollowTo(const gps::Position& position)
{
    const QString editing = Editing();
    if (!editing.isEmpty()) {
        waiting_ = position;
        return QStringLiteral("%1 waits while you edit %2").arg(position.locator, editing);
    }
    waiting_.reset();
    Apply(position);
    return QString();
}

void GpsHostWindow::SetAppliedHandler(std::function<void(const QString&)> handler) { applied_ = std::move(handler); }

void GpsHostWindow::ApplyWaiting()
{
    if (!waiting_ || !Editing().isEmpty())
        return;
    const gps::Position position = *waiting_;
    waiting_.reset();
    // Following may have been turned off meanwhile.
    if (!gps::Instance() || !gps::Instance()->Following())
        return;
    QString error;
    try {
        Apply(position);
    } catch (const std::exception& e) {
        error = platform::ErrorText(e);
    }
    if (applied_)
        applied_(error);
}

void GpsHostWindow::Apply(const gps::Position& position)
{
    rover::RoverMatrix& rover = form_.Rover();
    platform::StringGrid* grid = form_.StringGrid1;
    const bool moved = grid->Cells(0, 1).toUpper() != position.locator;
    grid->SetCells(0, 1, position.locator);
    // Hiding the matrix puts back the from-grid it saved when it was shown:
    // that is now the position, unless the user holds the from-point.
    const bool held = form_.Points().HeldByUser(End::From);
    if (rover.Shown() && !held)
        rover.SavedFromGrid = position.locator;

    // The row's calculation runs through the calculator's boxes: the
    // position goes into the from-boxes afterwards, and the to-boxes get back
    // what they held, also when that calculation fails.
    std::exception_ptr failure;
    if (moved && rover.Shown() && rover.Computed()) {
        const QString to[] = {form_.Edit6->text(), form_.Edit3->text(), form_.Edit4->text()};
        try {
            rover.ComputeRow(1);
        } catch (...) {
            failure = std::current_exception();
        }
        form_.Edit6->setText(to[0]);
        platform::ShowBoxText(form_.Edit3, to[1]);
        platform::ShowBoxText(form_.Edit4, to[2]);
    }
    // A held from-point keeps the user's text (it comes back when the matrix hides).
    if (!held)
        form_.ProposePoint(End::From, PointSource::Gps, position.locator, position.latitudeText, position.longitudeText);
    if (failure)
        std::rethrow_exception(failure);
}

void GpsHostWindow::SetHome(const gps::Position& position)
{
    if (!ConfigForm1)
        return;
    platform::ShowBoxText(ConfigForm1->Edit2, position.latitudeText);
    platform::ShowBoxText(ConfigForm1->Edit3, position.longitudeText);
    platform::ShowBoxText(ConfigForm1->Edit4, position.locator);
    ConfigForm1->Label2->setText(ConfigForm1->Edit4->text());
}

QMenuBar* GpsHostWindow::CalculatorMenus() { return form_.menuBar(); }

QMenuBar* GpsHostWindow::HomeMenus() { return ConfigForm1 ? ConfigForm1->menuBar() : nullptr; }



QString GpsHostWindow::SendGrid(const QString& subsquare)
{
    const QStringList ids = form_.Logger().Follower().SendLocation(subsquare);
    return ids.isEmpty() ? QString() : QStringLiteral("%1 sent to %2").arg(subsquare, ids.join(QStringLiteral(", ")));
}

void GpsHostWindow::SetLoggedContactHandler(
    std::function<void(const QString& call, const QString& grid, const QString& band)> handler)
{
    QObject::disconnect(contacts_);
    if (handler)
        contacts_ = connect(&form_.Logger().Follower(), &logger::Follower::ContactLogged, this, std::move(handler));
}

}  // namespace calculator
