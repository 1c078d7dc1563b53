#pragma once
// Demo data for local runs and end-to-end tests: one company with an administrator, a few
// named employees and a few dozen more in several departments, their past weeks, requests, notifications and targets, built around today.
#include "standin_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace Demo {

// Demo sign-ins of a made-up company, printed at start; not secrets of any real system.
inline constexpr const char *kPassword = "demo1234";
inline constexpr const char *kTemporaryPassword = "temp1234";

struct Login {
    QString name;
    QString email;
    QString code;
    QString what; // role and mode, for the start-up listing
    QString password;
};

struct Data {
    JsonValue document;
    QHash<QString, QByteArray> uploads; // stored photo name -> bytes
};

// The default demo company's head count, the administrator included.
inline constexpr int kDefaultPeople = 45;

// Days of history before today in the default demo.
inline constexpr int kDefaultDays = 130;

// `people` is the head count (at least the five named sign-ins); 0 gives the default. `days`
// is the history's length before today; given (above 0), the history also holds the alerts
// its late arrivals and early check-outs sent the administrators, so a large company has
// the long notification list it would have. 0: kDefaultDays without those alerts.
Data build(const QDateTime &nowUtc, int people = 0, int days = 0);
// The named sign-ins; everyone else signs in with their e-mail or code and kPassword.
QList<Login> logins();

} // namespace Demo
