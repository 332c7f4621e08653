#pragma once
// The calculator window and the program's calculation service: other windows
// write two locators into Edit5/Edit6, run Button7Click and read the labels.
// Image2 holds the banner; the rover matrix covers its place, so it hides and
// shows it with Image2->setVisible().
#include "calculator/currentresult.h"
#include "calculator/points.h"
#include "geo/geodesy.h"
#include "ui_yuqbd2.h"

#include <QMainWindow>
#include <QPalette>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QDropEvent;

// "Calculate G-G" with a box that holds no usable locator; what() names the
// box's text. Raised before anything is computed or changed, so the station
// table and the rover matrix can mark their row or cell and go on.
class InvalidGridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
namespace gps {
class GpsHost;
}
namespace calculator {
class LoggerLink;
}  // namespace calculator
namespace map {
class MapHost;
class MapWindow;
}  // namespace map

namespace rover {
class MatrixWindow;
class RoverMatrix;
}  // namespace rover

class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormDestroy();
    void RadioGroup1Click();
    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void ConfigureQTH1Click();
    void Convert2Click();

    // Enter in an input box: the calculation of the current mode, as a click
    // on its button would run it.
    void CalculateCurrentMode();

    // "Copy result": one tab-separated line (from-locator, to-locator, azimuth,
    // reciprocal, km and miles as shown) on the clipboard, calculated first as
    // Enter would when there is no current result.
    QAction* CopyResult1 = nullptr;
    void CopyResult1Click();
    QString ResultLine() const;

    // False while the labels show a stale result (greyed, as the previous
    // calculation's): after an error, or once the boxes changed.
    bool ResultsCurrent() const { return resultsCurrent_; }

    // Who set the two points, and whether the user holds them (calculator/points.h).
    const calculator::Points& Points() const { return points_; }
    // An outside source proposes a point: the locator box and the latitude
    // and longitude boxes of that end take the texts given (one not given
    // leaves its box alone). False, with nothing written, while the user holds the point.
    bool ProposePoint(calculator::End end, calculator::PointSource source, const std::optional<QString>& locator,
                      const std::optional<QString>& latitude = std::nullopt,
                      const std::optional<QString>& longitude = std::nullopt);
    // Enter, a calculation the user asked for, or Escape: the points are nobody's.
    void ReleasePoints();

    // The last successful calculation; the result labels are made from it.
    calculator::CurrentResult& Results() { return results_; }
    const calculator::CurrentResult& Results() const { return results_; }
    // Calculates the current mode as Enter does (an error shows in its box);
    // true when that left a current result.
    bool CalculateAsEnter();
    // A current result: a stale one is calculated again from the boxes first.
    // False (with the error shown) when there is none to be had.
    bool EnsureCurrentResult();
    // Turns the antenna to the current result (see EnsureCurrentResult).
    // The long path: the short path's azimuth + 180°.
    void TurnAntennaToResult(bool longPath = false);

    // "Help" and "About": notices, and the sub-grid window.
    void GridtoGrid1Click();
    void LatLong1Click();
    void MagneticVariation1Click();
    void Spreadsheet1Click();
    void RoverStationSS1Click();
    void SubGrids1Click();
    void Program1Click();
    void Accurracy1Click();
    void Precision1Click();

    // The rover matrix (rover/rovermatrix.h) and the printing of tables.
    void RoverSpreadsheet1Click();  // show or hide the matrix
    void Button10Click();           // "Hide Rover Sheet"
    void Button3Click();            // "Calculate "
    bool StringGrid1DragOver(QObject* source);
    void StringGrid1DragDrop(QObject* source, const QPoint& at);  // at: in the grid
    void RoverStationSpreadsheet1Click();
    void Button9Click();            // "Print"
    rover::RoverMatrix& Rover() { return *rover_; }

    // The rotator: its window, and the antenna turned to the azimuth just
    // calculated (or to the rover matrix's current cell while it has the focus).
    void Rotator1Click();
    void Turnantenna1Click();
    void Turnantennalongpath1Click();
    // "Map": the great-circle map, made on first use and centred on the home grid.
    void Map1Click();
    // Centres the map on the GPS position while "Follow GPS" is on, else on the home grid.
    void CentreMap();
    map::MapWindow* Map() const { return map_.get(); }
    map::MapHost& MapHost() { return *mapHost_; }
    // What a GPS position may change here (the GPS window's host).
    gps::GpsHost& GpsHost() { return *gpsHost_; }
    // "Logger": the Logger window and "Follow logger" (calculator/loggerhost.h).
    calculator::LoggerLink& Logger() { return *logger_; }

    // Drop targets: accept a drag whose source is an edit box; a drop copies a
    // text of the converter window, whatever was dragged.
    static bool EditDragOver(QObject* source);
    void Edit3DragDrop(QObject* source);
    void Edit4DragDrop(QObject* source);
    void Edit6DragDrop(QObject* source);

    int ItemIndex() const;          // of RadioGroup1
    void SetItemIndex(int index);   // as the user's choice would

    double SemiMajorAxis = 0;
    double SemiMinorAxis = 0;

    // Outer width of the window, frame included; kept across window-manager framing.
    void SetOuterWidth(int width);

signals:
    // The user's hold on the points ended (a calculation, Escape): a waiting proposal may go in.
    void pointsReleased();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The box's locator as BoxLocator takes it; InvalidGridError when it holds none.
    std::string UsableLocator(const QLineEdit* gridBox) const;
    class OldResultsOnError;
    std::array<QLabel*, 4> ResultLabels() const { return {Label1, Label2, Label3, Label5}; }
    void SetResultsCurrent(bool current);
    void ShowResult();
    void ResultContextMenu(QLabel* label, const QPoint& at);
    void PlaceSubGridWindow();
    void DecodeGrid(QLineEdit* gridBox, QLineEdit* latitudeBox, QLineEdit* longitudeBox);
    // A latitude box's number; a latitude off the globe is refused with a message naming the box.
    static double ParseLatitude(const QLineEdit* box, const QString& boxName);
    bool HandleDrop(QLineEdit* target, QEvent* event);
    // A point's three boxes, and the point one of the six boxes belongs to.
    struct PointBoxes {
        QLineEdit *grid, *latitude, *longitude;
    };
    PointBoxes BoxesOf(calculator::End end) const
    {
        return end == calculator::End::From ? PointBoxes{Edit5, Edit1, Edit2} : PointBoxes{Edit6, Edit3, Edit4};
    }
    calculator::End EndOf(const QLineEdit* box) const
    {
        return box == Edit6 || box == Edit3 || box == Edit4 ? calculator::End::To : calculator::End::From;
    }

    calculator::Points points_;
    bool resultsCurrent_ = true;
    calculator::CurrentResult results_;
    std::array<QPalette, 4> resultPalettes_;  // of Label1, Label2, Label3, Label5 as designed
    std::array<Qt::FocusPolicy, 4> resultFocus_{};  // the same labels' focus as designed
    bool subGridsPlaced_ = false;
    std::unique_ptr<rover::MatrixWindow> roverWindow_;
    std::unique_ptr<rover::RoverMatrix> rover_;
    std::unique_ptr<map::MapHost> mapHost_;
    std::unique_ptr<gps::GpsHost> gpsHost_;
    std::unique_ptr<map::MapWindow> map_;
    std::unique_ptr<calculator::LoggerLink> logger_;
};

extern TForm1* Form1;
