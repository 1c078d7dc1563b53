// The departments and roles page against the test server: the rows and their head counts,
// removal refused or asked, the name dialog and what it sends, the messages after a write,
// tab switches that ask for nothing, replies without data, and ids that give no path.
#include "core/json.h"
#include "core/tasks.h"
#include "screens/admin/org_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/root_window.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/floating_button.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/overlay.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// Registers canned replies on a test server, opens an OrgScreen in a real window, drives it by
// clicks, and compares the visible rows, overlays, message text and recorded requests with what is
// expected. Tests start with open(), because the row, overlay and message helpers read the screen
// and window it creates. Replies to writes are registered before the click that sends them. The
// number of GETs on /admin/org tells whether the page fetched its list again: 1 is the first load,
// 2 is a reload after a write. Checks that something did not happen come after
// drainDeferredWork(), so that queued work has had its chance to run.
Q_DECLARE_METATYPE(JsonValue)
Q_DECLARE_METATYPE(TestReply)

namespace {

const JsonValue kAdmin = {{"id", 1}, {"name", "Meera Iyer"}, {"role", "admin"}};

// A discarded `people` leaves the key out, while a null one is stored as null, so the missing and
// null cases reach the page as different JSON.
JsonValue entry(JsonValue id, const char *name, JsonValue people)
{
    JsonValue e = {{"id", std::move(id)}, {"name", name}};
    if (!people.is_discarded())
        e["people"] = std::move(people);
    return e;
}

// A list of one entry is spelled JsonValue::array({...}): braces around a single JsonValue
// copy it under clang, where g++ 12 makes an array of it.
JsonValue lists(JsonValue departments, JsonValue designations = JsonValue::array())
{
    // Each inner pair starts with a string, so the outer braces build an object. Leaving out the
    // second argument sends an empty designations array, not a missing key.
    return {{"departments", std::move(departments)}, {"designations", std::move(designations)}};
}

JsonValue demoLists()
{
    // The counts cover plural, singular, zero and a number sent as text. The fourth department has
    // the long name, and renders() opens its rename dialog by row index 3, so keep it fourth.
    return lists({entry(1, "Marketing", 14), entry(2, "Operations", 9), entry(3, "Design", 1),
                  entry(4, "Video production and post-production for the regional marketing campaigns", 0)},
                 {entry(1, "Office Manager", 1), entry(2, "Content Designer", 12), entry(3, "Video Editor", "4"),
                  entry(4, "Copywriter", 0)});
}

// Parsing without exceptions turns a malformed body into a discarded value, so the comparison in
// nameDialog() fails instead of the test throwing.
JsonValue bodyOf(const HttpRequest &request) { return JsonValue::parse(request.body.toStdString(), nullptr, false); }

// A value that leaves `people` out of an entry.
const JsonValue kMissing = JsonValue::value_t::discarded;

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for its
// namesake, and init() and cleanup() run around every row of that table, so no row sees the window
// or requests of another.
class TestOrg : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void removal_data();
    void removal();
    void removeAfterConfirm_data();
    void removeAfterConfirm();
    void nameDialog_data();
    void nameDialog();
    void tabsAskForNothing();
    void noPath_data();
    void noPath();

    void renders_data();
    void renders();

private:
    void open(const JsonValue &reply, QSize size = {1280, 820});
    QList<QWidget *> rows() const;
    QStringList rowTexts() const;
    void choose(int row, const char *key);
    // Null when no overlay is open, which the tests use as the check that nothing was asked.
    Overlay *overlay() const;
    QString overlayTitle() const;
    void answer(const char *button);
    QList<HttpRequest> writes() const;
    MessageHost *messages() const { return MessageHost::find(m_window->root); }

    // Declared before the window so that it is also destroyed after it: the screen is built on
    // this fixture's context.
    std::unique_ptr<ScreenFixture> m_env;
    std::unique_ptr<RootWindow> m_window;
    // Not deleted by the test: cleanup() resets the window and then just clears this pointer.
    OrgScreen *m_screen = nullptr;
};

void TestOrg::init()
{
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.user = kAdmin, .navigator = false});
    // Drops anything recorded while the fixture was set up, so the exact request counts in the
    // tests start from zero.
    m_env->server.clearRequests();
}

void TestOrg::cleanup()
{
    // The window goes first because the screen inside it was given a reference to the fixture's
    // context.
    m_window.reset();
    m_screen = nullptr;
    m_env.reset();
}

void TestOrg::open(const JsonValue &reply, QSize size)
{
    // Registered before the screen exists, so the reply is in place whenever the page first asks
    // for its list.
    m_env->server.on("GET", "/admin/org", TestReply::ok(reply));
    m_window = std::make_unique<RootWindow>(size);
    m_screen = new OrgScreen(*m_env->ctx);
    m_window->root->push(m_screen);
    // Waits for the load to end, then drains what it left queued, so callers can read the rows
    // straight after open().
    QTRY_VERIFY(!m_screen->loader()->state().loading);
    drainDeferredWork();
}

QList<QWidget *> TestOrg::rows() const
{
    QList<QWidget *> out;
    // isVisibleTo() asks whether the row would show if the screen did, so hidden rows are left out
    // without depending on the window's own state. Callers index into this filtered list.
    for (QWidget *row : m_screen->findChildren<QWidget *>(QStringLiteral("qv_org_row")))
        if (row->isVisibleTo(m_screen))
            out << row;
    return out;
}

// Joins name and head count into one string per row, such as "Design | 1 person", so one
// comparison checks the texts, the order and the number of rows.
QStringList TestOrg::rowTexts() const
{
    QStringList out;
    for (QWidget *row : rows())
        out << row->findChild<TextLabel *>(QStringLiteral("qv_org_name"))->text() + QStringLiteral(" | ")
                   + row->findChild<QLabel *>(QStringLiteral("qv_org_count"))->text();
    return out;
}

// `row` counts visible rows from 0, and `key` is matched against the action's data, not its label.
void TestOrg::choose(int row, const char *key)
{
    auto *button = rows().at(row)->findChild<QPushButton *>(QStringLiteral("qv_org_menu"));
    // The click has to return with the menu still open, since the menu is then looked up as a
    // child of the button.
    button->click();
    auto *menu = button->findChild<QMenu *>(QStringLiteral("qv_popup_menu"));
    QVERIFY(menu);
    QStringList labels;
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions()) {
        labels << action->text();
        if (action->data().toString() == QLatin1String(key))
            chosen = action;
    }
    // Checked on each use, so every test that opens a row menu also holds it to these two entries
    // in this order.
    QCOMPARE(labels, (QStringList{"Rename", "Remove"}));
    QVERIFY(chosen);
    chosen->trigger();
    // Triggering an action from code does not close its menu, so it is closed by hand.
    menu->close();
    // The closed menu goes before the next one opens.
    drainDeferredWork();
}

Overlay *TestOrg::overlay() const
{
    Overlay *found = nullptr;
    // Overlays already closed can still be found in the window's tree, so they are skipped. If
    // several are open, the last one found is returned.
    for (Overlay *o : m_window->window.findChildren<Overlay *>())
        if (!o->isClosed())
            found = o;
    return found;
}

// Needs an open overlay, since the result of overlay() is used without a null check. Callers wait
// for one first.
QString TestOrg::overlayTitle() const
{
    // The dialog's first line.
    const auto labels = overlay()->findChildren<QLabel *>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// `button` is an object name such as "qv_confirm_ok", not the label. Returns once no overlay is
// open, so the checks that follow start after the dialog has closed.
void TestOrg::answer(const char *button)
{
    QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>(QString::fromLatin1(button)));
    overlay()->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    QTRY_VERIFY(!overlay());
}

QList<HttpRequest> TestOrg::writes() const
{
    QList<HttpRequest> out;
    // Anything other than GET counts as a write, so a request with an unexpected method shows up
    // too.
    for (const HttpRequest &r : m_env->server.requests())
        if (r.method != "GET")
            out << r;
    return out;
}

// The `people` column varies the JSON type as well as the number: "12" counts as 12 and true as 1,
// while "x", null and a missing key all count as 0 and lead to the question.
void TestOrg::removal_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<JsonValue>("people");
    QTest::addColumn<QString>("row");
    // Empty: the question is asked instead.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("2 people") << "department" << JsonValue(2) << "2 people"
                              << "2 people have this department. Move them first, or rename it instead.";
    QTest::newRow("numeric text") << "designation" << JsonValue("12") << "12 people"
                                  << "12 people have this designation. Move them first, or rename it instead.";
    // One person changes both noun and verb: "1 person has" against "2 people have".
    QTest::newRow("true is one") << "department" << JsonValue(true) << "1 person"
                                 << "1 person has this department. Move them first, or rename it instead.";
    QTest::newRow("0") << "department" << JsonValue(0) << "0 people" << "";
    QTest::newRow("missing") << "designation" << kMissing << "0 people" << "";
    QTest::newRow("text") << "department" << JsonValue("x") << "0 people" << "";
    QTest::newRow("null") << "department" << JsonValue() << "0 people" << "";
}

// A refusal comes from the page before any request; otherwise the question, and Cancel sends nothing.
void TestOrg::removal()
{
    QFETCH(QString, tab);
    QFETCH(JsonValue, people);
    QFETCH(QString, row);
    QFETCH(QString, refusal);
    const JsonValue one = JsonValue::array({entry(5, "Design", people)});
    // The entry goes only into the list of the tab under test and the other stays empty, so a row
    // from the wrong tab would make the comparison of rows fail.
    open(tab == QLatin1String("department") ? lists(one) : lists(JsonValue::array(), one));
    m_screen->selectTab(tab);
    drainDeferredWork();
    QCOMPARE(rowTexts(), QStringList{QStringLiteral("Design | ") + row});

    choose(0, "remove");
    if (!refusal.isEmpty()) {
        QTRY_VERIFY(messages()->bar());
        QCOMPARE(messages()->text(), refusal);
        QVERIFY(messages()->isError());
        // A refusal shows only the message. The question must not open beside it.
        QVERIFY(!overlay());
    } else {
        QTRY_VERIFY(overlay());
        QCOMPARE(overlayTitle(), QStringLiteral("Remove Design?"));
        QCOMPARE(overlay()->findChild<QLabel *>(QStringLiteral("qv_confirm_message"))->text(),
                 QStringLiteral("Nobody has this ") + tab + QStringLiteral(", so nothing else changes."));
        QCOMPARE(overlay()->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok"))->text(), QStringLiteral("Remove"));
        answer("qv_confirm_cancel");
    }
    drainDeferredWork();
    QVERIFY(writes().isEmpty());
    // Still the one GET from open(): neither a refusal nor a cancelled question fetches the list
    // again.
    QCOMPARE(m_env->count("GET", "/admin/org"), 1);
}

// The id becomes the last path segment whether it came as a number or as text: 4 gives /4, "12"
// gives /12 and "A7" gives /A7.
void TestOrg::removeAfterConfirm_data()
{
    QTest::addColumn<JsonValue>("id");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<TestReply>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reloads");
    QTest::addColumn<bool>("error");
    QTest::newRow("removed") << JsonValue(4) << QByteArray("/admin/org/department/4") << TestReply::ok({{"removed", true}})
                             << "Removed" << true << false;
    QTest::newRow("numeric text id") << JsonValue("12") << QByteArray("/admin/org/department/12")
                                     << TestReply::ok({{"removed", true}}) << "Removed" << true << false;
    QTest::newRow("text id") << JsonValue("A7") << QByteArray("/admin/org/department/A7")
                             << TestReply::ok({{"removed", true}}) << "Removed" << true << false;
    // A success without data still reports "Removed", but the list is not fetched again.
    QTest::newRow("null data") << JsonValue(4) << QByteArray("/admin/org/department/4") << TestReply::ok(nullptr)
                               << "Removed" << false << false;
    // The server can refuse although the page counted nobody. Its own text is shown as an error
    // and the list stays as loaded.
    QTest::newRow("refused") << JsonValue(4) << QByteArray("/admin/org/department/4")
                             << TestReply::fail(409, "in_use", "1 person has this department.") << "1 person has this department."
                             << false << true;
}

void TestOrg::removeAfterConfirm()
{
    QFETCH(JsonValue, id);
    QFETCH(QByteArray, path);
    QFETCH(TestReply, reply);
    QFETCH(QString, message);
    QFETCH(bool, reloads);
    QFETCH(bool, error);
    m_env->server.on("DELETE", path, reply);
    // The row removed is the second one, with a different id from the first, so the path check
    // also proves that the chosen row's id was used.
    open(lists({entry(1, "Marketing", 3), entry(id, "Video", 0)}));
    choose(1, "remove");
    answer("qv_confirm_ok");
    // The two requests are the GET from open() and the DELETE.
    QVERIFY(m_env->server.waitForRequests(2));
    QTRY_VERIFY(messages()->bar());
    QCOMPARE(messages()->text(), message);
    QCOMPARE(messages()->isError(), error);
    QCOMPARE(writes().size(), 1);
    QCOMPARE(writes().first().method, QByteArray("DELETE"));
    QCOMPARE(writes().first().path, path);
    if (reloads)
        QTRY_COMPARE(m_env->count("GET", "/admin/org"), 2);
    drainDeferredWork();
    // Counted again after draining: this catches a reload where none is expected, and a second one
    // where a single reload is.
    QCOMPARE(m_env->count("GET", "/admin/org"), reloads ? 2 : 1);
}

// An empty `method` marks the rows where the dialog closes without a request. In those rows the
// path, sent and message columns are empty too.
void TestOrg::nameDialog_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("renaming");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirm"); // false: Cancel
    // Empty: nothing is sent.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("message");
    QTest::addColumn<JsonValue>("data");

    // The reply deliberately disagrees with the page: its name is "x" and its count 0. Messages
    // such as "Added Video Team" and "3 people updated" can therefore only come from the typed
    // text and the loaded list.
    const JsonValue ok = {{"id", 9}, {"name", "x"}, {"people", 0}};
    QTest::newRow("add, blanks only") << "department" << false << "   " << true << QByteArray() << QByteArray() << "" << "" << ok;
    QTest::newRow("add, cancelled") << "department" << false << "Video" << false << QByteArray() << QByteArray() << "" << "" << ok;
    // "  Video Team " is sent and reported as "Video Team", without the outer blanks.
    QTest::newRow("add, trimmed") << "department" << false << "  Video Team " << true << QByteArray("POST")
                                  << QByteArray("/admin/org/department") << "Video Team" << "Added Video Team" << ok;
    QTest::newRow("add a designation") << "designation" << false << "Graphic Designer" << true << QByteArray("POST")
                                       << QByteArray("/admin/org/designation") << "Graphic Designer"
                                       << "Added Graphic Designer" << ok;
    QTest::newRow("add, null data") << "department" << false << "Video" << true << QByteArray("POST")
                                    << QByteArray("/admin/org/department") << "Video" << "Added Video" << JsonValue();
    QTest::newRow("rename, same text") << "department" << true << "Design" << true << QByteArray() << QByteArray() << "" << "" << ok;
    // Blanks are trimmed before the comparison with the current name, so " Design  " counts as
    // unchanged and nothing is sent.
    QTest::newRow("rename, same text in blanks") << "department" << true << " Design  " << true << QByteArray() << QByteArray()
                                                 << "" << "" << ok;
    QTest::newRow("rename, blank") << "department" << true << " " << true << QByteArray() << QByteArray() << "" << "" << ok;
    QTest::newRow("rename, 3 people") << "department" << true << " Brand " << true << QByteArray("PUT")
                                      << QByteArray("/admin/org/department/3") << "Brand" << "Renamed. 3 people updated." << ok;
    // The designation's count is the text "0", so the message stops at "Renamed" and mentions no
    // people.
    QTest::newRow("rename, nobody") << "designation" << true << "Art Director" << true << QByteArray("PUT")
                                    << QByteArray("/admin/org/designation/3") << "Art Director" << "Renamed" << ok;
    QTest::newRow("rename, null data") << "department" << true << "Brand" << true << QByteArray("PUT")
                                       << QByteArray("/admin/org/department/3") << "Brand" << "Renamed. 3 people updated."
                                       << JsonValue();
}

void TestOrg::nameDialog()
{
    QFETCH(QString, tab);
    QFETCH(bool, renaming);
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QString, sent);
    QFETCH(QString, message);
    QFETCH(JsonValue, data);
    const bool department = tab == QLatin1String("department");
    if (!method.isEmpty())
        m_env->server.on(method, path, TestReply::ok(data));
    // Both entries have id 3, so only the department or designation segment tells their paths
    // apart. Their counts, 3 and "0", give the two forms of the rename message.
    open(lists(JsonValue::array({entry(3, "Design", 3)}), JsonValue::array({entry(3, "Copywriter", "0")})));
    m_screen->selectTab(tab);
    drainDeferredWork();

    if (renaming)
        QTest::mouseClick(rows().at(0), Qt::LeftButton, {}, QPoint(20, 10));
    else
        m_screen->findChild<FloatingButton *>(QStringLiteral("qv_org_add"))->click();
    QTRY_VERIFY(overlay());
    auto *field = overlay()->findChild<FormField *>(QStringLiteral("qv_ask_field"));
    QVERIFY(field);
    const QString current = department ? QStringLiteral("Design") : QStringLiteral("Copywriter");
    QCOMPARE(overlayTitle(), (renaming ? QStringLiteral("Rename ") : QStringLiteral("New ")) + tab);
    // Renaming starts from the current name, adding from an empty field. For a department the
    // placeholder is also "Design", so the field's text is checked apart from it.
    QCOMPARE(field->text(), renaming ? current : QString());
    QCOMPARE(field->edit()->placeholderText(), department ? QStringLiteral("Design") : QStringLiteral("Graphic designer"));
    QCOMPARE(field->edit()->maxLength(), 80);
    QCOMPARE(overlay()->findChild<QPushButton *>(QStringLiteral("qv_ask_ok"))->text(),
             renaming ? QStringLiteral("Save") : QStringLiteral("Add"));

    field->setText(typed);
    answer(confirm ? "qv_ask_ok" : "qv_ask_cancel");
    // answer() has already seen the dialog close, so these rows show that it closes with no
    // request, no message and no reload.
    if (method.isEmpty()) {
        drainDeferredWork();
        QVERIFY(writes().isEmpty());
        QVERIFY(!messages()->bar());
        QCOMPARE(m_env->count("GET", "/admin/org"), 1);
        return;
    }
    QTRY_COMPARE(writes().size(), 1);
    const HttpRequest request = writes().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    // Compares the whole body, so an extra key would fail as well as a wrong name.
    QCOMPARE(bodyOf(request), JsonValue({{"name", sent.toStdString()}}));
    QTRY_VERIFY(messages()->bar());
    QCOMPARE(messages()->text(), message);
    QVERIFY(!messages()->isError());
    // Only a reply with data leads to a reload. With null data the success message still appears
    // and the count stays at 1.
    if (!data.is_null())
        QTRY_COMPARE(m_env->count("GET", "/admin/org"), 2);
    drainDeferredWork();
    QCOMPARE(m_env->count("GET", "/admin/org"), data.is_null() ? 1 : 2);
}

// Both tabs draw from the one reply; the button and the empty list follow the tab.
void TestOrg::tabsAskForNothing()
{
    // No designations are given, so the second tab has the empty state to show.
    open(lists({entry(1, "Marketing", 14), entry(2, "Design", 1)}));
    QCOMPARE(rowTexts(), (QStringList{"Marketing | 14 people", "Design | 1 person"}));
    QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("qv_org_lead"))->text(),
             QStringLiteral("Used to group people, filter reports and send announcements to a team."));
    QCOMPARE(m_screen->findChild<FloatingButton *>(QStringLiteral("qv_org_add"))->text(), QStringLiteral("Add department"));

    m_screen->selectTab(QStringLiteral("designation"));
    drainDeferredWork();
    QVERIFY(rows().isEmpty());
    auto *empty = m_screen->findChild<EmptyState *>(QStringLiteral("qv_org_empty"));
    QVERIFY(empty && empty->isVisibleTo(m_screen));
    QCOMPARE(empty->title(), QStringLiteral("No designations yet"));
    QCOMPARE(empty->message(), QStringLiteral("Add one, then choose it on each person's profile."));
    QCOMPARE(m_screen->findChild<FloatingButton *>(QStringLiteral("qv_org_add"))->text(), QStringLiteral("Add designation"));

    m_screen->selectTab(QStringLiteral("department"));
    drainDeferredWork();
    QCOMPARE(rowTexts(), (QStringList{"Marketing | 14 people", "Design | 1 person"}));
    // Counts requests of every method: after switching away and back there is still only the first
    // load.
    QCOMPARE(m_env->server.requests().size(), 1);

    // A reload keeps the tab chosen.
    m_screen->selectTab(QStringLiteral("designation"));
    // The new reply has no departments, so the expected row can appear only if the designation tab
    // is still the one shown after the reload.
    m_env->server.on("GET", "/admin/org", TestReply::ok(lists(JsonValue::array(), JsonValue::array({entry(1, "Copywriter", 2)}))));
    auto reload = m_screen->loader()->reload();
    QVERIFY(finish(std::move(reload)).finished);
    drainDeferredWork();
    QCOMPARE(m_screen->tab(), QStringLiteral("designation"));
    QCOMPARE(rowTexts(), QStringList{"Copywriter | 2 people"});
}

// These ids must not be turned into a path. The value true counts as 1 for head counts but is no
// id, and ".." as a segment would lead from /admin/org/department/.. back up to /admin/org.
void TestOrg::noPath_data()
{
    QTest::addColumn<JsonValue>("id");
    QTest::newRow("null") << JsonValue();
    QTest::newRow("missing") << kMissing;
    QTest::newRow("fraction") << JsonValue(1.5);
    QTest::newRow("true") << JsonValue(true);
    QTest::newRow("blank") << JsonValue(" ");
    QTest::newRow("dot dot") << JsonValue("..");
}

// Neither rename nor removal asks or sends anything for an entry whose id makes no path.
void TestOrg::noPath()
{
    QFETCH(JsonValue, id);
    // Nobody has this department, so removal would normally ask. With a head count above 0 the
    // refusal would keep the overlay away and hide what the id does.
    JsonValue odd = entry(1, "Design", 0);
    // Assigning a discarded value is not the same as having no key, so the missing case erases it.
    if (id.is_discarded())
        odd.erase("id");
    else
        odd["id"] = id;
    open(lists(JsonValue::array({odd})));
    QCOMPARE(rowTexts(), QStringList{"Design | 0 people"});
    // Tries each way in: both menu entries, then the click on the row that otherwise opens the
    // rename dialog.
    choose(0, "rename");
    choose(0, "remove");
    QTest::mouseClick(rows().at(0), Qt::LeftButton, {}, QPoint(20, 10));
    drainDeferredWork();
    QVERIFY(!overlay());
    QVERIFY(writes().isEmpty());
}

void TestOrg::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("view");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Four views, two sizes and two themes make 16 rows, with tags such as "rename 420x800 dark".
    for (const char *view : {"department", "designation", "rename", "empty"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", view, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(view) << size << dark;
}

void TestOrg::renders()
{
    QFETCH(QString, view);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Applied before open(), so the window and its widgets are built under the chosen theme.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // "empty" leaves both lists empty. The other views share the demo lists, and "department"
    // needs no further step because that tab is shown first.
    open(view == QLatin1String("empty") ? lists(JsonValue::array()) : demoLists(), size);
    if (view == QLatin1String("designation")) {
        m_screen->selectTab(view);
        drainDeferredWork();
    }
    if (view == QLatin1String("rename")) {
        // Row 3 has the very long name, so the picture shows how the dialog copes with it, also at
        // 420 pixels wide.
        QTest::mouseClick(rows().at(3), Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_VERIFY(overlay());
    }
    // Keeps the event loop running for 200 ms, so pending layout and painting can finish before
    // the picture is taken.
    QTest::qWait(200);
    // Grabs the whole window and not just the screen, because overlays are found under the window.
    const QImage picture = m_window->window.grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("org_") + view, size, dark));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOrg)
#include "test_org.moc"
