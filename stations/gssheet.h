#pragma once
// The station database window.
#include <QWidget>

class Tgridspreadsheet : public QWidget {
    Q_OBJECT

public:
    explicit Tgridspreadsheet(QWidget* parent = nullptr);
};

extern Tgridspreadsheet* gridspreadsheet;
