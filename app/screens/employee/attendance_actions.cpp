#include "screens/employee/attendance_actions.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/session.h"
#include "core/tasks.h"
#include "widgets/action.h"
#include "widgets/button_row.h"
#include "widgets/theme.h"
#include "screens/employee/card_parts.h"
#include "screens/employee/requests_screen.h"
#include "core/day_records.h"
#include "screens/employee/today_screen.h"
#include "core/json.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"
#include "widgets/text_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kAbsenceReasonLimit = 255;

constexpr const char *kBreakBusy = "qv_break_busy";
constexpr const char *kCheckInBusy = "qv_check_in_busy";

bool onBreak(const TodayScreen &screen)
{
    const JsonValue *a = screen.attendance();
    return a && DayRecords::flag(*a, "on_break");
}


// The break dialog: the typed reason (as typed) when confirmed, none otherwise.
QCoro::Task<std::optional<QString>> askBreakReason(QWidget *context)
{
    const ContentBuilder build = [] {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("qv_break_dialog"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 4, 24, 20);
        column->setSpacing(12);
        column->addWidget(new TextLabel(QStringLiteral("Take a break"), Text::style(ThemeX::t().titleLarge).noWrap(), content));
        column->addWidget(new TextLabel(QStringLiteral("Your break time is not counted as working time."), Text::style(ThemeX::t().bodyMedium).secondary(), content));
        column->addWidget(new TextLabel(QStringLiteral("Reason (optional)"), Text::style(ThemeX::t().bodySmall).secondary().noWrap(),
                                      content));
        auto *field = new QLineEdit(content);
        field->setObjectName(QStringLiteral("qv_break_reason"));
        field->setMaxLength(kAbsenceReasonLimit);
        column->addWidget(field);
        QLabel *counter = new TextLabel(QStringLiteral("0/%1").arg(kAbsenceReasonLimit), Text::style(ThemeX::t().bodySmall).muted().noWrap(),
                                      content);
        column->addWidget(counter, 0, Qt::AlignRight);
        QObject::connect(field, &QLineEdit::textChanged, counter,
                         [counter](const QString &t) { counter->setText(QStringLiteral("%1/%2").arg(t.size()).arg(kAbsenceReasonLimit)); });
        auto *buttons = new ButtonRow(content);
        buttons->addClose(QStringLiteral("Cancel"), false, ButtonRow::text, QStringLiteral("qv_break_cancel"));
        QPushButton *start = buttons->add(QStringLiteral("Start break"), ButtonRow::primary, QStringLiteral("qv_break_start"));
        column->addWidget(buttons);
        QObject::connect(start, &QPushButton::clicked, start, [start, field] {
            if (Overlay *o = Overlay::of(start))
                o->close(JsonValue(field->text().toStdString()));
        });
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
        return content;
    };
    const JsonValue result = co_await showSheet(context, build);
    if (!result.is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(result.get<std::string>());
}

// "Send reason": the inputs are copied into the coroutine, so the sheet may close (and its
// button go) while the request runs.
QCoro::Task<> sendAbsence(QPointer<QWidget> sheet, QPointer<QPlainTextEdit> field, QPointer<TodayScreen> self,
                          AttendanceService service)
{
    if (!sheet || !field)
        co_return;
    const QString reason = field->toPlainText().trimmed();
    if (reason.isEmpty()) {
        showMessage(sheet, QStringLiteral("Write a short reason first"));
        co_return;
    }
    const Action::Job send = [service, reason]() { return service.notComing(reason); };
    auto run = Action::run(sheet, Action::unmarked, send);
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!reply || !sheet || !isMounted(sheet))
        co_return;
    if (self)
        self->setToday(*reply);
    if (Overlay *o = Overlay::of(sheet))
        o->close(true);
}

// Awaits one attendance change and writes the reply back while the screen is there.
QCoro::Task<JsonValue> writeAttendance(QCoro::Task<JsonValue> send, QPointer<TodayScreen> self, bool syncForm)
{
    JsonValue reply = co_await std::move(send);
    if (alive(self)) {
        self->setAttendance(reply);
        if (syncForm)
            self->syncForm();
    }
    co_return reply;
}

} // namespace

namespace AttendanceActions {

QCoro::Task<std::optional<JsonValue>> officePosition(TodayScreen &screen, QString label)
{
    if (!screen.locationOn())
        co_return JsonValue::object();
    const auto self = watch(&screen);
    AppContext &ctx = screen.context();
    co_await ctx.officeNetwork()->refresh(true);
    if (!self)
        co_return std::nullopt;
    if (DayRecords::flag(screen.officeRules(), "pc_checkin"))
        co_return JsonValue::object();
    if (alive(self))
        showMessage(self, label + QStringLiteral(" is done from your phone, at the office."), true);
    co_return std::nullopt;
}

QCoro::Task<> checkIn(TodayScreen &screen)
{
    // A reload while it runs may rebuild the card and its button; one check-in at a time.
    if (Action::Mark::isSet(screen, kCheckInBusy))
        co_return;
    Action::Mark busy(screen, kCheckInBusy);
    const auto self = watch(&screen);
    const AttendanceService service = screen.context().services->attendance;
    std::optional<JsonValue> body = co_await officePosition(screen, QStringLiteral("Office check-in"));
    if (!body || !alive(self))
        co_return;
    const Action::Job send = [service, self, b = *body]() { return writeAttendance(service.checkIn(b), self, true); };
    auto run = Action::run(self, Action::unmarked, send);
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!reply || !alive(self))
        co_return;
    startDetached(self->context().inbox->refresh(), QStringLiteral("Unread count: "));
    showMessage(self, QStringLiteral("Checked in at the office. Have a good day!"));
}

bool breakRunning(const TodayScreen &screen) { return Action::Mark::isSet(screen, kBreakBusy); }

QCoro::Task<> toggleBreak(TodayScreen &screen)
{
    if (breakRunning(screen))
        co_return;
    Action::Mark busy(screen, kBreakBusy);
    const auto self = watch(&screen);
    const AttendanceService service = screen.context().services->attendance;
    if (onBreak(screen)) {
        std::optional<JsonValue> body = co_await officePosition(screen, QStringLiteral("Resuming office time"));
        if (!body || !alive(self))
            co_return;
        const Action::Job send = [service, self, b = *body]() { return writeAttendance(service.endBreak(b), self, false); };
        const QString welcome = QStringLiteral("Welcome back");
        auto run = Action::run(self, Action::unmarked, send, welcome);
        co_await std::move(run);
        co_return;
    }
    const std::optional<QString> reason = co_await askBreakReason(self);
    if (!reason || !alive(self))
        co_return;
    const Action::Job send = [service, self, r = *reason]() { return writeAttendance(service.startBreak(r), self, false); };
    auto run = Action::run(self, Action::unmarked, send);
    co_await std::move(run);
}

QCoro::Task<> notComing(TodayScreen &screen)
{
    const auto self = watch(&screen);
    const JsonValue *attendance = screen.attendance();
    const QString prefill = attendance && DayRecords::is(*attendance, "status", "absent")
                                ? Json::s(*attendance, "reason")
                                : QString();
    const AttendanceService service = screen.context().services->attendance;

    const ContentBuilder build = [self, prefill, service] {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("qv_not_coming_sheet"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(12);
            column->addWidget(new TextLabel(
                QStringLiteral("Your admin will see this. If you come in later, you can still check in."), Text::style(ThemeX::t().bodyMedium).secondary(), content));
            column->addWidget(new TextLabel(QStringLiteral("Reason"), Text::style(ThemeX::t().bodySmall).secondary().noWrap(), content));
            auto *field = new TextEditor(kAbsenceReasonLimit, 2, 4, content);
            field->setObjectName(QStringLiteral("qv_not_coming_reason"));
            field->setPlaceholderText(QStringLiteral("Fever, will be back tomorrow"));
            field->setText(prefill);
            column->addWidget(field);
            column->addWidget(field->counter(), 0, Qt::AlignRight);
            field->moveCursor(QTextCursor::End);
            QTimer::singleShot(0, field, [field] { field->setFocus(); });

            auto *send = new BusyButton(QStringLiteral("Send reason"), {}, std::nullopt, false, content);
            send->setObjectName(QStringLiteral("qv_not_coming_send"));
            QPointer<QWidget> sheet(content);
            QPointer<QPlainTextEdit> reasonField(field);
            send->setOnPressed([sheet, reasonField, self, service] { return sendAbsence(sheet, reasonField, self, service); });
            column->addWidget(send);
            auto *leave = new QPushButton(QStringLiteral("Ask for leave instead"), content);
            leave->setObjectName(QStringLiteral("qv_not_coming_leave"));
            leave->setMinimumHeight(44);
            QObject::connect(leave, &QPushButton::clicked, leave, [leave] {
                if (Overlay *o = Overlay::of(leave))
                    o->close(JsonValue("leave"));
            });
            column->addWidget(leave);
            return content;
        };
    const QString title = QStringLiteral("Not coming in today?");
    const JsonValue result = co_await showFormSheet(self, build, title);
    if (!alive(self))
        co_return;
    if (result.is_boolean() && result.get<bool>()) {
        showMessage(self, QStringLiteral("Sent to your admin"));
    } else if (result == JsonValue("leave")) {
        // No day: a day would open the correction form instead of the leave form.
        TodayPages::openRequests(self, self->context(), QString(), true);
    }
}

} // namespace AttendanceActions

namespace TodayPages {

void openRequests(QWidget *context, AppContext &ctx, const QString &date, bool leave)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    auto *page = new RequestsScreen(ctx, date, leave);
    startDetached([](Navigator *n, QWidget *p) -> QCoro::Task<> { co_await n->push(p); }(nav, page),
                  QStringLiteral("Requests: "));
}

} // namespace TodayPages
