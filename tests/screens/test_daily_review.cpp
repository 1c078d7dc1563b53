// The daily review against the test server: the day control on an injected clock, who counts
// as not in and in which order, the tiles' lines, the report and session cards, opening a
// profile, one person's day read alike by the review, the register and the live board, and
// pictures of the stand-in's demo company.
#include "core/clock.h"
#include "core/json.h"
#include "ist_time.h"
#include "screens/admin/daily_review_screen.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/live_screen.h"
#include "screens/admin/register_screen.h"
#include "support/drain.h"
#include "support/demo_standin.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/pills.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// 11:30 on Tuesday 15 December 2026 in India.
const QDateTime kNow(QDate(2026, 12, 15), QTime(6, 0), Qt::UTC);

// Expected and input texts are written as QString, often with parts filled in by arg(), while the
// parser takes UTF-8 bytes.
JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// Keeps the order of the list, so comparing names also checks the sorting.
QStringList names(const QList<JsonValue> &people)
{
    QStringList out;
    for (const JsonValue &p : people)
        out << Json::s(p, "name");
    return out;
}

// A fragment without outer braces, put into a person's JSON through %1. The check_in value in it
// is what makes that person count as having come in.
const char *kIn = R"("attendance":{"check_in":"2026-12-15T09:00:00+05:30"})";

} // namespace

// Qt Test calls init() before each data row and cleanup() after it, so requests counted in one row
// cannot come from another. The dates and titles expected below follow from the fixed clock, not
// from the day the suite runs.
class TestDailyReview : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dayControl_data();
    void dayControl();
    void pickerRange();
    void openPastMidnight_data();
    void openPastMidnight();

    void partition_data();
    void partition();
    void notInCard_data();
    void notInCard();
    void tiles_data();
    void tiles();
    void reportCard_data();
    void reportCard();
    void sessionLine_data();
    void sessionLine();
    void headOpensTheProfile();

    void sameDaySameText();

    void renders_data();
    void renders();

private:
    DailyReviewScreen *openScreen(const JsonValue &reply, std::optional<QString> date = std::nullopt, QSize size = {1280, 820});
    // The loaded content with every card made: the lists make theirs as the page comes to
    // them, and the suite reads cards below the view.
    QWidget *content(DailyReviewScreen *screen) const
    {
        // Null until the first reply has been shown, so waiting on this function is how the tests
        // wait for a load. They call it again after a reload or a new screen instead of keeping
        // the pointer.
        QWidget *shown = screen->loader()->content();
        if (shown)
            for (LazyCardGrid *grid : shown->findChildren<LazyCardGrid *>())
                grid->makeAll();
        return shown;
    }
    QStringList queriedDates() const;

    std::unique_ptr<ScreenFixture> m_env;
};

void TestDailyReview::init()
{
    // The clock starts at kNow for each row; a test that needs another moment sets it before
    // opening the screen.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .messageTime = 60s});
}

void TestDailyReview::cleanup()
{
    m_env.reset();
}

// Signs in as an admin and registers the reply before the screen exists, so its first request
// finds both in place. The same reply serves any date asked for, which means that the tests check
// the date through the requests and not through the content. The screen is handed to the navigator
// and is not to be used after it is popped.
DailyReviewScreen *TestDailyReview::openScreen(const JsonValue &reply, std::optional<QString> date, QSize size)
{
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    m_env->server.on("GET", "/admin/daily", TestReply::ok(reply));
    auto *screen = new DailyReviewScreen(*m_env->ctx, std::move(date));
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// One entry per request, repeats included and in order of arrival, so it shows both what was asked
// for and how often.
QStringList TestDailyReview::queriedDates() const
{
    QStringList out;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.path.endsWith("/admin/daily"))
            for (const auto &[k, v] : r.queryItems())
                if (k == QLatin1String("date"))
                    out << v;
    return out;
}

// ---- the day control ----

void TestDailyReview::dayControl_data()
{
    QTest::addColumn<QString>("opened"); // "" opens without a date
    QTest::addColumn<QString>("press");  // "previous", "next" or ""
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("next");
    // With no date given, the day comes from the injected clock: 06:00Z is 11:30 in India, on the
    // 15th.
    QTest::newRow("no date is today") << "" << "" << "2026-12-15" << "Today, 15 Dec" << false;
    QTest::newRow("next on today does nothing") << "" << "next" << "2026-12-15" << "Today, 15 Dec" << false;
    QTest::newRow("yesterday, next reaches today") << "2026-12-14" << "next" << "2026-12-15" << "Today, 15 Dec" << false;
    QTest::newRow("yesterday, previous") << "2026-12-14" << "previous" << "2026-12-13" << "Sunday, 13 December" << true;
    QTest::newRow("a future day is shown") << "2026-12-20" << "" << "2026-12-20" << "Sunday, 20 December" << true;
    // The forward button is off on today itself. On a future day it is enabled, but pressing it
    // changes neither the day nor the requests.
    QTest::newRow("a future day, next refused") << "2026-12-20" << "next" << "2026-12-20" << "Sunday, 20 December" << true;
    QTest::newRow("a future day, previous") << "2026-12-20" << "previous" << "2026-12-19" << "Saturday, 19 December" << true;
    // Stepping back from a future day can land on today, which then takes the "Today" title and
    // switches the forward step off.
    QTest::newRow("tomorrow, previous is today") << "2026-12-16" << "previous" << "2026-12-15" << "Today, 15 Dec" << false;
    // The picker starts at 1 January 2024, but the back step is not bound by it.
    QTest::newRow("previous before the picker's range") << "2024-01-01" << "previous" << "2023-12-31" << "Sunday, 31 December"
                                                        << true;
    QTest::newRow("across a year") << "2025-12-31" << "next" << "2026-01-01" << "Thursday, 1 January" << true;
}

void TestDailyReview::dayControl()
{
    QFETCH(QString, opened);
    QFETCH(QString, press);
    QFETCH(QString, shown);
    QFETCH(QString, title);
    QFETCH(bool, next);
    DailyReviewScreen *screen = openScreen(JsonValue::object(), opened.isEmpty() ? std::nullopt : std::optional(opened));
    QVERIFY(m_env->server.waitForRequests(1));
    // The first load is finished before the step, so the requests of the two days come one after
    // the other and in a known order.
    QTRY_VERIFY(content(screen));
    if (press == QLatin1String("previous"))
        screen->previousButton()->click();
    else if (press == QLatin1String("next"))
        screen->nextButton()->click();
    // Compared without waiting: the day, title and button change with the click, before the new
    // day's reply arrives.
    QCOMPARE(screen->date(), shown);
    QCOMPARE(screen->dayButton()->accessibleName(), title);
    QCOMPARE(screen->nextButton()->isEnabled(), next);
    // Every day shown is asked for once, with its own date; a refused step asks nothing.
    QStringList expected{opened.isEmpty() ? QStringLiteral("2026-12-15") : opened};
    // For yesterday with "next" this gives the 14th and then the 15th. Where the step is refused
    // or absent, the shown day equals the first entry and nothing is added.
    if (shown != expected.first())
        expected << shown;
    QTRY_COMPARE(queriedDates(), expected);
    // The second day must load its content as well, not just be asked for.
    QTRY_VERIFY(content(screen));
}

// The page stays open while the clock moves on: the title and the forward step follow the day
// it is when the page shows again or is refreshed; the day shown stays.
void TestDailyReview::openPastMidnight_data()
{
    QTest::addColumn<QDateTime>("opened");
    QTest::addColumn<QDateTime>("later");
    QTest::addColumn<QString>("way"); // "shown" again or "refreshed"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("nextTitle"); // after "Next day"; "" when it stays off
    const QDateTime lateEvening(QDate(2026, 12, 15), QTime(18, 25), Qt::UTC); // 23:55 in India
    const QDateTime afterMidnight(QDate(2026, 12, 15), QTime(18, 40), Qt::UTC); // 00:10 on the 16th
    const QDateTime lastDay(QDate(2026, 12, 31), QTime(6, 0), Qt::UTC);
    const QDateTime newYear(QDate(2026, 12, 31), QTime(18, 35), Qt::UTC); // 00:05 on 1 January
    QTest::newRow("past midnight, shown again") << kNow << afterMidnight << "shown" << "Tuesday, 15 December" << "Today, 16 Dec";
    QTest::newRow("past midnight, refreshed") << kNow << afterMidnight << "refreshed" << "Tuesday, 15 December" << "Today, 16 Dec";
    QTest::newRow("past the month and year, shown again") << lastDay << newYear << "shown" << "Thursday, 31 December" << "Today, 1 Jan";
    QTest::newRow("past the month and year, refreshed") << lastDay << newYear << "refreshed" << "Thursday, 31 December" << "Today, 1 Jan";
    // The counterpart to the others: 25 minutes on the other side of midnight it is still the same
    // day, so a refresh must not turn the title into a weekday or enable the forward step.
    QTest::newRow("before midnight, refreshed") << kNow << lateEvening << "refreshed" << "Today, 15 Dec" << "";
}

void TestDailyReview::openPastMidnight()
{
    QFETCH(QDateTime, opened);
    QFETCH(QDateTime, later);
    QFETCH(QString, way);
    QFETCH(QString, title);
    QFETCH(QString, nextTitle);
    // The screen takes its day from the clock when it is made, so the clock has to be moved first;
    // afterwards it is moved again under the open page.
    m_env->clock->set(opened);
    DailyReviewScreen *screen = openScreen(JsonValue::object());
    QTRY_VERIFY(content(screen));
    const QString day = screen->date();
    // The starting point for all rows: the page opens on today, so any later change to the button
    // comes from the clock.
    QVERIFY(!screen->nextButton()->isEnabled());
    m_env->clock->set(later);
    // Hiding and showing the navigator stands for coming back to the page. Nothing is pressed on
    // the page itself in this case.
    if (way == QLatin1String("shown")) {
        m_env->nav->hide();
        m_env->nav->show();
    } else {
        screen->findChild<QAbstractButton *>(QStringLiteral("qv_page_refresh"))->click();
        // The refresh asks for the day on the page again, although by now today may be the next
        // day.
        QTRY_COMPARE(queriedDates(), (QStringList{day, day}));
        // Content alone does not show that the refresh is over, so the loader's own state is
        // waited for too.
        QTRY_VERIFY(content(screen) && !screen->loader()->isRefreshing());
    }
    QCOMPARE(screen->date(), day);
    QCOMPARE(screen->dayButton()->accessibleName(), title);
    // An empty next title means that the clock is still on the day shown, and the step must stay
    // off.
    QCOMPARE(screen->nextButton()->isEnabled(), !nextTitle.isEmpty());
    if (nextTitle.isEmpty())
        return;
    screen->nextButton()->click();
    QCOMPARE(screen->dayButton()->accessibleName(), nextTitle);
    // One step brings the page to the new today, where the forward step ends again.
    QVERIFY(!screen->nextButton()->isEnabled());
}

void TestDailyReview::pickerRange()
{
    DailyReviewScreen *screen = openScreen(JsonValue::object(), QStringLiteral("2025-06-03"));
    // Looks for a visible calendar, since a closed picker may still be among the window's
    // children. Null therefore also serves as the sign that the picker is closed.
    const auto calendar = [this]() -> QCalendarWidget * {
        for (QCalendarWidget *c : m_env->nav->window()->findChildren<QCalendarWidget *>(QStringLiteral("qv_picker_calendar")))
            if (c->isVisible())
                return c;
        return nullptr;
    };
    // The result is used without a check, so this is called only after the calendar has been seen
    // on screen.
    const auto button = [this](const char *name) -> QPushButton * {
        for (QPushButton *b : m_env->nav->window()->findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (b->isVisible())
                return b;
        return nullptr;
    };
    // From 1 January of the year before last up to today, opened on the day shown.
    screen->dayButton()->click();
    QTRY_VERIFY(calendar());
    // Two years back from the clock's year: 2026 gives 1 January 2024.
    QCOMPARE(calendar()->minimumDate(), QDate(2024, 1, 1));
    QCOMPARE(calendar()->maximumDate(), QDate(2026, 12, 15));
    QCOMPARE(calendar()->selectedDate(), QDate(2025, 6, 3));
    // Cancelling closes the picker and leaves the day alone. The list of requests at the end
    // proves that it asked for nothing either.
    button("qv_picker_cancel")->click();
    QTRY_VERIFY(!calendar());
    QCOMPARE(screen->date(), QStringLiteral("2025-06-03"));

    screen->dayButton()->click();
    QTRY_VERIFY(calendar());
    // Selecting a day in the calendar is not yet a choice; the page follows once OK is pressed. 29
    // February 2024 is a real leap day within the allowed range.
    calendar()->setSelectedDate(QDate(2024, 2, 29));
    button("qv_picker_ok")->click();
    QTRY_COMPARE(screen->date(), QStringLiteral("2024-02-29"));
    // Two requests for the whole test: the day it opened on and the day confirmed.
    QTRY_COMPARE(queriedDates(), (QStringList{"2025-06-03", "2024-02-29"}));
}

// ---- who is where ----

void TestDailyReview::partition_data()
{
    QTest::addColumn<QString>("contentPeople");
    QTest::addColumn<QString>("reportPeople");
    QTest::addColumn<QStringList>("content");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("notIn");
    const QString in = QString::fromLatin1(kIn);
    // An attendance without check_in, one where it is null and no attendance at all each count as
    // not in. The two lists are merged and sorted by code unit: Z is 5A, a is 61, b is 62 and the
    // accented A is C1, so capitals come before small letters and the accented name comes last.
    // The escape in the input is JSON's, since the text is a raw string.
    QTest::newRow("reply order kept for cards, not-in by code units")
        << QString::fromUtf8(R"([{"name":"bob"},{"name":"Meera",%1},{"name":"Zed","attendance":{"check_in":null}},{"name":"Anil",%1}])").arg(in)
        << QString::fromUtf8(R"([{"name":"\u00c1lia"},{"name":"Ravi",%1},{"name":"alice","attendance":{}}])").arg(in)
        << QStringList{"Meera", "Anil"} << QStringList{"Ravi"} << QStringList{"Zed", "alice", "bob", "\u00c1lia"};
    QTest::newRow("everyone in") << QString::fromUtf8(R"([{"name":"A",%1}])").arg(in) << QStringLiteral("[]") << QStringList{"A"}
                                 << QStringList{} << QStringList{};
    // Empty strings make the test leave the keys out of the reply, which is different from sending
    // empty lists.
    QTest::newRow("lists missing") << QString() << QString() << QStringList{} << QStringList{} << QStringList{};
    // A day worked from home has no office check-in, and is still not a day away.
    QTest::newRow("worked from home")
        << QStringLiteral(R"([{"user_id":1,"name":"Home","status":"wfh"},{"user_id":2,"name":"Session","status":"not_in"},{"user_id":3,"name":"Away","status":"not_in"}])")
        << QStringLiteral(R"([{"user_id":4,"name":"Writer","status":"absent"},{"user_id":5,"name":"Late","status":"not_in"}])")
        << QStringList{} << QStringList{} << QStringList{"Away", "Late"};
}

void TestDailyReview::partition()
{
    QFETCH(QString, contentPeople);
    QFETCH(QString, reportPeople);
    // Starts as an empty object, so that a list left out by the row is really missing from the
    // data.
    JsonValue data = JsonValue::object();
    if (!contentPeople.isEmpty())
        data["content_people"] = json(contentPeople);
    if (!reportPeople.isEmpty())
        data["report_people"] = json(reportPeople);
    // Sessions of the day: one from home, one after hours (which leaves its person away).
    data["extra"] = json(QStringLiteral(R"({"sessions":[{"user_id":2,"kind":"wfh"},{"user_id":4,"kind":"wfh"},{"user_id":5,"kind":"after_hours"}]})"));
    // In the home-working row, Home is dropped by the status wfh, and Session (2) and Writer (4)
    // by their wfh sessions, even though Writer's status says absent. Late (5) has an after-hours
    // session, which does not count as a day from home, so Late stays listed with Away. People in
    // the other rows have no user_id, so the sessions match none of them.
    const DailyReview::People people = DailyReview::people(data);
    // QTEST compares with the named column of the current row.
    QTEST(names(people.content), "content");
    QTEST(names(people.reports), "reports");
    QTEST(names(people.notIn), "notIn");
}

void TestDailyReview::notInCard_data()
{
    QTest::addColumn<QString>("people");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("rows"); // name (reason) [pill]
    const QString in = QString::fromLatin1(kIn);
    // With nobody to list, the subtitle says so in words and not as a count of zero.
    QTest::newRow("everyone came in") << QString::fromUtf8(R"([{"name":"A",%1}])").arg(in) << "Everyone came in" << QStringList{};
    QTest::newRow("one person") << QString::fromUtf8(R"([{"name":"A","status":"not_in"}])") << "1 person" << QStringList{"A [Not in]"};
    // B comes first in the reply but A first on the card, since the rows are sorted by name. The
    // pills show the labels for the status codes: leave reads "On leave", absent reads "Absent".
    QTest::newRow("two people, kit labels and a reason")
        << QString::fromUtf8(R"([{"name":"B","status":"absent"},{"name":"A","status":"leave","attendance":{"reason":"Wedding"}}])")
        << "2 people" << QStringList{"A (Wedding) [On leave]", "B [Absent]"};
}

void TestDailyReview::notInCard()
{
    QFETCH(QString, people);
    QFETCH(QString, line);
    QFETCH(QStringList, rows);
    JsonValue data = JsonValue::object();
    // The people go in through the content list alone; partition() covers the merging of the two
    // lists.
    data["content_people"] = json(people);
    DailyReviewScreen *screen = openScreen(data);
    QTRY_VERIFY(content(screen));
    auto *card = content(screen)->findChild<AppCard *>(QStringLiteral("qv_daily_not_in"));
    QVERIFY(card);
    QCOMPARE(card->findChild<SectionHeader *>()->subtitleLabel()->text(), line);
    // Folds each row into one string, such as "A (Wedding) [On leave]", so that a single
    // comparison covers the name, reason, pill and order.
    QStringList shown;
    for (QWidget *row : card->findChildren<QWidget *>(QStringLiteral("qv_daily_not_in_row"))) {
        QString text = row->findChild<TextLabel *>(QStringLiteral("qv_daily_not_in_name"))->text();
        // The reason label exists only where a reason was given, so its absence is a valid case.
        // The name and the pill are taken for granted.
        if (auto *reason = row->findChild<QLabel *>(QStringLiteral("qv_daily_reason")))
            text += QStringLiteral(" (") + reason->text() + QLatin1Char(')');
        text += QStringLiteral(" [") + row->findChild<Pill *>(QStringLiteral("qv_daily_not_in_status"))->spec().label + QLatin1Char(']');
        shown << text;
    }
    QCOMPARE(shown, rows);
    // The line for an empty list and the rows exclude each other.
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("qv_daily_nobody")) != nullptr, rows.isEmpty());
}

void TestDailyReview::tiles_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("lines"); // label: value unit | caption
    // Worked out from the data: 14130 minutes / 60 = 235.5 h, 98.25 is rounded to 98.3 and 1234
    // gets its thousands comma. "Not in" comes from the people, two not in, three absent and two
    // on leave, which makes 7 although the summary's not_in says 2.
    QTest::newRow("a busy day")
        << R"({"summary":{"people":40,"worked":31,"working_now":12,"office":25,"home":6,"worked_minutes":14130,"late":3,
              "not_in":2,"absent":3,"leave":2},"content":{"total":1234,"per_person":4.5,"week_average":98.25},
              "reports":{"sent":7,"writers":10,"missing":["A","B"]},
              "content_people":[{"name":"N1","status":"not_in"},{"name":"N2","status":"not_in"},{"name":"A1","status":"absent"},
                                {"name":"A2","status":"absent"},{"name":"L1","status":"leave"}],
              "report_people":[{"name":"A3","status":"absent"},{"name":"L2","status":"leave"}]})"
        << QStringList{"Worked: 31 | of 40 \u00B7 12 still in", "Content: 1,234 | Last 7 days: 98.3 a day",
                       "Reports sent: 7 | of 10 \u00B7 2 missing", "At the office: 25 | 6 from home",
                       "Hours worked: 235.5 h | 3 late", "Not in: 7 | 2 on leave"};
    // Without a week average the content caption falls back to the figure per person. Parts that
    // would say zero still in or zero missing are dropped from their captions.
    QTest::newRow("nobody still in, no average, nothing missing")
        << R"({"summary":{"people":5,"worked":5,"working_now":0},"content":{"total":12,"per_person":2.4},
              "reports":{"sent":3,"writers":3,"missing":[]}})"
        << QStringList{"Worked: 5 | of 5", "Content: 12 | 2.4 per person", "Reports sent: 3 | of 3", "At the office: 0 | 0 from home",
                       "Hours worked: 0.0 h | 0 late", "Not in: 0 | 0 on leave"};
    // Whether the average is there decides the caption, not whether it is above zero. A missing
    // value that is no list adds nothing, where counting its characters would have given 1.
    QTest::newRow("an average of 0 is still a number; missing not a list")
        << R"({"content":{"total":0,"per_person":0,"week_average":0},"reports":{"missing":"A"}})"
        << QStringList{"Worked: 0 | of 0", "Content: 0 | Last 7 days: 0 a day", "Reports sent: 0 | of 0",
                       "At the office: 0 | 0 from home", "Hours worked: 0.0 h | 0 late", "Not in: 0 | 0 on leave"};
    // The tile and the "Not in" card count the same people: those on leave too, and never
    // someone who worked from home, whatever the summary says.
    QTest::newRow("the tile counts the card's list")
        << R"({"summary":{"not_in":4,"absent":1,"leave":0},
              "content_people":[{"user_id":1,"name":"N","status":"not_in"},{"user_id":2,"name":"H","status":"wfh"},
                                {"user_id":3,"name":"S","status":"not_in"},{"user_id":4,"name":"L","status":"leave"}],
              "report_people":[{"user_id":5,"name":"A","status":"absent"}],
              "extra":{"sessions":[{"user_id":3,"kind":"wfh"}]}})"
        << QStringList{"Worked: 0 | of 0", "Content: 0 | 0 per person", "Reports sent: 0 | of 0",
                       "At the office: 0 | 0 from home", "Hours worked: 0.0 h | 0 late", "Not in: 3 | 1 on leave"};
    // Each number falls back to zero, so an empty reply still gives the full set of six tiles.
    QTest::newRow("an empty reply") << "{}"
                                    << QStringList{"Worked: 0 | of 0", "Content: 0 | 0 per person", "Reports sent: 0 | of 0",
                                                   "At the office: 0 | 0 from home", "Hours worked: 0.0 h | 0 late",
                                                   "Not in: 0 | 0 on leave"};
}

// Works on the data alone, with no screen or server.
void TestDailyReview::tiles()
{
    QFETCH(QString, data);
    QStringList shown;
    // The unit is added with its space only where there is one, so a plain count reads "Worked:
    // 31" and the hours read "235.5 h".
    for (const DailyReview::Tile &t : DailyReview::tiles(json(data)))
        shown << t.label + QStringLiteral(": ") + t.value + (t.unit.isEmpty() ? QString() : QLatin1Char(' ') + t.unit)
                + QStringLiteral(" | ") + t.caption;
    QTEST(shown, "lines");
}

// ---- the cards ----

void TestDailyReview::reportCard_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("photos");
    const QString in = QStringLiteral("\"check_in\":\"2026-12-15T09:00:00+05:30\"");
    // Three files but two photos: an entry with an empty address gets no tile.
    QTest::newRow("sent with photos")
        << QString::fromUtf8(R"({"name":"A","has_report":true,"attendance":{%1,"status":"present","summary":"Visited 3 shops",
              "files":[{"url":"http://127.0.0.1:9/a.jpg"},{"url":""},{"url":"http://127.0.0.1:9/b.jpg"}]}})").arg(in)
        << "" << 2;
    QTest::newRow("sent without photos") << QString::fromUtf8(R"({"name":"A","has_report":true,"attendance":{%1,"summary":"x"}})").arg(in)
                                         << "" << 0;
    // The status picks between the two warnings: checked_in means that the report can still come,
    // any other status in these rows means that the day ended without it.
    QTest::newRow("still working") << QString::fromUtf8(R"({"name":"A","has_report":false,"attendance":{%1,"status":"checked_in"}})").arg(in)
                                   << "Still working. The report is due before check-out." << 0;
    // The has_report flag is missing here, which counts as no report.
    QTest::newRow("checked out without") << QString::fromUtf8(R"({"name":"A","attendance":{%1,"status":"present"}})").arg(in)
                                         << "Checked out without a report." << 0;
    // Only a JSON true counts as a report, so the number 1 leads to the warning just like a
    // missing flag.
    QTest::newRow("a flag that is not true") << QString::fromUtf8(R"({"name":"A","has_report":1,"attendance":{%1,"status":"half_day"}})").arg(in)
                                             << "Checked out without a report." << 0;
}

void TestDailyReview::reportCard()
{
    QFETCH(QString, person);
    QFETCH(QString, warning);
    QFETCH(int, photos);
    JsonValue data = JsonValue::object();
    // Each person in the rows has a check-in; without one there would be a row in the "Not in"
    // card and no report card to find.
    data["report_people"] = JsonValue::array({json(person)});
    DailyReviewScreen *screen = openScreen(data);
    QTRY_VERIFY(content(screen));
    auto *card = content(screen)->findChild<AppCard *>(QStringLiteral("qv_daily_report_card"));
    QVERIFY(card);
    auto *line = card->findChild<QLabel *>(QStringLiteral("qv_daily_warning"));
    // A missing warning label is read as an empty text, so one column covers both the wording and
    // the case without a warning.
    QCOMPARE(line ? line->text() : QString(), warning);
    // The border follows the warning: a card that lacks its report is outlined in the warning
    // colour.
    QCOMPARE(card->shownBorder(), warning.isEmpty() ? ThemeX::c().border : ThemeX::c().warn);
    const QList<QPushButton *> tiles = card->findChildren<QPushButton *>(QStringLiteral("qv_daily_photo"));
    QCOMPARE(tiles.size(), photos);
    // The strip that holds the photos is not created when there are none.
    QCOMPARE(card->findChild<QWidget *>(QStringLiteral("qv_daily_photos")) != nullptr, photos > 0);
    // Numbered from 1 over the tiles shown, so the skipped file leaves no gap: the third file in
    // the reply is "Report photo 2".
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles.at(i)->accessibleName(), QStringLiteral("Report photo ") + QString::number(i + 1));
}

void TestDailyReview::sessionLine_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("line");
    // Times are shown in India's time, 5 h 30 min ahead: 13:30Z becomes 7:00 PM and 15:00Z becomes
    // 8:30 PM.
    QTest::newRow("ended") << R"({"started_at":"2026-12-15T13:30:00Z","ended_at":"2026-12-15T15:00:00Z","kind_label":"Extra time"})"
                           << "7:00 PM to 8:30 PM \u00B7 Extra time";
    // The running flag wins over an end time that is also in the data.
    QTest::newRow("running is now") << R"({"started_at":"2026-12-15T13:30:00Z","ended_at":"2026-12-15T15:00:00Z","running":true,"kind_label":"Work from home"})"
                                    << "7:00 PM to now \u00B7 Work from home";
    // A time that cannot be read becomes a dash and leaves the rest of the line intact.
    QTest::newRow("unreadable start") << R"({"started_at":"soon","ended_at":"2026-12-15T15:00:00Z","kind_label":"Extra time"})"
                                      << "- to 8:30 PM \u00B7 Extra time";
    // A missing end reads as "now" only while the session runs; otherwise it is a dash.
    QTest::newRow("no end, not running") << R"({"started_at":"2026-12-15T13:30:00Z","running":false,"kind_label":"Extra time"})"
                                         << "7:00 PM to - \u00B7 Extra time";
}

void TestDailyReview::sessionLine()
{
    QFETCH(QString, session);
    QTEST(DailyReview::sessionLine(json(session)), "line");
}

void TestDailyReview::headOpensTheProfile()
{
    const QString in = QString::fromLatin1(kIn);
    JsonValue data = JsonValue::object();
    // Out, user 7, has no check-in and comes before Meera in the reply. Opening 42 further down
    // shows that the head belongs to the right person and not to the first entry.
    data["content_people"] = json(QString::fromUtf8(R"([{"user_id":7,"name":"Out"},{"user_id":42,"name":"Meera",%1}])").arg(in));
    data["report_people"] = json(QString::fromUtf8(R"([{"user_id":9,"name":"Ravi",%1}])").arg(in));
    DailyReviewScreen *screen = openScreen(data);
    QTRY_VERIFY(content(screen));
    // Only those who came in get a card; the one who did not is in the Not in card alone.
    QCOMPARE(content(screen)->findChildren<AppCard *>(QStringLiteral("qv_daily_content_card")).size(), 1);
    // Looks the head up anew on each call, because the page is left and returned to between the
    // two clicks.
    const auto heads = [&](const char *card) {
        return content(screen)->findChild<AppCard *>(QString::fromLatin1(card))->findChild<QAbstractButton *>(QStringLiteral("qv_daily_head"));
    };
    heads("qv_daily_report_card")->click();
    EmployeeDetailScreen *detail = nullptr;
    // The assignment within the condition keeps the screen that was found, so the id can be read
    // from it right after the wait.
    QTRY_VERIFY((detail = m_env->nav->findChild<EmployeeDetailScreen *>()) != nullptr);
    QCOMPARE(detail->userId(), 9);
    m_env->nav->pop();
    // A popped screen may live on for a moment, so either gone or hidden will do.
    QTRY_VERIFY(!m_env->nav->findChild<EmployeeDetailScreen *>() || !m_env->nav->findChild<EmployeeDetailScreen *>()->isVisible());
    // Lets the removal of the first profile finish; otherwise the search below could find that one
    // again.
    drainDeferredWork();
    heads("qv_daily_content_card")->click();
    QTRY_VERIFY((detail = m_env->nav->findChild<EmployeeDetailScreen *>()) != nullptr && detail->isVisible());
    QCOMPARE(detail->userId(), 42);
    // Returning from a profile does not load the day again.
    QCOMPARE(m_env->count("GET", "/admin/daily"), 1);
}

// ---- one day, every page ----

// The stand-in's company on one day: a short day, a half day, a morning worked from home, a
// leave and an absence, and a holiday the day before that the leave spans and the absence
// falls on. The register, the review and the live board each read every one of them the
// same way, and the review's "Not in" tile counts its own list.
void TestDailyReview::sameDaySameText()
{
    DemoStandin standin(kNow);
    const QString error = standin.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    StandinState &state = standin.state();
    const QDate today(2026, 12, 15);
    const QDate holiday = today.addDays(-1);
    const auto at = [](QDate d, int h, int m) { return sj::str(Ist::iso(Ist::at(d, QTime(h, m)))); };
    // Writes a worked day over whatever the demo data holds for that person and date. The status
    // is given and not derived from the hours.
    const auto worked = [&](int userId, QDate d, int fromHour, int toHour, const char *status) {
        JsonValue &day = state.ensureDay(userId, d);
        day["check_in"] = at(d, fromHour, 0);
        day["check_out"] = at(d, toHour, 0);
        day["status"] = status;
        day["work_location"] = "office";
        day["checkout_source"] = "employee";
    };
    // Clears both times as well, since the demo data may already have a worked day there, and a
    // check-in left behind would count as having come in.
    const auto absent = [&](int userId, QDate d) {
        JsonValue &day = state.ensureDay(userId, d);
        day["check_in"] = nullptr;
        day["check_out"] = nullptr;
        day["status"] = "absent";
        day["reason"] = "Fever";
    };
    worked(2, today, 10, 13, "short_day");
    worked(3, today, 9, 14, "half_day");
    // Person 4 has a session from home and no office check-in. 9:30 to 11:00 is 90 minutes, the
    // "+1h 30m extra" expected in the register.
    state.list("extra").push_back({{"id", state.nextId("extra")}, {"user_id", 4}, {"work_date", "2026-12-15"}, {"kind", "wfh"},
                                   {"started_at", at(today, 9, 30)}, {"ended_at", at(today, 11, 0)}, {"end_source", "employee"},
                                   {"counts", sj::object()}, {"summary", ""}, {"files", sj::array()}});
    // The leave covers both dates, so the same record is tested on a working day and on a holiday.
    state.list("leaves").push_back({{"id", state.nextId("leave")}, {"user_id", 5}, {"from_date", "2026-12-14"}, {"to_date", "2026-12-15"},
                                    {"leave_type", "casual"}, {"reason", "Family function."}, {"status", "approved"}});
    absent(6, today);
    // The absence is stored for the holiday as well. The pages must show the holiday and not this
    // record.
    absent(6, holiday);
    state.list("calendar").push_back({{"id", state.nextId("calendar")}, {"date", "2026-12-14"}, {"kind", "holiday"}, {"title", "Founders' Day"}});

    StandinCalls &api = standin.api();
    // The register's answer covers the whole month and so serves both dates, while the review
    // needs one answer per day.
    const JsonValue month = api.call(QStringLiteral("/admin/register?month=2026-12"));
    const JsonValue daily = api.call(QStringLiteral("/admin/daily?date=2026-12-15"));
    const JsonValue dailyHoliday = api.call(QStringLiteral("/admin/daily?date=2026-12-14"));
    const JsonValue live = api.call(QStringLiteral("/admin/live"));

    // The register: the cell's letter and its tooltip's second line (the status, when the
    // cell has one).
    RegisterGrid grid(month, {});
    // The grid's columns start at the first of the month, so 15 December is column 14. Counting
    // from zero, section 1 of the tooltip is its second line, and it is empty when there is none.
    // An unknown person gives a text that matches no expected value.
    const auto registerText = [&grid](qint64 userId, QDate d) {
        for (int person = 0; person < grid.personCount(); ++person)
            if (grid.userId(person) == userId)
                return grid.code(person, d.day() - 1) + QLatin1Char(' ') + grid.tooltip(person, d.day() - 1).section(QLatin1Char('\n'), 1, 1);
        return QStringLiteral("(nobody)");
    };
    // The rows of the "Not in" card are found by the name they show, so the id has to be turned
    // into a name first; the register's list of people has both.
    const auto nameOf = [&month](qint64 userId) {
        for (const JsonValue &p : Json::list(month, "people"))
            if (Json::i(p, "user_id") == userId)
                return Json::s(p, "name");
        return QString();
    };

    // The review: a worked day's status pill, else the pill of its "Not in" row; "" when the
    // person is in neither.
    const auto reviewText = [&](DailyReviewScreen *screen, qint64 userId) {
        // The content cards are tried first. They carry the user id as a property, so the name is
        // not needed for them.
        for (AppCard *card : content(screen)->findChildren<AppCard *>(QStringLiteral("qv_daily_content_card")))
            if (card->property("userId").toLongLong() == userId)
                return card->findChild<Pill *>(QStringLiteral("qv_daily_status"))->spec().label;
        for (QWidget *row : content(screen)->findChildren<QWidget *>(QStringLiteral("qv_daily_not_in_row")))
            if (row->findChild<TextLabel *>(QStringLiteral("qv_daily_not_in_name"))->text() == nameOf(userId))
                return row->findChild<Pill *>(QStringLiteral("qv_daily_not_in_status"))->spec().label;
        return QString();
    };
    // Returns the figure on the tile and the number of rows as texts. If the tile is missing, its
    // part can equal no number, so the comparison fails instead of passing unnoticed.
    const auto notInCount = [this](DailyReviewScreen *screen) {
        const QList<QWidget *> rows = content(screen)->findChildren<QWidget *>(QStringLiteral("qv_daily_not_in_row"));
        for (StatTile *tile : content(screen)->findChildren<StatTile *>(QStringLiteral("qv_daily_tile")))
            if (tile->labelLine()->text() == QLatin1String("Not in"))
                return std::make_pair(tile->shownFigure().first, QString::number(rows.size()));
        return std::make_pair(QStringLiteral("(no tile)"), QString::number(rows.size()));
    };

    DailyReviewScreen *review = openScreen(daily, QStringLiteral("2026-12-15"));
    QTRY_VERIFY(content(review));
    const auto [tile, listed] = notInCount(review);
    QCOMPARE(tile, listed);
    // The texts are read out while the screen is up, because it is popped before the table below
    // is checked.
    QMap<qint64, QString> reviewed;
    for (qint64 id : {2, 3, 4, 5, 6})
        reviewed[id] = reviewText(review, id);
    m_env->nav->pop();
    // The old screen is cleared away before the next review opens, so that the two do not exist
    // side by side.
    drainDeferredWork();
    DailyReviewScreen *reviewOfHoliday = openScreen(dailyHoliday, QStringLiteral("2026-12-14"));
    QTRY_VERIFY(content(reviewOfHoliday));
    const QString holidayReview5 = reviewText(reviewOfHoliday, 5);
    const QString holidayReview6 = reviewText(reviewOfHoliday, 6);
    // The tile and the list have to agree on the holiday too, where the stored leave and absence
    // do not put their people in the list.
    QCOMPARE(notInCount(reviewOfHoliday).first, notInCount(reviewOfHoliday).second);
    m_env->nav->pop();
    drainDeferredWork();

    // The live board: the card's status pill.
    m_env->server.on("GET", "/admin/live", TestReply::ok(live));
    auto *board = new LiveScreen(*m_env->ctx);
    m_env->nav->push(board);
    // Reads the board's content anew on each call and gives an empty text while it is loading,
    // which lets the wait below use it directly.
    const auto liveText = [board](qint64 userId) -> QString {
        QWidget *content = board->loader()->content();
        for (AppCard *card : content ? content->findChildren<AppCard *>(QStringLiteral("qv_live_card")) : QList<AppCard *>())
            if (card->property("userId").toLongLong() == userId)
                return card->findChild<Pill *>(QStringLiteral("qv_live_status"))->spec().label;
        return {};
    };
    // Person 6 is the last one looked up, and the board's content must be there before any of them
    // is read.
    QTRY_VERIFY(!liveText(6).isEmpty());

    struct Row {
        const char *kind;
        qint64 userId;
        QDate date;
        const char *inRegister;
        const char *inReview;
        // Null for the holiday rows: the board shows the present day and has nothing to compare
        // for the day before.
        const char *onBoard; // today only
    };
    // The register column is the cell's letter, a space and the tooltip's second line. Person 4
    // has an empty review text because a day from home without a check-in gives neither a card nor
    // a "Not in" row. On the holiday, X replaces both the L of the leave and the A of the absence.
    const Row rows[] = {
        {"short day", 2, today, "S Short day", "Short day", "Short day"},
        {"half day", 3, today, "H Half day", "Half day", "Half day"},
        {"worked from home", 4, today, "F +1h 30m extra", "", "Checked out"},
        {"leave", 5, today, "L On leave", "On leave", "On leave"},
        {"absent", 6, today, "A Absent", "Absent", "Absent"},
        {"holiday within a leave", 5, holiday, "X Holiday", "", nullptr},
        {"holiday of an absence", 6, holiday, "X Holiday", "", nullptr},
    };
    for (const Row &row : rows) {
        const QByteArray what = row.kind;
        QVERIFY2(registerText(row.userId, row.date) == QLatin1String(row.inRegister),
                 what + ": register " + registerText(row.userId, row.date).toUtf8());
        // Today's texts are in the map; the two holiday texts were saved one by one, so any
        // holiday row for a person other than 5 or 6 would need its own value here.
        const QString inReview = row.date == today ? reviewed.value(row.userId) : row.userId == 5 ? holidayReview5 : holidayReview6;
        QVERIFY2(inReview == QLatin1String(row.inReview), what + ": review " + inReview.toUtf8());
        if (row.onBoard)
            QVERIFY2(liveText(row.userId) == QLatin1String(row.onBoard), what + ": live board " + liveText(row.userId).toUtf8());
    }
}

// ---- pictures ----

void TestDailyReview::renders_data()
{
    QV_PICTURES_ONLY();
    // Supplies the size and dark columns that renders() fetches.
    Renders::addSizeRows();
}

// The demo company's Tuesday, as the stand-in answers it on the Thursday: its report photos
// are fetched from the stand-in.
void TestDailyReview::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Two days on, when the demo's report writers have photos on the Tuesday.
    const QDateTime later = kNow.addDays(2);
    m_env->clock->set(later);
    DemoStandin standin(later);
    const QString error = standin.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QDate tuesday(2026, 12, 15);
    const auto session = [&](int userId, const char *kind, QTime from, QTime to, const char *summary, const char *counts) {
        StandinState &state = standin.state();
        state.list("extra").push_back({{"id", state.nextId("extra")}, {"user_id", userId}, {"work_date", "2026-12-15"},
                                       {"kind", kind}, {"started_at", sj::str(Ist::iso(Ist::at(tuesday, from)))},
                                       {"ended_at", sj::str(Ist::iso(Ist::at(tuesday, to)))}, {"end_source", "employee"},
                                       {"counts", json(QString::fromLatin1(counts))}, {"summary", summary}, {"files", sj::array()}});
    };
    session(2, "after_hours", QTime(19, 0), QTime(20, 45), "Finished the festive carousel and two reels for the weekend.",
            R"({"carousel_posts":1,"reels":2})");
    // No summary and no counts, so the picture also shows a session with nothing but its times and
    // kind.
    session(3, "wfh", QTime(21, 0), QTime(22, 10), "", "{}");
    StandinCalls &api = standin.api();
    const JsonValue daily = api.call(QStringLiteral("/admin/daily?date=2026-12-15"));
    // Guards the demo data: with fewer people the picture would no longer show a full page.
    QVERIFY(Json::list(daily, "content_people").size() >= 20);

    // Applied before the screen is built, so its widgets start out in the right colours.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    DailyReviewScreen *screen = openScreen(daily, QStringLiteral("2026-12-15"), size);
    QTRY_VERIFY(content(screen));
    // The content is up before the photos, which are fetched separately, and nothing here tells
    // when they have arrived; the wait gives them time.
    QTest::qWait(300);
    QCoreApplication::processEvents();
    // Takes the navigator as it stands on screen, so this picture ends at the lower edge of the
    // window.
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("daily"), size, dark));
    // The whole page, top to bottom, at the same width.
    auto *list = qobject_cast<QScrollArea *>(content(screen));
    // The whole-page picture relies on the content being a scroll area; if that changes, the test
    // stops here and not on a null pointer.
    QVERIFY(list);
    // Grabs the widget inside the scroll area, which reaches beyond the visible part. content()
    // has already made the cards further down, so they are in the picture.
    const QImage whole = list->widget()->grab().toImage();
    QVERIFY(Renders::keep(whole, QStringLiteral("daily-whole"), size, dark));
}

// The test class is declared in this source file, so its moc output is included below it for the
// slots and signals machinery to link.
QTEST_MAIN(TestDailyReview)
#include "test_daily_review.moc"
