/*
 * Every check either hands back a usable value or throws the 422 error built by refused, so a
 * route can call them in a row and store what comes back. Field readers go from JSON to a trimmed
 * text or a whole number and then through the length, character or range tests. The plain
 * predicates hold the rules themselves and never throw. Nothing is kept between calls.
 */
#include "input_checks.h"

#include <cmath>

namespace Checks {

bool fits(const QString &text, int limit) { return text.size() <= limit; }

bool controlFree(const QString &text, Lines lines)
{
    for (const QChar c : text) {
        if (lines == Lines::many && (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')))
            continue;
        // Format characters such as U+2028 break lines too.
        if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029))
            return false;
    }
    return true;
}

void checkText(const QString &text, const QString &label, int limit, Lines lines)
{
    if (!fits(text, limit))
        throw refused(QStringLiteral("%1 can have at most %2 characters.").arg(label).arg(limit));
    if (!controlFree(text, lines))
        throw refused(QStringLiteral("%1 cannot hold control characters.").arg(label));
}

QString textOf(const JsonValue &value, const QString &label, int limit, Lines lines)
{
    if (value.is_null())
        return {};
    if (!value.is_string())
        throw refused(QStringLiteral("%1 must be text.").arg(label));
    // Trimming comes before the check, so a line break after a name is dropped instead of refused,
    // and surrounding blanks don't count towards the limit.
    const QString out = sj::text(value).trimmed();
    checkText(out, label, limit, lines);
    return out;
}

QString text(const JsonValue &body, const char *key, const QString &label, int limit, Lines lines)
{
    const JsonValue *value = sj::find(body, key);
    return value ? textOf(*value, label, limit, lines) : QString();
}

std::optional<long long> wholeOf(const JsonValue &value)
{
    if (value.is_number_integer()) {
        // JSON integers may be unsigned up to 2^64 - 1; without this test such a value would turn
        // negative in the conversion below.
        if (value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
            return std::nullopt;
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        // Here 3.0 gives 3, while 3.5 gives none. The size is tested before the cast because
        // casting a double that doesn't fit is undefined.
        const double d = value.get<double>();
        // 2^63 is exactly representable; anything from it up does not fit.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return static_cast<long long>(d);
    }
    return std::nullopt;
}

long long whole(const JsonValue &value, const QString &label, long long min, long long max)
{
    const std::optional<long long> n = wholeOf(value);
    if (!n || *n < min || *n > max)
        throw refused(QStringLiteral("%1 must be a whole number from %2 to %3.").arg(label).arg(min).arg(max));
    return *n;
}

double number(double value, const QString &label, double min, double max)
{
    // NaN compares false with both bounds, so the range tests alone would let it through.
    if (!std::isfinite(value) || value < min || value > max)
        throw refused(QStringLiteral("%1 must be a number from %2 to %3.").arg(label).arg(min).arg(max));
    return value;
}

bool emailLooksValid(const QString &text)
{
    if (text.isEmpty() || text.size() > 254 || !controlFree(text, Lines::one))
        return false;
    for (const QChar c : text)
        if (c.isSpace())
            return false;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // An index of -1 means no "@" and 0 means nothing before it; a differing last index means a
    // second one.
    if (at <= 0 || at != text.lastIndexOf(QLatin1Char('@')))
        return false;
    const QString domain = text.mid(at + 1);
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    return dot > 0 && !domain.endsWith(QLatin1Char('.'));
}

} // namespace Checks
