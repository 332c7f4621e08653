#pragma once
// The home-station window: call sign, latitude, longitude and the home grid.
// Its grid display Label2 is the program's home grid.
#include "ui_DConfig.h"

#include <QMainWindow>

class TConfigForm1 : public QMainWindow, public Ui::TConfigForm1 {
    Q_OBJECT

public:
    explicit TConfigForm1(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click();
    // Hands the four values to the main window, then writes "bd.cfg". Raises
    // when the file cannot be written; the window then stays open.
    void FormClose();
    void ModifyConfigurationFile1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetGrid(const QString& grid);
};

extern TConfigForm1* ConfigForm1;
