/*
 * Runs the employee shell in real windows against a test server, clicks and resizes it, and checks
 * which pages exist, which one shows and what outlives a change. init gives each test a fresh
 * session environment; the test then typically signs in, builds a shell inside a Window and shows
 * it before it looks at sizes. The window's width picks the layout: a bottom bar below 720, a
 * narrow rail from 720, the extended sidebar from 1080. Several tests delete or replace the shell
 * while work is pending, so they hold QPointers, which turn null when their widget dies. The
 * test's window is gone before cleanup destroys the environment and drains the remaining events.
 */
#include <QtTest>

#include "support/session_fixture.h"
#include "widgets/icons.h"
#include "widgets/theme.h"
#include "main.h"
#include "screens/employee/employee_shell.h"
#include "screens/shared/notification_links.h"
#include "screens/employee/requests_screen.h"
#include "screens/shared/ranks_screen.h"
#include "screens/shared/targets_screen.h"
#include "widgets/unavailable_page.h"
#include "widgets/adaptive_shell.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/shell_sidebar.h"
#include "support/renders.h"
#include "support/settle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <optional>

// Lets a JsonValue be the type of a test column, as roleLine_data needs.
Q_DECLARE_METATYPE(JsonValue)

using namespace std::chrono_literals;

namespace {

// Has no work_mode; tests that depend on the report writer flag add that field to a copy.
const JsonValue kEmployee = {{"id", 5}, {"name", "Asha Rao"}, {"role", "employee"}, {"designation", "Designer"}};

// Takes the record by value and returns it, so the shared base stays unchanged and calls can be
// nested to set two fields, as the administrator row in roleLine_data does.
JsonValue withField(JsonValue record, const char *key, JsonValue value)
{
    // operator[] on an object adds a missing key and replaces an existing one, so both uses work.
    record[key] = std::move(value);
    return record;
}

// A window whose root navigator's first page holds `content`, as the entry builds it.
struct Window {
    // Declared by value while the navigator is on the heap: adding the navigator to the layout
    // makes it a child of the window, which then deletes it together with the pages inside.
    QWidget window;
    Navigator *root = new Navigator;

    explicit Window(QWidget *content)
    {
        auto *layout = new QVBoxLayout(&window);
        // Without margins the navigator is as wide as the window, so a test width of 719 or 720 is
        // the width the shell really gets.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        MessageHost::install(root);
        root->push(content);
    }
    ~Window() = default;

    // Geometry is settled once this returns: it waits until the window is exposed and then handles
    // the events still queued.
    void showAt(QSize size)
    {
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    // Changes the width and keeps the height. The queued events are handled before it returns, so
    // callers can check the new layout at once.
    void resize(int width)
    {
        window.resize(width, window.height());
        QCoreApplication::processEvents();
    }
    // Returns null when no descendant of the window has that object name, so it can be polled with
    // QTRY_VERIFY until the widget turns up.
    template <typename T>
    T *find(const char *name) const { return window.findChild<T *>(QString::fromLatin1(name)); }
};

// A page that counts how often it is built.
ShellItem counted(const QString &id, int *builds)
{
    ShellItem item;
    item.id = id;
    item.icon = Icons::home;
    item.label = id.toUpper();
    // Keeps a pointer to the caller's counter but its own copy of the id. The counters must
    // outlive the shell, which holds when they are declared before the Window.
    item.builder = [builds, id] {
        ++*builds;
        auto *page = new QLabel(id);
        // The object name tells the page apart later, when a test asks a navigator for its first
        // page.
        page->setObjectName(id);
        return page;
    };
    return item;
}

// Sends press and release to this widget directly, at its centre, and returns after both are
// handled.
void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepsPagesAcrossResizes();
    void sidebarLogoMadeAhead_data();
    void sidebarLogoMadeAhead();
    void narrowLayoutMovesToLastBarPage();
    void pagesAreBuiltWhenFirstShown();
    void messagesStayOverThePages();
    void reselectPopsToFirst_data();
    void reselectPopsToFirst();
    void unreadBadges_data();
    void unreadBadges();
    void roleLine_data();
    void roleLine();
    void employeePages_data();
    void employeePages();
    void reportWriterFlagRestartsTheShell();
    void decisionsOpenTheirRequestsTab();
    void signOut_data();
    void signOut();
    void confirmedSignOutReplacesTheShell();
    void renders_data();
    void renders();

private:
    // Held by pointer so that init can make a new one and cleanup can destroy it at a chosen
    // moment, before the leftover events run.
    std::unique_ptr<SessionEnv> env;
};

void ShellTest::initTestCase()
{
    registerAppFonts();
}

// Runs before each test and each data row, so no theme, session or server answer carries over from
// the one before.
void ShellTest::init()
{
    applyTheme(Brightness::light);
    env = std::make_unique<SessionEnv>();
    // On the desktop each page gets its own navigator; reselectPopsToFirst sets the flag anew for
    // its row to cover the other case.
    ContextSetup(*env->ctx).setDesktop(true);
    // Answers for requests that a shell may send in any of these tests; signOut registers a
    // delayed logout answer of its own.
    env->server.on("GET", "/notifications/unread-count", TestReply::ok({{"unread", 0}}));
    env->server.on("POST", "/auth/logout", TestReply::ok());
}

void ShellTest::cleanup()
{
    // The test's Window was a local and is already destroyed, so no widget of the shell is left to
    // use the context when it goes.
    env.reset();
    // Waiters on closed pages resume from the event loop; let them end before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // processEvents() does not deliver deferred deletes, which is why they are sent explicitly
    // first; this call then runs what else is queued.
    QCoreApplication::processEvents();
}

// Visits three pages, then walks the window through all three layouts and checks after each step
// that the same page widgets, the same stack and the same current page are still there.
void ShellTest::keepsPagesAcrossResizes()
{
    env->signIn(kEmployee);
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(QSize(1280, 820));
    AdaptiveShell *shell = employee->shell();
    QVERIFY(shell->isWide() && shell->isExtended());
    QCOMPARE(shell->sidebar()->width(), AdaptiveShell::kSidebarWidth);
    QCOMPARE(shell->currentId(), QStringLiteral("today"));

    // The visits go today, calendar, work, on purpose different from the items' order, so the two
    // orders can be told apart below.
    click(shell->sidebarTile("calendar"));
    click(shell->sidebarTile("work"));
    QCOMPARE(shell->currentId(), QStringLiteral("work"));
    QCOMPARE(shell->visitedIds(), (QStringList{"today", "calendar", "work"}));
    // Layers follow the items' order, not the order of visits; only the current one shows.
    QCOMPARE(shell->stack()->count(), 3);
    QCOMPARE(shell->stack()->widget(0), shell->page("today"));
    QCOMPARE(shell->stack()->widget(1), shell->page("work"));
    QCOMPARE(shell->stack()->widget(2), shell->page("calendar"));
    QVERIFY(shell->page("work")->isVisible());
    QVERIFY(!shell->page("today")->isVisible());

    // Plain pointers could match by chance if a new page took the address of a deleted one; a
    // QPointer would be null by then and the comparison fails.
    const QList<QPointer<QWidget>> pages = {shell->page("today"), shell->page("calendar"), shell->page("work")};
    const QPointer<QWidget> stack = shell->stack();
    struct Step {
        int width;
        bool wide;
        bool extended;
    };
    // The sidebar's picture: the logo when extended, the mark alone on the rail, and the same
    // picture kept while the form stays (each build of the layout asks again).
    QLabel *logo = nullptr;
    // The picture label is looked up once by its accessible name and kept for the whole loop, so
    // the sidebar has to keep this label through each layout.
    for (QLabel *label : shell->sidebar()->findChildren<QLabel *>()) {
        if (label->accessibleName() == QLatin1String("Quorvane"))
            logo = label;
    }
    QVERIFY(logo);
    // The form and cache key of the picture at the last wide step; empty until there was one, and
    // left alone by the narrow steps.
    std::optional<std::pair<bool, qint64>> lastPicture;
    // The widths lie on both sides of each limit: 1079 and 1080 for the extended sidebar, 719 and
    // 720 for having a sidebar at all. The window starts at 1280, so both limits are crossed
    // downwards and again upwards.
    for (const Step &step : {Step{1079, true, false}, Step{720, true, false}, Step{719, false, false},
                             Step{420, false, false}, Step{1080, true, true}, Step{1280, true, true}}) {
        w.resize(step.width);
        QCOMPARE(shell->isWide(), step.wide);
        QCOMPARE(shell->isExtended(), step.extended);
        QCOMPARE(shell->sidebar()->isVisible(), step.wide);
        QCOMPARE(shell->bottomBar()->isVisible(), !step.wide);
        if (step.wide) {
            QCOMPARE(shell->sidebar()->width(), step.extended ? AdaptiveShell::kSidebarWidth : AdaptiveShell::kRailWidth);
            const QPixmap picture = logo->pixmap();
            // Measured in device-independent pixels, so the expected 26 and 34 hold on a scaled
            // screen as well.
            const QSize size = picture.deviceIndependentSize().toSize();
            if (step.extended)
                QVERIFY2(size.height() == 26 && size.width() > 3 * 26, qPrintable(QString::number(size.width())));
            else
                QCOMPARE(size, QSize(34, 34));
            // An equal cache key means the very same pixmap, not just an equal drawing. With these
            // steps it compares 720 with 1079 on the rail and 1280 with 1080 extended; from 720 to
            // 1080 the form differs, so nothing is compared.
            if (lastPicture && lastPicture->first == step.extended)
                QCOMPARE(picture.cacheKey(), lastPicture->second);
            lastPicture = std::pair(step.extended, picture.cacheKey());
        }
        QCOMPARE(shell->stack(), stack.data());
        QCOMPARE(QList<QPointer<QWidget>>({shell->page("today"), shell->page("calendar"), shell->page("work")}), pages);
        QCOMPARE(shell->currentId(), QStringLiteral("work"));
        QCOMPARE(shell->stack()->currentWidget(), shell->page("work"));
    }
    QCOMPARE(employee->shell(), shell);
}

namespace {

// Returns null if the sidebar has no such label; shownLogo turns that into a null image.
QLabel *sidebarLogo(AdaptiveShell *shell)
{
    for (QLabel *label : shell->sidebar()->findChildren<QLabel *>())
        if (label->accessibleName() == QLatin1String("Quorvane"))
            return label;
    return nullptr;
}

// The sidebar's picture in a shell shown at `width`, after a prefetch for a window `ahead`
// wide (none when 0).
QImage shownLogo(SessionEnv &env, int ahead, int width)
{
    if (ahead > 0) {
        QWidget sized;
        sized.resize(ahead, 820);
        ShellSidebar::prefetchLogo(&sized);
    }
    auto *employee = new EmployeeShell(*env.ctx);
    Window w(employee);
    w.showAt(QSize(width, 820));
    QLabel *logo = sidebarLogo(employee->shell());
    // Copied into an image before the Window goes out of scope and takes the label with it.
    return logo ? logo->pixmap().toImage() : QImage();
}

} // namespace

void ShellTest::sidebarLogoMadeAhead_data()
{
    QTest::addColumn<int>("ahead");
    QTest::addColumn<int>("width");
    QTest::newRow("extended") << 1280 << 1280;
    QTest::newRow("rail") << 900 << 900;
    // The window changed form between the prefetch and the shell.
    QTest::newRow("made for the rail, shown extended") << 900 << 1280;
    // The 900 pixel shell shows the rail's mark, so the extended logo made for 1280 must not
    // appear in it.
    QTest::newRow("made extended, shown on the rail") << 1280 << 900;
    // Too narrow for a sidebar then: nothing is made ahead.
    QTest::newRow("made for the bottom bar") << 600 << 1280;
}

// A logo made ahead on a worker is the picture the sidebar makes for itself, and is taken only
// by a sidebar of the form it was made for.
void ShellTest::sidebarLogoMadeAhead()
{
    QFETCH(int, ahead);
    QFETCH(int, width);
    env->signIn(kEmployee);
    // The reference is what a shell shows with no prefetch at the same width. QImage compares size
    // and pixels, so two separately drawn pictures can be equal.
    const QImage own = shownLogo(*env, 0, width);
    // Two null images would compare equal and let the test pass without any logo.
    QVERIFY(!own.isNull());
    QCOMPARE(shownLogo(*env, ahead, width), own);
}

// A page without a place on the bottom bar cannot stay current there, so narrowing the window
// moves the selection to the bar's last entry.
void ShellTest::narrowLayoutMovesToLastBarPage()
{
    env->signIn(kEmployee);
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(QSize(1280, 820));
    AdaptiveShell *shell = employee->shell();
    // "requests" is in the sidebar but not on the bar, which for this user holds today, work,
    // targets, ranks and more.
    shell->select("requests");
    QPointer<QWidget> requests = shell->page("requests");

    w.resize(420);
    QCOMPARE(shell->currentId(), QStringLiteral("more"));
    QVERIFY(shell->barDestination("more")->isChecked());
    QVERIFY(!shell->barDestination("today")->isChecked());
    QVERIFY(shell->page("more")->isVisible());
    // Widening again does not go back.
    w.resize(1280);
    // The wide layout would have room for "requests" again, yet the selection made by narrowing
    // stays.
    QCOMPARE(shell->currentId(), QStringLiteral("more"));
    QVERIFY(shell->sidebarTile("more")->isChecked());
    QVERIFY(!shell->sidebarTile("requests")->isChecked());
    // Losing the selection does not cost the page: the widget built before is still the one held.
    QCOMPARE(shell->page("requests"), requests.data());

    // The bottom bar changes page.
    w.resize(420);
    // "targets" is on the bar in its own right, so clicking it selects it directly.
    click(shell->barDestination("targets"));
    QCOMPARE(shell->currentId(), QStringLiteral("targets"));
}

void ShellTest::pagesAreBuiltWhenFirstShown()
{
    // Declared before the Window so that they outlive the builders pointing at them.
    int a = 0, b = 0, c = 0;
    // Three items, but only b and c on the bar: a is the first item and has no entry in the narrow
    // layout.
    auto *shell = new AdaptiveShell(*env->ctx, {counted("a", &a), counted("b", &b), counted("c", &c)}, {"b", "c"}, true);
    Window w(shell);
    // Creating the shell and pushing it onto the navigator builds no page; that waits until it is
    // shown.
    QCOMPARE(a + b + c, 0);
    // A narrow first build never builds the first item when the bar lacks it.
    w.showAt(QSize(420, 800));
    QCOMPARE(shell->currentId(), QStringLiteral("c"));
    // Had the first item been chosen and then replaced for the bar, a would count 1 here.
    QCOMPARE(QList<int>({a, b, c}), QList<int>({0, 0, 1}));
    shell->select("b");
    shell->select("c");
    // Goes to the sidebar layout and back to the bar. The counts stay at one each for b and c, and
    // a remains unbuilt although the sidebar offered it.
    w.resize(1000);
    w.resize(300);
    QCOMPARE(QList<int>({a, b, c}), QList<int>({0, 1, 1}));
    // Every page sits in its own navigator on the desktop.
    QVERIFY(shell->navigator("c"));
    QCOMPARE(shell->navigator("c")->firstPage()->objectName(), QStringLiteral("c"));
}

// A message stands over the page area: never over the sidebar's account row and sign-out, nor
// over the bottom bar, and it follows the area as the window crosses the breakpoint; a page
// pushed over the whole shell gets the whole window again.
void ShellTest::messagesStayOverThePages()
{
    int a = 0, b = 0;
    auto *shell = new AdaptiveShell(*env->ctx, {counted("a", &a), counted("b", &b)}, {"a", "b"}, true);
    Window w(shell);
    w.showAt(QSize(1280, 820));
    // The Window installed the host on the root navigator, so that is where it is found.
    MessageHost *host = MessageHost::find(w.root);
    QVERIFY(host);
    showMessage(shell->page("a"), QStringLiteral("Saved"));
    QFrame *bar = host->bar();
    QVERIFY(bar && bar->isVisible());
    // A function, since the area moves with each layout. It is given in the root's coordinates so
    // that it can be set against the bar's geometry.
    const auto pageArea = [&] { return QRect(shell->stack()->mapTo(w.root, QPoint()), shell->stack()->size()); };
    // Covers the extended sidebar, the bottom bar and the rail in turn, with the one message
    // opened before the loop.
    for (const int width : {1280, 420, 900}) {
        w.resize(width);
        QCoreApplication::processEvents();
        const QRect area = pageArea();
        QVERIFY2(area.contains(bar->geometry()), qPrintable(QStringLiteral("%1 wide").arg(width)));
        // A bar shrunk to almost nothing would also lie inside the area; this rules that out.
        QVERIFY(bar->width() > area.width() / 2);
        // The part of the shell next to the pages in this layout, which the message must not
        // touch.
        const QWidget *edge = shell->isWide() ? shell->sidebar() : shell->bottomBar();
        QVERIFY(!QRect(edge->mapTo(w.root, QPoint()), edge->size()).intersects(bar->geometry()));
    }

    // Over the whole window when the shell is not what shows.
    auto *cover = new QWidget;
    w.root->push(cover);
    // The shell may stay visible for a moment after the push, so this waits until the cover has
    // taken its place.
    QTRY_VERIFY(!shell->isVisible());
    showMessage(cover, QStringLiteral("Elsewhere"));
    QTRY_VERIFY(host->bar() && host->bar()->isVisible());
    QCOMPARE(host->bar()->geometry().left(), 15);
    // QRect::right() is left plus width minus one, hence the extra 1. With the root 900 wide the
    // bar runs from 15 to 884, which leaves 15 pixels free on both sides.
    QCOMPARE(host->bar()->geometry().right(), w.root->width() - 1 - 15);
}

void ShellTest::reselectPopsToFirst_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("own navigators") << true;
    QTest::newRow("root navigator") << false;
}

// Selecting the current page again closes what was opened on top of it, but only when the page has
// a navigator of its own; screens on the root navigator are left alone.
void ShellTest::reselectPopsToFirst()
{
    QFETCH(bool, nested);
    // Set before the shell is built, because the check further down expects the page navigators to
    // exist or not according to it.
    ContextSetup(*env->ctx).setDesktop(nested);
    env->signIn(kEmployee);
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(QSize(1280, 820));
    AdaptiveShell *shell = employee->shell();
    // navigator() gives null for a page without its own navigator.
    QCOMPARE(bool(shell->navigator("today")), nested);

    // A screen opened from the page goes onto the page's nearest navigator.
    QWidget *page = nested ? shell->navigator("today")->firstPage() : shell->page("today");
    Navigator *holder = Navigator::of(page);
    // Makes sure the row tests what it claims: without page navigators the nearest one is the
    // root, which holds the shell itself.
    QCOMPARE(holder == w.root, !nested);
    holder->push(new QLabel("Details"));
    holder->push(new QLabel("More details"));
    // The first page plus two labels. For the root navigator that first page is the shell, so the
    // count is 3 in both rows.
    QCOMPARE(holder->depth(), 3);

    click(shell->sidebarTile("today"));
    // The click goes straight to the tile, even where pushed screens cover it. Nested, the page's
    // stack drops from 3 to 1; the root keeps its 3.
    QCOMPARE(holder->depth(), nested ? 1 : 3);
    QCOMPARE(shell->currentId(), QStringLiteral("today"));
}

void ShellTest::unreadBadges_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("150, not capped") << 150;
}

void ShellTest::unreadBadges()
{
    QFETCH(int, count);
    env->signIn(kEmployee);
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(QSize(1280, 820));
    // Starts from 9 so that the row with 0 shows a badge being taken away and not merely missing
    // from the start. The shell is already visible, so the badges must follow the change.
    env->inbox().set(9);
    env->inbox().set(count);
    AdaptiveShell *shell = employee->shell();
    for (int width : {1280, 900, 420}) {
        w.resize(width);
        for (const char *id : {"today", "work", "targets", "calendar", "ranks", "requests", "notifications", "more"}) {
            // Just these two pages carry the unread count; the other tiles stay at 0 in each
            // layout.
            const bool badged = QByteArray(id) == "notifications" || QByteArray(id) == "more";
            QCOMPARE(shell->sidebarBadge(id), badged ? count : 0);
            // Null for pages without a place on the bar, such as "requests" and "notifications",
            // so those are checked in the sidebar alone.
            if (shell->barDestination(id))
                QCOMPARE(shell->barBadge(id), badged ? count : 0);
        }
    }
}

void ShellTest::roleLine_data()
{
    QTest::addColumn<JsonValue>("user");
    QTest::addColumn<QString>("role");
    const JsonValue base = {{"id", 5}, {"name", "Asha Rao"}, {"role", "employee"}};
    QTest::newRow("no designation") << base << "Employee";
    QTest::newRow("designation") << withField(base, "designation", "Designer") << "Designer";
    // An empty designation is a given one and leaves the line empty, while null in the next row
    // counts as missing and falls back to the role.
    QTest::newRow("empty designation") << withField(base, "designation", "") << "";
    QTest::newRow("null designation") << withField(base, "designation", nullptr) << "Employee";
    // A number is shown as its text and not treated as missing.
    QTest::newRow("number as text") << withField(base, "designation", 3) << "3";
    // The administrator role outranks a designation: "Designer" is present and not shown.
    QTest::newRow("administrator")
        << withField(withField(base, "role", "admin"), "designation", "Designer") << "Administrator";
}

void ShellTest::roleLine()
{
    QFETCH(JsonValue, user);
    QFETCH(QString, role);
    int builds = 0;
    auto *shell = new AdaptiveShell(*env->ctx, {counted("a", &builds)}, {"a"}, true);
    Window w(shell);
    w.showAt(QSize(1280, 820));
    QCOMPARE(shell->roleLine(), QStringLiteral("Employee")); // no record yet
    // Signs in after the shell is visible, so the line has to follow the session. Nothing waits
    // here: the new role must be in place when signIn returns.
    env->signIn(user);
    QCOMPARE(shell->roleLine(), role);
    QCOMPARE(shell->userName(), QStringLiteral("Asha Rao"));
}

void ShellTest::employeePages_data()
{
    QTest::addColumn<bool>("reportWriter");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("bar");
    QTest::addColumn<QString>("workLabel");
    QTest::addColumn<uint>("workIcon");
    QTest::newRow("everyone else")
        << false << QStringList{"today", "work", "targets", "calendar", "ranks", "requests", "notifications", "more"}
        << QStringList{"today", "work", "targets", "ranks", "more"} << "Work" << uint(Icons::work);
    // The report writer has no "ranks"; "calendar" takes its slot on the bar, so the bar keeps
    // five entries. The work page stays but gets another label and icon.
    QTest::newRow("report writer")
        << true << QStringList{"today", "work", "targets", "calendar", "requests", "notifications", "more"}
        << QStringList{"today", "work", "targets", "calendar", "more"} << "Reports" << uint(Icons::description);
}

// Checks the item lists from the static functions first, then a live shell for a user with the
// same flag, and opens each of its pages.
void ShellTest::employeePages()
{
    QFETCH(bool, reportWriter);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, bar);
    QFETCH(QString, workLabel);
    QFETCH(uint, workIcon);
    // itemsFor and mobileIdsFor take the flag as an argument; the shell built further down has to
    // read it from this record.
    env->signIn(withField(kEmployee, "work_mode", reportWriter ? "report" : "office"));
    const QList<ShellItem> items = EmployeeShell::itemsFor(*env->ctx, reportWriter);
    QStringList shownIds;
    for (const ShellItem &item : items)
        shownIds << item.id;
    QCOMPARE(shownIds, ids);
    QCOMPARE(EmployeeShell::mobileIdsFor(reportWriter), bar);
    // Index 1 is the work page in both expected lists.
    QCOMPARE(items.at(1).label, workLabel);
    QCOMPARE(uint(items.at(1).icon), workIcon);
    for (const ShellItem &item : items) {
        QCOMPARE(item.badge, item.id == "notifications" || item.id == "more");
        // A section heading belongs to the item that starts the section, so it is set on two items
        // and absent on the rest.
        const std::optional<QString> section = item.id == "requests" ? std::optional<QString>("Requests")
                                               : item.id == "more"   ? std::optional<QString>("Account")
                                                                     : std::nullopt;
        QCOMPARE(item.section, section);
    }

    // The live shell follows the flag of the signed-in record.
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(QSize(1280, 820));
    AdaptiveShell *shell = employee->shell();
    QCOMPARE(shell->sidebarTile("work")->text(), workLabel);
    // sidebarTile() returns null for a page the shell does not have.
    QCOMPARE(bool(shell->sidebarTile("ranks")), !reportWriter);
    shell->select("targets");
    QVERIFY(shell->page("targets")->findChild<TargetsScreen *>());
    // Every page is built with its screen: none says it is not available yet. Each that
    // loads data (all but the menu) shows a way to load it again.
    for (const ShellItem &item : items) {
        // Selecting builds the page at once, so it can be searched right after without waiting.
        shell->select(item.id);
        QWidget *page = shell->page(item.id);
        QVERIFY2(page, qPrintable(item.id));
        for (const QLabel *label : page->findChildren<QLabel *>())
            QVERIFY2(label->text() != QLatin1String(kUnavailableMessage), qPrintable(item.id));
        if (item.id == QLatin1String("more"))
            continue;
        bool refresh = false;
        // Requires the button to be visible: one that exists but is hidden would not let the user
        // reload.
        for (const QPushButton *button : page->findChildren<QPushButton *>())
            refresh = refresh || (button->toolTip() == QLatin1String("Refresh") && button->isVisible());
        QVERIFY2(refresh, qPrintable(item.id));
    }
    // The loop above opened each item, so for users who have "ranks" its page is already built.
    if (!reportWriter)
        QVERIFY(shell->page("ranks")->findChild<RanksScreen *>());
}

// A decision on a request leads to the requests on its tab; for no one else.
void ShellTest::decisionsOpenTheirRequestsTab()
{
    env->signIn(kEmployee);
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(QSize(1280, 820));
    // Pairs the notification type with the tab it should open.
    for (const auto &[type, tab] : {std::pair{"leave_decision", "leave"}, std::pair{"correction_decision", "correction"}}) {
        const JsonValue data = {{"type", type}, {"date", "2024-05-02"}};
        // The caller owns the returned screen, so it is deleted at the end of each round, before
        // the window and the context.
        std::unique_ptr<QWidget> page(notificationScreen(*env->ctx, data, false));
        auto *requests = qobject_cast<RequestsScreen *>(page.get());
        QVERIFY2(requests, type);
        QCOMPARE(requests->tab(), QString::fromLatin1(tab));
        // Only the list: no form opens.
        QVERIFY(requests->date().isEmpty());
        QVERIFY(!requests->leave());
        // The last argument marks the viewer as an administrator, for whom the same notification
        // leads to no screen.
        std::unique_ptr<QWidget> admins(notificationScreen(*env->ctx, data, true));
        QVERIFY2(!admins, type);
    }
}

// Two profile updates, one that keeps the report writer flag and one that flips it: the first must
// leave the shell and its pages alone, the second must replace them.
void ShellTest::reportWriterFlagRestartsTheShell()
{
    env->signIn(withField(kEmployee, "work_mode", "office"));
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(QSize(1280, 820));
    QPointer<AdaptiveShell> first = employee->shell();
    first->select("calendar");
    QPointer<QWidget> calendar = first->page("calendar");

    // A change that keeps the flag keeps the shell and its pages.
    env->server.on("PUT", "/me", TestReply::ok(withField(withField(kEmployee, "work_mode", "office"), "designation", "Lead")));
    // The body sent is empty because the answer is what matters: the server's record becomes the
    // signed-in user. finish() lets the request run to its end before the checks.
    QVERIFY(finish(env->session().updateProfile(JsonValue::object())).finished);
    QCOMPARE(employee->shell(), first.data());
    // The shell kept across the update still shows the new designation.
    QCOMPARE(first->roleLine(), QStringLiteral("Lead"));
    QCOMPARE(first->currentId(), QStringLiteral("calendar"));

    // The flag changes: a new shell on "today", every page visited before dropped.
    env->server.on("PUT", "/me", TestReply::ok(withField(kEmployee, "work_mode", "report")));
    QVERIFY(finish(env->session().updateProfile(JsonValue::object())).finished);
    // Fetched anew after the update, as the earlier pointer refers to the shell being replaced.
    AdaptiveShell *second = employee->shell();
    QVERIFY(second != first.data());
    QCOMPARE(second->currentId(), QStringLiteral("today"));
    QCOMPARE(second->sidebarTile("work")->text(), QStringLiteral("Reports"));
    // The old shell may be deleted from the event loop a little later, so this waits; its calendar
    // page went with it and needs no wait of its own.
    QTRY_VERIFY(!first);
    QVERIFY(!calendar);
    QTRY_VERIFY(second->isVisible());
    // The new shell does not carry over the visited pages; opening "calendar" again builds a fresh
    // one.
    QCOMPARE(second->visitedIds(), QStringList{"today"});
    second->select("calendar");
    QVERIFY(second->page("calendar"));
}

void ShellTest::signOut_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("deleteFirst"); // the shell goes while the question is open
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("confirm, shell deleted right after") << true << false << true;
    QTest::newRow("cancel, shell deleted right after") << false << false << false;
    // Once the shell is gone the answer has no effect: confirming sends no request and the user
    // stays signed in.
    QTest::newRow("shell deleted, then confirm") << true << true << false;
    QTest::newRow("shell deleted, then cancel") << false << true << false;
}

// Deletes the shell either while the question is open or right after the answer is taken. A
// sign-out under way must finish without the shell, and an answer given after its death must do
// nothing.
void ShellTest::signOut()
{
    QFETCH(bool, confirm);
    QFETCH(bool, deleteFirst);
    QFETCH(bool, signedOut);
    env->signIn(kEmployee);
    // The delay keeps the request open long enough for the shell to be deleted while it runs.
    env->server.on("POST", "/auth/logout", TestReply::ok().after(100ms));
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(QSize(1280, 820));
    QPointer<QPushButton> button = employee->shell()->signOutButton();
    QCOMPARE(button->toolTip(), QStringLiteral("Sign out"));

    click(button);
    // The question opens from the event loop, so it is polled for. It is searched in the whole
    // window; it has to outlive the shell for the rows that delete that first.
    QTRY_VERIFY(w.find<QPushButton>("qv_confirm_ok"));
    QCOMPARE(w.find<QLabel>("qv_confirm_message")->text(), QStringLiteral("You will need your password to sign back in."));
    QCOMPARE(w.find<QPushButton>("qv_confirm_ok")->text(), QStringLiteral("Sign out"));
    // Stays disabled while the question is open, so a second click cannot ask twice.
    QVERIFY(!button->isEnabled());

    // Turns null on deletion; employee itself would dangle and must not be read after the delete.
    QPointer<EmployeeShell> shell(employee);
    if (deleteFirst)
        delete employee;
    click(w.find<QPushButton>(confirm ? "qv_confirm_ok" : "qv_confirm_cancel"));
    if (!deleteFirst) {
        // Deleted as soon as the answer has been taken: after a cancel the button is back,
        // after a confirmation the sign-out request is on its way.
        if (confirm)
            QTRY_COMPARE(env->count("POST", "/auth/logout"), 1);
        else
            QTRY_VERIFY(button->isEnabled());
        delete employee;
    }
    QVERIFY(!shell);
    if (signedOut) {
        // The request was sent before the shell died, so the session has to reach this state on
        // its own.
        QTRY_COMPARE(env->session().state(), SessionState::signedOut);
        QCOMPARE(env->count("POST", "/auth/logout"), 1);
    } else {
        // Lets pending work run out first; checking at once would pass even if a logout request
        // were about to be sent.
        Settle::nothingMore();
        QCOMPARE(env->session().state(), SessionState::signedIn);
        QCOMPARE(env->count("POST", "/auth/logout"), 0);
    }
}

// The same sign-out inside the whole application: here the root gate reacts to the session and
// swaps the screen, instead of the test deleting the shell.
void ShellTest::confirmedSignOutReplacesTheShell()
{
    // Leaves a stretch of time between the click and the sign-in screen in which the disabled
    // button can be seen.
    env->server.on("POST", "/auth/logout", TestReply::ok().after(100ms));
    // Moves what env owned into the application. The app is a local and dies before cleanup, while
    // env is still used to sign in.
    QuorvaneApp app(std::move(env->owned));
    app.resize(1280, 820);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    env->signIn(kEmployee);
    // The gate follows the session by itself after the sign-in; the test only waits for the
    // employee screen.
    QTRY_COMPARE(app.gate()->kind(), RootGate::Kind::employee);
    QPointer<EmployeeShell> employee = qobject_cast<EmployeeShell *>(app.gate()->screen());
    QVERIFY(employee);
    QTRY_VERIFY(employee->shell()->signOutButton()->isVisible());

    click(employee->shell()->signOutButton());
    QPushButton *ok = nullptr;
    // The assignment is inside the macro so that each poll searches again; the doubled parentheses
    // mark it as intended and not a mistyped comparison.
    QTRY_VERIFY((ok = app.findChild<QPushButton *>("qv_confirm_ok")));
    click(ok);
    // Disabled while the sign-out runs, then the gate puts the sign-in screen in its place.
    QVERIFY(!employee->shell()->signOutButton()->isEnabled());
    QTRY_COMPARE(app.gate()->kind(), RootGate::Kind::login);
    // Waits for the old shell to be deleted, not just covered by the sign-in screen.
    QTRY_VERIFY(!employee);
}

void ShellTest::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide-light") << QSize(1280, 820) << false;
    QTest::newRow("wide-dark") << QSize(1280, 820) << true;
    QTest::newRow("rail-light") << QSize(900, 700) << false;
    QTest::newRow("narrow-light") << QSize(420, 800) << false;
    QTest::newRow("narrow-dark") << QSize(420, 800) << true;
}

void ShellTest::renders()
{
    // Paints every part of the shell; with QV_RENDER_DIR set the pictures are kept there.
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Applied before the shell exists, so its widgets are built and painted in the row's theme
    // from the start.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    env->signIn(withField(kEmployee, "name", "Asha Raghavan Rao"));
    // An unread count above zero brings the badges into the picture.
    env->inbox().set(3);
    auto *employee = new EmployeeShell(*env->ctx);
    Window w(employee);
    w.showAt(size);
    const QImage picture = w.window.grab().toImage();
    // The grabbed image is in device pixels, so the expected size is scaled: at a ratio of 2, 420
    // by 800 becomes 840 by 1600.
    QCOMPARE(picture.size(), size * w.window.devicePixelRatioF());
    // The row's name completes the picture's name, for example "shell-wide-dark", so row names
    // must differ for the pictures not to share one.
    QVERIFY(Renders::keepAs(picture, QStringLiteral("shell-") + QTest::currentDataTag()));
}

// Supplies main() with the application object that the widgets need; the moc include after it
// belongs to the ShellTest class declared in this source file.
QTEST_MAIN(ShellTest)
#include "test_shell.moc"
