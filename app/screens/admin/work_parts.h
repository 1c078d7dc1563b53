#pragma once
#include "core/json_value.h"

#include <QString>
#include <QStringList>

class QWidget;

// The pieces the administrators' pages show alike for a day's or a session's work: the counts
// by type, the promotion line and the row of photos. Each gives none when there is nothing to
// show, so a caller adds only what it gets.
namespace WorkParts {

// "Static 3", "Reels 2", … for each type counted above 0, in the types' order, semi-bold in the
// type's chart colour, in a wrapping row named `rowName`.
QWidget *typeCounts(const JsonValue &counts, const QString &rowName, QWidget *parent);
// "Promotions: " and the promotion split, when `promotions` is above 0.
QWidget *promoLine(const JsonValue &counts, const QString &name, QWidget *parent);
// The photos as `side`-square thumbnails 8 apart in a wrapping row named `rowName`; each tile is
// named `thumbName` and called `accessiblePrefix` + its number, and opens the viewer at itself.
QWidget *photoRow(const QStringList &urls, int side, qreal radius, const QString &rowName, const QString &thumbName,
                  const QString &accessiblePrefix, QWidget *parent);

} // namespace WorkParts
