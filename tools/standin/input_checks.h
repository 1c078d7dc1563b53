#pragma once
// The checks every route applies to what a request sends, so that no endpoint stores a value
// the rest of the service cannot read back: texts within their length and without control
// characters on one line, whole numbers and numbers within their range, e-mail addresses.
// A refusal is a 422 with a message naming the field. Dates are kept to 2000..2100 by
// Ist::parseDate, which every route reads them through.
#include "router.h"
#include "standin_json.h"

#include <QString>
#include <optional>

namespace Checks {

enum class Lines { one, many };

// Lengths count as the client's text fields count them: in UTF-16 units, so an emoji is two.
// One-line texts (names, titles, codes) refuse every control character; many-line texts keep
// line breaks and tabs and refuse the others.
bool fits(const QString &text, int limit);
bool controlFree(const QString &text, Lines lines);

// The text sent under `key`, blanks around removed: missing or null gives an empty text;
// anything but text, one longer than `limit` or holding control characters is refused.
QString text(const JsonValue &body, const char *key, const QString &label, int limit, Lines lines = Lines::one);
QString textOf(const JsonValue &value, const QString &label, int limit, Lines lines = Lines::one);
// The same check on a text already read.
void checkText(const QString &text, const QString &label, int limit, Lines lines = Lines::one);

// A whole number from `min` to `max`, sent as a number (a whole one with a fraction type
// included); none when it is not a whole number at all or outside the range that a long long
// holds. Nothing is converted that does not fit.
std::optional<long long> wholeOf(const JsonValue &value);
long long whole(const JsonValue &value, const QString &label, long long min, long long max);
// A finite number from `min` to `max`.
double number(double value, const QString &label, double min, double max);

// The most one content count of a day may hold, so that the sums over a company's year stay
// far inside a whole number.
constexpr long long kMostCount = 100000;

// Something before and after one "@", a dot inside the part after it, no blanks or control
// characters, at most 254 characters.
bool emailLooksValid(const QString &text);

inline ApiError refused(const QString &message) { return {422, QStringLiteral("invalid_input"), message}; }

} // namespace Checks
