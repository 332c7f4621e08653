#pragma once
// The program's 8-bit text files are Windows-1252. All 256 byte values decode
// (the five unassigned ones to the C1 controls of the same code, as Windows does),
// so any file that loads saves back byte for byte.
#include <QByteArray>
#include <QString>

namespace platform {

QString DecodeWindows1252(const QByteArray& bytes);
QString DecodeWindows1252(const char* bytes, qsizetype size);

// Characters Windows-1252 cannot hold make the result false and leave `bytes`
// unchanged; `badIndex`, when given, receives the position of the first one.
bool EncodeWindows1252(const QString& text, QByteArray& bytes, qsizetype* badIndex = nullptr);

// As EncodeWindows1252, but appends to `bytes`; on failure `bytes` keeps its
// size from before the call.
bool AppendWindows1252(const QString& text, QByteArray& bytes, qsizetype* badIndex = nullptr);

}  // namespace platform
