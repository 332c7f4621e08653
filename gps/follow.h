#pragma once
// What a GPS position changes in the other windows.
class TForm1;
class TConfigForm1;

namespace gps {

struct Position;

// The calculator's from-grid box and from latitude/longitude boxes take the
// position, and the rover matrix's first FROM row its locator. When that
// locator changed while the matrix is shown and was calculated, the first
// row is calculated again (the only calculation that runs by itself).
// Raises what that calculation raises; the boxes are filled all the same.
void FollowTo(TForm1& form, const Position& position);

// The home-station window's latitude, longitude and grid take the position;
// as after its own "Save", the user still closes the window to keep them.
void SetHome(TConfigForm1& config, const Position& position);

}  // namespace gps
