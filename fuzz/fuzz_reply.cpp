// A reply body as the web service (or anything posing as it) might send: the envelope read by
// Api, then every reader of records over what came out of it.
#include "fuzz_check.h"

#include "core/api.h"
#include "core/json.h"

#include <cmath>
#include <cstdint>

namespace {

// Keys the screens read most; the record's own keys are read as well.
const char *const kKeys[] = {"id", "name", "status", "total", "page", "per_page", "has_more", "rows",
                             "items", "data", "date", "minutes", "active", "count", "user"};

void readRecord(const JsonValue &record, std::string_view key)
{
    Json::s(record, key);
    const std::optional<QString> text = Json::sOrNull(record, key);
    const JsonValue number = Json::n(record, key);
    QV_FUZZ_CHECK(number.is_number());
    Json::i(record, key);
    Json::b(record, key);
    const JsonValue &inner = Json::obj(record, key);
    QV_FUZZ_CHECK(inner.is_object());
    const JsonValue *map = Json::mapOrNull(record, key);
    QV_FUZZ_CHECK(!map || map->is_object());
    for (const JsonValue &row : Json::list(record, key))
        QV_FUZZ_CHECK(row.is_object());
    Json::strings(record, key);
    if (text)
        Json::parseNumber(*text);
}

// The text form of a number reads back as the same number.
void checkNumberText(const JsonValue &value)
{
    const std::optional<JsonValue> back = Json::parseNumber(Json::text(value));
    QV_FUZZ_CHECK(back.has_value());
    if (value.is_number_float()) {
        QV_FUZZ_CHECK(back->is_number_float());
        QV_FUZZ_CHECK(back->get<double>() == value.get<double>());
    } else if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
        // Beyond 64-bit signed integers the text reads back as a real.
        QV_FUZZ_CHECK(back->is_number());
    } else {
        QV_FUZZ_CHECK(back->is_number_integer());
        QV_FUZZ_CHECK(back->get<std::int64_t>() == value.get<std::int64_t>());
    }
}

void checkId(const JsonValue &value)
{
    const std::optional<QString> segment = Api::idSegment(value);
    if (!segment)
        return;
    // A segment never leaves its place in the path.
    QV_FUZZ_CHECK(!segment->isEmpty() && *segment != QLatin1String(".") && *segment != QLatin1String(".."));
    QV_FUZZ_CHECK(!segment->contains(QLatin1Char('/')) && !segment->contains(QLatin1Char('?'))
                  && !segment->contains(QLatin1Char('#')));
}

void walk(const JsonValue &value, int depth)
{
    if (depth > 64)
        return;
    Json::text(value);
    checkId(value);
    if (value.is_number())
        checkNumberText(value);
    if (value.is_string())
        Json::parseNumber(QString::fromStdString(value.get_ref<const std::string &>()));
    asMaps(value);
    if (depth == 0) {
        for (const char *key : kKeys)
            readRecord(value, key);
    }
    if (value.is_object()) {
        for (const auto &[key, element] : value.items()) {
            readRecord(value, key);
            walk(element, depth + 1);
        }
    } else if (value.is_array()) {
        for (const JsonValue &element : value)
            walk(element, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // 401: the one status the envelope reader treats apart (through the caller's hook).
    constexpr int status = 401;
    int errorEnvelopes = 0;
    try {
        const JsonValue reply = Api::readReply(bytes, status, [&errorEnvelopes] { ++errorEnvelopes; });
        QV_FUZZ_CHECK(errorEnvelopes == 0);
        QV_FUZZ_CHECK(Api::asMap(reply).is_object());
        for (const char *listKey : {"rows", "items"}) {
            const ReplyPage page = Api::pageOf(reply, listKey, 2, 20, 20);
            QV_FUZZ_CHECK(page.perPage > 0);
        }
        walk(reply, 0);
    } catch (const ApiException &e) {
        QV_FUZZ_CHECK(e.status == status);
        QV_FUZZ_CHECK(errorEnvelopes <= 1);
    }
    return 0;
}
