#pragma once
// JPEG decoding with libjpeg, called directly.
#include <QByteArray>
#include <QImage>

namespace platform {

// Decodes a JPEG image into RGB pixels. Returns a null image when libjpeg
// cannot read the data; it never ends the program.
QImage DecodeJpeg(const QByteArray& bytes);

}  // namespace platform
