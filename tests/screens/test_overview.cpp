// The administrators' overview against the test server: the period's dates in India time, the
// text of a change, the pending card and its reload after the page it opens, the figure tiles,
// three replies failing together, a change of period, and the top performers.
#include "core/clock.h"
#include "core/json.h"
#include "screens/admin/admin_figures.h"
#include "screens/admin/overview_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/settle.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// 10:00 on 10 March 2026 in India.
const QDateTime kNow(QDate(2026, 3, 10), QTime(4, 30), Qt::UTC);

// Builds the value from a null-terminated literal. QByteArray copies the text up to the first zero
// byte.
JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// The default live reply: 2 leaves and 1 correction wait, so a page built from it has a pending
// card with 3 requests and no row for check-outs. Tests that need other numbers replace "pending"
// alone.
const char *const kLive = R"({"summary":{"working":4,"on_break":1,"done":2,"not_in":1,"absent":0},
                              "pending":{"leaves":2,"corrections":1,"reviews":0}})";
// The kinds agree with the total: 400 + 300 + 280 + 180 + 74 = 1234. The 100 promo_reels are part
// of the promotions and are not added again, so keep that relation when changing a count.
const char *const kAnalytics = R"({"kpis":{"total_content":1234,"content_per_day":3.4,"attended_days":98,"attendance_rate":92.5,
    "absent_days":6,"worked_minutes":12345,"avg_worked_minutes":462,"overtime_minutes":120,"half_days":3,"late_days":5,
    "counts":{"static_posts":400,"carousel_posts":300,"reels":280,"promotions":180,"promo_reels":100,"case_studies":74}},
    "changes":{"total_content":12.5,"overtime_minutes":-4},
    "trend":[{"date":"2026-03-09","static_posts":2,"total":2,"present":4,"half":1,"absent":1,"leave":0}]})";
// Only the first row has rank 1, so it is the only one expected to be highlighted. The range's
// label becomes the card's subtitle.
const char *const kBoard = R"({"rows":[{"name":"Vikram Nair","rank":1,"total_content":120,"tier":"Star","score":88.5},
                                       {"name":"Meera Pillai","rank":2,"total_content":95,"tier":"Strong","score":74}],
                               "range":{"label":"March 2026"}})";

// Puts a tile into one comparable line, "label=figure|caption". Nothing is inserted between the
// two halves of the figure, so the space in "92.5 %" has to come from the tile. A tile without a
// caption ends in a bare "|".
QString tileLine(const StatTile *tile)
{
    const auto figure = tile->shownFigure();
    return tile->labelLine()->text() + QLatin1Char('=') + figure.first + figure.second + QLatin1Char('|')
        + tile->captionLine()->text();
}

} // namespace

// Every test works on a new fixture: serve() puts the three replies in place, openScreen() signs
// in and shows the screen, and shown() turns non-null once the page is built. Widgets are then
// looked up by object name, so renaming one in the screen breaks the lookups here. Each slot with
// a _data twin runs once for every row the twin adds.
class TestOverview : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rangeQuery_data();
    void rangeQuery();
    void changeText_data();
    void changeText();

    void pendingCard_data();
    void pendingCard();
    void pendingRowReloadsAfterItsPageCloses_data();
    void pendingRowReloadsAfterItsPageCloses();
    void tiles_data();
    void tiles();
    void oneFailingReplyFailsTheLoad_data();
    void oneFailingReplyFailsTheLoad();
    void periodChangeLoadsAllThree();
    void performers_data();
    void performers();
    void repliesThatAreNotObjects();
    void headerFollowsTheSession();

    void renders_data();
    void renders();

private:
    void serve(const JsonValue &live, const JsonValue &analytics, const JsonValue &board);
    OverviewScreen *openScreen(QSize size = {1280, 820});
    PageList *shown(OverviewScreen *screen) const;
    // Counts the analytics reads as a measure of whole loads, because each load sends that request
    // once beside the live and leaderboard reads.
    qsizetype loads() const { return m_env->count("GET", "/admin/analytics"); }

    std::unique_ptr<ScreenFixture> m_env;
};

void TestOverview::init()
{
    // The clock stands still at kNow, which is what lets the tests write the expected dates as
    // constants. QtTest calls this before every data row too, so request counts begin at zero each
    // time.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .messageTime = 60s});
}

void TestOverview::cleanup()
{
    // QtTest runs this after a failed check as well, so a test that returned early leaves no
    // fixture behind for the next row.
    m_env.reset();
}

// May be called again in the middle of a test. The newer reply for a path replaces the older one,
// which is how tests change what a reload receives or lift a failure set on one path.
void TestOverview::serve(const JsonValue &live, const JsonValue &analytics, const JsonValue &board)
{
    m_env->server.on("GET", "/admin/live", TestReply::ok(live));
    m_env->server.on("GET", "/admin/analytics", TestReply::ok(analytics));
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board));
}

// The session has to exist before the screen is built, as the header greets the signed-in user by
// name. The size is set before show() so that the first layout already has the width under test.
// Replies should be in place before this call, since opening the screen starts the load.
OverviewScreen *TestOverview::openScreen(QSize size)
{
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    auto *screen = new OverviewScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// Null as long as there is no loader, nothing has loaded, or the failure view stands in for the
// page, so tests wait on it with QTRY_VERIFY. Ask again after a reload instead of keeping the
// pointer, because the content may have been rebuilt.
PageList *TestOverview::shown(OverviewScreen *screen) const
{
    return screen->loader() ? qobject_cast<PageList *>(screen->loader()->content()) : nullptr;
}

// ---- the period and the change ----

void TestOverview::rangeQuery_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Both ends count: 4 March to 10 March is seven days, so the start lies days - 1 before today.
    QTest::newRow("7 days on 10 March") << kNow << 7 << "2026-03-04" << "2026-03-10";
    // India is 5:30 ahead of UTC, so 19:00 UTC is 00:30 on the next day there. Taking the UTC date
    // would end the period a day early.
    QTest::newRow("19:00 UTC on 9 March is 10 March in India")
        << QDateTime(QDate(2026, 3, 9), QTime(19, 0), Qt::UTC) << 7 << "2026-03-04" << "2026-03-10";
    // The last minute before the turn of the day: 18:29 UTC is 23:59 in India, so the period still
    // ends on 9 March.
    QTest::newRow("18:29 UTC on 9 March is still 9 March")
        << QDateTime(QDate(2026, 3, 9), QTime(18, 29), Qt::UTC) << 7 << "2026-03-03" << "2026-03-09";
    QTest::newRow("1 day: today alone") << kNow << 1 << "2026-03-10" << "2026-03-10";
    // 89 days back from 15 January: 14 to 1 January, 31 more to 1 December, 30 more to 1 November,
    // and the last 14 to 18 October.
    QTest::newRow("90 days across the year's start") << QDateTime(QDate(2026, 1, 15), QTime(6, 0), Qt::UTC) << 90
                                                      << "2025-10-18" << "2026-01-15";
}

void TestOverview::rangeQuery()
{
    QFETCH(QDateTime, now);
    QFETCH(int, days);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // rangeQuery() takes no date of its own and reads the application's clock, so the clock has to
    // be set before the call.
    m_env->clock->set(now);
    const QueryItems query = AdminFigures::rangeQuery(days);
    // The position of each item is checked too: "from" comes first, then "to". The cast gives both
    // sides of the comparison one type.
    QCOMPARE(query.size(), std::size_t(2));
    QCOMPARE(query.at(0).first, QStringLiteral("from"));
    QCOMPARE(Json::text(query.at(0).second), from);
    QCOMPARE(query.at(1).first, QStringLiteral("to"));
    QCOMPARE(Json::text(query.at(1).second), to);
}

void TestOverview::changeText_data()
{
    // The value is kept as JSON text and parsed in the test, so that 12 and 12.0 reach the
    // function as different kinds of number. A double column would lose that difference.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text"); // "(none)" for no text
    QTest::newRow("null") << "null" << "(none)";
    QTest::newRow("0") << "0" << "No change";
    QTest::newRow("0.0") << "0.0" << "No change";
    QTest::newRow("12") << "12" << "+12% vs previous";
    // A number written with a fraction keeps one decimal even when it is zero, while the integer
    // 12 shows none. Zero itself gives "No change" in both spellings.
    QTest::newRow("12.0 keeps its decimal") << "12.0" << "+12.0% vs previous";
    QTest::newRow("12.5") << "12.5" << "+12.5% vs previous";
    QTest::newRow("-3.5") << "-3.5" << "-3.5% vs previous";
    QTest::newRow("-4") << "-4" << "-4% vs previous";
    // The raw literal includes the quotes, so the parsed value is a JSON string. Only real numbers
    // give a change text; a numeric string or a boolean gives none.
    QTest::newRow("text 12") << R"("12")" << "(none)";
    QTest::newRow("true") << "true" << "(none)";
}

void TestOverview::changeText()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    // The function tells "no text" apart from a text by an empty optional. The "(none)" marker
    // carries that through the string column, so an empty string would not pass for it.
    const std::optional<QString> shown = AdminFigures::changeText(parsed(value.toUtf8()));
    QCOMPARE(shown.value_or(QStringLiteral("(none)")), text);
}

// ---- the pending card ----

void TestOverview::pendingCard_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QStringList>("rows");
    // Leaves and corrections share one row, 2 + 1 = 3, and the reviews have their own. A row whose
    // count is 0 is left out.
    QTest::newRow("leaves and corrections add up") << R"({"leaves":2,"corrections":1,"reviews":0})"
                                                   << QStringList{"3 requests to decide"};
    QTest::newRow("nothing waits: no card") << R"({"leaves":0,"corrections":0,"reviews":0})" << QStringList{};
    QTest::newRow("reviews alone") << R"({"leaves":0,"corrections":0,"reviews":4})"
                                   << QStringList{"4 auto check-outs to review"};
    // The count "1" given as text is read as 1, and 2.9 is cut to 2, not rounded to 3. The first
    // row also takes the singular for a count of 1.
    QTest::newRow("both, numeric text read") << R"({"leaves":"1","corrections":0,"reviews":2.9})"
                                             << QStringList{"1 request to decide", "2 auto check-outs to review"};
    QTest::newRow("one of each") << R"({"leaves":0,"corrections":1,"reviews":1})"
                                 << QStringList{"1 request to decide", "1 auto check-out to review"};
    QTest::newRow("not an object: no card") << R"([1,2])" << QStringList{};
}

void TestOverview::pendingCard()
{
    QFETCH(QString, pending);
    QFETCH(QStringList, rows);
    JsonValue live = json(kLive);
    // Only the pending part is exchanged, so the rest of the live reply stays the same in every
    // row and cannot cause a difference.
    live["pending"] = parsed(pending.toUtf8());
    serve(live, json(kAnalytics), json(kBoard));
    OverviewScreen *screen = openScreen();
    QTRY_VERIFY(shown(screen));
    auto *card = shown(screen)->findChild<MenuGroup *>(QStringLiteral("qv_pending_card"));
    // The card must exist exactly when rows are expected. This has to come before the early
    // return, or a card missing by mistake would end the test as a pass.
    QCOMPARE(card != nullptr, !rows.isEmpty());
    if (!card)
        return;
    QStringList titles;
    for (const MenuRow *row : card->findChildren<MenuRow *>())
        titles << row->titleLabel()->text();
    // The order counts as well: findChildren() returns the rows in the order of the widget tree,
    // with the requests before the check-outs.
    QCOMPARE(titles, rows);
    QCOMPARE(card->card()->shownBorder(), Brand::yellow);
}

void TestOverview::pendingRowReloadsAfterItsPageCloses_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("page");
    QTest::newRow("requests") << "qv_pending_requests" << "Requests";
    QTest::newRow("auto check-outs") << "qv_pending_reviews" << "Attendance log";
}

void TestOverview::pendingRowReloadsAfterItsPageCloses()
{
    QFETCH(QString, row);
    QFETCH(QString, page);
    JsonValue live = json(kLive);
    // Both counts are above zero, so whichever row this run taps is there. The 1 comes from leaves
    // alone, the 2 from the reviews.
    live["pending"] = {{"leaves", 1}, {"corrections", 0}, {"reviews", 2}};
    serve(live, json(kAnalytics), json(kBoard));
    OverviewScreen *screen = openScreen();
    QTRY_VERIFY(shown(screen));
    QCOMPARE(loads(), 1);

    auto *tap = shown(screen)->findChild<MenuRow *>(row);
    QVERIFY(tap);
    tap->click();
    // The overview has one PageHeader of its own, so a second one shows that the tapped row has
    // pushed a page.
    QTRY_COMPARE(m_env->nav->findChildren<PageHeader *>().size() > 1, true);
    const auto headers = m_env->nav->findChildren<PageHeader *>();
    // The search covers the whole navigator and also finds the header of the overview underneath,
    // so the opened page is recognised by a header that is both visible and titled as expected.
    bool opened = false;
    for (const PageHeader *header : headers)
        opened = opened || (header->isVisible() && header->titleLabel()->text() == page);
    QVERIFY2(opened, qPrintable(page));
    QCOMPARE(loads(), 1); // nothing reloads while it is open

    // Everything was decided meanwhile.
    live["pending"] = {{"leaves", 0}, {"corrections", 0}, {"reviews", 0}};
    // The new replies must be in place before pop(), because returning to the overview is what
    // starts the reload.
    serve(live, json(kAnalytics), json(kBoard));
    QVERIFY(m_env->nav->pop());
    // The three reads go out together but may reach the server in any order.
    QTRY_COMPARE(m_env->count("GET", "/admin/live"), 2);
    QTRY_COMPARE(loads(), 2);
    QTRY_COMPARE(m_env->count("GET", "/leaderboard"), 2);
    // The page is asked for anew on each try, as the content may be exchanged while this waits.
    // With every count at 0 the card has to be gone, which shows that the new reply was used.
    QTRY_VERIFY(shown(screen) && !shown(screen)->findChild<MenuGroup *>(QStringLiteral("qv_pending_card")));

    // The daily review opens the same way but brings nothing back.
    shown(screen)->findChild<MenuRow *>(QStringLiteral("qv_daily_review"))->click();
    QTRY_VERIFY(m_env->nav->findChildren<PageHeader *>().size() > 1);
    QVERIFY(m_env->nav->pop());
    // Work already queued runs first, then the test gives a stray request time to arrive.
    // Comparing the count straight after pop() would pass even if a reload were about to start.
    drainDeferredWork();
    Settle::nothingMore(); // nothing to wait for: no request may follow
    QCOMPARE(loads(), 2);
}

// ---- the tiles ----

void TestOverview::tiles_data()
{
    QTest::addColumn<QString>("kpis");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QStringList>("tiles");
    // The figures traced: 123456 is grouped the Indian way as 1,23,456; 3.25 rounds up to 3.3;
    // 12345 minutes / 60 = 205.75, shown as 205.8; 462 minutes are 7 h 42 m; 3.9 half days are cut
    // to 3. An overtime change of 0 reads "No change".
    QTest::newRow("grouping, one decimal, change lines") << R"({"total_content":123456,"content_per_day":3.25,"attended_days":98,
        "attendance_rate":92.5,"absent_days":6,"worked_minutes":12345,"avg_worked_minutes":462,"overtime_minutes":120,
        "half_days":3.9,"late_days":5})"
        << R"({"total_content":12.5,"overtime_minutes":0})"
        << QStringList{"Total content=1,23,456|+12.5% vs previous", "Per person-day=3.3|98 days worked",
                       "Attendance=92.5 %|6 absent", "Hours worked=205.8 h|avg 7h 42m", "Extra time=2.0 h|No change",
                       "Half days=3|5 late"};
    // Missing figures read as 0 and missing changes leave the caption empty. One attended day
    // takes the singular "day", while the extra time keeps its decimal even at zero.
    QTest::newRow("one day worked") << R"({"attended_days":1})" << R"({})"
        << QStringList{"Total content=0|", "Per person-day=0|1 day worked", "Attendance=0 %|0 absent",
                       "Hours worked=0 h|avg 0m", "Extra time=0.0 h|", "Half days=0|0 late"};
    // 120 minutes are 2 hours: the worked hours drop the ".0" and the extra time keeps it. A
    // change given as text or as null gives no caption.
    QTest::newRow("whole hours lose the decimal, extra keeps it") << R"({"worked_minutes":120,"overtime_minutes":120})"
        << R"({"total_content":"12","overtime_minutes":null})"
        << QStringList{"Total content=0|", "Per person-day=0|0 days worked", "Attendance=0 %|0 absent",
                       "Hours worked=2 h|avg 0m", "Extra time=2.0 h|", "Half days=0|0 late"};
    // 15 / 60 = 0.25 lies exactly between 0.2 and 0.3. The tile goes up, where rounding half to
    // even would give 0.2.
    QTest::newRow("15 minutes round up to 0.3") << R"({"worked_minutes":15,"overtime_minutes":15})" << R"({"total_content":-4})"
        << QStringList{"Total content=0|-4% vs previous", "Per person-day=0|0 days worked", "Attendance=0 %|0 absent",
                       "Hours worked=0.3 h|avg 0m", "Extra time=0.3 h|", "Half days=0|0 late"};
    QTest::newRow("45 minutes round up to 0.8") << R"({"worked_minutes":45,"overtime_minutes":45})" << R"({})"
        << QStringList{"Total content=0|", "Per person-day=0|0 days worked", "Attendance=0 %|0 absent",
                       "Hours worked=0.8 h|avg 0m", "Extra time=0.8 h|", "Half days=0|0 late"};
}

void TestOverview::tiles()
{
    QFETCH(QString, kpis);
    QFETCH(QString, changes);
    QFETCH(QStringList, tiles);
    // The reply holds nothing but the figures and changes. Without a trend or counts by kind the
    // page still has to build, otherwise the wait for it would time out.
    JsonValue analytics = JsonValue::object();
    analytics["kpis"] = parsed(kpis.toUtf8());
    analytics["changes"] = parsed(changes.toUtf8());
    serve(json(kLive), analytics, json(kBoard));
    OverviewScreen *screen = openScreen();
    QTRY_VERIFY(shown(screen));
    QStringList lines;
    for (const StatTile *tile : shown(screen)->findChildren<StatTile *>(QStringLiteral("qv_overview_tile")))
        lines << tileLine(tile);
    // One comparison covers the number of tiles, their order and their text.
    QCOMPARE(lines, tiles);
}

// ---- loads ----

void TestOverview::oneFailingReplyFailsTheLoad_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("live") << QByteArray("/admin/live");
    QTest::newRow("analytics") << QByteArray("/admin/analytics");
    // The leaderboard's 403 carries the code "hidden" and still fails the whole load here, just as
    // the other two paths do.
    QTest::newRow("leaderboard, even when hidden") << QByteArray("/leaderboard");
}

void TestOverview::oneFailingReplyFailsTheLoad()
{
    QFETCH(QByteArray, path);
    serve(json(kLive), json(kAnalytics), json(kBoard));
    // Placed after serve(), so it overrides the good reply of this one path and the other two
    // still succeed.
    m_env->server.on("GET", path, TestReply::fail(403, QStringLiteral("hidden"), QStringLiteral("Not now.")));
    OverviewScreen *screen = openScreen();
    // All three were asked for, and the failure view shows.
    QTRY_VERIFY(screen->loader()->state().error.has_value());
    // Three requests in total show that the failing reply neither kept another read from being
    // sent nor caused one to be repeated.
    QCOMPARE(m_env->count("GET", "/admin/live") + loads() + m_env->count("GET", "/leaderboard"), 3);
    QVERIFY(!shown(screen));
    auto *failure = screen->loader()->findChild<ErrorRetry *>();
    QVERIFY(failure && failure->isVisible());
    QCOMPARE(failure->message(), QStringLiteral("Not now."));

    // Good replies go back in before the button is clicked, since the retry sends its requests
    // from the click.
    serve(json(kLive), json(kAnalytics), json(kBoard));
    failure->retryButton()->click();
    QTRY_VERIFY(shown(screen));
    PageList *list = shown(screen);

    // A failed reload keeps the page and says why.
    m_env->server.on("GET", path, TestReply::fail(500, QStringLiteral("server_error"), QStringLiteral("Try later.")));
    // The reload itself ends as ok although one reply was a 500: with a page already showing, the
    // failure is told in a message and the loader does not turn to its failure view. The same
    // PageList pointer afterwards proves that the page was kept and not rebuilt.
    const Ended reload = finish(screen->loader()->reload());
    QVERIFY(reload.ok());
    QCOMPARE(shown(screen), list);
    QVERIFY(list->isVisible());
    QCOMPARE(MessageHost::find(m_env->nav)->text(), QStringLiteral("Try later."));
}

void TestOverview::periodChangeLoadsAllThree()
{
    serve(json(kLive), json(kAnalytics), json(kBoard));
    OverviewScreen *screen = openScreen();
    QTRY_VERIFY(shown(screen));
    QCOMPARE(screen->days(), 30);
    auto *tabs = shown(screen)->findChild<SegTabsBase *>(QStringLiteral("qv_period_tabs"));
    QVERIFY(tabs);
    QCOMPARE(tabs->selectedIndex(), 1);
    // Thirty days counting both ends, 29 back from 10 March: 9 days to 1 March and 20 more into a
    // February of 28 days give 9 February.
    const QList<QPair<QString, QString>> month{{"from", "2026-02-09"}, {"to", "2026-03-10"}};
    for (const HttpRequest &r : m_env->server.requests())
        if (r.path == "/admin/analytics")
            QCOMPARE(r.queryItems(), month);

    tabs->segment(0)->click();
    // The chosen period changes at the click, before any reply is in. The wait that follows looks
    // at the "days" property of the page itself, since the page of the old period can still be
    // showing.
    QCOMPARE(screen->days(), 7);
    QTRY_VERIFY(shown(screen) && shown(screen)->property("days").toInt() == 7);
    QCOMPARE(m_env->count("GET", "/admin/live"), 2);
    QCOMPARE(loads(), 2);
    QCOMPARE(m_env->count("GET", "/leaderboard"), 2);
    const QList<QPair<QString, QString>> week{{"from", "2026-03-04"}, {"to", "2026-03-10"}};
    for (const HttpRequest &r : m_env->server.requests()) {
        // The leaderboard is asked for the month whatever period is chosen, so both of its
        // requests must carry the same query.
        if (r.path == "/leaderboard")
            QCOMPARE(r.queryItems(), (QList<QPair<QString, QString>>{{"period", "month"}}));
        // Requests of the first load match the month and are passed over; whatever remains must be
        // the week of 4 to 10 March.
        if (r.path == "/admin/analytics" && r.queryItems() != month)
            QCOMPARE(r.queryItems(), week);
    }
    // The tabs sit inside the loaded page, so the new page's tabs are looked up again and must
    // show the new choice.
    QCOMPARE(shown(screen)->findChild<SegTabsBase *>(QStringLiteral("qv_period_tabs"))->selectedIndex(), 0);
}

// ---- top performers ----

void TestOverview::performers_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<QStringList>("rows"); // "name|line|score|highlighted"
    QTest::addColumn<QString>("label");
    QTest::newRow("two rows") << QString::fromLatin1(kBoard)
                              << QStringList{"Vikram Nair|120 pieces \u00B7 Star|88.5|yes", "Meera Pillai|95 pieces \u00B7 Strong|74|no"}
                              << "March 2026";
    // Highlighting goes by rank and not by position, so both rows of rank 1 get it. A missing tier
    // leaves the line ending after the dot, missing content counts as 0 pieces, and a score given
    // as text is shown like a number.
    QTest::newRow("first three of five, two of rank 1, tier missing")
        << R"({"rows":[{"name":"A One","rank":1,"total_content":1500,"score":90},{"name":"B Two","rank":1,"total_content":1500,"tier":"Star","score":90},
                       {"name":"C Three","rank":3,"score":"70"},{"name":"D","rank":4},{"name":"E","rank":5}]})"
        << QStringList{"A One|1,500 pieces \u00B7 |90|yes", "B Two|1,500 pieces \u00B7 Star|90|yes", "C Three|0 pieces \u00B7 |70|no"}
        << "";
    // For the work mode "report" the line counts days_reported and ignores total_content; other
    // modes count pieces. A count of 1 takes the singular in both.
    QTest::newRow("report writers by their reports, one of each")
        << R"({"rows":[{"name":"Asha Rao","rank":1,"work_mode":"report","days_reported":12,"total_content":0,"tier":"Star","score":91},
                       {"name":"Dev Iyer","rank":2,"work_mode":"report","days_reported":1,"tier":"Steady","score":60},
                       {"name":"Kabir Singh","rank":3,"work_mode":"content","total_content":1,"tier":"Steady","score":55}]})"
        << QStringList{"Asha Rao|12 reports \u00B7 Star|91|yes", "Dev Iyer|1 report \u00B7 Steady|60|no",
                       "Kabir Singh|1 piece \u00B7 Steady|55|no"}
        << "";
    // The label is present in the reply, yet no rows means no card, so the test stops before it
    // compares the label.
    QTest::newRow("none: no card") << R"({"rows":[],"range":{"label":"March 2026"}})" << QStringList{} << "";
}

void TestOverview::performers()
{
    QFETCH(QString, board);
    QFETCH(QStringList, rows);
    QFETCH(QString, label);
    serve(json(kLive), json(kAnalytics), parsed(board.toUtf8()));
    OverviewScreen *screen = openScreen();
    QTRY_VERIFY(shown(screen));
    auto *card = shown(screen)->findChild<AppCard *>(QStringLiteral("qv_performers_card"));
    QCOMPARE(card != nullptr, !rows.isEmpty());
    if (!card)
        return;
    QCOMPARE(card->findChild<SectionHeader *>()->subtitleLabel()->text(), label);
    QStringList shownRows;
    for (const QWidget *row : card->findChildren<QWidget *>(QStringLiteral("qv_performer"))) {
        const auto *who = row->findChild<PersonHeader *>();
        auto *avatar = row->findChild<Avatar *>();
        // A highlighted avatar is filled with the brand yellow.
        const QImage picture = avatar->grab().toImage();
        // The point is taken from the grabbed picture's own size, halfway across and a sixth of
        // the way down, so it is the same spot at any device pixel ratio. The colour must equal
        // the brand yellow exactly.
        const bool yellow = picture.pixelColor(picture.width() / 2, picture.height() / 6).rgb() == Brand::yellow.rgb();
        shownRows << who->name() + QLatin1Char('|') + who->line()->text() + QLatin1Char('|')
                         + row->findChild<QLabel *>(QStringLiteral("qv_performer_score"))->text() + QLatin1Char('|')
                         + (yellow ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    QCOMPARE(shownRows, rows);
}

void TestOverview::repliesThatAreNotObjects()
{
    // An array, a string and null stand in for the three objects. Each must read as an object
    // without keys: no pending or performers card, zero counts, and charts in their empty state.
    serve(json("[1]"), json(R"("soon")"), json("null"));
    OverviewScreen *screen = openScreen();
    QTRY_VERIFY(shown(screen));
    PageList *list = shown(screen);
    QVERIFY(!list->findChild<MenuGroup *>(QStringLiteral("qv_pending_card")));
    QVERIFY(!list->findChild<AppCard *>(QStringLiteral("qv_performers_card")));
    QVERIFY(list->findChild<AppCard *>(QStringLiteral("qv_mix_card")));
    for (const QLabel *count : list->findChildren<QLabel *>(QStringLiteral("qv_live_count")))
        QCOMPARE(count->text(), QStringLiteral("0"));
    const auto charts = list->findChildren<ChartCard *>();
    QCOMPARE(charts.size(), 2);
    for (const ChartCard *chart : charts) {
        auto *columns = qobject_cast<StackedColumns *>(chart->chart());
        QVERIFY(columns && columns->emptyState());
        QCOMPARE(columns->emptyState()->title(), QStringLiteral("No data for this period"));
    }
}

void TestOverview::headerFollowsTheSession()
{
    serve(json(kLive), json(kAnalytics), json(kBoard));
    OverviewScreen *screen = openScreen();
    // Checked without waiting for the load, because the header is filled from the session and not
    // from the three replies. Only the first word of the name is used.
    QCOMPARE(screen->page()->header()->subtitleLabel()->text(), QStringLiteral("Hello, Asha"));
    QCOMPARE(screen->page()->header()->titleLabel()->text(), m_env->session().companyName());
    m_env->server.on("GET", "/me", TestReply::ok({{"user", {{"id", 1}, {"name", "Meena Rao"}, {"role", "admin"}}},
                                                   {"company_name", "Brindlewick Studio"}}));
    QVERIFY(finish(m_env->session().refreshUser()).ok());
    // The test sends the signal itself, so the check does not depend on refreshUser() sending it.
    // The header has to take up both the name and the company from the session.
    emit m_env->session().changed();
    QTRY_COMPARE(screen->page()->header()->subtitleLabel()->text(), QStringLiteral("Hello, Meena"));
    QCOMPARE(screen->page()->header()->titleLabel()->text(), QStringLiteral("Brindlewick Studio"));
}

// ---- pictures ----

void TestOverview::renders_data()
{
    QV_PICTURES_ONLY();
    Renders::addSizeRows();
}

void TestOverview::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // The theme is chosen before the screen is built, so that its widgets are created under the
    // colours the picture should show.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    JsonValue analytics = json(kAnalytics);
    JsonValue trend = JsonValue::array();
    // Counts down so that the days run from the oldest to the newest, 9 February to 10 March, the
    // 30 days the screen asks for by default.
    for (int i = 29; i >= 0; --i) {
        const QDate d = QDate(2026, 3, 10).addDays(-i);
        // Qt numbers the days from Monday as 1, so 6 and 7 are Saturday and Sunday. They get
        // zeros, which puts gaps into the charts.
        const bool weekend = d.dayOfWeek() >= 6;
        // The 6 in the total is the sum of the fixed parts 3 + 2 + 1. For i = 1, Monday 9 March: 4
        // static posts, 3 carousels, 4 reels and 1 promotion make 12, and 6 + 1 + 1 + 3 + 1 is 12
        // too.
        trend.push_back({{"date", d.toString(Qt::ISODate).toStdString()},
                         {"static_posts", weekend ? 0 : 3 + i % 4}, {"carousel_posts", weekend ? 0 : 2 + i % 2},
                         {"reels", weekend ? 0 : 1 + (i * 7) % 4}, {"promotions", weekend ? 0 : i % 3},
                         {"case_studies", weekend ? 0 : int(i % 5 == 0)}, {"total", weekend ? 0 : 6 + i % 4 + i % 2 + (i * 7) % 4 + i % 3},
                         {"present", weekend ? 0 : 4 - i % 2}, {"half", weekend ? 0 : i % 2}, {"absent", weekend ? 0 : int(i % 7 == 1)},
                         {"leave", weekend ? 0 : int(i % 9 == 0)}, {"worked_minutes", weekend ? 0 : 2100 + i * 5},
                         {"overtime_minutes", i % 3 * 20}});
    }
    analytics["trend"] = trend;
    JsonValue board = json(kBoard);
    board["rows"].push_back({{"name", "Sana Iqbal"}, {"rank", 3}, {"total_content", 64}, {"tier", "Steady"}, {"score", 61.2}});
    JsonValue live = json(kLive);
    // Together with the 3 requests from kLive this brings both rows of the pending card into the
    // picture.
    live["pending"]["reviews"] = 2;
    serve(live, analytics, board);
    OverviewScreen *screen = openScreen(size);
    QTRY_VERIFY(shown(screen));
    // Gives layouts and paints still under way a moment to finish, so the grab does not catch a
    // half-arranged page.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("overview"), size, dark));
    // The whole column too, below the window's fold.
    QWidget *column = shown(screen)->content();
    // The page's content widget has its full height, while the window shows only the part that
    // fits. Rendering the widget directly also draws what lies outside the view.
    QImage all(column->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and DrawChildren alone leaves out the widget's own window
    // background, so the image is filled with the theme's background first.
    all.fill(ThemeX::c().background);
    column->render(&all, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(Renders::keep(all, QStringLiteral("overview-all"), size, dark));
}

// Supplies main(), which runs the private slots as tests. The class is declared in a .cpp file, so
// its moc output has to be included here for Q_OBJECT to link.
QTEST_MAIN(TestOverview)
#include "test_overview.moc"
