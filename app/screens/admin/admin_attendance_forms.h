#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTime>
#include <QWidget>
#include <optional>

class Api;
class BusyButton;
class FormField;
class PickerField;

// An administrator checking a person in or out on their behalf: the request bodies and paths,
// and the two forms shown in a form sheet. Each form closes its sheet with true once the web
// service has taken the request; a refusal is shown and leaves the form open as it was.
namespace AdminAttendance {

// A chosen time as the web service takes it, 24-hour "09:05"; null for "now".
JsonValue timeValue(const std::optional<QTime> &time);
JsonValue checkInBody(qint64 userId, const std::optional<QTime> &time);
// The note is trimmed; nothing written is sent as the empty text.
JsonValue checkOutBody(const std::optional<QTime> &time, const QString &note);
// Where the check-out of `attendance` goes, its id percent-encoded; none without an id.
std::optional<QString> checkOutPath(const JsonValue &attendance);

} // namespace AdminAttendance

class AdminCheckInForm : public QWidget {
    Q_OBJECT
public:
    AdminCheckInForm(Api &api, JsonValue person, QWidget *parent = nullptr);

    std::optional<QTime> time() const { return m_time; }
    void setTime(const std::optional<QTime> &time);
    PickerField *timeField() const { return m_field; }
    BusyButton *submitButton() const { return m_submit; }
    QCoro::Task<> submit();

private:
    QCoro::Task<> chooseTime();

    Api &m_api;
    JsonValue m_person;
    std::optional<QTime> m_time;
    PickerField *m_field;
    BusyButton *m_submit;
};

class AdminCheckOutForm : public QWidget {
    Q_OBJECT
public:
    AdminCheckOutForm(Api &api, JsonValue attendance, QWidget *parent = nullptr);

    std::optional<QTime> time() const { return m_time; }
    void setTime(const std::optional<QTime> &time);
    PickerField *timeField() const { return m_field; }
    FormField *noteField() const { return m_note; }
    BusyButton *submitButton() const { return m_submit; }
    QCoro::Task<> submit();

private:
    QCoro::Task<> chooseTime();

    Api &m_api;
    JsonValue m_attendance;
    std::optional<QTime> m_time;
    PickerField *m_field;
    FormField *m_note;
    BusyButton *m_submit;
};
