#pragma once
// The "Maidenhead Sub-Grids" window: the sub-square diagram and a text on the
// precision of distances between 6-character grids. Created hidden at start-up
// and only ever hidden again, so text typed into the memo lasts for the run.
#include "ui_PicGrid.h"

#include <QWidget>

class TGridPic : public QWidget, public Ui::TGridPic {
    Q_OBJECT

public:
    explicit TGridPic(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click();
};

extern TGridPic* GridPic;
