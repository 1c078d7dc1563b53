/*
 * Shows attendance days as a paged list under a period and a status filter, opens the details of a
 * day and corrects it in a form sheet. A filter change goes through setFilter(), which stores both
 * values before reloading, and loadPage() reads them from the screen when a page is requested.
 * Tapping a row leads to the details and from there to editDay(), whose form posts the day and
 * closes its sheet with true; that answer refreshes the list. Within the form, redraw() brings the
 * mode and time widgets in line with the members. Rows are painted, not built as widgets, so their
 * measured height and their drawing must agree.
 */
#include "screens/admin/attendance_log_screen.h"

#include "core/admin_days.h"
#include "core/app_context.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "core/services/services.h"
#include "core/tasks.h"
#include "screens/admin/admin_figures.h"
#include "screens/employee/day_card.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/filter_bar.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/paged_list.h"
#include "widgets/painted_rows.h"
#include "widgets/pills.h"
#include "widgets/picker_field.h"
#include "widgets/pickers.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kLogWidth = 1200;
// Part of the row's height but not of the card: height() adds it and paint() takes it off again,
// so the two must change together.
constexpr int kCardGap = 8;
constexpr int kDayFormReasonLimit = 255;
// Where the time picker opens for a day that has no time yet.
const QTime kPickerStart(9, 30);

// One log row: the day's card under its person's name in the list's column (the page list's
// insets at the view's width), the gap under it.
class LogRowPainter : public RowPainter {
public:
    explicit LogRowPainter(const AppContext &ctx) : m_ctx(ctx) {}

    // Measures with the same card width and name that paint() uses; a difference would cut the
    // card off or leave a hole under it.
    int height(const JsonValue &day, int, int width) const override
    {
        return DayCardPaint::height(m_ctx, day, Json::s(day, "employee_name"), cardWidth(width)) + kCardGap;
    }
    void paint(QPainter &p, const QRect &rect, const JsonValue &day, int, RowState state) const override
    {
        const int side = sideOf(rect.width());
        // The card ends above the gap. The lower bound of zero keeps a row shorter than the gap
        // from giving a negative height.
        const QRect card(rect.left() + side, rect.top(), cardWidth(rect.width()), std::max(0, rect.height() - kCardGap));
        DayCardPaint::paint(p, card, m_ctx, day, Json::s(day, "employee_name"), state);
    }

private:
    static int sideOf(int width) { return PageList::insetsFor(width, kLogWidth, 0).left; }
    // The left inset is taken off on both sides. With an inset of 16 a row of 400 leaves a card of
    // 368, and a very narrow view gives zero instead of a negative width.
    static int cardWidth(int width) { return std::max(0, width - 2 * sideOf(width)); }
    const AppContext &m_ctx;
};

// Takes a guarded pointer, so a refresh asked of a list that is gone ends at once.
QCoro::Task<> refreshList(QPointer<PagedList> list)
{
    if (!list)
        co_return;
    auto refresh = list->refresh();
    co_await std::move(refresh);
}

QString timeText(const std::optional<QTime> &time) { return time ? Pickers::clockText(*time) : QStringLiteral("-"); }

} // namespace

// ---- the day form ----

DayForm::DayForm(AdminAttendanceService service, JsonValue day, QWidget *parent)
    : QWidget(parent), m_service(service), m_day(std::move(day))
{
    // Fills the members from the day first, then builds the fields from them, and calls redraw()
    // once everything exists.
    setObjectName(QStringLiteral("qv_day_form"));
    const QString stored = Json::s(m_day, "status");
    // Only "absent" and "leave" are kept as they are. Any other stored status, or none, opens as
    // "auto", and that is also what saving then sends.
    m_mode = stored == QLatin1String("absent") || stored == QLatin1String("leave") ? stored : QStringLiteral("auto");
    // The day is tested first because value() throws on JSON that is not an object; otherwise a
    // null is parsed.
    m_in = DayCorrection::parseTime(m_day.is_object() ? m_day.value("check_in", JsonValue()) : JsonValue());
    m_out = DayCorrection::parseTime(m_day.is_object() ? m_day.value("check_out", JsonValue()) : JsonValue());
    m_excused = Json::b(m_day, "late_excused");

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Whose day this is: the sheet's title names only the day.
    if (const QString name = Json::s(m_day, "employee_name"); !name.isEmpty()) {
        QStringList about;
        // Empty parts are skipped before joining, so a person with a department but no code gets
        // no stray separator.
        for (const char *key : {"employee_code", "department"})
            if (const QString part = Json::s(m_day, key); !part.isEmpty())
                about << part;
        m_person = new PersonHeader(name, about.join(QStringLiteral(" · ")), this);
        column->addWidget(m_person);
    }

    ChoiceField::Options options;
    // The same table supplies the help text in redraw(), so the choices and their explanations
    // come from one place.
    for (const DayCorrection::Mode &m : DayCorrection::modes())
        options.append({m.key, m.label});
    m_modeField = new ChoiceField(QStringLiteral("Attendance"), options, m_mode, this);
    m_modeField->setObjectName(QStringLiteral("qv_day_mode"));
    connect(m_modeField, &ChoiceField::chosen, this, [this](const QString &key) { chooseMode(key); });
    auto *modeBlock = new QVBoxLayout;
    modeBlock->setSpacing(6);
    modeBlock->addWidget(m_modeField);
    m_help = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_day_mode_help")), this);
    m_help->setContentsMargins(14, 0, 14, 0);
    modeBlock->addWidget(m_help);
    column->addLayout(modeBlock);

    // What only a worked day has: times, break, lateness and the counts.
    m_worked = new QWidget(this);
    m_worked->setObjectName(QStringLiteral("qv_day_worked"));
    auto *worked = new QVBoxLayout(m_worked);
    worked->setContentsMargins(0, 0, 0, 0);
    worked->setSpacing(14);
    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    // Also hands back the field's clear action, which redraw() needs. m_worked must exist by now,
    // as it becomes the parent.
    m_inField = makeTimeField(QStringLiteral("Check-in"), false, &m_inClear);
    m_outField = makeTimeField(QStringLiteral("Check-out"), true, &m_outClear);
    times->addWidget(m_inField, 1);
    times->addWidget(m_outField, 1);
    worked->addLayout(times);

    m_break = new FormField(QStringLiteral("Break minutes"), FormField::number, m_worked);
    m_break->setObjectName(QStringLiteral("qv_day_break"));
    m_break->setText(QString::number(Json::i(m_day, "break_minutes")));
    worked->addWidget(m_break);

    // An excuse already given counts as late too. Without that, a day with no late minutes left
    // would offer no way to withdraw the excuse.
    const bool late = Json::n(m_day, "late_minutes").get<double>() > 0 || Json::b(m_day, "is_late") || m_excused;
    if (late) {
        m_lateRow = new MenuRow(Icons::late, QStringLiteral("Excuse late check-in"), m_worked);
        m_lateRow->setObjectName(QStringLiteral("qv_day_late"));
        m_lateRow->setSubtitle(Fmt::duration(Json::n(m_day, "late_minutes").get<double>())
                               + QStringLiteral(" late. Excused days count as on time."));
        m_lateSwitch = new ToggleSwitch;
        m_lateSwitch->setObjectName(QStringLiteral("qv_day_late_switch"));
        m_lateSwitch->setAccessibleName(QStringLiteral("Excuse late check-in"));
        m_lateSwitch->setOn(m_excused);
        m_lateRow->setTrailing(m_lateSwitch);
        // Shared by the switch and the tap on the row, so m_excused and the switch change together
        // whichever is used.
        const auto set = [this](bool on) {
            m_excused = on;
            m_lateSwitch->setOn(on);
        };
        connect(m_lateSwitch, &ToggleSwitch::requested, this, set);
        // Negates the value held at the moment of the tap, not the one from when the form was
        // built.
        m_lateRow->setTap([this, set] { set(!m_excused); });
        worked->addWidget(m_lateRow);
    }

    const JsonValue *found = Json::mapOrNull(m_day, "counts");
    // A day without counts is treated as one with an empty object, so the fields are still
    // created.
    const JsonValue counts = found ? *found : JsonValue::object();
    const JsonValue promos = ContentTypes::promoCounts(counts);
    auto *grid = new CardGrid(170, 12, 2, m_worked);
    grid->setObjectName(QStringLiteral("qv_day_counts"));
    for (const DayCorrection::Count &c : DayCorrection::countFields()) {
        auto *field = new FormField(c.label, FormField::number, grid);
        field->setObjectName(QStringLiteral("qv_day_count_") + c.key);
        const std::string key = c.key.toStdString();
        // A promotion count wins over a plain count with the same key. If promoCounts() gives 3
        // and the day's counts say 5, the field starts at 3.
        const qint64 start = promos.contains(key) ? Json::i(promos, key) : Json::i(counts, key);
        field->setText(QString::number(start));
        // body() and redraw() find the fields by these keys and use the pointers without a test,
        // so countFields() has to keep "promo_other" among its keys.
        m_counts.insert(c.key, field);
        grid->addWidget(field);
    }
    worked->addWidget(grid);
    column->addWidget(m_worked);

    // This field and the two below sit outside m_worked, so they stay available for an absence or
    // leave.
    m_reason = new FormField(QStringLiteral("Reason (early check-out or absence)"), FormField::line, this);
    m_reason->setObjectName(QStringLiteral("qv_day_reason"));
    m_reason->setLimit(kDayFormReasonLimit, false);
    m_reason->setText(Json::s(m_day, "reason"));
    column->addWidget(m_reason);
    m_summary = new FormField(QStringLiteral("Work summary"), FormField::multiLine, this);
    m_summary->setObjectName(QStringLiteral("qv_day_summary"));
    m_summary->setLines(2, 4);
    m_summary->setText(Json::s(m_day, "summary"));
    column->addWidget(m_summary);
    m_notes = new FormField(QStringLiteral("Notes"), FormField::line, this);
    m_notes->setObjectName(QStringLiteral("qv_day_notes"));
    m_notes->setText(Json::s(m_day, "notes"));
    column->addWidget(m_notes);

    m_save = new BusyButton(QStringLiteral("Save"), {}, std::nullopt, false, this);
    m_save->setObjectName(QStringLiteral("qv_day_save"));
    m_save->setOnPressed([this] { return submit(); });
    column->addSpacing(4);
    column->addWidget(m_save);
    // Has to come last, since it uses the help text, both time fields with their clear actions,
    // and the count fields.
    redraw();
}

// Builds either time field; `checkOut` decides the object name and which member the picker and the
// clear action write to. The action is returned through `clear`, which must not be null.
PickerField *DayForm::makeTimeField(const QString &label, bool checkOut, QAction **clear)
{
    auto *field = new PickerField(label, Icons::schedule, m_worked);
    field->setObjectName(checkOut ? QStringLiteral("qv_day_out") : QStringLiteral("qv_day_in"));
    connect(field, &PickerField::opened, this,
            [this, checkOut] { startDetached(chooseTime(checkOut), QStringLiteral("Day form time: ")); });
    *clear = field->box()->addAction(Icons::icon(Icons::close, ThemeX::c().textSecondary), QLineEdit::TrailingPosition);
    (*clear)->setToolTip(QStringLiteral("Clear"));
    // Clearing stores "no time", which is different from midnight.
    connect(*clear, &QAction::triggered, this, [this, checkOut] { setTime(checkOut, std::nullopt); });
    return field;
}

QString DayForm::mode() const { return m_mode; }

// An empty key is read as "auto", so m_mode is never empty. The field is set as well, which keeps
// it right when the mode is changed from code.
void DayForm::chooseMode(const QString &key)
{
    m_mode = key.isEmpty() ? QStringLiteral("auto") : key;
    m_modeField->setKey(m_mode);
    redraw();
}

// Both the picker and the clear action end here, so the text and the clear action follow each
// change.
void DayForm::setTime(bool checkOut, const std::optional<QTime> &time)
{
    (checkOut ? m_out : m_in) = time;
    redraw();
}

// Reads the members and writes the widgets, never the other way round, so it can be called after
// any change.
void DayForm::redraw()
{
    for (const DayCorrection::Mode &m : DayCorrection::modes())
        if (m.key == m_mode)
            m_help->setText(m.help);
    // The worked part is hidden, not emptied. Switching to "absent" and back brings the entries
    // back, and body() includes them in each mode.
    const bool worked = m_mode != QLatin1String("absent") && m_mode != QLatin1String("leave");
    m_worked->setVisible(worked);
    m_inField->setValue(timeText(m_in));
    m_outField->setValue(timeText(m_out));
    // A clear action is offered only when there is a time to remove; without one the field shows a
    // dash.
    m_inClear->setVisible(m_in.has_value());
    m_outClear->setVisible(m_out.has_value());
    // Shown while it holds something: most days have no promotion without a type.
    FormField *other = m_counts.value(QStringLiteral("promo_other"));
    // Judged when redraw() runs, not while typing, so entering 0 does not make the field vanish
    // under the cursor.
    other->setVisible(other->text() != QLatin1String("0"));
}

// Opens at the time already held, or at 9:30 for none. Leaving the picker keeps the current value.
QCoro::Task<> DayForm::chooseTime(bool checkOut)
{
    const auto self = watch(this);
    const std::optional<QTime> held = checkOut ? m_out : m_in;
    auto pick = pickTime(this, held.value_or(kPickerStart));
    const std::optional<QTime> chosen = co_await std::move(pick);
    if (!alive(self) || !chosen)
        co_return;
    // Seconds are dropped, so the field holds just an hour and a minute.
    setTime(checkOut, QTime(chosen->hour(), chosen->minute()));
}

// Sends the whole form, not just the changed fields. The count fields go in at the top level,
// although they were read from the nested "counts" object.
JsonValue DayForm::body() const
{
    JsonValue out = JsonValue::object();
    // Gives null for a missing key or a day that is not an object. The person and the date are
    // passed on exactly as received, since the form does not edit them.
    const auto held = [this](const char *key) { return m_day.is_object() ? m_day.value(key, JsonValue()) : JsonValue(); };
    out["user_id"] = held("user_id");
    out["work_date"] = held("work_date");
    out["status"] = m_mode.toStdString();
    out["check_in"] = DayCorrection::hm(m_in);
    out["check_out"] = DayCorrection::hm(m_out);
    // Sent as trimmed text, while the count fields below are converted by
    // DayCorrection::countValue().
    out["break_minutes"] = m_break->text().trimmed().toStdString();
    out["late_excused"] = m_excused;
    out["reason"] = m_reason->text().toStdString();
    out["summary"] = m_summary->text().toStdString();
    out["notes"] = m_notes->text().toStdString();
    for (const DayCorrection::Count &c : DayCorrection::countFields())
        out[c.key.toStdString()] = DayCorrection::countValue(m_counts.value(c.key)->text());
    return out;
}

QCoro::Task<> DayForm::submit()
{
    const auto self = watch(this);
    // Closed through the sheet taken now: after the await this form may be gone.
    const QPointer<Overlay> sheet = Overlay::of(this);
    // The service and the finished body are copied into the job, so the request is independent of
    // the form and of later typing.
    const AdminAttendanceService service = m_service;
    const JsonValue sent = body();
    const Action::Send job = [service, sent] { return service.saveDay(sent); };
    auto run = Action::run(this, Action::Busy{this, "qv_day_form_busy"}, job, QStringLiteral("Saved"));
    const bool saved = co_await std::move(run);
    // A failed save leaves the sheet open with the entries in place. A sheet already gone needs no
    // closing.
    if (!alive(self) || !saved || !sheet)
        co_return;
    sheet->close(JsonValue(true));
}

// Gives true only after a successful save, so callers can skip the refresh otherwise.
QCoro::Task<bool> editDay(QWidget *context, AppContext &ctx, JsonValue day)
{
    const AdminAttendanceService service = ctx.services->adminAttendance;
    // Captures copies of the service and the day instead of the context, and each call builds a
    // new form from them.
    const ContentBuilder build = [service, day] { return new DayForm(service, day); };
    const QString title = QStringLiteral("Edit ") + Fmt::dayMedium(Json::s(day, "work_date"));
    auto sheet = showFormSheet(context, build, title);
    const JsonValue result = co_await std::move(sheet);
    // Compared with the exact value that submit() closes with; a sheet dismissed in another way
    // reads as not saved.
    co_return result == JsonValue(true);
}

// ---- the log ----

AttendanceLogScreen::AttendanceLogScreen(AppContext &ctx, QString filter, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_status(std::move(filter))
{
    // The filter given to the constructor is already in m_status, so the chips and the first
    // request start from it.
    setObjectName(QStringLiteral("qv_attendance_log"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_page = new Page(QStringLiteral("Attendance log"), this);
    m_page->header()->addBackButton();
    m_page->header()->addBell(ctx, &NotificationsScreen::make);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Passes the current status along, so a new period keeps the chosen status; the chips below do
    // the same with the period.
    m_tabs = AdminFigures::periodTabs(m_days, [this](int days) { setFilter(days, m_status); });
    column->addWidget(new ListAlignedRow(m_tabs, kLogWidth));
    auto *filters = new FilterBar;
    m_chips = filters->addChips<QString>(AttendanceLog::statusOptions(), m_status,
                                         [this](const QString &status) { setFilter(m_days, status); });
    m_chips->setObjectName(QStringLiteral("qv_log_status"));
    column->addWidget(new ListAlignedRow(filters, kLogWidth));

    const auto screen = watch(this);
    // The list is given a static function and a guarded pointer, so a page request does not depend
    // on the screen still being there.
    m_list = new PagedList([screen](PageRequest request) { return loadPage(screen, std::move(request)); }, kPerPage);
    m_list->setObjectName(QStringLiteral("qv_log_list"));
    m_list->setEmpty(Icons::history, QStringLiteral("No records match"), QStringLiteral("Try a wider range or another filter."));
    // Read out as the card shows it first: whose day, which day, its status.
    m_list->model()->setText([](const JsonValue &day) {
        return QStringList{Json::s(day, "employee_name"), Fmt::dayMedium(Json::s(day, "work_date")),
                           Pill::status(Json::s(day, "status")).label}
            .join(QStringLiteral(", "));
    });
    // The row's day is looked up at the tap, so it is the one the model holds then.
    m_list->setRowPainter(std::make_unique<LogRowPainter>(m_ctx), [this](int row) { open(m_list->model()->row(row)); });
    m_list->view()->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(m_list, 1);
    m_page->setBody(body);
    m_page->setRefresh([list = QPointer<PagedList>(m_list)] { return refreshList(list); });
    layout->addWidget(m_page);
}

// The members are set before the reload because loadPage() takes the filter from them. The tabs,
// chips and list must exist by then, so the callbacks may not run during construction.
void AttendanceLogScreen::setFilter(int days, const QString &status)
{
    m_days = days;
    m_status = status;
    m_tabs->setSelected(days);
    m_chips->setSelected(status);
    startDetached(m_list->reload(), QStringLiteral("Attendance log: "));
}

QCoro::Task<ReplyPage> AttendanceLogScreen::loadPage(QPointer<AttendanceLogScreen> screen, PageRequest request)
{
    // With no screen there is no filter to ask with, so an empty page is returned instead of an
    // error.
    if (!screen)
        co_return ReplyPage();
    const AdminAttendanceService service = screen->m_ctx.services->adminAttendance;
    std::optional<ApiException> failure;
    ReplyPage page;
    try {
        // The filter is read here, before the wait; afterwards the screen is used only behind a
        // check.
        auto get = service.log(screen->m_days, screen->m_status, request.page, request.perPage, request.offset);
        page = co_await std::move(get);
    } catch (const ApiException &e) {
        // Carried out of the handler so that the notice and the rethrow happen after it has ended.
        failure = e;
    }
    // The notice needs a living screen, rows already shown and a request of the list's current
    // generation. A failure from a superseded request therefore raises no message about rows the
    // user has left.
    if (failure) {
        // With rows on screen the list keeps them and says nothing; the failure still has to show.
        if (alive(screen) && request.generation == screen->m_list->generation() && screen->m_list->model()->rowCount() > 0)
            showMessage(screen, failure->message, true);
        // Thrown in any case, so the list itself learns that the page failed, whether or not a
        // notice was shown.
        throw *failure;
    }
    co_return page;
}

// The edit action keeps its own copy of the day, because the model's rows can change while the
// details are open.
void AttendanceLogScreen::open(const JsonValue &day)
{
    const auto onEdit = [this, day] { startDetached(edit(day), QStringLiteral("Edit day: ")); };
    startDetached(showDayDetails(this, m_ctx, day, {}, onEdit), QStringLiteral("Day details: "));
}

// The list is refreshed only after a save, and only if the screen outlived the sheet.
QCoro::Task<> AttendanceLogScreen::edit(JsonValue day)
{
    const auto self = watch(this);
    auto editing = editDay(this, m_ctx, std::move(day));
    const bool saved = co_await std::move(editing);
    if (!alive(self) || !saved)
        co_return;
    auto again = m_list->refresh();
    co_await std::move(again);
}
