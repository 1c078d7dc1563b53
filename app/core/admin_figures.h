#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QString>
#include <optional>

// What the administrators' dashboards share apart from drawing: the period they look back
// over and the way their figures are written. The tabs and charts are in the screens' half.
namespace AdminFigures {

// The `from` and `to` of the last `days` calendar days ending today in India, today included,
// whatever this computer's zone (the clock is Clock::instance()).
QueryItems rangeQuery(int days);

// A JSON number as the service wrote it: an integer without decimals, a real with its own
// (12.0 stays "12.0"). Anything else reads as the integer 0.
QString numberText(const JsonValue &value);

// The text of a percentage change against the previous period: nothing for a value that is
// not a number, "No change" for 0, else the signed number and "% vs previous".
std::optional<QString> changeText(const JsonValue &value);

// Minutes as hours taken to one decimal (half away from zero, as Fmt::hours writes them),
// read back as a number: 15 minutes give 0.3.
double hoursOneDecimal(double minutes);

} // namespace AdminFigures
