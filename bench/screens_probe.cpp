// The client's side of bench/screens: signs in to a stand-in as the administrator and opens
// every page of the administrators' shell in a 1280x820 window, RUNS times each (plus one
// round that warms the caches and is not printed). Each opening goes through three steps, and
// the probe prints one line per page and figure:
//   <page> open <ms of each run>     the slowest reply of the opening to its first paint
//   <page> block <ms of each run>    the longest the event loop was held while opening
//   <page> jump <ms of each run>     the same while every scroll bar is dragged straight to
//                                    its end and back to the top
//   <page> scroll <ms of each run>   the same while the page scrolls to its end
//   <page> filter <ms of each run>   the same while a filter is applied (pages with one)
//   <page> failed <message>          instead, when the page showed a failure or never settled
// The JSON time-out is 5 minutes: the figures are the client's, and a large company's
// stand-in may take long to answer.
//
// A reply's time runs from the Api's onReplyParsed (the reply read and parsed, just before the
// screen's coroutine takes it) to the end of the first paint pass in which a widget of the page
// was painted after it; the page's figure is its slowest reply's. Under the offscreen platform
// the window's backing store is painted and flushed in one pass of its update request, and a
// zero timer started from a paint event fires only once that pass is over.
//
// The event loop is held for as long as one event given to the application at the top level
// takes (a paint pass, a reply's handling, a timer's slice); nested dispatches belong to it.
// The probe's own scrolls and filters run inside an event too, as the user's would.
//
// A step ends once no reply came for kQuietMs. Scrolling moves every vertical scroll bar of the
// page down by its page step a frame at a time, as a fast wheel would, and goes on as long as a
// reply or a lazily made card makes it longer (paged lists), up to kMostScrollSteps. The filter
// step takes the first of: a department chip, the department drop-down, the search field (two
// letters typed), the analytics page's 90 days.
#include "core/api.h"
#include "core/app_context.h"
#include "context_setup.h"
#include "core/preferences.h"
#include "core/secure_store.h"
#include "core/session.h"
#include "support/fake_secure_store.h"
#include "screens/admin/admin_shell.h"
#include "screens/admin/analytics_screen.h"
#include "widgets/adaptive_shell.h"
#include "widgets/filter_bar.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/picker_field.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int kQuietMs = 600;
constexpr int kFrameMs = 16;
constexpr int kMostScrollSteps = 200;
constexpr int kStepTimeoutMs = 360000;

// Times every event the application hands out at the top level of the event loop.
class ProbeApp : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Every thread's events come through here (the network thread's too), but only the GUI
        // thread's hold its loop. The depth is the GUI thread's alone: shared, an update lost to
        // a race with the network thread left it above zero for good, so every later event
        // read as nested and pages after the live board showed holds of 0.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (m_depth > 0) {
            ++m_depth;
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        QElapsedTimer timer;
        timer.start();
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        m_longest = std::max(m_longest, timer.nsecsElapsed());
        return done;
    }

    // The longest top-level event since the last call, in milliseconds.
    double takeLongest()
    {
        const double ms = double(m_longest) / 1e6;
        m_longest = 0;
        return ms;
    }

private:
    int m_depth = 0;
    qint64 m_longest = 0;
};

ProbeApp *probeApp() { return static_cast<ProbeApp *>(qApp); }

// Runs the event loop for about `ms`.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Replies to the page and their first paints.
class PaintClock : public QObject {
public:
    explicit PaintClock(Api &api)
    {
        m_clock.start();
        api.onReplyParsed = [this](const QUrl &) {
            if (!m_page)
                return;
            m_lastReply = m_clock.elapsed();
            ++m_replies;
            if (!m_pending)
                m_pending = m_clock.nsecsElapsed();
        };
        qApp->installEventFilter(this);
    }

    void watch(QWidget *page)
    {
        m_page = page;
        m_pending.reset();
        m_slowest = 0;
        m_replies = 0;
        m_lastReply = m_clock.elapsed();
    }
    int replies() const { return m_replies; }
    double slowest() const { return m_slowest; }
    qint64 quietFor() const { return m_clock.elapsed() - m_lastReply; }
    // Something of the page still to be painted after a reply.
    bool pending() const { return m_pending.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !m_pending || m_flushQueued || !m_page || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_page && !m_page->isAncestorOf(widget))
            return false;
        m_flushQueued = true;
        const qint64 replied = *m_pending;
        m_pending.reset();
        QTimer::singleShot(0, this, [this, replied] {
            m_flushQueued = false;
            m_slowest = std::max(m_slowest, double(m_clock.nsecsElapsed() - replied) / 1e6);
        });
        return false;
    }

private:
    QElapsedTimer m_clock;
    QPointer<QWidget> m_page;
    std::optional<qint64> m_pending;
    bool m_flushQueued = false;
    double m_slowest = 0;
    int m_replies = 0;
    qint64 m_lastReply = 0;
};

// A loader of the page still waiting for its first data or a refresh.
bool loading(QWidget *page)
{
    for (Loader *loader : page->findChildren<Loader *>())
        if ((loader->state().loading && loader->state().data.is_null() && !loader->state().error) || loader->isRefreshing())
            return true;
    return false;
}

// The message of a loader of the page that shows its failure instead of data.
std::optional<QString> failure(QWidget *page)
{
    for (Loader *loader : page->findChildren<Loader *>())
        if (loader->state().error && loader->state().data.is_null())
            return loader->state().error->message;
    return std::nullopt;
}

// Waits for the page to settle: a first reply when `replied` (a page that asks for nothing
// has a few seconds to do so), no loader waiting, then no reply for kQuietMs and nothing left
// to paint. False on the time-out.
bool settle(QWidget *page, PaintClock &clock, bool replied)
{
    QElapsedTimer timer;
    timer.start();
    while ((replied && clock.replies() == 0 && timer.elapsed() < 3000) || loading(page) || clock.quietFor() < kQuietMs
           || clock.pending()) {
        if (timer.elapsed() > kStepTimeoutMs)
            return false;
        spin(5);
    }
    return true;
}

// Runs `move` inside an event of the loop, as a wheel or a drag of the handle does: what the
// scroll makes at once (the cards it brings into view) then counts as a hold. Called from here
// directly, it ran between events and no hold saw it.
void asEvent(const std::function<void()> &move)
{
    bool done = false;
    QTimer::singleShot(0, qApp, [&] {
        move();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QList<QScrollBar *> verticalBars(QWidget *page)
{
    QList<QScrollBar *> bars;
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0)
            bars << area->verticalScrollBar();
    return bars;
}

// Every scroll bar straight to its end, as a drag of its handle does, then back to the top.
bool jumpToEnd(QWidget *page, PaintClock &clock)
{
    // The bars are looked up outside the event: the search goes over every widget of the page.
    const QList<QScrollBar *> bars = verticalBars(page);
    asEvent([&bars] {
        for (QScrollBar *bar : bars)
            bar->setValue(bar->maximum());
    });
    spin(kFrameMs);
    if (!settle(page, clock, false))
        return false;
    const QList<QScrollBar *> again = verticalBars(page);
    asEvent([&again] {
        for (QScrollBar *bar : again)
            bar->setValue(0);
    });
    spin(kFrameMs);
    return true;
}

// Every scroll bar down a page step per frame until all are at their end and stay there.
bool scrollToEnd(QWidget *page, PaintClock &clock)
{
    for (int step = 0; step < kMostScrollSteps; ++step) {
        bool moved = false;
        const QList<QScrollBar *> bars = verticalBars(page);
        asEvent([&bars, &moved] {
            for (QScrollBar *bar : bars) {
                if (bar->value() < bar->maximum()) {
                    bar->setValue(std::min(bar->maximum(), bar->value() + std::max(40, bar->pageStep())));
                    moved = true;
                }
            }
        });
        spin(kFrameMs);
        if (!moved) {
            // A paged list asks for more at its end: wait for it, then go on if it grew.
            if (!settle(page, clock, false))
                return false;
            bool more = false;
            for (QScrollBar *bar : verticalBars(page))
                more = more || bar->value() < bar->maximum();
            if (!more)
                return true;
        }
    }
    return true;
}

template <class T>
T *firstShown(QWidget *page, const QString &name = QString())
{
    for (T *w : page->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Applies the page's first filter; false when it has none.
bool filter(QWidget *page)
{
    // Each as an event, as a click or a key press is: what it does at once is a hold.
    for (FilterRowBase *chips : page->findChildren<FilterRowBase *>())
        if (chips->isVisible() && chips->count() > 1) {
            asEvent([chips] { chips->chip(1)->click(); });
            return true;
        }
    for (ChoiceField *field : page->findChildren<ChoiceField *>())
        if (field->isVisible() && field->objectName().contains(QLatin1String("department")) && field->combo()->count() > 1) {
            asEvent([field] {
                field->combo()->setCurrentIndex(1);
                emit field->combo()->activated(1);
            });
            return true;
        }
    if (FilterBar *bar = firstShown<FilterBar>(page); bar && bar->search()) {
        for (const QString &text : {QStringLiteral("r"), QStringLiteral("ra")}) {
            asEvent([bar, text] { bar->search()->setText(text); });
            spin(120);
        }
        return true;
    }
    if (auto *analytics = page->findChild<AnalyticsScreen *>(); analytics || (analytics = qobject_cast<AnalyticsScreen *>(page))) {
        asEvent([analytics] { analytics->tabs()->segment(2)->click(); });
        return true;
    }
    return false;
}

struct Figures {
    QList<double> open, block, jump, scroll, filter;
};

void print(const char *page, const char *what, const QList<double> &values)
{
    if (values.isEmpty())
        return;
    std::printf("%s %s", page, what);
    for (double v : values)
        std::printf(" %.2f", v);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    ProbeApp app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s BASE EMAIL PASSWORD RUNS [PAGE...]\n", argv[0]);
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    applyTheme(Brightness::light);
    QTemporaryDir dir;
    AppContext ctx(std::make_unique<Preferences>(dir.filePath(QStringLiteral("preferences.json"))),
                   std::make_unique<FakeSecureStore>());
    ContextSetup(ctx).setDesktop(true);
    ctx.api->saveBase(QString::fromUtf8(argv[1]));
    try {
        QCoro::waitFor(ctx.session->login(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QStringLiteral("windows")));
    } catch (const ApiException &e) {
        std::fprintf(stderr, "sign-in refused: %s\n", qPrintable(e.message));
        return 1;
    }
    Api::Timeouts timeouts;
    timeouts.json = std::chrono::minutes(5);
    ctx.api->setTimeouts(timeouts);
    const int runs = QByteArray(argv[4]).toInt();
    QStringList only;
    for (int i = 5; i < argc; ++i)
        only << QString::fromUtf8(argv[i]);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *nav = new Navigator;
    layout->addWidget(nav);
    MessageHost::install(nav);
    auto *home = new QWidget;
    auto *homeLayout = new QVBoxLayout(home);
    homeLayout->setContentsMargins(0, 0, 0, 0);
    nav->push(home);
    window.resize(1280, 820);
    window.show();
    for (int i = 0; i < 2000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        spin(5);
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }

    PaintClock clock(*ctx.api);
    for (const ShellItem &item : AdminShell::items(ctx)) {
        const QByteArray name = item.id.toLatin1();
        if (!only.isEmpty() && !only.contains(item.id))
            continue;
        Figures figures;
        for (int run = 0; run <= runs; ++run) {
            QWidget *page = item.builder();
            probeApp()->takeLongest();
            clock.watch(page);
            homeLayout->addWidget(page);
            bool ok = settle(page, clock, true);
            const double open = clock.slowest();
            std::optional<QString> why = failure(page);
            if (!ok && !why)
                why = QStringLiteral("did not settle");
            ok = ok && !why;
            const double openBlock = probeApp()->takeLongest();
            clock.watch(page);
            ok = ok && jumpToEnd(page, clock);
            const double jumpBlock = probeApp()->takeLongest();
            clock.watch(page);
            ok = ok && scrollToEnd(page, clock);
            const double scrollBlock = probeApp()->takeLongest();
            std::optional<double> filterBlock;
            if (ok) {
                // From the top, as a user who filters does.
                for (QScrollBar *bar : verticalBars(page))
                    bar->setValue(0);
                spin(kFrameMs);
                probeApp()->takeLongest();
                clock.watch(page);
                if (filter(page)) {
                    ok = settle(page, clock, false);
                    filterBlock = probeApp()->takeLongest();
                }
            }
            delete page;
            // Late replies and deferred deletions of this run settle before the next.
            spin(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!ok) {
                // The page's figures would be its failure's: none are given.
                std::printf("%s failed %s\n", name.constData(), qPrintable(why.value_or(QStringLiteral("did not settle"))));
                std::fflush(stdout);
                figures = {};
                break;
            }
            if (run == 0)
                continue;
            figures.open << open;
            figures.block << openBlock;
            figures.jump << jumpBlock;
            figures.scroll << scrollBlock;
            if (filterBlock)
                figures.filter << *filterBlock;
        }
        print(name.constData(), "open", figures.open);
        print(name.constData(), "block", figures.block);
        print(name.constData(), "jump", figures.jump);
        print(name.constData(), "scroll", figures.scroll);
        print(name.constData(), "filter", figures.filter);
        std::fflush(stdout);
    }
    return 0;
}
