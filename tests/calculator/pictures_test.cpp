#include "calculator/PicGrid.h"
#include "calculator/pictures.h"
#include "calculator/yuqbd2.h"
#include "support/forms_fixture.h"

#include <QFile>
#include <QtEndian>
#include <functional>

static void InitPictures() { Q_INIT_RESOURCE(pictures); }

namespace {

QByteArray Resource(const QString& path)
{
    InitPictures();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

int Count(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y));
    return n;
}

bool Blue(QColor c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; }
bool Reddish(QColor c) { return c.red() > 150 && c.blue() < 100; }
bool Dark(QColor c) { return c.lightness() < 90; }
bool Light(QColor c) { return c.lightness() > 200; }

// Runs of light pixels between dark ones along a line of pixels.
std::vector<int> LightRuns(const QImage& image, QPoint from, QPoint step, int length)
{
    std::vector<int> runs;
    int run = 0;
    bool seenDark = false;
    for (int i = 0; i < length; ++i) {
        const QColor c = image.pixelColor(from + i * step);
        if (Dark(c)) {
            if (seenDark && run > 0)
                runs.push_back(run);
            seenDark = true;
            run = 0;
        } else if (Light(c)) {
            ++run;
        }
    }
    return runs;
}

// Where the drawing tool puts the lattice: 24 x 24 cells on an 18 x 13 pitch
// with 3-pixel lines, from 64, 44.
constexpr int kLatticeX = 64, kLatticeY = 44, kLatticeW = 24 * 18 + 3, kLatticeH = 24 * 13 + 3;

TEST(Pictures, SubGridDiagramDecodesToItsLatticeAndBlueLettering)
{
    const QImage diagram = calculator::SubGridDiagram();
    ASSERT_FALSE(diagram.isNull());
    EXPECT_EQ(diagram.size(), QSize(570, 415));

    // White ground in the corners, black lines and white cells inside the lattice.
    for (QPoint p : {QPoint(2, 2), QPoint(567, 2), QPoint(2, 412), QPoint(567, 412)})
        EXPECT_TRUE(Light(diagram.pixelColor(p))) << p.x() << "," << p.y();
    EXPECT_TRUE(Dark(diagram.pixelColor(kLatticeX + 1, kLatticeY + 1)));
    EXPECT_TRUE(Light(diagram.pixelColor(kLatticeX + 10, kLatticeY + 8)));

    // 24 cells across and 24 down, each wider than tall.
    const std::vector<int> across = LightRuns(diagram, {kLatticeX, kLatticeY + 8}, {1, 0}, kLatticeW);
    const std::vector<int> down = LightRuns(diagram, {kLatticeX + 10, kLatticeY}, {0, 1}, kLatticeH);
    ASSERT_EQ(across.size(), 24u);
    ASSERT_EQ(down.size(), 24u);
    EXPECT_GT(across[12], down[12]);

    // Blue headings above and beside the lattice and the caption below, and nothing red:
    // a decoder with swapped colour channels would turn the blue into red.
    const QRect top(kLatticeX, 0, kLatticeW, 28), left(0, kLatticeY, 24, kLatticeH), caption(0, 385, 570, 30);
    for (const QRect& band : {top, left, caption})
        EXPECT_GT(Count(diagram, band, Blue), 100) << band.x() << "," << band.y();
    EXPECT_EQ(Count(diagram, QRect(0, 0, 570, 415), Reddish), 0);
    // Longitude marks under the lattice and latitude marks at its right are blue too.
    EXPECT_GT(Count(diagram, QRect(0, kLatticeY + kLatticeH + 2, 570, 18), Blue), 100);
    EXPECT_GT(Count(diagram, QRect(kLatticeX + kLatticeW + 2, 0, 570 - kLatticeX - kLatticeW - 2, 415), Blue), 100);
}

TEST(Pictures, BannerIsAnUncompressed24BitBitmap)
{
    const QByteArray bmp = Resource(":/pictures/banner.bmp");
    ASSERT_GE(bmp.size(), 54);
    const auto* b = reinterpret_cast<const uchar*>(bmp.constData());
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(qFromLittleEndian<quint32>(b + 2), quint32(bmp.size()));
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 18), 210);  // width
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 22), 49);   // height, rows bottom-up
    EXPECT_EQ(qFromLittleEndian<quint16>(b + 28), 24);  // bits per pixel
    EXPECT_EQ(qFromLittleEndian<quint32>(b + 30), 0u);  // no compression
    const quint32 pixels = qFromLittleEndian<quint32>(b + 10);
    EXPECT_EQ(quint32(bmp.size()) - pixels, 49u * 632u);  // 210 pixels of 3 bytes, padded to 632

    const QImage banner = calculator::Banner();
    ASSERT_EQ(banner.size(), QSize(210, 49));
    // White ground, the icon on black at the left with its red zig-zag, blue and green globe.
    EXPECT_TRUE(Light(banner.pixelColor(205, 2)));
    EXPECT_TRUE(Dark(banner.pixelColor(3, 45)));
    const QRect icon(2, 2, 44, 44);
    EXPECT_GT(Count(banner, icon, [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }), 10);
    EXPECT_GT(Count(banner, icon, [](QColor c) { return c.blue() > 150 && c.red() < 120; }), 50);
    EXPECT_GT(Count(banner, icon, [](QColor c) { return c.green() > 120 && c.red() < 100 && c.blue() < 120; }), 30);
    // Light-grey lettering to its right: grey pixels, no colour.
    const QRect text(50, 0, 160, 49);
    auto spread = [](QColor c) { return qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue())); };
    EXPECT_GT(Count(banner, text, [&](QColor c) { return spread(c) < 12 && c.red() > 120 && c.red() < 220; }), 100);
    EXPECT_EQ(Count(banner, text, [&](QColor c) { return spread(c) > 30; }), 0);
}

TEST(Pictures, ProgramIconIsTheGlobe)
{
    const QIcon icon = calculator::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(64, 64)));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

class PictureControls : public FormsTest {};

// Both picture controls show their picture unscaled from the top left corner,
// each one pixel narrower than its picture.
TEST_F(PictureControls, PicturesAtNaturalSizeFromTheTopLeft)
{
    Start();
    const QImage banner = calculator::Banner().convertToFormat(QImage::Format_RGB32);
    const QImage shownBanner = Form1->Image2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shownBanner.size(), QSize(209, 49));
    EXPECT_EQ(shownBanner, banner.copy(0, 0, 209, 49));
    EXPECT_EQ(Form1->Image2->geometry(), QRect(24, 176, 209, 49));
    EXPECT_TRUE(Form1->Image2->isVisibleTo(Form1));

    const QImage diagram = calculator::SubGridDiagram().convertToFormat(QImage::Format_RGB32);
    const QImage shownDiagram = GridPic->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shownDiagram.size(), QSize(569, 417));
    EXPECT_EQ(shownDiagram.copy(0, 0, 569, 415), diagram.copy(0, 0, 569, 415));
}

}  // namespace
