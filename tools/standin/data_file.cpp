#include "data_file.h"

#include <algorithm>
#include <charconv>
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
    SizedReader(JsonValue &root, size_t inputSize) : m_root(root), m_inputSize(inputSize) {}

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
        m_element = &(*m_open.back())[key];
        return true;
    }
    bool end_object()
    {
        m_open.pop_back();
        return true;
    }
    bool start_array(size_t length) { return open<JsonValue::array_t>(JsonValue::array(), length); }
    bool end_array()
    {
        m_open.pop_back();
        return true;
    }
    bool parse_error(size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    template <typename Container>
    bool open(JsonValue empty, size_t length)
    {
        add(std::move(empty));
        // Every element takes at least a byte, so a damaged length asks for no more than the input.
        if (length != size_t(-1))
            m_made->get_ref<Container &>().reserve(std::min(length, m_inputSize));
        m_open.push_back(m_made);
        return true;
    }

    template <typename Value>
    bool add(Value &&value)
    {
        if (m_open.empty()) {
            m_root = JsonValue(std::forward<Value>(value));
            m_made = &m_root;
        } else if (m_open.back()->is_array()) {
            m_made = &m_open.back()->get_ref<JsonValue::array_t &>().emplace_back(std::forward<Value>(value));
        } else {
            *m_element = JsonValue(std::forward<Value>(value));
            m_made = m_element;
        }
        return true;
    }

    JsonValue &m_root;
    size_t m_inputSize;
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

JsonValue read(const char *begin, const char *end, nlohmann::detail::input_format_t format)
{
    JsonValue doc;
    SizedReader reader(doc, size_t(end - begin));
    if (!JsonValue::sax_parse(begin, end, &reader, format, true))
        return JsonValue(JsonValue::value_t::discarded);
    return doc;
}
} // namespace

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
        JsonValue text = read(begin, end, nlohmann::detail::input_format_t::json);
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
    JsonValue doc = read(digitsEnd + 1, end, nlohmann::detail::input_format_t::msgpack);
    return doc.is_discarded() ? refuse(QStringLiteral("cut short or damaged")) : doc;
}

void write(const JsonValue &doc, std::ostream &out)
{
    const QByteArray head = header();
    out.write(head.constData(), std::streamsize(head.size()));
    JsonValue::to_msgpack(doc, out);
}

} // namespace DataFile
