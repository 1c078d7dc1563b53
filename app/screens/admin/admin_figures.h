#pragma once
#include "core/admin_figures.h"
#include "core/json_value.h"
#include "widgets/selectors.h"

#include <QList>
#include <QString>
#include <functional>

class ChartCard;
class QWidget;

// The drawn half of what the administrators' dashboards share (the rest is in core).
namespace AdminFigures {

// "7 days", "30 days", "90 days" keyed by their days; `onChanged` gets the tapped one.
SegTabs<int> *periodTabs(int days, std::function<void(int)> onChanged, QWidget *parent = nullptr);

// The chart of the pieces made per day of `trend`, by type, with its table (the date as
// "d MMM", the five counts and the total).
ChartCard *contentTrendCard(const QString &title, const QList<JsonValue> &trend);

} // namespace AdminFigures
