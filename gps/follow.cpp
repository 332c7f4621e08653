#include "gps/follow.h"

#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "gps/tracker.h"
#include "platform/stringgrid.h"
#include "rover/rovermatrix.h"

#include <exception>

namespace gps {

void FollowTo(TForm1& form, const Position& position)
{
    rover::RoverMatrix& rover = form.Rover();
    platform::StringGrid* grid = form.StringGrid1;
    const bool moved = grid->Cells(0, 1).toUpper() != position.locator;
    grid->SetCells(0, 1, position.locator);
    // Hiding the matrix puts back the from-grid it saved when it was shown:
    // that is now the position.
    if (rover.Shown())
        rover.SavedFromGrid = position.locator;

    // The row's calculation leaves the decoded centres of its last pair in
    // the coordinate boxes: the position goes into them afterwards, also
    // when that calculation fails.
    std::exception_ptr failure;
    if (moved && rover.Shown() && rover.Computed()) {
        try {
            rover.ComputeRow(1);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    form.Edit5->setText(position.locator);
    form.Edit1->setText(position.latitudeText);
    form.Edit2->setText(position.longitudeText);
    if (failure)
        std::rethrow_exception(failure);
}

void SetHome(TConfigForm1& config, const Position& position)
{
    config.Edit2->setText(position.latitudeText);
    config.Edit3->setText(position.longitudeText);
    config.Edit4->setText(position.locator);
    config.Label2->setText(config.Edit4->text());
}

}  // namespace gps
