#pragma once
// Performance scores of the stand-in: five weighted parts out of 100 per person and period,
// ranks, tiers and badges, computed from the stored days.
#include "day_rules.h"

#include <QDate>
#include <optional>

namespace Scores {

struct Range {
    QDate from;
    QDate to;
    QString label;
};

// "week", "month", "quarter" or "year", around `today`; none for any other period.
std::optional<Range> periodRange(const QString &period, const QDate &today);
// The period just before, of the same kind.
Range previous(const QString &period, const Range &range);

JsonValue weights(const JsonValue &company);
JsonValue points(const JsonValue &company);

// Score rows of every active employee (optionally of one department), best first, with
// `rank`. With `before`, rows also carry `rank_change` for people ranked in that period.
JsonValue board(const DayRules::View &view, const Range &range, const QString &department,
                const std::optional<Range> &before = std::nullopt);

// One person's performance for a period ("week", "month", "quarter" or "year"): `me` (their
// row, or null), `team_size`, `range`, `rules` and the last six months' `history`; none for
// another period.
std::optional<JsonValue> performance(const DayRules::View &view, int userId, const QString &period);

} // namespace Scores
