// The administrators' shell and menu: the entries as data and the page each one opens, a
// narrow window on a page the bottom bar lacks, the profile action of the ranking landing on
// the stack of the page that shows it, the unread count on all four places, the menu's rows,
// and the root gate building the shell.
#include "main.h"
#include "core/clock.h"
#include "core/format.h"
#include "screens/admin/admin_more_screen.h"
#include "screens/employee/employee_shell.h"
#include "screens/admin/admin_settings_screen.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/admin/daily_review_screen.h"
#include "screens/admin/admin_shell.h"
#include "screens/admin/analytics_screen.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/live_screen.h"
#include "screens/admin/overview_screen.h"
#include "screens/admin/register_screen.h"
#include "screens/admin/team_screen.h"
#include "screens/shared/activity_views.h"
#include "screens/admin/admin_calendar_screen.h"
#include "screens/admin/admin_requests_screen.h"
#include "screens/admin/announcements_screen.h"
#include "screens/admin/extra_work_screen.h"
#include "screens/admin/org_screen.h"
#include "screens/shared/notification_links.h"
#include "screens/shared/notifications_screen.h"
#include "screens/shared/ranks_screen.h"
#include "screens/shared/settings_rows.h"
#include "screens/shared/targets_screen.h"
#include "support/paged_rows.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/root_window.h"
#include "support/screen_fixture.h"
#include "widgets/adaptive_shell.h"
#include "widgets/bell_button.h"
#include "widgets/cards.h"
#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/paged_list.h"
#include "widgets/theme.h"
#include "widgets/unavailable_page.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <optional>
#include <QtTest>

namespace {

// The account that init() signs in before each test row. The gate test reads the name back from
// the shell, and the "admin" role is what makes the gate build the administrators' shell, so a
// change here shows up in those checks.
const JsonValue kAdmin = {{"id", 1},
                          {"name", "Meera Iyer"},
                          {"role", "admin"},
                          {"designation", "Office Manager"},
                          {"department", "Operations"},
                          {"employee_code", "BW001"},
                          {"email", "meera@acme.test"}};

// The class a page is, or "unavailable: <title>" for the page that says it is not there yet.
QString pageKind(QWidget *page)
{
    // findChild gives the first EmptyState anywhere below the page. A list that is merely empty
    // can hold one too, so the message is compared as well; only the fixed text counts as
    // unavailable, and a page with any other message is reported by its class.
    const auto *empty = page->findChild<EmptyState *>();
    if (qobject_cast<Page *>(page) && empty && empty->message() == QLatin1String(kUnavailableMessage))
        return QStringLiteral("unavailable: ") + empty->title();
    // The meta object gives the run-time class, so a page handed over as a plain QWidget still
    // reports, for example, "OrgScreen". The data tables take their expected names from
    // staticMetaObject, which yields the same spelling.
    return QString::fromLatin1(page->metaObject()->className());
}

// Presses and releases at the widget's centre through Qt's event handling. The widget is
// dereferenced for its rectangle, so a lookup that found nothing must be caught before it gets
// here.
void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around every
// data row, so each row starts with a new fixture and no window. A slot named like a test with
// "_data" added fills that test's table and is not run as a test itself.
class TestAdminShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entries_data();
    void entries();
    void entryIcons();
    void narrowOnRequestsMovesToMore();
    void profileOpensOnTheRankingsStack_data();
    void profileOpensOnTheRankingsStack();
    void unreadCount_data();
    void unreadCount();
    void menuRows();
    void menuOpensOnItsOwnStack();
    void gateBuildsTheShell();
    void notificationsOpenTheirScreens();
    void rangesFollowTheClock_data();
    void rangesFollowTheClock();
    void pushedPagesLeaveByTheirBackControl_data();
    void pushedPagesLeaveByTheirBackControl();
    void everyPageThatLoadsCanBeRefreshed();
    void headerTitlesLineUp_data();
    void headerTitlesLineUp();

    void renders_data();
    void renders();

private:
    // The default size is wide enough for the sidebar, which the tests calling open() without a
    // size rely on when they click sidebar tiles.
    AdaptiveShell *open(QSize size = {1280, 820});
    void resize(int width);

    // The fixture owns the context that the widgets in the window refer to, so it has to outlive
    // the window. Declaring it first gives that order on destruction too, as members are destroyed
    // in reverse.
    std::unique_ptr<ScreenFixture> m_env;
    std::unique_ptr<RootWindow> m_window;
    // Not owned: the shell belongs to the navigator it was pushed on and goes with the window.
    AdminShell *m_admin = nullptr;
};

// Once for the whole run, before any widget is built: fonts are registered with the application,
// not with a fixture. entryIcons() needs the icon font to be there when it looks up glyphs.
void TestAdminShell::initTestCase() { registerAppFonts(); }

void TestAdminShell::init()
{
    // The fixture is told to bring no navigator, as the tests push their pages on the one inside
    // RootWindow.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.navigator = false});
    ContextSetup(*m_env->ctx).setDesktop(true);
    m_env->signIn(kAdmin);
}

void TestAdminShell::cleanup()
{
    // The window goes first because its pages still hold references to the fixture's context;
    // resetting the fixture before it would leave them pointing at a destroyed object while they
    // are torn down.
    m_window.reset();
    m_admin = nullptr;
    m_env.reset();
}

// The shell as the gate holds it: the first page of the window's navigator.
AdaptiveShell *TestAdminShell::open(QSize size)
{
    m_window = std::make_unique<RootWindow>(size);
    m_admin = new AdminShell(*m_env->ctx);
    // The navigator takes the shell over here. Events are then processed once, so that layout has
    // happened before a test clicks a tile or reads a position.
    m_window->root->push(m_admin);
    QCoreApplication::processEvents();
    return m_admin->shell();
}

void TestAdminShell::resize(int width)
{
    // Only the width changes, as that is what decides between sidebar and bottom bar. The resize
    // is worked off before returning, so callers can check the new layout at once.
    m_window->window.resize(width, m_window->window.height());
    QCoreApplication::processEvents();
}

// ---- pages kept for days ----

// A page kept open asks for the period up to the day it is when it refreshes, past midnight
// and past the month's end.
void TestAdminShell::rangesFollowTheClock_data()
{
    // The path names the request whose "from" and "to" are watched. The overview and the analytics
    // page ask the same path, and "detail" is no entry of the shell: the test builds that page
    // itself, for user 7.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("overview") << QStringLiteral("overview") << QByteArray("/admin/analytics");
    QTest::newRow("analytics") << QStringLiteral("analytics") << QByteArray("/admin/analytics");
    QTest::newRow("attendance log") << QStringLiteral("attendance") << QByteArray("/admin/attendance");
    QTest::newRow("extra time") << QStringLiteral("extra") << QByteArray("/admin/extra");
    QTest::newRow("employee detail") << QStringLiteral("detail") << QByteArray("/admin/employees/7");
}

void TestAdminShell::rangesFollowTheClock()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, path);
    ManualClock clock(QDateTime(QDate(2024, 5, 31), QTime(12, 0), Qt::UTC)); // 17:30 on 31 May in India
    Clock::setInstance(&clock);
    // Declared after the clock, so it runs before the clock is destroyed, also when a failed check
    // returns early. Without it the global instance would point at a dead local variable.
    const auto restore = qScopeGuard([] { Clock::setInstance(nullptr); });
    // An empty object is enough of an answer here: the test looks at what the pages ask, not at
    // what they show.
    m_env->server.setFallback(TestReply::ok(JsonValue::object()));
    // Goes through all requests so far and lets later ones overwrite earlier ones, so the result
    // is the latest value sent to the path. Before any such request it is an empty string, which
    // keeps the waiting comparisons below waiting.
    const auto asked = [this, path](const char *key) {
        QString value;
        for (const HttpRequest &r : m_env->server.requests())
            if (r.path == path)
                for (const auto &[k, v] : r.queryItems())
                    if (k == QLatin1String(key))
                        value = v;
        return value;
    };
    m_window = std::make_unique<RootWindow>(QSize(1280, 820));
    QWidget *shown = page == QLatin1String("detail") ? new EmployeeDetailScreen(*m_env->ctx, 7)
                                                     : AdminShell::pageFor(*m_env->ctx, page);
    m_window->root->push(shown);
    QTRY_COMPARE(asked("to"), QStringLiteral("2024-05-31"));
    // The start is read, not fixed, because the pages need not cover equally long periods. An
    // absent "from" gives an invalid date and stops the test here, before the shifted comparison
    // could mislead.
    const QDate from = QDate::fromString(asked("from"), Qt::ISODate);
    QVERIFY(from.isValid());
    // Works off what the first load left queued before the clock moves, so that the next request
    // seen comes from the refresh.
    drainDeferredWork();

    // 18:35 UTC plus 5:30 is 00:05 the next day in India, while the UTC date is still 31 May. A
    // page that took the UTC date would go on asking up to 2024-05-31 and fail below.
    clock.set(QDateTime(QDate(2024, 5, 31), QTime(18, 35), Qt::UTC)); // 00:05 on 1 June
    QAbstractButton *refresh = nullptr;
    // Hidden buttons of the same name are passed over, since only one the user can see counts.
    // Should several be visible, the last one found is used.
    for (QAbstractButton *b : shown->findChildren<QAbstractButton *>(QStringLiteral("qv_page_refresh")))
        if (b->isVisible())
            refresh = b;
    QVERIFY(refresh);
    refresh->click();
    // Waiting works because the old answer differs: it stays 2024-05-31 until the new request
    // arrives. "from" belongs to that same request and needs no wait of its own.
    QTRY_COMPARE(asked("to"), QStringLiteral("2024-06-01"));
    // Both ends move by one day, so the length of the period stays the same: a start of 2024-05-02
    // has to become 2024-05-03. A start kept from when the page was built would fail.
    QCOMPARE(asked("from"), from.addDays(1).toString(Qt::ISODate));
}

// ---- entries ----

void TestAdminShell::entries_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("section"); // empty: continues the one above
    QTest::addColumn<bool>("badge");
    QTest::addColumn<QString>("page");
    // The id doubles as the row's tag, so a failure names the entry. The expected values have to
    // be streamed in the order of the columns above.
    const auto row = [](const char *id, const char *label, const char *section, bool badge, QString page) {
        QTest::newRow(id) << QString::fromLatin1(id) << QString::fromUtf8(label) << QString::fromLatin1(section) << badge
                          << page;
    };
    // Names come from the classes themselves, so renaming a screen breaks the build here instead
    // of leaving an outdated string in the table.
    const auto cls = [](const QMetaObject &meta) { return QString::fromLatin1(meta.className()); };
    row("overview", "Overview", "Overview", false, cls(OverviewScreen::staticMetaObject));
    row("live", "Live today", "", false, cls(LiveScreen::staticMetaObject));
    row("daily", "Daily review", "", false, cls(DailyReviewScreen::staticMetaObject));
    row("extra", "Extra time / WFH", "", false, cls(ExtraWorkScreen::staticMetaObject));
    row("activity", "Desktop activity", "", false, cls(ActivityScreen::staticMetaObject));
    row("register", "Monthly register", "Attendance", false, cls(RegisterScreen::staticMetaObject));
    row("attendance", "Attendance log", "", false, cls(AttendanceLogScreen::staticMetaObject));
    row("requests", "Requests", "", false, cls(AdminRequestsScreen::staticMetaObject));
    row("calendar", "Work calendar", "", false, cls(AdminCalendarScreen::staticMetaObject));
    row("targets", "Targets", "Work", false, cls(TargetsScreen::staticMetaObject));
    row("analytics", "Content analytics", "", false, cls(AnalyticsScreen::staticMetaObject));
    row("ranks", "Performance", "", false, cls(RanksScreen::staticMetaObject));
    row("team", "Employees", "Team", false, cls(TeamScreen::staticMetaObject));
    row("org", "Departments & roles", "", false, cls(OrgScreen::staticMetaObject));
    row("announcements", "Announcements", "", false, cls(AnnouncementsScreen::staticMetaObject));
    // Besides "more", this is the one entry with a badge: the menu carries the count as well
    // because a narrow window has no place of its own for the notifications.
    row("notifications", "Notifications", "Company", true, cls(NotificationsScreen::staticMetaObject));
    row("settings", "Company rules", "", false, cls(AdminSettingsScreen::staticMetaObject));
    row("more", "More", "", true, cls(AdminMoreScreen::staticMetaObject));
}

void TestAdminShell::entries()
{
    QFETCH(QString, id);
    QFETCH(QString, label);
    QFETCH(QString, section);
    QFETCH(bool, badge);
    QFETCH(QString, page);
    const QList<ShellItem> items = AdminShell::items(*m_env->ctx);
    // The rows above are in the sidebar's order.
    QStringList order;
    for (const ShellItem &item : items)
        order << item.id;
    // The complete list is compared in every row, so an added, removed or moved entry fails even
    // without a row of its own. It also comes before the lookup by id: a missing id would give
    // index -1, which is no valid position for items.at().
    QCOMPARE(order, (QStringList{"overview", "live", "daily", "extra", "activity", "register", "attendance", "requests", "calendar",
                                 "targets", "analytics", "ranks", "team", "org", "announcements", "notifications", "settings",
                                 "more"}));
    const qsizetype at = order.indexOf(id);
    const ShellItem &item = items.at(at);
    QCOMPARE(item.label, label);
    // An entry that continues a section must hold no value at all, not an empty string: "register"
    // holds "Attendance", and "attendance" after it holds nothing.
    QCOMPARE(item.section, section.isEmpty() ? std::nullopt : std::optional<QString>(section));
    QCOMPARE(item.badge, badge);
    QCOMPARE(AdminShell::adminBottomIds(), (QStringList{"overview", "live", "targets", "team", "more"}));

    // The page the entry builds.
    QWidget *built = item.builder();
    // The page is only built, not pushed or shown, so this checks the entry's builder apart from
    // any shell.
    QCOMPARE(pageKind(built), page);
    // Nothing has adopted the page, so the test deletes it. The drain that follows lets queued
    // work run out within this row instead of reaching into the next one.
    delete built;
    drainDeferredWork();
}

void TestAdminShell::entryIcons()
{
    // Icons are compared as code points: two entries with one icon could not be told apart where
    // only the icon is looked at.
    QSet<char32_t> seen;
    const QFontMetrics metrics(Icons::font(24));
    for (const ShellItem &item : AdminShell::items(*m_env->ctx)) {
        QVERIFY2(!seen.contains(item.icon), qPrintable(item.id + QStringLiteral(" shares its icon")));
        seen.insert(item.icon);
        // The whole code point is asked for because a single QChar cannot hold one above U+FFFF. A
        // glyph missing from the font would show as a blank or a box without any error.
        QVERIFY2(metrics.inFontUcs4(uint(item.icon)), qPrintable(item.id + QStringLiteral(" has no glyph")));
        // The menu's rows take their icons by id, the shell from its items; both ways have to give
        // the same one.
        QCOMPARE(AdminShell::iconFor(item.id), item.icon);
    }
}

void TestAdminShell::narrowOnRequestsMovesToMore()
{
    AdaptiveShell *shell = open();
    QCOMPARE(shell->currentId(), QStringLiteral("overview"));
    click(shell->sidebarTile("requests"));
    QCOMPARE(shell->currentId(), QStringLiteral("requests"));

    // 420 is below the wide limit, and "requests" is not among the bottom bar's ids, so the
    // selection has to move to an entry the bar can mark.
    resize(420);
    QCOMPARE(shell->currentId(), QStringLiteral("more"));
    QVERIFY(shell->barDestination("more")->isChecked());
    // An entry that is not on the bar has no destination, and the lookup gives null for it.
    QVERIFY(!shell->barDestination("requests"));
    QVERIFY(shell->page("more")->findChild<AdminMoreScreen *>()->isVisible());
    // Widening again stays on the menu.
    resize(1280);
    // The earlier choice is not remembered: once the narrow window has moved the selection to
    // "more", that is the selection for both layouts.
    QCOMPARE(shell->currentId(), QStringLiteral("more"));
    QVERIFY(shell->sidebarTile("more")->isChecked());
    QVERIFY(!shell->sidebarTile("requests")->isChecked());

    // "Requests" is reached from the menu, on the menu's own stack.
    resize(420);
    auto *menu = shell->page("more")->findChild<AdminMoreScreen *>();
    click(menu->row("requests"));
    Navigator *more = shell->navigator("more");
    // Depth 1 is the menu itself, 2 the menu with the opened page on top. The push is waited for,
    // and the selected entry stays "more" since the page lies on that entry's navigator.
    QTRY_COMPARE(more->depth(), 2);
    QCOMPARE(pageKind(more->currentPage()), QStringLiteral("AdminRequestsScreen"));
    QCOMPARE(shell->currentId(), QStringLiteral("more"));
}

void TestAdminShell::profileOpensOnTheRankingsStack_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("the Performance page") << false;
    QTest::newRow("More, then Performance") << true;
}

void TestAdminShell::profileOpensOnTheRankingsStack()
{
    QFETCH(bool, fromMenu);
    AdaptiveShell *shell = open();
    // The entry whose navigator must receive the profile. Opened from the menu, the ranking is a
    // page on the menu's stack, apart from the one the "ranks" entry shows.
    const QString holder = fromMenu ? QStringLiteral("more") : QStringLiteral("ranks");
    click(shell->sidebarTile(holder));
    Navigator *stack = shell->navigator(holder);
    QVERIFY(stack);
    if (fromMenu) {
        click(shell->page("more")->findChild<AdminMoreScreen *>()->row("ranks"));
        QTRY_COMPARE(stack->depth(), 2);
    }
    auto *ranks = qobject_cast<RanksScreen *>(stack->currentPage());
    QVERIFY(ranks);
    // 1 on the Performance page and 2 by way of the menu, so the profile must land at depth 2 or
    // 3. Measuring from here lets one set of checks serve both rows.
    const int depth = stack->depth();

    // What the ranking's "Open profile" calls, as the shell handed it over.
    QVERIFY(ranks->profileOpener());
    ranks->profileOpener()(7);
    QTRY_COMPARE(stack->depth(), depth + 1);
    auto *detail = qobject_cast<EmployeeDetailScreen *>(stack->currentPage());
    QVERIFY(detail);
    QCOMPARE(detail->userId(), 7);
    QVERIFY(detail->isVisible());
    // Beside the sidebar, which still marks the page: not over the whole window.
    QCOMPARE(m_window->root->depth(), 2);
    // The profile is part of the entry's stack, so neither the selection nor the marked tile may
    // change, and the sidebar stays in view.
    QCOMPARE(shell->currentId(), holder);
    QVERIFY(shell->sidebarTile(holder)->isChecked());
    QVERIFY(shell->sidebar()->isVisible());

    // The ranking gone, its action opens nothing.
    AdminShell::openProfile(*m_env->ctx, nullptr, 8);
    // A push could be put off to the event loop. Draining first gives it the chance to happen, so
    // the unchanged depth really shows that nothing was opened.
    drainDeferredWork();
    QCOMPARE(stack->depth(), depth + 1);
}

void TestAdminShell::unreadCount_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("three unread") << 3;
    QTest::newRow("none") << 0;
}

void TestAdminShell::unreadCount()
{
    QFETCH(int, count);
    AdaptiveShell *shell = open();
    // A different count is set first, so that the one under test arrives as a change. With 0 this
    // shows that a badge already standing at 5 is cleared, not merely that none was ever drawn.
    m_env->inbox().set(5);
    click(shell->sidebarTile("more"));
    // The menu's row is the fourth place, next to the sidebar, the bar and the menu's own entry.
    // It is fetched once and has to follow the count through both widths.
    MenuRow *row = shell->page("more")->findChild<AdminMoreScreen *>()->row("notifications");
    m_env->inbox().set(count);
    for (const int width : {1280, 420}) {
        resize(width);
        for (const ShellItem &item : AdminShell::items(*m_env->ctx)) {
            // Spelled out here instead of read from item.badge, so the check does not lean on the
            // data it tests. Every other entry must show 0 whatever the inbox holds.
            const bool badged = item.id == QLatin1String("notifications") || item.id == QLatin1String("more");
            QCOMPARE(shell->sidebarBadge(item.id), badged ? count : 0);
            // Only a few entries stand on the bar; for the others there is no badge to ask about.
            if (shell->barDestination(item.id))
                QCOMPARE(shell->barBadge(item.id), badged ? count : 0);
        }
        // isVisibleTo() asks whether the badge would show if the row did, so the answer does not
        // depend on the menu being on screen at this moment.
        QCOMPARE(row->badge()->isVisibleTo(row), count > 0);
        if (count > 0)
            QCOMPARE(row->badge()->text(), QString::number(count));
    }
    // The loop ends at the narrow width, so these two look at the bottom bar: the count has to be
    // carried by "more", as the notifications have no destination there.
    QVERIFY(shell->barDestination("more"));
    QVERIFY(!shell->barDestination("notifications"));
}

// ---- menu ----

void TestAdminShell::menuRows()
{
    // The menu stands here without a shell around it, so its rows are checked on their own;
    // opening them is left to the tests that go through the shell.
    m_window = std::make_unique<RootWindow>(QSize(1280, 820));
    auto *menu = new AdminMoreScreen(*m_env->ctx);
    m_window->root->push(menu);
    QCOMPARE(menu->page()->header()->titleLabel()->text(), QStringLiteral("More"));
    QVERIFY(menu->findChild<ProfileHeader *>());

    // Group titles show in capitals: compare the words. Rows as "title | subtitle".
    QStringList lines;
    QSet<QString> ids;
    // The groups come in the order of the object tree, so the expected list below fixes the order
    // as well as the words.
    for (const MenuGroup *group : menu->findChildren<MenuGroup *>()) {
        lines << QStringLiteral("# ") + group->titleLabel()->text().toLower();
        // Of the account group only the title goes into the list. Its rows are looked at once more
        // at the end, where the danger look is checked.
        if (qobject_cast<const AccountRows *>(group))
            continue;
        for (const MenuRow *row : group->findChildren<MenuRow *>()) {
            // Rows that open no entry lack the name prefix and carry no entry id, so they are
            // recorded by class alone; "PushRow" in the expected list is one.
            if (!row->objectName().startsWith(QLatin1String("qv_admin_more_"))) {
                lines << QString::fromLatin1(row->metaObject()->className());
                continue;
            }
            // The prefix "qv_admin_more_" is 14 characters long, so "qv_admin_more_org" leaves
            // "org". A changed prefix needs a changed number here.
            const QString id = row->objectName().mid(14);
            ids.insert(id);
            lines << row->titleLabel()->text() + QStringLiteral(" | ") + row->subtitleLabel()->text();
            QCOMPARE(row->titleLabel()->text(), AdminShell::labelFor(id));
            QVERIFY2(row->chevron() && row->chevron()->isVisibleTo(row), qPrintable(id));
        }
        // The theme row does not turn up among the MenuRow children, so it is looked for
        // separately and comes last in its group's lines.
        if (group->findChild<ThemeRow *>())
            lines << QStringLiteral("ThemeRow");
    }
    // The menu groups entries in its own way: "Desktop activity" stands under attendance here,
    // while the sidebar has it in the Overview section. A line ending in "| " is a row with an
    // empty subtitle.
    QCOMPARE(lines, (QStringList{"# today",
                                 "Daily review | The day's content and reports",
                                 "Extra time / WFH | Work away from the office or after hours",
                                 "# attendance",
                                 "Monthly register | Everyone by every day, like the Excel sheet",
                                 "Desktop activity | Active and idle time from the Windows app",
                                 "Attendance log | Fix times, mark present, half day or absent",
                                 "Requests | Leave and corrections",
                                 "Work calendar | Holidays and events",
                                 "# work",
                                 "Content analytics | ",
                                 "Performance | Scores and ranks",
                                 "# team",
                                 "Departments & roles | The lists people are placed in",
                                 "Announcements | Send now or schedule",
                                 "Notifications | ",
                                 "# settings",
                                 "Company rules | Hours, alerts and scoring",
                                 "PushRow",
                                 "ThemeRow",
                                 "# account"}));

    // Exactly the pages the bottom bar lacks, each with its entry's icon.
    QSet<QString> lacking;
    for (const ShellItem &item : AdminShell::items(*m_env->ctx))
        if (!AdminShell::adminBottomIds().contains(item.id))
            lacking.insert(item.id);
    QCOMPARE(ids, lacking);
    // 18 entries less the 5 on the bar. The comparison above would still hold if both sets lost
    // the same id; the number would not.
    QCOMPARE(ids.size(), 13);
    // This relies on the icon being the first QLabel in the row: findChild without a name returns
    // the first match.
    for (const QString &id : ids)
        QCOMPARE(menu->row(id)->findChild<QLabel *>()->text(), Icons::glyph(AdminShell::iconFor(id)));

    // Only the sign-out row is in the danger look.
    QStringList danger;
    // All rows are covered, those of the account group too, which the list above left out.
    for (const MenuRow *row : menu->findChildren<MenuRow *>())
        if (row->titleLabel()->property("textColor").toString() == QLatin1String("bad"))
            danger << row->titleLabel()->text();
    QCOMPARE(danger, QStringList{"Sign out"});
}

void TestAdminShell::menuOpensOnItsOwnStack()
{
    AdaptiveShell *shell = open();
    click(shell->sidebarTile("more"));
    auto *menu = shell->page("more")->findChild<AdminMoreScreen *>();
    Navigator *more = shell->navigator("more");
    click(menu->row("org"));
    // The page goes on the menu's own navigator, which is what lets it survive the change of
    // entries that follows.
    QTRY_COMPARE(more->depth(), 2);
    QCOMPARE(pageKind(more->currentPage()), QStringLiteral("OrgScreen"));

    // Another page and back: the page opened from the menu is still there.
    click(shell->sidebarTile("targets"));
    click(shell->sidebarTile("more"));
    QCOMPARE(more->depth(), 2);
    QCOMPARE(pageKind(more->currentPage()), QStringLiteral("OrgScreen"));
    // "More" again while shown: back to the menu.
    click(shell->sidebarTile("more"));
    // Going back to the first page takes effect at once, so unlike the push above it is not waited
    // for.
    QCOMPARE(more->depth(), 1);
    // The very same menu object, not a new one built in its place.
    QCOMPARE(more->currentPage(), menu);
}

void TestAdminShell::gateBuildsTheShell()
{
    // A signed-out start, as the entry makes it.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.navigator = false});
    // The application takes over the context from the fixture, while the fixture itself stays with
    // the test for signing in. Being local, the application is gone before cleanup() resets the
    // fixture.
    QuorvaneApp app(std::move(m_env->owned));
    app.resize(1280, 820);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // The sign-in comes after the window is shown, so the gate has to react to a change of session
    // and replace what it shows, not just pick the right screen at the start.
    m_env->signIn(kAdmin);
    QTRY_COMPARE(app.gate()->kind(), RootGate::Kind::admin);
    auto *admin = qobject_cast<AdminShell *>(app.gate()->screen());
    QVERIFY(admin);
    // The gate knows its kind before the shell is necessarily on screen, so visibility is waited
    // for separately.
    QTRY_VERIFY(admin->shell()->isVisible());
    QCOMPARE(admin->shell()->currentId(), QStringLiteral("overview"));
    QCOMPARE(admin->shell()->userName(), QStringLiteral("Meera Iyer"));
    QCOMPARE(admin->shell()->roleLine(), QStringLiteral("Administrator"));
}

// ---- pictures ----

// Pages pushed by the menu or by a notification, left by a click on their own back control.
void TestAdminShell::pushedPagesLeaveByTheirBackControl_data()
{
    QTest::addColumn<QString>("from");  // the shell's page that pushes
    QTest::addColumn<QString>("route"); // a More row's id, or a notification's link data
    QTest::addColumn<QString>("page");
    const auto cls = [](const QMetaObject &meta) { return QString::fromLatin1(meta.className()); };
    QTest::newRow("Performance from More") << "more" << "ranks" << cls(RanksScreen::staticMetaObject);
    QTest::newRow("Monthly register from More") << "more" << "register" << cls(RegisterScreen::staticMetaObject);
    QTest::newRow("Content analytics from More") << "more" << "analytics" << cls(AnalyticsScreen::staticMetaObject);
    QTest::newRow("Work calendar from More") << "more" << "calendar" << cls(AdminCalendarScreen::staticMetaObject);
    // The link data is JSON text that the test parses and places in the served notification. The
    // type in it decides which screen opens, as "late" leads to the live board.
    QTest::newRow("targets from a notification") << "notifications" << R"({"type":"target","target_id":3})"
                                                 << cls(TargetsScreen::staticMetaObject);
    QTest::newRow("live board from a notification") << "notifications" << R"({"type":"late"})" << cls(LiveScreen::staticMetaObject);
    QTest::newRow("requests from a notification") << "notifications" << R"({"type":"correction_request"})"
                                                  << cls(AdminRequestsScreen::staticMetaObject);
}

void TestAdminShell::pushedPagesLeaveByTheirBackControl()
{
    QFETCH(QString, from);
    QFETCH(QString, route);
    QFETCH(QString, page);
    // Looks for a back control the user can actually see, since a hidden one offers no way back.
    // Null means there is none, which is the expected answer for an entry's own page.
    const auto shownBack = [](QWidget *root) -> QPushButton * {
        for (QPushButton *back : root->findChildren<QPushButton *>(QStringLiteral("qv_page_back")))
            if (back->isVisible())
                return back;
        return nullptr;
    };
    if (from == QLatin1String("notifications")) {
        JsonValue item = {{"id", 5}, {"type", ""}, {"title", "Something happened"}, {"body", "Body"},
                          {"created_at", "2024-05-03T04:00:00Z"}, {"read", true}, {"data", JsonValue::parse(route.toStdString())}};
        // The type stands both in the notification and in its link data; copying it keeps the two
        // in agreement for each row.
        item["type"] = item["data"]["type"];
        JsonValue items = JsonValue::array();
        items.push_back(item);
        // Set before the shell is built, so the list already finds the one item when it first
        // loads.
        m_env->server.on("GET", "/notifications", TestReply::ok({{"items", items}, {"unread", 0}}));
    }
    AdaptiveShell *shell = open();
    click(shell->sidebarTile(from));
    Navigator *nav = shell->navigator(from);
    QTRY_VERIFY(nav->currentPage() && nav->currentPage()->isVisible());
    // A shell's own page has no way back.
    QVERIFY(!shownBack(nav->currentPage()));
    if (from == QLatin1String("more")) {
        click(shell->page("more")->findChild<AdminMoreScreen *>()->row(route));
    } else {
        auto *list = shell->page(from)->findChild<NotificationsScreen *>();
        // The row can be clicked only once the reply has filled the model.
        QTRY_VERIFY(list->list()->model()->rowCount() > 0);
        clickRow(list->list(), 0);
    }
    QTRY_COMPARE(nav->depth(), 2);
    QCOMPARE(pageKind(nav->currentPage()), page);
    QPushButton *back = nullptr;
    // The assignment inside the check is repeated until a back control is visible, and leaves its
    // pointer behind for the click. The outer parentheses mark it as meant.
    QTRY_VERIFY((back = shownBack(nav->currentPage())) != nullptr);
    click(back);
    QCOMPARE(nav->depth(), 1);
    QTRY_VERIFY(nav->currentPage()->isVisible());
}

void TestAdminShell::everyPageThatLoadsCanBeRefreshed()
{
    AdaptiveShell *shell = open();
    for (const ShellItem &item : AdminShell::items(*m_env->ctx)) {
        // The menu loads nothing; the rules page has its own way to load again ("Undo"),
        // which keeps edits from being thrown away by a stray refresh.
        if (item.id == QLatin1String("more") || item.id == QLatin1String("settings"))
            continue;
        // The shell is wide here, so every entry has a tile, including those the bottom bar lacks.
        click(shell->sidebarTile(item.id));
        QWidget *page = shell->page(item.id);
        QTRY_VERIFY2(page->isVisible(), qPrintable(item.id));
        bool shown = false;
        // One visible button is enough. Buttons that exist but are hidden do not count, as the
        // user could not reach them.
        for (const QPushButton *refresh : page->findChildren<QPushButton *>(QStringLiteral("qv_page_refresh")))
            shown = shown || refresh->isVisible();
        QVERIFY2(shown, qPrintable(item.id));
    }
}

void TestAdminShell::headerTitlesLineUp_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QSize>("size");
    // Four rows, such as "administrator, 1280x820" and "employee, 420x800", covering both shells
    // with sidebar and with bottom bar.
    for (const bool admin : {true, false})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            QTest::addRow("%s, %dx%d", admin ? "administrator" : "employee", size.width(), size.height()) << admin << size;
}

// Every page of both shells puts its title at one place, where the page content starts, so
// nothing jumps when the user goes from page to page; pages with a narrower content column
// (departments, requests) included. Narrow, the pages are those of the bottom bar.
void TestAdminShell::headerTitlesLineUp()
{
    QFETCH(bool, admin);
    QFETCH(QSize, size);
    if (!admin) {
        // The fixture can be replaced here because no window or page has been built from the old
        // one yet. The new one starts from nothing, so the desktop setting has to be made again.
        m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.navigator = false});
        ContextSetup(*m_env->ctx).setDesktop(true);
        m_env->signIn({{"id", 5}, {"name", "Asha Rao"}, {"role", "employee"}, {"designation", "Designer"}});
    }
    AppContext &ctx = *m_env->ctx;
    m_window = std::make_unique<RootWindow>(size);
    // The two shells share no type but QWidget for the conditional, hence the cast. The same flag
    // decides below which shell the pointer is cast back to.
    QWidget *holder = admin ? static_cast<QWidget *>(new AdminShell(ctx)) : new EmployeeShell(ctx);
    m_window->root->push(holder);
    QCoreApplication::processEvents();
    AdaptiveShell *shell = admin ? static_cast<AdminShell *>(holder)->shell() : static_cast<EmployeeShell *>(holder)->shell();
    QStringList ids;
    for (const ShellItem &item : admin ? AdminShell::items(ctx) : EmployeeShell::itemsFor(ctx, false))
        ids << item.id;
    // Narrow, only the entries on the bar are visited; selecting another one would end on "more"
    // instead.
    if (size.width() < AdaptiveShell::kWideWidth)
        ids = admin ? AdminShell::adminBottomIds() : EmployeeShell::mobileIdsFor(false);

    QWidget *window = &m_window->window;
    // The left edge of the page area in window coordinates plus the page margin. With the area
    // starting at x = 240 in a wide window, titles are expected at 264; at x = 0 in a narrow one,
    // at 16.
    const int expected = shell->stack()->mapTo(window, QPoint()).x() + (shell->isWide() ? 24 : 16);
    // An entry's page may be a navigator, in which case the page on top is the one measured. -1
    // stands for no visible title and cannot equal the expected position, so the wait below goes
    // on until a title shows.
    const auto titleX = [window](QWidget *page) {
        if (auto *nav = qobject_cast<Navigator *>(page))
            page = nav->currentPage();
        for (QLabel *label : page->findChildren<QLabel *>())
            if ((label->objectName() == QLatin1String("qv_page_title") || label->objectName() == QLatin1String("qv_today_title"))
                && label->isVisible())
                return label->mapTo(window, QPoint()).x();
        return -1;
    };
    // The bell closes the row at one place; the refresh button stands before it.
    const auto shown = [](QWidget *page, const QStringList &names) -> QWidget * {
        for (QWidget *w : page->findChildren<QWidget *>())
            if (names.contains(w->objectName()) && w->isVisible())
                return w;
        return nullptr;
    };
    // Empty until a page with a bell has been seen; from then on the later pages are held to that
    // position. Still being empty after the loop fails the test, so it cannot pass without having
    // compared any bell.
    std::optional<int> bellX;
    for (const QString &id : ids) {
        shell->select(id);
        QWidget *page = shell->page(id);
        QTRY_VERIFY2(page && page->isVisible(), qPrintable(id));
        // Loading or layout may still move the title after the page appears, so the position gets
        // two seconds to settle.
        QTRY_VERIFY2_WITH_TIMEOUT(titleX(page) == expected,
                                  qPrintable(QStringLiteral("%1: %2, not %3").arg(id).arg(titleX(page)).arg(expected)), 2000);
        QWidget *bell = nullptr;
        for (BellButton *b : page->findChildren<BellButton *>())
            if (b->isVisible())
                bell = b;
        // Not every page has to carry a bell; one without is checked for its title only.
        if (!bell)
            continue;
        const int x = bell->mapTo(window, QPoint()).x();
        QVERIFY2(x == bellX.value_or(x), qPrintable(QStringLiteral("%1: bell at %2, not %3").arg(id).arg(x).arg(*bellX)));
        bellX = x;
        // A page without a refresh button passes. Where there is one, its left edge must lie left
        // of the bell's.
        if (QWidget *refresh = shown(page, {QStringLiteral("qv_page_refresh"), QStringLiteral("qv_today_refresh")}))
            QVERIFY2(refresh->mapTo(window, QPoint()).x() < x, qPrintable(id));
    }
    QVERIFY(bellX);
}

void TestAdminShell::notificationsOpenTheirScreens()
{
    open();
    AppContext &ctx = *m_env->ctx;
    // Another day's attendance event, and a review notification with its day.
    for (const char *data : {R"({"type":"late","date":"2024-05-02"})", R"({"type":"daily_review","date":"2024-05-02"})"}) {
        // The screen comes back without a parent, so the test owns it and it is destroyed at the
        // end of each turn.
        std::unique_ptr<QWidget> page(notificationScreen(ctx, JsonValue::parse(data), true));
        auto *review = qobject_cast<DailyReviewScreen *>(page.get());
        QVERIFY2(review, data);
        QCOMPARE(review->date(), QStringLiteral("2024-05-02"));
    }
    // Today is taken in Indian time, as the expectation concerns the office's day; the date of the
    // machine running the test can differ. A check-in dated today opens the live board, where the
    // earlier "late" event opened that day's review.
    const QString today = Fmt::nowIst().date().toString(QStringLiteral("yyyy-MM-dd"));
    const JsonValue checkin = {{"type", "checkin"}, {"date", today.toStdString()}};
    std::unique_ptr<QWidget> board(notificationScreen(ctx, checkin, true));
    QVERIFY(qobject_cast<LiveScreen *>(board.get()));
    // On the tab the request is about.
    for (const char *type : {"leave_request", "correction_request"}) {
        const JsonValue request = {{"type", type}};
        std::unique_ptr<QWidget> page(notificationScreen(ctx, request, true));
        auto *requests = qobject_cast<AdminRequestsScreen *>(page.get());
        QVERIFY2(requests, type);
        // One screen serves both kinds of request, so the class alone would not show that the
        // right tab was chosen.
        QCOMPARE(requests->tab(), QLatin1String(type) == QLatin1String("leave_request") ? QStringLiteral("leaves")
                                                                                        : QStringLiteral("corrections"));
    }
    // Extra time opens on the notification's day; without a readable one, on the period.
    for (const char *data : {R"({"type":"extra_start","date":"2024-05-02"})", R"({"type":"extra_stop","date":"2024-05-02"})",
                             R"({"type":"extra_stop","date":"2 May"})"}) {
        std::unique_ptr<QWidget> page(notificationScreen(ctx, JsonValue::parse(data), true));
        auto *extra = qobject_cast<ExtraWorkScreen *>(page.get());
        QVERIFY2(extra, data);
        // "2 May" is not a date the screen can use, so date() must hold no value; "none" stands in
        // for that in the comparison. The two rows with a 2024 date have to keep it.
        QCOMPARE(extra->date().value_or(QStringLiteral("none")),
                 QString::fromLatin1(data).contains(QLatin1String("2024")) ? QStringLiteral("2024-05-02") : QStringLiteral("none"));
    }
}

void TestAdminShell::renders_data()
{
    QV_PICTURES_ONLY();
    // These rows have to supply the "size" and "dark" columns that renders() fetches.
    Renders::addSizeRows();
}

void TestAdminShell::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Applied before the shell is built, so the widgets come up in the right colours. The theme is
    // not put back afterwards; this is the last test declared, so a test added after it would
    // start in the theme used last.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // A count above zero, so that the badges appear in the pictures.
    m_env->inbox().set(3);
    AdaptiveShell *shell = open(size);
    // A fixed wait for loading and animations to settle, as a grab takes whatever is on screen at
    // that moment.
    QTest::qWait(200);
    QVERIFY(Renders::keep(m_window->window.grab().toImage(), QStringLiteral("admin-shell"), size, dark));
    shell->select(QStringLiteral("more"));
    QTest::qWait(200);
    QVERIFY(Renders::keep(m_window->window.grab().toImage(), QStringLiteral("admin-more"), size, dark));
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT lives in
// this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestAdminShell)
#include "test_admin_shell.moc"
