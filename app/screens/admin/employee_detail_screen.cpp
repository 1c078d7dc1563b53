/*
 * Builds an admin's page about one employee: figures for a chosen period, score cards, recent days
 * and the account actions. The loader asks the team service for everything in one request, and
 * each reply goes to build(), which stores the user record and makes the whole body again. The
 * header menu and the deletion card act on that stored record, so they have nothing to work with
 * until a first load has succeeded. Account actions run as coroutines that confirm first, send the
 * request and then mostly reload, so the page shows what the service now holds. After a wait they
 * check that the page still exists before touching its members.
 */
#include "screens/admin/employee_detail_screen.h"

#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/people.h"
#include "core/preferences.h"
#include "core/services/services.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/admin/admin_figures.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/admin/export_sheet.h"
#include "screens/admin/team_screen.h"
#include "screens/employee/day_card.h"
#include "core/record.h"
#include "screens/shared/score_parts.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/pills.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDetailWidth = 1200;
// Used twice: as the number of days asked for in the request and as the cap on the cards
// recentDays() makes. Change it here and both stay in step.
constexpr int kRecentLimit = 15;

// A task that is done at once. It lets a branch with no work return the same type as branches that
// start a real coroutine.
QCoro::Task<> nothing() { co_return; }

// Decides between the scored and the report layout. Work mode "report" settles it as unscored.
// Otherwise only an explicit boolean false in "ranked" turns scoring off: a missing key, a null or
// a text such as "false" still counts as scored, so an incomplete reply keeps the score layout.
bool isScored(const JsonValue &user, const JsonValue &performance)
{
    if (Json::s(user, "work_mode") == QLatin1String("report"))
        return false;
    const JsonValue *ranked = performance.is_object() && performance.contains("ranked") ? &performance.at("ranked") : nullptr;
    return !(ranked && ranked->is_boolean() && !ranked->get<bool>());
}

// Both layouts end up with six tiles. Unscored people get days worked and reports sent in front of
// the four shared tiles, with the attendance rate as a caption. Scored people get total content in
// front and attendance as a tile of its own at the end.
QWidget *detailTiles(const JsonValue &kpis, bool scored)
{
    auto *grid = new TileGrid;
    grid->setObjectName(QStringLiteral("qv_detail_tiles"));
    const auto add = [grid](const QString &label, const QString &value, const QString &caption, const QString &unit = {}) {
        auto *tile = new StatTile(label, value, std::nullopt, caption, unit);
        tile->setObjectName(QStringLiteral("qv_detail_tile"));
        grid->addWidget(tile);
    };
    const qint64 attended = Json::i(kpis, "attended_days");
    const qint64 reported = Json::i(kpis, "reported_days");
    if (!scored) {
        add(QStringLiteral("Days worked"), QString::number(attended),
            Fmt::number(Record::number(kpis, "attendance_rate")) + QStringLiteral("% attendance"));
        // The subtraction runs only when fewer reports than days exist, so the count is never
        // negative. With 20 days attended and 18 reported the caption is about 2 days without a
        // report; with 20 and 20 it reads "Every day worked".
        add(QStringLiteral("Reports sent"), QString::number(reported),
            reported < attended ? Fmt::countText(attended - reported, u"day", u"days") + QStringLiteral(" without")
                                : QStringLiteral("Every day worked"));
    } else {
        add(QStringLiteral("Total content"), Fmt::number(Record::number(kpis, "total_content")),
            Fmt::number(Record::number(kpis, "content_per_day")) + QStringLiteral(" per day"));
    }
    add(QStringLiteral("Hours worked"), Fmt::hours(Record::number(kpis, "worked_minutes")),
        QStringLiteral("avg ") + Fmt::duration(Record::number(kpis, "avg_worked_minutes")), QStringLiteral("h"));
    add(QStringLiteral("Extra time"), Fmt::hours(Record::number(kpis, "overtime_minutes")), {}, QStringLiteral("h"));
    add(QStringLiteral("Half days"), Record::whole(kpis, "half_days"), Record::whole(kpis, "late_days") + QStringLiteral(" late"));
    add(QStringLiteral("Absent"), Record::whole(kpis, "absent_days"), Record::whole(kpis, "leave_days") + QStringLiteral(" on leave"));
    if (scored)
        add(QStringLiteral("Attendance"), Fmt::number(Record::number(kpis, "attendance_rate")), {}, QStringLiteral("%"));
    return grid;
}

// Takes the "me" part of the performance data along with the whole of it, because the bars need
// the weights under "rules" that apply to everyone. The caller makes this card only when "me" is
// present.
AppCard *monthScoreCard(const JsonValue &me, const JsonValue &performance)
{
    auto *body = Box::column(nullptr, 12);
    body->layout()->addWidget(new SectionHeader(QStringLiteral("Score this month"),
                                                Fmt::number(Record::number(me, "score")) + QStringLiteral(" of 100 · ") + Json::s(me, "tier"),
                                                nullptr, body));
    auto *bars = new ScoreBars(me, Json::obj(Json::obj(performance, "rules"), "weights"), body);
    bars->setObjectName(QStringLiteral("qv_detail_score_bars"));
    body->layout()->addWidget(bars);
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_detail_score_card"));
    return card;
}

ChartCard *historyCard(const QList<JsonValue> &history)
{
    QStringList labels;
    QList<double> values;
    QList<QStringList> rows;
    // One pass fills the labels, the values and the table rows, so the same index means the same
    // month in the line and in the table. The months keep the order of the reply; nothing is
    // sorted here.
    for (const JsonValue &row : history) {
        const QString month = Json::s(row, "month");
        labels << month;
        values << Record::number(row, "score");
        rows << QStringList{month, Fmt::number(Record::number(row, "score")), Record::whole(row, "rank")};
    }
    auto *card = new ChartCard(QStringLiteral("Score history"), QStringLiteral("Monthly"), new TrendLine(labels, values),
                               {QStringLiteral("Month"), QStringLiteral("Score"), QStringLiteral("Rank")}, rows);
    card->setObjectName(QStringLiteral("qv_detail_history_chart"));
    return card;
}

} // namespace

EmployeeDetailScreen::EmployeeDetailScreen(AppContext &ctx, qint64 userId, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_userId(userId)
{
    setObjectName(QStringLiteral("qv_employee_detail"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_page = new Page(QStringLiteral("Employee"), this);
    m_page->setObjectName(QStringLiteral("qv_employee_detail_page"));
    m_page->header()->addBackButton();
    m_menu = m_page->header()->addIconAction(Icons::moreVert, QStringLiteral("More"));
    m_menu->setObjectName(QStringLiteral("qv_detail_menu"));
    // Hidden until build() has a user record, since the entries depend on who the person is and
    // whether the account is active or deleted.
    m_menu->hide();
    connect(m_menu, &QPushButton::clicked, this, [this] { openMenu(); });

    const TeamService team = ctx.services->team;
    // The request reads m_asked each time it runs, not once when the loader is made. That is why
    // changing the period needs no new loader: set m_asked, then reload. The service is captured
    // by value, the page by pointer.
    m_loader = new Loader([this, team] { return team.detail(m_userId, AdminFigures::rangeQuery(m_asked), kRecentLimit); },
                          [this](const JsonValue &data, Loader *) { return build(data); });
    m_loader->setObjectName(QStringLiteral("qv_detail_loader"));
    // The period ends today: shown again on a later day, it asks again.
    m_loader->setDayBound(true);
    m_page->setBody(m_loader);
    // The refresh callback holds a guarded pointer, so a pull after the loader has been destroyed
    // yields an empty task instead of a call on a dead object.
    m_page->setRefresh([loader = QPointer<Loader>(m_loader)] { return loader ? loader->reload() : nothing(); });
    layout->addWidget(m_page);
}

// A non-empty suffix in the preferences wins over the built-in one. A stored empty text counts as
// not set, so it cannot become the mark by which deleted accounts are told apart.
QString EmployeeDetailScreen::deletedSuffix(const AppContext &ctx)
{
    const std::optional<QString> own = ctx.prefs->getString(QString::fromLatin1(kDeletedSuffixKey));
    return own && !own->isEmpty() ? *own : QString::fromLatin1(kDeletedSuffix);
}

// Works from its arguments alone. A deleted account offers edit and CSV; one's own account adds
// the password reset; anyone else's also gets activate or deactivate, and delete. An ownId of 0 or
// less matches nobody, so a session without a user id is not mistaken for a record whose id reads
// as 0. The keys must match those in act().
QList<MenuEntry> EmployeeDetailScreen::menuFor(const JsonValue &user, qint64 ownId, const QString &deletedSuffix)
{
    const bool deleted = People::isDeleted(user, deletedSuffix);
    const bool own = ownId > 0 && Json::i(user, "id") == ownId;
    QList<MenuEntry> entries{{QStringLiteral("edit"), QStringLiteral("Edit profile")},
                             {QStringLiteral("csv"), QStringLiteral("Download CSV")}};
    if (!deleted)
        entries.append({QStringLiteral("reset"), QStringLiteral("Reset password")});
    if (!deleted && !own) {
        entries.append({QStringLiteral("toggle"), People::isActive(user) ? QStringLiteral("Deactivate") : QStringLiteral("Activate")});
        entries.append({QStringLiteral("delete"), QStringLiteral("Delete account"), true});
    }
    return entries;
}

// Same test as in menuFor(), including the rule that the session's id must be above 0. Keep the
// two alike, or the deletion card and the menu would disagree on who may be deleted.
bool EmployeeDetailScreen::isOwn(const JsonValue &user) const
{
    const qint64 own = m_ctx.session->userId();
    return own > 0 && Json::i(user, "id") == own;
}

bool EmployeeDetailScreen::isDeleted(const JsonValue &user) const
{
    return People::isDeleted(user, deletedSuffix(m_ctx));
}

// Gives the id to put in an account request, or nothing when no record is loaded or the service
// cannot address the id. Callers must stop on nothing. They ask for it after the confirmation, so
// it comes from the record held at that moment.
std::optional<JsonValue> EmployeeDetailScreen::accountId() const
{
    // The id as the record has it: a numeric text stays that text.
    const JsonValue id = m_user ? Record::id(*m_user) : JsonValue();
    if (!TeamService::canAddress(id))
        return std::nullopt;
    return id;
}

void EmployeeDetailScreen::reload() { startDetached(m_loader->reload(), QStringLiteral("Employee: ")); }

void EmployeeDetailScreen::openMenu()
{
    if (!m_user)
        return;
    // The choice arrives later, when the page may already be closed, so the callback checks the
    // watch before it uses the page. The entries themselves are fixed when the menu opens.
    const auto self = watch(this);
    openPopupMenu(m_menu, menuFor(*m_user, m_ctx.session->userId(), deletedSuffix(m_ctx)), [self](const QString &key) {
        if (alive(self))
            startDetached(self->act(key), QStringLiteral("Employee: "));
    });
}

// Not a coroutine itself: it hands back the task of the chosen method. A key that matches none
// gives an empty task, so a new menu entry does nothing until it is added here.
QCoro::Task<> EmployeeDetailScreen::act(QString key)
{
    if (key == QLatin1String("edit"))
        return edit();
    if (key == QLatin1String("csv"))
        return download();
    if (key == QLatin1String("reset"))
        return reset();
    if (key == QLatin1String("toggle"))
        return toggle();
    if (key == QLatin1String("delete"))
        return deleteAccount();
    return nothing();
}

// m_asked is the period requested, m_days the one on screen. Say 30 is shown and 7 is tapped:
// m_asked becomes 7 before the reload, because the request reads it. On success build() sets
// m_days to 7. On failure m_days is still 30 and m_asked goes back to 30. If 90 was tapped
// meanwhile, m_asked is no longer 7 and this call leaves the later choice alone.
QCoro::Task<> EmployeeDetailScreen::changePeriod(int days)
{
    const auto self = watch(this);
    m_asked = days;
    auto load = m_loader->reload();
    co_await std::move(load);
    if (!alive(self))
        co_return;
    // Not shown (it failed): the next load is of the period shown again, and a tap on the
    // new one tries once more.
    if (m_asked == days && m_days != days)
        m_asked = m_days;
}

// Runs for each successful load and replaces the whole body. m_days and m_user must be set before
// any card is made, because deletionCard(), headerCard() and the period tabs read them.
QWidget *EmployeeDetailScreen::build(const JsonValue &data)
{
    // Only the newest load is built, and it asked for m_asked.
    m_days = m_asked;
    const JsonValue *user = Json::mapOrNull(data, "user");
    // A reply without a user gives an empty object, not an unset value, so the cards below can
    // dereference m_user and the menu still opens.
    m_user = user ? *user : JsonValue::object();
    const QString name = Json::s(*m_user, "name");
    m_page->header()->setTitle(name.isEmpty() ? QStringLiteral("Employee") : name);
    m_menu->show();

    const JsonValue &performance = Json::obj(data, "performance");
    const bool scored = isScored(*m_user, performance);
    auto *list = new PageList(nullptr, kDetailWidth, PageList::kDefaultBottom);
    list->setObjectName(QStringLiteral("qv_detail_list"));
    if (const JsonValue *request = Json::mapOrNull(data, "deletion_request")) {
        list->addWidget(deletionCard(*request));
        list->addSpacing(12);
    }
    list->addWidget(headerCard(data));
    list->addSpacing(12);
    list->addWidget(AdminFigures::periodTabs(m_days, [this](int days) {
        // Compared with the period asked for, not the one shown, so a second tap on the same tab
        // while it is loading sends no second request.
        if (days != m_asked)
            startDetached(changePeriod(days), QStringLiteral("Employee: "));
    }));
    list->addSpacing(12);
    list->addWidget(detailTiles(Json::obj(Json::obj(data, "analytics"), "kpis"), scored));

    // Report writers get no charts at all. For the others the content trend is always there, while
    // the month's score and the history each appear only if the reply has them.
    if (scored) {
        auto *grid = new CardGrid(460, 12, 2);
        grid->setObjectName(QStringLiteral("qv_detail_charts"));
        grid->addWidget(AdminFigures::contentTrendCard(QStringLiteral("Content created"), Json::list(Json::obj(data, "analytics"), "trend")));
        if (const JsonValue *me = Json::mapOrNull(performance, "me"))
            grid->addWidget(monthScoreCard(*me, performance));
        const QList<JsonValue> history = Json::list(performance, "history");
        if (!history.isEmpty())
            grid->addWidget(historyCard(history));
        list->addSpacing(12);
        list->addWidget(grid);
    }
    list->addSpacing(20);
    list->addWidget(new SectionHeader(QStringLiteral("Recent days")));
    list->addSpacing(8);
    list->addWidget(recentDays(Json::obj(data, "recent")));
    return list;
}

// Shown above everything else while the reply carries a deletion request. It reads the name from
// m_user, so build() has to store the record first.
QWidget *EmployeeDetailScreen::deletionCard(const JsonValue &request)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QLabel *icon = Icons::label(Icons::warning, 24, row);
    icon->setProperty("textColor", QStringLiteral("bad"));
    line->addWidget(icon, 0, Qt::AlignVCenter);

    QString text = Json::s(*m_user, "name") + QStringLiteral(" asked to delete their account");
    const QString reason = Json::s(request, "reason");
    // The reason is optional. With one, the sentence runs on with a colon and the reason in curly
    // quotes; without one, it goes straight to the full stop and the due date.
    if (!reason.isEmpty())
        text += QStringLiteral(": \u201C") + reason + QStringLiteral("\u201D");
    text += QStringLiteral(". Delete it by ") + Json::s(request, "due_by") + QStringLiteral(".");
    line->addWidget(new TextLabel(text, Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_detail_deletion_text")), row), 1);

    // The same rules as the menu: never one's own account, never one already deleted.
    if (!isOwn(*m_user) && !isDeleted(*m_user)) {
        const auto self = watch(this);
        // The button runs the same deleteAccount() as the menu, so the confirmation cannot be
        // skipped from here. The lambda only returns a task and is no coroutine, so nothing in the
        // running task depends on its captures.
        auto *button = new BusyButton(QStringLiteral("Delete"), [self]() -> QCoro::Task<> {
            return alive(self) ? self->deleteAccount() : nothing();
        }, std::nullopt, true, row);
        button->setObjectName(QStringLiteral("qv_detail_deletion_delete"));
        line->addWidget(button, 0, Qt::AlignVCenter);
    }
    auto *card = new AppCard(row);
    card->setObjectName(QStringLiteral("qv_detail_deletion"));
    card->setBorderRole(&AppColors::bad);
    return card;
}

// Takes the person from m_user and only the performance part from data, so it must be called after
// build() has stored the record.
QWidget *EmployeeDetailScreen::headerCard(const JsonValue &data)
{
    const JsonValue &user = *m_user;
    QStringList parts;
    // Empty fields are left out before joining, so no stray separator appears. A person with a
    // department but no designation gets just the department, followed by "Writes reports" where
    // that applies.
    for (const char *key : {"designation", "department"})
        if (const QString part = Json::s(user, key); !part.isEmpty())
            parts << part;
    if (Json::s(user, "work_mode") == QLatin1String("report"))
        parts << QStringLiteral("Writes reports");
    PersonHeader::Look look;
    look.avatar = 56;
    look.highlighted = true;
    look.gap = 16;
    look.lineGap = 4;
    look.nameStyle = &TextTheme::titleLarge;
    look.lineStyle = &TextTheme::bodyMedium;
    auto *row = new PersonHeader(Json::s(user, "name"), parts.join(QStringLiteral(" · ")), look);
    row->nameLine()->setObjectName(QStringLiteral("qv_detail_name"));
    row->line()->setObjectName(QStringLiteral("qv_detail_role"));
    row->addBelow(new TextLabel(Json::s(user, "employee_code") + QStringLiteral(" · Joined ") + Fmt::dayShort(Json::s(user, "joined_on")),
                                Text::style(ThemeX::t().bodySmall).secondary().elide().named(QStringLiteral("qv_detail_code"))));
    if (!People::isActive(user)) {
        auto *pill = new Pill(Pill::status(QStringLiteral("cancelled"), QStringLiteral("Inactive")));
        pill->setObjectName(QStringLiteral("qv_detail_inactive"));
        row->addBelow(pill, Qt::AlignLeft);
    }

    // Depends only on "me" being in the reply; the work mode is not looked at here.
    if (const JsonValue *me = Json::mapOrNull(Json::obj(data, "performance"), "me")) {
        auto *score = Box::column(row, 0);
        score->layout()->addWidget(new TextLabel(Fmt::number(Record::number(*me, "score")),
                                               Text::style(ThemeX::t().headlineMedium).noWrap().aligned(Qt::AlignRight).named(QStringLiteral("qv_detail_score")), score));
        score->layout()->addWidget(new TextLabel(QStringLiteral("Rank ") + Record::whole(*me, "rank"),
                                               Text::style(ThemeX::t().bodySmall).secondary().noWrap().aligned(Qt::AlignRight).named(QStringLiteral("qv_detail_rank")), score));
        row->addTrailing(score);
    }
    auto *card = new AppCard(row);
    card->setObjectName(QStringLiteral("qv_detail_header"));
    return card;
}

QWidget *EmployeeDetailScreen::recentDays(const JsonValue &recent)
{
    const QList<JsonValue> rows = Json::list(recent, "rows");
    if (rows.isEmpty()) {
        auto *card = new AppCard(new EmptyState(Icons::calendarMonth, QStringLiteral("No records in this period")));
        card->setObjectName(QStringLiteral("qv_detail_no_days"));
        return card;
    }
    auto *grid = new CardGrid(320, 8, 3);
    grid->setObjectName(QStringLiteral("qv_detail_days"));
    const auto self = watch(this);
    // The cap is applied again here, so a reply with more rows than were asked for still makes no
    // more than 15 cards.
    for (qsizetype i = 0; i < rows.size() && i < kRecentLimit; ++i) {
        // A copy, because the card's callback outlives this function and the list of rows.
        const JsonValue day = rows.at(i);
        grid->addWidget(new DayCard(m_ctx, day, std::nullopt, [self, day] {
            if (alive(self))
                startDetached(self->editDayOf(day), QStringLiteral("Employee: "));
        }));
    }
    return grid;
}

// The day is taken by value: the coroutine needs it across the wait and may add the name to it
// without changing the card's copy. Closing the form without saving leaves the page as it is, with
// no reload.
QCoro::Task<> EmployeeDetailScreen::editDayOf(JsonValue day)
{
    const auto self = watch(this);
    // The days of this page carry no name: the form names whose day it is.
    if (Json::s(day, "employee_name").isEmpty() && day.is_object() && m_user)
        day["employee_name"] = Json::s(*m_user, "name").toStdString();
    auto editing = editDay(this, m_ctx, std::move(day));
    const bool saved = co_await std::move(editing);
    if (!alive(self) || !saved)
        co_return;
    reload();
}

QCoro::Task<> EmployeeDetailScreen::edit()
{
    const auto self = watch(this);
    if (!m_user)
        co_return;
    AppContext *ctx = &m_ctx;
    // The form gets a copy of the record, so a reload that replaces m_user while the sheet is open
    // does not change what is being edited.
    const JsonValue record = *m_user;
    const ContentBuilder form = [ctx, record]() -> QWidget * { return new EmployeeForm(*ctx, record); };
    auto sheet = showFormSheet(this, form, QStringLiteral("Edit profile"));
    const JsonValue result = co_await std::move(sheet);
    // A null result means the sheet closed with nothing saved, so there is nothing to load again.
    if (!alive(self) || result.is_null())
        co_return;
    reload();
}

// Needs no watch on the page, since no member is touched once the export has been awaited.
QCoro::Task<> EmployeeDetailScreen::download()
{
    if (!m_user)
        co_return;
    auto exporting = downloadEmployeesCsv(this, m_ctx, Json::i(*m_user, "id"), Json::s(*m_user, "name"));
    co_await std::move(exporting);
}

// Confirms, sends the reset, then shows the new sign-in details. The temporary password is taken
// from this one reply and is not kept in the page. Unlike the other account actions it does not
// reload at the end.
QCoro::Task<> EmployeeDetailScreen::reset()
{
    const auto self = watch(this);
    if (!m_user)
        co_return;
    // Name and email are copied before the dialog opens, because a reload during a wait can
    // replace m_user.
    const QString name = Json::s(*m_user, "name");
    const QString email = Json::s(*m_user, "email");
    auto asking = confirmDialog(this, QStringLiteral("Reset password?"),
                                QStringLiteral("This creates a new temporary password and signs ") + name + QStringLiteral(" out everywhere."),
                                QStringLiteral("Reset"));
    const bool confirmed = co_await std::move(asking);
    if (!alive(self) || !confirmed)
        co_return;
    const std::optional<JsonValue> id = accountId();
    if (!id)
        co_return;
    // The request holds its own copies of the service and the id, so it does not reach back into
    // the page while it runs.
    const auto send = [team = m_ctx.services->team, to = *id] { return team.resetPassword(to); };
    auto sending = Action::run(this, Action::unmarked, send);
    const std::optional<JsonValue> reply = co_await std::move(sending);
    // No reply means the action did not go through, and there is no password to show.
    if (!alive(self) || !reply)
        co_return;
    const QString password = Json::s(*reply, "temporary_password");
    // A blank password in the sign-in details would hand out an account nobody can enter.
    if (password.isEmpty()) {
        showMessage(this, QStringLiteral("The password was not reset. Try again."), true);
        co_return;
    }
    auto showing = showCredentials(this, m_ctx, email, name, password);
    co_await std::move(showing);
}

QCoro::Task<> EmployeeDetailScreen::toggle()
{
    const auto self = watch(this);
    if (!m_user)
        co_return;
    const QString name = Json::s(*m_user, "name");
    // Read once, before the question, and used for the wording, the request and the message alike.
    // For an active person it asks to deactivate, sends setActive with false and reports
    // "Deactivated", even if a reload changes m_user while the dialog is open.
    const bool active = People::isActive(*m_user);
    auto asking = active ? confirmDialog(this, QStringLiteral("Deactivate ") + name + QStringLiteral("?"),
                                         QStringLiteral("They will no longer be able to sign in. Their history is kept."),
                                         QStringLiteral("Deactivate"), true)
                         : confirmDialog(this, QStringLiteral("Activate ") + name + QStringLiteral("?"),
                                         QStringLiteral("They will be able to sign in again."), QStringLiteral("Activate"));
    const bool confirmed = co_await std::move(asking);
    if (!alive(self) || !confirmed)
        co_return;
    const std::optional<JsonValue> id = accountId();
    if (!id)
        co_return;
    const auto send = [team = m_ctx.services->team, to = *id, active] { return team.setActive(to, !active); };
    auto sending = Action::run(this, Action::unmarked, send, active ? QStringLiteral("Deactivated") : QStringLiteral("Activated"));
    // The result is not looked at: the page reloads whether or not the change went through, and so
    // shows the state the service reports.
    co_await std::move(sending);
    if (!alive(self))
        co_return;
    reload();
}

// Reached from the menu and from the deletion card; both leave it out for one's own account and
// for deleted ones, and this method does not test that again. A new caller has to make the same
// check first.
QCoro::Task<> EmployeeDetailScreen::deleteAccount()
{
    const auto self = watch(this);
    if (!m_user)
        co_return;
    const QString name = Json::s(*m_user, "name");
    auto asking = confirmDialog(this, QStringLiteral("Delete ") + name + QStringLiteral("'s account?"),
                                QStringLiteral("Their name, contact details, sign-in, devices, location checks, activity and photos "
                                               "are removed for good. Attendance and work records stay, without the name. This "
                                               "cannot be undone."),
                                QStringLiteral("Delete account"), true);
    const bool confirmed = co_await std::move(asking);
    if (!alive(self) || !confirmed)
        co_return;
    const std::optional<JsonValue> id = accountId();
    if (!id)
        co_return;
    const auto send = [team = m_ctx.services->team, to = *id] { return team.deleteAccount(to); };
    auto sending = Action::run(this, Action::unmarked, send, QStringLiteral("Account deleted"));
    co_await std::move(sending);
    if (!alive(self))
        co_return;
    // Stays on the page and loads the record anew. Once the record counts as deleted, the menu
    // shrinks to edit and CSV and the deletion card loses its button.
    reload();
}
