// Draws the program's pictures into a folder:
//   subgrids.jpg  the sub-square diagram of the "Maidenhead Sub-Grids" window, 570 x 415
//   banner.bmp    the calculator's banner, 210 x 49, 24-bit uncompressed
//   bdyuq.png     the desktop icon, the banner's globe at 64 x 64
// Usage: drawpictures FOLDER (run with QT_QPA_PLATFORM=offscreen).
#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cstdio>
#include <jpeglib.h>

namespace {

const QString kFamily = QStringLiteral("Liberation Sans");
const QColor kBlue(0, 0, 210);
const QColor kLightGrey(165, 165, 165);

QFont Font(double points, bool bold)
{
    QFont font(kFamily);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The largest font of at most `points` in which `text` fits `width` pixels.
QFont FittingFont(const QString& text, double width, double points, bool bold)
{
    QFont font = Font(points, bold);
    while (points > 4 && QFontMetricsF(font).horizontalAdvance(text) > width) {
        points -= 0.25;
        font = Font(points, bold);
    }
    return font;
}

// --- The sub-square diagram -------------------------------------------------

// One 4-character square cut into 24 x 24 sub-squares.
constexpr int kCells = 24;
constexpr int kPitchX = 18;  // cell plus line, wider than tall like a sub-square
constexpr int kPitchY = 13;
constexpr int kLine = 3;
constexpr int kLatticeX = 64;
constexpr int kLatticeY = 44;
constexpr int kLatticeW = kCells * kPitchX + kLine;
constexpr int kLatticeH = kCells * kPitchY + kLine;

QImage DrawDiagram()
{
    QImage image(570, 415, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The lattice: black ground, white cells; lines stay crisp, no anti-aliasing.
    p.fillRect(kLatticeX, kLatticeY, kLatticeW, kLatticeH, Qt::black);
    for (int column = 0; column < kCells; ++column)
        for (int row = 0; row < kCells; ++row)
            p.fillRect(kLatticeX + kLine + column * kPitchX, kLatticeY + kLine + row * kPitchY, kPitchX - kLine,
                       kPitchY - kLine, Qt::white);

    // Letters of the 5th character over the columns, of the 6th beside the rows (X at the top).
    p.setFont(Font(7.5, true));
    p.setPen(Qt::black);
    for (int i = 0; i < kCells; ++i) {
        const QChar letter(u'A' + i);
        p.drawText(QRectF(kLatticeX + kLine / 2.0 + i * kPitchX, kLatticeY - 15, kPitchX, 14), Qt::AlignCenter,
                   letter);
        const QChar rowLetter(u'X' - i);
        p.drawText(QRectF(kLatticeX - 17, kLatticeY + kLine / 2.0 + i * kPitchY, 14, kPitchY), Qt::AlignCenter,
                   rowLetter);
    }

    // Headings in blue: across the top, and upwards along the left edge.
    p.setPen(kBlue);
    p.setFont(Font(10, true));
    p.drawText(QRectF(kLatticeX, 6, kLatticeW, 20), Qt::AlignCenter,
               QStringLiteral("First Character of Sub-Square (5th Character)"));
    p.save();
    p.translate(8, kLatticeY + kLatticeH / 2.0);
    p.rotate(-90);
    p.setFont(Font(9, true));
    p.drawText(QRectF(-kLatticeH / 2.0 - 20, 0, kLatticeH + 40, 18), Qt::AlignCenter,
               QStringLiteral("Second Character of Sub-Square (6th Character)"));
    p.restore();

    // Longitude every half degree under the lattice, latitude every half degree at its right.
    p.setFont(Font(8, true));
    const char* const longitudes[] = {"98:00W", "97:30W", "97:00W", "96:30W", "96:00W"};
    for (int k = 0; k < 5; ++k) {
        const double x = kLatticeX + kLine / 2.0 + k * (kCells / 4) * kPitchX;
        p.fillRect(QRectF(x - 1, kLatticeY + kLatticeH, 2, 5), kBlue);
        p.drawText(QRectF(x - 30, kLatticeY + kLatticeH + 5, 60, 14), Qt::AlignCenter, QString::fromLatin1(longitudes[k]));
    }
    const char* const latitudes[] = {"31:00N", "30:30N", "30:00N"};
    for (int k = 0; k < 3; ++k) {
        const double y = kLatticeY + kLine / 2.0 + k * (kCells / 2) * kPitchY;
        p.fillRect(QRectF(kLatticeX + kLatticeW, y - 1, 5, 2), kBlue);
        p.drawText(QRectF(kLatticeX + kLatticeW + 7, y - 7, 60, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(latitudes[k]));
    }

    p.setFont(Font(11, true));
    p.drawText(QRectF(0, 389, image.width(), 20), Qt::AlignCenter,
               QStringLiteral("Sub-squares are 5 min longitude by 2.5 minutes latitude"));
    return image;
}

// --- The globe icon and the banner -----------------------------------------

// Draws the icon in a 44 x 44 box at the painter's origin: a globe in blue and
// green under a red zig-zag, on black.
void DrawGlobeIcon(QPainter& p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 44, 44), Qt::black);

    const QPointF centre(22, 27);
    const double radius = 14.5;
    QPainterPath globe;
    globe.addEllipse(centre, radius, radius);
    QRadialGradient sea(centre - QPointF(5, 5), radius * 1.6);
    sea.setColorAt(0, QColor(90, 150, 255));
    sea.setColorAt(1, QColor(10, 40, 170));
    p.fillPath(globe, sea);

    // Land, clipped to the globe.
    p.setClipPath(globe);
    QPainterPath land;
    land.moveTo(9, 17);
    land.cubicTo(15, 14, 21, 17, 20, 22);
    land.cubicTo(19, 26, 24, 28, 22, 33);
    land.cubicTo(20, 38, 23, 41, 19, 43);
    land.cubicTo(14, 40, 15, 33, 11, 30);
    land.cubicTo(7, 27, 6, 21, 9, 17);
    land.moveTo(26, 15);
    land.cubicTo(31, 13, 37, 17, 37, 22);
    land.cubicTo(38, 27, 33, 26, 31, 31);
    land.cubicTo(29, 35, 26, 31, 27, 27);
    land.cubicTo(28, 23, 24, 19, 26, 15);
    p.fillPath(land, QColor(40, 170, 60));
    p.setPen(QPen(QColor(150, 200, 255, 120), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * 0.45, radius);
    p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));
    p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
    p.setClipping(false);

    // The red zig-zag of a signal over the globe.
    QPainterPath zigzag;
    zigzag.moveTo(4, 8);
    const double xs[] = {10, 15, 20, 25, 30, 35, 40};
    for (int i = 0; i < 7; ++i)
        zigzag.lineTo(xs[i], i % 2 == 0 ? 3.5 : 10.5);
    p.setPen(QPen(QColor(230, 20, 20), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(zigzag);
    p.restore();
}

QImage DrawBanner()
{
    QImage image(210, 49, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(2, 2);
    DrawGlobeIcon(p);
    p.resetTransform();

    p.setPen(kLightGrey);
    const QRectF text(51, 2, 157, 45);
    const QString title = QStringLiteral("Amateur Radio Software");
    const QString credit = QStringLiteral("by the bdyuq developers");
    p.setFont(FittingFont(title, text.width(), 11, true));
    p.drawText(QRectF(text.left(), text.top(), text.width(), 25), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(FittingFont(credit, text.width(), 7.5, false));
    p.drawText(QRectF(text.left(), text.top() + 25, text.width(), 17), Qt::AlignLeft | Qt::AlignVCenter, credit);
    return image;
}

QImage DrawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(size / 44.0, size / 44.0);
    DrawGlobeIcon(p);
    return image;
}

// --- Writers ---------------------------------------------------------------

bool WriteJpeg(const QImage& rgb, const QString& path)
{
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Full-resolution colour keeps the thin blue lettering blue.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

// A plain Windows bitmap: 24 bits per pixel, no compression, rows bottom-up,
// each padded to four bytes.
bool WriteBmp24(const QImage& rgb, const QString& path)
{
    const int width = rgb.width();
    const int height = rgb.height();
    const int stride = (width * 3 + 3) & ~3;
    const int headerSize = 14 + 40;
    QByteArray bytes(headerSize + stride * height, '\0');
    auto* b = reinterpret_cast<uchar*>(bytes.data());
    auto put16 = [b](int at, quint16 v) { qToLittleEndian(v, b + at); };
    auto put32 = [b](int at, quint32 v) { qToLittleEndian(v, b + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<quint32>(bytes.size()));
    put32(10, headerSize);
    put32(14, 40);
    put32(18, static_cast<quint32>(width));
    put32(22, static_cast<quint32>(height));
    put16(26, 1);   // planes
    put16(28, 24);  // bits per pixel
    put32(30, 0);   // BI_RGB
    put32(34, static_cast<quint32>(stride * height));
    put32(38, 3780);  // 96 dpi in pixels per metre
    put32(42, 3780);
    for (int y = 0; y < height; ++y) {
        const uchar* from = rgb.constScanLine(y);
        uchar* to = b + headerSize + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            to[3 * x + 0] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x + 0];
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawpictures FOLDER\n");
        return 2;
    }
    // Other fonts have other metrics and would move the lettering.
    if (!QFontDatabase::families().contains(kFamily)) {
        std::fprintf(stderr, "drawpictures: the font %s is missing (Debian: fonts-liberation)\n",
                     qPrintable(kFamily));
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = WriteJpeg(DrawDiagram(), folder + QStringLiteral("/subgrids.jpg"));
    ok = WriteBmp24(DrawBanner(), folder + QStringLiteral("/banner.bmp")) && ok;
    ok = DrawIcon(64).save(folder + QStringLiteral("/bdyuq.png")) && ok;
    if (!ok) {
        std::fprintf(stderr, "drawpictures: could not write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
