#include "calculator/helptexts.h"

namespace calculator {

const char* const kGridToGridHelp =
    "Enter 6 or 4 character locators in both the origin and destination boxes and  press Calculate.  "
    "With 4 character grids, the grid center, i.e. the 5/6th characters , is assumed to be LL and "
    "is the QTH used for the calculation.";

const char* const kLatLongHelp =
    "Enter Latitude/Longitude as decimal degrees (minutes/seconds as a decimal).  Lat. is + North "
    "and - South of equator.  West longitude from 0 to 180 are negative. The entries should include "
    "a decimal point, i.e. 30.  not 30";

const char* const kMagneticVariationHelp =
    "Calculated azimuths/bearings are based on true North.  Be sure to compensate for magnetic "
    "variation when positioning antennas using magnetic compasses.";

const char* const kRoverMatrixHelp =
    "Enter grids of interest in the first column.  Remember to include your current grid in the "
    "first row.  Click the Calculate button to create the FROM / TO table.";

const char* const kRoverStationHelp =
    "Enter grid in the first column, call in second, name in third. Az/distance is calculated from "
    "your grid when you Click the Calculate button.";

const char* const kAccuracyNotice =
    "Distances derived using grids are calculated from the center of the 5th and 6th characters "
    "subgrid, not the stations exact QTH and are not precise.  5th characters represent 5 min. of "
    "long.(~8km),6th characters, 2.5 min. of lat.(4.5km)";

const char* const kPrecisionNotice =
    "Using oblate Earth geometry in the algorithm results in a precision of about 0.3% with "
    "latitude/longitude coordinates, signifantly less using grid-grid coordinates. A geoid Earth "
    "model would result in further precision.";
const char* const kAboutText =
    "                            YUQ Bearing/Distance    Version 1.03\n"
    "Based on algorithms developed by P.D. Thomas, 1970, for an oblate Earth.\n"
    "             Bearing and distance for VHF/UHF contest and rover work";

QStringList SubGridNotes()
{
    return {
        QStringLiteral("Accuracy of Calculations"),
        QStringLiteral(""),
        QStringLiteral("When precise latitude/longjitude coordinates are used to calculate distances between two stations, this program "),
        QStringLiteral("is extremely accurate.  However, when calculating distances between two grids six character grids, precision "),
        QStringLiteral("must be considered."),
        QStringLiteral(""),
        QStringLiteral("Dimensions of a four character grid (EM13 for example) are approximately 116 miles east to west and 69 miles "),
        QStringLiteral("north to south at about 30 degrees latitude.  Consider also that while the grids are frequently drawn as "),
        QStringLiteral("rectangles, there shape is actually a parallellogram.  In the case of the northern hemisphere, the grids lower "),
        QStringLiteral("bounding latitude dimension is slightly longer to the corresponding upper latitude bound.  This is because the "),
        QStringLiteral("corresponding lines of longitude converge at the pole."),
        QStringLiteral(""),
        QStringLiteral("The example above represents EM13.  The interior grids represent the six character grid (for example, EM13NA, "),
        QStringLiteral("EM13NB, and so on).  These sub-grids have dimensions of about 4.8 miles by 2.9 miles (corresonding to their "),
        QStringLiteral("dimensions of 5 min longitude by 2.5 minutes latitude).  Of course, the farther north one proceeds, the grids get "),
        QStringLiteral("narrower."),
        QStringLiteral(""),
        QStringLiteral("To make the program work, calculations are made based on the precision of the data.  Although one may "),
        QStringLiteral("accurately know one's latitude and longitude, converting those coordinates into a six character grid results in a "),
        QStringLiteral("reduction in precision.  Why?  A location indicated by latitude/longitude that is near the edge of the grid is "),
        QStringLiteral("converted to a location in the center of the sub-grid.  The subgrid has an equal number of cells (24) so there is "),
        QStringLiteral("no 'center' subgrid. Therefore calculations need to be made from the dividing line between the L and K grids, "),
        QStringLiteral("however, locations are reported as the entire subgrid so calculators assume the 'center' is either in the K or L "),
        QStringLiteral("subgrid. "),
        QStringLiteral(""),
        QStringLiteral("Since calculations of distance are made from the center of the grids and since almost all station locations will not "),
        QStringLiteral("be in the center of the grid, calculations of distance may be off by as much as the diagonal of the grid.  In the "),
        QStringLiteral("case of subgrids at 30 degrees latitude, about 5 miles. This is the extreme case where one station might be at "),
        QStringLiteral("the SW corner of the six-character grid and the other at the NW.  Strange, but precision of the distance "),
        QStringLiteral("calculation actually increases with greater separation between the locations."),
        QStringLiteral(""),
        QStringLiteral("If two stations are within the same subgrid, the distance between the stations can not be determined using six "),
        QStringLiteral("character grids but it can using latitude/longitude coordinates."),
        QStringLiteral(""),
    };
}

}  // namespace calculator
