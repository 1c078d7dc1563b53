/*
 * Checks how the notifications service pages through its list and how it marks one or all
 * notifications as read. Paging goes by the id of the last row held, and whether more rows exist
 * is judged from how many came back against how many were asked for. Marking one read puts its id
 * into the path and returns the unread count from the reply.
 */
#include <QtTest>

#include "core/services/notifications.h"
#include "support/service_env.h"
#include "support/tasks.h"

namespace {

// The same id gives the same record, so a row built again can be compared with one that went
// through the service.
JsonValue notification(int id)
{
    JsonValue out = JsonValue::object();
    out["id"] = id;
    out["title"] = "Day approved";
    return out;
}

} // namespace

class TestNotificationsService : public QObject {
    Q_OBJECT
private slots:
    void pagesAskOlderThanTheLastRow();
    void markReadAddressesTheNotification_data();
    void markReadAddressesTheNotification();
    void markAllRead();
};

void TestNotificationsService::pagesAskOlderThanTheLastRow()
{
    ServiceEnv env;
    const NotificationsService service = env.services().notifications;
    // Three rows asked, three came (one is no record): full, so more exist; the odd row goes.
    JsonValue reply = JsonValue::object();
    // The count has to be taken before the odd row is dropped: three of three means more to come,
    // while two of three would end the paging early.
    reply["items"] = JsonValue::array({notification(9), JsonValue("junk"), notification(7)});
    reply["unread"] = 4;
    env.server.on("GET", "/notifications", TestReply::ok(reply));
    const Outcome<NotificationsService::Page> first = finish(service.list(1, 3, 0, JsonValue()));
    QVERIFY(first.ok());
    // A null last id leaves "before" out, so the query is exactly limit=3.
    QCOMPARE(env.server.last().rawQuery, QByteArray("limit=3"));
    QCOMPARE(first.value->page.rows.size(), size_t(2));
    // The second row kept is 7, so the order holds once the entry between them is gone.
    QCOMPARE(first.value->page.rows[1].dump(), notification(7).dump());
    QVERIFY(first.value->page.hasMore);
    QCOMPARE(first.value->unread, qint64(4));

    // A short page is the last; a text id goes into the query as it is.
    reply["items"] = JsonValue::array({notification(5)});
    // The same reply object is reused, so its count of 4 must go for the missing count to be seen
    // reading as 0 below.
    reply.erase("unread");
    // Registering the route again replaces its reply.
    env.server.on("GET", "/notifications", TestReply::ok(reply));
    const Outcome<NotificationsService::Page> next = finish(service.list(2, 3, 2, JsonValue("n 7")));
    QVERIFY(next.ok());
    // The decoded pairs are compared, so the test fixes their order but not how the space in "n 7"
    // is written in the query.
    const QList<QPair<QString, QString>> asked = {{QStringLiteral("limit"), QStringLiteral("3")},
                                                  {QStringLiteral("before"), QStringLiteral("n 7")}};
    QCOMPARE(env.server.last().queryItems(), asked);
    // One row came where three were asked for.
    QVERIFY(!next.value->page.hasMore);
    QCOMPARE(next.value->unread, qint64(0));

    // A reply that is not a record reads as an empty page.
    env.server.on("GET", "/notifications", TestReply::ok(JsonValue("nothing")));
    const Outcome<NotificationsService::Page> odd = finish(service.list(1, 3, 0, JsonValue()));
    QVERIFY(odd.ok());
    QVERIFY(odd.value->page.rows.empty());
    QVERIFY(!odd.value->page.hasMore);
}

void TestNotificationsService::markReadAddressesTheNotification_data()
{
    // Ids are written as JSON text so that one column can hold a number, a text, null and true;
    // parsed() turns them into values.
    QTest::addColumn<QByteArray>("id");   // as JSON
    QTest::addColumn<QByteArray>("path"); // empty: refused, nothing sent
    QTest::newRow("number") << QByteArray("12") << QByteArray("/notifications/12/read");
    QTest::newRow("text is encoded") << QByteArray("\"x?y\"") << QByteArray("/notifications/x%3Fy/read");
    QTest::newRow("null") << QByteArray("null") << QByteArray();
    QTest::newRow("true") << QByteArray("true") << QByteArray();
    // A lone dot is a URL path segment that means "here", and percent-encoding leaves it as it is,
    // so it cannot name a notification.
    QTest::newRow("dot") << QByteArray("\".\"") << QByteArray();
}

void TestNotificationsService::markReadAddressesTheNotification()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, path);
    ServiceEnv env;
    JsonValue reply = JsonValue::object();
    reply["unread"] = 2;
    // The fallback answers whatever path is asked for, so a wrong path shows up in the comparison
    // of sent requests and not as a missing route.
    env.server.setFallback(TestReply::ok(reply));
    const Outcome<qint64> got = finish(env.services().notifications.markRead(parsed(id)));
    if (path.isEmpty()) {
        QV_VERIFY_REFUSED(env, got);
        // A refused call has no count to read, so the checks below do not apply.
        return;
    }
    QVERIFY(got.ok());
    QCOMPARE(env.sent(), QStringList{QStringLiteral("POST ") + QString::fromLatin1(path)});
    // The result is the unread count taken from the reply, not the notification.
    QCOMPARE(*got.value, qint64(2));
}

void TestNotificationsService::markAllRead()
{
    ServiceEnv env;
    // No data in the reply is fine here, as this call hands back no count.
    env.server.on("POST", "/notifications/read-all", TestReply::ok(JsonValue()));
    QVERIFY(finish(env.services().notifications.markAllRead()).ok());
    QCOMPARE(env.server.requests().size(), 1);

    env.server.on("POST", "/notifications/read-all", TestReply::fail(403, QStringLiteral("forbidden"), QStringLiteral("No")));
    // The task has no result, so what is left to check is how it ended.
    const Ended refused = finish(env.services().notifications.markAllRead());
    QVERIFY(refused.apiError);
    QCOMPARE(refused.apiError->status, 403);
}

QTEST_GUILESS_MAIN(TestNotificationsService)
#include "test_notifications_service.moc"
