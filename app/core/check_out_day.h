#pragma once
#include "core/json_value.h"
#include "core/tone.h"

#include <QString>

// What the office day counts as when checked out now, from the day's figures as they stood
// when the check-out sheet opened, and what the sheet says of it.
struct CheckOutDay {
    QString dayType;
    bool reportMode = false;
    QString reportText;
    qint64 photoCount = 0;
    qint64 workedMinutes = 0;
    // The company's day rules (full_day_minutes, half_day_minutes, standard_minutes,
    // require_early_reason).
    JsonValue rules = JsonValue::object();
    qint64 breakMinutes = 0;
    // The five content counts and the four promotion types.
    JsonValue counts = JsonValue::object();

    // Anything but a workday: all of it is extra time and nothing is early.
    bool offDay() const;
    // A workday left before the full day's minutes.
    bool early() const;
    // "Present", "Half day", "Short day" or "Day off work", and the tone it shows in.
    QString result() const;
    Tone resultTone() const;
    // The line under the worked time.
    QString note() const;
    // The warning of an early day.
    QString earlyWarning() const;
    // The reason field left empty is refused before anything is sent.
    bool reasonRequired() const;

    // A report writer hands in neither text nor photo.
    bool missingReport() const;
    // The report row's value: "Not written", "1 word", "12 words".
    QString reportValue() const;
    qint64 words() const;
    qint64 extraMinutes() const;
    // The content counts added up.
    qint64 subTotal() const;

    qint64 rule(const char *key) const;
};
