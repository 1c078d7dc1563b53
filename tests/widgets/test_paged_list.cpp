/*
 * Drives a PagedList through page loads that stay pending until the test releases them, then
 * checks which requests went out, which rows are held and which state shows. Each call of the load
 * operation queues a record and suspends in a coroutine; answering or failing that record by its
 * index lets the coroutine finish. A request therefore has to be queued before it is answered, so
 * tests wait on the count of started requests first. Painted lists add a painter whose notes
 * outlive its move into the list, so heights, presses and focus can be read back. One table-driven
 * test reads replies through Api::pageOf without a list.
 */
#include <QtTest>

#include "core/api.h"
#include "core/json.h"
#include "core/tasks.h"
#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/paged_list.h"
#include "widgets/painted_rows.h"
#include "support/settle.h"

#include <QAccessible>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <deque>
#include <memory>
#include <optional>

namespace {

// Pages whose answers the test gives one by one, in any order.
struct Pages {
    // One request that went out, shared by the queue and the coroutine waiting on it. Either reply
    // or error must be set by the time ready completes.
    struct Pending {
        PageRequest request;
        PendingResult ready;
        std::optional<ReplyPage> reply;
        std::optional<ApiException> error;
    };
    // In the order the requests went out, and entries stay after they are answered, so an index
    // keeps naming the same request for the whole test.
    std::deque<std::shared_ptr<Pending>> started;

    // Static, with the record taken by value: the coroutine frame owns a share of it and holds no
    // pointer to Pages while suspended.
    static QCoro::Task<ReplyPage> wait(std::shared_ptr<Pending> pending)
    {
        auto ready = pending->ready.wait();
        co_await std::move(ready);
        // The error is looked at first, so a record with both set throws. With neither set, the
        // line below would read an empty optional.
        if (pending->error)
            throw *pending->error;
        co_return *pending->reply;
    }

    // The returned function keeps a pointer to this object, so Pages has to outlive the list that
    // calls it. Tests declare Pages before the list, which destroys the list first.
    PagedList::PageLoad operation()
    {
        return [this](PageRequest request) {
            auto pending = std::make_shared<Pending>();
            pending->request = request;
            // Queued before the coroutine is created, so the request is countable as soon as the
            // list has called the operation.
            started.push_back(pending);
            return wait(pending);
        };
    }

    // Only the rows and hasMore are filled in; page, perPage and total keep their defaults. An
    // index not started yet makes at() throw instead of answering nothing.
    void answer(int index, std::vector<JsonValue> rows, bool more)
    {
        ReplyPage page;
        page.rows = std::move(rows);
        page.hasMore = more;
        started.at(size_t(index))->reply = page;
        // Completed last, since the coroutine reads the reply once it resumes.
        started.at(size_t(index))->ready.complete();
    }
    void fail(int index, const QString &message)
    {
        // The first argument is the same for all failures here; tests tell them apart by the
        // message.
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

// The ids in model order, so one comparison checks content, order and duplicates together. A row
// without an id shows up as an empty string.
QStringList ids(const PagedList &list)
{
    QStringList out;
    for (const JsonValue &row : list.model()->rows())
        out << QString::fromStdString(row.value("id", std::string()));
    return out;
}

// Rows 20 px tall per 100 px of width (at least 30), each row's own `extra` added; it notes
// what it was asked and how each row looked when painted.
struct NotingPainter : RowPainter {
    // Kept apart from the painter because the list takes ownership of the painter; the test holds
    // on to these notes through its own pointer.
    struct Shared {
        // One entry per call, repeats included, so counting a pair tells how often that row was
        // asked at that width.
        QList<QPair<int, int>> measured; // row, width
        // Holds the latest paint only: a newer one overwrites it, and a row not painted yet reads
        // as a default RowState.
        QHash<int, RowState> painted;
    };
    std::shared_ptr<Shared> noted = std::make_shared<Shared>();

    // Whole-number division, with the extra added after the minimum: width 400 gives 80, width 100
    // gives 30 rather than 20, and width 600 with an extra of 7 gives 127.
    static int heightAt(int width, const JsonValue &row) { return std::max(30, width / 5) + int(Json::i(row, "extra")); }
    int height(const JsonValue &row, int index, int width) const override
    {
        noted->measured.append({index, width});
        return heightAt(width, row);
    }
    void paint(QPainter &, const QRect &, const JsonValue &, int index, RowState state) const override
    {
        noted->painted.insert(index, state);
    }
};

// Ids equal the row index, starting at "0", so a row's text and its position can be checked
// against each other.
std::vector<JsonValue> numbered(int n)
{
    std::vector<JsonValue> out;
    for (int i = 0; i < n; ++i)
        out.push_back(JsonValue{{"id", std::to_string(i)}});
    return out;
}

// A list of painted rows, shown, its first page of `rows` answered; opened rows go to `opened`.
struct PaintedList {
    // Declared before the list, whose load operation points into it; members are destroyed in
    // reverse order, so the list goes first.
    Pages pages;
    PagedList list{pages.operation(), 30};
    std::shared_ptr<NotingPainter::Shared> noted;
    QList<int> opened;

    explicit PaintedList(int rows, bool more = false)
    {
        auto painter = std::make_unique<NotingPainter>();
        // Taken before the move below, which leaves the local pointer empty.
        noted = painter->noted;
        list.model()->setText([](const JsonValue &row) { return QStringLiteral("Row ") + Json::s(row, "id"); });
        list.setRowPainter(std::move(painter), [this](int row) { opened.append(row); });
        list.resize(400, 300);
        list.show();
        // The request is not expected to be out yet when the constructor reaches this line; the
        // check runs the event loop until it is.
        QTRY_COMPARE(pages.started.size(), size_t(1));
        pages.answer(0, numbered(rows), more);
        QTRY_COMPARE(list.state(), PagedList::State::rows);
        // Painting and mouse tests need the window really on screen, not just asked to show.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }
    QListView *view() const { return list.view(); }
    // The window has to be active before a widget in it can hold keyboard focus, so activation is
    // awaited first.
    void focus()
    {
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        view()->setFocus();
        QTRY_VERIFY(view()->hasFocus());
    }
    // In viewport coordinates, the same ones the mouse events sent to the viewport use.
    QRect rowRect(int row) const { return view()->visualRect(list.model()->index(row)); }
};

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. Each test builds its own Pages and list, so no state passes between them.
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
    void paintedRowsTakeTheirHeightForTheWidth();
    void rowOpensLikeAButton_data();
    void rowOpensLikeAButton();
    void keysMoveAndOpenThroughThePages();
    void paintedRowsShowPressAndFocus();
    void rowsAreReadOutByTheirText();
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
    // Checked without running the event loop: reload() must send its request before it first
    // suspends.
    QCOMPARE(pages.started.size(), size_t(2));
    QCOMPARE(pages.request(1).generation, 2);
    QCOMPARE(pages.request(1).offset, 0);

    if (olderAnswersFirst) {
        pages.answer(0, named({"old"}), false);
        // The state is already loading, so a waiting check would pass at once and prove nothing; a
        // wrongly accepted reply has to get its chance to show first.
        Settle::nothingMore();
        QCOMPARE(list.state(), PagedList::State::loading);
        QVERIFY(list.isLoading());
        pages.answer(1, named({"new"}), false);
    } else {
        pages.answer(1, named({"new"}), false);
        QTRY_COMPARE(list.state(), PagedList::State::rows);
        // The stale reply says more exist while the new one said none, so accepting it would flip
        // hasMore() and could send a third request.
        pages.answer(0, named({"old"}), true);
    }
    QTRY_COMPARE(list.state(), PagedList::State::rows);
    // In the second branch the state was rows before the old answer was released, so the check
    // above passes at once. Running the events lets that answer arrive before the rows are
    // compared.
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
    // No row is held yet, so there is no last row to continue after.
    QVERIFY(pages.request(0).last.is_null());

    // Three rows do not fill the view, and the reply says more exist: the next page goes out.
    pages.answer(0, named({"a", "b", "c"}), true);
    QTRY_COMPARE(pages.started.size(), size_t(2));
    QCOMPARE(pages.request(1).page, 2);
    // The offset is the number of rows held, here 3, and not a page number; last carries the final
    // one of them, "c".
    QCOMPARE(pages.request(1).offset, 3);
    QCOMPARE(pages.request(1).perPage, 3);
    QCOMPARE(pages.request(1).last.value("id", std::string()), std::string("c"));
    QCOMPARE(list.state(), PagedList::State::rows);

    pages.answer(1, named({"d"}), false);
    // Waits on the page count because the state has been rows since the first page and would not
    // show the second one arriving.
    QTRY_COMPARE(list.pagesLoaded(), 2);
    QCOMPARE(ids(list), (QStringList{"a", "b", "c", "d"}));
    // Four rows still leave space in the view, but the reply said no more, and that alone must
    // stop the paging.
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

    // Retry starts over with a new generation, and the list leaves the error state for loading
    // before any answer comes.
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
    // The state stays rows on a later page's failure, so the end of loading is the only sign to
    // wait for.
    QTRY_VERIFY(!list.isLoading());
    QCOMPARE(list.state(), PagedList::State::rows);
    QCOMPARE(ids(list), (QStringList{"a", "b"}));
    // No retry by itself: a failing page must not be asked for in a loop.
    Settle::nothingMore();
    QCOMPARE(pages.started.size(), size_t(2));

    // Scrolling near the end tries again, for the same page.
    QScrollBar *bar = list.view()->verticalScrollBar();
    // Emitted by hand because two rows may leave the bar no range, and setting an unchanged value
    // emits nothing.
    emit bar->valueChanged(bar->value());
    QTRY_COMPARE(pages.started.size(), size_t(3));
    // The failed page was not counted: the request repeats page 2 at offset 2 instead of moving on
    // to page 3.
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
    // A successful reply without rows gets a state of its own, apart from rows and error.
    QTRY_COMPARE(list.state(), PagedList::State::empty);
    QCOMPARE(list.emptyState()->title(), QStringLiteral("No notifications"));
    QCOMPARE(list.model()->rowCount(), 0);
}

void TestPagedList::repeatedRowsAreDroppedByKey()
{
    Pages pages;
    PagedList list(pages.operation(), 2);
    // Set before any answer, so the first page's rows are known by key when the second page
    // arrives.
    list.setKey([](const JsonValue &row) { return QString::fromStdString(row.value("id", std::string())); });
    QTRY_COMPARE(pages.started.size(), size_t(1));
    pages.answer(0, named({"a", "b"}), true);
    QTRY_COMPARE(pages.started.size(), size_t(2));
    // A row added on the server shifted the offsets: "b" comes again.
    pages.answer(1, named({"b", "c"}), false);
    // The second page counts as loaded although only one of its two rows is new: a, b followed by
    // b, c leaves a, b, c.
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
    // The new request goes out at once, without waiting for the old page 2 to come back.
    QCOMPARE(pages.started.size(), size_t(3));
    QCOMPARE(pages.request(2).page, 2);
    QCOMPARE(pages.request(2).offset, 2);
    // Page and offset equal those of the dropped request, so the generation is what tells the two
    // answers apart.
    QVERIFY(pages.request(2).generation > pages.request(1).generation);
    pages.answer(1, named({"stale"}), true);
    Settle::nothingMore();
    QCOMPARE(ids(list), (QStringList{"a", "b"}));
    // The stale answer must not end the loading either, as the repeated request is still out.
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
    // The column "after" holds the ids expected once the refresh has ended; the rows held before
    // it are a and b.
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
    // Page 1 is asked for from offset 0 while the old rows stay in place and the state stays rows,
    // so the list does not go back to loading.
    QCOMPARE(pages.started.size(), size_t(3));
    QCOMPARE(pages.request(2).page, 1);
    QCOMPARE(pages.request(2).offset, 0);
    QCOMPARE(ids(list), (QStringList{"a", "b"}));
    QCOMPARE(list.state(), PagedList::State::rows);
    // Page 2 belongs to the paging from before the refresh, so its rows must appear in neither
    // case.
    pages.answer(1, named({"stale"}), true);
    if (fails)
        pages.fail(2, QStringLiteral("No connection."));
    else
        pages.answer(2, named({"x"}), false);
    QTRY_VERIFY(!list.isLoading());
    QCOMPARE(ids(list), after);
    // A failed refresh does not switch to the error state while there are rows to show.
    QCOMPARE(list.state(), PagedList::State::rows);
}

// The call under test always asks for page 2 with 3 rows per page; the offset varies. A total of
// -1 means the reply gave none.
void TestPagedList::pageOfReadsTheReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("more");
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("total");

    // Without a total, a full page suggests more: 3 rows of 3 gives true, while 2 of 3 in the next
    // case gives false.
    QTest::newRow("full page, no total") << QByteArray(R"({"items":[1,2,3]})") << 0 << 3 << true << 2 << qint64(-1);
    QTest::newRow("short page, no total") << QByteArray(R"({"items":[1,2]})") << 0 << 2 << false << 2 << qint64(-1);
    // With a total, offset plus rows decides: 3 + 3 reaches 6, so nothing is left, but falls short
    // of 7 in the next case.
    QTest::newRow("total reached") << QByteArray(R"({"items":[1,2,3],"total":6})") << 3 << 3 << false << 2 << qint64(6);
    QTest::newRow("total ahead") << QByteArray(R"({"items":[1,2,3],"total":7})") << 3 << 3 << true << 2 << qint64(7);
    // By count, 0 + 1 reaches the total of 1, yet the explicit has_more is believed. The reply's
    // own page 5 also replaces the requested 2.
    QTest::newRow("has_more wins") << QByteArray(R"({"items":[1],"has_more":true,"total":1,"page":5})") << 0 << 1
                                   << true << 5 << qint64(1);
    QTest::newRow("a bare list") << QByteArray(R"([1,2,3])") << 0 << 3 << true << 2 << qint64(-1);
    // A value of the wrong type under the key counts as no rows and no more, not as an error.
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
    // value_or turns a missing total into the -1 used by the table.
    QCOMPARE(p.total.value_or(-1), total);
}

// Each row is as tall as the painter says for the viewport's width, asked once per width and
// again for a row that changed.
void TestPagedList::paintedRowsTakeTheirHeightForTheWidth()
{
    PaintedList p(3);
    const int width = p.view()->viewport()->width();
    QTRY_COMPARE(p.rowRect(2).height(), NotingPainter::heightAt(width, {}));
    // QRect::bottom() is the last pixel inside the rectangle, so a row that follows without a gap
    // starts one below it.
    QCOMPARE(p.rowRect(1).top(), p.rowRect(0).bottom() + 1);
    QCOMPARE(p.rowRect(0).width(), width);
    const auto askedAt = [&](int row, int w) { return p.noted->measured.count({row, w}); };
    QCOMPARE(askedAt(0, width), 1);

    // Tall enough for the rows: no scroll bar takes width from them.
    p.list.resize(600, 600);
    const int wider = p.view()->viewport()->width();
    // The counts are kept per width, so the checks below mean something only if the width really
    // changed.
    QVERIFY(wider > width);
    QTRY_COMPARE(p.rowRect(2).height(), NotingPainter::heightAt(wider, {}));
    QCOMPARE(askedAt(0, wider), 1);

    p.list.model()->setRow(1, JsonValue{{"id", "1"}, {"extra", 7}});
    QTRY_COMPARE(p.rowRect(1).height(), NotingPainter::heightAt(wider, {}) + 7);
    QCOMPARE(p.rowRect(2).top(), p.rowRect(1).bottom() + 1);
    QCOMPARE(askedAt(0, wider), 1);
    // Once for the new width and once more for the changed row; row 0 stays at one, so the change
    // did not measure all rows again.
    QCOMPARE(askedAt(1, wider), 2);
}

void TestPagedList::rowOpensLikeAButton_data()
{
    QTest::addColumn<int>("pressRow");
    QTest::addColumn<int>("releaseRow");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QList<int>>("opened");
    QTest::newRow("left click") << 1 << 1 << Qt::LeftButton << QList<int>{1};
    QTest::newRow("right click") << 1 << 1 << Qt::RightButton << QList<int>{};
    QTest::newRow("released on another row") << 0 << 1 << Qt::LeftButton << QList<int>{};
    // A release row of -1 stands for a point under the last row.
    QTest::newRow("released below the rows") << 2 << -1 << Qt::LeftButton << QList<int>{};
}

void TestPagedList::rowOpensLikeAButton()
{
    QFETCH(int, pressRow);
    QFETCH(int, releaseRow);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QList<int>, opened);
    PaintedList p(3);
    QWidget *viewport = p.view()->viewport();
    // Three rows of at most 80 px take up to 240 of the list's 300, so a point just above the
    // viewport's lower edge hits no row.
    const QPoint release = releaseRow < 0 ? QPoint(10, viewport->height() - 2) : p.rowRect(releaseRow).center();
    QTest::mousePress(viewport, button, {}, p.rowRect(pressRow).center());
    QTest::mouseRelease(viewport, button, {}, release);
    // Compared right after the release, so the row has to open while that event is handled, not
    // later.
    QCOMPARE(p.opened, opened);
}

// Arrows, Home and End move the current row; Enter, Return and Space open it. End reaching the
// last row held brings the next page.
void TestPagedList::keysMoveAndOpenThroughThePages()
{
    // Thirty rows overfill the 300 px list, so the end of the rows is out of sight until End is
    // pressed.
    PaintedList p(30, true);
    p.focus();
    QTest::keyClick(p.view(), Qt::Key_Down);
    QTest::keyClick(p.view(), Qt::Key_Down);
    QTest::keyClick(p.view(), Qt::Key_Return);
    QTest::keyClick(p.view(), Qt::Key_Up);
    QTest::keyClick(p.view(), Qt::Key_Space);
    QTest::keyClick(p.view(), Qt::Key_Home);
    QTest::keyClick(p.view(), Qt::Key_Enter);
    // Row 0 is current at the start: two Downs reach 2, Up goes back to 1, Home to 0. Return,
    // Space and the keypad's Enter each open one.
    QCOMPARE(p.opened, (QList<int>{2, 1, 0}));

    QTest::keyClick(p.view(), Qt::Key_End);
    QTest::keyClick(p.view(), Qt::Key_Return);
    QCOMPARE(p.opened.last(), 29);
    QTRY_COMPARE(p.pages.started.size(), size_t(2));
    // All 30 rows held are skipped, so the next page starts right after index 29.
    QCOMPARE(p.pages.request(1).offset, 30);
}

void TestPagedList::paintedRowsShowPressAndFocus()
{
    PaintedList p(3);
    QWidget *viewport = p.view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, p.rowRect(1).center());
    // Painting follows the press through the event loop, so the note is awaited rather than read
    // at once.
    QTRY_VERIFY(p.noted->painted.value(1).pressed);
    QVERIFY(!p.noted->painted.value(0).pressed);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, p.rowRect(1).center());
    QTRY_VERIFY(!p.noted->painted.value(1).pressed);
    // The click made row 1 the current one; with the keyboard in the list it shows so.
    p.focus();
    QTRY_VERIFY(p.noted->painted.value(1).focused);
    QVERIFY(!p.noted->painted.value(0).focused);
    QTest::keyClick(p.view(), Qt::Key_Down);
    QTRY_VERIFY(p.noted->painted.value(2).focused);
    // Row 1 has to be painted again to lose the mark, since its note keeps the old state until
    // then.
    QTRY_VERIFY(!p.noted->painted.value(1).focused);
}

void TestPagedList::rowsAreReadOutByTheirText()
{
    PaintedList p(3);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(p.view());
    QVERIFY(view);
    // One accessible child per row and no others, so child i is row i; the names come from the
    // text function that PaintedList sets on the model.
    QTRY_COMPARE(view->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *row = view->child(i);
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Row ") + QString::number(i));
    }
}

QTEST_MAIN(TestPagedList)
#include "test_paged_list.moc"
