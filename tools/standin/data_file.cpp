#include "data_file.h"

#include <charconv>
#include <string_view>

namespace DataFile {

namespace {
constexpr std::string_view kDataFileMagic = "QVSTANDIN ";
}

QByteArray header(int version)
{
    return QByteArray(kDataFileMagic.data(), qsizetype(kDataFileMagic.size())) + QByteArray::number(version) + '\n';
}

JsonValue parse(const char *begin, const char *end, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return JsonValue(JsonValue::value_t::discarded);
    };
    const std::string_view bytes(begin, size_t(end - begin));
    if (!bytes.starts_with(kDataFileMagic)) {
        JsonValue text = JsonValue::parse(begin, end, nullptr, false);
        return text.is_discarded() ? refuse(QStringLiteral("neither JSON text nor a data file's header")) : text;
    }
    const size_t lineEnd = bytes.find('\n');
    int version = 0;
    const char *digits = begin + kDataFileMagic.size();
    const char *digitsEnd = lineEnd == std::string_view::npos ? end : begin + lineEnd;
    const auto [stop, failed] = std::from_chars(digits, digitsEnd, version);
    if (failed != std::errc() || stop != digitsEnd || lineEnd == std::string_view::npos)
        return refuse(QStringLiteral("a broken header"));
    if (version != kVersion)
        return refuse(QStringLiteral("version %1, which this program does not read").arg(version));
    JsonValue doc = JsonValue::from_msgpack(digitsEnd + 1, end, true, false);
    return doc.is_discarded() ? refuse(QStringLiteral("cut short or damaged")) : doc;
}

void write(const JsonValue &doc, std::ostream &out)
{
    const QByteArray head = header();
    out.write(head.constData(), std::streamsize(head.size()));
    JsonValue::to_msgpack(doc, out);
}

} // namespace DataFile
