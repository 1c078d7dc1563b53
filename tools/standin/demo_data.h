#pragma once
// Demo data for local runs and end-to-end tests: one company with an administrator, a few
// named employees and a few dozen more in several departments, their past weeks, requests, notifications and targets, built around today.
#include "standin_json.h"
#include "standin_state.h"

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
    StandinState state;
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
// The people the demo keeps going: everyone it made but the administrator and the named
// sign-ins, who start each day empty and are the user's to drive.
QList<int> drivenPeople(const StandinState &state);

// Moves a demo made on an earlier day to the day of `nowUtc`, keeping everything already in
// the document: the days since, up to yesterday, are made for the demo's people (not for
// a day someone already has), their today is made as a new demo's would be, and the desktop
// history follows. Records people made keep their dates, as do the demo's requests, targets,
// calendar and notifications. A document of an earlier demo without the demo's entry is read
// as made on the last day its people have. False when there was nothing to move; the photos
// of the new days go to `uploads`.
bool roll(StandinState &state, const QDateTime &nowUtc, QHash<QString, QByteArray> &uploads);

// The named sign-ins; everyone else signs in with their e-mail or code and kPassword.
QList<Login> logins();

} // namespace Demo
