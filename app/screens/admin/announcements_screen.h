#pragma once
#include "core/json_value.h"
#include "widgets/cards.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

class AppContext;
class AudiencePicker;
class BusyButton;
class FloatingButton;
class FormField;
class Loader;
class Page;
class QLabel;
class QPushButton;

// The announcements sent or scheduled to everyone, departments, roles or chosen people, with
// how many read them; new ones are composed in a sheet.
class AnnouncementsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementsScreen(AppContext &ctx, QWidget *parent = nullptr);


    Page *page() const { return m_page; }
    Loader *loader() const { return m_loader; }
    FloatingButton *newButton() const { return m_new; }

    // Loads the choices and opens the compose sheet; reloads the list once something was sent.
    QCoro::Task<> compose();
    // Asks, then cancels a scheduled announcement; reloads the list when it was cancelled.
    QCoro::Task<> cancel(JsonValue item);

private:
    QWidget *build(const JsonValue &data);

    AppContext &m_ctx;
    Page *m_page = nullptr;
    Loader *m_loader = nullptr;
    QPointer<FloatingButton> m_new;
};

// One announcement: its picture, title and status, message, audience and timing, how many
// read it once sent, and "Cancel" while it waits for its moment.
class AnnouncementCard : public AppCard {
    Q_OBJECT
public:
    AnnouncementCard(JsonValue item, std::function<void()> onCancel, QWidget *parent = nullptr);

    const JsonValue &item() const { return m_item; }

    QPushButton *cancelButton() const { return m_cancel; }

private:
    JsonValue m_item;
    QPushButton *m_cancel = nullptr;
};

// What the compose form offers.
struct AnnouncementChoices {
    QStringList departments;
    QStringList designations;
    QList<JsonValue> people;

    // From the replies of GET /admin/org and GET /admin/employees: the names that people
    // have, and the active employees.
    static AnnouncementChoices from(const JsonValue &org, const JsonValue &employees);
};

// A moment picked as India time: the calendar date and the wall-clock hour and minute.
struct IndiaMoment {
    QDate date;
    QTime time;
    friend bool operator==(const IndiaMoment &, const IndiaMoment &) = default;
};

// The compose form of the sheet. `messages` is where the outcome is told: the widget under the
// sheet, so that the message outlives it.
class AnnouncementForm : public QWidget {
    Q_OBJECT
public:
    AnnouncementForm(AppContext &ctx, AnnouncementChoices choices, QWidget *messages, QWidget *parent = nullptr);

    // What the send posts, from the form as it stands.
    JsonValue body() const;
    // The first check that fails, or nothing.
    std::optional<QString> check() const;
    QCoro::Task<> submit();
    // The date picker, then the time picker; either left without a choice keeps the moment.
    QCoro::Task<> pickMoment();
    void setSchedule(std::optional<IndiaMoment> moment);
    std::optional<IndiaMoment> schedule() const { return m_schedule; }
    // Where the time picker opens: the moment's own time, else the next full hour of `now`.
    static QTime startTime(const std::optional<IndiaMoment> &schedule, const QDateTime &now);

    QString audience() const;
    QStringList chosen() const;
    std::optional<QString> error() const { return m_error; }

    AudiencePicker *audiencePicker() const { return m_picker; }
    FormField *titleField() const { return m_title; }
    FormField *messageField() const { return m_message; }
    QLabel *scheduleLabel() const { return m_scheduleText; }
    QPushButton *sendNowButton() const { return m_sendNow; }
    QPushButton *scheduleButton() const { return m_pick; }
    QLabel *errorLabel() const { return m_errorLabel; }
    BusyButton *sendButton() const { return m_send; }

private:
    void setError(const std::optional<QString> &message);
    void showSchedule();

    AppContext &m_ctx;
    AnnouncementChoices m_choices;
    QPointer<QWidget> m_messages;
    std::optional<IndiaMoment> m_schedule;
    std::optional<QString> m_error;

    AudiencePicker *m_picker = nullptr;
    FormField *m_title = nullptr;
    FormField *m_message = nullptr;
    QLabel *m_scheduleText = nullptr;
    QPushButton *m_sendNow = nullptr;
    QPushButton *m_pick = nullptr;
    QLabel *m_errorLabel = nullptr;
    BusyButton *m_send = nullptr;
};

// Opens the compose form in a form sheet; true when a message was sent or scheduled.
QCoro::Task<bool> showAnnouncementForm(QWidget *context, AppContext &ctx, AnnouncementChoices choices);
