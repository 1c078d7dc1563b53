#pragma once
// The data file's format. Written (version 2): the line "QVSTANDIN 2\n", then the document
// in MessagePack, which reads several times faster than the same document as text. Read as
// well (version 1, no header): the document as JSON text, compact or indented.
#include "standin_json.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>

class DayStore;

namespace DataFile {

inline constexpr int kVersion = 2;

// "QVSTANDIN <version>\n": no JSON text starts with it.
QByteArray header(int version = kVersion);

// The document held by a data file's bytes; a discarded value, with the reason in `why`,
// when they hold none (or one of a version this program does not know).
// With `days`, the document's "days" go there as they are read (a large company's days
// are never all JSON at once) and the document keeps an empty list in their place.
JsonValue parse(const char *begin, const char *end, QString *why = nullptr, DayStore *days = nullptr);
inline JsonValue parse(const QByteArray &bytes, QString *why = nullptr, DayStore *days = nullptr)
{
    return parse(bytes.constData(), bytes.constData() + bytes.size(), why, days);
}

// The days kept apart from the document: how many, and each as JSON.
struct Days {
    size_t count = 0;
    std::function<JsonValue(size_t)> at;
};

// Writes the header and the document; with `days`, those in place of the document's "days"
// (the same bytes as the document holding them). Plain serialising only: the saver's forked
// child runs it.
void write(const JsonValue &doc, std::ostream &out, const Days *days = nullptr);

} // namespace DataFile
