// Both shells against a hostile stand-in: for a few seeds, an employee and then an
// administrator sign in, every page of the shell and of its menu is opened, refreshed a few
// times and its first record tapped, and after each step, once the requests have ended, no
// button is left busy, nothing escaped to the debug log and the window still answers.
#include "chaos.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "main.h"
#include "screens/admin/admin_shell.h"
#include "screens/employee/employee_shell.h"
#include "standin_service.h"
#include "support/drain.h"
#include "support/message_log.h"
#include "support/session_fixture.h"
#include "support/shared_demo.h"
#include "support/tasks.h"
#include "widgets/action.h"
#include "widgets/adaptive_shell.h"
#include "widgets/cards.h"
#include "widgets/ink.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/paged_list.h"
#include "widgets/theme.h"

#include <QElapsedTimer>
#include <cstdio>
#include <QListView>
#include <QPointer>
#include <QtTest>

namespace {

// 11:30 on Tuesday 15 December 2026 in India, on both sides.
const QDateTime kNow(QDate(2026, 12, 15), QTime(6, 0), Qt::UTC);

// The delays of the mix shortened, so that a seed's walk stays well inside a minute under
// the sanitizers while late answers still come after the page has moved on.
constexpr double kDelayScale = 0.15;
constexpr int kRefreshes = 2;
constexpr int kQuietMs = 80;      // no new request and none held back for this long
constexpr int kSettleMs = 15000;  // a step that never settles is itself a failure

// Menu rows that end the walk or leave the app rather than open a page.
const QStringList kSkippedRows{QStringLiteral("qv_account_sign_out"), QStringLiteral("qv_account_privacy"),
                               QStringLiteral("qv_account_terms")};

// What the offscreen platform says of itself; anything else logged is the client's.
const QStringList kPlatformNoise{QStringLiteral("This plugin does not support propagateSizeHints()")};

QString where(const QObject *object)
{
    QStringList chain;
    for (const QObject *o = object; o; o = o->parent())
        chain.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return chain.join(QLatin1Char('/'));
}

// QV_CHAOS_TRACE=1 prints the walk's steps, for finding where a seed goes wrong.
void trace(const QString &line)
{
    static const bool on = qEnvironmentVariableIsSet("QV_CHAOS_TRACE");
    if (on)
        std::fprintf(stderr, "chaos walk: %s\n", qPrintable(line));
}

void tap(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !qobject_cast<InkWell *>(widget))
        button->click();
    else
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestChaos : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bothShells_data();
    void bothShells();

private:
    // Waits until the stand-in has held nothing back and seen no request for a while.
    void settle(const QString &step);
    // No busy button, no running action mark, no refresh still turning; nothing logged.
    void checkCalm(const QString &step);
    QStringList busyThings() const;
    void signIn(const QString &login, RootGate::Kind kind);
    void signOut();
    // Opens every entry, refreshes it, taps its first record; the menu page's rows as well.
    void walkShell(AdaptiveShell *shell, const QStringList &ids, const QString &menuId);
    void visit(QWidget *page, const QString &step, int refreshes);
    void refresh(QWidget *page);
    void openFirstRecord(QWidget *page, const QString &step);
    // Presses the first action button of the open sheet, else of `page`, and closes what it opened.
    void pressFirstButton(QWidget *page, const QString &step);
    void closeWhatOpened(Navigator *nav, int depth);
    QWidget *topPage(QWidget *page) const;

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<StandinService> m_standin;
    std::unique_ptr<SessionEnv> m_env;
    std::unique_ptr<QuorvaneApp> m_app;
    std::unique_ptr<MessageLog> m_log;
    AppContext *m_ctx = nullptr;
    QStringList m_walked;
};

void TestChaos::initTestCase() { registerAppFonts(); }

void TestChaos::init()
{
    applyTheme(Brightness::light);
    m_walked.clear();
    m_clock = std::make_unique<ManualClock>(kNow);
    Clock::setInstance(m_clock.get());
}

void TestChaos::cleanup()
{
    m_app.reset();
    drainDeferredWork();
    m_env.reset();
    drainDeferredWork();
    m_standin.reset();
    drainDeferredWork();
    m_log.reset();
    Clock::setInstance(nullptr);
}

void TestChaos::settle(const QString &step)
{
    // Settled: the stand-in holds nothing back, has seen no request for a while, and nothing
    // in the window is busy. A step still busy at the limit is left to checkCalm to name.
    const Chaos *chaos = m_standin->chaos();
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    int seen = chaos->seen();
    bool serverQuiet = false;
    while (total.elapsed() < kSettleMs) {
        QTest::qWait(10);
        if (chaos->seen() != seen || chaos->pending() > 0) {
            seen = chaos->seen();
            quiet.restart();
            serverQuiet = false;
        } else if (quiet.elapsed() >= kQuietMs) {
            serverQuiet = true;
            if (busyThings().isEmpty()) {
                drainDeferredWork(2);
                return;
            }
        }
    }
    QVERIFY2(serverQuiet, qPrintable(step + QStringLiteral(": the requests never ended")));
}

QStringList TestChaos::busyThings() const
{
    QWidget *window = m_app.get();
    QStringList busy;
    for (const BusyButton *b : window->findChildren<BusyButton *>())
        if (b->isBusy())
            busy << QStringLiteral("busy button ") + where(b);
    QList<QObject *> objects = window->findChildren<QObject *>();
    objects.prepend(window);
    for (const QObject *o : objects)
        for (const QByteArray &name : o->dynamicPropertyNames())
            if (name.endsWith("_busy") && Action::Mark::isSet(*o, name.constData()))
                busy << QStringLiteral("action mark %1 on %2").arg(QString::fromLatin1(name), where(o));
    for (const Page *p : window->findChildren<Page *>())
        if (p->isRefreshing())
            busy << QStringLiteral("page refreshing ") + where(p);
    for (const Loader *l : window->findChildren<Loader *>())
        if (l->isRefreshing())
            busy << QStringLiteral("loader refreshing ") + where(l);
    for (const PagedList *l : window->findChildren<PagedList *>())
        if (l->isLoading())
            busy << QStringLiteral("list loading ") + where(l);
    return busy;
}

void TestChaos::checkCalm(const QString &step)
{
    QWidget *window = m_app.get();
    const QStringList busy = busyThings();
    QVERIFY2(busy.isEmpty(), qPrintable(step + QStringLiteral(": ") + busy.join(QStringLiteral("; "))));
    QStringList logged;
    for (const QString &line : m_log->lines())
        if (!kPlatformNoise.contains(line))
            logged << line;
    QVERIFY2(logged.isEmpty(), qPrintable(step + QStringLiteral(" logged: ") + logged.join(QStringLiteral(" | "))));

    // Still answering: a queued call runs and the window paints.
    bool ran = false;
    QTimer::singleShot(0, window, [&ran] { ran = true; });
    QTRY_VERIFY2_WITH_TIMEOUT(ran, qPrintable(step), 5000);
    QVERIFY2(!window->grab().isNull(), qPrintable(step));
}

void TestChaos::signIn(const QString &login, RootGate::Kind kind)
{
    // The sign-in route stays honest, but the record read after it may not: keep going
    // until the gate shows the shell.
    const Ended end = finish(m_ctx->session->login(login, QString::fromLatin1(Demo::kPassword), QStringLiteral("windows")),
                             20000);
    QVERIFY2(end.finished && !end.apiError && !end.otherError, qPrintable(login));
    QTRY_VERIFY_WITH_TIMEOUT(m_app->gate()->kind() == kind, 10000);
    settle(login + QStringLiteral(" signed in"));
    if (QTest::currentTestFailed())
        return;
    checkCalm(login + QStringLiteral(" signed in"));
}

void TestChaos::signOut()
{
    finish(m_ctx->session->logout(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_app->gate()->kind() == RootGate::Kind::login, 10000);
    settle(QStringLiteral("signed out"));
    drainDeferredWork();
    m_log->clear(); // a sign-out under the mix may say its goodbye request failed
}

QWidget *TestChaos::topPage(QWidget *page) const
{
    if (auto *nav = qobject_cast<Navigator *>(page))
        return nav->currentPage();
    return page;
}

void TestChaos::refresh(QWidget *page)
{
    bool asked = false;
    QList<Page *> pages = page->findChildren<Page *>();
    if (auto *self = qobject_cast<Page *>(page))
        pages.prepend(self);
    for (Page *p : pages) {
        QPushButton *button = p->header()->refreshButton();
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            asked = true;
        }
    }
    if (!asked)
        for (Loader *l : page->findChildren<Loader *>())
            if (l->isVisible())
                l->refresh();
    // A failure view's "Try again" is part of reloading too.
    for (ErrorRetry *e : page->findChildren<ErrorRetry *>())
        if (e->isVisible() && e->retryButton()->isEnabled())
            e->retryButton()->click();
}

void TestChaos::openFirstRecord(QWidget *page, const QString &step)
{
    Navigator *nav = Navigator::of(page);
    const int depth = nav ? nav->depth() : 0;
    QPointer<QWidget> target;
    // A record's card first, else another tappable row; filter chips and menu rows are not
    // records (menu rows are walked as pages of their own).
    for (AppCard *card : page->findChildren<AppCard *>()) {
        if (card->isTappable() && card->isVisible()) {
            target = card;
            break;
        }
    }
    for (InkWell *row : target ? QList<InkWell *>() : page->findChildren<InkWell *>()) {
        if (row->isTappable() && row->isVisible() && !qobject_cast<MenuRow *>(row)
            && !row->inherits("ChoiceChip")) {
            target = row;
            break;
        }
    }
    if (!target) {
        for (PagedList *list : page->findChildren<PagedList *>()) {
            if (list->isVisible() && list->model()->rowCount() > 0) {
                const QRect rect = list->view()->visualRect(list->model()->index(0, 0));
                QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.center());
                target = list;
                break;
            }
        }
    } else {
        // Once closed again before its answers come, then left open until they have.
        tap(target);
        QCoreApplication::processEvents();
        closeWhatOpened(nav, depth);
        settle(step + QStringLiteral(": first record closed early"));
        if (QTest::currentTestFailed())
            return;
        checkCalm(step + QStringLiteral(": first record closed early"));
        if (QTest::currentTestFailed() || !target)
            return;
        tap(target);
    }
    const bool card = target && !qobject_cast<PagedList *>(target.data());
    trace(step + QStringLiteral(": first record ") + (target ? where(target) : QStringLiteral("none")));
    if (!target)
        return;
    settle(step + QStringLiteral(": first record"));
    if (QTest::currentTestFailed())
        return;
    checkCalm(step + QStringLiteral(": first record"));
    if (QTest::currentTestFailed())
        return;
    if (card && nav)
        pressFirstButton(nav->currentPage(), step + QStringLiteral(": first record"));
    closeWhatOpened(nav, depth);
}

void TestChaos::pressFirstButton(QWidget *page, const QString &step)
{
    Navigator *nav = Navigator::of(page);
    const int depth = nav ? nav->depth() : 0;
    QWidget *area = page;
    for (Overlay *o : m_app->findChildren<Overlay *>())
        if (!o->isClosed())
            area = o;
    for (BusyButton *button : area->findChildren<BusyButton *>()) {
        // The walk needs its account, and signing in is not a page's action.
        if (!button->isVisible() || !button->isEnabled() || button->text().contains(QLatin1String("delete"), Qt::CaseInsensitive)
            || button->text() == QLatin1String("Sign in"))
            continue;
        const QString pressed = step + QStringLiteral(": pressed ") + button->text();
        trace(pressed);
        button->click();
        settle(pressed);
        if (QTest::currentTestFailed())
            return;
        // A question it asks keeps it busy until answered: closing it is the answer.
        closeWhatOpened(nav, depth);
        settle(pressed + QStringLiteral(", closed"));
        if (QTest::currentTestFailed())
            return;
        checkCalm(pressed);
        return;
    }
}

void TestChaos::closeWhatOpened(Navigator *nav, int depth)
{
    for (Overlay *o : m_app->findChildren<Overlay *>())
        if (!o->isClosed())
            o->close();
    if (nav)
        while (nav->depth() > depth && nav->pop()) {
        }
    drainDeferredWork();
}

void TestChaos::visit(QWidget *page, const QString &step, int refreshes)
{
    m_walked << step;
    settle(step);
    if (QTest::currentTestFailed())
        return;
    checkCalm(step);
    if (QTest::currentTestFailed())
        return;
    for (int k = 0; k < refreshes; ++k) {
        const int before = m_standin->chaos()->seen();
        refresh(topPage(page));
        if (k == 0) {
            // A second refresh while the first one runs.
            QCoreApplication::processEvents();
            refresh(topPage(page));
        }
        settle(step + QStringLiteral(" refreshed"));
        trace(QStringLiteral("%1 refreshed: %2 requests").arg(step).arg(m_standin->chaos()->seen() - before));
        if (QTest::currentTestFailed())
            return;
        checkCalm(step + QStringLiteral(" refreshed"));
        if (QTest::currentTestFailed())
            return;
    }
    pressFirstButton(topPage(page), step);
    if (QTest::currentTestFailed())
        return;
    openFirstRecord(topPage(page), step);
}

void TestChaos::walkShell(AdaptiveShell *shell, const QStringList &ids, const QString &menuId)
{
    // First a rush through every page, each refreshed at once, so that answers arrive for
    // pages already left.
    for (const QString &id : ids) {
        shell->select(id);
        QCoreApplication::processEvents();
        if (QWidget *page = shell->page(id))
            refresh(topPage(page));
        QCoreApplication::processEvents();
    }
    settle(QStringLiteral("rush"));
    if (QTest::currentTestFailed())
        return;
    checkCalm(QStringLiteral("rush"));
    if (QTest::currentTestFailed())
        return;

    for (const QString &id : ids) {
        shell->select(id);
        QWidget *page = shell->page(id);
        QVERIFY2(page, qPrintable(id));
        visit(page, id, kRefreshes);
        if (QTest::currentTestFailed())
            return;
    }

    // The menu's rows: each opens its page (or sheet) over the menu.
    shell->select(menuId);
    QWidget *menu = topPage(shell->page(menuId));
    QStringList rows;
    for (MenuRow *row : menu->findChildren<MenuRow *>())
        if (row->isTappable() && !row->objectName().isEmpty() && !kSkippedRows.contains(row->objectName()))
            rows << row->objectName();
    for (const QString &name : rows) {
        MenuRow *row = menu->findChild<MenuRow *>(name);
        QVERIFY2(row, qPrintable(name));
        Navigator *nav = Navigator::of(menu);
        const int depth = nav ? nav->depth() : 0;
        tap(row);
        QWidget *opened = nav && nav->depth() > depth ? nav->currentPage() : menu;
        visit(opened, menuId + QLatin1Char('/') + name, 1);
        if (QTest::currentTestFailed())
            return;
        closeWhatOpened(nav, depth);
        settle(name + QStringLiteral(" closed"));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestChaos::bothShells_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 7u, 2026u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestChaos::bothShells()
{
    QFETCH(quint32, seed);
    StandinConfig config;
    config.clock = [] { return kNow; };
    config.people = 12;
    config.demo = &sharedDemo;
    config.chaosSeed = seed;
    config.chaosDelayScale = kDelayScale;
    m_standin = std::make_unique<StandinService>(config);
    QString error;
    QVERIFY2(m_standin->loadOrCreate(&error) && m_standin->listen(0, &error), qPrintable(error));
    m_standin->state().company()["location_check"] = false;

    m_env = std::make_unique<SessionEnv>();
    m_env->ctx->api->saveBase(m_standin->apiUrl());
    ContextSetup(*m_env->ctx).setOpenLink([](const QUrl &) { return true; });
    m_ctx = m_env->ctx;
    m_log = std::make_unique<MessageLog>(MessageLog::passOn);
    m_app = std::make_unique<QuorvaneApp>(std::move(m_env->owned));
    m_app->resize(1280, 820);
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    // A first start: nothing stored, so the restore signs out at once.
    QVERIFY(finish(m_ctx->session->restore()).ok());
    QTRY_VERIFY(m_app->gate()->kind() == RootGate::Kind::login);
    m_log->clear();

    QElapsedTimer took;
    took.start();
    for (const bool reportWriter : {false, true}) {
        const QString login = reportWriter ? QStringLiteral("BW004") : QStringLiteral("BW002");
        signIn(login, RootGate::Kind::employee);
        if (QTest::currentTestFailed())
            return;
        auto *employee = qobject_cast<EmployeeShell *>(m_app->gate()->screen());
        QVERIFY(employee);
        QStringList ids;
        for (const ShellItem &item : EmployeeShell::itemsFor(*m_ctx, reportWriter))
            ids << item.id;
        walkShell(employee->shell(), ids, QStringLiteral("more"));
        if (QTest::currentTestFailed())
            return;
        signOut();
    }

    signIn(QStringLiteral("BW001"), RootGate::Kind::admin);
    if (QTest::currentTestFailed())
        return;
    auto *admin = qobject_cast<AdminShell *>(m_app->gate()->screen());
    QVERIFY(admin);
    QStringList ids;
    for (const AdminShell::Entry &entry : AdminShell::entries())
        ids << QString::fromLatin1(entry.id);
    walkShell(admin->shell(), ids, QStringLiteral("more"));
    if (QTest::currentTestFailed())
        return;
    qInfo().noquote() << QStringLiteral("seed %1: %2 steps, %3 requests, %4 ms")
                             .arg(seed)
                             .arg(m_walked.size())
                             .arg(m_standin->chaos()->seen())
                             .arg(took.elapsed());
}

QTEST_MAIN(TestChaos)
#include "test_chaos.moc"
