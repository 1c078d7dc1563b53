/*
 * Exercises a page stack that also holds overlays: pushes are awaited through `launch`, whose
 * object gets a `value` once the awaiting side has the result of the pop. Depth and current page
 * change at once and are compared directly, while results and deferred deletions need a turn of
 * the event loop and are waited for with QTRY. A pop goes to the newest overlay first and to a
 * page only when no overlay is left.
 */
#include <QtTest>

#include "support/drain.h"
#include "support/tasks.h"

#include "core/tasks.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <optional>

namespace {
// A stand-in overlay: a child of the navigator that records how it was closed.
struct FakeOverlay {
    // A QPointer, because the closer schedules the widget's deletion and the navigator, as its
    // parent, may also delete it.
    QPointer<QWidget> widget;
    // The outer optional is empty until the closer runs; a JSON null inside it means closed
    // without a value. It is shared so that the closer's copy stays valid even if it runs after
    // this struct is gone.
    std::shared_ptr<std::optional<JsonValue>> closedWith = std::make_shared<std::optional<JsonValue>>();

    explicit FakeOverlay(Navigator *nav) : widget(new QWidget(nav))
    {
        auto closed = closedWith;
        QPointer<QWidget> w = widget;
        nav->addOverlay(widget, [closed, w](JsonValue result) {
            *closed = std::move(result);
            // Marked before deleteLater, since the widget itself lives on until the event loop
            // deletes it.
            markUnmounted(w);
            if (w)
                w->deleteLater();
        });
    }
};
} // namespace

class NavigatorTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainDeferredWork(); }
    void pushCompletesWithPopResult();
    void firstPageStays();
    void popToFirstClosesOverlaysAndPages();
    void popClosesTopOverlayFirst();
    void deletedNavigatorCompletesAwaits();
    void ofFindsNearest();
    void mountedFollowsPops();
    void openPageOnNearestOrNowhere();
};

void NavigatorTest::pushCompletesWithPopResult()
{
    Navigator nav;
    nav.push(new QLabel("home"));
    auto *page = new QLabel("details");
    auto out = launch(nav.push(page));
    QCOMPARE(nav.currentPage(), page);
    QCOMPARE(nav.depth(), 2);

    QVERIFY(nav.pop(JsonValue{{"saved", true}}));
    QCOMPARE(nav.depth(), 1);
    QVERIFY(!page->isVisible());
    // `page` is still valid here because pop defers the deletion; a pointer taken after events
    // have run would dangle.
    QPointer<QLabel> gone = page;
    QTRY_VERIFY(out->value.has_value());
    QCOMPARE(*out->value, (JsonValue{{"saved", true}}));
    QTRY_VERIFY(gone.isNull()); // deleted later, not at once
}

void NavigatorTest::firstPageStays()
{
    Navigator nav;
    auto *home = new QLabel("home");
    auto out = launch(nav.push(home));
    // With one page left, pop refuses and returns false, and the 5 goes nowhere: the first push
    // stays pending even after events are processed.
    QVERIFY(!nav.pop(5));
    nav.popToFirst();
    QCOMPARE(nav.currentPage(), home);
    QCoreApplication::processEvents();
    QVERIFY(!out->value.has_value());
}

void NavigatorTest::popToFirstClosesOverlaysAndPages()
{
    // The root also closes overlays held by navigators inside its pages.
    Navigator root;
    MessageHost::install(&root);
    auto *inner = new Navigator;
    root.push(inner);
    inner->push(new QLabel("inner home"));
    auto innerPage = launch(inner->push(new QLabel("inner page")));
    auto a = launch(root.push(new QLabel("a")));
    auto b = launch(root.push(new QLabel("b")));
    FakeOverlay rootDialog(&root);
    // This overlay is registered with the inner navigator, so popToFirst on the root has to reach
    // down into its pages to close it.
    FakeOverlay innerSheet(inner);

    root.popToFirst();
    QCOMPARE(root.depth(), 1);
    QCOMPARE(root.currentPage(), inner);
    QVERIFY(rootDialog.closedWith->has_value());
    QVERIFY(innerSheet.closedWith->has_value());
    // The first star passes the shared pointer, leaving the optional: it has a value, and that
    // value is null.
    QVERIFY((*rootDialog.closedWith)->is_null());
    QTRY_VERIFY(a->value.has_value() && b->value.has_value());
    QVERIFY(a->value->is_null() && b->value->is_null());
    // Pages inside the inner navigator are its own business.
    QCOMPARE(inner->depth(), 2);
    QVERIFY(!innerPage->value.has_value());
}

void NavigatorTest::popClosesTopOverlayFirst()
{
    Navigator nav;
    nav.push(new QLabel("home"));
    auto page = launch(nav.push(new QLabel("page")));
    FakeOverlay first(&nav);
    FakeOverlay second(&nav);
    QVERIFY(nav.hasOverlay());

    // Three pops take three targets: 7 closes `second`, 8 closes `first`, and only 9 reaches the
    // page, so the depth is still 2 after the first two.
    QVERIFY(nav.pop(7));
    QCOMPARE(**second.closedWith, JsonValue(7));
    QVERIFY(!first.closedWith->has_value());
    QVERIFY(nav.pop(8));
    QCOMPARE(**first.closedWith, JsonValue(8));
    QCOMPARE(nav.depth(), 2);
    QVERIFY(nav.pop(9));
    QTRY_VERIFY(page->value.has_value());
    QCOMPARE(*page->value, JsonValue(9));
}

void NavigatorTest::deletedNavigatorCompletesAwaits()
{
    auto *nav = new Navigator;
    auto first = launch(nav->push(new QLabel("home")));
    auto second = launch(nav->push(new QLabel("page")));
    // Deleting the navigator must end both waits with null, including that of the first page,
    // which no pop would ever complete.
    delete nav;
    QTRY_VERIFY(first->value.has_value() && second->value.has_value());
    QVERIFY(first->value->is_null() && second->value->is_null());

    // A page deleted by someone else also ends its push, and the one below shows again.
    Navigator other;
    auto *home = new QLabel("home");
    other.push(home);
    auto *page = new QLabel("page");
    auto out = launch(other.push(page));
    delete page;
    QCOMPARE(other.currentPage(), home);
    QTRY_VERIFY(out->value.has_value());
    QVERIFY(out->value->is_null());
}

void NavigatorTest::ofFindsNearest()
{
    Navigator root;
    auto *inner = new Navigator;
    root.push(inner);
    auto *page = new QWidget;
    inner->push(page);
    auto *deep = new QLabel(page);
    QCOMPARE(Navigator::of(deep), inner);
    // The search starts at the widget itself, so a nested navigator finds itself and not the one
    // around it.
    QCOMPARE(Navigator::of(inner), inner);
    QCOMPARE(Navigator::of(&root), &root);
    QWidget loose;
    QCOMPARE(Navigator::of(&loose), nullptr);
    QCOMPARE(Navigator::of(nullptr), nullptr);
}

void NavigatorTest::mountedFollowsPops()
{
    Navigator nav;
    nav.push(new QLabel("home"));
    auto *page = new QWidget;
    auto *child = new QLabel(page);
    nav.push(page);
    QVERIFY(isMounted(child));
    const QPointer<QLabel> watched = child;
    QVERIFY(alive(watched));
    nav.pop();
    QVERIFY(!isMounted(child));
    // The QPointer is not null yet, so `alive` has to look at the mounted state as well as the
    // pointer.
    QVERIFY(!alive(watched)); // still there, but popped
    QVERIFY(!isMounted(nullptr));
}

void NavigatorTest::openPageOnNearestOrNowhere()
{
    Navigator nav;
    auto *home = new QWidget;
    auto *inside = new QLabel(home);
    nav.push(home);
    auto *page = new QLabel("details");
    auto out = launch(openPage(inside, page));
    QCOMPARE(nav.currentPage(), page);
    QVERIFY(nav.pop(JsonValue("saved")));
    QTRY_VERIFY(out->value.has_value());
    QCOMPARE(*out->value, JsonValue("saved"));

    // No navigator to push on: the page goes at once and nothing comes back.
    QWidget loose;
    const QPointer<QLabel> stray = new QLabel("stray");
    auto none = launch(openPage(&loose, stray));
    QTRY_VERIFY(none->finished);
    // The page never got a parent, so openPage is the one that has to delete it.
    QVERIFY(stray.isNull());
    QVERIFY(none->value.has_value() && none->value->is_null());
}

QTEST_MAIN(NavigatorTest)
#include "test_navigator.moc"
