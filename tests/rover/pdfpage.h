#pragma once
// Reads a printed PDF back the way a person would read the paper: every word
// with its box, page by page (poppler's pdftotext -bbox), the document's title
// (pdfinfo) and the fonts it uses (pdffonts).
#include <QString>
#include <QStringList>
#include <vector>

struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top left
};

struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
};

struct PdfDocument {
    QString title;
    QStringList fonts;  // names without the subset tag, such as "LiberationSerif-Bold"
    std::vector<PdfPage> pages;
    QString error;  // why the file could not be read; empty when it was
};

PdfDocument ReadPdf(const QString& path);

// Renders page 1 as 8-bit grey pixels at `dpi` (pdftoppm); empty on failure.
struct GreyImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    unsigned char At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
GreyImage RenderPdf(const QString& path, int dpi);
