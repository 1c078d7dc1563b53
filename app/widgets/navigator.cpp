/*
 * Keeps a stack of pages and lets a coroutine await the value a page ends with. push() stores the
 * page beside a PendingResult and suspends on it; popping, the destructor and the page's own
 * destroyed() signal complete that result, which wakes the caller. Overlays above the pages are
 * held as weak pointers with a close callback and are dealt with before pages. Outside the
 * destructor, an entry leaves m_pages before its result completes, so code reacting to the change
 * sees the new stack.
 */
#include "widgets/navigator.h"

#include "core/tasks.h"
#include "widgets/messages.h"

#include <QCoreApplication>
#include <QStackedLayout>
#include <QVariant>
#include <algorithm>
#include <coroutine>

// ---- PendingResult ----

struct PendingResult::State {
    bool done = false;
    JsonValue value;
    // Handles of the suspended coroutines, not owned here; complete() takes the list and resumes
    // each handle once.
    std::vector<std::coroutine_handle<>> waiters;
};

namespace {
struct PendingAwaiter {
    std::shared_ptr<PendingResult::State> state;
    // A result that is already complete skips the suspension; a handle queued after complete()
    // would find nothing left to resume it.
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
    JsonValue await_resume() const { return state->value; }
};
} // namespace

PendingResult::PendingResult() : m_state(std::make_shared<State>()) {}

void PendingResult::complete(JsonValue value)
{
    if (m_state->done)
        return;
    m_state->done = true;
    m_state->value = std::move(value);
    // Flag and value are set before this point because, without an application object, the loop
    // resumes the waiters right here. Looping over a local list keeps it intact whatever a resumed
    // coroutine does.
    auto waiters = std::move(m_state->waiters);
    m_state->waiters.clear();
    for (auto h : waiters) {
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [h] { h.resume(); }, Qt::QueuedConnection);
        else
            h.resume();
    }
}

bool PendingResult::isDone() const { return m_state->done; }

QCoro::Task<JsonValue> PendingResult::wait() const
{
    // The frame keeps the state alive until the value has been handed over. The awaiter is a
    // named local: g++ 12 destroys a temporary awaiter inside co_await twice.
    PendingAwaiter awaiter{m_state};
    JsonValue value = co_await awaiter;
    co_return value;
}

// ---- Navigator ----

Navigator::Navigator(QWidget *parent) : QWidget(parent), m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator()
{
    // Children go after this body; complete every await now so none waits for good.
    for (auto &entry : m_overlays) {
        if (entry.widget)
            disconnect(entry.widget, nullptr, this, nullptr);
    }
    // QWidget's destructor deletes the pages after m_pages is gone, and their destroyed() signals
    // would still reach onPageDestroyed() if they stayed connected.
    for (auto &page : m_pages) {
        if (page.widget)
            disconnect(page.widget, nullptr, this, nullptr);
        page.result.complete(nullptr);
    }
}

QCoro::Task<JsonValue> Navigator::push(QWidget *page)
{
    Page entry{page, page, PendingResult()};
    // This copy shares its state with the entry moved into m_pages below, so completing the stored
    // one ends this wait.
    PendingResult result = entry.result;
    m_stack->addWidget(page);
    connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
    m_pages.push_back(std::move(entry));
    m_stack->setCurrentWidget(page);
    emit currentChanged(page);
    // Only the result is awaited: nothing of `this` is touched after this point.
    co_return co_await result.wait();
}

bool Navigator::pop(JsonValue result)
{
    // Dead entries go first, or one of them would swallow this pop and the page would stay.
    pruneOverlays();
    if (!m_overlays.empty()) {
        // Taken off the list before its callback runs, since closing can run code that looks at or
        // changes m_overlays.
        OverlayEntry top = m_overlays.back();
        m_overlays.pop_back();
        top.close(std::move(result));
        return true;
    }
    if (m_pages.size() <= 1)
        return false;
    Page top = std::move(m_pages.back());
    m_pages.pop_back();
    removePage(std::move(top), std::move(result));
    return true;
}

void Navigator::popToFirst()
{
    closeOverlays();
    // With no navigator above, this is the outermost one, and overlays that belong to inner
    // navigators may be open over it.
    if (!of(parentWidget())) {
        const auto inner = findChildren<Navigator *>();
        for (Navigator *nav : inner)
            nav->closeOverlays();
    }
    while (m_pages.size() > 1) {
        Page top = std::move(m_pages.back());
        m_pages.pop_back();
        removePage(std::move(top), nullptr);
    }
}

void Navigator::removePage(Page page, JsonValue result)
{
    if (QWidget *w = page.widget) {
        disconnect(w, nullptr, this, nullptr);
        // deleteLater() leaves the page alive until the event loop runs; the mark tells code
        // resumed in the meantime that it is on its way out.
        markUnmounted(w);
        m_stack->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    // The caller has already taken the entry off m_pages, so back() is the page underneath:
    // popping C from A, B, C shows B.
    if (!m_pages.empty() && m_pages.back().widget)
        m_stack->setCurrentWidget(m_pages.back().widget);
    page.result.complete(std::move(result));
    emit currentChanged(currentPage());
}

void Navigator::closeOverlays()
{
    pruneOverlays();
    // Closed newest first from a local list, so a callback that reaches this navigator cannot
    // invalidate the iteration.
    auto overlays = std::move(m_overlays);
    m_overlays.clear();
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
        if (it->widget)
            it->close(nullptr);
    }
}

void Navigator::onPageDestroyed(QObject *page)
{
    auto it = std::find_if(m_pages.begin(), m_pages.end(),
                           [page](const Page &p) { return p.raw == page; });
    if (it == m_pages.end())
        return;
    // Read before erase() invalidates the iterator. Losing a page from the middle leaves the
    // visible one in place, so no signal follows.
    const bool wasTop = (it + 1 == m_pages.end());
    PendingResult result = it->result;
    m_pages.erase(it);
    result.complete(nullptr);
    if (wasTop)
        emit currentChanged(currentPage());
}

void Navigator::pruneOverlays()
{
    std::erase_if(m_overlays, [](const OverlayEntry &e) { return !e.widget || !isMounted(e.widget); });
}

int Navigator::depth() const { return int(m_pages.size()); }

QWidget *Navigator::currentPage() const
{
    return m_pages.empty() ? nullptr : m_pages.back().widget.data();
}

QWidget *Navigator::firstPage() const
{
    return m_pages.empty() ? nullptr : m_pages.front().widget.data();
}

bool Navigator::isPushed(const QWidget *widget) const
{
    // Climbs to the direct child of this navigator that holds the widget. An overlay can be such a
    // child too, but it matches no entry in m_pages.
    const QWidget *page = widget;
    while (page && page->parentWidget() != this)
        page = page->parentWidget();
    if (!page)
        return false;
    const auto it = std::find_if(m_pages.begin(), m_pages.end(), [page](const Page &p) { return p.raw == page; });
    return it != m_pages.end() && it != m_pages.begin();
}

bool Navigator::hasOverlay() const
{
    return std::any_of(m_overlays.begin(), m_overlays.end(),
                       [](const OverlayEntry &e) { return e.widget && isMounted(e.widget); });
}

void Navigator::addOverlay(QWidget *overlay, std::function<void(JsonValue)> close)
{
    pruneOverlays();
    m_overlays.push_back({overlay, std::move(close)});
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
    }
    return nullptr;
}

Navigator *Navigator::outermost(const QWidget *widget)
{
    Navigator *found = nullptr;
    // The search restarts above each navigator found: for a widget in B, which lies in A, it
    // visits B, then A, and returns A.
    for (Navigator *nav = of(widget); nav; nav = of(nav->parentWidget()))
        found = nav;
    return found;
}

bool isMounted(const QWidget *widget) { return widget && !markedGone(widget); }

void markUnmounted(QWidget *widget) { markGone(widget); }

QCoro::Task<> dropResult(QCoro::Task<JsonValue> task) { co_await std::move(task); }

QCoro::Task<JsonValue> openPage(QWidget *context, QWidget *page)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        delete page;
        co_return JsonValue();
    }
    // QCoro tasks start at once, so the page is already on the stack before the await below.
    auto pushed = navigator->push(page);
    JsonValue result = co_await std::move(pushed);
    co_return result;
}

void openPageDetached(QWidget *context, QWidget *page, const QString &what)
{
    startDetached(dropResult(openPage(context, page)), what);
}
