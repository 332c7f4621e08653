#pragma once
// The home-station window: call sign, latitude, longitude and the home grid.
#include <QWidget>

class TConfigForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TConfigForm1(QWidget* parent = nullptr);
    void FormCreate();
};

extern TConfigForm1* ConfigForm1;
