#pragma once
// Demo data for local runs and end-to-end tests: one company with an administrator and a
// few employees, their past weeks, requests, notifications and targets, built around today.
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

Data build(const QDateTime &nowUtc);
QList<Login> logins();

} // namespace Demo
