/*
 * Shows one employee's leave requests and time corrections on two tabs, and sends new ones from
 * forms in sheets. One loader serves both tabs: switching swaps its load function and asks again,
 * and rows are told apart by a field that marks their kind. A form hands its request to
 * sendFromForm, which runs it in the page's name so that the outcome survives a closed form. The
 * list is then reloaded by one of two routes: the sheet closes with true and the coroutine that
 * opened it reloads, or the page's callback does so when the sheet went first. Much of the work is
 * coroutines on widgets that may be deleted during an await, so they take a watch first and test
 * it before touching members again.
 */
#include "screens/employee/requests_screen.h"

#include "core/services/services.h"
#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/record.h"
#include "core/request_texts.h"
#include "core/tasks.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/floating_button.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/picker_field.h"
#include "widgets/pickers.h"
#include "widgets/pills.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <optional>

// Where a form's request reports: the page, whose messages show its refusal, and what the
// page does when the request ends after the form was closed (its own reload).
struct RequestPage {
    // Reads null once the page is deleted; sendFromForm then falls back to the form itself.
    QPointer<QWidget> page;
    // May be empty, so it is tested before the call. It has to check for itself that the page
    // still lives, as requestPage's callback does.
    std::function<void()> endedAfterClose;
};

namespace {

// Shared by the page, the tab row and the list, so that their edges line up.
constexpr int kRequestsWidth = 900;
constexpr int kRequestReasonLimit = 500;
// How far back both forms' pickers reach, counted from the form's today: on 1 March of a leap year
// the first day offered is 1 January.
constexpr int kDaysBack = 60;
// Used both to read the correction's day and to write it back, so the two directions have to stay
// the same.
const QString kRequestDateFormat = QStringLiteral("yyyy-MM-dd");

// The first text of a pair is the key sent with the request, the second the label shown. The list
// is built at the first call and lives until the program ends, so the reference stays valid.
const ChoiceField::Options &leaveTypes()
{
    static const ChoiceField::Options types{{QStringLiteral("casual"), QStringLiteral("Casual")},
                                            {QStringLiteral("sick"), QStringLiteral("Sick")},
                                            {QStringLiteral("paid"), QStringLiteral("Paid")},
                                            {QStringLiteral("unpaid"), QStringLiteral("Unpaid")},
                                            {QStringLiteral("other"), QStringLiteral("Other")}};
    return types;
}

// Today as text, taken from Fmt::nowIst and not from the machine's local date. The forms turn it
// back into a date to set their pickers' limits.
QString todayText() { return Fmt::ymd(Fmt::nowIst()); }

// The system's short clock; the C locale's has seconds, so the pickers' style stands in for it.
QString clockText(QTime time)
{
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? time.toString(QString::fromLatin1(Pickers::kTimeFormat))
                                           : system.toString(time, QLocale::ShortFormat);
}

// Whatever is not "leave" counts as a correction. That is enough here because m_tab holds one of
// the two words: the constructor sets no other and applyTab refuses the rest.
RequestsService::Kind kindOf(const QString &tab)
{
    return tab == QLatin1String("leave") ? RequestsService::Kind::leave : RequestsService::Kind::correction;
}

// Builds the reason box for both forms. Blank text is not refused here; each form's submit trims
// and checks it.
FormField *reasonField(const QString &label, const QString &name, QWidget *parent)
{
    auto *field = new FormField(label, FormField::multiLine, parent);
    field->setObjectName(name);
    field->setLimit(kRequestReasonLimit, false);
    field->setLines(2, 4);
    return field;
}

// Comes without a handler: each form sets its own, which returns submit's task to the button
// instead of starting it detached.
BusyButton *sendButton(QWidget *parent)
{
    auto *send = new BusyButton(QStringLiteral("Send request"), {}, std::nullopt, false, parent);
    send->setObjectName(QStringLiteral("qv_request_send"));
    return send;
}

// Sends a form's request on behalf of its page: the service's refusal shows on the page, so
// it is seen even when the form was closed meanwhile, and the page hears when such a request
// ends. True when it went out and the form is still open; the form then closes itself.
QCoro::Task<bool> sendFromForm(QWidget *form, RequestPage target, Action::Send job)
{
    // The parameters are copies kept in the coroutine's frame, so target and job outlast the form.
    // The form pointer itself does not, hence the watch before the await.
    const auto self = watch(form);
    // Taken now: after the await the form and its sheet may be gone.
    const QPointer<Overlay> sheet = Overlay::of(form);
    // A message shown in the form's name would go down with the form, so the page is preferred.
    QWidget *context = target.page ? target.page.data() : form;
    auto run = Action::run(context, Action::Busy{form, "qv_request_busy"}, job);
    const bool sent = co_await std::move(run);
    // Three ways to be closed: the form is deleted, the sheet is deleted (or there was none), or
    // the sheet is closed but its widgets are still there.
    if (!alive(self) || !sheet || sheet->isClosed()) {
        // Runs for a refusal as well as a success, since sent is not looked at on this path.
        if (target.endedAfterClose)
            target.endedAfterClose();
        co_return false;
    }
    // False here means the request did not go out while the form is still open, so the form stays
    // with its input and can be sent again.
    co_return sent;
}

// The leave form: dates, type and reason; closes with true once the request went out.
class LeaveForm : public QWidget {
public:
    // The range is set in the body from m_today, which the initialiser list has filled by then.
    // The service and the page are the form's own copies.
    LeaveForm(RequestsService service, const QString &today, RequestPage page)
        : m_service(service), m_page(std::move(page)), m_today(Fmt::date(today).date())
    {
        setObjectName(QStringLiteral("qv_leave_form"));
        // Starts as a single day, so a form sent with its dates untouched asks for today alone.
        m_range = DateRange{m_today, m_today};
        QVBoxLayout *layout = Box::columnLayout(this, 14);
        m_dates = new PickerField(QStringLiteral("Dates"), Icons::calendarToday, this);
        m_dates->setObjectName(QStringLiteral("qv_leave_dates"));
        // A signal's handler cannot await, so the picker's coroutine is started detached; the text
        // is the label given with it. With the form as the connection's context, the handler goes
        // when the form does.
        connect(m_dates, &PickerField::opened, this, [this] { startDetached(chooseRange(), QStringLiteral("Leave dates: ")); });
        layout->addWidget(m_dates);
        m_typeField = new ChoiceField(QStringLiteral("Type"), leaveTypes(), m_type, this);
        m_typeField->setObjectName(QStringLiteral("qv_leave_type"));
        // An empty key falls back to the starting type, so m_type is not left empty and the
        // request still carries a type.
        connect(m_typeField, &ChoiceField::chosen, this,
                [this](const QString &key) { m_type = key.isEmpty() ? QStringLiteral("casual") : key; });
        layout->addWidget(m_typeField);
        m_reason = reasonField(QStringLiteral("Reason"), QStringLiteral("qv_leave_reason"), this);
        layout->addWidget(m_reason);
        BusyButton *send = sendButton(this);
        send->setOnPressed([this] { return submit(); });
        layout->addSpacing(4);
        layout->addWidget(send);
        // Needs m_dates, so it comes after the field is made.
        showRange();
    }

private:
    // The field keeps text of its own and does not follow m_range; call this after a change of the
    // range.
    void showRange() { m_dates->setValue(RequestTexts::rangeText(m_range.start, m_range.end)); }

    // Asks for a new range and keeps the old one when the picker ends without a choice.
    QCoro::Task<> chooseRange()
    {
        const auto self = watch(this);
        // Leave can be asked for after the fact as well as ahead: from 60 days before today to 365
        // days after it.
        auto pick = pickDateRange(this, m_range, m_today.addDays(-kDaysBack), m_today.addDays(365));
        const std::optional<DateRange> chosen = co_await std::move(pick);
        // The watch is tested before anything else, because m_range and m_dates are gone if the
        // form was deleted while the picker was open.
        if (!alive(self) || !chosen)
            co_return;
        m_range = *chosen;
        showRange();
    }

    // Checks the reason, sends, and closes the sheet on success. After a refusal the form stays as
    // it was filled in.
    QCoro::Task<> submit()
    {
        const auto self = watch(this);
        // Trimmed before the check, so a reason of spaces counts as missing, and the text is sent
        // without its outer blanks.
        const QString reason = m_reason->text().trimmed();
        if (reason.isEmpty()) {
            m_reason->setError(QStringLiteral("Please add a reason"));
            co_return;
        }
        // Closed through the sheet taken now: after the await this form may be gone.
        const QPointer<Overlay> sheet = Overlay::of(this);
        // Holds copies and not the form: the request can finish after the form is deleted, and a
        // change made in the form meanwhile does not alter what is sent.
        const Action::Send job = [service = m_service, range = m_range, type = m_type, reason] {
            return service.requestLeave(range.start, range.end, type, reason);
        };
        auto send = sendFromForm(this, m_page, job);
        const bool sent = co_await std::move(send);
        // sent is false both for a refusal and for a form closed early; in the second case
        // sendFromForm has already told the page.
        if (!alive(self) || !sent || !sheet)
            co_return;
        // newLeave compares the sheet's result with exactly this value and reloads the list;
        // another result leaves the list alone.
        sheet->close(JsonValue(true));
    }

    RequestsService m_service;
    const RequestPage m_page;
    // Fixed when the form is made, so the picker's limits do not move while the form is open.
    const QDate m_today;
    DateRange m_range;
    // Has to be one of the keys in leaveTypes(), since it is also the choice the field starts
    // with.
    QString m_type = QStringLiteral("casual");
    PickerField *m_dates;
    ChoiceField *m_typeField;
    FormField *m_reason;
};

// The correction form: the day, the right check-in and/or check-out, and what happened.
class CorrectionForm : public QWidget {
public:
    // The day is kept as the text it came in and goes to the service in that form; today serves as
    // the picker's last day and the base for its first.
    CorrectionForm(RequestsService service, const QString &day, const QString &today, RequestPage page)
        : m_service(service), m_page(std::move(page)), m_date(day), m_today(Fmt::date(today).date())
    {
        setObjectName(QStringLiteral("qv_correction_form"));
        QVBoxLayout *layout = Box::columnLayout(this, 14);
        m_day = new PickerField(QStringLiteral("Day"), Icons::calendarToday, this);
        m_day->setObjectName(QStringLiteral("qv_correction_day"));
        m_day->setValue(Fmt::dayLong(m_date));
        connect(m_day, &PickerField::opened, this, [this] { startDetached(chooseDay(), QStringLiteral("Correction day: ")); });
        layout->addWidget(m_day);

        auto *times = new QHBoxLayout;
        times->setSpacing(12);
        // The third argument points at the member to fill, which lets timeField and chooseTime
        // serve both times with the same code.
        m_inField = timeField(QStringLiteral("Actual check-in"), QStringLiteral("qv_correction_in"), &CorrectionForm::m_in);
        m_outField = timeField(QStringLiteral("Actual check-out"), QStringLiteral("qv_correction_out"), &CorrectionForm::m_out);
        times->addWidget(m_inField, 1);
        times->addWidget(m_outField, 1);
        layout->addLayout(times);

        m_reason = reasonField(QStringLiteral("What happened?"), QStringLiteral("qv_correction_reason"), this);
        m_reason->setPlaceholder(QStringLiteral("Forgot to check out"));
        layout->addWidget(m_reason);
        BusyButton *send = sendButton(this);
        send->setOnPressed([this] { return submit(); });
        layout->addSpacing(4);
        layout->addWidget(send);
    }

private:
    using Slot = std::optional<QTime> CorrectionForm::*;

    // "No change" is how an empty slot looks. Nothing in the form empties a slot again once a time
    // has been chosen for it.
    PickerField *timeField(const QString &label, const QString &name, Slot slot)
    {
        auto *field = new PickerField(label, Icons::schedule, this);
        field->setObjectName(name);
        field->setValue(QStringLiteral("No change"));
        connect(field, &PickerField::opened, this,
                [this, field, slot] { startDetached(chooseTime(field, slot), QStringLiteral("Correction time: ")); });
        return field;
    }

    QCoro::Task<> chooseDay()
    {
        const auto self = watch(this);
        // A day further back than the picker offers opens the picker at its first day; the
        // form keeps that day until another is chosen.
        auto pick = pickDate(this, QDate::fromString(m_date, kRequestDateFormat), m_today.addDays(-kDaysBack), m_today);
        const std::optional<QDate> chosen = co_await std::move(pick);
        if (!alive(self) || !chosen)
            co_return;
        // Written in the same format it was read with, so the next opening of the picker can parse
        // it and the service gets one form of date.
        m_date = chosen->toString(kRequestDateFormat);
        m_day->setValue(Fmt::dayLong(m_date));
    }

    // The picker's result goes through the member pointer, so the watch has to be tested before
    // the slot is written.
    QCoro::Task<> chooseTime(PickerField *field, Slot slot)
    {
        const auto self = watch(this);
        // Opens at the time already chosen, or at 17:20 when the slot is empty; that start is not
        // stored unless the picker returns it.
        const QTime start = (this->*slot).value_or(QTime(17, 20));
        auto pick = pickTime(this, start);
        const std::optional<QTime> chosen = co_await std::move(pick);
        if (!alive(self) || !chosen)
            co_return;
        // Rebuilt from hour and minute, which drops seconds: 09:05:42 would be kept as 09:05:00.
        this->*slot = QTime(chosen->hour(), chosen->minute());
        field->setValue(clockText(*(this->*slot)));
    }

    // Works like the leave form's submit, with one check more in front.
    QCoro::Task<> submit()
    {
        const auto self = watch(this);
        // One time is enough, for instance a check-out alone. The times are checked before the
        // reason, so with both missing the user is told about the times first.
        if (!m_in && !m_out) {
            // The picker fields are given no errors in this form, so this one shows at the reason
            // field as well.
            m_reason->setError(QStringLiteral("Choose the correct check-in or check-out time"));
            co_return;
        }
        const QString reason = m_reason->text().trimmed();
        if (reason.isEmpty()) {
            m_reason->setError(QStringLiteral("Please add a reason"));
            co_return;
        }
        const QPointer<Overlay> sheet = Overlay::of(this);
        // The times go as optionals, so an empty one tells the service apart from a chosen time
        // which side was left alone.
        const Action::Send job = [service = m_service, day = m_date, in = m_in, out = m_out, reason] {
            return service.requestCorrection(day, in, out, reason);
        };
        auto send = sendFromForm(this, m_page, job);
        const bool sent = co_await std::move(send);
        if (!alive(self) || !sent || !sheet)
            co_return;
        // The result newCorrection waits for before it reloads the list.
        sheet->close(JsonValue(true));
    }

    RequestsService m_service;
    const RequestPage m_page;
    // "yyyy-MM-dd" text; it may lie before the first day the picker offers.
    QString m_date;
    const QDate m_today;
    // Empty means this side stays as recorded; the same holds for m_out.
    std::optional<QTime> m_in;
    std::optional<QTime> m_out;
    PickerField *m_day;
    PickerField *m_inField;
    PickerField *m_outField;
    FormField *m_reason;
};

// The card's first row: the title and the status pill at its end.
QHBoxLayout *titleRow(const QString &title, const QString &status, QWidget *parent)
{
    // The row has no parent layout yet: the caller adds it to the card's column. Its widgets
    // already belong to the given parent.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new TextLabel(title, Text::style(ThemeX::t().titleSmall).weight(600).named(QStringLiteral("qv_request_title")), parent), 1);
    auto *pill = new Pill(Pill::status(status), parent);
    pill->setObjectName(QStringLiteral("qv_request_status"));
    // The title wraps before the status is cut.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Keeps the pill level with the title's first line when the title wraps.
    row->addWidget(pill, 0, Qt::AlignTop);
    return row;
}

// The lower part both kinds of card share. The note is tested trimmed but shown as it came.
void addReasonAndNote(QVBoxLayout *layout, const JsonValue &row, QWidget *parent)
{
    layout->addWidget(new TextLabel(Json::s(row, "reason"), Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_request_reason")), parent));
    // An empty or blank note is no note.
    if (const std::optional<QString> note = Json::sOrNull(row, "decision_note"); note && !note->trimmed().isEmpty())
        layout->addWidget(new TextLabel(QStringLiteral("Admin: ") + *note,
                                      Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_request_note")), parent));
}

} // namespace

RequestsScreen::RequestsScreen(AppContext &ctx, const QString &date, bool leave, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_date(date), m_leave(leave)
{
    setObjectName(QStringLiteral("qv_requests_screen"));
    // A given date wins over the leave flag. It has to be settled here, because the tabs, the
    // loader and the add button below read m_tab as they are made.
    if (!m_date.isEmpty())
        m_tab = QStringLiteral("correction");
    auto *outer = Box::columnLayout(this, 0);

    m_page = new Page(QStringLiteral("Requests"), this);
    m_page->setObjectName(QStringLiteral("qv_requests_page"));
    m_page->setMaxWidth(kRequestsWidth);
    m_page->header()->addBackButton();
    QPushButton *refresh = m_page->header()->addRefreshButton();
    // m_loader is still null at this point and is made further down; the check also covers a
    // loader that has been deleted.
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (m_loader)
            m_loader->refresh();
    });
    m_page->header()->addBell(m_ctx, &NotificationsScreen::make);

    auto *body = new QWidget;
    QVBoxLayout *bodyColumn = Box::columnLayout(body, 0);
    const SegTabs<QString>::Options options{{QStringLiteral("leave"), QStringLiteral("Leave")},
                                            {QStringLiteral("correction"), QStringLiteral("Corrections")}};
    m_tabs = new SegTabs<QString>(options, m_tab, [this](QString key) { selectTab(key); });
    m_tabs->setObjectName(QStringLiteral("qv_requests_tabs"));
    bodyColumn->addWidget(new ListAlignedRow(m_tabs, kRequestsWidth));

    // The load captures the service and the kind by value, not the screen. The kind is therefore
    // fixed, and a change of tab has to install a new load.
    m_loader = new Loader([service = m_ctx.services->requests, kind = kindOf(m_tab)] { return service.list(kind); },
                          [this](const JsonValue &data, Loader *) { return buildList(data); });
    m_loader->setObjectName(QStringLiteral("qv_requests_loader"));
    // New data refills the list that is already there instead of building another; content that is
    // not a PageList is left alone.
    m_loader->setUpdate([this](QWidget *content, const JsonValue &data) {
        if (auto *list = qobject_cast<PageList *>(content))
            fillList(list, data);
    });
    bodyColumn->addWidget(m_loader, 1);
    m_page->setBody(body);
    outer->addWidget(m_page);

    m_add = FloatingButton::extended(Icons::add, m_tab == QLatin1String("leave") ? QStringLiteral("Request leave")
                                                                               : QStringLiteral("New correction"));
    m_add->setObjectName(QStringLiteral("qv_requests_add"));
    m_add->anchorTo(m_page);
    // Reads m_tab at the click, so one connection serves both tabs.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_tab == QLatin1String("leave"))
            startDetached(newLeave(), QStringLiteral("Requests: "));
        else
            startDetached(newCorrection(), QStringLiteral("Requests: "));
    });
}

void RequestsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event again whenever the widget is shown after being hidden; the form should
    // open with the first one alone.
    if (m_opened)
        return;
    // Set before the timer fires, so a second show in between cannot queue a second form.
    m_opened = true;
    // After the first frame, over the screen as shown.
    QTimer::singleShot(0, this, [this] {
        // With neither a date nor the leave flag, the screen opens on its list and no form
        // appears.
        if (!m_date.isEmpty())
            startDetached(newCorrection(m_date), QStringLiteral("Requests: "));
        else if (m_leave)
            startDetached(newLeave(), QStringLiteral("Requests: "));
    });
}

RequestsScreen *RequestsScreen::onTab(AppContext &ctx, const QString &tab)
{
    // Made without a date or leave flag, so showEvent opens no form. An unknown tab is refused by
    // applyTab and leaves the screen on "leave".
    auto *screen = new RequestsScreen(ctx);
    // Before the first load runs, so that it already asks for this tab's list.
    screen->applyTab(tab);
    return screen;
}

// Choosing the current tab or an unknown word ends at applyTab, without a reload.
void RequestsScreen::selectTab(const QString &tab)
{
    if (!applyTab(tab) || !m_loader)
        return;
    // The other tab's rows stay in the loader until this tab's list comes: hide them now.
    if (auto *list = qobject_cast<PageList *>(m_loader->content()))
        fillList(list, m_loader->state().data);
    // Until this answers, the refilled list is usually the empty state: three leave rows seen from
    // the corrections tab are all skipped for want of their marker.
    startDetached(reloadList(), QStringLiteral("Requests: "));
}

bool RequestsScreen::applyTab(const QString &tab)
{
    if (tab == m_tab || (tab != QLatin1String("leave") && tab != QLatin1String("correction")))
        return false;
    // Set before the tabs are told, so that if setSelected reported the change back to selectTab,
    // the check above would end it there.
    m_tab = tab;
    m_tabs->setSelected(tab);
    m_add->setText(tab == QLatin1String("leave") ? QStringLiteral("Request leave") : QStringLiteral("New correction"));
    // The two labels differ in length, so the button is anchored again after its text changes.
    m_add->anchorTo(m_page);
    if (m_loader) {
        // Replaces the load but does not run it: selectTab reloads afterwards, while onTab leaves
        // it to the loader's first load.
        m_loader->setLoad([service = m_ctx.services->requests, kind = kindOf(tab)] { return service.list(kind); });
    }
    return true;
}

// Touches no member after the await, so it needs no watch of its own; callers that go on
// afterwards keep theirs.
QCoro::Task<> RequestsScreen::reloadList()
{
    if (!m_loader)
        co_return;
    auto reload = m_loader->reload();
    co_await std::move(reload);
}

// Builds the frame once; the rows come from fillList, which later updates call on the same list.
QWidget *RequestsScreen::buildList(const JsonValue &data)
{
    auto *list = new PageList(nullptr, kRequestsWidth, 96);
    list->setObjectName(QStringLiteral("qv_requests_list"));
    auto *rows = new QWidget;
    // fillList finds the rows by this name. Change one without the other and the list stays blank.
    rows->setObjectName(QStringLiteral("qv_requests_rows"));
    Box::columnLayout(rows, 8);
    list->addWidget(rows);
    fillList(list, data);
    return list;
}

// Rebuilds the rows from nothing for the tab in m_tab, which may be newer than the data it is
// given.
void RequestsScreen::fillList(PageList *list, const JsonValue &data)
{
    auto *rows = list->findChild<QWidget *>(QStringLiteral("qv_requests_rows"));
    if (!rows)
        return;
    QLayout *layout = rows->layout();
    // Without this a second filling would add its rows below the first.
    clearLayout(layout);
    const bool leaveTab = m_tab == QLatin1String("leave");
    // The field that marks a row's kind. Rows without it belong to the other tab and are skipped.
    const char *marker = leaveTab ? "leave_type" : "current_status";
    int shown = 0;
    for (const JsonValue &row : asMaps(data)) {
        if (!row.contains(marker))
            continue;
        layout->addWidget(leaveTab ? leaveCard(row) : correctionCard(row));
        ++shown;
    }
    // Counts the cards made and not the rows received, since the data may hold rows of the other
    // kind alone.
    if (shown == 0) {
        auto *empty = leaveTab ? new EmptyState(Icons::event, QStringLiteral("No leave requests yet"),
                                                QStringLiteral("Plan time off and your admin will be notified."))
                               : new EmptyState(Icons::schedule, QStringLiteral("No corrections yet"),
                                                QStringLiteral("Forgot to check out? Ask your admin to fix the time here."));
        empty->setObjectName(QStringLiteral("qv_requests_empty"));
        auto *holder = new QWidget;
        QVBoxLayout *spaced = Box::columnLayout(holder, 0);
        spaced->setContentsMargins(0, 60, 0, 0);
        spaced->addWidget(empty);
        layout->addWidget(holder);
    }
}

QWidget *RequestsScreen::leaveCard(const JsonValue &row)
{
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 6);
    const QString from = Json::s(row, "from_date");
    const QString to = Json::s(row, "to_date");
    // The dates are compared as text: equal ones give a single day, different ones a span joined
    // by "to".
    const QString title = from == to ? Fmt::dayMedium(from) : Fmt::dayShort(from) + QStringLiteral(" to ") + Fmt::dayShort(to);
    const QString status = Json::s(row, "status");
    layout->addLayout(titleRow(title, status, body));
    layout->addWidget(new TextLabel(RequestTexts::typeLine(row), Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_request_type")), body));
    addReasonAndNote(layout, row, body);
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_leave_card"));
    card->setPadding(14);
    // A request in another status gets no button, so a decided one cannot be cancelled from its
    // card.
    if (status == QLatin1String("pending")) {
        auto *cancel = new QPushButton(QStringLiteral("Cancel request"), body);
        cancel->setObjectName(QStringLiteral("qv_request_cancel"));
        cancel->setProperty("kind", QStringLiteral("text"));
        // Copied now, because row is a reference into the loader's data and the click comes later.
        const JsonValue id = Record::id(row);
        const QPointer<QWidget> where(card);
        // The screen is the context, not the card: the cancelling goes on after a reload has
        // replaced the card.
        connect(cancel, &QPushButton::clicked, this,
                [this, where, id] { startDetached(cancelLeave(where, id), QStringLiteral("Cancel request: ")); });
        layout->addWidget(cancel, 0, Qt::AlignRight);
    }
    return card;
}

// Corrections get no cancel button, whatever their status.
QWidget *RequestsScreen::correctionCard(const JsonValue &row)
{
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 6);
    layout->addLayout(titleRow(Fmt::dayMedium(Json::s(row, "work_date")), Json::s(row, "status"), body));
    layout->addWidget(new TextLabel(QStringLiteral("In: ") + RequestTexts::shownTime(row, "check_in") + QStringLiteral("   Out: ") + RequestTexts::shownTime(row, "check_out"),
                                  Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_request_times")), body));
    addReasonAndNote(layout, row, body);
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_correction_card"));
    card->setPadding(14);
    return card;
}

// Both arguments are taken by value, so they stay valid in the coroutine's frame while the dialog
// is open.
QCoro::Task<> RequestsScreen::cancelLeave(QPointer<QWidget> row, JsonValue id)
{
    const auto self = watch(this);
    if (!RequestsService::canAddress(id)) {
        // Nothing could address it; asking first would only end in nothing.
        showMessage(this, QStringLiteral("This request has no id, so it cannot be cancelled. Reload the list and try again."),
                    true);
        co_return;
    }
    auto ask = confirmDialog(this, QStringLiteral("Cancel this request?"), QStringLiteral("You can always send a new one."),
                             QStringLiteral("Cancel request"), true);
    const bool confirmed = co_await std::move(ask);
    // A card gone by now means the list was refilled while the question was open; the answer
    // belonged to the old row, so nothing is sent.
    if (!alive(self) || !confirmed || !alive(row))
        co_return;
    const Action::Send job = [service = m_ctx.services->requests, id] { return service.cancelLeave(id); };
    auto run = Action::run(this, Action::unmarked, job, QStringLiteral("Request cancelled"));
    co_await std::move(run);
    if (!alive(self))
        co_return;
    // Also after a refusal: the row may have been decided meanwhile.
    auto reload = reloadList();
    co_await std::move(reload);
}

RequestPage RequestsScreen::requestPage()
{
    // The callback captures the watch and not a bare this, since it may run after the screen is
    // deleted. It covers the case where the sheet's result is not true although a request went
    // out.
    const auto screen = watch(this);
    // A form closed while its request was out: the list still learns what it brought.
    return RequestPage{QPointer<QWidget>(this), [screen] {
                           if (alive(screen))
                               startDetached(screen->reloadList(), QStringLiteral("Requests: "));
                       }};
}

QCoro::Task<> RequestsScreen::newLeave()
{
    const auto self = watch(this);
    // The builder captures this pointer instead of the screen, so the context has to outlive the
    // sheet.
    AppContext *ctx = &m_ctx;
    const QString today = todayText();
    const RequestPage page = requestPage();
    const ContentBuilder build = [ctx, today, page] { return new LeaveForm(ctx->services->requests, today, page); };
    const QString title = QStringLiteral("Request leave");
    auto sheet = showFormSheet(this, build, title);
    const JsonValue result = co_await std::move(sheet);
    // A sheet dismissed without sending gives another result, and the list is left as it is.
    if (!alive(self) || result != JsonValue(true))
        co_return;
    auto reload = reloadList();
    co_await std::move(reload);
}

// The date is taken by value: a reference could dangle once the coroutine is suspended.
QCoro::Task<> RequestsScreen::newCorrection(QString date)
{
    const auto self = watch(this);
    AppContext *ctx = &m_ctx;
    const QString today = todayText();
    // The add button passes no date and gets today; showEvent passes the date the screen was
    // opened with.
    const QString day = date.isEmpty() ? today : date;
    const RequestPage page = requestPage();
    const ContentBuilder build = [ctx, day, today, page] { return new CorrectionForm(ctx->services->requests, day, today, page); };
    const QString title = QStringLiteral("Request a correction");
    auto sheet = showFormSheet(this, build, title);
    const JsonValue result = co_await std::move(sheet);
    if (!alive(self) || result != JsonValue(true))
        co_return;
    auto reload = reloadList();
    co_await std::move(reload);
}

QString RequestsScreen::dayCount(qint64 days) { return RequestTexts::dayCount(days); }
