#pragma once
#include "core/api.h"
#include "core/json_value.h"
#include "widgets/selectors.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class ChartCard;
class QWidget;

// What the administrators' dashboards share: the period they look back over, its tabs, and
// the way their figures are written.
namespace AdminFigures {

// The `from` and `to` of the last `days` calendar days ending today in India, today included,
// whatever this computer's zone (the clock is Clock::instance()).
QueryItems rangeQuery(int days);

// "7 days", "30 days", "90 days" keyed by their days; `onChanged` gets the tapped one.
SegTabs<int> *periodTabs(int days, std::function<void(int)> onChanged, QWidget *parent = nullptr);

// A JSON number as the service wrote it: an integer without decimals, a real with its own
// (12.0 stays "12.0"). Anything else reads as the integer 0.
QString numberText(const JsonValue &value);

// The text of a percentage change against the previous period: nothing for a value that is
// not a number, "No change" for 0, else the signed number and "% vs previous".
std::optional<QString> changeText(const JsonValue &value);

// Minutes as hours taken to one decimal (half away from zero, as Fmt::hours writes them),
// read back as a number: 15 minutes give 0.3.
double hoursOneDecimal(double minutes);

// The chart of the pieces made per day of `trend`, by type, with its table (the date as
// "d MMM", the five counts and the total).
ChartCard *contentTrendCard(const QString &title, const QList<JsonValue> &trend);

} // namespace AdminFigures
