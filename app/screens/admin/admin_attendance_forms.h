#pragma once
#include "core/json_value.h"
#include "core/services/admin_attendance.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTime>
#include <QWidget>
#include <optional>

class BusyButton;
class FormField;
class PickerField;

// An administrator checking a person in or out on their behalf, in a form sheet (the bodies
// and paths are AdminAttendance's, in core). Each form closes its sheet with true once the web
// service has taken the request; a refusal is shown and leaves the form open as it was.
class AdminCheckInForm : public QWidget {
    Q_OBJECT
public:
    AdminCheckInForm(AdminAttendanceService service, JsonValue person, QWidget *parent = nullptr);

    std::optional<QTime> time() const { return m_time; }
    void setTime(const std::optional<QTime> &time);
    PickerField *timeField() const { return m_field; }
    BusyButton *submitButton() const { return m_submit; }
    QCoro::Task<> submit();

private:
    QCoro::Task<> chooseTime();

    AdminAttendanceService m_service;
    JsonValue m_person;
    std::optional<QTime> m_time;
    PickerField *m_field;
    BusyButton *m_submit;
};

class AdminCheckOutForm : public QWidget {
    Q_OBJECT
public:
    AdminCheckOutForm(AdminAttendanceService service, JsonValue attendance, QWidget *parent = nullptr);

    std::optional<QTime> time() const { return m_time; }
    void setTime(const std::optional<QTime> &time);
    PickerField *timeField() const { return m_field; }
    FormField *noteField() const { return m_note; }
    BusyButton *submitButton() const { return m_submit; }
    QCoro::Task<> submit();

private:
    QCoro::Task<> chooseTime();

    AdminAttendanceService m_service;
    JsonValue m_attendance;
    std::optional<QTime> m_time;
    PickerField *m_field;
    FormField *m_note;
    BusyButton *m_submit;
};
