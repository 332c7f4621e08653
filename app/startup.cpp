#include "app/startup.h"

#include "calculator/DConfig.h"
#include "calculator/PicGrid.h"
#include "calculator/pictures.h"
#include "calculator/yuqbd2.h"
#include "convert/convertdegrees.h"
#include "rotator/rotator.h"
#include "rotator/rotatorwindow.h"
#include "appearance/appearance.h"
#include "gps/gpsform.h"
#include "platform/accessible.h"
#include "platform/windowkeys.h"
#include "stations/gssheet.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QTimer>

#include <vector>

namespace app {

void SetUpApplication(QApplication& application)
{
    // The title "Bearing/Distance" captions every message box (platform::ApplicationTitle);
    // the application name stays free of slashes, since Qt builds temporary paths from it.
    application.setApplicationName(QStringLiteral("bdyuq"));
    // The desktop entry's icon; window managers also show it on every window.
    application.setWindowIcon(calculator::ProgramIcon());
    application.setDesktopFileName(QStringLiteral("bdyuq"));
    // The windows are laid out for "MS Sans Serif"; Liberation Sans has close metrics.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
}

void CreateMainForms()
{
    platform::InstallWindowRoles();
    Form1 = new TForm1;
}

namespace {

// The texts a screen reader is told of when they change: results, the
// status lines, and what the windows show of the home station.
void AnnounceLiveTexts()
{
    std::vector<QLabel*> labels = {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label5, Form1->Label10,
                                   ConfigForm1->Label2, ConvertDMS->Label1, ConvertDMS->Label7,
                                   ConvertDMS->Label15, ConvertDMS->Label16, GpsForm->Label3};
    if (rotator::RotatorWindow* r = rotator::Window())
        labels.insert(labels.end(), {r->HeadingLabel, r->TargetLabel, r->ConnectionLabel, r->StatusLabel});
    for (QLabel* label : labels)
        platform::AnnounceChanges(label);
}

void CreateOtherForms()
{
    ConfigForm1 = new TConfigForm1;
    ConvertDMS = new TConvertDMS;
    gridspreadsheet = new Tgridspreadsheet;
    GridPic = new TGridPic;
    rotator::CreateWindow();
    // Last: it adds its entries to the calculator's and the home-station window's menus.
    GpsForm = new TGpsForm(&Form1->GpsHost());
    // The colours and the size join the calculator's View menu.
    appearance::AddViewMenu(Form1->menuBar());
    // Escape, F10, Enter on buttons and Ctrl+Tab out of tables, alike in every window.
    platform::InstallWindowKeys(Form1);
    AnnounceLiveTexts();
    appearance::Restore();
}

// Builds the other windows after the calculator's first paint, or after a
// second should it never paint (started minimised, say).
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint() : QObject(Form1)
    {
        Form1->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { Create(); });
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { Create(); });
        return false;
    }

private:
    void Create()
    {
        Form1->removeEventFilter(this);
        deleteLater();
        if (!ConfigForm1)
            CreateOtherForms();
    }
};
}  // namespace

void CreateForms()
{
    CreateMainForms();
    CreateOtherForms();
}

void CreateOtherFormsOnceShown() { new AfterFirstPaint; }

void DestroyForms()
{
    platform::RemoveWindowKeys();
    delete GpsForm;
    GpsForm = nullptr;
    rotator::DestroyWindow();
    delete GridPic;
    GridPic = nullptr;
    delete gridspreadsheet;
    gridspreadsheet = nullptr;
    delete ConvertDMS;
    ConvertDMS = nullptr;
    delete ConfigForm1;
    ConfigForm1 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

}  // namespace app
