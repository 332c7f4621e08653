#include "calculator/pictures.h"

#include "platform/jpeg.h"

#include <QFile>

// The resources live in a static library: register them before the first use.
static void InitPictures() { Q_INIT_RESOURCE(pictures); }

namespace calculator {

namespace {
QByteArray ReadResource(const QString& path)
{
    static const bool registered = (InitPictures(), true);
    Q_UNUSED(registered);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
}  // namespace

QImage SubGridDiagram() { return platform::DecodeJpeg(ReadResource(QStringLiteral(":/pictures/subgrids.jpg"))); }

QImage Banner() { return QImage::fromData(ReadResource(QStringLiteral(":/pictures/banner.bmp")), "BMP"); }

QIcon ProgramIcon()
{
    QImage icon = QImage::fromData(ReadResource(QStringLiteral(":/pictures/bdyuq.png")), "PNG");
    return QIcon(QPixmap::fromImage(icon));
}

}  // namespace calculator
