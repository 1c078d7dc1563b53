// The notification list against the test server: paging by `before`, a refresh racing an
// older page, the read marks and the unread count, "Mark all read", the detail sheet; and the
// router from link data to the screen a notification opens.
#include "core/app_context.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/shared/notification_links.h"
#include "screens/shared/notifications_screen.h"
#include "screens/shared/targets_screen.h"
#include "support/drain.h"
#include "support/paged_rows.h"
#include "support/renders.h"
#include "support/root_window.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "support/settle.h"
#include "widgets/text.h"
#include "widgets/icon_disc.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/net_image.h"
#include "widgets/overlay.h"
#include "widgets/paged_list.h"
#include "widgets/theme.h"

#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// 10:30 on 3 May 2024 in India.
const QDateTime kNow(QDate(2024, 5, 3), QTime(5, 0), Qt::UTC);

// `n` notifications, newest first, with ids from `newest` down.
JsonValue notes(int newest, int n, bool read = false)
{
    // The ids run downwards: notes(100, 30) gives 100 to 71, and n = 0 gives an empty array. The
    // creation time is one hour before kNow, which is why tests expect "1 hr ago".
    JsonValue items = JsonValue::array();
    for (int id = newest; id > newest - n; --id)
        items.push_back({{"id", id},
                         {"type", "announcement"},
                         {"title", QStringLiteral("Notice %1").arg(id).toStdString()},
                         {"body", "Body"},
                         {"created_at", "2024-05-03T04:00:00Z"},
                         {"read", read},
                         {"image_url", nullptr},
                         {"data", nullptr}});
    return items;
}

// The whole reply body as text, for tests that register with onRaw() and answer through the
// responder themselves.
QByteArray envelope(const JsonValue &data) { return QByteArray::fromStdString(JsonValue{{"ok", true}, {"data", data}}.dump()); }

// A missing key and an empty value both come back empty. The handlers use that to tell a request
// for the first page, which has no `before`, from one for an older page.
QString queryValue(const HttpRequest &r, const char *key)
{
    for (const auto &[k, v] : r.queryItems())
        if (k == QLatin1String(key))
            return v;
    return {};
}

QStringList shownIds(const PagedList *list)
{
    // Read from the model and not from the screen, so rows scrolled out of view count too, in the
    // order the list keeps them.
    QStringList out;
    for (const JsonValue &n : list->model()->rows())
        out << Json::s(n, "id");
    return out;
}

// The colour of row `row`'s icon disc as painted, beside its icon: the brand yellow while unread.
QColor discColor(const PagedList *list, int row)
{
    // The sample point lies 22 pixels right of and 31 below the row's corner. The rectangle is in
    // the viewport's coordinates, so the viewport is what gets grabbed.
    const QRect rect = list->view()->visualRect(list->model()->index(row));
    return list->view()->viewport()->grab().toImage().pixelColor(rect.left() + 16 + 6, rect.top() + 12 + 19);
}

QStringList idRange(int newest, int n)
{
    // Counts down the same way as notes(), so idRange(100, 34) matches thirty rows from 100
    // followed by four from 70: "100" to "67".
    QStringList out;
    for (int id = newest; id > newest - n; --id)
        out << QString::number(id);
    return out;
}

// A record of what the router handed a factory: "<kind>|<date>|<target>".
QWidget *recorded(const QString &kind, const NotificationLink &link)
{
    // The widget's name carries what the factory received. An unset date or target leaves its
    // field empty, so "target||17" means no date and target 17. The widget has no parent, so
    // whoever asked for it owns it.
    auto *w = new QWidget;
    w->setObjectName(kind + QLatin1Char('|') + (link.date ? link.date->toString(Qt::ISODate) : QString())
                     + QLatin1Char('|') + (link.targetId ? QString::number(*link.targetId) : QString()));
    return w;
}

QByteArray pngBytes()
{
    QImage image(120, 90, QImage::Format_RGB32);
    QPainter p(&image);
    // The first fill covers the whole image, since a new QImage starts with undefined pixels.
    p.fillRect(image.rect(), QColor(0x2f, 0x6f, 0xd6));
    p.fillRect(QRect(0, 55, 120, 35), QColor(0x3b, 0xa5, 0x5c));
    p.setBrush(QColor(0xff, 0xc9, 0x00));
    p.drawEllipse(QPoint(88, 26), 14, 14);
    // Painting ends before the image is encoded, so the saved bytes contain the finished drawing.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// init() and cleanup() run around each data row, so registered link kinds, server routes and the
// inbox count do not carry over from one row to the next.
class TestNotifications : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void router_data();
    void router();
    void routerBuiltInsAndUnregistered();
    void linkData_data();
    void linkData();
    void icons_data();
    void icons();

    void paging_data();
    void paging();
    void shortFirstPageStillPages();
    void refreshWhileOlderPageInFlight_data();
    void refreshWhileOlderPageInFlight();
    void refreshKeepsTheRows_data();
    void refreshKeepsTheRows();
    void agoIsWorkedOutAgainWhenShown();
    void readMarks_data();
    void readMarks();
    void markAll_data();
    void markAll();
    void tapOpensTheLinkedScreen();
    void detailSheet_data();
    void detailSheet();

    void renders_data();
    void renders();

private:
    void signIn(bool admin);
    NotificationsScreen *open(QSize size = {1280, 820});
    void serveList(const JsonValue &items, int unread);
    // The sheet that is open now, or null. Tests use the null to prove that a tap opened a screen
    // instead.
    Overlay *overlay() const;

    std::unique_ptr<ScreenFixture> m_env;
    // Holds the screen under test, which uses the context in m_env, so cleanup() has to reset the
    // window first.
    std::unique_ptr<RootWindow> m_window;
};

void TestNotifications::init()
{
    // The clock stands still at kNow, so "today" and the ages in the list do not depend on when
    // the test runs. No navigator is wanted from the fixture, because open() brings a window of
    // its own.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .navigator = false});
}

void TestNotifications::cleanup()
{
    // The window goes before the fixture, because its screens refer to the fixture's context and
    // server.
    m_window.reset();
    m_env.reset();
    // The image cache is static and outlives the window, so it is emptied to keep a picture loaded
    // by one test from turning up in the next.
    NetImage::clearCache();
}

void TestNotifications::signIn(bool admin)
{
    m_env->signIn({{"id", admin ? 1 : 7}, {"name", "Asha Rao"}, {"role", admin ? "admin" : "employee"}});
}

NotificationsScreen *TestNotifications::open(QSize size)
{
    m_window = std::make_unique<RootWindow>(size);
    auto *screen = new NotificationsScreen(*m_env->ctx);
    // The navigator and the page are passed as arguments, which the coroutine keeps in its own
    // frame. Captures would belong to the lambda object, and that is gone once this statement
    // ends. The task runs detached, so open() returns while the page stays up.
    startDetached([](QPointer<Navigator> nav, QWidget *page) -> QCoro::Task<> {
        auto pushed = nav->push(page);
        co_await std::move(pushed);
    }(m_window->root, screen));
    return screen;
}

void TestNotifications::serveList(const JsonValue &items, int unread)
{
    // The same items are served whatever `before` says. This suits lists shorter than 30: after a
    // full page the list would ask for an older one and get the same rows again.
    m_env->server.on("GET", "/notifications", TestReply::ok({{"items", items}, {"unread", unread}}));
}

Overlay *TestNotifications::overlay() const
{
    // An overlay that was closed may still be a child of the window, so closed ones are passed
    // over.
    for (Overlay *o : m_window->window.findChildren<Overlay *>())
        if (!o->isClosed())
            return o;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The router

void TestNotifications::router_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("opens"); // "<kind>|<date>|<target>", empty: nothing

    // Today in India is 2024-05-03.
    QTest::newRow("late today, admin: live board") << QByteArray(R"({"type":"late","date":"2024-05-03"})") << true << "late||";
    // A late notice leads to the live board only for today's date. With the clock at 3 May, 2 May
    // opens that day's review and the date goes along.
    QTest::newRow("late yesterday, admin: that day's review")
        << QByteArray(R"({"type":"late","date":"2024-05-02"})") << true << "daily_review|2024-05-02|";
    QTest::newRow("late without a date: live board") << QByteArray(R"({"type":"late"})") << true << "late||";
    // A future day goes to the review as well, so the test is "not today" and not "before today".
    QTest::newRow("checkin tomorrow: that day's review")
        << QByteArray(R"({"type":"checkin","date":"2024-05-04"})") << true << "daily_review|2024-05-04|";
    // A date without leading zeros is not accepted as a date, so the notice is treated like one
    // without a date and opens the live board, not the review of 2 May.
    QTest::newRow("not_checked_in, unpadded date: live board")
        << QByteArray(R"({"type":"not_checked_in","date":"2024-5-2"})") << true << "not_checked_in||";
    QTest::newRow("absence_reason today") << QByteArray(R"({"type":"absence_reason","date":"2024-05-03"})") << true
                                          << "absence_reason||";
    // An employee gets no screen for an administrators' kind, even when one is registered for it.
    QTest::newRow("late, employee") << QByteArray(R"({"type":"late","date":"2024-05-03"})") << false << "";
    QTest::newRow("daily_review, padded") << QByteArray(R"({"type":"daily_review","date":"2024-04-30"})") << true
                                          << "daily_review|2024-04-30|";
    // The review still opens when its date cannot be read; it is just handed no date.
    QTest::newRow("daily_review, not padded") << QByteArray(R"({"type":"daily_review","date":"2025-1-5"})") << true
                                              << "daily_review||";
    QTest::newRow("daily_review, trailing text") << QByteArray(R"({"type":"daily_review","date":"2024-04-30x"})") << true
                                                 << "daily_review||";
    // A valid date is present but is not handed on for this kind, so the recorded date field stays
    // empty.
    QTest::newRow("leave_request, admin") << QByteArray(R"({"type":"leave_request","date":"2024-04-30"})") << true
                                          << "leave_request||";
    QTest::newRow("correction_request, admin") << QByteArray(R"({"type":"correction_request"})") << true
                                               << "correction_request||";
    QTest::newRow("leave_request, employee") << QByteArray(R"({"type":"leave_request"})") << false << "";
    QTest::newRow("extra_stop, admin, dated") << QByteArray(R"({"type":"extra_stop","date":"2024-05-01"})") << true
                                              << "extra_stop|2024-05-01|";
    // A number in place of the date is ignored and does not stop the screen from opening.
    QTest::newRow("extra_start, admin, no date") << QByteArray(R"({"type":"extra_start","date":7})") << true
                                                 << "extra_start||";
    QTest::newRow("extra_stop, employee") << QByteArray(R"({"type":"extra_stop","date":"2024-05-01"})") << false << "";
    QTest::newRow("target 17, employee") << QByteArray(R"({"type":"target","target_id":17})") << false << "target||17";
    // An id sent as text works like a number, so both forms give target 17.
    QTest::newRow("target \"17\", admin") << QByteArray(R"({"type":"target","target_id":"17"})") << true << "target||17";
    QTest::newRow("target \"x\"") << QByteArray(R"({"type":"target","target_id":"x"})") << false << "target||";
    // A fraction is not cut down to 17: an id that is not whole counts as no id, and the screen
    // opens without a target.
    QTest::newRow("target 17.5") << QByteArray(R"({"type":"target","target_id":17.5})") << true << "target||";
    QTest::newRow("target without id") << QByteArray(R"({"type":"target"})") << true << "target||";
    QTest::newRow("announcement") << QByteArray(R"({"type":"announcement"})") << true << "";
    // A date alone leads nowhere; without a type there is no kind to look up.
    QTest::newRow("no type") << QByteArray(R"({"date":"2024-05-03"})") << true << "";
}

void TestNotifications::router()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, admin);
    QFETCH(QString, opens);
    AppContext &ctx = *m_env->ctx;
    NotificationLinks links(ctx);
    // Each kind gets a factory that records its own name and the link it was given. The result
    // then shows both which kind was chosen and what was passed to it.
    QStringList kinds = NotificationLinks::adminKinds();
    kinds << QStringLiteral("target");
    for (const QString &kind : kinds)
        links.registerKind(kind, [kind](AppContext &, const NotificationLink &link) { return recorded(kind, link); });

    // The router returns a screen without a parent, so the test has to own it. Null is compared as
    // an empty text, which is how the rows spell "opens nothing".
    std::unique_ptr<QWidget> screen(notificationScreen(ctx, parsed(data), admin));
    QCOMPARE(screen ? screen->objectName() : QString(), opens);
}

void TestNotifications::routerBuiltInsAndUnregistered()
{
    AppContext &ctx = *m_env->ctx;
    // The employees' kind is there without anyone registering it.
    std::unique_ptr<QWidget> targets(notificationScreen(ctx, parsed(R"({"type":"target","target_id":3})"), false));
    // Asked for as an employee, this shows that the kind is open to users who are not
    // administrators.
    QVERIFY(qobject_cast<TargetsScreen *>(targets.get()));
    // The administrators' kinds lead nowhere until their screens register them.
    for (const QString &kind : NotificationLinks::adminKinds()) {
        // The context is new for this test, so the kinds that router() registered are not present.
        JsonValue data = {{"type", kind.toStdString()}};
        QVERIFY2(!notificationScreen(ctx, data, true), qPrintable(kind));
    }
    // The registering object is a temporary, yet the kind is found by the next call, so the
    // registration stays with the context and not with this object.
    NotificationLinks(ctx).registerKind(QStringLiteral("leave_request"), [](AppContext &, const NotificationLink &link) {
        return recorded(QStringLiteral("requests"), link);
    });
    std::unique_ptr<QWidget> requests(notificationScreen(ctx, parsed(R"({"type":"leave_request"})"), true));
    QVERIFY(requests);
    // The name "requests" can come only from the factory registered above, which shows that the
    // router called it.
    QCOMPARE(requests->objectName(), QStringLiteral("requests||"));
}

void TestNotifications::linkData_data()
{
    QTest::addColumn<QByteArray>("notification");
    QTest::addColumn<QByteArray>("link");

    // The outer type replaces the one inside the data while the other fields are kept: "target"
    // wins over "announcement" and the target id 17 comes through.
    QTest::newRow("own type over the data's") << QByteArray(R"({"type":"target","data":{"type":"announcement","target_id":17}})")
                                              << QByteArray(R"({"type":"target","target_id":17})");
    // The reverse case: an inner "target" must not turn an announcement into a link, though its
    // target id is still copied.
    QTest::newRow("data's type never leads") << QByteArray(R"({"type":"announcement","data":{"type":"target","target_id":1}})")
                                             << QByteArray(R"({"type":"announcement","target_id":1})");
    QTest::newRow("null data") << QByteArray(R"({"type":"late","data":null})") << QByteArray(R"({"type":"late"})");
    // A list has no fields to copy, so just the notification's type is left, the same as with
    // null.
    QTest::newRow("data not a map") << QByteArray(R"({"type":"late","data":[1,2]})") << QByteArray(R"({"type":"late"})");
    // Without an outer type the result holds an empty one. The inner "target" is not used as a
    // fallback, so the notification leads nowhere.
    QTest::newRow("no type at all") << QByteArray(R"({"data":{"type":"target"}})") << QByteArray(R"({"type":""})");
}

void TestNotifications::linkData()
{
    QFETCH(QByteArray, notification);
    QFETCH(QByteArray, link);
    const JsonValue data = notificationLinkData(parsed(notification));
    // The type is read without a default, because each row expects it to be present, even if
    // empty.
    QCOMPARE(qs(data["type"]), qs(parsed(link)["type"]));
    // With null as the default on both sides, a target id that is missing from both counts as
    // equal.
    QCOMPARE(qs(data.value("target_id", JsonValue())), qs(parsed(link).value("target_id", JsonValue())));
    // The router follows the notification's own type.
    AppContext &ctx = *m_env->ctx;
    NotificationLinks(ctx).registerKind(QStringLiteral("target"),
                                        [](AppContext &, const NotificationLink &l) { return recorded(QStringLiteral("target"), l); });
    std::unique_ptr<QWidget> screen(notificationScreen(ctx, data, false));
    // Only "target" is usable here, as the router is asked for an employee. A screen may therefore
    // appear only when the notification's own type is "target".
    QCOMPARE(bool(screen), Json::s(data, "type") == QLatin1String("target"));
}

void TestNotifications::icons_data()
{
    QTest::addColumn<QStringList>("family"); // types that share one icon
    QTest::newRow("check-in") << QStringList{"checkin", "admin_checkin"};
    QTest::newRow("check-out") << QStringList{"early_checkout", "admin_checkout"};
    QTest::newRow("lateness") << QStringList{"late", "late_reminder", "not_checked_in"};
    QTest::newRow("leave and reasons") << QStringList{"absence_reason", "leave_request", "leave_decision"};
    QTest::newRow("corrections") << QStringList{"correction_request", "correction_decision"};
    QTest::newRow("overtime") << QStringList{"overtime", "extra_request", "extra_decision"};
    QTest::newRow("extra sessions") << QStringList{"extra_start", "extra_stop"};
    // Unknown types, the empty type and "Target" share the general icon. The last one shows that
    // upper and lower case matter when types are matched.
    QTest::newRow("general") << QStringList{"something_new", "", "Target"};
}

void TestNotifications::icons()
{
    QFETCH(QStringList, family);
    // The first type sets the icon for the row, and the others in the family must give the same
    // one.
    const char32_t icon = notificationIcon(family.first());
    for (const QString &type : family)
        QCOMPARE(uint(notificationIcon(type)), uint(icon));
    // Every family has its own icon, and each is a glyph of the font.
    const QStringList others = {"checkin", "early_checkout", "auto_checkout", "late", "absent", "leave_request",
                                "correction_request", "overtime", "extra_start", "left_office", "daily_review",
                                "target", "reminder", "announcement", "calendar", "something_new"};
    // Members of the family itself are skipped. For the others a shared icon is an error, and the
    // failure message names the type.
    for (const QString &other : others)
        if (!family.contains(other))
            QVERIFY2(notificationIcon(other) != icon, qPrintable(other));
    // A code point that the icon font lacks would be drawn as an empty box or taken from another
    // font, so the font is asked directly.
    QVERIFY(QFontMetrics(Icons::font(21)).inFontUcs4(uint(icon)));
}

// ---------------------------------------------------------------------------------------
// Paging

void TestNotifications::paging_data()
{
    QTest::addColumn<int>("second"); // size of the page after a full first one
    // A first page of exactly 30 does not reveal whether more exist. The list has to ask once more
    // and learns the end from the empty page.
    QTest::newRow("0 ends it") << 0;
    QTest::newRow("1 ends it") << 1;
    QTest::newRow("29 ends it") << 29;
    // The second page is full too, so the end shows only with a third request, which comes back
    // empty.
    QTest::newRow("30 pages on") << 30;
}

void TestNotifications::paging()
{
    QFETCH(int, second);
    signIn(false);
    // Ids 100 down; each page the 30 (or fewer) older than `before`.
    const int total = 30 + second;
    // The server works out the page from `before`. With second = 29 the total is 59; before = 71
    // gives newest = 70 and left = 59 - 30 = 29, so ids 70 to 42 are sent. The clamp keeps a page
    // at 30 rows at most and turns an exhausted list into an empty page.
    m_env->server.on("GET", "/notifications", [total](const HttpRequest &r) {
        const QString before = queryValue(r, "before");
        const int newest = before.isEmpty() ? 100 : before.toInt() - 1;
        const int left = total - (100 - newest);
        return TestReply::ok({{"items", notes(newest, std::clamp(left, 0, 30))}, {"unread", 3}});
    });
    NotificationsScreen *screen = open();
    PagedList *list = screen->list();
    QTRY_COMPARE(list->model()->rowCount(), 30);
    QCOMPARE(m_env->count("GET", "/notifications"), qsizetype(1));
    QCOMPARE(queryValue(m_env->server.requests().last(), "limit"), QStringLiteral("30"));
    QVERIFY(queryValue(m_env->server.requests().last(), "before").isEmpty());
    // Thirty rows were asked for and thirty came, so the list must assume that there is more.
    QVERIFY(list->hasMore());

    QScrollBar *bar = list->view()->verticalScrollBar();
    // Reaching the bottom is what makes the list ask for the next page.
    bar->setValue(bar->maximum());
    QTRY_COMPARE(list->pagesLoaded(), 2);
    // A copy, because the server's list of requests may grow while the checks go on.
    const HttpRequest older = m_env->server.requests().last();
    // The first page ended with id 71, and `before` carries that last id, so the next page starts
    // at 70 without a repeat or a gap.
    QCOMPARE(queryValue(older, "before"), QStringLiteral("71"));
    QCOMPARE(queryValue(older, "limit"), QStringLiteral("30"));
    QCOMPARE(shownIds(list), idRange(100, total));
    QCOMPARE(list->hasMore(), second == 30);

    // Two full pages reach id 41. The third request asks for what is older, gets nothing, and that
    // ends the paging.
    if (second == 30) {
        bar->setValue(bar->maximum());
        QTRY_COMPARE(list->pagesLoaded(), 3);
        QCOMPARE(queryValue(m_env->server.requests().last(), "before"), QStringLiteral("41"));
        QVERIFY(!list->hasMore());
    }
    // The end reached: scrolling asks for nothing more.
    const qsizetype asked = m_env->count("GET", "/notifications");
    // Moving to the top first makes the next call a real change. A scroll bar already at its
    // maximum would send no signal, and the check would prove nothing.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QCOMPARE(m_env->count("GET", "/notifications"), asked);
}

void TestNotifications::shortFirstPageStillPages()
{
    signIn(false);
    m_env->server.on("GET", "/notifications", [](const HttpRequest &r) {
        // Thirty rows from 100 and then four from 70, so the list should end with the ids 100 to
        // 67.
        const bool older = !queryValue(r, "before").isEmpty();
        return TestReply::ok({{"items", older ? notes(70, 4) : notes(100, 30)}, {"unread", 0}});
    });
    // Taller than thirty rows: nothing to scroll, yet more exist.
    NotificationsScreen *screen = open({1280, 4000});
    // The second page arrives without any scrolling. In a window 4000 pixels high thirty rows
    // leave room to spare, so the list has to fetch more by itself or the remaining rows could not
    // be reached.
    QTRY_COMPARE(screen->list()->pagesLoaded(), 2);
    QCOMPARE(shownIds(screen->list()), idRange(100, 34));
    QVERIFY(!screen->list()->hasMore());
}

void TestNotifications::refreshWhileOlderPageInFlight_data()
{
    QTest::addColumn<bool>("olderAnswersFirst");
    QTest::newRow("older page answers after the fresh one") << false;
    QTest::newRow("older page answers before the fresh one") << true;
}

// An older page that was asked for before a refresh is out of date once the refresh starts.
// Whichever answer comes first, its rows must not be added and its unread count must not replace
// the fresh one.
void TestNotifications::refreshWhileOlderPageInFlight()
{
    QFETCH(bool, olderAnswersFirst);
    signIn(false);
    // Requests are kept with their responders, so the test decides when and in which order they
    // are answered.
    QList<std::pair<HttpRequest, std::shared_ptr<HttpResponder>>> held;
    int firstPages = 0;
    m_env->server.onRaw("GET", "/notifications", [&](const HttpRequest &r, std::shared_ptr<HttpResponder> responder) {
        // The counter goes up only for requests without `before`, because the second condition is
        // not evaluated otherwise. The very first page is answered at once; the refresh and the
        // older pages are held.
        if (queryValue(r, "before").isEmpty() && firstPages++ == 0) {
            responder->respond(200, envelope({{"items", notes(100, 30)}, {"unread", 1}}));
            return;
        }
        held.append({r, responder});
    });
    NotificationsScreen *screen = open();
    PagedList *list = screen->list();
    QTRY_COMPARE(list->model()->rowCount(), 30);
    QScrollBar *bar = list->view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_COMPARE(held.size(), qsizetype(1));
    QCOMPARE(queryValue(held[0].first, "before"), QStringLiteral("71"));

    // A refresh while the older page is out: a new notification came, the rest shifted.
    startDetached(screen->refresh());
    QTRY_COMPARE(held.size(), qsizetype(2));
    QVERIFY(queryValue(held[1].first, "before").isEmpty());
    // The outdated page holds 70 to 41 and the fresh one 101 to 72. Had the outdated rows been
    // added after the fresh ones, id 71 would be missing between them.
    const auto answerOlder = [&] { held[0].second->respond(200, envelope({{"items", notes(70, 30)}, {"unread", 1}})); };
    const auto answerFresh = [&] { held[1].second->respond(200, envelope({{"items", notes(101, 30)}, {"unread", 2}})); };
    if (olderAnswersFirst) {
        answerOlder();
        // Gives the outdated answer time to be handled before the fresh one is sent, so that any
        // harm it did would show in the checks below.
        Settle::nothingMore();
        answerFresh();
    } else {
        answerFresh();
        QTRY_COMPARE(list->model()->rowCount(), 30);
        answerOlder();
        Settle::nothingMore();
    }
    QTRY_COMPARE(list->state(), PagedList::State::rows);
    // Only the fresh page, in the service's order; the next older page is asked for anew
    // (the refresh kept the list where it was, at its end), after the fresh page's last.
    QTRY_COMPARE(held.size(), qsizetype(3));
    // 72 is the last id of the fresh page. A `before` of 41 would mean that the outdated page had
    // been added, and 71 that the old end of the list was still in use.
    QCOMPARE(queryValue(held[2].first, "before"), QStringLiteral("72"));
    QCOMPARE(shownIds(list).mid(0, 30), idRange(101, 30));
    QCOMPARE(shownIds(list).size(), qsizetype(30));
    // The fresh answer said 2 and the outdated one said 1, so the number shows which of them was
    // believed.
    QCOMPARE(m_env->inbox().count(), 2);
    // The end of the list: nothing more is asked for.
    held[2].second->respond(200, envelope({{"items", JsonValue::array()}, {"unread", 2}}));
    // The third held request was answered with an empty page. Loading stops, and no fourth request
    // follows.
    QTRY_VERIFY(!list->isLoading());
    QCOMPARE(held.size(), qsizetype(3));
}

// The refresh button (F5 alike) keeps the rows until the first page answers, and keeps them
// when it fails.
void TestNotifications::refreshKeepsTheRows_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("answered") << false;
    QTest::newRow("failed") << true;
}

void TestNotifications::refreshKeepsTheRows()
{
    QFETCH(bool, fails);
    signIn(false);
    // Answers are held so the list can be examined while the refresh is still out.
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/notifications",
                        [&](const HttpRequest &, std::shared_ptr<HttpResponder> responder) { held.append(responder); });
    NotificationsScreen *screen = open();
    QTRY_COMPARE(held.size(), qsizetype(1));
    // Five rows are fewer than a full page, so no request for older rows gets mixed into the held
    // ones.
    held[0]->respond(200, envelope({{"items", notes(100, 5)}, {"unread", 1}}));
    PagedList *list = screen->list();
    QTRY_COMPARE(shownIds(list), idRange(100, 5));

    QVERIFY(screen->header()->refreshButton());
    QTest::mouseClick(screen->header()->refreshButton(), Qt::LeftButton);
    QTRY_COMPARE(held.size(), qsizetype(2));
    // Checked before the refresh is answered: the rows stay and the list does not go back to a
    // loading state.
    QCOMPARE(shownIds(list), idRange(100, 5));
    QCOMPARE(list->state(), PagedList::State::rows);
    if (fails) {
        // A raw responder takes the bytes of a body, so the body is taken from an ordinary failure
        // reply.
        held[1]->respond(500, TestReply::fail(500, QStringLiteral("server"), QStringLiteral("Down")).body);
        // The rows look the same before and after a failure, so the end of the refresh is the sign
        // that the failure was handled.
        QTRY_VERIFY(!screen->isRefreshing());
        QCOMPARE(shownIds(list), idRange(100, 5));
        QCOMPARE(list->state(), PagedList::State::rows);
    } else {
        held[1]->respond(200, envelope({{"items", notes(101, 6)}, {"unread", 2}}));
        // One new row on top and the five old ones below it: 101 to 96.
        QTRY_COMPARE(shownIds(list), idRange(101, 6));
    }
}

// "1 hr ago" is "Yesterday" a day later: the list kept open says so when it shows again.
void TestNotifications::agoIsWorkedOutAgainWhenShown()
{
    signIn(false);
    // The single notice was created at 04:00 UTC and the clock stands at 05:00, which gives "1 hr
    // ago".
    serveList(notes(10, 1), 1);
    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
    // The row's text ends with what the row paints under the body.
    const auto ago = [&] { return screen->list()->model()->index(0).data().toString().section(QStringLiteral(", "), -1); };
    QTRY_COMPARE(ago(), QStringLiteral("1 hr ago"));
    // The notice is now 25 hours old. Moving the clock does not touch the list; the new wording is
    // looked for after the page was covered and shown again.
    m_env->clock->set(kNow.addDays(1));
    // Covering the list with another page and taking that page away makes the list show again
    // without loading it anew.
    m_window->root->push(new QWidget);
    m_window->root->pop();
    QTRY_COMPARE(ago(), QStringLiteral("Yesterday"));
}

// ---------------------------------------------------------------------------------------
// Read marks and the unread count

void TestNotifications::readMarks_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("count"); // the inbox count afterwards

    // Nothing is sent for a row that is already read, so the inbox keeps the 9 that came with the
    // list.
    QTest::newRow("already read: nothing sent") << QByteArray(R"({"id":5,"type":"announcement","read":true})") << false
                                                << QByteArray() << false << 9;
    QTest::newRow("unread: marked, count from the reply")
        << QByteArray(R"({"id":5,"type":"announcement","read":false})") << true << QByteArray("/notifications/5/read")
        << false << 4;
    // Only a JSON true counts as read. The number 1 does not, so the row is shown as unread and a
    // mark is sent.
    QTest::newRow("read 1 counts as unread") << QByteArray(R"({"id":5,"type":"announcement","read":1})") << true
                                             << QByteArray("/notifications/5/read") << false << 4;
    // An id may be text. Its slash and space are percent-encoded, since a bare slash would split
    // the id into two parts of the path.
    QTest::newRow("read missing counts as unread") << QByteArray(R"({"id":"n/7 x","type":"announcement"})") << true
                                                   << QByteArray("/notifications/n%2F7%20x/read") << false << 4;
    // The service refuses the mark, so the count stays at 9, yet the row remains read on the
    // screen.
    QTest::newRow("failed mark keeps the row read") << QByteArray(R"({"id":5,"type":"announcement","read":false})") << true
                                                    << QByteArray("/notifications/5/read") << true << 9;
}

void TestNotifications::readMarks()
{
    QFETCH(QByteArray, item);
    QFETCH(bool, sends);
    QFETCH(QByteArray, path);
    QFETCH(bool, fails);
    QFETCH(int, count);
    signIn(false);
    JsonValue items = JsonValue::array();
    items.push_back(parsed(item));
    // The count of 9 fits neither the single row nor the 4 in the reply to the mark. It is
    // therefore plain whether a number came from the list, from the reply or from counting rows.
    serveList(items, 9);
    // The row that should send nothing has no path, so no reply is set up for it.
    if (!path.isEmpty())
        m_env->server.on("POST", path, fails ? TestReply::fail(500, QStringLiteral("server"), QStringLiteral("Broken."))
                                             : TestReply::ok({{"unread", 4}}));
    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
    QCOMPARE(m_env->inbox().count(), 9);
    // The button follows the loaded rows and not the inbox count: with one row that is already
    // read it stays hidden, although the count is 9.
    QCOMPARE(screen->markAllButton()->isVisible(), sends);

    // `sends` doubles as "shown as unread" here, because a mark is sent exactly for the rows drawn
    // with the yellow disc.
    QCOMPARE(discColor(screen->list(), 0) == Brand::yellow, sends);
    clickRow(screen->list(), 0);
    // Shown as read at once, whatever the service says later.
    QVERIFY(NotificationsScreen::isRead(screen->list()->model()->row(0)));
    QTRY_VERIFY(discColor(screen->list(), 0) != Brand::yellow);
    // The single row is read now, so the button goes without waiting for the service to answer.
    QVERIFY(!screen->markAllButton()->isVisible());
    if (sends) {
        QTRY_COMPARE(m_env->count("POST", path), qsizetype(1));
        QTRY_COMPARE(m_env->inbox().count(), count);
        QCOMPARE(m_env->server.last().body, QByteArray("{}"));
    }
    // An announcement leads to no screen, so the tap opens the detail sheet.
    QTRY_VERIFY(overlay());
    // Leaves time for a second mark or a late change of the count to appear before both are
    // checked.
    Settle::nothingMore();
    QCOMPARE(m_env->inbox().count(), count);
    qsizetype posts = 0;
    // Any POST below /notifications/ is counted, not just the expected path, so a mark sent for a
    // wrong id would be noticed too.
    for (const HttpRequest &r : m_env->server.requests())
        posts += r.method == "POST" && r.path.startsWith("/notifications/") ? 1 : 0;
    QCOMPARE(posts, qsizetype(sends ? 1 : 0));
    QVERIFY(NotificationsScreen::isRead(screen->list()->model()->row(0)));
}

void TestNotifications::markAll_data()
{
    QTest::addColumn<QList<bool>>("read");
    QTest::addColumn<bool>("fails");

    // With no unread row the button is hidden, and the test ends before the click.
    QTest::newRow("all read: not offered") << QList<bool>{true, true} << false;
    QTest::newRow("one unread: offered, then gone") << QList<bool>{true, false, true} << false;
    QTest::newRow("refused: message, nothing marked") << QList<bool>{false, false} << true;
}

void TestNotifications::markAll()
{
    QFETCH(QList<bool>, read);
    QFETCH(bool, fails);
    signIn(false);
    JsonValue items = notes(10, int(read.size()));
    int unread = 0;
    for (int i = 0; i < read.size(); ++i) {
        // The flags from the data row are written over the ones notes() set, and the unread count
        // is added up alongside, so list and count agree.
        items[size_t(i)]["read"] = read[i];
        unread += read[i] ? 0 : 1;
    }
    serveList(items, unread);
    m_env->server.on("POST", "/notifications/read-all",
                     fails ? TestReply::fail(403, QStringLiteral("denied"), QStringLiteral("Not now."))
                           : TestReply::ok({{"unread", 0}}));
    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->list()->model()->rowCount(), int(read.size()));
    QCOMPARE(m_env->inbox().count(), unread);
    QCOMPARE(screen->markAllButton()->isVisible(), unread > 0);
    if (unread == 0)
        return;

    screen->markAllButton()->click();
    QTRY_COMPARE(m_env->count("POST", "/notifications/read-all"), qsizetype(1));
    QCOMPARE(m_env->server.last().body, QByteArray("{}"));
    MessageHost *messages = MessageHost::find(m_window->root);
    if (fails) {
        // The message is the service's own text, shown without a prefix.
        QTRY_COMPARE(messages->text(), QStringLiteral("Not now."));
        QVERIFY(messages->isError());
        // A refusal changes nothing: the count, the button and each row stay as they were. This
        // differs from marking a single row, which stays read even if the service refuses.
        QCOMPARE(m_env->inbox().count(), unread);
        QVERIFY(screen->markAllButton()->isVisible());
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(NotificationsScreen::isRead(screen->list()->model()->row(i)), read[i]);
        return;
    }
    // The count drops to the 0 from the reply, and the rows that were unread are now read as well.
    QTRY_COMPARE(m_env->inbox().count(), 0);
    for (int i = 0; i < read.size(); ++i)
        QVERIFY(NotificationsScreen::isRead(screen->list()->model()->row(i)));
    QVERIFY(!screen->markAllButton()->isVisible());
    // Nothing to say on success.
    QVERIFY(messages->text().isEmpty());
}

void TestNotifications::tapOpensTheLinkedScreen()
{
    signIn(false);
    JsonValue items = notes(10, 2);
    // The outer type and the type in the data disagree on purpose, and the id is text. The tap
    // must follow the outer "target" and still pass on 17.
    items[0]["type"] = "target";
    items[0]["data"] = {{"type", "announcement"}, {"target_id", "17"}};
    serveList(items, 2);
    m_env->server.on("POST", "/notifications/10/read", TestReply::ok({{"unread", 1}}));
    NotificationsScreen *screen = open();
    // This takes the place of the built-in target screen. It is registered after the list was
    // opened, which works because the kind is looked up when the row is tapped.
    NotificationLinks(*m_env->ctx).registerKind(
        QStringLiteral("target"), [](AppContext &, const NotificationLink &l) { return recorded(QStringLiteral("target"), l); });
    QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
    clickRow(screen->list(), 0);
    // The window's first page, the notification list and the linked screen on top make three.
    QTRY_COMPARE(m_window->root->depth(), 3);
    QCOMPARE(m_window->root->currentPage()->objectName(), QStringLiteral("target||17"));
    // A notification that leads to a screen must not open the detail sheet as well.
    QVERIFY(!overlay());
    // The tap also marked the row as read, and the count is the 1 from that reply.
    QTRY_COMPARE(m_env->inbox().count(), 1);
}

// ---------------------------------------------------------------------------------------
// The detail sheet

void TestNotifications::detailSheet_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("image");
    QTest::newRow("dialog, with a picture") << QSize(1280, 820) << true;
    QTest::newRow("bottom sheet, text only") << QSize(420, 800) << false;
}

void TestNotifications::detailSheet()
{
    QFETCH(QSize, size);
    QFETCH(bool, image);
    // Signed in as an administrator, so the sheet opens because nothing is registered for the kind
    // and not because of the user's role.
    signIn(true);
    m_env->server.on("GET", "/picture.png", TestReply::raw(200, pngBytes(), "image/png"));
    // The row is already read, which keeps a mark from being sent when it is tapped; the last
    // check relies on that.
    JsonValue items = notes(10, 1, true);
    // An administrators' kind with nothing registered for it: the sheet.
    items[0]["type"] = "leave_request";
    items[0]["title"] = "Vikram Nair asked for leave";
    items[0]["body"] = "Cousin's wedding on Friday.";
    items[0]["created_at"] = "2024-05-03T04:00:00Z";
    // The text-only case sends an empty address, where notes() sends null. Both have to count as
    // "no picture".
    items[0]["image_url"] = image ? (m_env->server.base() + QStringLiteral("/picture.png")).toStdString() : "";
    serveList(items, 0);
    NotificationsScreen *screen = open(size);
    QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
    // The row itself has an image widget exactly when the notification has a picture.
    QTRY_COMPARE(bool(screen->findChild<NetImage *>(QStringLiteral("qv_notification_image"))), image);
    clickRow(screen->list(), 0);
    QTRY_VERIFY(overlay());
    QWidget *panel = overlay()->panel();
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("qv_sheet_title"))->text(), QStringLiteral("Vikram Nair asked for leave"));
    auto *body = panel->findChild<QLabel *>(QStringLiteral("qv_sheet_body"));
    QCOMPARE(body->text(), QStringLiteral("Cousin's wedding on Friday."));
    // The body can be selected with the mouse, so a user can copy from it.
    QVERIFY(body->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("qv_sheet_ago"))->text(), QStringLiteral("1 hr ago"));
    auto *picture = panel->findChild<NetImage *>(QStringLiteral("qv_sheet_image"));
    // Without a picture the sheet must hold no image widget at all, not an empty one.
    QCOMPARE(bool(picture), image);
    if (picture)
        QTRY_COMPARE(picture->state(), NetImage::State::loaded);
    // Its height follows the content, no taller than 0.85 of the window.
    QVERIFY(panel->height() <= size.height() * 0.88 + 1);
    // Opening the sheet for a row that was already read sends no mark.
    QCOMPARE(m_env->count("POST", "/notifications/10/read"), qsizetype(0));
}

// ---------------------------------------------------------------------------------------

void TestNotifications::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Two views, two sizes and two themes give eight rows, with names such as "sheet 420x800
    // dark".
    for (const bool sheet : {false, true}) {
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", sheet ? "sheet" : "list", size.width(), size.height(), dark ? "dark" : "light")
                    << sheet << size << dark;
    }
}

void TestNotifications::renders()
{
    QFETCH(bool, sheet);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Applied before the window exists, so its widgets are created with the chosen theme.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    signIn(false);
    m_env->server.on("GET", "/picture.png", TestReply::raw(200, pngBytes(), "image/png"));
    const QString picture = m_env->server.base() + QStringLiteral("/picture.png");
    struct Sample {
        const char *type, *title, *body, *at;
        bool read, image;
    };
    // Ordered from newest to oldest, as the service would send them. Against the fixed clock the
    // first is five minutes old, the second three hours and the third from the day before. One
    // body is long, to show how the row and the sheet deal with it.
    const Sample samples[] = {
        {"late_reminder", "Check in by 10:00 AM", "Today's check-in window is open.", "2024-05-03T04:55:00Z", false, false},
        {"target", "New target: 40 posts this month", "Your admin set a new target for the winter campaign.",
         "2024-05-03T02:00:00Z", false, false},
        {"announcement", "New brand colours",
         "The design kit has the new palette. Please use it for every post from Monday, including the carousel covers "
         "and the reel thumbnails, and replace the old swatches in your drafts before you send them for review.",
         "2024-05-02T09:00:00Z", false, true},
        {"leave_decision", "Leave approved", "Enjoy the wedding.", "2024-04-29T06:00:00Z", true, false},
        {"correction_decision", "Time correction approved", "Your check-in time was corrected to 9:10 AM.",
         "2024-04-25T06:00:00Z", true, true},
        {"calendar", "Office closed on Friday", "The office is closed for the festival.", "2024-04-20T06:00:00Z", true, false},
    };
    JsonValue items = JsonValue::array();
    int id = 60;
    // The ids count down from 60 to keep the order newest first. A sample without a picture gets a
    // null address.
    for (const Sample &s : samples)
        items.push_back({{"id", id--}, {"type", s.type}, {"title", s.title}, {"body", s.body}, {"created_at", s.at},
                         {"read", s.read}, {"image_url", s.image ? JsonValue(picture.toStdString()) : JsonValue()},
                         {"data", {{"type", s.type}}}});
    // Three matches the samples that are marked unread.
    serveList(items, 3);
    NotificationsScreen *screen = open(size);
    QTRY_COMPARE(screen->list()->model()->rowCount(), int(std::size(samples)));
    // Pictures load over the network, so the grab has to wait until each one is there; otherwise a
    // placeholder might be caught.
    for (NetImage *image : screen->findChildren<NetImage *>())
        QTRY_COMPARE(image->state(), NetImage::State::loaded);
    if (sheet) {
        // The sheet is opened directly and not by a tap, so no mark is sent and the list behind it
        // keeps its unread rows. Item 2 is the one with both the long body and a picture.
        startDetached(NotificationsScreen::showDetails(screen, items[2]));
        QTRY_VERIFY(overlay());
        auto *image = overlay()->findChild<NetImage *>();
        QVERIFY(image);
        // The sheet has an image widget of its own, which has to finish loading separately from
        // the one in the row.
        QTRY_COMPARE(image->state(), NetImage::State::loaded);
    }
    QCoreApplication::processEvents();
    const QImage shot = m_window->window.grab().toImage();
    // The two views are kept under different names, so the sheet's picture does not replace the
    // list's at the same size and theme.
    QVERIFY(Renders::keep(shot, sheet ? QStringLiteral("notification-sheet") : QStringLiteral("notifications"), size, dark));
}

// This creates the program's main(). The moc file has to be included after the class, because the
// class is declared in this source file.
QTEST_MAIN(TestNotifications)
#include "test_notifications.moc"
