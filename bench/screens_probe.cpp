// The client's side of bench/screens: signs in to a stand-in as the administrator and opens
// the large screens in a 1280x820 window, RUNS times each (plus one round that warms the
// caches and is not printed), timing each from its reply parsed to the first paint of the
// screen with that reply's content. Prints one line per screen:
//   <name> <milliseconds of each run, blank-separated>
//
// The start is the Api's onReplyParsed for the screen's request (the reply read and parsed,
// just before the screen's coroutine takes it). The end is the first QEvent::Paint that a
// widget of the screen's content receives once that content exists, plus the rest of that
// paint pass: under the offscreen platform the window's backing store is painted and
// flushed in one pass of the window's update request, and a zero timer started from the
// content's paint event fires only once that pass is over. Paged lists are driven to the
// end of their rows by scrolling to the end after each page; their start is the reply of
// the page that brought the rows to ROWS.
#include "core/api.h"
#include "core/app_context.h"
#include "context_setup.h"
#include "core/preferences.h"
#include "core/secure_store.h"
#include "core/session.h"
#include "support/fake_secure_store.h"
#include "screens/admin/analytics_screen.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/admin/live_screen.h"
#include "screens/admin/register_screen.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/paged_list.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int kRows = 1000;

// One measurement: armed for a request path, it keeps the time of that path's last parsed
// reply and ends at the first paint inside `content()` once `content()` is not null.
class PaintClock : public QObject {
public:
    using Content = std::function<QWidget *()>;

    explicit PaintClock(Api &api)
    {
        m_clock.start();
        api.onReplyParsed = [this](const QUrl &url) {
            if (m_armed && url.path().endsWith(m_path))
                m_replied = m_clock.nsecsElapsed();
        };
        qApp->installEventFilter(this);
    }

    void arm(const QString &path, Content content)
    {
        m_path = path;
        m_content = std::move(content);
        m_replied.reset();
        m_result.reset();
        m_painted = false;
        m_armed = true;
    }

    // Milliseconds, or none when nothing was painted within the time-out.
    std::optional<double> wait(int timeoutMs = 120000)
    {
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!m_result)
            loop.exec();
        m_loop = nullptr;
        m_armed = false;
        return m_result;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_armed || m_painted || event->type() != QEvent::Paint || !m_replied || !watched->isWidgetType())
            return false;
        QWidget *content = m_content();
        auto *widget = static_cast<QWidget *>(watched);
        if (!content || (widget != content && !content->isAncestorOf(widget)))
            return false;
        m_painted = true;
        const qint64 replied = *m_replied;
        // Once this paint pass has been flushed.
        QTimer::singleShot(0, this, [this, replied] {
            m_result = double(m_clock.nsecsElapsed() - replied) / 1e6;
            if (m_loop)
                m_loop->quit();
        });
        return false;
    }

private:
    QElapsedTimer m_clock;
    bool m_armed = false;
    bool m_painted = false;
    QString m_path;
    Content m_content;
    std::optional<qint64> m_replied;
    std::optional<double> m_result;
    QEventLoop *m_loop = nullptr;
};

// Runs the event loop until `done` holds (checked every few milliseconds).
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Scrolls a paged list to its end after each page, so that it asks for the next, until it
// holds `rows` rows.
void pageIn(PagedList *list, int rows)
{
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, [list, rows] {
        if (list->model()->rowCount() >= rows)
            return;
        QTimer::singleShot(0, list, [list] {
            QScrollBar *bar = list->view()->verticalScrollBar();
            bar->setValue(bar->maximum());
            list->checkNearEnd();
        });
    });
}

struct Screen {
    const char *name;
    std::function<QWidget *(AppContext &)> make;
    // Arms the clock for the shown screen; may first wait for an earlier state of it.
    std::function<void(QWidget *, PaintClock &)> arm;
};

template <class T>
std::function<void(QWidget *, PaintClock &)> armLoader(const char *path)
{
    return [path](QWidget *page, PaintClock &clock) {
        const QPointer<T> s(static_cast<T *>(page));
        clock.arm(QString::fromLatin1(path), [s]() -> QWidget * { return s && s->loader() ? s->loader()->content() : nullptr; });
    };
}

// A paged list driven to kRows rows; the clock ends on the list painted with them.
std::function<void(QWidget *, PaintClock &)> armPaged(const char *path, std::function<PagedList *(QWidget *)> listOf)
{
    return [path, listOf](QWidget *page, PaintClock &clock) {
        PagedList *list = listOf(page);
        pageIn(list, kRows);
        const QPointer<PagedList> l(list);
        clock.arm(QString::fromLatin1(path), [l]() -> QWidget * { return l && l->model()->rowCount() >= kRows ? l.data() : nullptr; });
    };
}

QList<Screen> screens()
{
    return {
        {"register", [](AppContext &ctx) -> QWidget * { return new RegisterScreen(ctx); },
         [](QWidget *page, PaintClock &clock) {
             const QPointer<RegisterScreen> s(static_cast<RegisterScreen *>(page));
             clock.arm(QStringLiteral("/admin/register"), [s]() -> QWidget * { return s ? s->grid() : nullptr; });
         }},
        {"live", [](AppContext &ctx) -> QWidget * { return new LiveScreen(ctx); }, armLoader<LiveScreen>("/admin/live")},
        {"attendance-log", [](AppContext &ctx) -> QWidget * { return new AttendanceLogScreen(ctx); },
         armPaged("/admin/attendance", [](QWidget *page) { return static_cast<AttendanceLogScreen *>(page)->list(); })},
        {"notifications", [](AppContext &ctx) -> QWidget * { return new NotificationsScreen(ctx); },
         armPaged("/notifications", [](QWidget *page) { return static_cast<NotificationsScreen *>(page)->list(); })},
        {"analytics-90", [](AppContext &ctx) -> QWidget * { return new AnalyticsScreen(ctx); },
         [](QWidget *page, PaintClock &clock) {
             // The 30 days it opens with first, then the 90 days as a click asks for them.
             auto *s = static_cast<AnalyticsScreen *>(page);
             waitUntil([s] { return s->loader() && s->loader()->content(); });
             const QPointer<AnalyticsScreen> screen(s);
             clock.arm(QStringLiteral("/admin/analytics"), [screen]() -> QWidget * {
                 return screen && screen->days() == 90 && screen->loader() ? screen->loader()->content() : nullptr;
             });
             s->tabs()->segment(2)->click();
         }},
    };
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s BASE EMAIL PASSWORD RUNS [SCREEN...]\n", argv[0]);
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
    if (!waitUntil([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000)) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }

    PaintClock clock(*ctx.api);
    int failed = 0;
    for (const Screen &screen : screens()) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(screen.name)))
            continue;
        QList<double> times;
        for (int run = 0; run <= runs; ++run) {
            QWidget *page = screen.make(ctx);
            homeLayout->addWidget(page);
            screen.arm(page, clock);
            const std::optional<double> ms = clock.wait();
            delete page;
            // Late replies and deferred deletions of this run settle before the next.
            QElapsedTimer settle;
            settle.start();
            waitUntil([&settle] { return settle.elapsed() > 100; });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!ms) {
                std::fprintf(stderr, "%s: no paint with its content\n", screen.name);
                ++failed;
                break;
            }
            if (run > 0)
                times << *ms;
        }
        std::printf("%s", screen.name);
        for (double t : times)
            std::printf(" %.2f", t);
        std::printf("\n");
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
