#include "contest/ui/contestview.h"

#include "contest/edipoints.h"
#include "contest/region1.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/wholefile.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace contest {

namespace {
const QString kKey = QStringLiteral("contest/showRegion1Points");
const QString kFolderKey = QStringLiteral("contest/ediFolder");
}  // namespace

PointsChoice& PointsChoice::Instance()
{
    static PointsChoice choice;
    return choice;
}

PointsChoice::PointsChoice() : SettingChoice(kKey) {}

QAction* NewPointsAction(QObject* parent)
{
    return PointsChoice::Instance().NewAction(
        QStringLiteral("Contest &points (IARU R1)"), QStringLiteral("ContestPoints1"),
        QStringLiteral("Show the IARU Region 1 contest points (the locators' centres on a sphere "
                       "of 111.2 km per degree, whole km + 1) beside the exact distance"),
        parent);
}

QAction* NewEdiCheckAction(QWidget* parent)
{
    auto* action = new QAction(QStringLiteral("Check contest points of an EDI &log..."), parent);
    action->setObjectName(QStringLiteral("CheckEdiPoints1"));
    QObject::connect(action, &QAction::triggered, parent, platform::Guarded([parent] {
                         const QString folder = platform::ProgramSettings().value(kFolderKey).toString();
                         const QString path = QFileDialog::getOpenFileName(
                             parent, QStringLiteral("Check the contest points of an EDI log"), folder,
                             QStringLiteral("EDI logs (*.edi);;All files (*)"));
                         if (path.isEmpty())
                             return;
                         platform::ProgramSettings().setValue(kFolderKey, QFileInfo(path).absolutePath());
                         QString report;
                         try {
                             report = EdiCheckReport(platform::ReadWholeFile(path));
                         } catch (const std::exception& e) {
                             throw std::runtime_error(
                                 (QFileInfo(path).fileName() + QStringLiteral(": ") + platform::ErrorText(e))
                                     .toStdString());
                         }
                         // The counts make the box's text, the differing lines its details.
                         const int counts = report.indexOf(QStringLiteral("\n\n"));
                         QMessageBox box(QMessageBox::Information, QStringLiteral("Contest points"),
                                         counts < 0 ? report : report.left(counts), QMessageBox::Ok, parent);
                         if (counts >= 0)
                             box.setDetailedText(report.mid(counts + 2));
                         box.exec();
                     }));
    return action;
}

QString PointsText(long points) { return QString::number(points) + QStringLiteral(" pts"); }

QString WithPoints(const QString& distance, const QString& azimuth, double lat1, double lon1, double lat2,
                   double lon2)
{
    if (!PointsShown())
        return distance + QStringLiteral("  ") + azimuth;
    const Region1Distance r1 = Region1Between(lat1, lon1, lat2, lon2);
    return distance + QStringLiteral(" ") + PointsText(r1.points) + QStringLiteral("  ") + azimuth;
}

QString WithPoints(const QString& distance, const QString& azimuth, const QString& from, const QString& to)
{
    const std::optional<Region1Distance> r1 = PointsShown() ? Region1(from.toStdString(), to.toStdString())
                                                            : std::nullopt;
    if (!r1)
        return distance + QStringLiteral("  ") + azimuth;
    return distance + QStringLiteral(" ") + PointsText(r1->points) + QStringLiteral("  ") + azimuth;
}

QString Region1Text(const QString& from, const QString& to)
{
    const std::optional<Region1Distance> r1 = Region1(from.toStdString(), to.toStdString());
    if (!r1)
        return {};
    return QStringLiteral("IARU R1: %1 km, %2 points").arg(r1->points - 1).arg(r1->points);
}

QString EdiCheckReport(const QByteArray& bytes)
{
    const PointsCheck check = CheckEdiPoints(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    return QString::fromStdString(PointsReport(check));
}

}  // namespace contest
