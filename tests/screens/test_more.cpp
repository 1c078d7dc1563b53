// The employee's More page: the start-with-the-system switch against a fake desktop (held
// answers, refusals both ways, a page that went offstage or away), the rules row's title, the
// notifications badge, the rows' screens on the page's own navigator, and the desktop group.
#include "core/app_context.h"
#include "core/session.h"
#include "screens/employee/calendar_screen.h"
#include "screens/employee/more_screen.h"
#include "screens/employee/requests_screen.h"
#include "screens/employee/rules_screen.h"
#include "screens/shared/notifications_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

namespace {

#ifdef Q_OS_WIN
// The name goes into the refusal texts the tests expect. The row's title is a separate string
// because the two platforms word it differently: one names the system, the other speaks of signing
// in.
const QString kSystem = QStringLiteral("Windows");
const QString kSwitchTitle = QStringLiteral("Start with Windows");
#else
const QString kSystem = QStringLiteral("Linux");
const QString kSwitchTitle = QStringLiteral("Start when I sign in");
#endif

// The desktop's start-with-the-system calls, each held until the test answers it: the query
// with true or false, a change with null (done) or a text (the refusal it throws). Every
// change waits on the `change` of its call, kept in `held`.
class FakeDesktop : public DesktopWindow {
public:
    // Copies of a PendingResult share one answer: a call keeps its own copy, and completing this
    // field from a test ends that call's wait.
    PendingResult query;
    PendingResult change;
    int queries = 0;
    QList<bool> changes;
    // The answers of the changes in call order, so a test can still reach the first one after
    // `change` has been replaced for the second.
    QList<PendingResult> held;

    // The query is counted before the wait, so a test can see that it was asked while it is still
    // unanswered. A null or a text as the answer reads as false, because only JSON true compares
    // equal.
    QCoro::Task<bool> startsWithWindows() override
    {
        ++queries;
        const PendingResult answer = query;
        auto wait = answer.wait();
        const JsonValue value = co_await std::move(wait);
        co_return value == JsonValue(true);
    }

    // The wish and its answer are recorded before the coroutine suspends, so `changes` and `held`
    // are filled as soon as the switch is clicked. The local copy ties this call to its own answer
    // even when a test puts a new PendingResult into `change` during the wait.
    QCoro::Task<> setStartWithWindows(bool on) override
    {
        changes << on;
        held << change;
        const PendingResult answer = change;
        auto wait = answer.wait();
        const JsonValue value = co_await std::move(wait);
        // A text becomes an exception in the awaiting caller. Its wording is what the page later
        // shows after "Exception: ".
        if (value.is_string())
            throw std::runtime_error(value.get<std::string>());
    }
};

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with a new fixture and a
// new fake desktop. A slot ending in _data supplies the rows for the slot of the same name without
// it.
class TestMore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switchWaitsForTheQuery_data();
    void switchWaitsForTheQuery();
    void switchChange_data();
    void switchChange();
    void quickFlips_data();
    void quickFlips();
    void rulesRowTitle_data();
    void rulesRowTitle();
    void notificationsBadge();
    void rowsOpenOnThePagesNavigator_data();
    void rowsOpenOnThePagesNavigator();
    void computerGroupOnlyOnDesktop_data();
    void computerGroupOnlyOnDesktop();

    void renders_data();
    void renders();

private:
    MoreScreen *open(const char *workMode = "content", bool desktop = true, QSize size = {1280, 820});
    // Looked up anew on each call, and null when the page was built without its desktop group;
    // computerGroupOnlyOnDesktop() relies on that null.
    StartWithWindowsRow *row() const { return m_env->nav->findChild<StartWithWindowsRow *>(); }
    MessageHost *messages() const { return MessageHost::find(m_env->nav); }

    std::unique_ptr<ScreenFixture> m_env;
    std::unique_ptr<FakeDesktop> m_desktop;
    // The page's own navigator, set by open(). It is a page of the window's navigator, so it goes
    // when that one closes or pops it.
    Navigator *m_area = nullptr;
};

void TestMore::init()
{
    m_env = std::make_unique<ScreenFixture>();
    m_desktop = std::make_unique<FakeDesktop>();
    // The context gets a bare pointer, so the fake has to outlive it. cleanup() therefore resets
    // m_env before m_desktop.
    ContextSetup(*m_env->ctx).setDesktopWindow(m_desktop.get());
}

void TestMore::cleanup()
{
    // The pages go first, while the fake desktop and the context they were built with still exist.
    m_env->closeNavigator();
    m_area = nullptr;
    // Held calls end now, so nothing waits on a fake that is going.
    m_desktop->query.complete(false);
    // A test may have answered this already; completing it again here covers the tests that left
    // the change open or made none.
    m_desktop->change.complete();
    // quickFlips() replaces `change` before each click, so earlier calls can be reached only
    // through these copies.
    for (PendingResult &held : m_desktop->held)
        held.complete();
    m_env.reset();
    m_desktop.reset();
}

// The page as the shell holds it: the first page of its own navigator inside the window's.
MoreScreen *TestMore::open(const char *workMode, bool desktop, QSize size)
{
    // The user, with the work mode, is signed in before the page is built, since the rules row
    // takes its title from that mode.
    m_env->signIn({{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}, {"work_mode", workMode}});
    ContextSetup(*m_env->ctx).setDesktop(desktop);
    // A bare page lies under the area, so the window's navigator has depth 2 once the page is
    // open, and popping the area still leaves a page to show.
    m_env->nav->push(new QWidget);
    m_area = new Navigator;
    m_area->setObjectName(QStringLiteral("page-more"));
    auto *screen = new MoreScreen(*m_env->ctx);
    // The screen enters its area before the area enters the window's navigator, so the area is
    // never shown empty.
    m_area->push(screen);
    m_env->nav->push(m_area);
    m_env->nav->resize(size);
    // The window has to be shown because several tests check isVisible(), which is false for a
    // child of a hidden window.
    m_env->nav->show();
    return screen;
}

// ---- start with the system ----

void TestMore::switchWaitsForTheQuery_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("it starts with the system") << true;
    QTest::newRow("it does not") << false;
}

// The switch has three states here: unknown while the query is out, then on or off. Both answers
// are run, because an answer of false must also enable the switch and must not be mistaken for the
// unknown state.
void TestMore::switchWaitsForTheQuery()
{
    QFETCH(bool, answer);
    open();
    StartWithWindowsRow *r = row();
    QVERIFY(r);
    QCOMPARE(r->titleLabel()->text(), kSwitchTitle);
    QCOMPARE(r->subtitleLabel()->text(), QStringLiteral("Opens in the tray when you sign in, so activity is counted from check-in"));
    QCOMPARE(m_desktop->queries, 1);
    QVERIFY(r->toggle()->isVisibleTo(m_env->nav));
    QVERIFY(!r->toggle()->isEnabled());
    QVERIFY(!r->toggle()->isOn());
    // This checks for an empty optional, not for "off". After an answer of false isOn() holds
    // false, and this same check would then fail.
    QVERIFY(!r->isOn());
    // A click before the answer does nothing.
    r->toggle()->click();
    QVERIFY(m_desktop->changes.isEmpty());
    QVERIFY(!r->toggle()->isOn());

    m_desktop->query.complete(answer);
    QTRY_VERIFY(r->toggle()->isEnabled());
    QCOMPARE(r->toggle()->isOn(), answer);
    QCOMPARE(r->isOn(), std::optional(answer));
    // Still one query: the click made before the answer did not lead to another.
    QCOMPARE(m_desktop->queries, 1);
    // The row flips a switch and opens no screen, so it must show no chevron, whether it has none
    // or hides it.
    QVERIFY(!r->chevron() || !r->chevron()->isVisibleTo(r));
}

void TestMore::switchChange_data()
{
    QTest::addColumn<bool>("from");
    QTest::addColumn<QString>("refusal"); // empty: the system takes it
    QTest::addColumn<QString>("after");   // "", "offstage" (another page shown) or "gone"
    const QString onRefused = QStringLiteral("Could not set the app to start with ") + kSystem
                              + QStringLiteral(": ERROR: Access is denied.");
    const QString offRefused = QStringLiteral("Could not stop the app from starting with ") + kSystem
                               + QStringLiteral(": the entry is still there");
    QTest::newRow("on, taken") << false << "" << "";
    QTest::newRow("off, taken") << true << "" << "";
    QTest::newRow("on, refused") << false << onRefused << "";
    QTest::newRow("off, refused") << true << offRefused << "";
    // The last two rows send the same refusal while the page is covered and after it was
    // destroyed. A covered page still puts its switch back and reports the refusal; a destroyed
    // one must leave no message.
    QTest::newRow("on, refused while another page shows") << false << onRefused << "offstage";
    QTest::newRow("on, refused after the page went") << false << onRefused << "gone";
}

// One click, with the answer held back so the page can be covered or removed in between. The
// switch moves at once, and a refusal moves it back: from off, a refused change ends at off, while
// one that is taken ends at on.
void TestMore::switchChange()
{
    QFETCH(bool, from);
    QFETCH(QString, refusal);
    QFETCH(QString, after);
    MoreScreen *screen = open();
    // Guarded pointers, since the "gone" case destroys the row and its switch in the middle of the
    // test; they turn null instead of dangling.
    QPointer<StartWithWindowsRow> r = row();
    m_desktop->query.complete(from);
    QTRY_VERIFY(r->toggle()->isEnabled());
    QPointer<ToggleSwitch> toggle = r->toggle();

    toggle->click();
    // It moves before the system answers.
    QCOMPARE(m_desktop->changes, QList<bool>{!from});
    QCOMPARE(toggle->isOn(), !from);
    QCOMPARE(r->isOn(), std::optional(!from));

    if (after == QLatin1String("offstage")) {
        // Pushing a page over the area hides the screen but keeps it alive, so the pending change
        // still has a switch to put back.
        m_env->nav->push(new QWidget);
        QTRY_VERIFY(!screen->isVisible());
    } else if (after == QLatin1String("gone")) {
        // Popping takes the whole area away. Waiting for the row's pointer to turn null makes sure
        // the refusal arrives after the destruction and not during it.
        m_env->nav->pop();
        QTRY_VERIFY(!r);
    }
    if (refusal.isEmpty())
        m_desktop->change.complete();
    else
        m_desktop->change.complete(refusal.toStdString());
    // The waiting coroutines get to finish here, so the checks below see the outcome of the
    // answer.
    drainDeferredWork();

    if (after == QLatin1String("gone")) {
        // The message host belongs to the window's navigator, which is still there, so a message
        // sent by the vanished page would show up here.
        QVERIFY(!messages()->bar());
        return;
    }
    // Taken, the change ends at the flipped value; refused, at the old one. With `from` true, that
    // is false when taken and true when refused.
    const bool ends = refusal.isEmpty() ? !from : from;
    QTRY_COMPARE(toggle->isOn(), ends);
    QCOMPARE(r->isOn(), std::optional(ends));
    QVERIFY(toggle->isEnabled());
    if (refusal.isEmpty()) {
        QVERIFY(!messages()->bar());
    } else {
        QTRY_VERIFY(messages()->bar());
        QCOMPARE(messages()->text(), QStringLiteral("Exception: ") + refusal);
        QVERIFY(messages()->isError());
    }
    // The desktop is not asked again after a change: the page works out the final state from the
    // answer alone.
    QCOMPARE(m_desktop->queries, 1);
}

void TestMore::quickFlips_data()
{
    QTest::addColumn<bool>("from");
    QTest::addColumn<QStringList>("answers"); // one a flip, in order: empty taken, else the refusal
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("message");
    const QString onRefused = QStringLiteral("Could not set the app to start with ") + kSystem + QStringLiteral(": denied");
    const QString offRefused = QStringLiteral("Could not stop the app from starting with ") + kSystem
                               + QStringLiteral(": the entry is still there");
    // The switch starts off and is flipped on, off, on. The first refusal is overtaken by two
    // changes that are taken, so the switch ends on and the refusal is not reported.
    QTest::newRow("on refused, then off and on taken") << false << QStringList{onRefused, "", ""} << true << "";
    QTest::newRow("off refused, then on taken") << true << QStringList{offRefused, ""} << true << "";
    // The first flip turned the system's setting on and the second could not turn it off. The
    // switch falls back to on, the last state the system took, and the refusal is shown because no
    // later flip replaced it.
    QTest::newRow("on taken, off refused") << false << QStringList{"", offRefused} << true << offRefused;
    // On and off were both taken, so the refused third flip falls back to off, which is not the
    // state of the flip before last.
    QTest::newRow("on and off taken, on refused") << false << QStringList{"", "", onRefused} << false << onRefused;
}

// Flips faster than the system answers: the answers come in order (the shell queues the
// changes); until the last one the switch shows the last flip, then what the system holds.
void TestMore::quickFlips()
{
    QFETCH(bool, from);
    QFETCH(QStringList, answers);
    QFETCH(bool, ends);
    QFETCH(QString, message);
    open();
    StartWithWindowsRow *r = row();
    m_desktop->query.complete(from);
    QTRY_VERIFY(r->toggle()->isEnabled());
    // Follows the value of the latest flip, which the switch must show until the last answer is
    // in.
    bool wish = from;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        // A new result before each click gives each change its own answer. With a shared one, the
        // first completion would answer all the flips together.
        m_desktop->change = PendingResult();
        r->toggle()->click();
        wish = !wish;
        QCOMPARE(r->toggle()->isOn(), wish);
    }
    // Each flip has reached the desktop as a call of its own; none was dropped or merged while
    // earlier ones were waiting.
    QCOMPARE(m_desktop->held.size(), answers.size());
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (answers[i].isEmpty())
            m_desktop->held[i].complete();
        else
            m_desktop->held[i].complete(answers[i].toStdString());
        drainDeferredWork();
        // After an earlier answer, even a refusal, the switch must stay at the last flip and no
        // message may appear. The last answer is left out here because the final state is checked
        // after the loop.
        if (i + 1 < answers.size()) {
            QCOMPARE(r->toggle()->isOn(), wish);
            QVERIFY(!messages()->bar());
        }
    }
    QTRY_COMPARE(r->toggle()->isOn(), ends);
    QCOMPARE(r->isOn(), std::optional(ends));
    QVERIFY(r->toggle()->isEnabled());
    if (message.isEmpty()) {
        QVERIFY(!messages()->bar());
    } else {
        QTRY_VERIFY(messages()->bar());
        QCOMPARE(messages()->text(), QStringLiteral("Exception: ") + message);
    }
    QCOMPARE(m_desktop->queries, 1);
}

// ---- rows ----

void TestMore::rulesRowTitle_data()
{
    QTest::addColumn<QString>("workMode");
    QTest::addColumn<QString>("title");
    QTest::newRow("report writer") << "report" << "How hours work";
    QTest::newRow("content") << "content" << "How hours and scores work";
    // A user without a work mode gets the same title as a content user; only "report" drops the
    // word about scores.
    QTest::newRow("no work mode") << "" << "How hours and scores work";
}

void TestMore::rulesRowTitle()
{
    QFETCH(QString, workMode);
    QFETCH(QString, title);
    // The bytes behind constData() last until the end of this statement, so the pointer may be
    // used inside open() but not kept.
    MoreScreen *screen = open(workMode.toUtf8().constData());
    QCOMPARE(screen->rulesRow()->titleLabel()->text(), title);
    QCOMPARE(screen->page()->header()->titleLabel()->text(), QStringLiteral("More"));
}

void TestMore::notificationsBadge()
{
    // Set before the page exists, so the first check covers the count read while building. The
    // loop below covers changes that arrive while the page is open.
    m_env->inbox().set(3);
    MoreScreen *screen = open();
    MenuRow *row = screen->notificationsRow();
    QVERIFY(row->badge()->isVisibleTo(row));
    QCOMPARE(row->badge()->text(), QStringLiteral("3"));
    // The zero in the middle makes the badge disappear and come back, and 12 checks a number of
    // two digits.
    for (const int count : {12, 0, 1}) {
        m_env->inbox().set(count);
        QCOMPARE(row->badge()->isVisibleTo(row), count > 0);
        if (count > 0)
            QCOMPARE(row->badge()->text(), QString::number(count));
    }
}

void TestMore::rowsOpenOnThePagesNavigator_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("screen");
    // The expected class names come from the meta objects, so renaming a screen class cannot leave
    // an outdated text here.
    QTest::newRow("notifications") << "qv_more_notifications" << NotificationsScreen::staticMetaObject.className();
    QTest::newRow("calendar") << "qv_more_calendar" << CalendarScreen::staticMetaObject.className();
    QTest::newRow("requests") << "qv_more_requests" << RequestsScreen::staticMetaObject.className();
    QTest::newRow("rules") << "qv_more_rules" << RulesScreen::staticMetaObject.className();
}

void TestMore::rowsOpenOnThePagesNavigator()
{
    QFETCH(QString, row);
    QFETCH(QString, screen);
    open();
    // Searched by object name under the page's area, where the page itself lives.
    auto *menuRow = m_area->findChild<MenuRow *>(row);
    QVERIFY(menuRow);
    QVERIFY(menuRow->chevron() && menuRow->chevron()->isVisibleTo(menuRow));
    menuRow->click();
    QTRY_COMPARE(m_area->depth(), 2);
    QCOMPARE(QString::fromLatin1(m_area->currentPage()->metaObject()->className()), screen);
    // Inside the page's area, not over the whole window.
    QCOMPARE(m_env->nav->depth(), 2);
    // The window's navigator still has its two pages from open(), the bare one and the area; the
    // new screen was added one level further in.
    QCOMPARE(m_env->nav->currentPage(), m_area);
    // Left by the page's own back control.
    QPushButton *back = nullptr;
    // A page can hold more than one button of this name, so the one that is visible at the moment
    // is picked. A click on a hidden one would not test what a user can do.
    const auto shownBack = [&]() -> QPushButton * {
        for (QPushButton *b : m_area->currentPage()->findChildren<QPushButton *>(QStringLiteral("qv_page_back")))
            if (b->isVisible())
                return b;
        return nullptr;
    };
    // The lookup is repeated until a visible button turns up, and the assignment inside the
    // condition keeps the button for the click.
    QTRY_VERIFY((back = shownBack()) != nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(m_area->depth(), 1);
}

void TestMore::computerGroupOnlyOnDesktop_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QStringList>("groups");
    // The order counts, since the lists are compared whole: the computer's group belongs between
    // Work and Settings.
    QTest::newRow("desktop") << true
                             << QStringList{QStringLiteral("Work"), QStringLiteral("This computer"), QStringLiteral("Settings"),
                                            QStringLiteral("Account")};
    QTest::newRow("not a desktop") << false
                                   << QStringList{QStringLiteral("Work"), QStringLiteral("Settings"), QStringLiteral("Account")};
}

void TestMore::computerGroupOnlyOnDesktop()
{
    QFETCH(bool, desktop);
    QFETCH(QStringList, groups);
    MoreScreen *screen = open("content", desktop);
    QStringList shown;
    for (const MenuGroup *group : screen->findChildren<MenuGroup *>())
        shown << group->titleLabel()->text();
    // Titles are shown in capitals; compare the words.
    for (QString &title : shown)
        title = title.toLower();
    for (QString &title : groups)
        title = title.toLower();
    QCOMPARE(shown, groups);
    // The switch row exists exactly when the app runs as a desktop app.
    QCOMPARE(bool(row()), desktop);
    // Without the desktop group nothing asks the system.
    QCOMPARE(m_desktop->queries, desktop ? 1 : 0);

    auto *work = screen->findChild<MenuGroup *>(QStringLiteral("qv_more_work"));
    QStringList titles;
    // Title and subtitle are joined with a bar, so a row without a subtitle appears as
    // "Notifications|" and a subtitle that slipped in would fail the comparison.
    for (const MenuRow *r : work->findChildren<MenuRow *>())
        titles << r->titleLabel()->text() + QLatin1Char('|') + r->subtitleLabel()->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("Notifications|"), QStringLiteral("Calendar|Your month, holidays and events"),
                                  QStringLiteral("Requests|Leave and time corrections"), QStringLiteral("How hours and scores work|"),
                                  QStringLiteral("How location is used|Only to know if you are at the office")}));
}

// ---- pictures ----

void TestMore::renders_data()
{
    QV_PICTURES_ONLY();
    // These rows have to fill the `size` and `dark` columns that renders() fetches.
    Renders::addSizeRows();
}

void TestMore::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // The theme is applied before the page is built, so the page is created with the right
    // colours.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    m_env->inbox().set(3);
    open("content", true, size);
    // Answered so that the picture shows the switch on and enabled, not waiting for the desktop.
    m_desktop->query.complete(true);
    QTRY_VERIFY(row()->toggle()->isEnabled());
    QTest::qWait(300);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("more"), size, dark));
}

// This creates the program's main(). The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMore)
#include "test_more.moc"
