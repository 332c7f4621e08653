// The comma-separated writer on arbitrary tables: a tolerant reader of quoted
// comma-separated text gets every cell back exactly.
#include "platform/cp1252.h"
#include "stations/stationfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }

// Fields may be quoted ("" inside stands for one quote); a quoted field may
// hold commas and line breaks; rows end with CR LF.
std::vector<std::vector<QByteArray>> ReadCommaText(const QByteArray& text)
{
    std::vector<std::vector<QByteArray>> rows;
    std::vector<QByteArray> row;
    QByteArray field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == '"') {
            ++i;
            for (;;) {
                Check(i < n);  // an opened quote is always closed
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        }
        while (i < n && text[i] != ',' && text[i] != '\r')
            field += text[i++];
        Check(i < n);  // every row ends with CR LF
        row.push_back(field);
        field.clear();
        if (text[i] == ',') {
            ++i;
            continue;
        }
        Check(i + 1 < n && text[i + 1] == '\n');
        i += 2;
        rows.push_back(row);
        row.clear();
    }
    Check(row.empty() && field.isEmpty());
    return rows;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // First byte: column count 1..8; the rest: cells separated by 0xFE, as Windows-1252.
    if (size == 0)
        return 0;
    const int cols = 1 + data[0] % 8;
    QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\xFE');
    const int rows = int((parts.size() + cols - 1) / cols);
    platform::StringTable table(cols, rows);
    for (qsizetype k = 0; k < parts.size(); ++k)
        table.At(int(k % cols), int(k / cols)) = platform::DecodeWindows1252(parts[k]);

    QByteArray text;
    try {
        text = stations::CommaText(table);
    } catch (const std::runtime_error&) {
        Check(false);  // every Windows-1252 text can be written
    }
    const auto back = ReadCommaText(text);
    Check(int(back.size()) == rows);
    for (int r = 0; r < rows; ++r) {
        Check(int(back[r].size()) == cols);
        for (int c = 0; c < cols; ++c) {
            QByteArray expected;
            Check(platform::EncodeWindows1252(table.At(c, r), expected));
            Check(back[r][c] == expected);
        }
    }
    return 0;
}
