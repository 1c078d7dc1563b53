#pragma once
#include "core/json_value.h"

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>

class AppContext;
class BusyButton;
class ChoiceField;
class FloatingButton;
class FormField;
class Loader;
class MonthNav;
class MonthPager;
class PickerField;
class QVBoxLayout;
class ToggleSwitch;

// One month of the company calendar: its holidays, events and working days, added for any
// day and removed.
class AdminCalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminCalendarScreen(AppContext &ctx, QWidget *parent = nullptr);

    // The grid's dot for a day: holiday over working day over event; none for other kinds.
    static QColor dotColor(const JsonValue &day);

    QDate month() const;
    Loader *loader() const;
    FloatingButton *addButton() const { return m_add; }

    // Loads and shows the month that `first` falls in.
    void showMonth(QDate first);
    void openDay(const JsonValue &day);
    // The entry form for a day; the month loads again once something was added.
    QCoro::Task<> add(QString date);
    // Asks, removes and loads the month again, also after a refusal.
    QCoro::Task<> remove(JsonValue item);

private:
    QWidget *buildMonth(QDate month, const JsonValue &reply, MonthNav *nav);

    AppContext &m_ctx;
    MonthPager *m_months = nullptr;
    FloatingButton *m_add = nullptr;
};

// The form that adds one calendar entry, shown in a form sheet; it closes its sheet with true
// once the entry was added.
class CalendarEntryForm : public QWidget {
    Q_OBJECT
public:
    CalendarEntryForm(AppContext &ctx, QString date, QWidget *parent = nullptr);

    // "Add to Mon, 3 Jun": the sheet's title, which follows the date picked in the form.
    static QString titleFor(const QString &date);
    QString date() const { return m_date; }
    void setDate(const QString &date);
    QString kind() const { return m_kind; }
    bool notify() const { return m_notify; }
    // What "Add" sends, from the form as it stands.
    JsonValue body() const;

    QCoro::Task<> submit();
    // The date picker, at the day chosen (today when it reads as none), a year back and two ahead.
    QCoro::Task<> pickDay();

    PickerField *dateField() const { return m_dateField; }
    ChoiceField *typeField() const { return m_typeField; }
    FormField *titleField() const { return m_title; }
    FormField *descriptionField() const { return m_description; }
    ToggleSwitch *notifySwitch() const { return m_notifySwitch; }
    BusyButton *addButton() const { return m_submit; }

private:
    AppContext &m_ctx;
    QString m_date;
    QString m_kind = QStringLiteral("holiday");
    bool m_notify = true;
    PickerField *m_dateField;
    ChoiceField *m_typeField;
    FormField *m_title;
    FormField *m_description;
    ToggleSwitch *m_notifySwitch;
    BusyButton *m_submit;
};
