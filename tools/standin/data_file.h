#pragma once
// The data file's format. Written (version 2): the line "QVSTANDIN 2\n", then the document
// in MessagePack, which reads several times faster than the same document as text. Read as
// well (version 1, no header): the document as JSON text, compact or indented.
#include "standin_json.h"

#include <QByteArray>
#include <QString>
#include <ostream>

namespace DataFile {

inline constexpr int kVersion = 2;

// "QVSTANDIN <version>\n": no JSON text starts with it.
QByteArray header(int version = kVersion);

// The document held by a data file's bytes; a discarded value, with the reason in `why`,
// when they hold none (or one of a version this program does not know).
JsonValue parse(const char *begin, const char *end, QString *why = nullptr);
inline JsonValue parse(const QByteArray &bytes, QString *why = nullptr)
{
    return parse(bytes.constData(), bytes.constData() + bytes.size(), why);
}

// Writes the header and the document. Plain serialising only: the saver's forked child runs it.
void write(const JsonValue &doc, std::ostream &out);

} // namespace DataFile
