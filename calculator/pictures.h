#pragma once
// The pictures compiled into the program: the sub-square diagram, the banner
// and the program's icon.
#include <QIcon>
#include <QImage>

namespace calculator {

QImage SubGridDiagram();  // 570 x 415
QImage Banner();          // 210 x 49
QIcon ProgramIcon();

}  // namespace calculator
