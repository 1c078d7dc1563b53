// The administrators' extra-time page against the test server: the period and filters it asks
// for on an injected clock, ending and removing a session (with Cancel, refusals and null
// replies), the session card's lines, the summary per person with its chip, and pictures.
#include "core/clock.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/extra_work_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/settle.h"
#include "widgets/cards.h"
#include "widgets/text.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/pills.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// 11:30 on Tuesday 15 December 2026 in India.
const QDateTime kNow(QDate(2026, 12, 15), QTime(6, 0), Qt::UTC);

// The text may be any JSON value, not just an object: the rows below pass `"A7"`, `12.0` and `[]`
// through here to get ids and records of odd types.
JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// A session as the service sends it; `extra` is merged over it.
JsonValue session(const QString &extra = QString())
{
    // The base record decides what a row expects when it names no fields of its own: 13:30Z to
    // 15:00Z reads as 7:00 PM to 8:30 PM in India, and a null distance with an android device
    // reads as "Location not shared". Changing a value here changes the expected texts of the card
    // rows.
    JsonValue s = json(QString::fromUtf8(R"({"id":12,"user_id":7,"employee_name":"Meera Iyer","work_date":"2026-12-15","kind":"wfh",
        "started_at":"2026-12-15T13:30:00Z","ended_at":"2026-12-15T15:00:00Z","running":false,"minutes":90,"end_source":"employee",
        "start_distance":null,"device":"android","work_mode":"content","total_content":0,"counts":{},"summary":"","notes":null,"files":[]})"));
    // Keys in `extra` replace those of the base, and an explicit null counts as a value:
    // `"ended_at":null` turns the finished session into an open one. Without text there is nothing
    // to parse, so the base goes out as it is.
    if (!extra.isEmpty())
        s.update(json(extra));
    return s;
}

// `people` and `totals` come as JSON text, while sessions come as values already built by
// session(), so a test can still change a field, as actions() does with the id.
JsonValue reply(const QList<JsonValue> &sessions, const QString &people = QStringLiteral("[]"), const QString &totals = QStringLiteral("{}"))
{
    JsonValue r = JsonValue::object();
    r["totals"] = json(totals);
    r["people"] = json(people);
    // Set to an array before the loop, so a reply without sessions still carries an empty list
    // rather than lacking the key.
    r["sessions"] = JsonValue::array();
    for (const JsonValue &s : sessions)
        r["sessions"].push_back(s);
    return r;
}

// Two entries are the fewest that make the page draw person cards. Their order matters: `person:0`
// in the steps is user 7 and `person:1` is user 9. 150 minutes shows as 2h 30m and 61 as 1h 1m.
const char *kTwoPeople = R"([{"user_id":7,"name":"Meera Iyer","days":1,"sessions":2,"total_content":1,"minutes":150},
                             {"user_id":9,"name":"Ravi Shah","days":3,"sessions":1,"total_content":0,"minutes":61}])";

} // namespace

// Qt Test runs the private slots as tests: a slot ending in _data supplies the rows for the one it
// is named after, and init() and cleanup() run around each row, so no row sees the requests of
// another.
class TestExtraWork : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rangeAndQuery_data();
    void rangeAndQuery();
    void actions_data();
    void actions();
    void placeText_data();
    void placeText();
    void sessionCard_data();
    void sessionCard();
    void byPerson_data();
    void byPerson();
    void tiles_data();
    void tiles();
    void headOpensTheProfile();
    void runningDurationCounts();
    void shownOnALaterDayAsksAgain();

    void renders_data();
    void renders();

private:
    ExtraWorkScreen *openScreen(const JsonValue &data, std::optional<QString> date = std::nullopt, QSize size = {1280, 820});
    // Null until the first load has drawn, and built anew by later replies. Callers therefore wait
    // on it with QTRY_VERIFY and look widgets up again after a load instead of keeping pointers.
    QWidget *content(ExtraWorkScreen *screen) const { return screen->loader()->content(); }
    AppCard *onlyCard(ExtraWorkScreen *screen) const;
    QString lastQuery() const;
    // Counts just the page's own list requests, so stop and delete calls do not disturb the
    // number.
    qsizetype loads() const { return m_env->count("GET", "/admin/extra"); }
    Overlay *overlay() const;
    QString message() const { return MessageHost::find(m_env->nav)->text(); }

    // Made in init() and destroyed in cleanup(), so the helpers may use it without a null check
    // inside a test but not outside one.
    std::unique_ptr<ScreenFixture> m_env;
};

void TestExtraWork::init()
{
    // The clock stands at a fixed instant, which is what lets the rows spell out exact dates. The
    // message time of a minute is far above the five seconds that QTRY macros wait by default, so
    // a message does not run out while a test polls for it.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .messageTime = 60s});
}

void TestExtraWork::cleanup()
{
    // Qt Test calls this after a failed check too, so the screen and server of a failed row are
    // gone before the next row starts.
    m_env.reset();
}

// Signs in as an administrator and registers the reply before the screen exists, so the first load
// already finds its answer. It returns without waiting for that load: the caller may still change
// the period first, as renders() does, and must wait for content itself.
ExtraWorkScreen *TestExtraWork::openScreen(const JsonValue &data, std::optional<QString> date, QSize size)
{
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    m_env->server.on("GET", "/admin/extra", TestReply::ok(data));
    auto *screen = new ExtraWorkScreen(*m_env->ctx, std::move(date));
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// Gives null for no card and for more than one, so waiting on it also proves that the session was
// drawn exactly once. It reads content() without a check, which is why callers test
// `content(screen) &&` first.
AppCard *TestExtraWork::onlyCard(ExtraWorkScreen *screen) const
{
    const QList<AppCard *> cards = content(screen)->findChildren<AppCard *>(QStringLiteral("qv_extra_session_card"));
    return cards.size() == 1 ? cards.first() : nullptr;
}

// Walks the server's whole log and keeps the query of the latest list request, or "" when there
// was none. The items are joined in the order queryItems() gives them, so the expected texts
// depend on order too: from, to, user_id, kind.
QString TestExtraWork::lastQuery() const
{
    QString out;
    for (const HttpRequest &r : m_env->server.requests()) {
        if (r.method != "GET" || r.path != "/admin/extra")
            continue;
        QStringList parts;
        for (const auto &[k, v] : r.queryItems())
            parts << k + QLatin1Char('=') + v;
        // Assigned, not appended: a later match overwrites an earlier one.
        out = parts.join(QLatin1Char('&'));
    }
    return out;
}

// A closed overlay can still be a child of the navigator for a while, so finding one is not enough
// to say that a dialog is up. Closed ones are skipped, and null means that none is open.
Overlay *TestExtraWork::overlay() const
{
    Overlay *found = nullptr;
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            found = o;
    return found;
}

// ---- what it asks for ----

void TestExtraWork::rangeAndQuery_data()
{
    QTest::addColumn<QString>("date"); // "" opens without one
    QTest::addColumn<QStringList>("steps"); // tab:i, kind:i, person:i (a card), unperson (the chip)
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("query"); // of the last load
    // Counts the first load as well, so a row with two steps expects 3.
    QTest::addColumn<int>("requests");
    // The extra first tab shifts the others by one: `tab:1` is 7 days when the page was opened
    // with a date, but 30 days when it was not.
    const QStringList withDay{"That day", "7 days", "30 days", "90 days"};
    const QStringList without{"7 days", "30 days", "90 days"};
    QTest::newRow("a date: that day alone") << "2026-11-03" << QStringList{} << withDay << "from=2026-11-03&to=2026-11-03" << 1;
    // Both ends are included: 9 to 15 December is seven days, so the start is today minus 6.
    QTest::newRow("a date, then 7 days: up to today, not that week")
        << "2026-11-03" << QStringList{"tab:1"} << withDay << "from=2026-12-09&to=2026-12-15" << 2;
    QTest::newRow("a date, 90 days, back to that day")
        << "2026-11-03" << QStringList{"tab:3", "tab:0"} << withDay << "from=2026-11-03&to=2026-11-03" << 3;
    // 15 days of November (16 to 30) and 15 of December make the 30, today included.
    QTest::newRow("no date: the last 30 days") << "" << QStringList{} << without << "from=2026-11-16&to=2026-12-15" << 1;
    // 14 days of September, 31 of October, 30 of November and 15 of December make 90.
    QTest::newRow("no date, 90 days") << "" << QStringList{"tab:2"} << without << "from=2026-09-17&to=2026-12-15" << 2;
    // Chip 0 stands for both kinds and sends no `kind` at all, chip 1 sends wfh and chip 2
    // after_hours.
    QTest::newRow("a kind while set") << "" << QStringList{"kind:2"} << without << "from=2026-11-16&to=2026-12-15&kind=after_hours" << 2;
    QTest::newRow("both kinds again sends none")
        << "" << QStringList{"kind:1", "kind:0"} << without << "from=2026-11-16&to=2026-12-15" << 3;
    // The filters add up: the kind chosen in the first step is still sent after the person is
    // picked, and the opening date stays as the period.
    QTest::newRow("a person while set, with the period")
        << "2026-11-03" << QStringList{"kind:1", "person:1"} << withDay << "from=2026-11-03&to=2026-11-03&user_id=9&kind=wfh" << 3;
    // Removing the chip drops `user_id` from the query and asks again, hence three loads for two
    // steps. The period is left as it was.
    QTest::newRow("the chip's remove clears the person")
        << "" << QStringList{"person:0", "unperson"} << without << "from=2026-11-16&to=2026-12-15" << 3;
}

void TestExtraWork::rangeAndQuery()
{
    QFETCH(QString, date);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, tabs);
    QFETCH(QString, query);
    QFETCH(int, requests);
    // The server gives this same reply to each load, whatever the filters, so the two person cards
    // are there for the first `person:` step to click.
    ExtraWorkScreen *screen = openScreen(reply({}, QString::fromLatin1(kTwoPeople)), date.isEmpty() ? std::nullopt : std::optional(date));
    QStringList labels;
    // Read before any reply is waited for: the tabs depend on the opening date alone, not on the
    // data.
    for (int i = 0; i < screen->periodTabs()->count(); ++i)
        labels << screen->periodTabs()->segment(i)->text();
    QCOMPARE(labels, tabs);
    // With a date the page starts on "That day", the first tab. Without one it starts on the
    // second, 30 days.
    QCOMPARE(screen->periodTabs()->selectedIndex(), date.isEmpty() ? 1 : 0);
    int expected = 1;
    QVERIFY(m_env->server.waitForRequests(1));
    for (const QString &step : steps) {
        // The previous load must have finished and been drawn before the next click. Otherwise the
        // click could land on content about to be replaced, and the request count would mix two
        // steps.
        QTRY_VERIFY(content(screen) && !screen->loader()->isRefreshing() && loads() == expected);
        QTRY_VERIFY(!screen->loader()->state().loading);
        // The part after the colon is the index. "unperson" has no colon, so this gives 0, which
        // its branch does not use.
        const int index = step.section(QLatin1Char(':'), 1).toInt();
        if (step.startsWith(QLatin1String("tab:"))) {
            screen->periodTabs()->segment(index)->click();
            // Compared without waiting: the tab must move on the click itself, not when the reply
            // comes.
            QCOMPARE(screen->periodTabs()->selectedIndex(), index);
        } else if (step.startsWith(QLatin1String("kind:"))) {
            // The kind chips are part of the loaded content, unlike the period tabs, so they are
            // looked up again for each step.
            auto *kinds = content(screen)->findChild<FilterRowBase *>(QStringLiteral("qv_extra_kinds"));
            kinds->chip(index)->click();
            QCOMPARE(kinds->selectedIndex(), index); // redrawn before the reply
        } else if (step.startsWith(QLatin1String("person:"))) {
            content(screen)->findChildren<AppCard *>(QStringLiteral("qv_extra_person_card")).at(index)->click();
        } else {
            // The chip comes with the content the person's reply builds, which a slow machine
            // may not have drawn yet.
            RemovableChip *chip = nullptr;
            // The lookup sits inside the waiting condition, so it is repeated until the chip
            // exists and `chip` then holds the one found.
            QTRY_VERIFY(content(screen) && (chip = content(screen)->findChild<RemovableChip *>()) != nullptr);
            chip->removeButton()->click();
        }
        // A step has to lead to one more load. One that asks for nothing times out here, and a
        // surplus load would make the wait at the start of the following step fail.
        ++expected;
        QTRY_COMPARE(loads(), qsizetype(expected));
    }
    QCOMPARE(expected, requests);
    QTRY_COMPARE(lastQuery(), query);
}

// ---- ending and removing ----

void TestExtraWork::actions_data()
{
    QTest::addColumn<QString>("button"); // "end" or "remove"
    // Kept as JSON text so that the type survives: a number, a whole number written as 12.0 and a
    // string are different ids to the page.
    QTest::addColumn<QString>("id");     // JSON
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("answer"); // "ok", "null" or "refused"
    QTest::addColumn<QString>("sent");   // "METHOD path", or "" for nothing
    QTest::addColumn<QString>("shown"); // the message
    QTest::addColumn<bool>("reloads");
    QTest::newRow("end, cancelled") << "end" << "12" << false << "ok" << "" << "" << false;
    QTest::newRow("remove, cancelled") << "remove" << "12" << false << "ok" << "" << "" << false;
    QTest::newRow("end") << "end" << "12" << true << "ok" << "POST /admin/extra/12/stop" << "Extra time ended" << true;
    // A text id goes into the path without its quotes.
    QTest::newRow("remove, a text id") << "remove" << R"("A7")" << true << "ok" << "DELETE /admin/extra/A7" << "Removed" << true;
    // 12.0 counts as the whole number 12 and is written without the fraction. The sessionCard rows
    // show the other side: with 1.5 there are no buttons.
    QTest::newRow("end, a whole 12.0") << "end" << "12.0" << true << "ok" << "POST /admin/extra/12/stop" << "Extra time ended" << true;
    // A reply with null data still counts as success and shows the message, but it does not make
    // the page load its list again.
    QTest::newRow("end, null data") << "end" << "12" << true << "null" << "POST /admin/extra/12/stop" << "Extra time ended" << false;
    QTest::newRow("remove, null data") << "remove" << "12" << true << "null" << "DELETE /admin/extra/12" << "Removed" << false;
    // The text shown is the one the server sent with its 409, not one of the page's own, and the
    // list is not loaded again.
    QTest::newRow("end refused") << "end" << "12" << true << "refused" << "POST /admin/extra/12/stop" << "This extra time has already ended."
                                 << false;
    QTest::newRow("remove refused") << "remove" << "12" << true << "refused" << "DELETE /admin/extra/12"
                                    << "This extra time has already ended." << false;
}

void TestExtraWork::actions()
{
    QFETCH(QString, button);
    QFETCH(QString, id);
    QFETCH(bool, confirm);
    QFETCH(QString, answer);
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    QFETCH(bool, reloads);
    const bool end = button == QLatin1String("end");
    // The session has to be running, because a finished one has no button for ending it.
    JsonValue s = session(QString::fromUtf8(R"({"running":true,"ended_at":null})"));
    s["id"] = json(id);
    // This local hides the helper of the same name, which is why the page is opened with `::reply`
    // further down.
    const TestReply reply = answer == QLatin1String("refused")
        ? TestReply::fail(409, QStringLiteral("not_running"), QStringLiteral("This extra time has already ended."))
        : TestReply::ok(answer == QLatin1String("null") ? JsonValue() : JsonValue{{"session", s}});
    // Both ids are answered for both methods, so a wrong path or method shows up in the comparison
    // with `sent`.
    for (const char *path : {"/admin/extra/12/stop", "/admin/extra/A7/stop"})
        m_env->server.on("POST", path, reply);
    for (const char *path : {"/admin/extra/12", "/admin/extra/A7"})
        m_env->server.on("DELETE", path, reply);
    ExtraWorkScreen *screen = openScreen(::reply({s}));
    QTRY_VERIFY(content(screen) && onlyCard(screen));
    // Taken once the card is drawn, so the first load is already counted and index `before` is the
    // first request the dialog causes.
    const qsizetype before = m_env->server.requests().size();
    onlyCard(screen)->findChild<QPushButton *>(end ? QStringLiteral("qv_extra_end") : QStringLiteral("qv_extra_remove"))->click();
    QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>("qv_confirm_ok"));
    QCOMPARE(overlay()->findChild<QLabel *>("qv_overlay_title")->text(),
             end ? QStringLiteral("End Meera Iyer's extra time now?") : QStringLiteral("Remove this extra time?"));
    QCOMPARE(overlay()->findChild<QLabel *>("qv_confirm_message")->text(),
             end ? QStringLiteral("It stops now, and they are told.") : QStringLiteral("Its hours and content will no longer count."));
    auto *ok = overlay()->findChild<QPushButton *>("qv_confirm_ok");
    QCOMPARE(ok->text(), end ? QStringLiteral("End now") : QStringLiteral("Remove"));
    // The theme's bad colour in the style sheet marks the danger button. Removing must have it and
    // ending must not.
    QCOMPARE(ok->styleSheet().contains(ThemeX::c().bad.name()), !end); // the danger look
    overlay()->findChild<QPushButton *>(confirm ? "qv_confirm_ok" : "qv_confirm_cancel")->click();
    QTRY_VERIFY(!overlay());
    if (sent.isEmpty()) {
        drainDeferredWork();
        Settle::nothingMore(); // a request would be on its way by now; none may come
        QCOMPARE(m_env->server.requests().size(), before);
        // Cancelling is silent: not even a message bar appears.
        QVERIFY(!MessageHost::find(m_env->nav)->bar());
        return;
    }
    // Waiting for the count first makes sure there is an entry at index `before` to read.
    QVERIFY(m_env->server.waitForRequests(before + 1));
    const HttpRequest &r = m_env->server.requests().at(before);
    QCOMPARE(QString::fromLatin1(r.method + ' ' + r.path), sent);
    // Ending posts an empty JSON object as its body. The body of a delete is not looked at.
    if (end)
        QCOMPARE(parsed(r.body), JsonValue::object());
    QTRY_COMPARE(message(), shown);
    // Only the refusal is styled as an error; the null reply passes as an ordinary success.
    QCOMPARE(MessageHost::find(m_env->nav)->isError(), answer == QLatin1String("refused"));
    if (reloads) {
        QTRY_COMPARE(loads(), 2);
    } else {
        // Deferred work is run first, so a reload that was queued by mistake would have been sent
        // before the count is compared.
        drainDeferredWork();
        QCOMPARE(loads(), 1);
    }
}

// ---- the session card ----

void TestExtraWork::placeText_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("text");
    // From 1000 m on, the distance is divided by 1000 and shown with one decimal: 1500 gives 1.5.
    QTest::newRow("1500 m is 1.5 km") << R"({"start_distance":1500})" << "1.5 km from office";
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in metres and only then
    // becomes 1000.
    QTest::newRow("999.6 m rounds to 1000 m") << R"({"start_distance":999.6})" << "1000 m from office";
    QTest::newRow("exactly 1000 is kilometres") << R"({"start_distance":1000})" << "1.0 km from office";
    // A distance wins over the device, and 0 counts as one, so testing it for truth instead of
    // presence would wrongly give "On the computer".
    QTest::newRow("0 is still a distance") << R"({"start_distance":0,"device":"windows"})" << "0 m from office";
    // Only a number counts as a distance. Text falls through to the device, as a missing value
    // does.
    QTest::newRow("a distance as text is none: the computer") << R"({"start_distance":"1500","device":"windows"})" << "On the computer";
    QTest::newRow("absent, on the computer") << R"({"device":"windows"})" << "On the computer";
    QTest::newRow("null, a phone") << R"({"start_distance":null,"device":"android"})" << "Location not shared";
    // The device is compared with exact case, so "Windows" is treated like any other device.
    QTest::newRow("another case of windows") << R"({"device":"Windows"})" << "Location not shared";
    QTest::newRow("not a record") << "[]" << "Location not shared";
}

void TestExtraWork::placeText()
{
    QFETCH(QString, fields);
    // QTEST takes the expected value straight from the row's `text` column, which is why that
    // column is not fetched.
    QTEST(ExtraWork::placeText(json(fields)), "text");
}

void TestExtraWork::sessionCard_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("line");     // under the name
    QTest::addColumn<QStringList>("pills");
    QTest::addColumn<QString>("pieces");   // "" for no content block
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("yellow");
    // 2 static, 1 reel and 3 promotions make the 6 pieces. `promo_reels` and `promo_other` split
    // up the 3 promotions and get no count of their own. Of the three files, the one with an empty
    // address is left out, leaving two photos.
    QTest::newRow("running, with content and promotions")
        << R"({"running":true,"ended_at":null,"minutes":45,"start_distance":1500,"total_content":6,
              "counts":{"static_posts":2,"reels":1,"promotions":3,"promo_reels":2,"promo_other":1},"summary":"Festive posts",
              "files":[{"url":"http://127.0.0.1:9/a.jpg"},{"url":""},{"url":"http://127.0.0.1:9/b.jpg"}],"notes":"Client call"})"
        << "Tue, 15 Dec \u00B7 7:00 PM to now" << QStringList{"Work from home", "Running", "1.5 km from office"} << "6 pieces"
        << QStringList{"Static 2", "Reels 1", "Promo 3"} << "Festive posts" << 2 << "Note: Client call"
        << QStringList{"End now", "Remove"} << true;
    // The flag must be a real boolean. As text it is ignored, so the card shows the end time, the
    // way it ended, no End button and the plain border.
    QTest::newRow("running as text is not running")
        << R"({"running":"true","kind":"after_hours","end_source":"auto","device":"windows"})"
        << "Tue, 15 Dec \u00B7 7:00 PM to 8:30 PM" << QStringList{"After hours", "Closed at end of day", "On the computer"} << ""
        << QStringList{} << "" << 0 << "" << QStringList{"Remove"} << false;
    // The count is singular for 1. An end by an admin gets a pill of its own, while the base
    // record's "employee" gets none, as the rows below show.
    QTest::newRow("one piece; ended by an admin")
        << R"({"total_content":1,"counts":{"case_studies":1},"end_source":"admin"})"
        << "Tue, 15 Dec \u00B7 7:00 PM to 8:30 PM" << QStringList{"Work from home", "Ended by an admin", "Location not shared"}
        << "1 piece" << QStringList{"Case 1"} << "" << 0 << "" << QStringList{"Remove"} << false;
    // In report mode the content block is hidden even though the record carries a total of 4; the
    // summary and photos still show.
    QTest::newRow("a report writer: no counts, summary and photos")
        << R"({"work_mode":"report","total_content":4,"counts":{"reels":4},"summary":"Visited two shops",
              "files":[{"url":"http://127.0.0.1:9/a.jpg"}]})"
        << "Tue, 15 Dec \u00B7 7:00 PM to 8:30 PM" << QStringList{"Work from home", "Location not shared"} << "" << QStringList{}
        << "Visited two shops" << 1 << "" << QStringList{"Remove"} << false;
    // Text made of white space counts as empty, and a file entry needs to be a record with a
    // non-empty address to become a photo.
    QTest::newRow("blanks and empty addresses show nothing")
        << R"({"summary":"  \n ","notes":"   ","files":[{"url":""},{"other":1},"x"]})"
        << "Tue, 15 Dec \u00B7 7:00 PM to 8:30 PM" << QStringList{"Work from home", "Location not shared"} << "" << QStringList{} << ""
        << 0 << "" << QStringList{"Remove"} << false;
    // Without an id there is no path to call, so both buttons are missing, yet the card still
    // looks like a running one.
    QTest::newRow("no usable id: nothing to end or remove")
        << R"({"id":null,"running":true,"ended_at":null})" << "Tue, 15 Dec \u00B7 7:00 PM to now"
        << QStringList{"Work from home", "Running", "Location not shared"} << "" << QStringList{} << "" << 0 << "" << QStringList{} << true;
    QTest::newRow("a fraction is no id") << R"({"id":1.5})" << "Tue, 15 Dec \u00B7 7:00 PM to 8:30 PM"
                                         << QStringList{"Work from home", "Location not shared"} << "" << QStringList{} << "" << 0 << ""
                                         << QStringList{} << false;
}

void TestExtraWork::sessionCard()
{
    QFETCH(QString, fields);
    QFETCH(QString, pieces);
    QFETCH(QString, summary);
    QFETCH(int, photos);
    QFETCH(QString, note);
    QFETCH(QStringList, buttons);
    QFETCH(bool, yellow);
    ExtraWorkScreen *screen = openScreen(reply({session(fields)}));
    QTRY_VERIFY(content(screen) && onlyCard(screen));
    AppCard *card = onlyCard(screen);
    QTEST(card->findChild<TextLabel *>(QStringLiteral("qv_extra_line"))->text(), "line");
    // The expected figure is formatted by the app's own function from the same merged record, so
    // this checks which value is shown, not how durations are worded.
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("qv_extra_minutes"))->text(), Fmt::duration(double(Json::i(session(fields), "minutes"))));
    QStringList pills;
    for (Pill *pill : card->findChild<QWidget *>(QStringLiteral("qv_extra_pills"))->findChildren<Pill *>())
        pills << pill->spec().label;
    QTEST(pills, "pills");

    // A missing label is read as "", so a row expecting "" passes when the block is not built. The
    // summary and the note are read the same way.
    auto *count = card->findChild<QLabel *>(QStringLiteral("qv_extra_pieces"));
    QCOMPARE(count ? count->text() : QString(), pieces);
    QStringList types;
    // The counts are compared through their accessible names, such as "Static 2", so this also
    // guards what a screen reader gets.
    if (QWidget *row = card->findChild<QWidget *>(QStringLiteral("qv_extra_types")))
        for (QWidget *w : row->findChildren<QWidget *>(QStringLiteral("qv_type_count")))
            types << w->accessibleName();
    QTEST(types, "types");
    auto *promo = card->findChild<QLabel *>(QStringLiteral("qv_extra_promotions"));
    // The promotions line and the "Promo 3" count must come together: either both are on the card
    // or neither is.
    QCOMPARE(promo != nullptr, types.contains(QStringLiteral("Promo 3")));
    const JsonValue record = session(fields);
    if (promo)
        QCOMPARE(promo->text(), QStringLiteral("Promotions: ") + ContentTypes::promoText(Json::obj(record, "counts")));

    auto *text = card->findChild<TextLabel *>(QStringLiteral("qv_extra_summary"));
    QCOMPARE(text ? text->text() : QString(), summary);
    QCOMPARE(card->findChildren<QPushButton *>(QStringLiteral("qv_extra_photo")).size(), photos);
    // With no photos the row that holds them must be missing too, not just empty.
    QCOMPARE(card->findChild<QWidget *>(QStringLiteral("qv_extra_photos")) != nullptr, photos > 0);
    auto *notes = card->findChild<QLabel *>(QStringLiteral("qv_extra_notes"));
    QCOMPARE(notes ? notes->text() : QString(), note);

    QStringList shown;
    // Looking the buttons up by name in this order gives the list a fixed order, whatever their
    // place in the layout.
    for (const char *name : {"qv_extra_end", "qv_extra_remove"})
        if (auto *b = card->findChild<QPushButton *>(QString::fromLatin1(name)))
            shown << b->text();
    QCOMPARE(shown, buttons);
    QCOMPARE(card->shownBorder(), yellow ? QColor(Brand::yellow) : ThemeX::c().border);
}

// ---- people ----

void TestExtraWork::byPerson_data()
{
    QTest::addColumn<QString>("people");
    QTest::addColumn<QStringList>("cards"); // name | line | figure
    QTest::addColumn<int>("tap");           // a card, or -1: the filter set from outside
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("query");
    // A single person gets no summary cards. The filter is 9 while the reply holds user 7, and the
    // chip still reads "Meera Iyer": its name comes from the person in the reply, not from
    // matching the id.
    QTest::newRow("one person: no summary")
        << R"([{"user_id":7,"name":"Meera Iyer","days":1,"sessions":1,"total_content":1,"minutes":60}])" << QStringList{} << -1
        << "Meera Iyer" << "user_id=9";
    // The tap on the second card asks for user 9, but the server repeats the same two people, so
    // the chip shows the first of them, Meera Iyer.
    QTest::newRow("two people, a tap picks one")
        << QString::fromLatin1(kTwoPeople)
        << QStringList{"Meera Iyer | 1 day \u00B7 2 sessions \u00B7 1 piece | 2h 30m", "Ravi Shah | 3 days \u00B7 1 session \u00B7 0 pieces | 1h 1m"}
        << 1 << "Meera Iyer" << "user_id=9";
    // With no one in the reply to take a name from, the chip falls back to a general text.
    QTest::newRow("a person filter with nobody in the reply") << "[]" << QStringList{} << -1 << "One person" << "user_id=9";
    // The 1 and the "x" are dropped before people are counted, which leaves one person and so no
    // cards.
    QTest::newRow("entries that are not records are dropped")
        << R"([1,{"user_id":"9","name":"Ravi Shah","days":2.0,"sessions":1,"total_content":2,"minutes":59.6}, "x"])" << QStringList{} << -1
        << "Ravi Shah" << "user_id=9";
}

void TestExtraWork::byPerson()
{
    QFETCH(QString, people);
    QFETCH(QStringList, cards);
    QFETCH(int, tap);
    QFETCH(QString, query);
    ExtraWorkScreen *screen = openScreen(reply({}, people));
    QTRY_VERIFY(content(screen));
    // The heading goes with the cards: a reply that gives no cards has no heading either.
    QCOMPARE(content(screen)->findChild<QWidget *>(QStringLiteral("qv_extra_people_head")) != nullptr, !cards.isEmpty());
    QVERIFY(!content(screen)->findChild<RemovableChip *>());
    QStringList shown;
    const QList<AppCard *> found = content(screen)->findChildren<AppCard *>(QStringLiteral("qv_extra_person_card"));
    for (AppCard *card : found)
        shown << card->findChild<TextLabel *>(QStringLiteral("qv_extra_person_name"))->text() + QStringLiteral(" | ")
                + card->findChild<TextLabel *>(QStringLiteral("qv_extra_person_line"))->text() + QStringLiteral(" | ")
                + card->findChild<QLabel *>(QStringLiteral("qv_extra_person_minutes"))->text();
    QCOMPARE(shown, cards);
    if (tap >= 0)
        found.at(tap)->click();
    else
        screen->setPerson(9);
    // A tap and a filter set from outside must both cause one more load.
    QTRY_COMPARE(loads(), 2);
    QTRY_VERIFY(content(screen) && content(screen)->findChild<RemovableChip *>());
    QTEST(content(screen)->findChild<RemovableChip *>()->text(), "chip");
    // Just the end is compared, which leaves the period out. `user_id` comes last here because no
    // kind is set.
    QVERIFY(lastQuery().endsWith(query));
}

void TestExtraWork::tiles_data()
{
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QStringList>("lines"); // label: value unit | caption
    // Minutes become hours with one decimal: 750 / 60 is 12.5, 500 / 60 is 8.3 and 250 / 60 is
    // 4.2. The "now" part of the caption comes from `running`.
    QTest::newRow("running now")
        << R"({"minutes":750,"sessions":9,"running":2,"wfh_minutes":500,"after_hours_minutes":250,"total_content":1234,"people":4})"
        << QStringList{"Extra time: 12.5 h | 9 sessions \u00B7 2 now", "Work from home: 8.3 h | No office time that day",
                       "After hours: 4.2 h | After checking out", "Content: 1,234 | 4 people"};
    // With nothing running the "now" part is dropped. The two kinds are missing from this reply
    // and show as 0.0.
    QTest::newRow("one session, none running, one person")
        << R"({"minutes":60,"sessions":1,"running":0,"total_content":0,"people":1})"
        << QStringList{"Extra time: 1.0 h | 1 session", "Work from home: 0.0 h | No office time that day",
                       "After hours: 0.0 h | After checking out", "Content: 0 | 1 person"};
    // Totals that are missing altogether count as zero, and zero takes the plural: "0 people".
    QTest::newRow("two sessions") << R"({"sessions":2})"
                                  << QStringList{"Extra time: 0.0 h | 2 sessions", "Work from home: 0.0 h | No office time that day",
                                                 "After hours: 0.0 h | After checking out", "Content: 0 | 0 people"};
}

void TestExtraWork::tiles()
{
    QFETCH(QString, totals);
    ExtraWorkScreen *screen = openScreen(reply({}, QStringLiteral("[]"), totals));
    QTRY_VERIFY(content(screen));
    QStringList shown;
    for (StatTile *t : content(screen)->findChildren<StatTile *>(QStringLiteral("qv_extra_tile"))) {
        // The figure is a pair of number and unit. They are joined without a separator, so the
        // unit brings its own space, as in "12.5 h", and is empty for the content tile.
        const auto figure = t->shownFigure();
        shown << t->labelLine()->text() + QStringLiteral(": ") + figure.first + figure.second + QStringLiteral(" | ") + t->captionLine()->text();
    }
    QTEST(shown, "lines");
    // Nothing in the period: the empty state in place of the cards.
    QVERIFY(content(screen)->findChild<AppCard *>(QStringLiteral("qv_extra_empty")));
}

void TestExtraWork::headOpensTheProfile()
{
    // The user id comes as text here, and the profile must still open for the number 42.
    ExtraWorkScreen *screen = openScreen(reply({session(QString::fromUtf8(R"({"user_id":"42"})"))}));
    QTRY_VERIFY(content(screen) && onlyCard(screen));
    onlyCard(screen)->findChild<QAbstractButton *>(QStringLiteral("qv_extra_head"))->click();
    EmployeeDetailScreen *detail = nullptr;
    // The lookup is repeated until the profile is there and visible, since the click need not show
    // it at once.
    QTRY_VERIFY((detail = m_env->nav->findChild<EmployeeDetailScreen *>()) != nullptr && detail->isVisible());
    QCOMPARE(detail->userId(), 42);
    // Opening the profile must not make the list load again.
    QCOMPARE(loads(), 1);
}

// A running session's figure moves on with the app's clock while the page stays open, from
// the figure of the reply, on one tick of the page that stops while the page is hidden; so do
// the figures that count it (its person, the totals of its kind); the rest stay.
void TestExtraWork::runningDurationCounts()
{
    // The totals in the reply fit these two sessions: 59 running minutes from home and 90 finished
    // ones after hours make 149.
    const JsonValue running = session(QStringLiteral(R"({"id":12,"ended_at":null,"running":true,"minutes":59})"));
    const JsonValue ended = session(QStringLiteral(R"({"id":13,"user_id":9,"employee_name":"Ravi Shah","kind":"after_hours","minutes":90})"));
    ExtraWorkScreen *screen = openScreen(reply({running, ended}, QString::fromLatin1(kTwoPeople),
                                               QStringLiteral(R"({"minutes":149,"wfh_minutes":59,"after_hours_minutes":90,"running":1})")));
    QTRY_VERIFY(content(screen));
    // Reads the content afresh on each call: first the minutes of the two person cards, then the
    // numbers of the four tiles.
    const auto others = [&] {
        QStringList out;
        for (AppCard *card : content(screen)->findChildren<AppCard *>(QStringLiteral("qv_extra_person_card")))
            out << card->findChild<QLabel *>(QStringLiteral("qv_extra_person_minutes"))->text();
        for (StatTile *tile : content(screen)->findChildren<StatTile *>(QStringLiteral("qv_extra_tile")))
            out << tile->shownFigure().first;
        return out;
    };
    // Straight from the reply, before any time passes: 149 minutes is 2.5 h, 59 is 1.0 h and 90 is
    // 1.5 h. The last 0 is the content tile.
    QCOMPARE(others(), (QStringList{"2h 30m", "1h 1m", "2.5", "1.0", "1.5", "0"}));
    const auto figures = [&] {
        QStringList out;
        for (AppCard *card : content(screen)->findChildren<AppCard *>(QStringLiteral("qv_extra_session_card")))
            out << card->findChild<QLabel *>(QStringLiteral("qv_extra_minutes"))->text();
        return out;
    };
    QCOMPARE(figures(), (QStringList{"59m", "1h 30m"}));
    QVERIFY(screen->isTicking());

    // 61 seconds hold one whole minute, so 59 becomes 60 and shows as "1h".
    m_env->clock->advanceMs(61 * 1000);
    // The test moves the clock, but the redraw comes from the page's tick in real time, so the
    // wait is measured in ticks.
    QTRY_COMPARE_WITH_TIMEOUT(figures(), (QStringList{"1h", "1h 30m"}), 3 * ExtraWorkScreen::kTickMs);
    // Now 126 whole minutes have passed since the reply: 59 + 126 is 185, or 3h 5m.
    m_env->clock->advanceMs(125 * 60 * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(figures(), (QStringList{"3h 5m", "1h 30m"}), 3 * ExtraWorkScreen::kTickMs);
    // The same 126 minutes go to the person (150 + 126 is 4h 36m), the grand total (275 minutes,
    // 4.6 h) and the work-from-home total (185 minutes, 3.1 h). Ravi Shah, the after-hours tile
    // and the content stay.
    QCOMPARE(others(), (QStringList{"4h 36m", "1h 1m", "4.6", "3.1", "1.5", "0"}));

    // Hidden, nothing ticks; shown again, the figure is current at once.
    m_env->nav->hide();
    QVERIFY(!screen->isTicking());
    // 10 more minutes pass while hidden: 185 + 10 is 195, or 3h 15m. The check after show() does
    // not wait, so the page has to redraw as it is shown rather than on its next tick.
    m_env->clock->advanceMs(10 * 60 * 1000);
    m_env->nav->show();
    QCOMPARE(figures(), (QStringList{"3h 15m", "1h 30m"}));
    QVERIFY(screen->isTicking());

    // A reply without a running session leaves nothing to tick.
    m_env->server.on("GET", "/admin/extra", TestReply::ok(reply({ended})));
    // The refresh button is searched for in the screen, not in the loaded content.
    screen->findChild<QAbstractButton *>(QStringLiteral("qv_page_refresh"))->click();
    QTRY_COMPARE(figures(), QStringList{"1h 30m"});
    QVERIFY(!screen->isTicking());
}

// A page left open over midnight asks for the period ending on the new today when it shows
// again; shown again the same day, it asks nothing.
void TestExtraWork::shownOnALaterDayAsksAgain()
{
    ExtraWorkScreen *screen = openScreen(reply({}));
    // The first load must be over before hiding, so that the count of 1 below can only change
    // through a load caused by showing the page again.
    QTRY_VERIFY(content(screen) && !screen->loader()->state().loading);
    QCOMPARE(lastQuery(), QStringLiteral("from=2026-11-16&to=2026-12-15"));
    m_env->nav->hide();
    m_env->nav->show();
    // Given time to show itself, a needless request would be counted by the next line.
    Settle::nothingMore();
    QCOMPARE(loads(), 1);
    m_env->clock->set(QDateTime(QDate(2026, 12, 15), QTime(18, 31), Qt::UTC)); // 00:01 on the 16th in India
    m_env->nav->hide();
    m_env->nav->show();
    QTRY_COMPARE(loads(), 2);
    // Both ends move on by one day, so the period is still 30 days long.
    QCOMPARE(lastQuery(), QStringLiteral("from=2026-11-17&to=2026-12-16"));
}

// ---- pictures ----

void TestExtraWork::renders_data()
{
    QV_PICTURES_ONLY();
    // These rows fill the `size` and `dark` columns that renders() fetches.
    Renders::addSizeRows();
}

void TestExtraWork::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Applied before the screen is made, so its widgets are built under the theme the picture is
    // meant to show.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // The three records differ on purpose, to picture the card's variants: one running with
    // promotions, a report closed automatically with a note and photos, and one ended by an admin
    // with a distance in metres.
    const QList<JsonValue> sessions{
        session(QString::fromUtf8(R"({"id":31,"running":true,"ended_at":null,"minutes":95,"kind":"after_hours","start_distance":1520,
            "started_at":"2026-12-15T12:55:00Z","total_content":5,"counts":{"static_posts":1,"carousel_posts":1,"reels":2,"promotions":1,
            "promo_reels":1},"summary":"Reels for the winter sale and one carousel for the studio page."})")),
        session(QString::fromUtf8(R"({"id":30,"employee_name":"Ravi Shah","user_id":9,"device":"windows","minutes":140,"end_source":"auto",
            "work_date":"2026-12-14","started_at":"2026-12-14T16:00:00Z","ended_at":"2026-12-14T18:30:00Z","work_mode":"report",
            "summary":"Met two shop owners in Indiranagar about the festive display.","notes":"Photos of both shop fronts.",
            "files":[{"url":"http://127.0.0.1:9/a.jpg"},{"url":"http://127.0.0.1:9/b.jpg"},{"url":"http://127.0.0.1:9/c.jpg"}]})")),
        session(QString::fromUtf8(R"({"id":29,"employee_name":"Anita Desai","user_id":11,"minutes":60,"end_source":"admin",
            "work_date":"2026-12-13","started_at":"2026-12-13T05:00:00Z","ended_at":"2026-12-13T06:00:00Z","start_distance":640,
            "total_content":1,"counts":{"case_studies":1}})"))};
    const QString people = QString::fromUtf8(R"([{"user_id":9,"name":"Ravi Shah","days":1,"sessions":1,"total_content":0,"minutes":140},
        {"user_id":7,"name":"Meera Iyer","days":1,"sessions":1,"total_content":5,"minutes":95},
        {"user_id":11,"name":"Anita Desai","days":1,"sessions":1,"total_content":1,"minutes":60}])");
    // Kept in step with the sessions above: 95 + 140 + 60 is 295 minutes, of which 140 + 60 are
    // from home, and 5 + 1 pieces make 6. Change a session and these totals and the people need
    // the same change.
    const QString totals = QString::fromUtf8(R"({"minutes":295,"sessions":3,"running":1,"wfh_minutes":200,"after_hours_minutes":95,
        "total_content":6,"people":3})");
    ExtraWorkScreen *screen = openScreen(reply(sessions, people, totals), QStringLiteral("2026-12-14"), size);
    // Set before the first load ran: that one load asks for the seven days.
    screen->setDays(7);
    QTRY_VERIFY(content(screen) && loads() == 1);
    QTRY_VERIFY(!screen->loader()->isRefreshing());
    // Lets the event loop run a little longer, so that what is drawn shortly after the load gets
    // into the picture.
    QTest::qWait(300);
    QCoreApplication::processEvents();
    // The first picture is the window as a user sees it at this size, cut off at its lower edge.
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("extra-work"), size, dark));
    // The loaded content is itself the scroll area, and its inner widget holds the page at full
    // height.
    auto *list = qobject_cast<QScrollArea *>(content(screen));
    QVERIFY(list);
    // Below the window's fold too: every card made and on screen.
    for (LazyCardGrid *grid : list->findChildren<LazyCardGrid *>())
        grid->makeAll();
    // Grabbing the inner widget instead of the scroll area takes in its whole height, not just the
    // visible part.
    QVERIFY(Renders::keep(list->widget()->grab().toImage(), QStringLiteral("extra-work-whole"), size, dark));
}

// Supplies main() with an application object and runs the slots. The include after it is needed
// because a Q_OBJECT class defined in a .cpp file has its generated code compiled in that same
// file.
QTEST_MAIN(TestExtraWork)
#include "test_extra_work.moc"
