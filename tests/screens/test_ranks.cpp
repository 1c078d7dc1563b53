// The ranking against the test server: the requests for each role and choice, the turned-off
// board, the weights the bars and the explanation use, the rows, the personal card, the
// detail sheet and a reply of a period no longer chosen; and the score bars on their own.
#include "core/json.h"
#include "core/clock.h"
#include "screens/shared/ranks_screen.h"
#include "screens/shared/score_parts.h"
#include "support/drain.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/picker_field.h"
#include "widgets/theme.h"
#include "support/renders.h"
#include "support/settle.h"

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Makes test data from a literal, which has to be null-terminated because the length is found from
// the text.
JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// The five weights add up to 100. Both the board and the performance reply carry them by default,
// so a test about which of the two wins must replace them.
const char *const kWeights = R"({"work":40,"hours":20,"attendance":20,"extra":10,"punctuality":10})";

// A content maker's row with every key, the pieces a case changes merged over it.
JsonValue scoreRow(const char *over = "{}")
{
    // The numbers fit together and are used in the sheet's expected lines: 17 present + 1 half =
    // 18 attended, with 2 absent 20 working days. Of 3 promotions, 1 is a static post and 1 a
    // reel, which leaves 1 without a type.
    JsonValue row = json(R"({"user_id":12,"name":"Meera Pillai","rank":2,"rank_change":1,"score":81.4,"tier":"Strong","badges":[],
        "work_mode":"content","work_score":90,"hours_score":77.5,"attendance_score":95,"extra_score":40,"punctuality_score":100,
        "total_content":1234,"counts":{"static_posts":10,"carousel_posts":4,"reels":6,"promotions":3,"promo_reels":1,"promo_static_posts":1,
        "case_studies":1},"points":1250.5,"days_reported":0,"days_attended":18,"working_days":20,"days_present":17,"days_half":1,
        "days_absent":2,"days_on_time":16,"days_off_worked":0,"worked_minutes":9630,"overtime_minutes":245})");
    // Keys are replaced whole, not merged deeper: {"counts":{"reels":2}} drops the other counts. A
    // null in the change stays as a null value; to take a key away altogether, use erase().
    row.update(json(over));
    return row;
}

// Builds a leaderboard reply that is visible and has weights and a label; with no rows it still
// has an empty list.
JsonValue board(const QList<JsonValue> &rows, const char *over = "{}")
{
    JsonValue b = JsonValue::object();
    b["rows"] = JsonValue::array();
    for (const JsonValue &r : rows)
        b["rows"].push_back(r);
    b["range"] = {{"label", "May 2024"}};
    b["weights"] = json(kWeights);
    b["hidden"] = false;
    // Comes last so that a case can override whatever was set above, for example the hidden flag
    // or the range's label.
    b.update(json(over));
    return b;
}

// Builds the reply about the signed-in person. The history's last month repeats the default row's
// score of 81.4 and rank 2, so the card and the table agree.
JsonValue performance(const JsonValue &me, const char *over = "{}")
{
    JsonValue p = JsonValue::object();
    // A null row leaves the key out instead of sending "me": null. Callers pass nullptr or an
    // empty JsonValue for a person who has no performance.
    if (!me.is_null())
        p["me"] = me;
    p["team_size"] = 14;
    p["rules"] = {{"weights", json(kWeights)}};
    p["history"] = json(R"([{"month":"Mar 2024","score":62,"rank":5,"total_content":88},
                            {"month":"Apr 2024","score":70.5,"rank":3,"total_content":97.4},
                            {"month":"May 2024","score":81.4,"rank":2,"total_content":1234}])");
    p.update(json(over));
    return p;
}

// Gives lines like "GET /leaderboard?period=month". Query items stay in the order they were sent,
// so the expected lines also fix that order.
QString requestLine(const HttpRequest &r)
{
    QStringList query;
    for (const auto &[k, v] : r.queryItems())
        query << k + QLatin1Char('=') + v;
    return QString::fromLatin1(r.method + ' ' + r.path) + (query.isEmpty() ? QString() : QLatin1Char('?') + query.join(QLatin1Char('&')));
}

// The sheet top to bottom: "bars: <parts>", dividers "--", rows "name = value" (" (bold)"),
// buttons in brackets.
QStringList sheetLines(const QWidget *content)
{
    QStringList lines;
    // Only the direct items of the sheet's own layout are visited, so the order is the one on
    // screen and parts nested in other widgets are not listed twice. The content must have a
    // layout.
    const QLayout *column = content->layout();
    for (int i = 0; i < column->count(); ++i) {
        // Null for spacers and nested layouts, which have nothing to print.
        QWidget *w = column->itemAt(i)->widget();
        if (!w)
            continue;
        // Widgets that fit none of the cases are passed over without a line. The name, rank and
        // score at the head are therefore checked separately, by object name.
        if (auto *kv = qobject_cast<KvRow *>(w))
            lines << kv->nameLabel()->text() + QStringLiteral(" = ") + kv->valueLabel()->text()
                         + (kv->valueLabel()->font().weight() >= QFont::Bold ? QStringLiteral(" (bold)") : QString());
        else if (auto *bars = qobject_cast<ScoreBars *>(w))
            lines << QStringLiteral("bars: %1").arg(bars->lines().size());
        else if (auto *button = qobject_cast<QPushButton *>(w))
            lines << QLatin1Char('[') + button->text() + QLatin1Char(']');
        else if (w->property("divider").toBool())
            lines << QStringLiteral("--");
    }
    return lines;
}

// The explanation's parts as "weight|label".
QStringList howLines(const QWidget *root)
{
    // A part without a weight still has its weight label, with empty text, so its line begins with
    // "|". Closed explanations are read too, since findChildren() does not look at visibility.
    QStringList lines;
    for (const QWidget *part : root->findChildren<QWidget *>(QStringLiteral("qv_how_part")))
        lines << part->findChild<QLabel *>(QStringLiteral("qv_how_weight"))->text() + QLatin1Char('|')
                     + part->findChild<QLabel *>(QStringLiteral("qv_how_label"))->text();
    return lines;
}

} // namespace

// Lets boardStates_data() keep whole replies in a test column: addColumn and QFETCH pass values
// through QVariant, which needs the type declared. The macro has to stand at global scope, ahead
// of that use.
Q_DECLARE_METATYPE(TestReply)

class TestRanks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRequests_data();
    void firstRequests();
    void periodAndDepartment();
    void departmentFilterNeedsNames_data();
    void departmentFilterNeedsNames();
    void boardStates_data();
    void boardStates();
    void weights_data();
    void weights();
    void rankRow_data();
    void rankRow();
    void personalCard_data();
    void personalCard();
    void detailSheet_data();
    void detailSheet();
    void openProfileClosesTheSheetFirst();
    void replyOfAnEarlierPeriodIsDropped();
    void loadsAgainOnALaterDay();

    void scoreBars_data();
    void scoreBars();

    void renders_data();
    void renders();

private:
    // The default id 7 differs from the 12 of scoreRow(), so unless a test asks for it, no board
    // row belongs to the signed-in user.
    void signIn(bool admin, qint64 id = 7);
    RanksScreen *open(RanksScreen::ProfileOpener opener = {}, QSize size = {1280, 820});
    PageList *shown(RanksScreen *screen) const;
    QWidget *sheetContent() const;
    Overlay *overlay() const;
    // Finds a row by its place on the board, counted from 0. Null while the board has fewer rows,
    // so it can be waited on.
    QAbstractButton *row(RanksScreen *screen, int index) const;

    std::unique_ptr<ScreenFixture> m_env;
};

void TestRanks::init()
{
    m_env = std::make_unique<ScreenFixture>();
    // The second department has an empty name on purpose: the filter has to leave it out. Tests
    // about the filter put their own reply over this one.
    m_env->server.on("GET", "/admin/org", TestReply::ok(json(R"({"departments":[{"id":1,"name":"Marketing","people":3},
        {"id":2,"name":"","people":0},{"id":3,"name":"Design","people":1}],"designations":[]})")));
}

void TestRanks::cleanup()
{
    m_env.reset();
}

void TestRanks::signIn(bool admin, qint64 id)
{
    JsonValue user = {{"name", admin ? "Asha Rao" : "Vikram Nair"}, {"role", admin ? "admin" : "employee"}};
    // An id of 0 means a session without any id: the key is left out and no zero is sent.
    if (id != 0)
        user["id"] = id;
    m_env->signIn(user);
}

// An empty opener is a valid choice and makes the detail sheet leave out its profile button. The
// replies must be set up before this call, since showing the screen starts its requests.
RanksScreen *TestRanks::open(RanksScreen::ProfileOpener opener, QSize size)
{
    auto *screen = new RanksScreen(*m_env->ctx, std::move(opener));
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

PageList *TestRanks::shown(RanksScreen *screen) const
{
    // Null until the first page is loaded, and null when the loader holds something other than a
    // page.
    return screen->loader() ? qobject_cast<PageList *>(screen->loader()->content()) : nullptr;
}

Overlay *TestRanks::overlay() const
{
    // A closed overlay can still be a child of the navigator for a while, so the first open one is
    // taken. Without this check a sheet that was just dismissed would count as showing.
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            return o;
    return nullptr;
}

QWidget *TestRanks::sheetContent() const
{
    Overlay *o = overlay();
    // Null without an open overlay, and also when the open one is no rank detail, so waiting on it
    // means waiting for this very sheet.
    return o ? o->findChild<QWidget *>(QStringLiteral("qv_rank_detail")) : nullptr;
}

QAbstractButton *TestRanks::row(RanksScreen *screen, int index) const
{
    PageList *list = shown(screen);
    const auto rows = list ? list->findChildren<QAbstractButton *>(QStringLiteral("qv_rank_row")) : QList<QAbstractButton *>();
    // The bounds check lets tests wait for a row that has not been built yet; the index itself
    // must not be negative.
    return index < rows.size() ? rows.at(index) : nullptr;
}

// ---- requests ----

void TestRanks::firstRequests_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QStringList>("requests");
    // The expected lines stand in alphabetical order, because the test sorts what was sent before
    // it compares.
    QTest::newRow("employee: the board and the own performance, both for the month") << false
        << QStringList{"GET /leaderboard?period=month", "GET /performance/me?period=month"};
    QTest::newRow("administrator: the board and the department names") << true
        << QStringList{"GET /admin/org", "GET /leaderboard?period=month"};
}

void TestRanks::firstRequests()
{
    QFETCH(bool, admin);
    QFETCH(QStringList, requests);
    signIn(admin);
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board({scoreRow()})));
    m_env->server.on("GET", "/performance/me", TestReply::ok(performance(scoreRow())));
    // Drops what signing in may have sent, so that only the screen's own requests are compared.
    m_env->server.clearRequests();
    RanksScreen *screen = open();
    QTRY_VERIFY(shown(screen));
    // The page can show before the last request has arrived, since the names are not needed for
    // the board. The test waits for the number of requests too, and a surplus one is caught by the
    // comparison below.
    QTRY_VERIFY(m_env->server.requests().size() >= requests.size());
    // Shown again later (another page visited in between): the names are not asked again.
    screen->hide();
    screen->show();
    Settle::nothingMore(); // nothing to wait for: no request may follow
    QStringList sent;
    // The unread count is no request of the ranking and would make the list depend on timing.
    for (const HttpRequest &r : m_env->server.requests())
        if (r.path != "/notifications/unread-count")
            sent << requestLine(r);
    // The requests go out together and may arrive in any order, so they are sorted before the
    // comparison.
    sent.sort();
    QCOMPARE(sent, requests);
    QCOMPARE(screen->page()->header()->titleLabel()->text(), QStringLiteral("Ranks"));
}

void TestRanks::periodAndDepartment()
{
    signIn(true);
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board({scoreRow()})));
    RanksScreen *screen = open();
    // The field exists only after the names have arrived, so waiting for it also waits for that
    // reply.
    QTRY_VERIFY(screen->departmentField());
    QComboBox *combo = screen->departmentField()->combo();
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    // The entry for all departments comes first and is not part of the reply. The nameless
    // department is missing, so Design has index 2 here although it is third in the reply.
    QCOMPARE(offered, (QStringList{"All departments", "Marketing", "Design"}));
    QCOMPARE(screen->departmentField()->findChild<QLabel *>()->text(), QStringLiteral("Department"));

    // Searches from the newest request backwards, as other paths may have been asked since. Gives
    // an empty text when the board was never asked for.
    const auto lastBoard = [this] {
        for (qsizetype i = m_env->server.requests().size() - 1; i >= 0; --i)
            if (m_env->server.requests().at(i).path == "/leaderboard")
                return requestLine(m_env->server.requests().at(i));
        return QString();
    };
    screen->tabs()->segment(2)->click();
    QTRY_COMPARE(lastBoard(), QStringLiteral("GET /leaderboard?period=quarter"));
    QCOMPARE(screen->tabs()->selectedIndex(), 2);
    // Setting the index from code does not emit activated(), which Qt sends only for a choice by
    // the user. The test therefore emits it itself, with the same index, to act like a click in
    // the list.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    QTRY_COMPARE(lastBoard(), QStringLiteral("GET /leaderboard?period=quarter&department=Design"));
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    // Going back to the first entry drops the parameter altogether; no empty department is sent.
    // The quarter stays chosen throughout.
    QTRY_COMPARE(lastBoard(), QStringLiteral("GET /leaderboard?period=quarter"));
    QCOMPARE(screen->department(), std::nullopt);
    // Changing the period or the department asks for neither the names again nor, for an
    // administrator, a personal performance.
    QCOMPARE(m_env->count("GET", "/admin/org"), 1);
    QCOMPARE(m_env->count("GET", "/performance/me"), 0);
}

void TestRanks::departmentFilterNeedsNames_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("org");
    QTest::addColumn<bool>("filter");
    QTest::newRow("names") << true << R"({"departments":[{"name":"Ops"}]})" << true;
    QTest::newRow("only an empty name") << true << R"({"departments":[{"name":""}]})" << false;
    QTest::newRow("no list") << true << R"({})" << false;
    // The word "fail" is a marker for the test and not JSON. It selects a 500 reply, so the failed
    // names must not take the board down with them.
    QTest::newRow("failed") << true << "fail" << false;
    QTest::newRow("employees never") << false << R"({"departments":[{"name":"Ops"}]})" << false;
}

void TestRanks::departmentFilterNeedsNames()
{
    QFETCH(bool, admin);
    QFETCH(QString, org);
    QFETCH(bool, filter);
    signIn(admin);
    m_env->server.on("GET", "/admin/org", org == QLatin1String("fail") ? TestReply::fail(500, "server_error", "Down")
                                                                         : TestReply::ok(parsed(org.toUtf8())));
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board({scoreRow()})));
    // A performance without "me" keeps the personal card out of these cases. Only the employee's
    // row makes use of it.
    m_env->server.on("GET", "/performance/me", TestReply::ok(performance(nullptr)));
    RanksScreen *screen = open();
    QTRY_VERIFY(shown(screen));
    if (admin)
        QTRY_COMPARE(m_env->count("GET", "/admin/org"), 1);
    // The board may be up before the names are answered. Checking at once would let the cases
    // without a filter pass merely because the reply was still on its way.
    Settle::nothingMore(); // the names' reply has been taken, or never comes
    QCOMPARE(screen->departmentField() != nullptr, filter);
    // The ranking shows either way.
    QVERIFY(row(screen, 0));
}

// ---- what the board shows ----

void TestRanks::boardStates_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<bool>("personal");
    const JsonValue rows = board({scoreRow()});
    // The refusal with the code "hidden" is turned into a page and not an error, and the person's
    // own card is still shown beside it.
    QTest::newRow("employee: hidden by code, own card still") << false << TestReply::fail(403, "hidden", "Off")
                                                              << "qv_ranks_hidden" << true;
    QTest::newRow("administrator: hidden by code") << true << TestReply::fail(403, "hidden", "Off") << "qv_ranks_hidden" << false;
    // The flag wins over the content: rows sent along with it must not appear.
    QTest::newRow("hidden in a reply with rows") << false << TestReply::ok(board({scoreRow()}, R"({"hidden":true})"))
                                                 << "qv_ranks_hidden" << true;
    QTest::newRow("rows") << false << TestReply::ok(rows) << "qv_ranks_board" << true;
    QTest::newRow("no rows") << true << TestReply::ok(board({})) << "qv_ranks_empty" << false;
    // A reply that is not an object counts as a board without rows and gives the empty state, not
    // a failure.
    QTest::newRow("not an object") << true << TestReply::ok(json("[1,2]")) << "qv_ranks_empty" << false;
    QTest::newRow("another error: the kit's error") << false << TestReply::fail(500, "server_error", "Boom") << "error:Boom" << false;
    // The code decides and not the status: a 403 with any code but "hidden" goes the way of other
    // errors and shows the server's message.
    QTest::newRow("another code with 403") << true << TestReply::fail(403, "forbidden", "Not yours") << "error:Not yours" << false;
}

void TestRanks::boardStates()
{
    QFETCH(bool, admin);
    QFETCH(TestReply, reply);
    QFETCH(QString, shows);
    QFETCH(bool, personal);
    signIn(admin);
    m_env->server.on("GET", "/leaderboard", reply);
    // The personal row gets id 7, the id of the signed-in user, while the board's row keeps 12.
    m_env->server.on("GET", "/performance/me", TestReply::ok(performance(scoreRow(R"({"user_id":7})"))));
    RanksScreen *screen = open();
    if (shows.startsWith(QLatin1String("error:"))) {
        QTRY_VERIFY(screen->loader()->state().error);
        auto *failure = screen->loader()->findChild<ErrorRetry *>();
        QVERIFY(failure && failure->isVisibleTo(screen));
        // Cuts off the 6 characters of "error:" and leaves the message, "Boom" for example. The
        // test ends here, so the column for the personal card plays no part in the error cases.
        QCOMPARE(failure->message(), shows.mid(6));
        QVERIFY(failure->retryButton());
        return;
    }
    QTRY_VERIFY(shown(screen));
    PageList *list = shown(screen);
    // Checks all three names every time, so exactly the expected part may exist and the other two
    // must not.
    for (const char *name : {"qv_ranks_hidden", "qv_ranks_board", "qv_ranks_empty"})
        QCOMPARE(list->findChild<QWidget *>(QString::fromLatin1(name)) != nullptr, shows == QLatin1String(name));
    QCOMPARE(list->findChild<QWidget *>(QStringLiteral("qv_my_card")) != nullptr, personal);
    // The page may grow to 1200 with the personal card beside the board and stays at 980 without
    // it.
    QCOMPARE(list->maxWidth(), personal ? 1200 : 980);
    if (shows == QLatin1String("qv_ranks_hidden")) {
        auto *empty = list->findChild<EmptyState *>();
        QCOMPARE(empty->title(), QStringLiteral("The leaderboard is turned off"));
        QCOMPARE(empty->message(), QStringLiteral("Your admin has hidden team rankings."));
    } else if (shows == QLatin1String("qv_ranks_empty")) {
        auto *empty = list->findChild<EmptyState *>();
        QCOMPARE(empty->title(), QStringLiteral("No rankings yet"));
        QCOMPARE(empty->message(), QStringLiteral("They appear once the team starts working."));
    } else {
        QCOMPARE(list->findChild<QLabel *>(QStringLiteral("qv_ranks_heading"))->text(), QStringLiteral("Team \u00B7 May 2024"));
    }
    QVERIFY(list->findChild<QWidget *>(QStringLiteral("qv_how_it_works")));
}

void TestRanks::weights_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("boardWeights");
    QTest::addColumn<QString>("rulesWeights");
    QTest::addColumn<QStringList>("how");
    // Without weights, the five parts are still explained, each with an empty weight before the
    // bar.
    const QStringList none{"|Work done", "|Hours worked", "|Attendance", "|Extra time", "|On time"};
    // The two sources differ in keys and values, so a mixture would show: "extra" comes only from
    // the rules and must not appear when the board has weights.
    QTest::newRow("the board's first") << false << R"({"work":60,"hours":40})" << R"({"work":10,"extra":90})"
                                       << QStringList{"60%|Work done", "40%|Hours worked"};
    // An empty text means that the key is removed from the reply, not sent empty. The "90" given
    // as text is accepted as a weight.
    QTest::newRow("employee: else the rules'") << false << "" << R"({"work":10,"extra":"90"})"
                                               << QStringList{"10%|Work done", "90%|Extra time"};
    QTest::newRow("a board value that is no map") << false << "[1]" << R"({"punctuality":12.5})" << QStringList{"12.5%|On time"};
    // An administrator's screen never asks for the personal performance, so the rules' 10 for work
    // cannot reach it although the server would offer it.
    QTest::newRow("administrator: else none, every part without a weight") << true << "" << R"({"work":10})" << none;
    QTest::newRow("employee: neither") << false << "" << "" << none;
}

void TestRanks::weights()
{
    QFETCH(bool, admin);
    QFETCH(QString, boardWeights);
    QFETCH(QString, rulesWeights);
    QFETCH(QStringList, how);
    signIn(admin);
    JsonValue b = board({scoreRow()});
    // The builders add weights by default, so the key has to be erased before a case can go
    // without it.
    b.erase("weights");
    if (!boardWeights.isEmpty())
        b["weights"] = parsed(boardWeights.toUtf8());
    JsonValue p = performance(scoreRow(R"({"user_id":7})"));
    p["rules"].erase("weights");
    if (!rulesWeights.isEmpty())
        p["rules"]["weights"] = parsed(rulesWeights.toUtf8());
    m_env->server.on("GET", "/leaderboard", TestReply::ok(b));
    m_env->server.on("GET", "/performance/me", TestReply::ok(p));
    RanksScreen *screen = open();
    QTRY_VERIFY(shown(screen));
    PageList *list = shown(screen);
    QCOMPARE(howLines(list), how);
    // The explanation is closed until its title row is pressed.
    QWidget *details = list->findChild<QWidget *>(QStringLiteral("qv_how_details"));
    // isVisibleTo(list) tells whether the details were hidden themselves, whatever the state of
    // the windows around them.
    QVERIFY(!details->isVisibleTo(list));
    list->findChild<QAbstractButton *>(QStringLiteral("qv_how_toggle"))->click();
    QVERIFY(details->isVisibleTo(list));
    // The personal card and the detail sheet use the same weights.
    QStringList labels;
    // Turns the explanation's form into the bars' form: "60%|Work done" becomes "Work done · 60%",
    // and "|Work done" without a weight becomes plain "Work done". One list of expectations then
    // serves all three places.
    for (const QString &part : how)
        labels << part.section(QLatin1Char('|'), 1) + (part.startsWith(QLatin1Char('|')) ? QString()
                                                                                          : QStringLiteral(" \u00B7 ") + part.section(QLatin1Char('|'), 0, 0));
    // Only an employee has the personal card; for an administrator the lookup would give null.
    if (!admin) {
        const auto *mine = list->findChild<QWidget *>(QStringLiteral("qv_my_card"))->findChild<ScoreBars *>();
        QStringList shownLabels;
        // A line of the bars is "label|score|fill", so the first section is the label with its
        // weight.
        for (const QString &line : mine->lines())
            shownLabels << line.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(shownLabels, labels);
    }
    row(screen, 0)->click();
    QTRY_VERIFY(sheetContent());
    QStringList sheetLabels;
    for (const QString &line : sheetContent()->findChild<ScoreBars *>()->lines())
        sheetLabels << line.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(sheetLabels, labels);
}

void TestRanks::rankRow_data()
{
    QTest::addColumn<qint64>("me");
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("tinted");

    // A change of null means the person had no earlier rank, which is not the same as 0 for an
    // unchanged one. A number given as text is treated like null here, unlike most other figures.
    QTest::newRow("no rank change: new") << qint64(7) << R"({"rank_change":null})" << "Meera Pillai" << "1,234 pieces \u00B7 Strong" << "new" << false;
    QTest::newRow("rank change as text: new") << qint64(7) << R"({"rank_change":"2"})" << "Meera Pillai" << "1,234 pieces \u00B7 Strong" << "new" << false;
    QTest::newRow("unchanged: neutral") << qint64(7) << R"({"rank_change":0})" << "Meera Pillai" << "1,234 pieces \u00B7 Strong" << "same" << false;
    QTest::newRow("rising 2") << qint64(7) << R"({"rank_change":2})" << "Meera Pillai" << "1,234 pieces \u00B7 Strong" << "up 2" << false;
    // The direction is told by the word alone, so -3 is shown as "down 3".
    QTest::newRow("falling 3, shown without its sign") << qint64(7) << R"({"rank_change":-3})" << "Meera Pillai" << "1,234 pieces \u00B7 Strong" << "down 3" << false;
    // With several badges the first takes the tier's place in the line and the others are not
    // shown in the row.
    QTest::newRow("first badge in place of the tier") << qint64(7) << R"({"badges":["Top of the team","Always on time"]})"
                                                       << "Meera Pillai" << "1,234 pieces \u00B7 Top of the team" << "up 1" << false;
    QTest::newRow("report writer: reports") << qint64(7) << R"({"work_mode":"report","days_reported":9})"
                                             << "Meera Pillai" << "9 reports \u00B7 Strong" << "up 1" << false;
    QTest::newRow("one report") << qint64(7) << R"({"work_mode":"report","days_reported":1})"
                                           << "Meera Pillai" << "1 report \u00B7 Strong" << "up 1" << false;
    QTest::newRow("one piece") << qint64(7) << R"({"total_content":1})" << "Meera Pillai" << "1 piece \u00B7 Strong" << "up 1" << false;
    // The session has the row's id 12, which adds "(you)" to the name and the tint to the row. The
    // next case shows that the id also matches when sent as text.
    QTest::newRow("own row") << qint64(12) << R"({})" << "Meera Pillai (you)" << "1,234 pieces \u00B7 Strong" << "up 1" << true;
    QTest::newRow("own row, id as text") << qint64(12) << R"({"user_id":"12"})" << "Meera Pillai (you)" << "1,234 pieces \u00B7 Strong" << "up 1" << true;
    // Missing ids on both sides must not count as equal, or a row without an id would be marked as
    // the user's own.
    QTest::newRow("no ids on either side: nobody's") << qint64(0) << R"({"user_id":null})" << "Meera Pillai" << "1,234 pieces \u00B7 Strong" << "up 1" << false;
    // The session has no id, as signIn() leaves out a 0, and the row's is 0. A missing id read as
    // 0 must not match it.
    QTest::newRow("both ids 0") << qint64(0) << R"({"user_id":0})" << "Meera Pillai" << "1,234 pieces \u00B7 Strong" << "up 1" << false;
}

void TestRanks::rankRow()
{
    QFETCH(qint64, me);
    QFETCH(QString, over);
    QFETCH(QString, name);
    QFETCH(QString, line);
    QFETCH(QString, change);
    QFETCH(bool, tinted);
    signIn(true, me);
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board({scoreRow(over.toUtf8().constData())})));
    RanksScreen *screen = open();
    QTRY_VERIFY(row(screen, 0));
    QAbstractButton *r = row(screen, 0);
    QCOMPARE(r->findChild<TextLabel *>(QStringLiteral("qv_rank_name"))->text(), name);
    QCOMPARE(r->findChild<TextLabel *>(QStringLiteral("qv_rank_line"))->text(), line);
    QCOMPARE(r->findChild<QLabel *>(QStringLiteral("qv_rank_score"))->text(), QStringLiteral("81.4"));
    const QWidget *mark = r->findChild<QWidget *>(QStringLiteral("qv_rank_change"));
    // The direction is a property of the mark and the number a label inside it. New and unchanged
    // rows have no such label, so their text is the bare word "new" or "same".
    QString trend = mark->property("trend").toString();
    if (const auto *places = mark->findChild<QLabel *>(QStringLiteral("qv_rank_places")))
        trend += QLatin1Char(' ') + places->text();
    QCOMPARE(trend, change);
    QCOMPARE(r->property("isMe").toBool(), tinted);
    // The tint is painted: the row's middle left of the avatar is yellowish only on the own row.
    const QImage picture = r->grab().toImage();
    // The grabbed picture is in device pixels, so the point, 4 from the left and halfway down, is
    // multiplied by the pixel ratio.
    const QColor pixel = picture.pixelColor(QPoint(4, picture.height() / 2) * picture.devicePixelRatio());
    // Yellowish means that blue lies more than 10 below red: red 255 with blue 240 passes, while a
    // neutral grey with equal parts does not. This catches a row that has the property but is not
    // painted.
    QCOMPARE(pixel.blue() < pixel.red() - 10, tinted);
}

void TestRanks::personalCard_data()
{
    QTest::addColumn<QString>("me");
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("arrow");
    QTest::addColumn<QStringList>("table");
    // The cells are joined by commas, so the last row's "2,1,234" is rank 2 followed by 1,234
    // pieces. Whole lines are compared and never split again.
    const QStringList history{"Mar 2024,62,5,88", "Apr 2024,70.5,3,97.4", "May 2024,81.4,2,1,234"};
    QTest::newRow("with history and a rise") << R"({"user_id":7,"rank_change":2,"badges":["Always on time"]})" << R"({})" << true << history;
    // An empty history leaves out the chart but not the card, and a rank change of 0 leaves out
    // the arrow.
    QTest::newRow("no history: no chart; no change: no arrow") << R"({"user_id":7,"rank_change":0})" << R"({"history":[]})" << false << QStringList{};
    QTest::newRow("no me: no card") << "" << R"({})" << false << QStringList{};
}

void TestRanks::personalCard()
{
    QFETCH(QString, me);
    QFETCH(QString, over);
    QFETCH(bool, arrow);
    QFETCH(QStringList, table);
    signIn(false);
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board({scoreRow()})));
    // An empty text stands for a reply without "me"; otherwise its keys are laid over the default
    // row.
    m_env->server.on("GET", "/performance/me",
                     TestReply::ok(performance(me.isEmpty() ? JsonValue() : scoreRow(me.toUtf8().constData()), over.toUtf8().constData())));
    RanksScreen *screen = open();
    QTRY_VERIFY(shown(screen));
    PageList *list = shown(screen);
    auto *card = list->findChild<AppCard *>(QStringLiteral("qv_my_card"));
    // Both existence checks come before the early returns, so a card or chart that is missing or
    // surplus fails the test instead of ending it.
    QCOMPARE(card != nullptr, !me.isEmpty());
    auto *chart = list->findChild<ChartCard *>(QStringLiteral("qv_my_history"));
    QCOMPARE(chart != nullptr, !table.isEmpty());
    if (!card)
        return;
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("qv_my_score"))->text(), QStringLiteral("81.4"));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("qv_my_tier"))->text(), QStringLiteral("Strong"));
    QCOMPARE(card->findChild<CountBadge *>(QStringLiteral("qv_my_rank"))->text(), QStringLiteral("#2"));
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("qv_my_team"))->text(), QStringLiteral("of 14"));
    QCOMPARE(card->findChild<QWidget *>(QStringLiteral("qv_my_change")) != nullptr, arrow);
    // The expected number is read from the same data the card was given: 1 for the case with a
    // badge, 0 for the default row's empty list.
    QCOMPARE(card->findChildren<CountBadge *>(QStringLiteral("qv_my_badge")).size(), Json::strings(scoreRow(me.toUtf8().constData()), "badges").size());
    // fromRgba() takes the alpha first, so 0xFF makes the colour opaque. Without alpha in the
    // number the colour would be fully transparent and never match.
    QCOMPARE(card->shownFill(), QColor::fromRgba(0xFF08090B));
    if (!chart)
        return;
    QCOMPARE(chart->header()->titleLabel()->text(), QStringLiteral("Your score over time"));
    QCOMPARE(chart->header()->subtitleLabel()->text(), QStringLiteral("Monthly"));
    // The chart's table is read through its model, as text the way it is displayed, so the number
    // formats are checked along with the values.
    QAbstractItemModel *model = chart->table()->model();
    QStringList heading;
    for (int c = 0; c < model->columnCount(); ++c)
        heading << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(heading, (QStringList{"Month", "Score", "Rank", "Pieces"}));
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char(','));
    }
    QCOMPARE(rows, table);
}

// ---- the detail sheet ----

void TestRanks::detailSheet_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("opener");
    QTest::addColumn<QStringList>("lines");
    // These rows end every variant: 9630 minutes / 60 = 160.5 hours, 245 / 60 = 4.08 shown as 4.1,
    // and 16 days on time of the 18 attended.
    const QStringList tail{"Hours worked = 160.5", "Extra hours = 4.1", "Working days so far = 20", "Present / half / absent = 17 / 1 / 2",
                           "Days on time = 16 of 18"};
    // The brackets split the 3 promotions: 1 static post, 1 reel, and the remaining 3 - 1 - 1 = 1
    // without a type. With 0 days off worked that row is left out, and without an opener there is
    // no button.
    QTest::newRow("content maker: the promotion split, no days off, no opener") << R"({})" << false
        << (QStringList{"bars: 5", "--", "Static posts = 10", "Carousel posts = 4", "Reels = 6",
                        "Promotions = 3 (1 static post, 1 reel, 1 without a type)", "Case studies = 1", "--",
                        "Total pieces = 1,234 (bold)", "Points = 1,250.5"} + tail);
    // The counts are replaced whole, so every kind but the reels is 0. No promotions means no
    // brackets, and the row for days off comes between the points and the hours.
    QTest::newRow("no promotions: no brackets; days off worked; opener")
        << R"({"counts":{"reels":2},"days_off_worked":2})" << true
        << (QStringList{"bars: 5", "--", "Static posts = 0", "Carousel posts = 0", "Reels = 2", "Promotions = 0", "Case studies = 0", "--",
                        "Total pieces = 1,234 (bold)", "Points = 1,250.5", "Days off worked = 2"} + tail + QStringList{"[Open profile]"});
    // A report writer's sheet puts one row, 15 reports of the 18 days attended, in the place of
    // all the pieces and points.
    QTest::newRow("report writer: reports, no content rows") << R"({"work_mode":"report","days_reported":15})" << true
        << (QStringList{"bars: 5", "--", "Reports written = 15 of 18 days (bold)"} + tail + QStringList{"[Open profile]"});
}

void TestRanks::detailSheet()
{
    QFETCH(QString, over);
    QFETCH(bool, opener);
    QFETCH(QStringList, lines);
    signIn(true);
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board({scoreRow(over.toUtf8().constData())})));
    // The opener that does nothing is enough to bring up the button; what it receives is tested in
    // openProfileClosesTheSheetFirst().
    RanksScreen *screen = open(opener ? RanksScreen::ProfileOpener([](qint64) {}) : RanksScreen::ProfileOpener());
    QTRY_VERIFY(row(screen, 0));
    row(screen, 0)->click();
    QTRY_VERIFY(sheetContent());
    QWidget *sheet = sheetContent();
    QCOMPARE(sheetLines(sheet), lines);
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("qv_detail_name"))->text(), QStringLiteral("Meera Pillai"));
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("qv_detail_rank"))->text(), QStringLiteral("Rank 2 \u00B7 Strong"));
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("qv_detail_score"))->text(), QStringLiteral("81.4"));
}

void TestRanks::openProfileClosesTheSheetFirst()
{
    signIn(true);
    // The second row's id is text, and the opener must still receive the number 31. Using the
    // second row also shows that the id comes from the row tapped.
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board({scoreRow(), scoreRow(R"({"user_id":"31","rank":3})")})));
    QList<qint64> opened;
    bool closedFirst = false;
    // Runs at the moment the screen calls the opener, so it records whether the sheet was already
    // closed then. Looking after the click could not tell the order of the two.
    RanksScreen *screen = open([&](qint64 id) {
        closedFirst = overlay() == nullptr;
        opened << id;
    });
    QTRY_VERIFY(row(screen, 1));
    row(screen, 1)->click();
    QTRY_VERIFY(sheetContent());
    sheetContent()->findChild<QPushButton *>(QStringLiteral("qv_detail_profile"))->click();
    // There is no wait: the sheet closes and the opener is called within the click itself.
    QCOMPARE(opened, QList<qint64>{31});
    QVERIFY(closedFirst);
}

// Quick switches: each period's reply lands only while that period is chosen.
// The period is the one holding the day of the load: shown again on a later day, the board
// loads again; the refresh button loads whenever asked.
void TestRanks::loadsAgainOnALaterDay()
{
    // 18:20 UTC is 23:50 on 31 May in India, ten minutes before both the day and the month turn
    // there.
    ManualClock clock(QDateTime(QDate(2024, 5, 31), QTime(18, 20), Qt::UTC));
    Clock::setInstance(&clock);
    // The clock is a local variable while the instance is global. The guard takes it out on every
    // way out of the test, failed checks included, so that nothing keeps a pointer to a clock that
    // is gone.
    const auto restore = qScopeGuard([] { Clock::setInstance(nullptr); });
    signIn(false);
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board({scoreRow()})));
    m_env->server.on("GET", "/performance/me", TestReply::ok(performance(scoreRow())));
    RanksScreen *screen = open();
    QTRY_VERIFY(shown(screen));
    QCOMPARE(m_env->count("GET", "/leaderboard"), 1);
    // Covering the screen with another page and going back shows it again. On the same day this
    // must not load anything.
    m_env->nav->push(new QWidget);
    m_env->nav->pop();
    drainDeferredWork();
    QCOMPARE(m_env->count("GET", "/leaderboard"), 1);
    // Past the month's end in India.
    clock.set(QDateTime(QDate(2024, 5, 31), QTime(18, 40), Qt::UTC));
    // The clock now says 18:40 UTC, which is 00:10 on 1 June in India although the UTC date is
    // still 31 May. The same push and pop must load both replies again.
    m_env->nav->push(new QWidget);
    m_env->nav->pop();
    QTRY_COMPARE(m_env->count("GET", "/leaderboard"), 2);
    QTRY_COMPARE(m_env->count("GET", "/performance/me"), 2);
    QVERIFY(screen->page()->header()->refreshButton());
    // The day has not changed since the last load, so a third request can only come from the
    // button.
    QTest::mouseClick(screen->page()->header()->refreshButton(), Qt::LeftButton);
    QTRY_COMPARE(m_env->count("GET", "/leaderboard"), 3);
}

void TestRanks::replyOfAnEarlierPeriodIsDropped()
{
    signIn(false);
    QList<std::shared_ptr<HttpResponder>> boards;
    QList<std::shared_ptr<HttpResponder>> own;
    // The responders are kept instead of answered, so the test decides when and in which order
    // each reply goes out.
    m_env->server.onRaw("GET", "/leaderboard", [&boards](const HttpRequest &, std::shared_ptr<HttpResponder> r) { boards << r; });
    m_env->server.onRaw("GET", "/performance/me", [&own](const HttpRequest &, std::shared_ptr<HttpResponder> r) { own << r; });
    RanksScreen *screen = open();
    QTRY_VERIFY(boards.size() == 1 && own.size() == 1);
    screen->tabs()->segment(2)->click();
    // Both requests of the new period must be waiting before any is answered: index 0 then belongs
    // to the month and index 1 to the quarter.
    QTRY_VERIFY(boards.size() == 2 && own.size() == 2);
    QCOMPARE(screen->period(), QStringLiteral("quarter"));

    // The argument is a piece of JSON laid over the board, not the bare label. Only the body is
    // taken, as respond() is given the status separately.
    const auto reply = [](const char *label) { return TestReply::ok(board({scoreRow()}, label)).body; };
    boards.at(1)->respond(200, reply(R"({"range":{"label":"Q2 2024"}})"));
    own.at(1)->respond(200, TestReply::ok(performance(nullptr)).body);
    QTRY_VERIFY(shown(screen));
    // The replies of the first period come last, the order in which they could overwrite the newer
    // page.
    boards.at(0)->respond(200, reply(R"({"range":{"label":"May 2024"}})"));
    own.at(0)->respond(200, TestReply::ok(performance(scoreRow())).body);
    Settle::nothingMore(); // nothing to wait for: the late replies must change nothing
    PageList *list = shown(screen);
    QCOMPARE(list->findChild<QLabel *>(QStringLiteral("qv_ranks_heading"))->text(), QStringLiteral("Team \u00B7 Q2 2024"));
    // The quarter's reply had no "me" and the late one for the month does, so a card appearing
    // here would betray that the late reply was used.
    QVERIFY(!list->findChild<QWidget *>(QStringLiteral("qv_my_card")));
    QCOMPARE(screen->loader()->property("period").toString(), QStringLiteral("quarter"));
}

// ---- the bars on their own ----

void TestRanks::scoreBars_data()
{
    QTest::addColumn<QString>("weights");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("lines");
    // A line is "label|score|fill". 104.6 shows as 105 with the fill held at 1, -3 keeps its sign
    // with the fill held at 0, and 49.5 rounds to 50 while its fill stays at 0.495. The text "12"
    // is read as 12, and the missing attendance as 0.
    const char *scores = R"({"work_score":104.6,"hours_score":-3,"extra_score":49.5,"punctuality_score":"12"})";
    QTest::newRow("no weights: all five without percentages; rounding and limits") << R"({})" << scores
        << QStringList{"Work done|105|1", "Hours worked|-3|0", "Attendance|0|0", "Extra time|50|0.495", "On time|12|0.12"};
    QTest::newRow("weights not a map: the same five") << R"([40])" << R"({})"
        << QStringList{"Work done|0|0", "Hours worked|0|0", "Attendance|0|0", "Extra time|0|0", "On time|0|0"};
    // Once there are weights, a part that is not among them is left out, even if the row has a
    // score for it.
    QTest::newRow("50 and 50: only those two") << R"({"work":50,"hours":50})" << scores
        << QStringList{"Work done \u00B7 50%|105|1", "Hours worked \u00B7 50%|-3|0"};
    // The weight "40" counts as a number and true as 1, which gives "1%". A weight of 0 or below
    // hides the part.
    QTest::newRow("weight as text, 12.5, a 0 and a negative hidden")
        << R"({"work":"40","hours":0,"attendance":-5,"extra":12.5,"punctuality":true})" << scores
        << QStringList{"Work done \u00B7 40%|105|1", "Extra time \u00B7 12.5%|50|0.495", "On time \u00B7 1%|12|0.12"};
    // -2.5 becomes -3 and not -2, the same distance from zero that 2.5 would take to 3.
    QTest::newRow("half below zero rounds away from zero") << R"({"hours":1})" << R"({"hours_score":-2.5})"
        << QStringList{"Hours worked \u00B7 1%|-3|0"};
}

void TestRanks::scoreBars()
{
    QFETCH(QString, weights);
    QFETCH(QString, row);
    QFETCH(QStringList, lines);
    // The bars need no server or screen: the row's scores come first, then the weights.
    const ScoreBars bars(parsed(row.toUtf8()), parsed(weights.toUtf8()));
    QCOMPARE(bars.lines(), lines);
}

// ---- pictures ----

void TestRanks::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Three forms, two sizes and two themes make 12 rows, with names such as "sheet 420x800 dark".
    for (const char *form : {"employee", "admin", "sheet"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", form, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(form) << size << dark;
}

void TestRanks::renders()
{
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // The sheet is opened from the administrator's board, so only the "employee" form signs in
    // without that role.
    const bool admin = form != QLatin1String("employee");
    // The people on the board have ids 2 to 8. The administrator's 1 is not among them, while the
    // employee's 3 is the second row, which gets the tint and also supplies the personal card.
    signIn(admin, admin ? 1 : 3);
    const char *people[][4] = {{"2", "Vikram Nair", "94.2", "content"}, {"3", "Meera Pillai", "88.7", "content"},
                               {"4", "Rahul Menon", "81", "report"},    {"5", "Sana Iqbal", "72.4", "content"},
                               {"6", "Kiran Das", "65.1", "content"},    {"7", "Priya Sharma", "51.8", "content"},
                               {"8", "Arjun Bose", "38.2", "report"}};
    QList<JsonValue> rows;
    // Tiers, changes and people are matched by index, so all three lists need seven entries.
    const char *tiers[] = {"Star", "Star", "Strong", "Steady", "Steady", "Steady", "Warming up"};
    const int changes[] = {0, 2, -1, 3, 0, -2, 0};
    for (int i = 0; i < 7; ++i) {
        JsonValue r = scoreRow();
        r["user_id"] = std::stoi(people[i][0]);
        r["name"] = people[i][1];
        r["score"] = std::stod(people[i][2]);
        r["work_mode"] = people[i][3];
        r["rank"] = i + 1;
        r["tier"] = tiers[i];
        r["days_reported"] = 16 - i;
        // Falls by 13 for each place, from 140 down to 62, so no two rows show the same number.
        r["total_content"] = 140 - i * 13;
        // The last row goes without the key altogether, so the picture has a "new" mark beside the
        // risen, fallen and unchanged ones.
        if (i == 6)
            r.erase("rank_change");
        else
            r["rank_change"] = changes[i];
        r["badges"] = i == 0 ? json(R"(["Top of the team","Always on time"])") : JsonValue::array();
        rows << r;
    }
    m_env->server.on("GET", "/leaderboard", TestReply::ok(board(rows)));
    JsonValue mine = rows.at(1);
    mine["badges"] = json(R"(["Always on time","Most reels"])");
    m_env->server.on("GET", "/performance/me", TestReply::ok(performance(mine)));
    RanksScreen *screen = open(admin ? RanksScreen::ProfileOpener([](qint64) {}) : RanksScreen::ProfileOpener(), size);
    // Waits for the seventh row, so that the whole board is in place before the picture is taken.
    QTRY_VERIFY(row(screen, 6));
    // The department names come with a reply of their own, possibly after the board. The picture
    // has to wait for the field, or it would vary from run to run.
    if (admin)
        QTRY_VERIFY(screen->departmentField());
    if (form == QLatin1String("sheet")) {
        row(screen, 0)->click();
        QTRY_VERIFY(sheetContent());
    }
    // Leaves time for layouts and for the opening of the sheet to settle before the window is
    // grabbed.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("ranks-") + form, size, dark));
}

// Supplies main() for the test program. The moc output is included after it because the class with
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestRanks)
#include "test_ranks.moc"
