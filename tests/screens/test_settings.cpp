// The settings pieces both menus are built from, against the test server: the profile card's
// lines, the theme choice, the push switch that follows the reply, the account rows and
// sign-out, and the location sheet.
#include "core/preferences.h"
#include "core/system_color_scheme.h"
#include "core/theme.h"
#include "screens/shared/change_password_screen.h"
#include "screens/shared/delete_account_screen.h"
#include "screens/shared/settings_rows.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "widgets/cards.h"
#include "widgets/layout.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// Builds the success body by hand for pushRow(), which answers through a held responder instead of
// a ready-made TestReply.
QByteArray envelope(const JsonValue &data)
{
    return QByteArray::fromStdString(JsonValue{{"ok", true}, {"data", data}}.dump());
}

} // namespace

// Each test drives real widgets inside a ScreenFixture. Qt Test calls init() and cleanup() around
// each data row, so a row starts with a fresh context and server. The usual order is signIn(),
// then building the widget under test, then adding it to the page from host(), because the widgets
// show the signed-in record. Sheets and dialogs are reached through overlay(), and messages
// through the navigator's MessageHost.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void profileLines_data();
    void profileLines();
    void profileFollowsTheRecord();

    void themeRow_data();
    void themeRow();

    void pushRow_data();
    void pushRow();

    void accountRows_data();
    void accountRows();
    void signOut_data();
    void signOut();

    void locationSheet_data();
    void locationSheet();

    void renders_data();
    void renders();

private:
    void signIn(const JsonValue &extra = JsonValue::object());
    QWidget *host(QSize size = {1280, 820});
    Overlay *overlay() const;
    QString message() const { return MessageHost::find(m_env->nav)->text(); }

    std::unique_ptr<ScreenFixture> m_env;
    std::vector<QUrl> m_opened;
};

void TestSettings::init()
{
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.messageTime = 60s});
    // The controller is handed the context's own preferences, so a value that themeRow() writes
    // through the fixture is the one that load() reads.
    ContextSetup(*m_env->ctx).setTheme(std::make_unique<ThemeController>(m_env->ctx->prefs.get(), new FixedColorScheme));
    // The test object lives on from row to row, so an address left by an earlier row would upset
    // the count of one in accountRows().
    m_opened.clear();
    // Links are recorded instead of opened, and true is returned so that the caller takes the link
    // as opened.
    ContextSetup(*m_env->ctx).setOpenLink([this](const QUrl &url) {
        m_opened.push_back(url);
        return true;
    });
}

void TestSettings::cleanup()
{
    // Qt Test runs cleanup() after a failed row too, so the widgets and server of that row are
    // gone before the next one starts.
    m_env.reset();
}

// Starts from a minimal user and lays the keys of extra over it, so a key given in both takes the
// value from extra. With no argument, fields such as push_enabled stay missing rather than null,
// which the rows about missing values depend on.
void TestSettings::signIn(const JsonValue &extra)
{
    JsonValue user = {{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}};
    for (const auto &[key, value] : extra.items())
        user[key] = value;
    m_env->signIn(user);
}

// The page is pushed and the navigator shown before this returns, so callers add their widgets to
// a page that is already on screen. It is the first page, which is why accountRows() expects a
// depth of 1 before anything opens.
QWidget *TestSettings::host(QSize size)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    // Keeps a single row at the top at its own height instead of letting it be centred in the tall
    // page.
    column->setAlignment(Qt::AlignTop);
    m_env->nav->push(page);
    m_env->nav->resize(size);
    m_env->nav->show();
    return page;
}

// Closed overlays are passed over because they can still be children of the navigator for a while.
// The result is null when none is open, and the last one listed when there are several, so callers
// wait for it with QTRY_VERIFY before using it.
Overlay *TestSettings::overlay() const
{
    Overlay *found = nullptr;
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            found = o;
    return found;
}

// ---- the profile card ----

void TestSettings::profileLines_data()
{
    QTest::addColumn<QString>("user");
    // An empty role means that the label has to be hidden, not just blank.
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("id");

    QTest::newRow("both, in order") << R"({"designation":"Designer","department":"Studio","employee_code":"BW004","email":"asha@x.in"})"
                                    << "Designer \u00B7 Studio" << "BW004 \u00B7 asha@x.in";
    QTest::newRow("designation only") << R"({"designation":"Designer","department":"","employee_code":"BW004","email":"a@x.in"})"
                                      << "Designer" << "BW004 \u00B7 a@x.in";
    QTest::newRow("department only") << R"({"designation":null,"department":"Studio","employee_code":"BW004","email":"a@x.in"})"
                                     << "Studio" << "BW004 \u00B7 a@x.in";
    QTest::newRow("both empty: no line") << R"({"designation":"","department":"","employee_code":"BW004","email":"a@x.in"})"
                                         << "" << "BW004 \u00B7 a@x.in";
    QTest::newRow("both missing: no line") << R"({"employee_code":"BW004","email":"a@x.in"})" << "" << "BW004 \u00B7 a@x.in";
    QTest::newRow("no code") << R"({"email":"a@x.in"})" << "" << " \u00B7 a@x.in";
    QTest::newRow("neither code nor e-mail") << R"({})" << "" << " \u00B7 ";
}

void TestSettings::profileLines()
{
    QFETCH(QString, user);
    QFETCH(QString, role);
    QFETCH(QString, id);
    signIn(json(user));
    auto *header = new ProfileHeader(*m_env->ctx);
    host()->layout()->addWidget(header);
    QCOMPARE(header->findChild<QLabel *>("qv_profile_name")->text(), QStringLiteral("Asha Rao"));
    QLabel *roleLabel = header->findChild<QLabel *>("qv_profile_role");
    // isHidden() tells whether the label itself was hidden, whatever the state of its parents, so
    // the check does not depend on the page being laid out.
    QCOMPARE(!roleLabel->isHidden(), !role.isEmpty());
    if (!role.isEmpty())
        QCOMPARE(roleLabel->text(), role);
    QCOMPARE(header->findChild<TextLabel *>("qv_profile_id")->text(), id);
    QCOMPARE(header->findChild<Avatar *>()->initials(), QStringLiteral("AR"));
}

// The header is built once and has to follow a change of the record. The reply leaves out
// designation, code and e-mail, so the role turning from Designer to Studio and the id line
// shrinking to its bare dot show that the reply replaces the record instead of being merged into
// it.
void TestSettings::profileFollowsTheRecord()
{
    signIn(json(R"({"designation":"Designer","employee_code":"BW004","email":"a@x.in"})"));
    auto *header = new ProfileHeader(*m_env->ctx);
    host()->layout()->addWidget(header);
    m_env->server.on("PUT", "/me", TestReply::ok(json(R"({"id":7,"name":"Asha R Menon","role":"employee","department":"Studio"})")));
    // The labels are compared straight after this without waiting, so the header has to be up to
    // date by the time the update task ends.
    QVERIFY(finish(m_env->session().updateProfile({{"name", "Asha R Menon"}})).ok());
    QCOMPARE(header->findChild<QLabel *>("qv_profile_name")->text(), QStringLiteral("Asha R Menon"));
    QCOMPARE(header->findChild<QLabel *>("qv_profile_role")->text(), QStringLiteral("Studio"));
    QCOMPARE(header->findChild<TextLabel *>("qv_profile_id")->text(), QStringLiteral(" \u00B7 "));
    // The initials come from the first and last words: Asha R Menon gives AM, and the R in the
    // middle is skipped.
    QCOMPARE(header->findChild<Avatar *>()->initials(), QStringLiteral("AM"));
}

// ---- the theme choice ----

void TestSettings::themeRow_data()
{
    QTest::addColumn<QString>("stored");
    // The position of the segment to click: 0 is System, 1 is Light and 2 is Dark.
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("mode");

    QTest::newRow("system to dark") << "system" << 2 << "dark";
    QTest::newRow("dark to light") << "dark" << 1 << "light";
    QTest::newRow("light to system") << "light" << 0 << "system";
    QTest::newRow("dark again") << "dark" << 2 << "dark";
}

void TestSettings::themeRow()
{
    QFETCH(QString, stored);
    QFETCH(int, chosen);
    QFETCH(QString, mode);
    signIn();
    ThemeController *theme = m_env->ctx->theme();
    // The stored mode has to be in place before load(), and load() has to finish before the row is
    // built, so that the row starts on the right segment.
    m_env->prefs().setString(QString::fromLatin1(ThemeController::kPreferenceKey), stored);
    QVERIFY(finish(theme->load()).ok());
    auto *row = new ThemeRow(*m_env->ctx);
    host()->layout()->addWidget(row);
    auto *tabs = row->findChild<SegTabsBase *>("qv_theme_tabs");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->segment(0)->text(), QStringLiteral("System"));
    QCOMPARE(tabs->segment(1)->text(), QStringLiteral("Light"));
    QCOMPARE(tabs->segment(2)->text(), QStringLiteral("Dark"));
    QCOMPARE(ThemeController::modeName(theme->mode()), stored);
    const int before = tabs->selectedIndex();

    // Something else in the store shows whether the choice is stored again.
    m_env->prefs().setString(QString::fromLatin1(ThemeController::kPreferenceKey), QStringLiteral("unset"));
    tabs->segment(chosen)->click();
    QCOMPARE(ThemeController::modeName(theme->mode()), mode);
    QCOMPARE(tabs->selectedIndex(), chosen);
    // Storing may end after the click returns, so the value is polled. In the row "dark again" the
    // mode does not change, and "unset" can turn into "dark" only if a click on the chosen segment
    // stores it once more.
    QTRY_COMPARE(m_env->prefs().getString(QString::fromLatin1(ThemeController::kPreferenceKey)), mode);
    if (mode == stored)
        QCOMPARE(tabs->selectedIndex(), before);
}

// ---- the push switch ----

void TestSettings::pushRow_data()
{
    // The text is pasted into the JSON without quotes, so "true" becomes a boolean and "1" a
    // number. An empty text leaves the key out altogether.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("refused");

    QTest::newRow("on, turned off") << "true" << true << false;
    QTest::newRow("off, turned on") << "false" << false << false;
    QTest::newRow("missing reads off") << "" << false << false;
    // Only the boolean true counts as on. The number 1 shows the switch off, so the click asks for
    // true.
    QTest::newRow("1 is not exactly true") << "1" << false << false;
    QTest::newRow("on, refused") << "true" << true << true;
    QTest::newRow("off, refused") << "false" << false << true;
}

void TestSettings::pushRow()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QFETCH(bool, refused);
    signIn(stored.isEmpty() ? JsonValue::object() : json(QStringLiteral(R"({"push_enabled":%1})").arg(stored)));
    auto *row = new PushRow(*m_env->ctx);
    host()->layout()->addWidget(row);
    QCOMPARE(row->titleLabel()->text(), QStringLiteral("Push notifications"));
    QCOMPARE(row->subtitleLabel()->text(), QStringLiteral("Only in the app until Firebase is set up"));
    ToggleSwitch *toggle = row->toggle();
    QCOMPARE(toggle->isOn(), shown);

    // Keeping the responder holds the reply back, which gives the test a moment between request
    // and answer in which to look at the switch.
    std::vector<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("PUT", "/me", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held.push_back(std::move(r)); });
    // Drops the requests made before the click, so that last() below can only be one that came
    // after it.
    m_env->server.clearRequests();
    toggle->click();
    QTRY_COMPARE(held.size(), std::size_t(1));
    // The whole body is compared, so the request may carry nothing besides the one changed
    // setting.
    QCOMPARE(parsed(m_env->server.last().body), (JsonValue{{"push_enabled", !shown}}));
    // Nothing moves before the reply.
    QCOMPARE(toggle->isOn(), shown);

    if (refused) {
        held[0]->respond(422, R"({"ok":false,"error":{"code":"invalid_input","message":"Push is switched off for now."}})");
        QTRY_COMPARE(message(), QStringLiteral("Push is switched off for now."));
        QVERIFY(MessageHost::find(m_env->nav)->isError());
        QCOMPARE(toggle->isOn(), shown);
        // A refusal has to leave the record as it was, not only the switch.
        QCOMPARE(m_env->session().user()->value("push_enabled", JsonValue()), stored.isEmpty() ? JsonValue() : json(stored));
    } else {
        // The reply carries the complete user, since it takes the place of the stored record. For
        // the row "missing reads off" the click sends true, the reply says true, and only then
        // does the switch turn on.
        held[0]->respond(200, envelope({{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}, {"push_enabled", !shown}}));
        QTRY_COMPARE(toggle->isOn(), !shown);
        QCOMPARE(m_env->session().user()->value("push_enabled", JsonValue()), JsonValue(!shown));
        // No success text.
        QVERIFY(!MessageHost::find(m_env->nav)->bar());
    }
}

// ---- the account group ----

void TestSettings::accountRows_data()
{
    QTest::addColumn<int>("index");
    // A value that starts with a slash is the end of a link's path; any other is the class name of
    // the screen that has to be pushed.
    QTest::addColumn<QString>("opens");

    QTest::newRow("change password") << 0 << "ChangePasswordScreen";
    QTest::newRow("privacy policy") << 1 << "/privacy.php";
    QTest::newRow("terms of service") << 2 << "/terms.php";
    QTest::newRow("delete my account") << 3 << "DeleteAccountScreen";
}

void TestSettings::accountRows()
{
    QFETCH(int, index);
    QFETCH(QString, opens);
    signIn();
    m_env->server.on("GET", "/me/deletion", TestReply::ok(JsonValue::object()));
    auto *group = new AccountRows(*m_env->ctx);
    host()->layout()->addWidget(group);
    QCOMPARE(group->titleLabel()->text(), QStringLiteral("ACCOUNT"));
    const QList<MenuRow *> rows = group->findChildren<MenuRow *>();
    QStringList titles;
    // Folds title, subtitle, danger colour and badge into one string per row, so a single
    // comparison covers wording, order and looks. The badge check needs the page from host() to be
    // on screen, as isVisible() is false under a hidden parent.
    for (MenuRow *row : rows)
        titles << row->titleLabel()->text() + (row->subtitleLabel()->text().isEmpty() ? QString() : " / " + row->subtitleLabel()->text())
                      + (row->titleLabel()->property("textColor").toString() == QLatin1String("bad") ? " (danger)" : "")
                      + (row->badge()->isVisible() ? " (badge)" : "");
    QCOMPARE(titles, (QStringList{"Change password", "Privacy policy", "Terms of service",
                                  "Delete my account / Ask for your account and data to be deleted", "Sign out (danger)"}));

    // The comparison above has just fixed the order of the rows, so the index is sure to mean the
    // row named in the data.
    rows.at(index)->click();
    if (opens.startsWith('/')) {
        QTRY_COMPARE(m_opened.size(), std::size_t(1));
        QVERIFY2(m_opened[0].path().endsWith(opens), qPrintable(m_opened[0].toString()));
        // A link opens outside the app, so no page may be pushed for it.
        QCOMPARE(m_env->nav->depth(), 1);
    } else {
        QTRY_COMPARE(m_env->nav->depth(), 2);
        QWidget *top = m_env->nav->currentPage();
        QCOMPARE(QString::fromLatin1(top->metaObject()->className()), opens);
        // Opened from the settings, the password screen has to be the voluntary one and not the
        // forced one.
        if (auto *password = qobject_cast<ChangePasswordScreen *>(top))
            QVERIFY(!password->forced());
    }
}

void TestSettings::signOut_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
}

void TestSettings::signOut()
{
    QFETCH(bool, confirm);
    signIn();
    m_env->server.on("POST", "/auth/logout", TestReply::ok());
    auto *group = new AccountRows(*m_env->ctx);
    host()->layout()->addWidget(group);
    group->findChild<MenuRow *>("qv_account_sign_out")->click();
    // The question appears some time after the click, so both the overlay and its button are
    // waited for before they are read.
    QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>("qv_confirm_ok"));
    QCOMPARE(overlay()->findChild<QLabel *>("qv_overlay_title")->text(), QStringLiteral("Sign out?"));
    QCOMPARE(overlay()->findChild<QLabel *>("qv_confirm_message")->text(),
             QStringLiteral("You will need your password to sign back in."));
    QCOMPARE(overlay()->findChild<QPushButton *>("qv_confirm_ok")->text(), QStringLiteral("Sign out"));
    overlay()->findChild<QPushButton *>(confirm ? "qv_confirm_ok" : "qv_confirm_cancel")->click();
    QTRY_VERIFY(!overlay());
    if (confirm) {
        QTRY_COMPARE(m_env->session().state(), SessionState::signedOut);
        QCOMPARE(m_env->count("POST", "/auth/logout"), 1);
    } else {
        // Gives a logout request started by mistake the chance to show itself; checking for zero
        // requests at once would prove little.
        drainDeferredWork();
        QCOMPARE(m_env->session().state(), SessionState::signedIn);
        QCOMPARE(m_env->count("POST", "/auth/logout"), 0);
        QVERIFY(m_env->storedToken().has_value());
    }
}

// ---- the location sheet ----

void TestSettings::locationSheet_data()
{
    QTest::addColumn<int>("minutes");
    // The number the text has to name. Zero and negative minutes fall back to 5, while 1 is kept
    // and tests the singular "1 minute".
    QTest::addColumn<int>("named");
    QTest::addColumn<QSize>("size");
    QTest::newRow("0 reads 5") << 0 << 5 << QSize(1280, 820);
    QTest::newRow("-3 reads 5") << -3 << 5 << QSize(420, 800);
    QTest::newRow("10") << 10 << 10 << QSize(1280, 820);
    QTest::newRow("1") << 1 << 1 << QSize(1280, 820);
}

void TestSettings::locationSheet()
{
    QFETCH(int, minutes);
    QFETCH(int, named);
    QFETCH(QSize, size);
    QWidget *page = host(size);
    // launch() starts the task without waiting for it, and the returned outcome tells when the
    // sheet has been answered.
    const auto sheet = launch(showLocationPrivacy(page, minutes));
    QTRY_VERIFY(overlay() && overlay()->findChild<QWidget *>("qv_location_sheet"));
    QWidget *content = overlay()->findChild<QWidget *>("qv_location_sheet");
    QCOMPARE(content->findChild<QLabel *>("qv_location_title")->text(), QStringLiteral("How your location is used"));
    QStringList titles;
    QString often;
    // The points share one object name, so they are told apart by their titles, and the list has
    // to match in order as well.
    for (QWidget *point : content->findChildren<QWidget *>("qv_location_point")) {
        titles << point->findChild<QLabel *>("qv_point_title")->text();
        if (titles.last() == QLatin1String("How often"))
            often = point->findChild<QLabel *>("qv_point_text")->text();
    }
    QCOMPARE(titles, (QStringList{"When", "How often", "What is saved", "Who sees it", "On a computer"}));
    QCOMPARE(often, QStringLiteral("About every %1, and only while you are checked in. Never before check-in or after "
                                   "check-out. Android shows a notification the whole time it is checking.")
                        .arg(named == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(named)));
    QVERIFY(!sheet->finished);
    content->findChild<QPushButton *>("qv_location_ok")->click();
    QTRY_VERIFY(sheet->finished);
    QVERIFY(sheet->ok());
    // There is no waiting here: the overlay has to be closed already when the task reports its
    // end.
    QVERIFY(!overlay());
}

// ---- pictures ----

void TestSettings::renders_data()
{
    Renders::addSizeRows();
}

void TestSettings::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // The theme is set before any widget is built, so that they take their colours from the right
    // one.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    signIn(json(R"({"designation":"Senior designer","department":"Studio","employee_code":"BW004",
                    "email":"asha.rao@brindlewick.in","push_enabled":true})"));
    auto *list = new PageList(nullptr, 720, 28);
    list->addWidget(new ProfileHeader(*m_env->ctx));
    list->addSpacing(20);
    list->addWidget(new MenuGroup(QStringLiteral("Settings"), {new ThemeRow(*m_env->ctx), new PushRow(*m_env->ctx)}));
    list->addSpacing(20);
    list->addWidget(new AccountRows(*m_env->ctx));
    QWidget *page = host(size);
    // Removes the page's own margins so that the list reaches the edges of the window.
    page->layout()->setContentsMargins(0, 0, 0, 0);
    page->layout()->addWidget(list);
    QTRY_VERIFY(list->isVisible());
    drainDeferredWork(1);
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(), QStringLiteral("settings-rows"), size, dark));

    const auto sheet = launch(showLocationPrivacy(page));
    QTRY_VERIFY(overlay() && overlay()->findChild<QWidget *>("qv_location_sheet"));
    drainDeferredWork(1);
    // The sheet has to fit without scrolling in each pictured size.
    QVERIFY(!overlay()->findChild<SheetScroll *>()->verticalScrollBar()->isVisible());
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(), QStringLiteral("location-sheet"), size, dark));
    // Closes the sheet without its button. The task has to end that way too, and is waited for so
    // that it does not outlive the fixture.
    overlay()->close();
    QTRY_VERIFY(sheet->finished);
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
