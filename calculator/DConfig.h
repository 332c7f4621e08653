#pragma once
// The home-station window: call sign, latitude, longitude and the home grid.
// Its grid display Label2 is the program's home grid.
#include "platform/wholefile.h"
#include "ui_DConfig.h"

#include <QMainWindow>

#include <array>

class TConfigForm1 : public QMainWindow, public Ui::TConfigForm1 {
    Q_OBJECT

public:
    explicit TConfigForm1(QWidget* parent = nullptr);

    void FormCreate();
    // Computes the grid from the latitude and longitude; a box that holds no
    // number, or a latitude off the globe, is refused naming the box.
    void Button1Click();
    // Hands the four values to the main window, then writes "bd.cfg". When
    // the file changed on disk since it was read or written, asks first
    // (overwrite, load it as it is now, cancel). Raises,
    // and the window stays open, when a position box holds a value Save would
    // refuse (an empty box is no position and passes) or the file cannot be
    // written; a refused value reaches neither the main window nor the file.
    void FormClose();
    void ModifyConfigurationFile1Click();

    // The boxes hold what "bd.cfg" does not (typed, or a grid from Save, not
    // yet written by closing the window).
    bool Unsaved() const;
    // Asks whether to write the unsaved values before `before` ("the program
    // ends"): true to go on (written, or discarded), false to cancel.
    bool ConfirmDiscard(const QString& before);

signals:
    // The user changed the home station: a grid computed by Save, or the
    // values handed over and written by closing the window.
    void homeChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QString, 4> Texts() const;
    std::array<QString, 4> written_;  // the texts of "bd.cfg" as read or last written
    void SetGrid(const QString& grid);
    // The boxes from "bd.cfg" as it is on disk.
    void ShowConfigFile();
    double Latitude() const;
    double Longitude() const;

    platform::FileStamp fileStamp_;  // what "bd.cfg" held when last read or written
};

extern TConfigForm1* ConfigForm1;
