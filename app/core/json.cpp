/*
 * Reads values out of JSON records, turning whatever is stored into text, numbers, flags, inner
 * records or lists. The keyed readers start from valueAt, which makes a missing key look like
 * null, and then convert by the type they find. Text comes from text(), which uses realText for
 * reals and calls itself for nested values. Numbers come from n(), which sends strings through
 * parseNumber and on to parseDecimalReal; i() narrows what n() gives. Readers of a changeable
 * record hand out pointers into it, so constness decides which overload runs and whether writes
 * reach the record.
 */
#include "core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A lasting object rather than a temporary, so valueAt can return a reference to it when there is
// no element to refer to.
const JsonValue kNull;

// The answer refers to an element inside `record` or to kNull, so it must not be used after
// `record` is gone. A key holding null and an absent key cannot be told apart by the caller.
const JsonValue &valueAt(const JsonValue &record, std::string_view key)
{
    if (!record.is_object())
        return kNull;
    const auto it = record.find(key);
    return it == record.end() ? kNull : *it;
}

// Gives a null pointer instead of kNull, because callers may write through the answer. It points
// into the record's own storage, which ordered_json keeps in a vector, so adding or erasing keys
// in `record` can leave it dangling.
JsonValue *valueAt(JsonValue &record, std::string_view key)
{
    if (!record.is_object())
        return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

// Compares character codes, so the locale plays no part and the bytes of a non-ASCII UTF-8
// character fail.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 to 15, as 'f' is 5 + 10 = 15, or -1 for a character that is no hexadecimal digit;
// parseNumber relies on the negative value to refuse the text.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Shortest text that reads back to `v`, in decimal notation for exponents -7 < e < 21 and in
// exponential notation outside, always with a point or an exponent.
QString realText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Negative zero also compares equal to 0, so only signbit can tell which text keeps the sign.
    if (v == 0)
        return std::signbit(v) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Without a precision, to_chars writes the fewest digits that read back to `v`. The scientific
    // form of a double fits easily in 64 characters.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string out;
    if (sci.front() == '-') {
        out.push_back('-');
        sci.erase(0, 1);
    }
    // Splits the text into bare digits and an exponent: 1234.5 arrives as "1.2345e+03" and leaves
    // digits "12345" and exp 3. stoi accepts the plus sign and the leading zero.
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.')
            digits.push_back(c);
    }
    const int exp = std::stoi(sci.substr(e + 1));

    if (exp > -7 && exp < 21) {
        // The whole part takes exp + 1 digits. For 1234.5 that is "1234", leaving "5" as the
        // fraction; 1e20 has the single digit "1", so 20 zeros are appended and the fraction
        // becomes "0".
        if (exp >= 0) {
            std::string whole = digits.substr(0, std::min<size_t>(digits.size(), size_t(exp) + 1));
            whole.append(size_t(exp) + 1 - whole.size(), '0');
            std::string frac = digits.size() > size_t(exp) + 1 ? digits.substr(size_t(exp) + 1) : "0";
            out += whole + "." + frac;
        } else {
            // 0.00012 has digits "12" and exp -4, so 4 - 1 = 3 zeros stand between the point and
            // the digits.
            out += "0." + std::string(size_t(-exp - 1), '0') + digits;
        }
    } else {
        // A single digit gets no point here, as in "1e-7"; the exponent alone then marks the text
        // as a real.
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exp < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exp));
    }
    return QString::fromStdString(out);
}

// A real number in decimal notation: [sign] digits [. digits] [e [sign] digits], with at least
// one digit before the exponent. `body` has no sign.
std::optional<double> parseDecimalReal(const std::string &body, bool negative)
{
    // The whole shape is checked before from_chars runs, since that function would also take "inf"
    // or "nan" and would stop quietly at trailing characters. "5." and ".5" pass, "." does not.
    size_t pos = 0;
    size_t mantissaDigits = 0;
    while (pos < body.size() && isDigit(body[pos])) {
        ++pos;
        ++mantissaDigits;
    }
    if (pos < body.size() && body[pos] == '.') {
        ++pos;
        while (pos < body.size() && isDigit(body[pos])) {
            ++pos;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
        ++pos;
        if (pos < body.size() && (body[pos] == '+' || body[pos] == '-'))
            ++pos;
        size_t expDigits = 0;
        while (pos < body.size() && isDigit(body[pos])) {
            ++pos;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (pos != body.size())
        return std::nullopt;

    // from_chars leaves `value` unchanged when the number is out of range and does not say in
    // which direction, so that case is settled from the text itself.
    double value = 0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value,
                                     std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero: find the decimal magnitude.
        const auto e = body.find_first_of("eE");
        const std::string mantissa = body.substr(0, e);
        long long exp = 0;
        if (e != std::string::npos) {
            const std::string ex = body.substr(e + 1);
            // Clamp absurd exponents; only the sign of the magnitude matters here.
            exp = ex.size() > 12 ? (ex[0] == '-' ? -1000000000LL : 1000000000LL) : std::stoll(ex);
        }
        const auto dot = mantissa.find('.');
        const std::string whole = mantissa.substr(0, dot);
        const auto firstNonZero = mantissa.find_first_not_of("0.");
        if (firstNonZero == std::string::npos) {
            value = 0;
        } else {
            // The magnitude is the decimal place of the first nonzero digit, shifted by the
            // exponent. "12e400" gives 2 - 0 + 400 = 402, hence infinity; "0.001e-400" gives -(4 -
            // 1 - 1) - 400 = -402, hence zero.
            const long long intDigits = (long long)whole.size();
            const long long position = (long long)firstNonZero; // index in mantissa
            const long long magnitude =
                (dot == std::string::npos || position < (long long)dot)
                    ? intDigits - position + exp
                    : -(position - (long long)dot - 1) + exp;
            value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    // Applying the sign last keeps it on zero and infinity too: "-0.0" gives negative zero and
    // "-1e400" gives minus infinity.
    return negative ? -value : value;
}

} // namespace

namespace Json {

QString text(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::value_t::null:
        return QStringLiteral("null");
    case JsonValue::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case JsonValue::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case JsonValue::value_t::number_float:
        return realText(value.get<double>());
    case JsonValue::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    // Strings inside a list or record are written without quotes or escapes, so the result is not
    // JSON and cannot in general be parsed back.
    case JsonValue::value_t::array: {
        QStringList parts;
        for (const auto &element : value)
            parts << text(element);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case JsonValue::value_t::object: {
        QStringList parts;
        for (const auto &[key, element] : value.items())
            parts << QString::fromStdString(key) + QStringLiteral(": ") + text(element);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // Reached by the library's remaining types, binary and discarded values.
    default:
        return QString();
    }
}

std::optional<JsonValue> parseNumber(const QString &input)
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // These three spellings are the ones realText writes, so such values survive a round trip
    // through text. The match is exact: "nan" and "+Infinity" go on to parseDecimalReal and are
    // refused.
    if (trimmed == QLatin1String("NaN"))
        return JsonValue(std::numeric_limits<double>::quiet_NaN());
    if (trimmed == QLatin1String("Infinity"))
        return JsonValue(std::numeric_limits<double>::infinity());
    if (trimmed == QLatin1String("-Infinity"))
        return JsonValue(-std::numeric_limits<double>::infinity());

    // The text is not empty at this point, which the access to str[0] below depends on.
    const std::string str = trimmed.toStdString();
    bool negative = false;
    size_t pos = 0;
    if (str[0] == '+' || str[0] == '-') {
        negative = str[0] == '-';
        pos = 1;
    }
    const std::string body = str.substr(pos);
    if (body.empty())
        return std::nullopt;

    // A signed 64-bit integer reaches one further below zero than above it, so the allowed
    // magnitude depends on the sign.
    constexpr std::uint64_t kMaxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    constexpr std::uint64_t kMaxNegative = kMaxPositive + 1;
    auto fits = [&](std::uint64_t magnitude) {
        return magnitude <= (negative ? kMaxNegative : kMaxPositive);
    };
    // Negating while still unsigned avoids signed overflow: magnitude 2^63 with a minus wraps to
    // itself and converts to the smallest qint64.
    auto signedValue = [&](std::uint64_t magnitude) {
        return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
    };

    // Needs at least one character after the prefix. A bare "0x" falls through to
    // parseDecimalReal, which stops at the 'x' and refuses it.
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        std::uint64_t magnitude = 0;
        for (size_t k = 2; k < body.size(); ++k) {
            const int d = hexDigit(body[k]);
            // Tested before the shift, because a magnitude already using its top four bits would
            // lose them. For "0x1F" the steps are 1, then 1 * 16 + 15 = 31.
            if (d < 0 || magnitude > (std::numeric_limits<std::uint64_t>::max() >> 4))
                return std::nullopt;
            magnitude = (magnitude << 4) | std::uint64_t(d);
        }
        // Hexadecimal text out of range gives nothing, whereas decimal text out of range goes on
        // to be read as a real.
        if (!fits(magnitude))
            return std::nullopt;
        return JsonValue(signedValue(magnitude));
    }

    // Leading zeros do not mean octal: "010" is 10. "9223372036854775808" is one too large and
    // becomes a real, while the same digits after a minus still fit as an integer.
    if (std::all_of(body.begin(), body.end(), isDigit)) {
        std::uint64_t magnitude = 0;
        const auto res = std::from_chars(body.data(), body.data() + body.size(), magnitude);
        if (res.ec == std::errc() && fits(magnitude))
            return JsonValue(signedValue(magnitude));
        // Too large for 64 bits: a real number.
    }

    if (const auto real = parseDecimalReal(body, negative))
        return JsonValue(*real);
    return std::nullopt;
}

// Null is caught before text(), which would otherwise answer "null".
QString s(const JsonValue &record, std::string_view key)
{
    const JsonValue &v = valueAt(record, key);
    return v.is_null() ? QString() : text(v);
}

std::optional<QString> sOrNull(const JsonValue &record, std::string_view key)
{
    const JsonValue &v = valueAt(record, key);
    if (v.is_null())
        return std::nullopt;
    return text(v);
}

// Returns by value because the number may be made here rather than found in the record. A string
// that parseNumber refuses counts as 0.
JsonValue n(const JsonValue &record, std::string_view key)
{
    const JsonValue &v = valueAt(record, key);
    if (v.is_number())
        return v;
    if (v.is_string())
        return parseNumber(QString::fromStdString(v.get_ref<const std::string &>()))
            .value_or(JsonValue(0));
    if (v.is_boolean())
        return JsonValue(v.get<bool>() ? 1 : 0);
    return JsonValue(0);
}

qint64 i(const JsonValue &record, std::string_view key)
{
    const JsonValue v = n(record, key);
    // Must come before the is_number_integer test, which is true for unsigned values as well;
    // reading a large one as signed would turn it negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(u);
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    const double d = v.get<double>();
    if (!std::isfinite(d))
        return 0;
    // The bound is 2^63, since the largest qint64 has no exact double. Hence >= here, but < below,
    // where -2^63 is exact and still converts.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (d < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(d));
}

// The text comparison is exact, so "1.0", " 1" and "true" all read false. This differs from n(),
// which would parse the first two as 1.
bool b(const JsonValue &record, std::string_view key)
{
    const JsonValue &v = valueAt(record, key);
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() == 1;
    if (v.is_number_integer())
        return v.get<std::int64_t>() == 1;
    if (v.is_number_float())
        return v.get<double>() == 1.0;
    if (v.is_string())
        return v.get_ref<const std::string &>() == "1";
    return false;
}

const JsonValue &obj(const JsonValue &record, std::string_view key)
{
    // Lives until the program ends, so the returned reference outlasts the call.
    static const JsonValue empty = JsonValue::object();
    const JsonValue &v = valueAt(record, key);
    return v.is_object() ? v : empty;
}

const JsonValue *mapOrNull(const JsonValue &record, std::string_view key)
{
    const JsonValue &v = valueAt(record, key);
    return v.is_object() ? &v : nullptr;
}

JsonValue *mapOrNull(JsonValue &record, std::string_view key)
{
    JsonValue *v = valueAt(record, key);
    return v && v->is_object() ? v : nullptr;
}

QList<JsonValue *> list(JsonValue &record, std::string_view key)
{
    JsonValue *v = valueAt(record, key);
    return v ? asMaps(*v) : QList<JsonValue *>();
}

// A missing key arrives as kNull, which asMaps answers with an empty list.
QList<JsonValue> list(const JsonValue &record, std::string_view key)
{
    return asMaps(valueAt(record, key));
}

// Null elements are kept as "null", so positions match those in the list.
QStringList strings(const JsonValue &record, std::string_view key)
{
    const JsonValue &v = valueAt(record, key);
    QStringList out;
    if (!v.is_array())
        return out;
    out.reserve(qsizetype(v.size()));
    for (const auto &element : v)
        out << text(element);
    return out;
}

} // namespace Json

// The pointers lead into the array's own elements and stay valid only while the array is neither
// resized nor destroyed.
QList<JsonValue *> asMaps(JsonValue &value)
{
    QList<JsonValue *> out;
    if (!value.is_array())
        return out;
    for (auto &element : value) {
        if (element.is_object())
            out << &element;
    }
    return out;
}

// Each record is copied in full, so the answer may outlive `value`.
QList<JsonValue> asMaps(const JsonValue &value)
{
    QList<JsonValue> out;
    if (!value.is_array())
        return out;
    for (const auto &element : value) {
        if (element.is_object())
            out << element;
    }
    return out;
}
