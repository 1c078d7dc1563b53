// The attendance log and the day form against the test server: the queries the log sends,
// paging by scroll, replies of an older choice dropped, failures with rows shown; the form's
// start values, the body it sends, and editDay's result.
#include "core/clock.h"
#include "core/json.h"
#include "core/services/services.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/employee/day_card.h"
#include "support/drain.h"
#include "support/paged_rows.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "support/settle.h"
#include "widgets/cards.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/paged_list.h"
#include "widgets/picker_field.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// 00:30 on 3 May 2024 in India: still 2 May in UTC.
const QDateTime kNow(QDate(2024, 5, 2), QTime(19, 0), Qt::UTC);
// Six names to go with the six user ids that rows() cycles through.
const char *const kNames[] = {"Asha Rao", "Vikram Nair", "Meera Pillai", "Rohan Das", "Kavya Iyer", "Arjun Menon"};

// Lets the data rows keep records and expected bodies as readable JSON text.
JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// `count` rows from `offset`, one a person and day, named `prefix` and their number.
JsonValue rows(int offset, int count, const QString &prefix = QStringLiteral("Person"))
{
    // The values depend on the absolute index i, not on the place within the page, so rows(0, 30)
    // and rows(30, 15) join up as one list without gaps or repeats.
    JsonValue list = JsonValue::array();
    for (int i = offset; i < offset + count; ++i) {
        // Whole-number division gives six people to a day, newest day first: rows 0 to 5 fall on
        // 2024-05-03, rows 6 to 11 on 2024-05-02, and row 30 on 2024-04-28.
        const QString date = QDate(2024, 5, 3).addDays(-(i / 6)).toString(Qt::ISODate);
        // Each fifth row (4, 9, 14 and so on) is absent and has null times; the others run from
        // 03:50Z to 12:20Z, which is 09:20 to 17:50 in India.
        list.push_back({{"id", i + 1},
                        {"user_id", 100 + i % 6},
                        {"employee_name", (prefix + QLatin1Char(' ') + QString::number(i)).toStdString()},
                        {"work_date", date.toStdString()},
                        {"status", i % 5 == 4 ? "absent" : "present"},
                        {"check_in", i % 5 == 4 ? JsonValue() : JsonValue((date + QStringLiteral("T03:50:00Z")).toStdString())},
                        {"check_out", i % 5 == 4 ? JsonValue() : JsonValue((date + QStringLiteral("T12:20:00Z")).toStdString())},
                        {"worked_minutes", 480 + i},
                        {"total_content", i % 7}});
    }
    return list;
}

// The reply as bytes, for handlers set with onRaw, which answer through a responder and not with a
// TestReply. total is the number of rows in the full list, not on this page; the list needs it to
// know whether more can be fetched.
QByteArray page(const JsonValue &list, int total)
{
    JsonValue data = JsonValue::object();
    data["rows"] = list;
    data["total"] = total;
    return TestReply::ok(data).body;
}

// Gives empty text when the query has no offset, which toInt() in serveTotal reads as 0, the first
// page.
QString offsetOf(const HttpRequest &r)
{
    for (const auto &[k, v] : r.queryItems())
        if (k == QLatin1String("offset"))
            return v;
    return {};
}

} // namespace

// Two groups of tests share one fixture. Those of the log open the screen with openLog() and judge
// it by the queries the server received and the rows in the model. Those of the form put a DayForm
// on a bare page with host(), or let editDay open it in an overlay, where shownForm() finds it.
class TestAttendanceLog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void query_data();
    void query();
    void pagesByScroll();
    void statusChangeDropsAPageInFlight();
    void failedLoadKeepsTheRows_data();
    void failedLoadKeepsTheRows();

    void startValues_data();
    void startValues();
    void body_data();
    void body();
    void editDayResult();
    void savedEditReloadsTheLog();

    void renders_data();
    void renders();

private:
    AttendanceLogScreen *openLog(const QString &filter = {}, QSize size = {1280, 820});
    QWidget *host(QSize size = {1280, 820});
    DayForm *shownForm() const;
    void serveTotal(int total);
    // Scrolls the list to `distance` px from its end (layout brought up to date first).
    static void scrollTo(PagedList *list, int distance);
    static QStringList names(PagedList *list);
    // The last request to /admin/attendance of that method.
    HttpRequest lastOf(const QByteArray &method) const;

    std::unique_ptr<ScreenFixture> m_env;
};

void TestAttendanceLog::init()
{
    // The clock is fixed because the log works out its date range from today; the expected queries
    // hold literal dates that would go stale with a real clock.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .user = {{"id", 1}, {"name", "Admin"}, {"role", "admin"}}});
}

void TestAttendanceLog::cleanup()
{
    m_env.reset();
}

AttendanceLogScreen *TestAttendanceLog::openLog(const QString &filter, QSize size)
{
    auto *screen = new AttendanceLogScreen(*m_env->ctx, filter);
    m_env->nav->push(screen);
    // The size decides how many rows fit and so the scroll range, which the paging tests measure
    // in pixels.
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

QWidget *TestAttendanceLog::host(QSize size)
{
    auto *page = new QWidget;
    // Constructed with the page as its parent, the layout installs itself there, which is what
    // makes host()->layout() usable for the callers.
    new QVBoxLayout(page);
    m_env->nav->push(page);
    m_env->nav->resize(size);
    m_env->nav->show();
    return page;
}

// Finds the form by searching the window's overlays, since editDay does not hand it out. Closed
// overlays are passed over because they can remain in the widget tree for a while, and an open
// overlay without a form, such as the details sheet, is passed over too. Gives nullptr when no
// form is open, which the tests use to wait for both opening and closing.
DayForm *TestAttendanceLog::shownForm() const
{
    for (Overlay *o : m_env->nav->window()->findChildren<Overlay *>())
        if (!o->isClosed())
            if (auto *form = o->findChild<DayForm *>())
                return form;
    return nullptr;
}

void TestAttendanceLog::serveTotal(int total)
{
    // Runs for each request, so one call serves all pages. total is captured by value because the
    // handler outlives this call.
    m_env->server.on("GET", "/admin/attendance", [total](const HttpRequest &r) {
        const int offset = offsetOf(r).toInt();
        JsonValue data = JsonValue::object();
        // With a total of 45, offset 0 gives min(30, 45) = 30 rows and offset 30 gives min(30, 15)
        // = 15. Past the end the difference is negative and the max turns it into an empty page.
        data["rows"] = rows(offset, std::max(0, std::min(30, total - offset)));
        data["total"] = total;
        return TestReply::ok(data);
    });
}

void TestAttendanceLog::scrollTo(PagedList *list, int distance)
{
    // The scroll bar's maximum follows the layout, which the view puts off after rows are
    // inserted. Reading it too early would place the list at the wrong distance from its end.
    list->view()->doItemsLayout();
    QScrollBar *bar = list->view()->verticalScrollBar();
    // The list must be longer than the distance, or the position would be at or above the top and
    // the test would measure nothing. The maximum is printed on failure to show how long the list
    // really was.
    QVERIFY2(bar->maximum() > distance, qPrintable(QString::number(bar->maximum())));
    bar->setValue(bar->maximum() - distance);
}

HttpRequest TestAttendanceLog::lastOf(const QByteArray &method) const
{
    const QList<HttpRequest> &all = m_env->server.requests();
    // Walks back from the newest request, so a test sees the request it has just caused even when
    // earlier ones went to the same path. Without a match the result is a default-made request
    // with an empty query and body.
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all.at(i).method == method && all.at(i).path == "/admin/attendance")
            return all.at(i);
    return {};
}

QStringList TestAttendanceLog::names(PagedList *list)
{
    QStringList out;
    for (const JsonValue &row : list->model()->rows())
        out << Json::s(row, "employee_name");
    return out;
}

// ---- the log ----

void TestAttendanceLog::query_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("sent");
    // Both ends count: 4 April to 3 May is 27 + 3 = 30 days. The range ends on 3 May although the
    // clock still reads 2 May in UTC, so today is taken from the Indian date. All is expressed by
    // leaving out the status parameter.
    QTest::newRow("all days: no status") << "" << 30 << "All" << "from=2024-04-04&to=2024-05-03&limit=30&offset=0";
    QTest::newRow("from the overview") << "review" << 30 << "Needs review"
                                       << "from=2024-04-04&to=2024-05-03&status=review&limit=30&offset=0";
    // 27 April to 3 May: 4 + 3 = 7 days.
    QTest::newRow("seven days") << "" << 7 << "All" << "from=2024-04-27&to=2024-05-03&limit=30&offset=0";
    // 4 February to 3 May across a leap day: 26 + 31 + 30 + 3 = 90 days.
    QTest::newRow("ninety days, late") << "late" << 90 << "Late" << "from=2024-02-04&to=2024-05-03&status=late&limit=30&offset=0";
}

void TestAttendanceLog::query()
{
    QFETCH(QString, filter);
    QFETCH(int, period);
    QFETCH(QString, chip);
    QFETCH(QString, sent);
    serveTotal(3);
    AttendanceLogScreen *screen = openLog(filter);
    QTRY_COMPARE(m_env->count("GET", "/admin/attendance"), 1);
    // The middle segment, thirty days, is the start value whatever filter the screen was opened
    // with.
    QCOMPARE(screen->periodTabs()->selectedIndex(), 1);
    // The screen loads with its start period first, so another period shows up as a second
    // request. Segment 0 is seven days and segment 2 is ninety.
    if (period != 30) {
        screen->periodTabs()->segment(period == 7 ? 0 : 2)->click();
        QTRY_COMPARE(m_env->count("GET", "/admin/attendance"), 2);
        QCOMPARE(screen->days(), period);
    }
    const FilterRow<QString> *chips = screen->statusChips();
    QCOMPARE(chips->chip(chips->selectedIndex())->text(), chip);
    // The raw query is compared as one text, so the order of the parameters counts as well as
    // their values.
    QCOMPARE(QString::fromLatin1(lastOf("GET").rawQuery), sent);
    QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
}

// Checks the exact distance at which the next page is asked for, and that a complete list asks for
// nothing more.
void TestAttendanceLog::pagesByScroll()
{
    serveTotal(45);
    AttendanceLogScreen *screen = openLog();
    PagedList *list = screen->list();
    QTRY_COMPARE(list->model()->rowCount(), 30);
    QCOMPARE(offsetOf(lastOf("GET")), QStringLiteral("0"));
    // Each row is a day card under its person's name, and is read out so.
    QVERIFY(list->model()->index(0).data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("Person 0, ")));

    scrollTo(list, 300);
    // At 300 px from the end nothing is fetched and at 299 px it is, so the limit is strictly
    // below 300. Loading starts within the scroll itself, which is why isLoading() can be read
    // right after it.
    QVERIFY(!list->isLoading());
    scrollTo(list, 299);
    QVERIFY(list->isLoading());
    QTRY_COMPARE(m_env->count("GET", "/admin/attendance"), 2);
    QCOMPARE(offsetOf(lastOf("GET")), QStringLiteral("30"));
    QTRY_COMPARE(list->model()->rowCount(), 45);

    // All 45 rows are in and match the total, so even the very end of the list starts no third
    // request.
    scrollTo(list, 0);
    QVERIFY(!list->isLoading());
    QCOMPARE(m_env->count("GET", "/admin/attendance"), 2);
}

// Page 2 of the old status arrives after the new status's first page: it never shows.
void TestAttendanceLog::statusChangeDropsAPageInFlight()
{
    // Requests in the order they arrive: 0 is the old status's first page, 1 its second page, 2
    // the new status's first page. Holding them lets the test answer 2 before 1, an order a server
    // that replies at once could not produce.
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/admin/attendance",
                        [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    AttendanceLogScreen *screen = openLog();
    PagedList *list = screen->list();
    QTRY_COMPARE(held.size(), 1);
    held.at(0)->respond(200, page(rows(0, 30, QStringLiteral("Old")), 45));
    QTRY_COMPARE(list->model()->rowCount(), 30);
    // Starts page 2, which is then left unanswered while the status changes.
    scrollTo(list, 0);
    QTRY_COMPARE(held.size(), 2);

    screen->statusChips()->chip(1)->click(); // Absent
    QTRY_COMPARE(held.size(), 3);
    QCOMPARE(screen->status(), QStringLiteral("absent"));
    // The old rows go as soon as the status changes, before any reply, so rows of one status are
    // not shown under another.
    QCOMPARE(list->model()->rowCount(), 0);
    held.at(2)->respond(200, page(rows(0, 2, QStringLiteral("New")), 2));
    QTRY_COMPARE(list->model()->rowCount(), 2);
    // A valid page for the old list: rows 30 to 44 of 45. It can only be rejected for belonging to
    // the earlier choice, not for its content.
    held.at(1)->respond(200, page(rows(30, 15, QStringLiteral("Old")), 45));
    Settle::nothingMore(); // nothing to wait for: the late page must change nothing
    QCOMPARE(names(list), (QStringList{"New 0", "New 1"}));
}

void TestAttendanceLog::failedLoadKeepsTheRows_data()
{
    QTest::addColumn<bool>("refresh");
    QTest::newRow("next page") << false;
    QTest::newRow("refresh") << true;
}

// Loads a good first page, then makes the route fail and asks again, by scrolling or by
// refreshing. In both cases the failure belongs in the message while the list stays usable.
void TestAttendanceLog::failedLoadKeepsTheRows()
{
    QFETCH(bool, refresh);
    serveTotal(45);
    AttendanceLogScreen *screen = openLog();
    PagedList *list = screen->list();
    QTRY_COMPARE(list->model()->rowCount(), 30);
    m_env->server.on("GET", "/admin/attendance", TestReply::fail(422, QStringLiteral("invalid_input"), QStringLiteral("The service is down.")));
    if (refresh)
        launch(screen->page()->refresh());
    else
        scrollTo(list, 0);
    MessageHost *messages = MessageHost::find(m_env->nav);
    QTRY_COMPARE(messages->text(), QStringLiteral("The service is down."));
    QVERIFY(messages->isError());
    // For the refresh this means the list must not be emptied before the new reply has proved
    // good.
    QCOMPARE(list->model()->rowCount(), 30);
    // The list stays in its rows state and does not switch over to another one.
    QCOMPARE(list->state(), PagedList::State::rows);
}

// ---- the day form ----

void TestAttendanceLog::startValues_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("times"); // check-in, check-out as shown
    QTest::addColumn<QString>("pause");
    QTest::addColumn<QString>("promoOther"); // its text, "(hidden)" after it when hidden
    QTest::addColumn<QString>("late");       // "on"/"off" and the subtitle; empty without the switch

    // Present is not a mode of its own when a record is opened: it turns into auto. Times are
    // shown in Indian time, 5:30 ahead, so 03:45Z becomes 09:15 and 12:00 becomes 17:30; the Z and
    // +00:00 spellings are both read.
    QTest::newRow("present opens as auto; 03:45 UTC is 09:15") << R"({"status":"present","check_in":"2024-05-03T03:45:00Z","check_out":"2024-05-03T12:00:00+00:00","break_minutes":30})"
        << "auto" << "09:15 17:30" << "30" << "0 (hidden)" << "";
    // A check-in that is not a time and a missing check-out both end up as no time, shown as a
    // dash.
    QTest::newRow("half day opens as auto; no break reads 0") << R"({"status":"half_day","check_in":"soon"})"
        << "auto" << "- -" << "0" << "0 (hidden)" << "";
    QTest::newRow("absent keeps its mode") << R"({"status":"absent"})" << "absent" << "- -" << "0" << "0 (hidden)" << "";
    QTest::newRow("leave keeps its mode") << R"({"status":"leave"})" << "leave" << "- -" << "0" << "0 (hidden)" << "";
    // The total is 5 and the three typed counts make 3, so 5 - 3 = 2 promotions have no type. The
    // field for them appears because that rest is not zero.
    QTest::newRow("untyped promotions shown") << R"({"status":"present","counts":{"promotions":5,"promo_static_posts":1,"promo_reels":1,"promo_carousel_posts":1}})"
        << "auto" << "- -" << "0" << "2" << "";
    // The text "1" counts as true. Being excused is enough to bring up the switch, even with zero
    // minutes and is_late false; otherwise the excuse could not be taken back.
    QTest::newRow("excused by \"1\" with no minutes") << R"({"status":"present","late_minutes":0,"is_late":false,"late_excused":"1"})"
        << "auto" << "- -" << "0" << "0 (hidden)" << "on 0m late. Excused days count as on time.";
    // 75 minutes are written as 1h 15m, and the switch is there because the day is late.
    QTest::newRow("late, not excused") << R"({"status":"present","late_minutes":75,"is_late":true,"late_excused":false})"
        << "auto" << "- -" << "0" << "0 (hidden)" << "off 1h 15m late. Excused days count as on time.";
}

void TestAttendanceLog::startValues()
{
    QFETCH(QString, day);
    QFETCH(QString, mode);
    QFETCH(QString, times);
    QFETCH(QString, pause);
    QFETCH(QString, promoOther);
    QFETCH(QString, late);
    JsonValue record = json(day);
    // The rows leave out the person and the date, which have no part in the expected values, so
    // they are filled in here.
    record["user_id"] = 2;
    record["work_date"] = "2024-05-03";
    auto *form = new DayForm(m_env->ctx->services->adminAttendance, record);
    // Adding the form to a page that is already shown lets isVisible() below give a real answer.
    host()->layout()->addWidget(form);

    QCOMPARE(form->mode(), mode);
    QCOMPARE(form->modeField()->key(), mode);
    const bool worked = mode == QLatin1String("auto");
    // Asks whether the part is hidden within the form, without regard to the window around it.
    QCOMPARE(form->workedPart()->isVisibleTo(form), worked);
    const auto hm = [](const std::optional<QTime> &t) { return t ? t->toString(QStringLiteral("HH:mm")) : QStringLiteral("-"); };
    QCOMPARE(hm(form->checkIn()) + QLatin1Char(' ') + hm(form->checkOut()), times);
    // The argument false selects the check-in side in both timeField and clearAction. The clear
    // action is offered only while there is a time to clear.
    QCOMPARE(form->timeField(false)->value() == QLatin1String("-"), !form->checkIn());
    QCOMPARE(form->clearAction(false)->isVisible(), form->checkIn().has_value());
    QCOMPARE(form->breakField()->text(), pause);
    FormField *other = form->countField(QStringLiteral("promo_other"));
    // Measured against workedPart and not the form: on an absent or leave day the whole part is
    // hidden, and the field's own state could not be told apart from that.
    QCOMPARE(other->text() + (other->isVisibleTo(form->workedPart()) ? QString() : QStringLiteral(" (hidden)")), promoOther);
    if (late.isEmpty()) {
        // Without anything to excuse the row is not built at all, so the pointer is null and not a
        // hidden widget.
        QVERIFY(!form->lateRow());
    } else {
        QVERIFY(form->lateRow());
        QString shown = QString::fromLatin1(form->lateSwitch()->isOn() ? "on" : "off");
        // The row holds more than one label; the subtitle is picked out by its fixed ending and
        // joined to the switch state, as in "off 1h 15m late. ...".
        for (const QLabel *label : form->lateRow()->findChildren<QLabel *>())
            if (label->text().endsWith(QStringLiteral(" late. Excused days count as on time.")))
                shown += QLatin1Char(' ') + label->text();
        QCOMPARE(shown, late);
    }
}

void TestAttendanceLog::body_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("edits"); // key=text pairs split by ';': "mode", "break" or a count key
    QTest::addColumn<QString>("sent");

    // The three typed promotions add up to the total of 3, so promo_other starts at 0. notes is
    // null and carousel_posts is missing on purpose, to show which defaults are sent.
    const QString worked = R"({"user_id":2,"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:45:00Z",
        "check_out":"2024-05-03T12:00:00Z","break_minutes":20,"late_excused":true,"reason":" left early ","summary":"Two reels","notes":null,
        "counts":{"static_posts":1,"reels":2,"promotions":3,"promo_static_posts":1,"promo_reels":1,"promo_carousel_posts":1}})";
    // Times go out as local HH:mm and not as the UTC stamps that came in, and the break goes as
    // text. The reason keeps its outer blanks, null notes become empty text, and counts missing
    // from the record become 0.
    QTest::newRow("untouched present day goes as auto, 09:15 kept") << worked << ""
        << R"({"user_id":2,"work_date":"2024-05-03","status":"auto","check_in":"09:15","check_out":"17:30","break_minutes":"20","late_excused":true,"reason":" left early ","summary":"Two reels","notes":"","static_posts":1,"carousel_posts":0,"reels":2,"promo_static_posts":1,"promo_reels":1,"promo_carousel_posts":1,"promo_other":0,"case_studies":0})";
    // Empty, 1.5 and abc all become -1, so bad input reaches the server as a value it can refuse
    // and does not pass quietly as 0. The break goes a different way: " 15 " is only trimmed and
    // stays text.
    QTest::newRow("counts that are not whole numbers go as -1; break trimmed") << worked
        << "static_posts=;carousel_posts=1.5;reels=abc;case_studies=12;break= 15 "
        << R"({"user_id":2,"work_date":"2024-05-03","status":"auto","check_in":"09:15","check_out":"17:30","break_minutes":"15","late_excused":true,"reason":" left early ","summary":"Two reels","notes":"","static_posts":-1,"carousel_posts":-1,"reels":-1,"promo_static_posts":1,"promo_reels":1,"promo_carousel_posts":1,"promo_other":0,"case_studies":12})";
    // Choosing absent hides the times and counts but does not clear them, so a change of mode
    // loses none of what was entered.
    QTest::newRow("absent still carries the hidden fields") << worked << "mode=absent"
        << R"({"user_id":2,"work_date":"2024-05-03","status":"absent","check_in":"09:15","check_out":"17:30","break_minutes":"20","late_excused":true,"reason":" left early ","summary":"Two reels","notes":"","static_posts":1,"carousel_posts":0,"reels":2,"promo_static_posts":1,"promo_reels":1,"promo_carousel_posts":1,"promo_other":0,"case_studies":0})";
    // The id "7" came as text and must go back as text. An emptied break is sent as empty text and
    // not as 0. Half day can still be chosen by hand, though a half-day record opens as auto.
    QTest::newRow("empty break as the empty text; id as held") << R"({"user_id":"7","work_date":"2024-05-02","status":"leave"})"
        << "break=;mode=half_day"
        << R"({"user_id":"7","work_date":"2024-05-02","status":"half_day","check_in":null,"check_out":null,"break_minutes":"","late_excused":false,"reason":"","summary":"","notes":"","static_posts":0,"carousel_posts":0,"reels":0,"promo_static_posts":0,"promo_reels":0,"promo_carousel_posts":0,"promo_other":0,"case_studies":0})";
}

// Fills a form from the record, applies the edits as a user would, then compares the body twice:
// as the form builds it and as it arrives at the server.
void TestAttendanceLog::body()
{
    QFETCH(QString, day);
    QFETCH(QString, edits);
    QFETCH(QString, sent);
    auto *form = new DayForm(m_env->ctx->services->adminAttendance, json(day));
    host()->layout()->addWidget(form);
    // Empty parts are skipped, so the untouched row, whose edits are empty text, changes nothing.
    for (const QString &edit : edits.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = edit.section(QLatin1Char('='), 0, 0);
        // Everything after the first "=" is the value, so "static_posts=" gives empty text and
        // clears the field.
        const QString value = edit.section(QLatin1Char('='), 1);
        if (key == QLatin1String("mode"))
        {
            QComboBox *combo = form->modeField()->combo();
            combo->setCurrentIndex(combo->findData(value));
            // QComboBox sends activated only for a choice made by the user, not for
            // setCurrentIndex, so the signal is sent by hand to imitate one.
            emit combo->activated(combo->currentIndex());
        }
        else if (key == QLatin1String("break"))
            form->breakField()->setText(value);
        else
            form->countField(key)->setText(value);
    }
    QCOMPARE(qs(form->body()), qs(json(sent)));
    // What the form shows follows the mode; what it holds does not.
    QCOMPARE(form->workedPart()->isVisibleTo(form), form->mode() != QLatin1String("absent") && form->mode() != QLatin1String("leave"));

    m_env->server.on("POST", "/admin/attendance", TestReply::ok());
    launch(form->submit());
    QTRY_COMPARE(m_env->count("POST", "/admin/attendance"), 1);
    // Sending must not alter the body: what arrives is the same as what body() gave.
    QCOMPARE(qs(parsed(lastOf("POST").body)), qs(json(sent)));
}

// Covers the ways out of editDay: closed without saving gives false, a refused save does not end
// it, and an accepted save gives true.
void TestAttendanceLog::editDayResult()
{
    QWidget *page = host();
    const JsonValue day = json(R"({"user_id":2,"work_date":"2024-06-03","status":"absent"})");

    const auto closed = launch(editDay(page, *m_env->ctx, day));
    QTRY_VERIFY(shownForm());
    QCOMPARE(Overlay::of(shownForm())->findChild<QLabel *>(QStringLiteral("qv_overlay_title"))->text(), QStringLiteral("Edit Mon, 3 Jun"));
    // Closing the overlay is a real answer: the task ends with false, not with an empty optional,
    // so the caller can tell that there is nothing to reload.
    Overlay::of(shownForm())->close();
    QTRY_VERIFY(closed->finished);
    QCOMPARE(closed->value, std::optional<bool>(false));

    // A refusal by the server, shown in its own words. The form must stay open so that the entries
    // can be corrected.
    m_env->server.on("POST", "/admin/attendance",
                     TestReply::fail(422, QStringLiteral("invalid_input"), QStringLiteral("Check-out must be after check-in.")));
    const auto saving = launch(editDay(page, *m_env->ctx, day));
    QTRY_VERIFY(shownForm());
    DayForm *form = shownForm();
    form->notesField()->setText(QStringLiteral("Typed"));
    form->saveButton()->click();
    QTRY_COMPARE(MessageHost::find(m_env->nav)->text(), QStringLiteral("Check-out must be after check-in."));
    QVERIFY(!saving->finished);
    // The same form object with the typed note, so it was not rebuilt from the record.
    QCOMPARE(shownForm(), form);
    QCOMPARE(form->notesField()->text(), QStringLiteral("Typed"));

    m_env->server.on("POST", "/admin/attendance", TestReply::ok());
    form->saveButton()->click();
    QTRY_VERIFY(saving->finished);
    QCOMPARE(saving->value, std::optional<bool>(true));
    QCOMPARE(MessageHost::find(m_env->nav)->text(), QStringLiteral("Saved"));
    // One refused and one accepted save; the sheet closed at the start sent nothing.
    QCOMPARE(m_env->count("POST", "/admin/attendance"), 2);
}

// From a card through its details sheet to the form, both naming whose day it is; a saved
// day asks for the first page again.
void TestAttendanceLog::savedEditReloadsTheLog()
{
    serveTotal(3);
    AttendanceLogScreen *screen = openLog();
    PagedList *list = screen->list();
    QTRY_COMPARE(list->model()->rowCount(), 3);
    // Row 1 is Person 1 with user id 100 + 1 = 101, which the sheet and the form are checked
    // against below.
    clickRow(list, 1);
    QPushButton *edit = nullptr;
    // The sheet opens after the click has been handled, so the search for its button is repeated
    // until it is found.
    QTRY_VERIFY((edit = m_env->nav->window()->findChild<QPushButton *>(QStringLiteral("qv_day_edit"))) != nullptr);
    // Searched within the button's own overlay, so a header elsewhere in the window cannot satisfy
    // the check.
    const PersonHeader *person = Overlay::of(edit)->findChild<PersonHeader *>();
    QVERIFY(person && person->isVisible());
    QCOMPARE(person->name(), QStringLiteral("Person 1"));
    edit->click();
    QTRY_VERIFY(shownForm());
    QCOMPARE(qs(shownForm()->body()["user_id"]), QStringLiteral("101"));
    QVERIFY(shownForm()->personHeader() && shownForm()->personHeader()->isVisible());
    QCOMPARE(shownForm()->personHeader()->name(), QStringLiteral("Person 1"));

    m_env->server.on("POST", "/admin/attendance", TestReply::ok());
    shownForm()->saveButton()->click();
    // The first load and one more after the save; offset 0 below shows that the log starts over
    // and does not go on from where it was.
    QTRY_COMPARE(m_env->count("GET", "/admin/attendance"), 2);
    QCOMPARE(offsetOf(lastOf("GET")), QStringLiteral("0"));
    QTRY_VERIFY(!shownForm());
    // The reload must be finished before counting, since the rows may be missing or old while it
    // runs.
    QTRY_VERIFY(!list->isLoading());
    QCOMPARE(list->model()->rowCount(), 3);
}

// ---- pictures ----

void TestAttendanceLog::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Three views, two sizes and two themes make twelve pictures, each named after its values.
    for (const char *form : {"log", "worked", "absent"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", form, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(form) << size << dark;
}

void TestAttendanceLog::renders()
{
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Set before the screen is made, so that its widgets are built under the theme to be drawn.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    JsonValue list = rows(0, 12);
    for (int i = 0; i < 12; ++i)
        list[i]["employee_name"] = kNames[i % 6];
    JsonValue reply = JsonValue::object();
    reply["rows"] = list;
    // More than the twelve rows sent, so the log is drawn as a list that has further pages.
    reply["total"] = 40;
    m_env->server.on("GET", "/admin/attendance", TestReply::ok(reply));
    AttendanceLogScreen *screen = openLog(QString(), size);
    QTRY_COMPARE(screen->list()->model()->rowCount(), 12);
    if (form != QLatin1String("log")) {
        // A late day with plenty filled in: 10:20 to 18:10 Indian time and 20 minutes late. Of two
        // promotions one is a reel, so one is left without a type and that field is in the picture
        // too.
        JsonValue day = json(R"({"user_id":2,"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T04:50:00Z",
            "check_out":"2024-05-03T12:40:00Z","break_minutes":35,"late_minutes":20,"is_late":true,"reason":"","summary":"Two reels and a carousel",
            "counts":{"static_posts":2,"carousel_posts":1,"reels":2,"promotions":2,"promo_reels":1}})");
        if (form == QLatin1String("absent"))
            day["status"] = "absent";
        // The task is left waiting on purpose: the sheet has to stay open while the picture is
        // taken.
        launch(editDay(screen, *m_env->ctx, day));
        QTRY_VERIFY(shownForm());
    }
    drainDeferredWork();
    QTest::qWait(20); // the sheet's placement settles on the next layout pass
    // Takes the whole window and not the screen alone, because the sheet lies in an overlay on top
    // of it.
    const QImage picture = m_env->nav->window()->grab().toImage();
    QVERIFY(Renders::keep(picture, QStringLiteral("attendance-log-") + form, size, dark));
}

QTEST_MAIN(TestAttendanceLog)
#include "test_attendance_log.moc"
