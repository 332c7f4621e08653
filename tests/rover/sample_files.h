#pragma once
// The files the printing tests start the program with, beside the home
// station's kHomeConfig (support/forms_fixture.h).
#include <QByteArray>

// Three stations, 4 columns by 4 rows, column by column.
inline const QByteArray kStations = "4\r\n4\r\n"
                                    "GRID\r\nFN20XR\r\nEM13KF\r\nDM79LR\r\n"
                                    "CALL\r\nW2XR\r\nK5KF\r\nN0LR\r\n"
                                    "NAME\r\nXavier\r\nKay\r\nLars\r\n"
                                    "Distance / Azimuth\r\n\r\n\r\n\r\n";
