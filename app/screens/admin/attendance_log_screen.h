#pragma once
#include "core/api_types.h"
#include "core/json_value.h"
#include "core/services/admin_attendance.h"
#include "widgets/selectors.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>
#include <optional>

class AppContext;
class BusyButton;
class ChoiceField;
class FormField;
class MenuRow;
class Page;
class PagedList;
class PersonHeader;
class PickerField;
class QAction;
class QLabel;
class ToggleSwitch;
struct PageRequest;

// Corrects one attendance day (a DayRecord holding `user_id` and `work_date`) in a form
// sheet: completes true once the day was saved, false when the sheet closed without saving.
// Callers reload what they show on true.
QCoro::Task<bool> editDay(QWidget *context, AppContext &ctx, JsonValue day);

// The form editDay shows. It takes its start values from the record once; a mode change only
// shows or hides fields and keeps what they hold. Every key goes out in every mode, and the
// service decides what a mode keeps; the form checks nothing itself.
//   auto *form = new DayForm(ctx.services->adminAttendance, day);   // Save closes its sheet with true
class DayForm : public QWidget {
    Q_OBJECT
public:
    DayForm(AdminAttendanceService service, JsonValue day, QWidget *parent = nullptr);

    QString mode() const;
    // As choosing it in the list.
    void chooseMode(const QString &key);
    std::optional<QTime> checkIn() const { return m_in; }
    std::optional<QTime> checkOut() const { return m_out; }
    void setTime(bool checkOut, const std::optional<QTime> &time);
    bool excused() const { return m_excused; }

    ChoiceField *modeField() const { return m_modeField; }
    QLabel *helpLine() const { return m_help; }
    QWidget *workedPart() const { return m_worked; }
    PickerField *timeField(bool checkOut) const { return checkOut ? m_outField : m_inField; }
    QAction *clearAction(bool checkOut) const { return checkOut ? m_outClear : m_inClear; }
    FormField *breakField() const { return m_break; }
    // Null unless the record as opened shows lateness.
    MenuRow *lateRow() const { return m_lateRow; }
    ToggleSwitch *lateSwitch() const { return m_lateSwitch; }
    FormField *countField(const QString &key) const { return m_counts.value(key); }
    FormField *reasonField() const { return m_reason; }
    FormField *summaryField() const { return m_summary; }
    FormField *notesField() const { return m_notes; }
    BusyButton *saveButton() const { return m_save; }
    // Whose day it is; null for a record without the person's name.
    PersonHeader *personHeader() const { return m_person; }

    // The POST body, keys in the service's order.
    JsonValue body() const;
    QCoro::Task<> submit();

private:
    void redraw();
    QCoro::Task<> chooseTime(bool checkOut);
    PickerField *makeTimeField(const QString &label, bool checkOut, QAction **clear);

    AdminAttendanceService m_service;
    JsonValue m_day;
    QString m_mode;
    std::optional<QTime> m_in;
    std::optional<QTime> m_out;
    bool m_excused = false;
    PersonHeader *m_person = nullptr;
    ChoiceField *m_modeField = nullptr;
    QLabel *m_help = nullptr;
    QWidget *m_worked = nullptr;
    PickerField *m_inField = nullptr;
    PickerField *m_outField = nullptr;
    QAction *m_inClear = nullptr;
    QAction *m_outClear = nullptr;
    FormField *m_break = nullptr;
    MenuRow *m_lateRow = nullptr;
    ToggleSwitch *m_lateSwitch = nullptr;
    QHash<QString, FormField *> m_counts;
    FormField *m_reason = nullptr;
    FormField *m_summary = nullptr;
    FormField *m_notes = nullptr;
    BusyButton *m_save = nullptr;
};

// Everyone's attendance days over a recent period, narrowed by a status filter and paged in.
// A period or status change starts a new load generation, so a reply (a next page too) asked
// for under the old choice never reaches the list.
class AttendanceLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPerPage = 30;

    explicit AttendanceLogScreen(AppContext &ctx, QString filter = {}, QWidget *parent = nullptr);

    QString status() const { return m_status; }
    int days() const { return m_days; }

    Page *page() const { return m_page; }
    SegTabs<int> *periodTabs() const { return m_tabs; }
    FilterRow<QString> *statusChips() const { return m_chips; }
    PagedList *list() const { return m_list; }

private:
    static QCoro::Task<ReplyPage> loadPage(QPointer<AttendanceLogScreen> screen, PageRequest request);
    void setFilter(int days, const QString &status);
    // What a tap on a card does: the day's details, from which it can be edited.
    void open(const JsonValue &day);
    QCoro::Task<> edit(JsonValue day);

    AppContext &m_ctx;
    QString m_status;
    int m_days = 30;
    Page *m_page = nullptr;
    SegTabs<int> *m_tabs = nullptr;
    FilterRow<QString> *m_chips = nullptr;
    PagedList *m_list = nullptr;
};
