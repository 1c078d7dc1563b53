#pragma once
#include "core/json_value.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <vector>

class QStackedLayout;

// A value that arrives later, awaited by any number of coroutines. The first complete() wins;
// later ones are ignored. Waiters resume from the event loop, never inside complete(), so the
// code that completes (a pop, a destructor) finishes before any awaiting code runs.
class PendingResult {
public:
    PendingResult();
    void complete(JsonValue value = nullptr);
    bool isDone() const;
    // Completes with the value given to complete().
    QCoro::Task<JsonValue> wait() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// A stack of pages, the top one shown, with the overlays (dialogs, sheets) opened over it.
//
// Results: push() completes with the value handed to pop(); a page that leaves in any other
// way (popToFirst, the navigator deleted, the page deleted) gives null, which callers read as
// "no result". Popped pages are hidden at once and deleted later.
//
// Overlays registered with addOverlay() sit above the pages: pop() closes the newest open one
// before it touches a page, and popToFirst() closes them all. popToFirst() on the window's
// outermost navigator also closes the overlays of every navigator inside it.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Shows `page` on top and takes ownership. The first page pushed is the navigator's first
    // page: popToFirst() keeps it and pop() never removes it, so its task only completes when
    // it is deleted.
    QCoro::Task<JsonValue> push(QWidget *page);
    // Closes the newest overlay with `result`, or else removes the top page and completes its
    // push with `result`. False (and nothing changes) when only the first page is left.
    bool pop(JsonValue result = nullptr);
    // Closes every overlay and removes every page above the first, all without a result.
    void popToFirst();

    int depth() const;
    QWidget *currentPage() const;
    QWidget *firstPage() const;
    // True when `widget` lies in a page of this navigator that was pushed above the first one
    // (not in the first page, nor in an overlay).
    bool isPushed(const QWidget *widget) const;
    bool hasOverlay() const;

    // `overlay` is a child widget over this navigator; `close` ends it with a result and must
    // make it leave (it stays registered until it is destroyed or closed).
    void addOverlay(QWidget *overlay, std::function<void(JsonValue)> close);

    // The nearest navigator that holds `widget`, `widget` itself included; null when none.
    static Navigator *of(const QWidget *widget);
    // The outermost navigator that holds `widget` (the window's own stack); null when none.
    static Navigator *outermost(const QWidget *widget);

signals:
    // The page on top changed.
    void currentChanged(QWidget *page);

private:
    struct Page {
        QWidget *raw = nullptr; // for matching in destroyed(), when the QPointer is already null
        QPointer<QWidget> widget;
        PendingResult result;
    };
    struct OverlayEntry {
        QPointer<QWidget> widget;
        std::function<void(JsonValue)> close;
    };

    void removePage(Page page, JsonValue result);
    void closeOverlays();
    void onPageDestroyed(QObject *page);
    void pruneOverlays();

    QStackedLayout *m_stack;
    std::vector<Page> m_pages;
    std::vector<OverlayEntry> m_overlays;
};

// True while `widget` exists and neither it nor any widget holding it has been popped or
// closed. Code that resumes after an await shows nothing through a widget that is not mounted.
bool isMounted(const QWidget *widget);
// Marks `widget` (and so everything inside it) as leaving; used for popped pages and closed
// overlays, which are deleted later.
void markUnmounted(QWidget *widget);

// Awaits `task` and drops its result: a push() or a sheet whose result nobody reads, handed to
// startDetached.
//   startDetached(dropResult(navigator->push(page)), QStringLiteral("Requests: "));
QCoro::Task<> dropResult(QCoro::Task<JsonValue> task);

// Pushes `page` on the navigator nearest to `context` and completes with the page's result.
// Without a navigator the page is deleted and the result is null.
//   const JsonValue saved = co_await openPage(this, new EmployeeForm(ctx));
QCoro::Task<JsonValue> openPage(QWidget *context, QWidget *page);
// The same without waiting; a failure is logged prefixed with `what`.
void openPageDetached(QWidget *context, QWidget *page, const QString &what);
