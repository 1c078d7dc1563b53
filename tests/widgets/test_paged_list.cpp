#include <QtTest>

#include "core/api.h"
#include "core/tasks.h"
#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/paged_list.h"
#include "support/settle.h"

#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <deque>
#include <memory>
#include <optional>

namespace {

// Pages whose answers the test gives one by one, in any order.
struct Pages {
    struct Pending {
        PageRequest request;
        PendingResult ready;
        std::optional<ReplyPage> reply;
        std::optional<ApiException> error;
    };
    std::deque<std::shared_ptr<Pending>> started;

    static QCoro::Task<ReplyPage> wait(std::shared_ptr<Pending> pending)
    {
        auto ready = pending->ready.wait();
        co_await std::move(ready);
        if (pending->error)
            throw *pending->error;
        co_return *pending->reply;
    }

    PagedList::PageLoad operation()
    {
        return [this](PageRequest request) {
            auto pending = std::make_shared<Pending>();
            pending->request = request;
            started.push_back(pending);
            return wait(pending);
        };
    }

    void answer(int index, std::vector<JsonValue> rows, bool more)
    {
        ReplyPage page;
        page.rows = std::move(rows);
        page.hasMore = more;
        started.at(size_t(index))->reply = page;
        started.at(size_t(index))->ready.complete();
    }
    void fail(int index, const QString &message)
    {
        started.at(size_t(index))->error = ApiException(QStringLiteral("x"), message);
        started.at(size_t(index))->ready.complete();
    }
    const PageRequest &request(int index) const { return started.at(size_t(index))->request; }
};

std::vector<JsonValue> named(std::initializer_list<const char *> names)
{
    std::vector<JsonValue> out;
    for (const char *n : names)
        out.push_back(JsonValue{{"id", n}});
    return out;
}

QStringList ids(const PagedList &list)
{
    QStringList out;
    for (const JsonValue &row : list.model()->rows())
        out << QString::fromStdString(row.value("id", std::string()));
    return out;
}

} // namespace

class TestPagedList : public QObject {
    Q_OBJECT

private slots:
    void staleReplyIsDropped_data();
    void staleReplyIsDropped();
    void shortListPagesOnUntilNoMore();
    void firstPageErrorThenRetry();
    void laterPageErrorKeepsRowsUntilNextScroll();
    void emptyReplyShowsEmptyState();
    void repeatedRowsAreDroppedByKey();
    void restartDropsThePageOnItsWay();
    void refreshKeepsRowsUntilItsAnswer_data();
    void refreshKeepsRowsUntilItsAnswer();
    void pageOfReadsTheReply_data();
    void pageOfReadsTheReply();
};

void TestPagedList::staleReplyIsDropped_data()
{
    QTest::addColumn<bool>("olderAnswersFirst");
    QTest::newRow("older answers last") << false;
    QTest::newRow("older answers first") << true;
}

void TestPagedList::staleReplyIsDropped()
{
    QFETCH(bool, olderAnswersFirst);
    Pages pages;
    PagedList list(pages.operation(), 30);
    QTRY_COMPARE(pages.started.size(), size_t(1));
    QCOMPARE(pages.request(0).generation, 1);
    // A filter changed: the list starts over while the first page is still out.
    startDetached(list.reload());
    QCOMPARE(pages.started.size(), size_t(2));
    QCOMPARE(pages.request(1).generation, 2);
    QCOMPARE(pages.request(1).offset, 0);

    if (olderAnswersFirst) {
        pages.answer(0, named({"old"}), false);
        Settle::nothingMore();
        QCOMPARE(list.state(), PagedList::State::loading);
        QVERIFY(list.isLoading());
        pages.answer(1, named({"new"}), false);
    } else {
        pages.answer(1, named({"new"}), false);
        QTRY_COMPARE(list.state(), PagedList::State::rows);
        pages.answer(0, named({"old"}), true);
    }
    QTRY_COMPARE(list.state(), PagedList::State::rows);
    QCoreApplication::processEvents();
    QCOMPARE(ids(list), QStringList{"new"});
    QVERIFY(!list.hasMore());
    // The stale reply asked for nothing more either.
    QCOMPARE(pages.started.size(), size_t(2));
}

void TestPagedList::shortListPagesOnUntilNoMore()
{
    Pages pages;
    PagedList list(pages.operation(), 3);
    list.resize(400, 600);
    list.show();
    QTRY_COMPARE(pages.started.size(), size_t(1));
    QCOMPARE(pages.request(0).page, 1);
    QVERIFY(pages.request(0).last.is_null());

    // Three rows do not fill the view, and the reply says more exist: the next page goes out.
    pages.answer(0, named({"a", "b", "c"}), true);
    QTRY_COMPARE(pages.started.size(), size_t(2));
    QCOMPARE(pages.request(1).page, 2);
    QCOMPARE(pages.request(1).offset, 3);
    QCOMPARE(pages.request(1).perPage, 3);
    QCOMPARE(pages.request(1).last.value("id", std::string()), std::string("c"));
    QCOMPARE(list.state(), PagedList::State::rows);

    pages.answer(1, named({"d"}), false);
    QTRY_COMPARE(list.pagesLoaded(), 2);
    QCOMPARE(ids(list), (QStringList{"a", "b", "c", "d"}));
    Settle::nothingMore();
    QCOMPARE(pages.started.size(), size_t(2));
}

void TestPagedList::firstPageErrorThenRetry()
{
    Pages pages;
    PagedList list(pages.operation(), 30);
    list.resize(400, 600);
    list.show();
    QTRY_COMPARE(pages.started.size(), size_t(1));
    pages.fail(0, QStringLiteral("Can't reach the server."));
    QTRY_COMPARE(list.state(), PagedList::State::error);
    QCOMPARE(list.errorView()->message(), QStringLiteral("Can't reach the server."));
    QVERIFY(!list.isLoading());

    list.errorView()->retryButton()->click();
    QTRY_COMPARE(pages.started.size(), size_t(2));
    QCOMPARE(list.state(), PagedList::State::loading);
    QCOMPARE(pages.request(1).generation, 2);
    pages.answer(1, named({"a"}), false);
    QTRY_COMPARE(list.state(), PagedList::State::rows);
    QCOMPARE(ids(list), QStringList{"a"});
}

void TestPagedList::laterPageErrorKeepsRowsUntilNextScroll()
{
    Pages pages;
    PagedList list(pages.operation(), 2);
    list.resize(300, 200);
    list.show();
    QTRY_COMPARE(pages.started.size(), size_t(1));
    pages.answer(0, named({"a", "b"}), true);
    QTRY_COMPARE(pages.started.size(), size_t(2));
    pages.fail(1, QStringLiteral("The server took too long to answer."));
    QTRY_VERIFY(!list.isLoading());
    QCOMPARE(list.state(), PagedList::State::rows);
    QCOMPARE(ids(list), (QStringList{"a", "b"}));
    // No retry by itself: a failing page must not be asked for in a loop.
    Settle::nothingMore();
    QCOMPARE(pages.started.size(), size_t(2));

    // Scrolling near the end tries again, for the same page.
    QScrollBar *bar = list.view()->verticalScrollBar();
    emit bar->valueChanged(bar->value());
    QTRY_COMPARE(pages.started.size(), size_t(3));
    QCOMPARE(pages.request(2).page, 2);
    QCOMPARE(pages.request(2).offset, 2);
}

void TestPagedList::emptyReplyShowsEmptyState()
{
    Pages pages;
    PagedList list(pages.operation(), 30);
    list.setEmpty(Icons::notifications, QStringLiteral("No notifications"));
    QTRY_COMPARE(pages.started.size(), size_t(1));
    pages.answer(0, {}, false);
    QTRY_COMPARE(list.state(), PagedList::State::empty);
    QCOMPARE(list.emptyState()->title(), QStringLiteral("No notifications"));
    QCOMPARE(list.model()->rowCount(), 0);
}

void TestPagedList::repeatedRowsAreDroppedByKey()
{
    Pages pages;
    PagedList list(pages.operation(), 2);
    list.setKey([](const JsonValue &row) { return QString::fromStdString(row.value("id", std::string())); });
    QTRY_COMPARE(pages.started.size(), size_t(1));
    pages.answer(0, named({"a", "b"}), true);
    QTRY_COMPARE(pages.started.size(), size_t(2));
    // A row added on the server shifted the offsets: "b" comes again.
    pages.answer(1, named({"b", "c"}), false);
    QTRY_COMPARE(list.pagesLoaded(), 2);
    QCOMPARE(ids(list), (QStringList{"a", "b", "c"}));
}

void TestPagedList::restartDropsThePageOnItsWay()
{
    Pages pages;
    PagedList list(pages.operation(), 2);
    list.resize(300, 600);
    list.show();
    QTRY_COMPARE(pages.started.size(), size_t(1));
    pages.answer(0, named({"a", "b"}), true);
    QTRY_COMPARE(pages.started.size(), size_t(2));
    // The rows held were changed (all marked read) while page 2 was out: it is asked for again.
    list.restartPaging();
    QCOMPARE(pages.started.size(), size_t(3));
    QCOMPARE(pages.request(2).page, 2);
    QCOMPARE(pages.request(2).offset, 2);
    QVERIFY(pages.request(2).generation > pages.request(1).generation);
    pages.answer(1, named({"stale"}), true);
    Settle::nothingMore();
    QCOMPARE(ids(list), (QStringList{"a", "b"}));
    QVERIFY(list.isLoading());
    pages.answer(2, named({"c"}), false);
    QTRY_COMPARE(ids(list), (QStringList{"a", "b", "c"}));
    QVERIFY(!list.isLoading());
    QCOMPARE(pages.started.size(), size_t(3));
}

void TestPagedList::refreshKeepsRowsUntilItsAnswer_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("answered: its rows replace them") << false << QStringList{"x"};
    QTest::newRow("failed: the rows stay") << true << QStringList{"a", "b"};
}

void TestPagedList::refreshKeepsRowsUntilItsAnswer()
{
    QFETCH(bool, fails);
    QFETCH(QStringList, after);
    Pages pages;
    PagedList list(pages.operation(), 2);
    list.resize(300, 600);
    list.show();
    QTRY_COMPARE(pages.started.size(), size_t(1));
    pages.answer(0, named({"a", "b"}), true);
    QTRY_COMPARE(pages.started.size(), size_t(2)); // page 2, still out when the refresh starts
    startDetached(list.refresh());
    QCOMPARE(pages.started.size(), size_t(3));
    QCOMPARE(pages.request(2).page, 1);
    QCOMPARE(pages.request(2).offset, 0);
    QCOMPARE(ids(list), (QStringList{"a", "b"}));
    QCOMPARE(list.state(), PagedList::State::rows);
    pages.answer(1, named({"stale"}), true);
    if (fails)
        pages.fail(2, QStringLiteral("No connection."));
    else
        pages.answer(2, named({"x"}), false);
    QTRY_VERIFY(!list.isLoading());
    QCOMPARE(ids(list), after);
    QCOMPARE(list.state(), PagedList::State::rows);
}

void TestPagedList::pageOfReadsTheReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("more");
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("total");

    QTest::newRow("full page, no total") << QByteArray(R"({"items":[1,2,3]})") << 0 << 3 << true << 2 << qint64(-1);
    QTest::newRow("short page, no total") << QByteArray(R"({"items":[1,2]})") << 0 << 2 << false << 2 << qint64(-1);
    QTest::newRow("total reached") << QByteArray(R"({"items":[1,2,3],"total":6})") << 3 << 3 << false << 2 << qint64(6);
    QTest::newRow("total ahead") << QByteArray(R"({"items":[1,2,3],"total":7})") << 3 << 3 << true << 2 << qint64(7);
    QTest::newRow("has_more wins") << QByteArray(R"({"items":[1],"has_more":true,"total":1,"page":5})") << 0 << 1
                                   << true << 5 << qint64(1);
    QTest::newRow("a bare list") << QByteArray(R"([1,2,3])") << 0 << 3 << true << 2 << qint64(-1);
    QTest::newRow("no list") << QByteArray(R"({"items":"x"})") << 0 << 0 << false << 2 << qint64(-1);
}

void TestPagedList::pageOfReadsTheReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, offset);
    QFETCH(int, rows);
    QFETCH(bool, more);
    QFETCH(int, page);
    QFETCH(qint64, total);
    const JsonValue data = JsonValue::parse(reply.toStdString());
    const ReplyPage p = Api::pageOf(data, "items", 2, 3, offset);
    QCOMPARE(int(p.rows.size()), rows);
    QCOMPARE(p.hasMore, more);
    QCOMPARE(p.page, page);
    QCOMPARE(p.perPage, 3);
    QCOMPARE(p.total.value_or(-1), total);
}

QTEST_MAIN(TestPagedList)
#include "test_paged_list.moc"
