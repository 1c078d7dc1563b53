#include "data_file.h"

#include "day_store.h"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <vector>
#include <string_view>

namespace DataFile {

namespace {
constexpr std::string_view kDataFileMagic = "QVSTANDIN ";

// nlohmann's own document reader, but each object and array gets the room its stored length
// calls for. Grown an element at a time, a large company's hundreds of thousands of days were
// left with a third of their room unused and the heap in pieces: twice the memory of the
// same document built in place.
class SizedReader {
public:
    SizedReader(JsonValue &root, size_t inputSize, DayStore *days) : m_root(root), m_inputSize(inputSize), m_days(days) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(JsonValue::number_integer_t value) { return add(value); }
    bool number_unsigned(JsonValue::number_unsigned_t value) { return add(value); }
    bool number_float(JsonValue::number_float_t value, const std::string &) { return add(value); }
    bool string(std::string &value) { return add(std::move(value)); }
    bool binary(JsonValue::binary_t &value)
    {
        return add(value.has_subtype() ? JsonValue::binary(value, value.subtype()) : JsonValue::binary(value));
    }
    bool start_object(size_t length) { return open<JsonValue::object_t>(JsonValue::object(), length); }
    bool key(std::string &key)
    {
        m_daysKey = m_days && m_open.size() == 1 && key == "days";
        m_element = &(*m_open.back())[key];
        return true;
    }
    bool end_object()
    {
        m_open.pop_back();
        takeDay();
        return true;
    }
    bool start_array(size_t length) { return open<JsonValue::array_t>(JsonValue::array(), length); }
    bool end_array()
    {
        m_open.pop_back();
        takeDay();
        return true;
    }
    bool parse_error(size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    template <typename Container>
    bool open(JsonValue empty, size_t length)
    {
        const bool days = m_daysKey && m_open.size() == 1 && std::is_same_v<Container, JsonValue::array_t>;
        add(std::move(empty));
        // Every element takes at least a byte, so a damaged length asks for no more than the input.
        if (days) {
            m_daysList = m_made;
            if (length != size_t(-1))
                m_days->reserve(qsizetype(std::min(length, m_inputSize)));
        } else if (length != size_t(-1)) {
            m_made->get_ref<Container &>().reserve(std::min(length, m_inputSize));
        }
        m_open.push_back(m_made);
        return true;
    }

    // A whole element of the days' list goes to the store.
    void takeDay()
    {
        if (!m_daysList || m_open.empty() || m_open.back() != m_daysList)
            return;
        auto &items = m_daysList->get_ref<JsonValue::array_t &>();
        m_days->append(std::move(items.back()));
        items.pop_back();
    }

    template <typename Value>
    bool add(Value &&value)
    {
        if (m_open.empty()) {
            m_root = JsonValue(std::forward<Value>(value));
            m_made = &m_root;
        } else if (m_open.back()->is_array()) {
            m_made = &m_open.back()->get_ref<JsonValue::array_t &>().emplace_back(std::forward<Value>(value));
            if constexpr (!std::is_same_v<std::decay_t<Value>, JsonValue>)
                takeDay(); // a day that is not an object or a list
        } else {
            *m_element = JsonValue(std::forward<Value>(value));
            m_made = m_element;
        }
        return true;
    }

    JsonValue &m_root;
    size_t m_inputSize;
    DayStore *m_days;
    bool m_daysKey = false;
    JsonValue *m_daysList = nullptr;
    std::vector<JsonValue *> m_open;
    JsonValue *m_element = nullptr;
    JsonValue *m_made = nullptr;
};

// Objects and arrays of a text file were grown an element at a time: given back their spare room.
void shrink(JsonValue &value)
{
    if (value.is_object()) {
        auto &fields = value.get_ref<JsonValue::object_t &>();
        fields.shrink_to_fit();
        for (auto &field : fields)
            shrink(field.second);
    } else if (value.is_array()) {
        auto &items = value.get_ref<JsonValue::array_t &>();
        items.shrink_to_fit();
        for (JsonValue &item : items)
            shrink(item);
    }
}

JsonValue read(const char *begin, const char *end, nlohmann::detail::input_format_t format, DayStore *days)
{
    JsonValue doc;
    SizedReader reader(doc, size_t(end - begin), days);
    if (!JsonValue::sax_parse(begin, end, &reader, format, true))
        return JsonValue(JsonValue::value_t::discarded);
    return doc;
}
} // namespace

QByteArray header(int version)
{
    return QByteArray(kDataFileMagic.data(), qsizetype(kDataFileMagic.size())) + QByteArray::number(version) + '\n';
}

JsonValue parse(const char *begin, const char *end, QString *why, DayStore *days)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return JsonValue(JsonValue::value_t::discarded);
    };
    const std::string_view bytes(begin, size_t(end - begin));
    if (!bytes.starts_with(kDataFileMagic)) {
        JsonValue text = read(begin, end, nlohmann::detail::input_format_t::json, days);
        if (text.is_discarded())
            return refuse(QStringLiteral("neither JSON text nor a data file's header"));
        shrink(text);
        return text;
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
    JsonValue doc = read(digitsEnd + 1, end, nlohmann::detail::input_format_t::msgpack, days);
    return doc.is_discarded() ? refuse(QStringLiteral("cut short or damaged")) : doc;
}

namespace {
// MessagePack's header of a map or an array of `count` entries, as nlohmann writes it.
void writeLength(std::ostream &out, size_t count, unsigned char small, unsigned char wide16, unsigned char wide32)
{
    char bytes[5];
    size_t size = 0;
    if (count <= 15) {
        bytes[size++] = char(small | count);
    } else if (count <= 0xFFFF) {
        bytes[size++] = char(wide16);
        bytes[size++] = char(count >> 8);
        bytes[size++] = char(count);
    } else {
        bytes[size++] = char(wide32);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes[size++] = char(count >> shift);
    }
    out.write(bytes, std::streamsize(size));
}
} // namespace

void write(const JsonValue &doc, std::ostream &out, const Days *days)
{
    const QByteArray head = header();
    out.write(head.constData(), std::streamsize(head.size()));
    if (!days || !doc.is_object()) {
        JsonValue::to_msgpack(doc, out);
        return;
    }
    // Field by field, the days one at a time in their place: the same bytes as the whole.
    writeLength(out, doc.size(), 0x80, 0xDE, 0xDF);
    for (const auto &[key, value] : doc.get_ref<const JsonValue::object_t &>()) {
        JsonValue::to_msgpack(JsonValue(key), out);
        if (key != "days") {
            JsonValue::to_msgpack(value, out);
            continue;
        }
        writeLength(out, days->count, 0x90, 0xDC, 0xDD);
        for (size_t i = 0; i < days->count; ++i)
            JsonValue::to_msgpack(days->at(i), out);
    }
}

} // namespace DataFile
