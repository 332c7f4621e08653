#pragma once
// The converter window: D/M/S and decimal degrees, and a map position to a locator.
// Its decimal latitude (Label15), decimal longitude (Label16) and locator (Edit8)
// are what the calculator's drop targets take.
#include "ui_convertdegrees.h"

#include <QWidget>

class TConvertDMS : public QWidget, public Ui::TConvertDMS {
    Q_OBJECT

public:
    explicit TConvertDMS(QWidget* parent = nullptr);
};

extern TConvertDMS* ConvertDMS;
