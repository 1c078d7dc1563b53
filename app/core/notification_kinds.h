#pragma once
#include "core/app_context.h"
#include "core/json_value.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// Where a notification leads, by its kind (the notification's `type`) and its link data.
// Which screen a kind opens is the screens' table (NotificationLinks); this is the rule.
namespace NotificationKinds {

// The kinds only administrators follow.
const QStringList &adminKinds();
// The kinds only employees follow: the decisions on their own requests.
const QStringList &employeeKinds();
// The requests tab a request kind is about: "leave" or "correction", empty for other kinds.
QString requestTab(const QString &type);

// The link that `data` (a notification's link data) stands for, or none when the
// notification itself is shown. A kind of the administrators' gives none for anyone else,
// and one of the employees' none for administrators; dates are read only in the form
// "yyyy-MM-dd", and an attendance kind dated before or after `today` (India's) leads to the
// daily review of that day instead.
std::optional<NotificationLink> linkFor(const JsonValue &data, bool isAdmin, QDate today);

// A notification's link data: its `data` entries (when an object), then `type` set to the
// notification's own.
JsonValue linkData(const JsonValue &notification);

} // namespace NotificationKinds
