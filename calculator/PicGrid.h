#pragma once
// The "Maidenhead Sub-Grids" window.
#include <QWidget>

class TGridPic : public QWidget {
    Q_OBJECT

public:
    explicit TGridPic(QWidget* parent = nullptr);
};

extern TGridPic* GridPic;
