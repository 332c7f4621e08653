#pragma once
// What a GPS position may change in the rest of the program: the calculator's
// from-point and the home station, and the menus the GPS entries live in. The
// GPS window sees nothing else of the other windows; the calculator
// implements this.
#include <QString>

#include <functional>

class QMenuBar;

namespace gps {

struct Position;

class GpsHost {
public:
    virtual ~GpsHost() = default;

    // "Follow GPS": the calculator's from-grid and from latitude/longitude
    // boxes and the rover matrix's first FROM row take the position (the
    // first row is calculated again when it moved and the matrix is shown and
    // calculated). While the user types in one of those boxes or has a cell
    // of the matrix open for editing, nothing is touched: the position waits
    // and is applied when the editing ends. Gives the note to show meanwhile
    // ("held while you edit ..."), empty once applied. Raises what the row's
    // calculation raises; the boxes are filled all the same.
    virtual QString FollowTo(const Position& position) = 0;
    // Called with every outcome of a waiting position once it was applied:
    // an empty text when all went well, else the error of the row's calculation.
    virtual void SetAppliedHandler(std::function<void(const QString& error)> handler) = 0;

    // "Set home from GPS": the home-station window's latitude, longitude and
    // grid take the position; as after its own "Save", the user still closes
    // the window to keep them.
    virtual void SetHome(const Position& position) = 0;

    // The car entered a new sub-square, or following started: the programs
    // that send our grid (WSJT-X through the logger link) are told. Gives what
    // was done ("sent EM23AB to WSJT-X"), or empty.
    virtual QString SendGrid(const QString& subsquare) { (void)subsquare; return QString(); }
    // Contacts the logger link sees logged, for the record of the drive.
    virtual void SetLoggedContactHandler(
        std::function<void(const QString& call, const QString& grid, const QString& band)> handler)
    {
        (void)handler;
    }

    // Where the GPS entries go; null when that window does not exist.
    virtual QMenuBar* CalculatorMenus() = 0;
    virtual QMenuBar* HomeMenus() = 0;
};

}  // namespace gps
