#pragma once
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/json_value.h"

// The counts of content an employee made: a JSON object keyed by the content and promotion
// keys below (the `counts` of day records, extra sessions and work-history totals). Values
// are whole numbers, sent as numbers and read leniently; a missing key counts as 0.
using ContentCounts = JsonValue;

// The five kinds of content that employees count, in the one order that every list, form
// and chart of content uses, and how promotions split by what was promoted.
namespace ContentTypes {

struct Words {
    QString one;
    QString many;
    const QString &forCount(qint64 n) const { return n == 1 ? one : many; }
};

// One kind of content: its key in the counts, its label ("Static posts"), the narrow form
// ("Static") and its glyph of the Material Icons font.
struct Kind {
    QString key;
    QString label;
    QString shortLabel;
    QChar icon;
};
// One type of promotion: what was promoted, with the words a count of it takes.
struct PromoKind {
    QString key;
    QString label;
    QChar icon;
    Words words;
};

// The five kinds in that order, and the four promotion types; the lists below are their
// columns.
const QList<Kind> &kinds();
const QList<PromoKind> &promoKinds();

// static_posts, carousel_posts, reels, promotions, case_studies.
const QStringList &keys();
// Parallel to keys(): "Static posts", ... and the narrow forms "Static", ...
const QStringList &labels();
const QStringList &shortLabels();
// Glyphs of the Material Icons font, parallel to keys(); see content_types.cpp for meanings.
const QList<QChar> &icons();

// promo_static_posts, promo_reels, promo_carousel_posts, promo_other. The first three say
// what was promoted; promo_other is the promotions whose type was not given.
const QStringList &promoKeys();
// Parallel to promoKeys(): "Static post", "Reel", "Carousel", "Type not given".
const QStringList &promoLabels();
// Parallel to promoKeys(): the icon of the promoted content type; promotions' own icon for
// promo_other.
const QList<QChar> &promoIcons();

// Parallel to promoKeys(): "static post"/"static posts", ..., "without a type" for both.
const QList<Words> &promoWords();

// Lookups by key; an unknown key gives an empty text, a null glyph or empty words.
QString label(const QString &key);
QString shortLabel(const QString &key);
QChar icon(const QString &key);
QString promoLabel(const QString &promoKey);
QChar promoIcon(const QString &promoKey);
Words promoWord(const QString &promoKey);

// The four promotion counts in promoKeys() order, as an object of integers. Each typed count
// and the total `promotions` read as a number's whole part or a text's decimal integer (0
// when missing or unreadable); promo_other is the total less the typed three, never below 0,
// and a promo_other already in the counts is not read.
JsonValue promoCounts(const ContentCounts &counts);
// "1 static post · 2 reels": each promotion count above 0, in promoKeys() order, with its
// word; "" when there is none.
QString promoText(const ContentCounts &counts, const QString &separator = QStringLiteral(" \u00B7 "));

} // namespace ContentTypes
