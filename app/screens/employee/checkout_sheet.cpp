/*
 * Carries out the check-out, from the button press to the updated day. run() saves pending edits,
 * takes a snapshot of the screen with values() and shows it in a CheckOutSheet. Confirming goes
 * from submit() through the snapshot's onSubmit to send(), which adds the location when it is on,
 * sends the work and writes the reply into the screen. The sheet closes with true only after a
 * successful send, and that result makes run() show the final message. Screen and sheet can both
 * disappear during an await, so code that uses them afterwards checks a watched pointer first.
 */
#include "screens/employee/checkout_sheet.h"

#include "core/api_types.h"
#include "core/services/services.h"
#include "core/app_context.h"
#include "core/content_types.h"
#include "core/format.h"
#include "widgets/action.h"
#include "widgets/icons.h"
#include "core/location.h"
#include "core/session.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "screens/employee/card_parts.h"
#include "core/day_records.h"
#include "screens/employee/today_screen.h"
#include "widgets/cards.h"
#include "core/json.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/pills.h"
#include "widgets/text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// run() sets the mark under this key and running() looks for it, so both have to use this
// constant.
constexpr const char *kCheckOutBusy = "qv_checkout_busy";
// One limit for the whole process, read when send() asks for the location.
std::chrono::milliseconds g_positionLimit = CheckOut::kPositionLimit;

// A free coroutine rather than a coroutine lambda: its parameter is copied into the coroutine's
// frame, while captures live in the lambda object and end with it.
QCoro::Task<> submitSheet(QPointer<CheckOutSheet> sheet)
{
    if (sheet)
        co_await sheet->submit();
}

} // namespace

// Reads m_values throughout, because `values` has already been moved from when the body starts.
// The figures are fixed once the sheet is built; afterwards only the reason box and its error
// change.
CheckOutSheet::CheckOutSheet(Values values, QWidget *parent) : QWidget(parent), m_values(std::move(values))
{
    setObjectName(QStringLiteral("qv_checkout_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 10, 24, 24);
    column->setSpacing(10);

    column->addWidget(new TextLabel(QStringLiteral("Check out"), Text::style(ThemeX::t().titleLarge).noWrap(), this));

    auto *row = new QHBoxLayout;
    row->addWidget(new TextLabel(Fmt::duration(double(m_values.workedMinutes)),
                               Text::style(ThemeX::t().displaySmall).noWrap().named(QStringLiteral("qv_checkout_worked")), this),
                   1);
    PillSpec spec;
    spec.label = result();
    spec.maxWidth = 150;
    spec.tone = m_values.resultTone();
    // Early is asked before off day, so the warning icon wins if both should hold.
    spec.icon = early() ? Icons::warning : offDay() ? Icons::moreTime : Icons::checkCircle;
    m_pill = new Pill(spec, this);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    column->addLayout(row);

    column->addWidget(new TextLabel(m_values.note(), Text::px(12.5).secondary(), this));
    column->addWidget(CardParts::divider(this));

    if (m_values.reportMode) {
        column->addWidget(new KvRow(QStringLiteral("Report"), m_values.reportValue(), false, this));
        column->addWidget(new KvRow(QStringLiteral("Photos"), QString::number(m_values.photoCount), false, this));
        if (missingReport())
            column->addWidget(
                new TextLabel(QStringLiteral("Write your report or add a photo of it before you check out."),
                            Text::px(13).bad(), this));
    } else {
        const QStringList &keys = ContentTypes::keys();
        const QStringList &labels = ContentTypes::labels();
        // Keys and labels are parallel lists: labels[i] names keys[i], so they must keep the same
        // length and order.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const qint64 count = Json::i(m_values.counts, keys[i].toStdString());
            QString value = QString::number(count);
            // The split is added only when there is something to split: 3 promotions show as "3
            // (...)", none as a bare "0".
            if (keys[i] == QLatin1String("promotions") && count > 0)
                value += QStringLiteral(" (") + ContentTypes::promoText(m_values.counts, QStringLiteral(", ")) +
                         QStringLiteral(")");
            column->addWidget(new KvRow(labels[i], value, false, this));
        }
        column->addWidget(CardParts::divider(this));
        column->addWidget(new KvRow(QStringLiteral("Sub total"), QString::number(subTotal()), true, this));
        // A total of zero adds this line and nothing more. Whether the button works depends on
        // missingReport() alone.
        if (subTotal() == 0)
            column->addWidget(new TextLabel(QStringLiteral("You haven't added any work today. You can go back and add it first."),
                            Text::px(13).warn(), this));
    }

    // Built even when the day is not early, only hidden, because refused() may have to show it
    // later. The warning frame inside exists only for an early day, so a box shown later has the
    // field without the frame.
    m_reasonBox = new QWidget(this);
    auto *reasonColumn = new QVBoxLayout(m_reasonBox);
    reasonColumn->setContentsMargins(0, 4, 0, 0);
    reasonColumn->setSpacing(8);
    if (early()) {
        auto *warning = new QFrame(m_reasonBox);
        warning->setObjectName(QStringLiteral("qv_checkout_warning"));
        const ToneColors warn = toneColors(Tone::warn);
        // The selector names the frame, so the background and the rounding do not spread to the
        // icon and text inside. HexArgb keeps the colour's transparency, which the plain name()
        // would drop.
        warning->setStyleSheet(QStringLiteral("QFrame#qv_checkout_warning { background: %1; border-radius: 12px; }")
                                   .arg(warn.background.name(QColor::HexArgb)));
        auto *wrow = new QHBoxLayout(warning);
        wrow->setContentsMargins(12, 10, 12, 10);
        wrow->setSpacing(10);
        QLabel *icon = Icons::label(Icons::warning, 20, warning);
        icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(warn.foreground.name()));
        wrow->addWidget(icon, 0, Qt::AlignTop);
        QLabel *text = new TextLabel(m_values.earlyWarning(), Text::px(13), warning);
        text->setObjectName(QStringLiteral("qv_checkout_warning_text"));
        text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(warn.foreground.name()));
        wrow->addWidget(text, 1);
        reasonColumn->addWidget(warning);
    }
    reasonColumn->addWidget(new TextLabel(QStringLiteral("Reason for leaving early"),
                                        Text::style(ThemeX::t().bodySmall).secondary().noWrap(), m_reasonBox));
    m_reason = new QLineEdit(m_reasonBox);
    m_reason->setObjectName(QStringLiteral("qv_checkout_reason"));
    // The field itself stops input at 255 characters, and the trimming in submit() can only
    // shorten it.
    m_reason->setMaxLength(255);
    reasonColumn->addWidget(m_reason);
    m_errorLabel = new TextLabel(QString(), Text::px(12).bad(), m_reasonBox);
    m_errorLabel->setObjectName(QStringLiteral("qv_checkout_error"));
    m_errorLabel->hide();
    reasonColumn->addWidget(m_errorLabel);
    // textEdited fires for the user's typing, not for setText, so the error goes away as soon as
    // an answer is begun.
    connect(m_reason, &QLineEdit::textEdited, this, [this] { setError(QString()); });
    column->addWidget(m_reasonBox);
    m_reasonBox->setVisible(early());

    column->addSpacing(6);
    m_confirm = new BusyButton(QStringLiteral("Confirm check-out"), {}, Icons::logout, false, this);
    m_confirm->setObjectName(QStringLiteral("qv_checkout_confirm"));
    const auto self = watch(this);
    // Without an action the button stays disabled: nothing to hand in yet.
    if (!missingReport())
        m_confirm->setOnPressed([self] { return submitSheet(self); });
    column->addWidget(m_confirm);
}

// Measured relative to the sheet, so the answer is right even before the sheet itself is on
// screen, when isVisible() would be false.
bool CheckOutSheet::reasonShown() const { return m_reasonBox->isVisibleTo(this); }

// An empty text clears the error: it hides the label and takes the mark off the field.
void CheckOutSheet::setError(const QString &error)
{
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
    m_reason->setProperty("error", !error.isEmpty());
    // A style sheet does not react to a changed property by itself; without this the field would
    // keep its former look.
    repolish(m_reason);
}

// Checks the reason, sends, and closes the sheet on success. A day that needs no reason by the
// sheet's own values goes out with an empty one, and the service may still ask for it through
// refused().
QCoro::Task<> CheckOutSheet::submit()
{
    // Trimmed first, so a reason of blanks counts as none.
    const QString reason = m_reason->text().trimmed();
    if (m_values.reasonRequired() && reason.isEmpty()) {
        setError(QStringLiteral("Please say why you are leaving early"));
        co_return;
    }
    const auto self = watch(this);
    // Holds its own copies of the handler and the reason, so the sending does not reach back into
    // the sheet.
    const std::function<QCoro::Task<>()> send = [onSubmit = m_values.onSubmit, reason] { return onSubmit(reason); };
    const GuardErrorSink toSheet = [self](const ApiException &e) {
        if (alive(self))
            self->refused(e);
    };
    auto run = Action::run(this, Action::unmarked, send, QString(), toSheet);
    const bool sent = co_await std::move(run);
    // After a failure the sheet is not closed here, so the user can correct the input and press
    // again.
    if (!sent || !alive(self))
        co_return;
    // This true is the result run() waits for.
    if (Overlay *o = Overlay::of(self))
        o->close(true);
}

// Sorts the service's refusals: a missing reason is asked for in the sheet, a missing report
// closes it, and anything else is shown as a message over the open sheet.
void CheckOutSheet::refused(const ApiException &e)
{
    if (e.code == QLatin1String("reason_required")) {
        // Also when the day did not look early here: the field shows so the answer can go in.
        m_reasonAsked = true;
        m_reasonBox->show();
        setError(e.message);
        m_reason->setFocus();
    } else if (e.code == QLatin1String("report_required")) {
        // The sheet works on a snapshot and cannot take in a report written later, so it has to
        // go. The parent is fetched before closing, while the overlay is certain to exist, and
        // false keeps run() from announcing a check-out.
        if (Overlay *o = Overlay::of(this)) {
            // The sheet is going: the message shows on what stays.
            QWidget *host = o->parentWidget();
            o->close(false);
            showMessage(host, e.message, true);
        }
    } else {
        showMessage(this, e.message, true);
    }
}

// Collects the text shown, leaving out hidden parts such as an unused reason box. A KvRow becomes
// one entry, like "Photos: 2"; its two labels are then skipped by their parent, or they would
// appear a second time.
QStringList CheckOutSheet::texts() const
{
    QStringList out;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (!w->isVisibleTo(this))
            continue;
        if (auto *kv = qobject_cast<KvRow *>(w))
            out.append(kv->nameLabel()->text() + QStringLiteral(": ") + kv->valueLabel()->text());
        else if (auto *l = qobject_cast<QLabel *>(w); l && !qobject_cast<KvRow *>(l->parentWidget()) && !l->text().isEmpty())
            out.append(l->text());
    }
    return out;
}

namespace CheckOut {

// True for as long as run() holds its mark, which includes the time the sheet is open.
bool running(const TodayScreen &screen) { return Action::Mark::isSet(screen, kCheckOutBusy); }

void setPositionLimit(std::chrono::milliseconds limit) { g_positionLimit = limit; }

namespace {
// The sheet keeps onSubmit and may call it when the screen is already gone; then nothing is sent.
QCoro::Task<> sendIfThere(QPointer<TodayScreen> screen, QString reason)
{
    if (screen)
        co_await send(*screen, std::move(reason));
}
} // namespace

// Copies what the sheet needs, so typing or reloading behind it does not alter the figures shown.
// Without attendance the photo and break counts are 0.
CheckOutSheet::Values values(TodayScreen &screen)
{
    CheckOutSheet::Values v;
    // A named object, because `today` may refer to it until the end of the function.
    const JsonValue empty = JsonValue::object();
    const JsonValue &today = screen.today() ? *screen.today() : empty;
    const JsonValue *a = screen.attendance();
    v.dayType = Json::s(today, "day_type");
    v.reportMode = screen.isReport();
    v.reportText = screen.form().summary();
    v.photoCount = a ? Json::list(*a, "files").size() : 0;
    // Whole minutes, rounded down: 3599 seconds give 59.
    v.workedMinutes = screen.workedSeconds() / 60;
    v.rules = Json::obj(today, "rules");
    v.breakMinutes = a ? Json::i(*a, "break_minutes") : 0;
    v.counts = screen.form().counts();
    // The split joins the counts because the sheet passes this one object to promoText. A key
    // found in both takes the split's value.
    for (const auto &[k, value] : screen.form().promoSplit().items())
        v.counts[k] = value;
    QPointer<TodayScreen> s(&screen);
    v.onSubmit = [s](QString reason) { return sendIfThere(s, std::move(reason)); };
    return v;
}

// Throws when the service refuses, which submit() receives through its error sink. `screen` must
// not be touched after an await until `self` has been checked.
QCoro::Task<> send(TodayScreen &screen, QString reason)
{
    const auto self = watch(&screen);
    AppContext &ctx = screen.context();
    const AttendanceService service = ctx.services->attendance;
    JsonValue position = JsonValue::object();
    // With the location off, the request still goes out, carrying an empty object as position.
    if (screen.locationOn()) {
        QCoro::Task<LocationResult> reading = DeviceLocation::current(*ctx.prefs, ctx.location(), g_positionLimit);
        const LocationResult where = co_await std::move(reading);
        if (!self)
            co_return;
        position = where.body();
    }
    // The payload is read after the wait for the location, so edits made during that wait are
    // included.
    auto request = service.checkOut(screen.workPayload(), std::move(position), std::move(reason));
    JsonValue reply = co_await std::move(request);
    if (!self)
        co_return;
    // Reached only once the service has accepted; a refusal leaves by exception above and the
    // autosave stays as it was.
    screen.autosave().reset();
    if (alive(self)) {
        screen.setAttendance(std::move(reply));
        screen.syncForm();
    }
}

// There is no await between the test and the mark, so two quick presses cannot both get through.
QCoro::Task<> run(TodayScreen &screen)
{
    if (running(screen))
        co_return;
    Action::Mark busy(screen, kCheckOutBusy);
    const auto self = watch(&screen);
    // Saved before the snapshot is taken, so the sheet shows the state of the form after the save.
    co_await screen.flushSave();
    if (!alive(self))
        co_return;
    CheckOutSheet::Values v = values(screen);
    SheetOptions options;
    options.isScrollControlled = true;
    options.useSafeArea = true;
    const ContentBuilder build = [v]() -> QWidget * { return new CheckOutSheet(v); };
    const JsonValue result = co_await showSheet(self, build, options);
    if (!alive(self))
        co_return;
    // A sheet closed in another way need not return a boolean, so the type is tested before the
    // value is read.
    if (result.is_boolean() && result.get<bool>()) {
        // Runs by itself, so the message does not wait for the network.
        startDetached(self->context().inbox->refresh(), QStringLiteral("Unread count: "));
        showMessage(self, QStringLiteral("Checked out. See you tomorrow!"));
    }
}

} // namespace CheckOut
