#include "platform/jpeg.h"

#include <QBuffer>
#include <QColor>
#include <gtest/gtest.h>

namespace {

// A small JPEG made by Qt's own image writer, so the decoder is checked
// against an independent encoder.
QByteArray EncodeWithQt(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", 100));
    return bytes;
}

bool Near(QRgb pixel, QColor expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
           qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

TEST(Jpeg, DecodesSizeAndColoursInTheirOrder)
{
    // Blocks of 8 x 8 keep each colour clean through the compression.
    QImage colours(24, 16, QImage::Format_RGB32);
    const QColor fills[2][3] = {{Qt::red, Qt::green, Qt::blue}, {Qt::white, Qt::black, QColor(200, 120, 40)}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            colours.setPixelColor(x, y, fills[y / 8][x / 8]);

    const QImage decoded = platform::DecodeJpeg(EncodeWithQt(colours));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(24, 16));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_TRUE(Near(decoded.pixel(column * 8 + 4, row * 8 + 4), fills[row][column]))
                << "block " << column << "," << row << " reads " << std::hex << decoded.pixel(column * 8 + 4, row * 8 + 4);
}

TEST(Jpeg, GreyscalePicturesComeOutGrey)
{
    QImage grey(16, 8, QImage::Format_Grayscale8);
    grey.fill(0);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            grey.setPixel(x, y, 0xFFFFFF);
    const QImage decoded = platform::DecodeJpeg(EncodeWithQt(grey));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_TRUE(Near(decoded.pixel(3, 3), Qt::black));
    EXPECT_TRUE(Near(decoded.pixel(12, 3), Qt::white));
}

TEST(Jpeg, DataItCannotReadGivesANullImage)
{
    const QByteArray good = EncodeWithQt(QImage(16, 16, QImage::Format_RGB32));
    const QByteArray cases[] = {
        {},
        QByteArray("not a picture at all"),
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
        QByteArray("\xFF\xD8", 2),                     // start marker and nothing else
        QByteArray("\xFF\xD8\xFF\xC0\0\x02", 6),       // a frame header cut short
        good.left(20),                                // headers cut off
    };
    for (const QByteArray& bytes : cases)
        EXPECT_TRUE(platform::DecodeJpeg(bytes).isNull()) << bytes.toHex().left(40).constData();
}

}  // namespace
