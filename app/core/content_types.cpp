/*
 * Holds two fixed tables, the content kinds and the promotion types, and derives from them the
 * parallel lists and the lookups by key. The order of the rows is the order of each derived list,
 * so an index into one list fits the other lists of the same table. Apart from that, promoCounts()
 * turns leniently read counts into a four-way split of the promotions, and promoText() puts that
 * split into words by walking the promotion table. Tables and lists are built on the first call
 * and never change afterwards, so callers may keep references to them.
 */
#include "core/content_types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Material Icons code points, chosen by meaning.
constexpr char16_t kIconImage = 0xE3F4;        // "image": a single picture (static post)
constexpr char16_t kIconPhotoLibrary = 0xE413; // "photo_library": a stack of pictures (carousel)
constexpr char16_t kIconMovie = 0xE02C;        // "movie": a film (reel)
constexpr char16_t kIconCampaign = 0xEF49;     // "campaign": a megaphone (promotion)
constexpr char16_t kIconArticle = 0xEF42;      // "article": a text document (case study)

// Copies one member of the rows, picked by member pointer, in row order. Two columns of the same
// table therefore have equal length and matching indexes.
template <typename Row, typename Field>
auto column(const QList<Row> &rows, Field Row::*field)
{
    QList<Field> out;
    for (const Row &row : rows)
        out.append(row.*field);
    return out;
}

// Copies the field of the first row whose key matches. An unknown key falls through to a
// default-built Field, so the callers need no check of their own.
template <typename Row, typename Field>
Field lookup(const QList<Row> &rows, const QString &key, Field Row::*field)
{
    for (const Row &row : rows)
        if (row.key == key)
            return row.*field;
    return Field();
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// A count as the web service or the form left it. Out-of-range values saturate rather than
// overflow.
qint64 readCount(const ContentCounts &counts, const char *key)
{
    if (!counts.is_object())
        return 0;
    const auto it = counts.find(key);
    if (it == counts.end())
        return 0;
    // Has to come before the signed test: is_number_integer() also holds for unsigned values, and
    // reading one above kMax as qint64 would turn it negative.
    if (it->is_number_unsigned()) {
        const auto v = it->get<quint64>();
        return v > quint64(kMax) ? kMax : qint64(v);
    }
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        // The fraction is cut toward zero, so 3.9 counts as 3 and -3.9 as -3.
        const double v = std::trunc(it->get<double>());
        // NaN compares false with both limits below and would reach the cast, whose result is
        // undefined for it.
        if (std::isnan(v))
            return 0;
        // 2^63 is exact as a double; anything at or beyond it saturates.
        if (v >= 9223372036854775808.0)
            return kMax;
        // -2^63 itself fits in qint64, so only values below it saturate, while the upper test
        // includes 2^63 because kMax is one less.
        if (v < -9223372036854775808.0)
            return kMin;
        return qint64(v);
    }
    if (!it->is_string())
        return 0; // true, null, lists and records have no digits to read
    const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    // One sign at most is skipped, and after it only ASCII digits pass: " 12 " gives 12 and "+7"
    // gives 7, but "1.5", "--3" and "1 000" give 0.
    const qsizetype start = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (text.size() == start)
        return 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return 0;
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    // Digits alone can still exceed qint64. toLongLong() then clears ok, and the text counts as 0
    // instead of saturating as a number does.
    return ok ? v : 0;
}

} // namespace

namespace ContentTypes {

const QList<Kind> &kinds()
{
    // A static inside the function is ready for its first caller, even one that runs during static
    // initialisation. A row added here reaches keys(), labels(), shortLabels() and icons() without
    // further edits.
    static const QList<Kind> rows = {
        {QStringLiteral("static_posts"), QStringLiteral("Static posts"), QStringLiteral("Static"), QChar(kIconImage)},
        {QStringLiteral("carousel_posts"), QStringLiteral("Carousel posts"), QStringLiteral("Carousel"),
         QChar(kIconPhotoLibrary)},
        {QStringLiteral("reels"), QStringLiteral("Reels"), QStringLiteral("Reels"), QChar(kIconMovie)},
        {QStringLiteral("promotions"), QStringLiteral("Promotions"), QStringLiteral("Promo"), QChar(kIconCampaign)},
        {QStringLiteral("case_studies"), QStringLiteral("Case studies"), QStringLiteral("Case"), QChar(kIconArticle)},
    };
    return rows;
}

const QList<PromoKind> &promoKinds()
{
    // promoCounts() must write each key used here, because promoText() fetches them from its
    // result with at(), which throws when a key is missing.
    static const QList<PromoKind> rows = {
        {QStringLiteral("promo_static_posts"), QStringLiteral("Static post"), QChar(kIconImage),
         {QStringLiteral("static post"), QStringLiteral("static posts")}},
        {QStringLiteral("promo_reels"), QStringLiteral("Reel"), QChar(kIconMovie),
         {QStringLiteral("reel"), QStringLiteral("reels")}},
        {QStringLiteral("promo_carousel_posts"), QStringLiteral("Carousel"), QChar(kIconPhotoLibrary),
         {QStringLiteral("carousel"), QStringLiteral("carousels")}},
        // The promotions whose type was not given: promotions' own icon.
        {QStringLiteral("promo_other"), QStringLiteral("Type not given"), QChar(kIconCampaign),
         {QStringLiteral("without a type"), QStringLiteral("without a type")}},
    };
    return rows;
}

const QStringList &keys()
{
    static const QStringList list = column(kinds(), &Kind::key);
    return list;
}

const QStringList &labels()
{
    static const QStringList list = column(kinds(), &Kind::label);
    return list;
}

const QStringList &shortLabels()
{
    static const QStringList list = column(kinds(), &Kind::shortLabel);
    return list;
}

const QList<QChar> &icons()
{
    static const QList<QChar> list = column(kinds(), &Kind::icon);
    return list;
}

const QStringList &promoKeys()
{
    static const QStringList list = column(promoKinds(), &PromoKind::key);
    return list;
}

const QStringList &promoLabels()
{
    static const QStringList list = column(promoKinds(), &PromoKind::label);
    return list;
}

const QList<QChar> &promoIcons()
{
    static const QList<QChar> list = column(promoKinds(), &PromoKind::icon);
    return list;
}

const QList<Words> &promoWords()
{
    static const QList<Words> list = column(promoKinds(), &PromoKind::words);
    return list;
}

QString label(const QString &key) { return lookup(kinds(), key, &Kind::label); }

QString shortLabel(const QString &key) { return lookup(kinds(), key, &Kind::shortLabel); }

QChar icon(const QString &key) { return lookup(kinds(), key, &Kind::icon); }

QString promoLabel(const QString &promoKey) { return lookup(promoKinds(), promoKey, &PromoKind::label); }

QChar promoIcon(const QString &promoKey) { return lookup(promoKinds(), promoKey, &PromoKind::icon); }

Words promoWord(const QString &promoKey) { return lookup(promoKinds(), promoKey, &PromoKind::words); }

JsonValue promoCounts(const ContentCounts &counts)
{
    const qint64 staticPosts = readCount(counts, "promo_static_posts");
    const qint64 reels = readCount(counts, "promo_reels");
    const qint64 carousels = readCount(counts, "promo_carousel_posts");
    const qint64 total = readCount(counts, "promotions");
    // Wide arithmetic: saturated counts must not overflow on the way.
    const __int128 other = __int128(total) - staticPosts - reels - carousels;

    JsonValue out = JsonValue::object();
    out["promo_static_posts"] = staticPosts;
    out["promo_reels"] = reels;
    out["promo_carousel_posts"] = carousels;
    // With promotions 5, static 1 and reels 2, other is 2; with promotions 2 and the same typed
    // counts it is -1 and becomes 0. The upper clamp matters when a typed count is negative: a
    // total of kMax less -1 would not fit in qint64.
    out["promo_other"] = other < 0 ? qint64(0) : other > kMax ? kMax : qint64(other);
    return out;
}

QString promoText(const ContentCounts &counts, const QString &separator)
{
    const JsonValue split = promoCounts(counts);
    QStringList items;
    for (const PromoKind &kind : promoKinds()) {
        const qint64 n = split.at(kind.key.toStdString()).get<qint64>();
        // Typed counts leave promoCounts() unclamped and can be negative; the test drops those
        // together with the zeros.
        if (n > 0)
            items << QString::number(n) + u' ' + kind.words.forCount(n);
    }
    return items.join(separator);
}

} // namespace ContentTypes
