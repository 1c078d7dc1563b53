// The employee detail page and the CSV export against the test server: the menu by account,
// the tiles of scored and unscored people, the deletion card, the recent days, the export's
// periods and links, and the account actions.
#include "core/clock.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/employee/day_card.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/export_sheet.h"
#include "support/drain.h"
#include "support/message_log.h"
#include "support/renders.h"
#include "support/root_window.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/pills.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

// Qt Test stores column values in QVariant, so a type used with addColumn() and QFETCH needs this.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(JsonValue)
Q_DECLARE_METATYPE(TestReply)

namespace {

// The signed-in account has id 1. A record made with person(1) is therefore the admin's own, and
// the default id 7 is somebody else.
const JsonValue kAdmin = {{"id", 1}, {"name", "Meera Iyer"}, {"role", "admin"}};

// The id and the active flag are JSON values, so rows can pass them as number, text or boolean and
// check how the page reads each form.
JsonValue person(JsonValue id = 7, const char *email = "asha@acme.test", JsonValue active = true, const char *mode = "content")
{
    return {{"id", std::move(id)},        {"name", "Asha Rao"},         {"email", email},
            {"employee_code", "BW007"},   {"department", "Marketing"}, {"designation", "Content Designer"},
            {"role", "employee"},         {"work_mode", mode},          {"joined_on", "2023-04-03"},
            {"is_active", std::move(active)}};
}

// Just the two counts vary; the other figures are fixed. The average of 456 minutes is 9120 / 20
// and stays the same when a row passes 12 attended days.
JsonValue kpis(int attended = 20, int reported = 18)
{
    return {{"attended_days", attended}, {"attendance_rate", 90.9}, {"reported_days", reported},
            {"total_content", 64},       {"content_per_day", 3.2},  {"worked_minutes", 9120},
            {"avg_worked_minutes", 456}, {"overtime_minutes", 185}, {"half_days", 2},
            {"late_days", 3},            {"absent_days", 1},        {"leave_days", 1}};
}

// Fourteen days with changing amounts, each total being the sum of its five kinds. For day 4 that
// is 1 + 0 + 2 + 1 + 0 = 4.
JsonValue trend()
{
    JsonValue rows = JsonValue::array();
    for (int d = 1; d <= 14; ++d)
        rows.push_back({{"date", QDate(2024, 3, d).toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                        {"static_posts", d % 3}, {"carousel_posts", d % 2}, {"reels", (d + 1) % 3},
                        {"promotions", d % 4 == 0}, {"case_studies", d % 5 == 0},
                        {"total", d % 3 + d % 2 + (d + 1) % 3 + (d % 4 == 0) + (d % 5 == 0)}});
    return rows;
}

JsonValue performance(JsonValue ranked = true)
{
    JsonValue p = {{"me", {{"score", 78.4}, {"rank", 2}, {"tier", "Strong"}, {"work_score", 82}, {"hours_score", 90},
                           {"attendance_score", 95}, {"extra_score", 40}, {"punctuality_score", 85}}},
                   {"history", {{{"month", "Jan 2024"}, {"score", 70}, {"rank", 3}},
                                {{"month", "Feb 2024"}, {"score", 74.5}, {"rank", 2}},
                                {{"month", "Mar 2024"}, {"score", 78.4}, {"rank", 2}}}},
                   {"rules", {{"weights", {{"work", 40}, {"hours", 20}, {"attendance", 20}, {"extra", 10}, {"punctuality", 10}}}}}};
    // Passing null leaves the key out of the reply, which stands for a service that does not send
    // it. It does not produce a null value.
    if (!ranked.is_null())
        p["ranked"] = std::move(ranked);
    return p;
}

// The date and the status vary, while check-in and check-out stay on 8 March. The total of 3
// matches the counts, 2 static posts and 1 reel.
JsonValue day(const char *date, const char *status)
{
    return {{"id", 100}, {"user_id", 7}, {"work_date", date}, {"status", status}, {"status_label", "Present"},
            {"work_mode", "content"}, {"check_in", "2024-03-08T09:05:00+05:30"}, {"check_out", "2024-03-08T18:10:00+05:30"},
            {"worked_minutes", 485}, {"counts", {{"static_posts", 2}, {"reels", 1}}}, {"total_content", 3}};
}

JsonValue pageReply(JsonValue user = person(), JsonValue perf = performance())
{
    return {{"user", std::move(user)}, {"analytics", {{"kpis", kpis()}, {"trend", trend()}}}, {"performance", std::move(perf)}};
}

// Takes the record by value, so the caller's copy stays as it was. An existing key is overwritten
// and a new one is added.
JsonValue with(JsonValue record, const char *key, JsonValue value)
{
    record[key] = std::move(value);
    return record;
}

// Throws when the body is not JSON, and an empty body is not. A request without values must
// therefore send an empty object to pass the tests that use this.
JsonValue bodyOf(const HttpRequest &request) { return JsonValue::parse(request.body.toStdString()); }

// The clock the export and the page read India's date from.
class FixedClock : public Clock {
public:
    // Time stands still at the moment given, so a test that crosses midnight while running still
    // gets the dates its row expects.
    explicit FixedClock(QDateTime utc) : m_utc(std::move(utc)) {}
    QDateTime nowUtc() const override { return m_utc; }

private:
    QDateTime m_utc;
};

} // namespace

// Opens the page, or the export alone, in a real window and talks to it the way a user would:
// through the menu actions, the dialogs and the cards. open() sets the replies before it builds
// the page, act() starts an action, confirm() answers its question, and last() and count() tell
// what reached the server. Links meant for the browser end up in m_opened.
class TestEmployeeDetail : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menu_data();
    void menu();
    void tiles_data();
    void tiles();
    void deletionCard_data();
    void deletionCard();
    void recentDays();
    void savedDayReloads();
    void failedPeriodChange();
    void exportRange_data();
    void exportRange();
    void exportLink_data();
    void exportLink();
    void reset_data();
    void reset();
    void accountActions_data();
    void accountActions();

    void renders_data();
    void renders();

private:
    EmployeeDetailScreen *open(const JsonValue &reply = pageReply(), const JsonValue &recent = JsonValue::object(), QSize size = {1280, 820});
    QStringList menuLabels();
    QStringList tileLabels() const;
    QString caption(const QString &tile) const;
    Overlay *overlay() const;
    MessageHost *messages() const { return MessageHost::find(m_window->root); }
    const HttpRequest *last(const QByteArray &method, const QByteArray &path) const;
    void confirm();

    std::unique_ptr<ScreenFixture> m_env;
    std::unique_ptr<RootWindow> m_window;
    // Clock holds a plain pointer to this object, so it has to outlive its use there; cleanup()
    // sees to that.
    std::unique_ptr<FixedClock> m_clock;
    // Pushed onto the navigator of m_window and deleted along with that window. The pointer does
    // not clear itself, so it is valid only as long as the window it was opened in.
    EmployeeDetailScreen *m_screen = nullptr;
    QList<QUrl> m_opened;
};

void TestEmployeeDetail::init()
{
    // The fixture makes no navigator here because the tests build their own RootWindow, whose
    // whole area, overlays included, can be searched.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.user = kAdmin, .navigator = false});
    m_opened.clear();
    // Records the link and reports success, so no browser is started and the code under test
    // carries on as if one had opened.
    ContextSetup(*m_env->ctx).setOpenLink([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

// The order counts. The window goes first because its page uses the context held by the fixture,
// and the clock is taken out of Clock before it is destroyed, so that no pointer to a dead object
// remains there.
void TestEmployeeDetail::cleanup()
{
    m_window.reset();
    m_screen = nullptr;
    m_env.reset();
    Clock::setInstance(nullptr);
    m_clock.reset();
}

EmployeeDetailScreen *TestEmployeeDetail::open(const JsonValue &reply, const JsonValue &recent, QSize size)
{
    // The id is taken from the reply, which keeps the path and the record in step. It is read
    // leniently, so the record with the text "1" is served at /admin/employees/1.
    const qint64 id = Json::i(reply.value("user", JsonValue::object()), "id");
    const QByteArray path = "/admin/employees/" + QByteArray::number(id);
    m_env->server.on("GET", path, TestReply::ok(reply));
    // Both replies must be in place before the page is built, since the page loads the person and
    // the recent days on its own.
    m_env->server.on("GET", "/admin/attendance", TestReply::ok(recent));
    // A second call within one test replaces the window and deletes the former page with it, so
    // pointers taken from the first page end here.
    m_window = std::make_unique<RootWindow>(size);
    m_screen = new EmployeeDetailScreen(*m_env->ctx, id);
    m_window->root->push(m_screen);
    // The macro returns without a value on failure, which this function may not do, so it runs in
    // a lambda. After a failed wait the page is still returned.
    [&] { QTRY_VERIFY(!m_screen->loader()->state().loading); }();
    drainDeferredWork();
    return m_screen;
}

QStringList TestEmployeeDetail::menuLabels()
{
    QStringList labels;
    // A hidden button gives an empty list without being clicked.
    if (!m_screen->menuButton()->isVisibleTo(m_screen))
        return labels;
    m_screen->menuButton()->click();
    auto *menu = m_screen->menuButton()->findChild<QMenu *>(QStringLiteral("qv_popup_menu"));
    if (!menu)
        return labels;
    // Marks an entry that has an icon as dangerous. Just the deletion of an account is expected to
    // carry one, so an icon on another entry would fail the comparison.
    for (QAction *action : menu->actions())
        labels << action->text() + (action->icon().isNull() ? QString() : QStringLiteral(" (danger)"));
    // An open menu would stay in the way of the rest of the test, so it is closed and its deferred
    // work finished before the labels are returned.
    menu->close();
    drainDeferredWork();
    return labels;
}

QStringList TestEmployeeDetail::tileLabels() const
{
    QStringList labels;
    for (const StatTile *tile : m_screen->findChildren<StatTile *>(QStringLiteral("qv_detail_tile")))
        labels << tile->labelLine()->text();
    return labels;
}

// The text for a missing tile lets a row expect its absence. An empty string could not be told
// from a tile without a caption.
QString TestEmployeeDetail::caption(const QString &label) const
{
    for (const StatTile *tile : m_screen->findChildren<StatTile *>(QStringLiteral("qv_detail_tile")))
        if (tile->labelLine()->text() == label)
            return tile->captionLine()->text();
    return QStringLiteral("(no tile)");
}

// Searches the whole window and passes over overlays that are closed but not yet deleted. With
// several open, the last one found is returned, or null when there is none.
Overlay *TestEmployeeDetail::overlay() const
{
    Overlay *found = nullptr;
    for (Overlay *o : m_window->window.findChildren<Overlay *>())
        if (!o->isClosed())
            found = o;
    return found;
}

// Keeps the last match, so after several loads it returns the newest. The path is compared without
// its query, which is why the tests read the period from the request they get back.
const HttpRequest *TestEmployeeDetail::last(const QByteArray &method, const QByteArray &path) const
{
    const HttpRequest *found = nullptr;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.method == method && r.path == path)
            found = &r;
    return found;
}

// Waits for the question because it opens some time after the action starts. A failed wait leaves
// just this function; the caller goes on and fails at its own next check.
void TestEmployeeDetail::confirm()
{
    QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok")));
    overlay()->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok"))->click();
}

void TestEmployeeDetail::menu_data()
{
    QTest::addColumn<JsonValue>("user");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("inactive");
    const QStringList full{"Edit profile", "Download CSV", "Reset password", "Deactivate", "Delete account (danger)"};
    // The admin's own record offers neither deactivation nor deletion, so admins cannot shut
    // themselves out from this page.
    QTest::newRow("own account") << with(person(1), "role", "admin") << QStringList{"Edit profile", "Download CSV", "Reset password"} << false;
    // The id comes as the text "1" while the signed-in account has the number 1. They must still
    // be recognised as the same person.
    QTest::newRow("own account, id as text") << person("1") << QStringList{"Edit profile", "Download CSV", "Reset password"} << false;
    // Differs from the "is_active false" row in the email alone, so it is the address that marks
    // an account as deleted. Resetting, activating and deleting are then no longer offered.
    QTest::newRow("deleted account") << person(7, "deleted-7@deleted.invalid", false) << QStringList{"Edit profile", "Download CSV"} << true;
    QTest::newRow("other, active") << person() << full << false;
    QTest::newRow("is_active false") << person(7, "asha@acme.test", false)
                                     << QStringList{"Edit profile", "Download CSV", "Reset password", "Activate", "Delete account (danger)"} << true;
    // A number 1 and the text "1" count as active, like the boolean true. Reading them as inactive
    // would offer Activate for an account that is in use.
    QTest::newRow("is_active 1") << person(7, "asha@acme.test", 1) << full << false;
    QTest::newRow("is_active \"1\"") << person(7, "asha@acme.test", "1") << full << false;
}

void TestEmployeeDetail::menu()
{
    QFETCH(JsonValue, user);
    QFETCH(QStringList, labels);
    QFETCH(bool, inactive);
    open(pageReply(user));
    QCOMPARE(m_screen->page()->header()->titleLabel()->text(), QStringLiteral("Asha Rao"));
    QCOMPARE(menuLabels(), labels);
    const auto *pill = m_screen->findChild<Pill *>(QStringLiteral("qv_detail_inactive"));
    // The pill is there for inactive accounts and missing otherwise, so its presence is compared
    // with the expected flag before its text is read.
    QCOMPARE(bool(pill), inactive);
    if (pill)
        QCOMPARE(pill->spec().label, QStringLiteral("Inactive"));
}

void TestEmployeeDetail::tiles_data()
{
    QTest::addColumn<JsonValue>("reply");
    QTest::addColumn<QStringList>("tiles");
    QTest::addColumn<QString>("reports");
    QTest::addColumn<bool>("charts");
    const QStringList scored{"Total content", "Hours worked", "Extra time", "Half days", "Absent", "Attendance"};
    const QStringList unscored{"Days worked", "Reports sent", "Hours worked", "Extra time", "Half days", "Absent"};
    // The mode "report" alone makes a person unscored: the performance in this reply still says
    // ranked is true.
    JsonValue writer = pageReply(person(7, "asha@acme.test", true, "report"));
    writer["analytics"]["kpis"] = kpis(12, 9);
    // The opposite case: the mode is content, but ranked is false, and the tiles are again those
    // of an unscored person.
    JsonValue everyDay = pageReply(person(), performance(false));
    everyDay["analytics"]["kpis"] = kpis(12, 12);
    QTest::newRow("content maker") << pageReply() << scored << "(no tile)" << true;
    // A reply without ranked must not take the score away, so just an explicit false does that.
    QTest::newRow("ranked missing counts as scored") << pageReply(person(), performance(nullptr)) << scored << "(no tile)" << true;
    // 12 days attended and 9 reported leave 3 without a report. In the next row 12 less 12 leaves
    // none, and the caption turns into a sentence instead of "0 days without".
    QTest::newRow("report writer, 3 days without") << writer << unscored << "3 days without" << false;
    QTest::newRow("ranked false, every day") << everyDay << unscored << "Every day worked" << false;
}

void TestEmployeeDetail::tiles()
{
    QFETCH(JsonValue, reply);
    QFETCH(QStringList, tiles);
    QFETCH(QString, reports);
    QFETCH(bool, charts);
    open(reply);
    QCOMPARE(tileLabels(), tiles);
    QCOMPARE(caption(QStringLiteral("Reports sent")), reports);
    // 456 minutes are 7 * 60 + 36. Both sets of tiles contain this one and the next, so the two
    // captions are checked in every row.
    QCOMPARE(caption(QStringLiteral("Hours worked")), QStringLiteral("avg 7h 36m"));
    QCOMPARE(caption(QStringLiteral("Absent")), QStringLiteral("1 on leave"));
    // The charts and the score card come and go together with the scored tiles, so one flag covers
    // both.
    QCOMPARE(bool(m_screen->findChild<QWidget *>(QStringLiteral("qv_detail_charts"))), charts);
    QCOMPARE(bool(m_screen->findChild<QWidget *>(QStringLiteral("qv_detail_score_card"))), charts);
    // The header keeps the score and rank either way.
    QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("qv_detail_score"))->text(), QStringLiteral("78.4"));
    QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("qv_detail_rank"))->text(), QStringLiteral("Rank 2"));
}

void TestEmployeeDetail::deletionCard_data()
{
    QTest::addColumn<JsonValue>("user");
    QTest::addColumn<JsonValue>("request");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deletable");
    QTest::newRow("with a reason") << person() << JsonValue{{"reason", "Moving abroad"}, {"due_by", "12 April 2024"}}
                                   << QStringLiteral("Asha Rao asked to delete their account: \u201CMoving abroad\u201D. Delete it by 12 April 2024.") << true;
    // An empty reason must drop the colon and the quotation marks as well. The row after it leaves
    // the key out and expects the same wording.
    QTest::newRow("without a reason") << person() << JsonValue{{"reason", ""}, {"due_by", "12 April 2024"}}
                                      << "Asha Rao asked to delete their account. Delete it by 12 April 2024." << true;
    // The request is shown on the admin's own record too, but without the button, in line with the
    // menu, which does not offer deletion there.
    QTest::newRow("own account") << person(1) << JsonValue{{"due_by", "12 April 2024"}}
                                 << "Asha Rao asked to delete their account. Delete it by 12 April 2024." << false;
    // A request can still be present in the reply after the deletion. The card then informs, and
    // offers nothing more to do.
    QTest::newRow("already deleted") << person(7, "deleted-7@deleted.invalid", false) << JsonValue{{"due_by", "1 May 2024"}}
                                     << "Asha Rao asked to delete their account. Delete it by 1 May 2024." << false;
}

void TestEmployeeDetail::deletionCard()
{
    QFETCH(JsonValue, user);
    QFETCH(JsonValue, request);
    QFETCH(QString, text);
    QFETCH(bool, deletable);
    open(with(pageReply(user), "deletion_request", request));
    QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("qv_detail_deletion_text"))->text(), text);
    auto *button = m_screen->findChild<QPushButton *>(QStringLiteral("qv_detail_deletion_delete"));
    QCOMPARE(bool(button), deletable);
    // Rows without a button are finished at this point; the rest would follow a null pointer.
    if (!button)
        return;
    // Opens the same kind of question as the menu does and stops there. What happens after the
    // answer is covered by accountActions().
    button->click();
    QTRY_VERIFY(overlay());
    QCOMPARE(overlay()->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok"))->text(), QStringLiteral("Delete account"));
}

void TestEmployeeDetail::recentDays()
{
    JsonValue rows = JsonValue::array();
    // Three more than the page asks for, so the 15 cards below show that the page cuts the list
    // itself and does not rely on the service to keep to the limit.
    for (int i = 0; i < 18; ++i)
        rows.push_back(day("2024-03-08", "present"));
    open(pageReply(), {{"rows", rows}});
    QCOMPARE(m_screen->findChildren<DayCard *>().size(), 15);
    // The two loads asked for the same period, the days for this person and at most 15.
    const HttpRequest *days = last("GET", "/admin/attendance");
    QVERIFY(days);
    const QList<QPair<QString, QString>> query = days->queryItems();
    QCOMPARE(query.size(), 4);
    QCOMPARE(query.at(2), (QPair<QString, QString>("user_id", "7")));
    QCOMPARE(query.at(3), (QPair<QString, QString>("limit", "15")));
    // The first two items are the period. Comparing them between both requests makes sure that the
    // figures and the list of days cover the same dates.
    QCOMPARE(last("GET", "/admin/employees/7")->queryItems(), query.mid(0, 2));

    // Opens a second page in the same test, so the request checks above have to come first: last()
    // would find the newer requests from here on.
    open(pageReply(), {{"rows", JsonValue::array()}});
    auto *empty = m_screen->findChild<AppCard *>(QStringLiteral("qv_detail_no_days"));
    QVERIFY(empty);
    QCOMPARE(empty->findChild<EmptyState *>()->title(), QStringLiteral("No records in this period"));
}

// A day corrected from its card reloads the page; a form closed without saving does not.
void TestEmployeeDetail::savedDayReloads()
{
    JsonValue rows = JsonValue::array();
    rows.push_back(day("2024-03-08", "present"));
    open(pageReply(), {{"rows", rows}});
    m_env->server.on("POST", "/admin/attendance", TestReply::ok(JsonValue::object()));
    // Goes the whole way from the card to the open form. The card is looked up on each call, since
    // a reload may have replaced it.
    const auto editFromCard = [this] {
        m_screen->findChild<DayCard *>()->click();
        QPushButton *edit = nullptr;
        // QTRY_VERIFY evaluates its expression again on each attempt, so the search has to be part
        // of it. Hidden buttons with the same text are passed over, and the button found is kept
        // in edit by the assignment.
        QTRY_VERIFY((edit = [this]() -> QPushButton * {
            for (QPushButton *b : m_window->window.findChildren<QPushButton *>())
                if (b->text() == QLatin1String("Edit this day") && b->isVisible())
                    return b;
            return nullptr;
        }()) != nullptr);
        edit->click();
        QTRY_VERIFY(m_window->window.findChild<DayForm *>());
    };

    editFromCard();
    // Closes the form without saving. The wait for its end and the drain come before the count, so
    // that an unwanted reload would have shown up by then.
    overlay()->close();
    QTRY_VERIFY(!m_window->window.findChild<DayForm *>());
    drainDeferredWork();
    QCOMPARE(m_env->count("GET", "/admin/employees/7"), 1);

    editFromCard();
    m_window->window.findChild<DayForm *>()->saveButton()->click();
    // Follows the order of events: the save reaches the server, then the page loads a second time,
    // and the form is gone.
    QTRY_COMPARE(m_env->count("POST", "/admin/attendance"), 1);
    QTRY_COMPARE(m_env->count("GET", "/admin/employees/7"), 2);
    QTRY_VERIFY(!m_window->window.findChild<DayForm *>());
}

// The tabs show the period of the figures shown: a change that failed leaves both on the old
// one, and tapping the new one again asks again.
void TestEmployeeDetail::failedPeriodChange()
{
    open();
    // Looked up each time through the loader, because a successful load builds new content and the
    // old tabs go with it.
    const auto tabs = [this] { return m_screen->loader()->content()->findChild<SegTabsBase *>(QStringLiteral("qv_period_tabs")); };
    // The raw query of the latest page load stands for its period, so two periods can be compared
    // without working out their dates.
    const auto asked = [this] {
        const HttpRequest *r = last("GET", "/admin/employees/7");
        return r ? QString::fromLatin1(r->rawQuery) : QString();
    };
    const QString month = asked();
    // Index 1 is the 30-day tab the page starts on; index 0, tapped below, is the one for 7 days.
    QCOMPARE(tabs()->selectedIndex(), 1);
    m_env->server.on("GET", "/admin/employees/7", TestReply::fail(503, "unavailable", "The service is busy."));
    tabs()->segment(0)->click();
    QTRY_COMPARE(m_env->count("GET", "/admin/employees/7"), 2);
    QTRY_COMPARE(messages()->text(), QStringLiteral("The service is busy."));
    // The failed request did ask for the other period, so it is the page that went back to the old
    // one, not a tap that had no effect.
    QVERIFY(asked() != month);
    const QString week = asked();
    QCOMPARE(m_screen->days(), 30);
    QCOMPARE(tabs()->selectedIndex(), 1);

    // A refresh now is of the period shown.
    m_env->server.on("GET", "/admin/employees/7", TestReply::ok(pageReply()));
    // The refresh has to use the 30 days still on display. Had the page remembered the period that
    // failed, this request would carry the query of the week.
    startDetached(m_screen->page()->refresh(), QStringLiteral("test: "));
    QTRY_COMPARE(m_env->count("GET", "/admin/employees/7"), 3);
    QCOMPARE(asked(), month);
    // The refresh must be over before the next tap, so that the fourth request comes from the tab
    // and not from a load still under way.
    QTRY_VERIFY(!m_screen->page()->isRefreshing());

    // The same tab as before has to react again, which it would not do if it already counted as
    // selected after the failure.
    tabs()->segment(0)->click();
    QTRY_COMPARE(m_env->count("GET", "/admin/employees/7"), 4);
    QCOMPARE(asked(), week);
    QTRY_COMPARE(m_screen->days(), 7);
    QTRY_COMPARE(tabs()->selectedIndex(), 0);
}

void TestEmployeeDetail::exportRange_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // 06:00 UTC is 11:30 in India, on the same date. The rows using this moment therefore do not
    // depend on the time difference.
    const QDateTime march10(QDate(2024, 3, 10), QTime(6, 0), Qt::UTC);
    // Today is one of the thirty days: 10 to 29 February are 20 days, and 1 to 10 March are 10
    // more.
    QTest::newRow("last 30 days") << march10 << "30" << "2024-02-10" << "2024-03-10";
    // The month before January lies in the previous year, so the year has to go back along with
    // the month.
    QTest::newRow("last month before January") << QDateTime(QDate(2024, 1, 15), QTime(6, 0), Qt::UTC) << "last_month" << "2023-12-01" << "2023-12-31";
    QTest::newRow("last month, leap February") << march10 << "last_month" << "2024-02-01" << "2024-02-29";
    QTest::newRow("this month") << march10 << "month" << "2024-03-01" << "2024-03-10";
    // 19:00 UTC on 29 February is 00:30 on 1 March in India. The month begins anew there, so both
    // ends fall on the 1st; the UTC date would have given all of February.
    QTest::newRow("this month, India already on the 1st") << QDateTime(QDate(2024, 2, 29), QTime(19, 0), Qt::UTC) << "month" << "2024-03-01" << "2024-03-01";
    // No beginning is sent as an empty text. The key stays in the request, and the end is still
    // today's date.
    QTest::newRow("all time") << march10 << "all" << "" << "2024-03-10";
}

void TestEmployeeDetail::exportRange()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, key);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Has to be in place before the page opens, because both the page and the export take their
    // dates from it.
    m_clock = std::make_unique<FixedClock>(now);
    Clock::setInstance(m_clock.get());
    m_env->server.on("POST", "/admin/exports", TestReply::ok({{"url", "https://files.acme.test/a.csv"}}));
    open();
    // The action waits inside for a choice from the sheet, so it is started without waiting for
    // it, and the test goes on to make that choice.
    startDetached(m_screen->act(QStringLiteral("csv")));
    QTRY_VERIFY(overlay() && overlay()->findChild<QWidget *>(QStringLiteral("qv_export_") + key));
    QCOMPARE(overlay()->findChild<QLabel *>(QStringLiteral("qv_export_title"))->text(), QStringLiteral("Download Asha Rao"));
    auto *row = overlay()->findChild<MenuRow *>(QStringLiteral("qv_export_") + key);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QTRY_VERIFY(last("POST", "/admin/exports"));
    const JsonValue body = bodyOf(*last("POST", "/admin/exports"));
    // The whole body is compared: this export is for one person, so user_id has to be there with
    // the kind "employee".
    QCOMPARE(body, (JsonValue{{"kind", "employee"}, {"user_id", 7}, {"from", from.toStdString()}, {"to", to.toStdString()}}));
}

void TestEmployeeDetail::exportLink_data()
{
    QTest::addColumn<JsonValue>("reply");
    QTest::addColumn<QString>("opened"); // empty: nothing reaches the opener
    QTest::addColumn<QString>("message"); // empty: none
    const QString ok = QStringLiteral("Downloading in your browser");
    const QString refused = QStringLiteral("Could not open the browser to download the file");
    QTest::newRow("https") << JsonValue{{"url", "https://files.acme.test/x.csv"}} << "https://files.acme.test/x.csv" << ok;
    // Plain http is accepted for this computer, by address or by name, with the port kept. The row
    // for another host shows that it is refused elsewhere.
    QTest::newRow("http to loopback") << JsonValue{{"url", "http://127.0.0.1:8080/exports/ab.csv"}} << "http://127.0.0.1:8080/exports/ab.csv" << ok;
    QTest::newRow("http to localhost") << JsonValue{{"url", "http://localhost:8080/exports/ab.csv"}} << "http://localhost:8080/exports/ab.csv" << ok;
    // The same host and file as in the https row, so the scheme alone makes the difference between
    // opening and refusing.
    QTest::newRow("http elsewhere") << JsonValue{{"url", "http://files.acme.test/x.csv"}} << "" << refused;
    QTest::newRow("a file link") << JsonValue{{"url", "file:///etc/passwd"}} << "" << refused;
    // Without a link the export ends quietly: nothing is opened and no message appears. A link
    // that is not text, as in the next row, is treated the same way.
    QTest::newRow("no url") << JsonValue::object() << "" << "";
    QTest::newRow("url not text") << JsonValue{{"url", 5}} << "" << "";
}

void TestEmployeeDetail::exportLink()
{
    QFETCH(JsonValue, reply);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    m_env->server.on("POST", "/admin/exports", TestReply::ok(reply));
    // No employee page is opened here. The export of all employees needs just a widget to open its
    // sheet from, and overlay() and messages() search this window.
    m_window = std::make_unique<RootWindow>(QSize(1280, 820));
    bool ended = false;
    // The coroutine captures nothing and gets all it needs as parameters. Those are copied into
    // its frame, whereas captures live in the lambda object, which need not last as long as a
    // suspended coroutine.
    const auto run = [](QWidget *home, AppContext *ctx, bool *done) -> QCoro::Task<> {
        auto exporting = downloadEmployeesCsv(home, *ctx);
        co_await std::move(exporting);
        *done = true;
    };
    startDetached(run(m_window->home, m_env->ctx, &ended));
    QTRY_VERIFY(overlay() && overlay()->findChild<MenuRow *>(QStringLiteral("qv_export_all")));
    QCOMPARE(overlay()->findChild<QLabel *>(QStringLiteral("qv_export_title"))->text(), QStringLiteral("Download all employees"));
    auto *row = overlay()->findChild<MenuRow *>(QStringLiteral("qv_export_all"));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    // Waits for the end of the whole export and not just for its request, because the link is
    // opened and the message shown after the reply. For rows that expect neither, there is no
    // other sign to wait for.
    QTRY_VERIFY(ended);
    const JsonValue body = bodyOf(*last("POST", "/admin/exports"));
    QCOMPARE(body.value("kind", ""), "employees");
    // An export of everybody must not name a person; the key has to be missing, not empty.
    QVERIFY(!body.contains("user_id"));
    QCOMPARE(m_opened.isEmpty() ? QString() : m_opened.first().toString(), opened);
    // Without a message there is no bar, and the text is then taken as empty, which is how the
    // rows without a link are written.
    QCOMPARE(messages()->bar() ? messages()->text() : QString(), message);
    // Even the refusal to open a link is shown as a plain notice, not as an error.
    if (!message.isEmpty())
        QVERIFY(!messages()->isError());
}

void TestEmployeeDetail::reset_data()
{
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("error");
    QTest::newRow("a password") << TestReply::ok({{"temporary_password", "Zq7pKm42xv"}}) << true << false;
    // The service agreed but sent no password. There is nothing to hand over, so this is reported
    // as an error and no dialog opens; an empty password counts the same.
    QTest::newRow("no password") << TestReply::ok(JsonValue::object()) << false << true;
    QTest::newRow("an empty password") << TestReply::ok({{"temporary_password", ""}}) << false << true;
    QTest::newRow("refused") << TestReply::fail(422, "invalid_input", "This account was deleted.") << false << true;
}

void TestEmployeeDetail::reset()
{
    QFETCH(TestReply, reply);
    QFETCH(bool, dialog);
    QFETCH(bool, error);
    // Set up before anything happens, so it collects the log lines of the whole reset and still
    // passes them on to the usual output.
    MessageLog log(MessageLog::passOn);
    m_env->server.on("POST", "/admin/employees/7/reset-password", reply);
    open();
    startDetached(m_screen->act(QStringLiteral("reset")));
    QTRY_VERIFY(overlay());
    QCOMPARE(overlay()->findChild<QLabel *>(QStringLiteral("qv_confirm_message"))->text(),
             QStringLiteral("This creates a new temporary password and signs Asha Rao out everywhere."));
    confirm();
    QTRY_VERIFY(last("POST", "/admin/employees/7/reset-password"));
    // A reset has nothing to say beyond its path, yet it sends an empty object and not an empty
    // body.
    QCOMPARE(bodyOf(*last("POST", "/admin/employees/7/reset-password")), JsonValue::object());
    if (dialog) {
        QTRY_VERIFY(overlay());
        // Looks for the title among all labels of the overlay on each attempt, because the dialog
        // with the new password follows the question and takes a moment to appear.
        const auto titled = [this] {
            for (const QLabel *l : overlay()->findChildren<QLabel *>())
                if (l->text() == QStringLiteral("Sign-in details for Asha Rao"))
                    return true;
            return false;
        };
        QTRY_VERIFY(titled());
    } else {
        QTRY_VERIFY(messages()->bar());
        QCOMPARE(messages()->isError(), error);
        // Finishes pending work first, so that a dialog opened late beside the error message would
        // still be noticed.
        drainDeferredWork();
        QVERIFY(!overlay());
    }
    // No reload after a reset, and the password never reaches a log line.
    QCOMPARE(m_env->count("GET", "/admin/employees/7"), 1);
    // Checked in every row, but it is the first one that matters, as just its reply contains this
    // password.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QStringLiteral("Zq7pKm42xv")), qPrintable(line));
}

void TestEmployeeDetail::accountActions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<JsonValue>("user");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<JsonValue>("body");
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<QString>("message");
    const TestReply refusal = TestReply::fail(422, "invalid_input", "Not now.");
    QTest::newRow("deactivate") << "toggle" << person() << QByteArray("active") << JsonValue{{"active", false}}
                                << TestReply::ok() << "Deactivated";
    // The text "0" counts as inactive, so the toggle asks for active true. Taking any non-empty
    // text as true would deactivate the account instead.
    QTest::newRow("activate \"0\"") << "toggle" << person(7, "asha@acme.test", "0") << QByteArray("active")
                                    << JsonValue{{"active", true}} << TestReply::ok() << "Activated";
    // The number 1 counts as active, so the toggle asks for false. The service refuses, and its
    // own words are shown as the message.
    QTest::newRow("deactivate 1, refused") << "toggle" << person(7, "asha@acme.test", 1) << QByteArray("active")
                                           << JsonValue{{"active", false}} << refusal << "Not now.";
    // The deletion has its own path and sends an empty object; the person is named by the id in
    // the path.
    QTest::newRow("delete") << "delete" << person() << QByteArray("delete-account") << JsonValue::object()
                            << TestReply::ok() << "Account deleted";
    QTest::newRow("delete, refused") << "delete" << person() << QByteArray("delete-account") << JsonValue::object()
                                     << refusal << "Not now.";
}

void TestEmployeeDetail::accountActions()
{
    QFETCH(QString, key);
    QFETCH(JsonValue, user);
    QFETCH(QByteArray, path);
    QFETCH(JsonValue, body);
    QFETCH(TestReply, reply);
    QFETCH(QString, message);
    const QByteArray to = "/admin/employees/7/" + path;
    m_env->server.on("POST", to, reply);
    open(pageReply(user));
    // The action stops at its question, which confirm() answers. Awaiting it here instead would
    // block the test before the button could be pressed.
    startDetached(m_screen->act(key));
    confirm();
    QTRY_VERIFY(last("POST", to));
    QCOMPARE(bodyOf(*last("POST", to)), body);
    QTRY_VERIFY(messages()->bar());
    QCOMPARE(messages()->text(), message);
    // The page loads again whether the service agreed or not.
    QTRY_COMPARE(m_env->count("GET", "/admin/employees/7"), 2);
}

void TestEmployeeDetail::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Three pages in two sizes and two themes make twelve rows, each named after its values so
    // that a single picture can be picked by name.
    for (const char *name : {"employee_detail", "employee_detail_writer", "export_sheet"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", name, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(name) << size << dark;
}

void TestEmployeeDetail::renders()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // The three days differ on purpose: one present, one half day and one late, so the pictures
    // show the variants of the day card side by side.
    JsonValue rows = JsonValue::array();
    rows.push_back(day("2024-03-08", "present"));
    rows.push_back(with(day("2024-03-07", "half_day"), "status_label", "Half day"));
    rows.push_back(with(day("2024-03-06", "present"), "is_late", true));
    if (name == QLatin1String("employee_detail_writer")) {
        // Inactive and in the mode "report", so this picture shows the pill and the tiles of an
        // unscored person, without charts.
        JsonValue writer = pageReply(person(7, "asha@acme.test", false, "report"));
        writer["analytics"]["kpis"] = kpis(12, 9);
        open(writer, {{"rows", rows}}, size);
    } else {
        // Serves the two other names. Both show the deletion card, and for the export sheet this
        // page is the background.
        open(with(pageReply(), "deletion_request", {{"reason", "Moving abroad"}, {"due_by", "12 April 2024"}}), {{"rows", rows}}, size);
    }
    if (name == QLatin1String("export_sheet")) {
        startDetached(m_screen->act(QStringLiteral("csv")));
        QTRY_VERIFY(overlay());
    }
    // Gives opening movements and late repaints time to settle before the picture is taken.
    QTest::qWait(200);
    // Grabs the whole window and not just the page, because the export sheet lies in an overlay
    // above it.
    const QImage picture = m_window->window.grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, name, size, dark));
}

// Widgets, menus and window grabs need a full application object, which this main function
// creates.
QTEST_MAIN(TestEmployeeDetail)
#include "test_employee_detail.moc"
