// The team list against the test server: the search and the department chips on the loaded
// list, the pill at a card's end, the empty state, a chosen department that a later reply no
// longer has, the detail page and the reload when it closes, the download, and adding an
// employee: the form, the reload and the new sign-in details.
#include "core/json.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/team_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/root_window.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/filter_bar.h"
#include "widgets/floating_button.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/pills.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"
#include "widgets/form_field.h"
#include "support/message_log.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Makes JsonValue storable in a QVariant, so the pill and chip tables can hold whole records as a
// column and QFETCH can hand them back with their type.
Q_DECLARE_METATYPE(JsonValue)

namespace {

// The signed-in user that init() gives the fixture. Id, name, role and designation match the first
// person in team(), so the admin also appears in the list under test.
const JsonValue kAdmin = {{"id", 1}, {"name", "Meera Iyer"}, {"role", "admin"}, {"designation", "Office Manager"}};

// `active` is a JsonValue and not a bool, because the tables send the flag as true, false, 1, 0
// and as text. There is no today_status in the record: callers add it with withField, and an
// active employee without one gets no pill.
JsonValue person(int id, const char *name, const char *email, const char *code, const char *department,
                 const char *designation, JsonValue active = true, const char *role = "employee")
{
    return {{"id", id},
            {"name", name},
            {"email", email},
            {"employee_code", code},
            {"department", department},
            {"designation", designation},
            {"role", role},
            {"is_active", std::move(active)}};
}

// Sets one field, whether or not the record has it already. The record comes in by value, so the
// caller's copy stays as it was and calls can be nested: withField(withField(admin, "is_active",
// false), "today_status", "working") leaves `admin` active.
JsonValue withField(JsonValue record, const char *key, JsonValue value)
{
    record[key] = std::move(value);
    return record;
}

// Five people in three departments, as the stand-in's demo company looks.
JsonValue team(JsonValue departments = {"Marketing", "Operations", "Design"})
{
    // The people stand in the order the cards are expected in, and the tests compare names in this
    // order. A department list passed in does not change the people, which is how a test gets
    // someone whose department is no longer listed.
    JsonValue people = JsonValue::array();
    // The active flag comes in several forms across these five: the number 1 here, true by
    // default, the text "1" for Vikram and false for Rahul.
    people.push_back(withField(person(1, "Meera Iyer", "meera@acme.test", "BW001", "Operations", "Office Manager", 1, "admin"),
                               "today_status", "working"));
    people.push_back(withField(person(2, "Asha Rao", "asha.rao@acme.test", "BW002", "Marketing", "Content Designer"),
                               "today_status", "working"));
    people.push_back(withField(person(3, "Vikram Nair", "vikram@acme.test", "BW003", "Operations", "Field Executive", "1"),
                               "today_status", "late"));
    // Nisha is the one without a today_status.
    people.push_back(person(4, "Nisha Verma", "nisha@acme.test", "BW004", "Design", "Video Editor"));
    people.push_back(withField(person(5, "Rahul Das", "rahul@acme.test", "BW005", "Marketing", "Copywriter", false),
                               "today_status", "absent"));
    return {{"departments", std::move(departments)}, {"people", std::move(people)}};
}

// The employee form, closed at once with `result` (null: cancelled).
QCoro::Task<JsonValue> fakeForm(int *forms, JsonValue result)
{
    // The count goes up before the task ends, so a test can wait for the number of forms opened
    // even when the result is null. `forms` is a bare pointer: the counter has to outlive the
    // task.
    ++*forms;
    co_return result;
}

} // namespace

// Each test runs against a fresh ScreenFixture with its own server. open() sets the reply, builds
// the window, pushes the screen and waits for the first load. From there a test drives the screen
// through search() and tapChip(), reads the outcome with shownNames(), and counts GET requests to
// /admin/employees to tell a filter on loaded data from a new load.
class TestTeam : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and each row of its table, so no
    // row sees the filters or requests of the one before.
    void init();
    void cleanup();

    // Qt Test pairs a function with the one of the same name plus _data: the table is filled
    // first, then the test runs once for each row.
    void filters_data();
    void filters();
    void pill_data();
    void pill();
    void chips_data();
    void chips();
    void goneDepartmentClearsToAll();
    void aLargeCompany();
    void detailReloadsWhenItCloses();
    void actions();
    void addWithTheForm();
    void addedEmployeeReloads();

    void renders_data();
    void renders();

private:
    TeamScreen *open(const JsonValue &reply = team(), QSize size = {1280, 820});
    QStringList shownNames() const;
    // Null when the page has no chip row, which chips() relies on for replies without departments.
    // It is looked up anew on each call, so nothing holds a row from before a reload.
    FilterRowBase *chipRow() const { return m_screen->findChild<FilterRowBase *>(QStringLiteral("qv_team_chips")); }
    void search(const QString &text);
    void tapChip(const QString &label);

    // Declared before the window, so it is also destroyed after it should cleanup() not have run:
    // the screen in the window was built on this fixture's context.
    std::unique_ptr<ScreenFixture> m_env;
    std::unique_ptr<RootWindow> m_window;
    // Not owned here. The page belongs to the navigator it was pushed on, and cleanup() clears the
    // pointer once the window is gone.
    TeamScreen *m_screen = nullptr;
};

void TestTeam::init()
{
    // No navigator is asked of the fixture, since the screen is pushed on the root of the
    // RootWindow that open() makes.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.user = kAdmin, .navigator = false});
}

void TestTeam::cleanup()
{
    // The window goes first and takes the screen with it; the context the screen refers to goes
    // last. Turned round, the screen would be torn down with its context already gone.
    m_window.reset();
    m_screen = nullptr;
    m_env.reset();
}

TeamScreen *TestTeam::open(const JsonValue &reply, QSize size)
{
    // The reply is set before the screen exists, so the first request already finds it.
    m_env->server.on("GET", "/admin/employees", TestReply::ok(reply));
    m_window = std::make_unique<RootWindow>(size);
    m_screen = new TeamScreen(*m_env->ctx);
    m_window->root->push(m_screen);
    // On failure QTRY_VERIFY runs a plain `return;`, which does not compile in a function that
    // returns a pointer, hence the lambda. A timeout marks the test failed and leaves only the
    // lambda: open() still returns the screen.
    [&] { QTRY_VERIFY(!m_screen->loader()->state().loading); }();
    return m_screen;
}

// The names on the cards shown, in order; "Nobody found" for the empty state.
QStringList TestTeam::shownNames() const
{
    // isVisibleTo() asks whether a card would show if the screen did. That skips cards of an
    // earlier filter which are hidden but not deleted yet; findChildren alone would return them
    // too.
    QStringList names;
    for (const AppCard *card : m_screen->findChildren<AppCard *>(QStringLiteral("qv_team_card")))
        if (card->isVisibleTo(m_screen))
            names << card->findChild<TextLabel *>(QStringLiteral("qv_team_name"))->text();
    // The empty state's title is added after the names, so a page that showed cards and "Nobody
    // found" together would fail the comparison.
    if (const auto *empty = m_screen->findChild<EmptyState *>(QStringLiteral("qv_team_empty")); empty && empty->isVisibleTo(m_screen))
        names << empty->title();
    return names;
}

void TestTeam::search(const QString &text)
{
    // Works through key events on the real field. Selecting everything first makes the new text
    // replace the old one. An empty text has no keys to send, so a Backspace on the selection
    // clears the field instead.
    QLineEdit *field = m_screen->filters()->search();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
    // Shown cards are replaced after the (zero) pause.
    QCoreApplication::processEvents();
    drainDeferredWork();
}

void TestTeam::tapChip(const QString &label)
{
    // Clicks the first chip with this label. QVERIFY and QFAIL leave only this helper, so after a
    // missing row or chip the calling test goes on, already marked as failed.
    FilterRowBase *row = chipRow();
    QVERIFY(row);
    for (int i = 0; i < row->count(); ++i)
        if (row->chip(i)->text() == label) {
            row->chip(i)->click();
            drainDeferredWork();
            return;
        }
    // The label goes into the failure text, so a failing table row tells which chip it looked for.
    QFAIL(qPrintable(QStringLiteral("no chip ") + label));
}

void TestTeam::filters_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("chip"); // empty: "All"
    QTest::addColumn<QStringList>("names");
    // Rahul is inactive and still belongs here: the list shows people whatever their active flag
    // says.
    const QStringList everyone{"Meera Iyer", "Asha Rao", "Vikram Nair", "Nisha Verma", "Rahul Das"};
    QTest::newRow("nothing typed") << "" << "" << everyone;
    // The query is matched without its outer blanks and without regard to case, so this reads as
    // "asha".
    QTest::newRow("case and blanks do not matter") << "  ASHA  " << "" << QStringList{"Asha Rao"};
    QTest::newRow("part of an e-mail") << "vikram@" << "" << QStringList{"Vikram Nair"};
    QTest::newRow("part of a designation") << "video edit" << "" << QStringList{"Nisha Verma"};
    QTest::newRow("a code") << "bw005" << "" << QStringList{"Rahul Das"};
    QTest::newRow("name and the start of the e-mail") << "rao asha.r" << "" << QStringList{"Asha Rao"};
    QTest::newRow("e-mail and the start of the code") << "acme.test bw00" << "" << everyone;
    // The counterpart: without the blank "raoasha" is found in nobody, so the fields must not be
    // joined directly.
    QTest::newRow("two fields without their blank") << "raoasha" << "" << QStringList{"Nobody found"};
    QTest::newRow("department chip alone") << "" << "Operations" << QStringList{"Meera Iyer", "Vikram Nair"};
    QTest::newRow("chip and search, both passed") << "vikram" << "Operations" << QStringList{"Vikram Nair"};
    // Chip and search must both hold. Asha matches the text but works in Marketing, so Operations
    // leaves nobody.
    QTest::newRow("chip and search, one failed") << "asha" << "Operations" << QStringList{"Nobody found"};
    // The department is part of the searched text as well, with "All" chosen.
    QTest::newRow("department text searched across chips") << "marketing" << "" << QStringList{"Asha Rao", "Rahul Das"};
    QTest::newRow("nobody") << "zzz" << "" << QStringList{"Nobody found"};
}

void TestTeam::filters()
{
    QFETCH(QString, query);
    QFETCH(QString, chip);
    QFETCH(QStringList, names);
    open();
    // Taken after open() has waited for the first load. The count has to be the same after
    // filtering.
    const qsizetype loads = m_env->count("GET", "/admin/employees");
    if (!chip.isEmpty())
        tapChip(chip);
    search(query);
    QCOMPARE(shownNames(), names);
    // The chip row stays above the result, "Nobody found" included, with the chip chosen.
    QVERIFY(chipRow() && chipRow()->isVisibleTo(m_screen));
    QCOMPARE(chipRow()->chip(chipRow()->selectedIndex())->text(), chip.isEmpty() ? QStringLiteral("All") : chip);
    // The loaded list is filtered: nothing more is asked for.
    QCOMPARE(m_env->count("GET", "/admin/employees"), loads);

    // Clearing the search and going back to "All" shows everyone again.
    search(QString());
    // In the rows without a chip "All" is chosen already, and clicking it again must leave it
    // chosen and not switch it off.
    tapChip(QStringLiteral("All"));
    QCOMPARE(shownNames().size(), 5);
}

void TestTeam::pill_data()
{
    QTest::addColumn<JsonValue>("record");
    QTest::addColumn<QString>("label"); // empty: no pill
    QTest::addColumn<int>("tone");
    // An active employee without today_status, the plain case with no pill. The rows change one or
    // two fields of it, and together they fix the order of the rules: inactive wins over admin,
    // admin over today's status.
    const JsonValue base = person(9, "Kiran Shah", "kiran@acme.test", "BW009", "Design", "Copywriter");
    const JsonValue admin = withField(base, "role", "admin");
    const int mute = int(Tone::mute);
    QTest::newRow("inactive admin") << withField(withField(admin, "is_active", false), "today_status", "working")
                                    << "Inactive" << mute;
    // A missing flag counts as inactive. The lambda erases the field from a copy, because `admin`
    // is const and used by later rows.
    QTest::newRow("admin with is_active missing") << [&] { JsonValue r = admin; r.erase("is_active"); return r; }()
                                                  << "Inactive" << mute;
    QTest::newRow("inactive as 0") << withField(base, "is_active", 0) << "Inactive" << mute;
    // The text "true" does not count as active, while the text "1" in the next row does.
    QTest::newRow("inactive as \"true\"") << withField(base, "is_active", "true") << "Inactive" << mute;
    QTest::newRow("active admin, today's status ignored") << withField(withField(admin, "is_active", "1"), "today_status", "late")
                                                          << "Admin" << mute;
    QTest::newRow("today's status") << withField(base, "today_status", "late") << "Late" << int(Tone::warn);
    QTest::newRow("active as 1, today's status") << withField(withField(base, "is_active", 1), "today_status", "present")
                                                 << "Present" << int(Tone::good);
    // A status without a label of its own is shown exactly as sent, lower case included, in the
    // mute tone.
    QTest::newRow("unknown status as its text") << withField(base, "today_status", "away") << "away" << mute;
    // The tone 0 only fills the column. pill() returns before comparing tones when no pill is
    // expected.
    QTest::newRow("no today's status") << base << "" << 0;
    QTest::newRow("today's status null") << withField(base, "today_status", nullptr) << "" << 0;
}

void TestTeam::pill()
{
    QFETCH(JsonValue, record);
    QFETCH(QString, label);
    QFETCH(int, tone);
    // A list of one person, so the first card found is the one under test.
    JsonValue people = JsonValue::array();
    people.push_back(record);
    open({{"departments", {"Design"}}, {"people", people}});
    const auto *card = m_screen->findChild<AppCard *>(QStringLiteral("qv_team_card"));
    QVERIFY(card);
    QCOMPARE(card->findChild<TextLabel *>(QStringLiteral("qv_team_detail"))->text(),
             QStringLiteral("Copywriter · Design · BW009"));
    const auto *pill = card->findChild<Pill *>(QStringLiteral("qv_team_pill"));
    // Checks both directions: a pill where a label is expected, and none where the label is empty.
    QCOMPARE(bool(pill), !label.isEmpty());
    if (!pill)
        return;
    QCOMPARE(pill->spec().label, label);
    QCOMPARE(int(pill->spec().tone), tone);
}

void TestTeam::chips_data()
{
    // The replies go from complete to not even an object, and the page has to come up for all of
    // them.
    QTest::addColumn<JsonValue>("reply");
    QTest::addColumn<QStringList>("chips"); // empty: no chip row
    QTest::addColumn<QStringList>("names");
    const JsonValue full = team();
    QTest::newRow("departments") << full << QStringList{"All", "Marketing", "Operations", "Design"}
                                 << QStringList{"Meera Iyer", "Asha Rao", "Vikram Nair", "Nisha Verma", "Rahul Das"};
    // Without departments the whole row is left out; there is no lone "All" chip.
    QTest::newRow("no departments") << withField(full, "departments", JsonValue::array()) << QStringList()
                                    << QStringList{"Meera Iyer", "Asha Rao", "Vikram Nair", "Nisha Verma", "Rahul Das"};
    // The chips come from the department list and not from the people, so they stay when nobody is
    // there.
    QTest::newRow("nobody at all") << withField(full, "people", JsonValue::array())
                                   << QStringList{"All", "Marketing", "Operations", "Design"} << QStringList{"Nobody found"};
    // Missing keys read as empty lists, with the same page as a list in place of the object in the
    // next row.
    QTest::newRow("nobody and no departments") << JsonValue::object() << QStringList() << QStringList{"Nobody found"};
    QTest::newRow("a reply that is no record") << JsonValue::array() << QStringList() << QStringList{"Nobody found"};
}

void TestTeam::chips()
{
    QFETCH(JsonValue, reply);
    QFETCH(QStringList, chips);
    QFETCH(QStringList, names);
    open(reply);
    QStringList labels;
    // Without a row `labels` stays empty, which is what the table expects for "no chip row".
    if (FilterRowBase *row = chipRow())
        for (int i = 0; i < row->count(); ++i)
            labels << row->chip(i)->text();
    QCOMPARE(labels, chips);
    QCOMPARE(shownNames(), names);
}

// Hundreds of people: cards come as the page reaches them, and the search and the chips still
// go over everyone, made or not.
void TestTeam::aLargeCompany()
{
    JsonValue people = JsonValue::array();
    for (int i = 0; i < 600; ++i) {
        const std::string name = "Person " + std::to_string(i);
        // Odd numbers go to Design, even ones to Marketing, 300 each; the first in Design is
        // Person 1 and the last Person 599. The c_str() pointers belong to temporaries that live
        // until the end of this statement, and person() has copied the texts by then.
        people.push_back(person(i + 1, name.c_str(), ("p" + std::to_string(i) + "@acme.test").c_str(), "BW", i % 2 ? "Design" : "Marketing",
                                "Copywriter"));
    }
    open({{"departments", {"Marketing", "Design"}}, {"people", people}});
    // Person 599 is the last of the 600, so a search that looked only at cards already made would
    // not find him.
    search(QStringLiteral("person 599"));
    QCOMPARE(shownNames(), QStringList{"Person 599"});
    search(QString());
    tapChip(QStringLiteral("Design"));
    auto *grid = m_screen->findChild<LazyCardGrid *>(QStringLiteral("qv_team_grid"));
    // The grid counts the people who pass the filter, 300 here, before all their cards have been
    // made.
    QCOMPARE(grid->count(), 300);
    // shownNames() can only read cards that exist, so the rest are made first.
    grid->makeAll();
    const QStringList names = shownNames();
    QCOMPARE(names.size(), 300);
    QCOMPARE(names.first(), QStringLiteral("Person 1"));
    QCOMPARE(names.last(), QStringLiteral("Person 599"));
    // The cards of the earlier filters are deleted, in slices.
    QTRY_COMPARE(m_screen->findChildren<AppCard *>(QStringLiteral("qv_team_card")).size(), 300);
}

void TestTeam::goneDepartmentClearsToAll()
{
    open();
    tapChip(QStringLiteral("Operations"));
    QCOMPARE(m_screen->department(), std::optional<QString>(QStringLiteral("Operations")));
    // Both filters are set before the reload. Within Operations "v" is found in Vikram but nowhere
    // in Meera's fields.
    search(QStringLiteral("v"));
    QCOMPARE(shownNames(), QStringList{"Vikram Nair"});

    // Operations was removed elsewhere; its people still carry the old name.
    m_env->server.on("GET", "/admin/employees", TestReply::ok(withField(team(), "departments", {"Marketing", "Design"})));
    m_screen->loader()->refresh();
    // The second request only shows that the reload began. The department is cleared when the
    // reply is applied, so that is waited for separately.
    QTRY_COMPARE(m_env->count("GET", "/admin/employees"), 2);
    QTRY_VERIFY(!m_screen->department());
    drainDeferredWork();
    QCOMPARE(chipRow()->chip(chipRow()->selectedIndex())->text(), QStringLiteral("All"));
    // The search stays; the department no longer narrows it.
    QCOMPARE(shownNames(), (QStringList{"Vikram Nair", "Nisha Verma"}));

    // A department still there stays chosen through a reload.
    search(QString());
    tapChip(QStringLiteral("Design"));
    m_screen->loader()->refresh();
    QTRY_COMPARE(m_env->count("GET", "/admin/employees"), 3);
    // The request is in; its reply lands a little later.
    QTRY_VERIFY(!m_screen->loader()->state().loading && !m_screen->loader()->isRefreshing());
    drainDeferredWork();
    // The reply still lists Design, so the choice is kept. Together with the first half this shows
    // that a reload clears a department only when the new list lacks it.
    QCOMPARE(m_screen->department(), std::optional<QString>(QStringLiteral("Design")));
    QCOMPARE(shownNames(), QStringList{"Nisha Verma"});
}

void TestTeam::detailReloadsWhenItCloses()
{
    open();
    search(QStringLiteral("vikram"));
    auto *card = m_screen->findChild<AppCard *>(QStringLiteral("qv_team_card"));
    QVERIFY(card);
    // A real mouse click in the middle of the card, so the way from the click to the detail page
    // is tested too.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    Navigator *root = m_window->root;
    QTRY_COMPARE(root->depth(), 3);
    auto *detail = qobject_cast<EmployeeDetailScreen *>(root->currentPage());
    QVERIFY(detail);
    // Id 3 is Vikram, so the page was opened for the person on the clicked card and not for a
    // position in the full list.
    QCOMPARE(detail->userId(), 3);
    // Opening the page alone asks for nothing; the reload belongs to its closing.
    QCOMPARE(m_env->count("GET", "/admin/employees"), 1);

    // Nothing came back from the page, and still the list loads again.
    root->pop();
    QTRY_COMPARE(m_env->count("GET", "/admin/employees"), 2);
    // The request count rises before the reply is applied, so the end of the refresh is waited for
    // before the names are read.
    QTRY_VERIFY(!m_screen->loader()->isRefreshing());
    drainDeferredWork();
    // The search outlives the reload.
    QCOMPARE(shownNames(), QStringList{"Vikram Nair"});
}

void TestTeam::actions()
{
    open();
    QVERIFY(m_screen->addButton()->isVisible());
    QCOMPARE(m_screen->addButton()->text(), QStringLiteral("Add"));
    QCOMPARE(m_screen->downloadButton()->toolTip(), QStringLiteral("Download CSV"));
    int downloads = 0;
    // Takes the place of the real download. The sum grows only when the screen passes itself and
    // its own context, so the 1 below covers both the call and its arguments.
    m_screen->setDownloadCsv([&downloads, this](QWidget *context, AppContext &ctx) {
        downloads += context == m_screen && &ctx == m_env->ctx;
    });
    m_screen->downloadButton()->click();
    QCOMPARE(downloads, 1);

    // Add opens the employee form for a new account; closing it adds nothing.
    m_screen->addButton()->click();
    EmployeeForm *form = nullptr;
    // The form opens from the event loop, so the lookup is repeated inside the condition and the
    // pointer is assigned when it succeeds.
    QTRY_VERIFY((form = m_window->window.findChild<EmployeeForm *>()) != nullptr);
    QVERIFY(!form->isEditing());
    QCOMPARE(m_window->find<QLabel>("qv_overlay_title")->text(), QStringLiteral("Add employee"));
    // Takes the form away without saving. m_screen is not used after this, only the window and the
    // server's count.
    m_window->root->popToFirst();
    drainDeferredWork();
    QVERIFY(!m_window->window.findChild<EmployeeForm *>());
    QCOMPARE(m_env->count("GET", "/admin/employees"), 1);
}

void TestTeam::addWithTheForm()
{
    // One string serves as the password in the reply, the text expected in the dialog and what the
    // log lines are searched for.
    const QString password = QStringLiteral("Qm7xR2kPzt");
    m_env->server.on("GET", "/admin/org", TestReply::ok({{"departments", JsonValue::array()}, {"designations", JsonValue::array()}}));
    m_env->server.on("POST", "/admin/employees",
                     TestReply::ok({{"user", {{"id", 6}, {"name", "Kiran Shah"}, {"email", "kiran@acme.test"}}},
                                    {"temporary_password", password.toStdString()}}));
    open();
    // Created before the form opens, so the lines of the whole exchange are in it.
    const MessageLog log;
    m_screen->addButton()->click();
    EmployeeForm *form = nullptr;
    QTRY_VERIFY((form = m_window->window.findChild<EmployeeForm *>()) != nullptr);
    form->nameField()->setText(QStringLiteral("Kiran Shah"));
    form->emailField()->setText(QStringLiteral("kiran@acme.test"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    // The form closes, the list loads again and the new sign-in details show, once.
    QFrame *dialog = nullptr;
    QTRY_VERIFY((dialog = m_window->find<QFrame>("qv_credentials")) != nullptr);
    QTRY_COMPARE(m_env->count("GET", "/admin/employees"), 2);
    QTRY_VERIFY(!m_window->window.findChild<EmployeeForm *>());
    // Exactly one dialog: the saved reply must not show the details a second time after the list
    // has loaded.
    QCOMPARE(m_window->window.findChildren<QFrame *>(QStringLiteral("qv_credentials")).size(), 1);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("qv_credentials_title"))->text(),
             QStringLiteral("Sign-in details for Kiran Shah"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("qv_credentials_email"))->text(), QStringLiteral("kiran@acme.test"));
    // A failing QCOMPARE would print both texts; QVERIFY prints just the expression, which keeps
    // the password out of the test output.
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("qv_credentials_password"))->text() == password);
    dialog->findChild<QPushButton *>(QStringLiteral("qv_credentials_done"))->click();
    QTRY_VERIFY(!m_window->find<QFrame>("qv_credentials"));
    drainDeferredWork();
    // Nothing wrote the password into a debug line.
    for (const QString &line : log.lines())
        QVERIFY(!line.contains(password));
}

void TestTeam::addedEmployeeReloads()
{
    open();
    int forms = 0;
    JsonValue result = nullptr;
    // `result` is captured by reference, so each click opens a form that returns whatever the
    // variable holds then. The test runs three forms in turn: cancelled, a complete reply, and a
    // reply without a password.
    m_screen->setAddEmployee([&forms, &result](QWidget *, AppContext &) { return fakeForm(&forms, result); });
    // Closed without a result: nothing to load and no sign-in details.
    m_screen->addButton()->click();
    QTRY_COMPARE(forms, 1);
    drainDeferredWork();
    QCOMPARE(m_env->count("GET", "/admin/employees"), 1);
    QVERIFY(!m_window->find<QFrame>("qv_credentials"));

    // The user has no e-mail in this reply, and the dialog still appears with the name in its
    // title.
    result = {{"user", {{"id", 6}, {"name", "Kiran Shah"}}}, {"temporary_password", "x"}};
    m_screen->addButton()->click();
    QTRY_COMPARE(forms, 2);
    QTRY_COMPARE(m_env->count("GET", "/admin/employees"), 2);
    QFrame *dialog = nullptr;
    QTRY_VERIFY((dialog = m_window->find<QFrame>("qv_credentials")) != nullptr);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("qv_credentials_title"))->text(),
             QStringLiteral("Sign-in details for Kiran Shah"));
    dialog->findChild<QPushButton *>(QStringLiteral("qv_credentials_done"))->click();
    QTRY_VERIFY(!m_window->find<QFrame>("qv_credentials"));

    // A reply without a password: no blank sign-in details, an error instead.
    result = {{"user", {{"id", 7}, {"name", "Rohan Das"}}}};
    m_screen->addButton()->click();
    QTRY_COMPARE(forms, 3);
    MessageHost *messages = MessageHost::find(m_window->root);
    QTRY_VERIFY(messages->bar());
    QVERIFY(messages->isError());
    QCOMPARE(messages->text(), QStringLiteral("The account was created without a password. Reset its password to get one."));
    // The account exists even though its password is missing, so the list loads again for it too:
    // one load from open() and one for each of the two accounts.
    QTRY_COMPARE(m_env->count("GET", "/admin/employees"), 3);
    drainDeferredWork();
    QVERIFY(!m_window->find<QFrame>("qv_credentials"));
}

void TestTeam::renders_data()
{
    QV_PICTURES_ONLY();
    // The rows have to supply the columns `size` and `dark` that renders() fetches.
    Renders::addSizeRows();
}

void TestTeam::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Set before open(), so the screen is built in the look that is being pictured.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    open(team(), size);
    // grab() takes the window as it stands at that moment, so events get 200 ms to run first.
    QTest::qWait(200);
    const QImage picture = m_window->window.grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("team"), size, dark));
}

QTEST_MAIN(TestTeam)
#include "test_team.moc"
