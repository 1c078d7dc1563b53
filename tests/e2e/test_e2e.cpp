// The real client, started through its entry offscreen, against the stand-in program: sign-in
// as the user does it, the forced password change, sign-out and a second start of the client
// on the same profile. The suite runs with a real keyring (tests/support/with-keyring.sh), so
// the token outlives the first start as it does on a desktop. A whole working day runs against
// a stand-in whose clock starts on a weekday morning.
#include <QtTest>
#include <algorithm>

#include "core/api.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/format.h"
#include "desktop/activity_tracker.h"
#include "core/json.h"
#include "core/session.h"
#include "support/e2e_fixture.h"
#include "support/paged_rows.h"
#include "support/standin_calls.h"
#include "screens/admin/admin_attendance_forms.h"
#include "screens/admin/admin_requests_screen.h"
#include "core/company_rules.h"
#include "screens/admin/admin_settings_screen.h"
#include "screens/admin/admin_shell.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/admin/live_screen.h"
#include "screens/admin/team_screen.h"
#include "screens/employee/calendar_screen.h"
#include "screens/employee/checkout_sheet.h"
#include "screens/employee/employee_shell.h"
#include "screens/employee/extra_card.h"
#include "screens/employee/hero_card.h"
#include "screens/employee/requests_screen.h"
#include "screens/employee/today_screen.h"
#include "screens/employee/work_form.h"
#include "screens/employee/work_screen.h"
#include "screens/shared/activity_views.h"
#include "screens/shared/change_password_screen.h"
#include "screens/shared/delete_account_screen.h"
#include "screens/shared/notifications_screen.h"
#include "screens/shared/target_card.h"
#include "screens/shared/targets_screen.h"
#include "widgets/adaptive_shell.h"
#include "widgets/cards.h"
#include "widgets/floating_button.h"
#include "widgets/form_field.h"
#include "widgets/month_grid.h"
#include "widgets/paged_list.h"
#include "widgets/picker_field.h"
#include "widgets/net_image.h"
#include "widgets/photo_viewer.h"
#include "widgets/pills.h"
#include "widgets/pickers.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimeEdit>

using Kind = RootGate::Kind;

namespace {

constexpr const char *kEmployee = "vikram.nair@brindlewick.example";
constexpr const char *kPassword = "demo1234";
constexpr const char *kForcedLogin = "BW005";
constexpr const char *kTemporaryPassword = "temp1234";
constexpr const char *kContentMaker = "BW002";
constexpr const char *kAdministrator = "BW001";
// A Wednesday, 09:00 India time: inside the check-in window and before the late limit.
constexpr const char *kWorkdayMorning = "2026-12-16T09:00:00+05:30";

// Finds the button by its accessible name among all descendants of the sidebar. It does not look
// at visibility, so callers test isVisible() as well.
QPushButton *signOutButton(EmployeeShell *shell)
{
    // Each link may still be missing while the shell is being built, so the lookup gives null and
    // can be polled inside QTRY_VERIFY.
    if (!shell || !shell->shell() || !shell->shell()->sidebar())
        return nullptr;
    for (QPushButton *button : shell->shell()->sidebar()->findChildren<QPushButton *>())
        if (button->accessibleName() == QLatin1String("Sign out"))
            return button;
    return nullptr;
}

// Searches the whole window by object name and takes hidden widgets too, so a caller about to use
// the result also asks isVisible(). Null means the widget does not exist, which is how the tests
// wait for a sheet or form to be gone. With no type given it looks for a button.
template <typename T = QPushButton>
T *inWindow(const e2e::Client &client, const char *name)
{
    return client.window() ? client.window()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// The shown button under `root` that reads `text`, or null.
QPushButton *shownButton(QWidget *root, const QString &text)
{
    // A QPointer passed as root turns null when its widget is destroyed, so the search then ends
    // with null instead of reading a dead object.
    if (!root)
        return nullptr;
    // The text must match in full, and the first shown match in child order wins. Whether the
    // button is enabled is left to the caller, because click() does nothing on a disabled one.
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// Looks up by type alone and returns the first instance found, shown or hidden. Use it where one
// instance of the type is expected in the window, and add isVisible() before driving it.
template <typename T>
T *firstInWindow(const e2e::Client &client)
{
    return client.window() ? client.window()->findChild<T *>() : nullptr;
}

// The shown widgets named `name` under `root`.
template <typename T = QWidget>
QList<T *> shownNamed(QWidget *root, const char *name)
{
    // A null root gives an empty list, so loops over the result need no check of their own.
    QList<T *> out;
    if (root)
        for (T *w : root->findChildren<T *>(QString::fromLatin1(name)))
            if (w->isVisible())
                out << w;
    return out;
}

// The shown leave or correction card whose reason reads `reason`, or null.
QWidget *cardWithReason(QWidget *root, const char *cardName, const QString &reason)
{
    // The reason serves as the card's key. The tests type a distinctive reason when they file a
    // request and find the card again by that text, whatever else the list holds.
    for (QWidget *card : shownNamed(root, cardName)) {
        const auto *label = card->findChild<QLabel *>(QStringLiteral("qv_request_reason"));
        if (label && label->text() == reason)
            return card;
    }
    return nullptr;
}

// A list the client reads with its own sign-in, as the stand-in holds it now.
JsonValue serverList(const e2e::Client &client, const QString &path)
{
    // Blocks for at most kStepMs. A request that ends without a value gives a default JsonValue,
    // so a failed read does not stop here but shows up in the caller's checks.
    return finish(client.app()->context().api->get(path), e2e::kStepMs).value.value_or(JsonValue());
}

// The day as the stand-in holds it now, read with the client's own sign-in.
JsonValue serverDay(const e2e::Client &client)
{
    return finish(client.app()->context().api->getMap(QStringLiteral("/today")), e2e::kStepMs).value.value_or(JsonValue());
}

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInLandsInTheShell_data();
    void signInLandsInTheShell();
    void refusedSignInShowsTheServersMessage_data();
    void refusedSignInShowsTheServersMessage();
    void forcedPasswordChange();
    void signOutAsksThenReturnsToSignIn();
    void secondStartRestoresTheSession();
    void aWholeWorkingDay();
    void workHistoryAndADaysPhoto();
    void requestsCalendarAndAccountDeletion();
    void notificationLeadsToItsTarget();
    void trackedMinutesShowOnTheAdministratorsDay();
    void liveBoardChecksSomeoneOut();
    void administratorAddsAnEmployeeAndCorrectsTheirDay();
    void officeRouterMarkedByTheAdministrator();
    void leaveApprovedOnTheRequestsPage();

private:
    // Signs out through the shell's sidebar, confirming the question.
    void signOut(e2e::Client &client);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<e2e::Standin> m_standin;
    // A path inside m_dir. Clients started on it one after the other share a profile, which is
    // what makes the second one a restart and not a first start.
    QString m_profile;
};

void EndToEndTest::initTestCase()
{
    // Qt derives its default settings and data locations from these two names, so they are set
    // once, before any client starts.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
#ifndef Q_OS_WIN
    // A warning and not a failure, so the cases can still be run without the wrapper script.
    if (qEnvironmentVariableIsEmpty("QV_TEST_KEYRING"))
        qWarning("not under with-keyring.sh: the second start cannot find the token");
#endif
}

void EndToEndTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_profile = m_dir->filePath(QStringLiteral("profile"));
    m_standin = std::make_unique<e2e::Standin>();
    QVERIFY(m_standin->start(m_dir->filePath(QStringLiteral("standin.json"))));
    // The keyring is the test run's, shared by every case.
    QVERIFY(e2e::clearStoredToken());
}

void EndToEndTest::cleanup()
{
    m_standin.reset();
    m_dir.reset();
}

// Works from the employee shell and ends on the sign-in page. A failed check returns from this
// helper alone and not from the test that called it, so a caller can ask
// QTest::currentTestFailed() before it goes on.
void EndToEndTest::signOut(e2e::Client &client)
{
    QPushButton *button = nullptr;
    // The assignment is part of the polled expression, so the lookup runs again on each try until
    // the button exists and is shown. The other waits in these tests use the same form.
    QTRY_VERIFY((button = signOutButton(client.screen<EmployeeShell>())) && button->isVisible());
    button->click();
    QTRY_VERIFY(inWindow(client, "qv_confirm_ok"));
    // Several questions share the name qv_confirm_ok, so the text proves which one is open before
    // it is confirmed.
    QCOMPARE(inWindow(client, "qv_confirm_ok")->text(), QStringLiteral("Sign out"));
    inWindow(client, "qv_confirm_ok")->click();
    QVERIFY(client.waitFor(Kind::login));
}

void EndToEndTest::signInLandsInTheShell_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    // The blanks are part of the typed login: two before the address and one after it. They must
    // not keep the user out.
    QTest::newRow("e-mail, blanks around") << QStringLiteral("  %1 ").arg(QLatin1String(kEmployee)) << "Vikram Nair";
    QTest::newRow("employee code") << "BW004" << "Rahul Menon";
}

void EndToEndTest::signInLandsInTheShell()
{
    QFETCH(QString, login);
    QFETCH(QString, name);
    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    // With no kind passed, the tests expect signIn() to end on the employee shell. Sign-ins that
    // lead elsewhere name the expected screen as the third argument.
    QVERIFY(client.signIn(login, QString::fromLatin1(kPassword)));

    EmployeeShell *shell = client.screen<EmployeeShell>();
    QVERIFY(shell);
    QTRY_VERIFY(shell->isVisible());
    QCOMPARE(shell->shell()->currentId(), QStringLiteral("today"));
    // The user the server signed in.
    const std::optional<JsonValue> &user = client.app()->context().session->user();
    QVERIFY(user);
    QCOMPARE(QString::fromStdString(user->value("name", std::string())), name);
    // Polled, because the token may be written to the keyring after the shell is already on the
    // screen.
    QTRY_VERIFY(e2e::storedToken().has_value());
}

void EndToEndTest::refusedSignInShowsTheServersMessage_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    // The wrong password is the right one with a character added, so a comparison of just the
    // beginning would let it through. Both rows expect the same message, which does not tell
    // whether the login exists.
    QTest::newRow("wrong password") << QString::fromLatin1(kEmployee) << "demo12345";
    QTest::newRow("unknown login") << "nobody@brindlewick.example" << QString::fromLatin1(kPassword);
}

void EndToEndTest::refusedSignInShowsTheServersMessage()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    // submitSignIn() sends the form without expecting a shell to follow, which is what a refused
    // attempt needs.
    QVERIFY(client.submitSignIn(login, password));

    LoginScreen *page = client.screen<LoginScreen>();
    QVERIFY(page);
    QTRY_COMPARE(page->errorText(), std::optional<QString>(QStringLiteral("Wrong e-mail, code or password.")));
    QTRY_VERIFY(page->errorBox()->isVisible());
    // Both edges are mapped to the page's coordinates before they are compared: the bottom of the
    // error box must not lie below the top of the e-mail field. A box at 100 with a height of 40
    // ends at 140, so the field has to begin at 140 or further down.
    QVERIFY(page->errorBox()->mapTo(page, QPoint(0, page->errorBox()->height())).y()
            <= page->emailField()->mapTo(page, QPoint(0, 0)).y());
    // Once the button is no longer busy the attempt is over, so the checks that follow cannot be
    // overtaken by a late change of screen.
    QTRY_VERIFY(!page->signInButton()->isBusy());
    QCOMPARE(client.kind(), Kind::login);
    // The same object, so the page was kept and not built anew, along with whatever the user had
    // typed.
    QCOMPARE(client.screen<LoginScreen>(), page);
    QCOMPARE(e2e::storedToken(), std::nullopt);

    // The right password still gets in from the same page.
    QVERIFY(client.signIn(QString::fromLatin1(kEmployee), QString::fromLatin1(kPassword)));
}

void EndToEndTest::forcedPasswordChange()
{
    const QString chosen = QStringLiteral("mine5678");
    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    // The third argument names the screen to wait for. This account must not reach the shell
    // before the password is changed.
    QVERIFY(client.signIn(QString::fromLatin1(kForcedLogin), QString::fromLatin1(kTemporaryPassword),
                          Kind::changePassword));

    ChangePasswordScreen *page = client.screen<ChangePasswordScreen>();
    QVERIFY(page);
    QVERIFY(page->forced());
    e2e::Client::type(page->currentField(), QString::fromLatin1(kTemporaryPassword));
    e2e::Client::type(page->newField(), chosen);
    e2e::Client::type(page->confirmField(), chosen);
    QCOMPARE(page->saveButton()->text(), QStringLiteral("Save password"));
    page->saveButton()->click();
    // Saving leads straight into the shell, with no second sign-in in between.
    QVERIFY(client.waitFor(Kind::employee));
    QVERIFY(client.screen<EmployeeShell>());

    // The server now holds the chosen password, not the temporary one.
    signOut(client);
    // signOut() returns here even when one of its checks failed. Going on would type into a
    // sign-in page that may not be there.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(client.submitSignIn(QString::fromLatin1(kForcedLogin), QString::fromLatin1(kTemporaryPassword)));
    QTRY_COMPARE(client.screen<LoginScreen>()->errorText(),
                 std::optional<QString>(QStringLiteral("Wrong e-mail, code or password.")));
    // This also shows that the forced change is over: the sign-in now ends on the shell and not on
    // the change page.
    QVERIFY(client.signIn(QString::fromLatin1(kForcedLogin), chosen));
}

// Answers the question with cancel first and with confirm second, then starts the client again on
// the same profile to see that the session is gone for good.
void EndToEndTest::signOutAsksThenReturnsToSignIn()
{
    {
        // The client lives in this block and is destroyed at its end, before the next one starts
        // on the same profile.
        e2e::Client client;
        QVERIFY(client.start(m_profile, m_standin->base()));
        QVERIFY(client.signIn(QString::fromLatin1(kEmployee), QString::fromLatin1(kPassword)));
        EmployeeShell *shell = client.screen<EmployeeShell>();
        QTRY_VERIFY(e2e::storedToken().has_value());

        // Cancelling the question keeps the user signed in.
        QPushButton *button = nullptr;
        QTRY_VERIFY((button = signOutButton(shell)) && button->isVisible());
        button->click();
        QTRY_VERIFY(inWindow(client, "qv_confirm_cancel"));
        inWindow(client, "qv_confirm_cancel")->click();
        // The lookup gives null when the dialog has been removed and not merely hidden, so the
        // next question cannot be mistaken for this one.
        QTRY_VERIFY(!inWindow(client, "qv_confirm_cancel"));
        // The same button must work again after the cancel, since signOut() presses it below.
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(client.kind(), Kind::employee);
        // An equal pointer means that the shell stayed in place and was not rebuilt by the
        // cancelled question.
        QCOMPARE(client.screen<EmployeeShell>(), shell);

        signOut(client);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(client.screen<LoginScreen>());
        // Polled, as the token may leave the keyring after the sign-in page has appeared.
        QTRY_COMPARE(e2e::storedToken(), std::nullopt);
    }

    // Nothing of the ended session comes back on the next start.
    e2e::Client again;
    QVERIFY(again.start(m_profile, m_standin->base()));
    // A start has a time limit of its own, kStartMs, because the client may first have to look for
    // a stored session before it shows the sign-in page.
    QVERIFY(again.waitFor(Kind::login, e2e::kStartMs));
}

// The first client goes away without signing out and so leaves its token behind. The second must
// get from its start to the shell without ever asking for a sign-in.
void EndToEndTest::secondStartRestoresTheSession()
{
    {
        e2e::Client first;
        QVERIFY(first.start(m_profile, m_standin->base()));
        QVERIFY(first.signIn(QString::fromLatin1(kEmployee), QString::fromLatin1(kPassword)));
        // The block must not end before the token is stored, or the second start could find
        // nothing to restore.
        QTRY_VERIFY(e2e::storedToken().has_value());
    }

    e2e::Client second;
    // The screens in the order they appeared, with a screen that stays up recorded once: polls
    // that give A, A, B leave A, B.
    QList<Kind> seen;
    QVERIFY(second.start(m_profile, m_standin->base()));
    // Every screen the gate shows on the way, until the shell.
    QVERIFY(QTest::qWaitFor([&] {
        // Empty while the gate shows nothing yet. Comparing an empty optional with a kind gives
        // false, so the wait simply goes on.
        const std::optional<Kind> kind = second.kind();
        if (kind && (seen.isEmpty() || seen.last() != *kind))
            seen.append(*kind);
        return kind == Kind::employee;
    }, e2e::kStartMs));
    // Checked against the whole record and not the last screen, so a sign-in page that was
    // replaced a moment later still fails the case.
    QVERIFY2(!seen.contains(Kind::login), "the sign-in page was shown on the way");
    QVERIFY(second.screen<EmployeeShell>());
    QTRY_VERIFY(second.screen<EmployeeShell>()->isVisible());
}

// Takes one employee from check-in through a break, a typed count, an early check-out and extra
// time. The steps build on each other, so their order matters: extra time, for example, is
// expected as after hours because the office day has been closed before it.
void EndToEndTest::aWholeWorkingDay()
{
    // A stand-in of its own, its clock on a weekday morning, without the office-network check.
    e2e::StandinOptions options;
    options.now = QString::fromLatin1(kWorkdayMorning);
    m_standin = std::make_unique<e2e::Standin>();
    QVERIFY(m_standin->start(m_dir->filePath(QStringLiteral("workday.json")), options));

    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    QVERIFY(client.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
    QCOMPARE(client.screen<EmployeeShell>()->shell()->currentId(), QStringLiteral("today"));

    TodayScreen *today = nullptr;
    QTRY_VERIFY((today = firstInWindow<TodayScreen>(client)) && today->isVisible());
    // Waits for the loaded state before asking for cards, because card() is read without polling
    // on the next line.
    QTRY_COMPARE(today->bodyState(), QStringLiteral("content"));
    // A QPointer turns null if the screen throws the card away and builds another, where a plain
    // pointer would be left dangling through this long test.
    QPointer<HeroCard> hero = qobject_cast<HeroCard *>(today->card(TodaySlot::hero));
    QVERIFY(hero);
    QCOMPARE(hero->face(), HeroCard::Face::notStarted);
    QCOMPARE(hero->title(), QStringLiteral("Ready to start?"));

    // Check-in.
    QPushButton *button = nullptr;
    // Waits for enabled as well as shown, since click() on a disabled button is silently ignored
    // and the test would then fail at a later and less telling place.
    QTRY_VERIFY((button = shownButton(hero, QStringLiteral("Check in"))) && button->isEnabled());
    button->click();
    QTRY_COMPARE(hero->face(), HeroCard::Face::working);
    QCOMPARE(hero->title(), QStringLiteral("Working"));
    QVERIFY(!hero->chips().isEmpty());
    // Compares just the hour, because the clock is running: "In at 9:00 AM" and "In at 9:01 AM"
    // both pass. The actual chip is printed when the check fails.
    QVERIFY2(hero->chips().first().startsWith(QStringLiteral("In at 9:")), qPrintable(hero->chips().first()));

    // A break, then back to work.
    QTRY_VERIFY((button = shownButton(hero, QStringLiteral("Break"))) && button->isEnabled());
    button->click();
    // The Break button on the card opens a further step, and the break begins with the button in
    // there.
    QTRY_VERIFY((button = inWindow(client, "qv_break_start")) && button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Start break"));
    button->click();
    QTRY_COMPARE(hero->title(), QStringLiteral("On a break"));
    QTRY_VERIFY((button = shownButton(hero, QStringLiteral("Resume"))) && button->isEnabled());
    button->click();
    QTRY_COMPARE(hero->title(), QStringLiteral("Working"));
    QTRY_VERIFY((button = shownButton(hero, QStringLiteral("Break"))) && button->isEnabled());
    {
        const JsonValue day = serverDay(client);
        const JsonValue &attendance = day.value("attendance", JsonValue::object());
        QCOMPARE(attendance.value("status", std::string()), std::string("checked_in"));
        // The fallback is the opposite of the expected value, so a missing field fails the check
        // instead of passing it.
        QCOMPARE(attendance.value("on_break", true), false);
        QCOMPARE(attendance.value("breaks", JsonValue::array()).size(), size_t(1));
    }

    // A typed count, sent by the autosave.
    WorkCard *work = nullptr;
    // Polled for type and visibility together. The cast gives null if the slot holds some other
    // card, and the wait then runs out.
    QTRY_VERIFY((work = qobject_cast<WorkCard *>(today->card(TodaySlot::work))) && work->isVisible());
    QVERIFY(work->row(QStringLiteral("reels")));
    work->row(QStringLiteral("reels"))->valueButton()->click();
    QLineEdit *field = nullptr;
    QTRY_VERIFY((field = inWindow<QLineEdit>(client, "qv_count_field")) && field->isVisible());
    // Empties the field first, or the typed digit would be added to the count that is already in
    // it.
    field->clear();
    // Sends real key events, so the field reacts as it does to a user. Setting the text from code
    // would not emit textEdited.
    QTest::keyClicks(field, QStringLiteral("3"));
    QVERIFY((button = inWindow(client, "qv_count_done")));
    button->click();
    QTRY_COMPARE(today->form().count(QStringLiteral("reels")), qint64(3));
    QTRY_COMPARE(today->saveState(), SaveState::saved);
    // A count cannot be -1, so the fallback makes a missing entry fail.
    QCOMPARE(serverDay(client)["attendance"]["counts"].value("reels", -1), 3);

    // Check-out after a few minutes: a short day, so the sheet asks why.
    const QString reason = QStringLiteral("Dentist appointment");
    QTRY_VERIFY((button = shownButton(hero, QStringLiteral("Check out"))) && button->isEnabled());
    button->click();
    // The sheet may be deleted when it closes. The QPointer then reads as null, which the wait
    // after the confirmation accepts as closed.
    QPointer<CheckOutSheet> sheet;
    QTRY_VERIFY((sheet = firstInWindow<CheckOutSheet>(client)) && sheet->isVisible());
    // A few minutes of work make the day early, and that is what makes the sheet show its reason
    // field.
    QVERIFY(sheet->early());
    QCOMPARE(sheet->result(), QStringLiteral("Short day"));
    QVERIFY(sheet->reasonShown());
    QVERIFY2(sheet->texts().contains(QStringLiteral("Reels: 3")), qPrintable(sheet->texts().join(" | ")));
    // Confirmed without a reason on purpose: the sheet must show an error and the day must stay
    // open, as the hero card's face shows just below.
    sheet->confirmButton()->click();
    QTRY_COMPARE(sheet->error(), QStringLiteral("Please say why you are leaving early"));
    // The second confirmation needs an enabled button, so the refused attempt has to be finished
    // before the reason is typed.
    QTRY_VERIFY(sheet->confirmButton()->isEnabled());
    QCOMPARE(hero->face(), HeroCard::Face::working);
    QTest::keyClicks(sheet->reasonEdit(), reason);
    // Compared at once and not polled: typing a reason has to clear the error right away.
    QCOMPARE(sheet->error(), QString());
    sheet->confirmButton()->click();
    QTRY_VERIFY(!sheet || !sheet->isVisible());
    QTRY_COMPARE(hero->face(), HeroCard::Face::closed);
    QCOMPARE(hero->title(), QStringLiteral("Day complete"));
    QVERIFY2(hero->chips().contains(QStringLiteral("Short day")), qPrintable(hero->chips().join(" | ")));
    {
        const JsonValue day = serverDay(client);
        const JsonValue &attendance = day.value("attendance", JsonValue::object());
        QCOMPARE(attendance.value("status", std::string()), std::string("short_day"));
        QCOMPARE(QString::fromStdString(attendance.value("reason", std::string())), reason);
        QCOMPARE(attendance.value("counts", JsonValue::object()).value("reels", -1), 3);
    }

    // Extra time after the office day: started and stopped from its card.
    ExtraCard *extra = nullptr;
    QTRY_VERIFY((extra = qobject_cast<ExtraCard *>(today->card(TodaySlot::extra))) && extra->isVisible());
    QTRY_VERIFY((button = shownButton(extra, QStringLiteral("Start extra time"))) && button->isEnabled());
    button->click();
    QTRY_COMPARE(extra->title(), QStringLiteral("Extra time running"));
    QTRY_VERIFY((button = shownButton(extra, QStringLiteral("Stop extra time"))) && button->isEnabled());
    button->click();
    // Stopping asks for confirmation, while starting took effect without a question. The button's
    // text shows that this is the question about stopping.
    QTRY_VERIFY((button = inWindow(client, "qv_confirm_ok")) && button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Stop"));
    button->click();
    // The list of lines holds the session once it has ended, and there must be exactly one.
    QTRY_COMPARE(extra->sessionLines().size(), qsizetype(1));
    QVERIFY2(extra->sessionLines().first().contains(QStringLiteral("Extra time")),
             qPrintable(extra->sessionLines().first()));
    QTRY_VERIFY(shownButton(extra, QStringLiteral("Start extra time")));
    {
        const JsonValue day = serverDay(client);
        const JsonValue &block = day.value("extra", JsonValue::object());
        // No session may still be running: "open" is null or absent, and the finished one stands
        // under "sessions".
        QVERIFY(block.value("open", JsonValue()).is_null());
        const JsonValue sessions = block.value("sessions", JsonValue::array());
        QCOMPARE(sessions.size(), size_t(1));
        QCOMPARE(sessions[0].value("kind", std::string()), std::string("after_hours"));
    }
    // Extra time must not reopen the office day, which stays closed on the hero card.
    QCOMPARE(hero->face(), HeroCard::Face::closed);
}

// The history of a content maker by days, weeks and months; then a report writer's day with
// its photo, served by the stand-in.
void EndToEndTest::workHistoryAndADaysPhoto()
{
    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    QVERIFY(client.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
    client.screen<EmployeeShell>()->shell()->select(QStringLiteral("work"));
    WorkScreen *work = nullptr;
    QTRY_VERIFY((work = firstInWindow<WorkScreen>(client)) && work->isVisible());
    // Gives the list on show if it is grouped as asked, and null otherwise. While the loader still
    // shows the former grouping the answer is null, so polling it waits for the new list. It
    // captures work by reference and so follows the pointer when that is set again for the second
    // employee.
    const auto shown = [&work](const char *group) {
        auto *list = work->loader() ? work->loader()->content() : nullptr;
        return list && list->property("group").toString() == QLatin1String(group) ? list : nullptr;
    };
    QTRY_VERIFY(shown("day"));
    QVERIFY(!shown("day")->findChildren<DayCard *>().isEmpty());
    // Segments count from 0: the page opens on days, 1 is weeks and 2 is months.
    work->tabs()->segment(1)->click();
    QTRY_VERIFY(shown("week"));
    QVERIFY(shown("week")->findChildren<AppCard *>(QStringLiteral("qv_bucket_card")).size() >= 12);
    work->tabs()->segment(2)->click();
    QTRY_VERIFY(shown("month"));
    QVERIFY(shown("month")->findChildren<AppCard *>(QStringLiteral("qv_bucket_card")).size() >= 4);
    signOut(client);

    QVERIFY(client.signIn(QStringLiteral("BW004"), QString::fromLatin1(kPassword)));
    client.screen<EmployeeShell>()->shell()->select(QStringLiteral("work"));
    // The pointer from the first sign-in belongs to a shell that has ended, so the work page is
    // looked up again in the new one.
    QTRY_VERIFY((work = firstInWindow<WorkScreen>(client)) && work->isVisible());
    // This employee's history has no grouping to choose from, so there are no tabs at all.
    QVERIFY(!work->tabs());
    QTRY_VERIFY(shown("reports"));
    DayCard *withPhoto = nullptr;
    // The loop runs through all the cards, and the !withPhoto test keeps the first one that has a
    // photo.
    for (DayCard *card : shown("reports")->findChildren<DayCard *>())
        if (!dayPhotoUrls(card->day()).isEmpty() && !withPhoto)
            withPhoto = card;
    QVERIFY(withPhoto);
    withPhoto->click();
    QPushButton *thumb = nullptr;
    QTRY_VERIFY((thumb = inWindow(client, "qv_day_photo")) && thumb->isVisible());
    QCOMPARE(thumb->accessibleName(), QStringLiteral("Open photo 1"));
    thumb->click();
    PhotoViewer *viewer = nullptr;
    QTRY_VERIFY((viewer = firstInWindow<PhotoViewer>(client)) && viewer->isVisible());
    // The loaded state means the picture itself arrived. An open viewer alone would prove no more
    // than the click.
    QTRY_COMPARE(viewer->currentPage()->image()->state(), NetImage::State::loaded);
    QVERIFY(viewer->currentPage()->image()->url().startsWith(m_standin->base().section(QStringLiteral("/app/api"), 0, 0)));
}

// An employee files a leave request and takes it back, asks for a time correction from a day
// of last month's calendar, and asks for the account's deletion from the More page and
// cancels it, all against the stand-in.
void EndToEndTest::requestsCalendarAndAccountDeletion()
{
    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    QVERIFY(client.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
    AdaptiveShell *shell = client.screen<EmployeeShell>()->shell();

    // Leave for today, then cancelled.
    shell->select(QStringLiteral("requests"));
    RequestsScreen *requests = nullptr;
    QTRY_VERIFY((requests = firstInWindow<RequestsScreen>(client)) && requests->isVisible());
    QTRY_VERIFY(requests->loader()->content() && requests->loader()->content()->isVisible());
    const QString leaveReason = QStringLiteral("Family event, back on Monday");
    requests->addButton()->click();
    FormField *reason = nullptr;
    QTRY_VERIFY((reason = inWindow<FormField>(client, "qv_leave_reason")) && reason->isVisible());
    reason->setText(leaveReason);
    inWindow(client, "qv_request_send")->click();
    // The form is removed once the request has been sent. If sending failed it would still be
    // found, and the wait would run out.
    QTRY_VERIFY(!inWindow<QWidget>(client, "qv_leave_form"));
    QWidget *card = nullptr;
    QTRY_VERIFY((card = cardWithReason(requests, "qv_leave_card", leaveReason)));
    // Searched inside the card, because other requests in the list may carry a button with the
    // same name.
    QPushButton *cancel = card->findChild<QPushButton *>(QStringLiteral("qv_request_cancel"));
    QVERIFY(cancel && cancel->isVisible());
    cancel->click();
    QPushButton *confirm = nullptr;
    QTRY_VERIFY((confirm = inWindow(client, "qv_confirm_ok")) && confirm->isVisible());
    confirm->click();
    QTRY_VERIFY(!cardWithReason(requests, "qv_leave_card", leaveReason));
    for (const JsonValue &row : asMaps(serverList(client, QStringLiteral("/leaves"))))
        QVERIFY(Json::s(row, "reason") != leaveReason);

    // A correction of a recorded day of last month, from its day sheet.
    shell->select(QStringLiteral("calendar"));
    CalendarScreen *calendar = nullptr;
    QTRY_VERIFY((calendar = firstInWindow<CalendarScreen>(client)) && calendar->isVisible());
    QTRY_VERIFY(calendar->loader() && calendar->loader()->content());
    // Kept before the click, so the expected month is reckoned from what was shown. addMonths(-1)
    // also crosses the year: January leads to December of the year before.
    const QDate shownMonth = calendar->month();
    calendar->loader()->content()->findChild<MonthNav *>()->previousButton()->click();
    QTRY_COMPARE(calendar->month(), shownMonth.addMonths(-1));
    MonthDayCell *recorded = nullptr;
    // The content is fetched from the loader again each time, because the widget of the former
    // month may have been replaced by the new one.
    QTRY_VERIFY(calendar->loader() && calendar->loader()->content() && !calendar->loader()->content()->findChildren<MonthDayCell *>().isEmpty());
    // Takes the first cell whose day has an attendance record. Days without one, such as days off,
    // are passed over.
    for (MonthDayCell *cell : calendar->loader()->content()->findChildren<MonthDayCell *>())
        if (!recorded && Json::mapOrNull(cell->day(), "attendance"))
            recorded = cell;
    QVERIFY2(recorded, "no recorded day last month");
    // Copied out before the click, so the date stays usable whatever happens to the cell when the
    // page changes.
    const QString day = recorded->date();
    recorded->click();
    QPushButton *correct = nullptr;
    QTRY_VERIFY((correct = inWindow(client, "qv_calendar_correction")) && correct->isVisible());
    correct->click();
    PickerField *out = nullptr;
    QTRY_VERIFY((out = inWindow<PickerField>(client, "qv_correction_out")) && out->isVisible());
    // The correction opens as another page of the calendar's own navigator, and it must carry the
    // date of the day that was clicked.
    QCOMPARE(qobject_cast<RequestsScreen *>(Navigator::of(calendar)->currentPage())->date(), day);
    // Presses the box with a mouse event as a user does, which opens the time picker.
    QTest::mouseClick(out->box(), Qt::LeftButton);
    QTimeEdit *time = nullptr;
    QTRY_VERIFY((time = inWindow<QTimeEdit>(client, "qv_picker_time")) && time->isVisible());
    time->setTime(QTime(18, 30));
    inWindow(client, "qv_picker_ok")->click();
    // Waits until the picker has closed, so the chosen time is in the form before the form is
    // sent.
    QTRY_VERIFY(!inWindow<QTimeEdit>(client, "qv_picker_time"));
    const QString correctionReason = QStringLiteral("Forgot to check out");
    inWindow<FormField>(client, "qv_correction_reason")->setText(correctionReason);
    inWindow(client, "qv_request_send")->click();
    QTRY_VERIFY(!inWindow<QWidget>(client, "qv_correction_form"));
    // One single row must match in all four points: the day, the reason, 18:30 as the check-out
    // and no check-in. The empty check-in shows that a time the user left alone is not sent as a
    // change.
    bool filed = false;
    for (const JsonValue &row : asMaps(serverList(client, QStringLiteral("/corrections"))))
        filed = filed || (Json::s(row, "work_date") == day && Json::s(row, "reason") == correctionReason
                          && Json::s(row, "check_out") == QLatin1String("18:30") && row.value("check_in", JsonValue()).is_null());
    QVERIFY2(filed, qPrintable(day));
    QTRY_VERIFY(cardWithReason(Navigator::of(calendar)->currentPage(), "qv_correction_card", correctionReason));

    // The account's deletion, asked for and taken back.
    shell->select(QStringLiteral("more"));
    MenuRow *deleteRow = nullptr;
    // The lambda is called inside the polled expression, so the search through the menu rows is
    // repeated on each try until the row is shown.
    QTRY_VERIFY([&] {
        for (MenuRow *row : client.window()->findChildren<MenuRow *>())
            if (row->isVisible() && row->titleLabel()->text() == QLatin1String("Delete my account"))
                deleteRow = row;
        return deleteRow != nullptr;
    }());
    deleteRow->click();
    FormField *password = nullptr;
    QTRY_VERIFY((password = inWindow<FormField>(client, "qv_deletion_password")) && password->isVisible());
    QTest::keyClicks(password->edit(), QString::fromLatin1(kPassword));
    inWindow<QCheckBox>(client, "qv_deletion_understood")->click();
    inWindow(client, "qv_deletion_ask")->click();
    QTRY_VERIFY((confirm = inWindow(client, "qv_confirm_ok")) && confirm->isVisible());
    confirm->click();
    QPushButton *takeBack = nullptr;
    QTRY_VERIFY((takeBack = inWindow(client, "qv_deletion_cancel")) && takeBack->isVisible());
    QVERIFY(!finish(client.app()->context().api->getMap(QStringLiteral("/me/deletion")), e2e::kStepMs)
                 .value.value_or(JsonValue()).value("request", JsonValue()).is_null());
    takeBack->click();
    QTRY_VERIFY(inWindow<QWidget>(client, "qv_deletion_request") && inWindow<QWidget>(client, "qv_deletion_request")->isVisible());
    QVERIFY(finish(client.app()->context().api->getMap(QStringLiteral("/me/deletion")), e2e::kStepMs)
                .value.value_or(JsonValue()).value("request", JsonValue()).is_null());
}

// The Notifications page of an employee: a target's notification opens the targets page with
// that target marked, and "Mark all read" clears the unread count, against the stand-in.
void EndToEndTest::notificationLeadsToItsTarget()
{
    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    QVERIFY(client.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
    AppContext &ctx = client.app()->context();
    client.screen<EmployeeShell>()->shell()->select(QStringLiteral("notifications"));
    NotificationsScreen *list = nullptr;
    QTRY_VERIFY((list = firstInWindow<NotificationsScreen>(client)) && list->isVisible());
    QTRY_VERIFY(list->list()->model()->rowCount() > 0);
    // The count has to be above zero at the start, or the zero after "Mark all read" would prove
    // nothing.
    QTRY_VERIFY(ctx.inbox->count() > 0);
    int target = -1;
    // Looks through the rows loaded so far and stops at the first target notification, because the
    // condition ends the loop once target is set.
    for (int i = 0; i < list->list()->model()->rowCount() && target < 0; ++i)
        if (Json::s(list->list()->model()->row(i), "type") == QLatin1String("target"))
            target = i;
    QVERIFY2(target >= 0, "no target notification on the first page");
    list->openRow(target);
    TargetsScreen *targets = nullptr;
    QTRY_VERIFY((targets = qobject_cast<TargetsScreen *>(Navigator::of(list)->currentPage())) && targets->isVisible());
    // The page being open is not enough: one of the shown cards must be marked, which shows that
    // the notification passed its target along.
    QTRY_VERIFY([&] {
        for (TargetCard *card : targets->findChildren<TargetCard *>())
            if (card->isVisible() && card->isHighlighted())
                return true;
        return false;
    }());
    // Goes back to the same notifications page, whose list pointer is still in use below.
    Navigator::of(targets)->pop();
    QTRY_VERIFY(list->isVisible());
    QTRY_VERIFY(list->markAllButton()->isVisible());
    list->markAllButton()->click();
    QTRY_COMPARE(ctx.inbox->count(), 0);
    QTRY_VERIFY(!list->markAllButton()->isVisible());
    const JsonValue unread = finish(ctx.api->get(QStringLiteral("/notifications/unread-count")), e2e::kStepMs).value.value_or(JsonValue());
    QCOMPARE(Json::i(unread, "unread"), 0);
}

// An employee's minutes, counted and uploaded by the real activity tracker while checked in,
// on the administrator's activity views of that day.
void EndToEndTest::trackedMinutesShowOnTheAdministratorsDay()
{
    e2e::StandinOptions options;
    options.now = QString::fromLatin1(kWorkdayMorning);
    m_standin = std::make_unique<e2e::Standin>();
    QVERIFY(m_standin->start(m_dir->filePath(QStringLiteral("activity.json")), options));

    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    QVERIFY(client.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
    AppContext &ctx = client.app()->context();
    // The id and the name are kept now, because ctx.session belongs to the administrator later in
    // the test.
    const qint64 userId = ctx.session->userId();
    const QString name = Json::s(*ctx.session->user(), "name");
    // The context hands out the tracker through a more general type. Queue, sampling and ticks are
    // reached through the real class, so the case fails here if another kind is in place.
    auto *tracker = dynamic_cast<ActivityTracker *>(ctx.tracker());
    QVERIFY(tracker);
    QTRY_VERIFY(tracker->isStarted());

    TodayScreen *today = nullptr;
    QTRY_VERIFY((today = firstInWindow<TodayScreen>(client)) && today->isVisible());
    QPointer<HeroCard> hero;
    QTRY_VERIFY((hero = qobject_cast<HeroCard *>(today->card(TodaySlot::hero))));
    QPushButton *button = nullptr;
    QTRY_VERIFY((button = shownButton(hero, QStringLiteral("Check in"))) && button->isEnabled());
    button->click();
    QTRY_COMPARE(hero->face(), HeroCard::Face::working);

    // The tracker's seconds, driven by hand on a clock of the test's: three minutes of sampling.
    tracker->setPeriods({std::chrono::hours(1), std::chrono::hours(1)});
    // The comma runs a sync and then asks whether sampling has begun, again on each try. With
    // periods of an hour the test makes these syncs itself and does not wait for a timer.
    QTRY_VERIFY((finish(tracker->sync(true), e2e::kStepMs), tracker->isSampling()));
    ManualClock clock(QDateTime::currentDateTimeUtc());
    Clock::setInstance(&clock);
    // Declared after the clock and so run before the clock is destroyed, also when a failed check
    // leaves the test early. Without it the global clock would point to a dead object.
    const auto restore = qScopeGuard([] { Clock::setInstance(nullptr); });
    // 180 steps of one second make three minutes. The clock moves first and four ticks follow, so
    // the ticks of a step see the new second; in all 720 ticks run.
    for (int second = 0; second < 3 * 60; ++second) {
        clock.advanceMs(1000);
        tracker->runTicksForTesting(4);
    }
    // Read before the upload empties the queue. The bound is a minimum because 180 seconds begun
    // at 40 seconds past a minute touch four clock minutes and not three.
    const qsizetype counted = tracker->queuedCount();
    QVERIFY2(counted >= 3, qPrintable(QString::number(counted)));
    finish(tracker->sync(true), e2e::kStepMs);
    // An empty queue means the minutes were handed over, so the administrator's view can be
    // checked against them.
    QTRY_COMPARE(tracker->queuedCount(), qsizetype(0));
    // From here on the client's "today" is the stand-in's (its clock runs from the fixed
    // morning), whatever this machine's date is.
    clock.set(QDateTime::fromString(QString::fromLatin1(kWorkdayMorning), Qt::ISODate).addSecs(5 * 60));

    signOut(client);
    QVERIFY(client.signIn(QString::fromLatin1(kAdministrator), QString::fromLatin1(kPassword), Kind::admin));

    // What the stand-in made of the minutes: a few minutes, all active (too short for an idle spell).
    const QString date = Activity::today();
    QueryItems query;
    query.emplace_back(QStringLiteral("date"), date.toStdString());
    const JsonValue served = finish(ctx.api->getMap(QStringLiteral("/admin/activity/%1").arg(userId), query), e2e::kStepMs)
                                 .value.value_or(JsonValue());
    // One minute more than was queued is allowed, so with 3 counted both 3 and 4 pass. The served
    // number, and not the queued one, is the measure for the texts below.
    const qint64 active = Json::i(Json::obj(served, "totals"), "active_minutes");
    QVERIFY2(active >= counted && active <= counted + 1, qPrintable(QString::fromStdString(served.dump())));
    QCOMPARE(Json::i(Json::obj(served, "totals"), "idle_minutes"), qint64(0));

    // The view from the admin shell's "Desktop activity" entry.
    AdminShell *adminShell = nullptr;
    QTRY_VERIFY((adminShell = client.gate()->findChild<AdminShell *>()) != nullptr);
    adminShell->shell()->select(QStringLiteral("activity"));
    ActivityScreen *screen = nullptr;
    // Searched within the page of that entry and not in the whole window, so an activity screen
    // elsewhere cannot be taken for it.
    QTRY_VERIFY((screen = adminShell->shell()->page(QStringLiteral("activity"))->findChild<ActivityScreen *>()) != nullptr);
    AppCard *card = nullptr;
    // The board lists several people, so the card is picked by the name kept from the employee's
    // session.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (AppCard *c : screen->findChildren<AppCard *>(QStringLiteral("qv_activity_card")))
            if (c->isVisible() && c->findChild<TextLabel *>(QStringLiteral("qv_activity_name"))->text() == name)
                card = c;
        return card != nullptr;
    }(), e2e::kStepMs);
    QCOMPARE(card->findChild<TextLabel *>(QStringLiteral("qv_activity_line"))->text(),
             QStringLiteral("Active ") + Fmt::duration(double(active)) + QStringLiteral(" \u00B7 Idle 0m"));
    const auto *bar = card->findChild<TimelineBar *>();
    QVERIFY(bar);
    // Adds up the minutes of the active parts and leaves out the rest. The sum must equal the
    // figure in the text, so the bar and the line tell the same story.
    qint64 barActive = 0;
    for (const TimelineBar::Part &part : bar->parts())
        barActive += part.state == QLatin1String("active") ? part.minutes : 0;
    QCOMPARE(barActive, active);

    card->click();
    ActivityDayScreen *day = nullptr;
    QTRY_VERIFY((day = firstInWindow<ActivityDayScreen>(client)) && day->isVisible());
    QCOMPARE(day->userId(), userId);
    QCOMPARE(day->date(), date);
    StatTile *tile = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tile = day->findChild<StatTile *>(QStringLiteral("qv_tile_active"))) && tile->isVisible(),
                             e2e::kStepMs);
    QCOMPARE(tile->shownFigure().first, Fmt::duration(double(active)));
    // With no idle minutes, the active ones are all that was tracked: active / (active + 0) is
    // 100%.
    QCOMPARE(tile->captionLine()->text(), QStringLiteral("100% of tracked"));
}


namespace {

// The shown board card of the person named `name`, or null.
QWidget *liveCard(QWidget *root, const QString &name)
{
    for (QWidget *card : shownNamed(root, "qv_live_card"))
        if (card->accessibleName() == name)
            return card;
    return nullptr;
}

// Gives an empty text when the card or its pill is missing, so it can be polled while the board is
// being rebuilt.
QString liveStatus(QWidget *card)
{
    const auto *pill = card ? card->findChild<Pill *>(QStringLiteral("qv_live_status")) : nullptr;
    return pill ? pill->spec().label : QString();
}

} // namespace

// An employee checks in on their own device; the administrator sees it on the live board, checks
// someone else in and out for them with a time and a note, and that person finds it on their
// today screen.
void EndToEndTest::liveBoardChecksSomeoneOut()
{
    e2e::StandinOptions options;
    // Late enough in the morning that the 9:30 check-in and the 10:45 check-out entered below both
    // lie in the past.
    options.now = QStringLiteral("2026-12-16T11:00:00+05:30");
    m_standin = std::make_unique<e2e::Standin>();
    QVERIFY(m_standin->start(m_dir->filePath(QStringLiteral("live.json")), options));
    // Plays the employee's phone by calling the service directly. No second client is needed,
    // which matters because the clients share one keyring.
    StandinCalls vikram(m_standin->base(), QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword),
                        QStringLiteral("android"));
    QVERIFY(vikram.signedIn());
    QCOMPARE(Json::s(vikram.call(QStringLiteral("/attendance/check-in"), QByteArrayLiteral("{}")), "status"), QStringLiteral("checked_in"));

    {
        e2e::Client admin;
        QVERIFY(admin.start(m_profile, m_standin->base()));
        QVERIFY(admin.signIn(QStringLiteral("BW001"), QString::fromLatin1(kPassword), Kind::admin));
        // The board from the admin shell's "Live today" entry.
        AdminShell *adminShell = nullptr;
        QTRY_VERIFY((adminShell = admin.gate()->findChild<AdminShell *>()) != nullptr);
        adminShell->shell()->select(QStringLiteral("live"));
        LiveScreen *board = nullptr;
        QTRY_VERIFY((board = adminShell->shell()->page(QStringLiteral("live"))->findChild<LiveScreen *>()) != nullptr);
        QWidget *card = nullptr;
        // The card is looked up again on each try, since a refresh of the board may replace the
        // card widgets.
        QTRY_VERIFY_WITH_TIMEOUT((card = liveCard(board, QStringLiteral("Vikram Nair"))) != nullptr, e2e::kStepMs);
        QCOMPARE(liveStatus(card), QStringLiteral("Working"));

        // Meera forgot to check in: in for her at 9:30, then out at 10:45 with a note.
        QTRY_VERIFY((card = liveCard(board, QStringLiteral("Meera Pillai"))) != nullptr);
        // Taken from this person's card, because other cards may offer a button with the same
        // text.
        QPushButton *button = shownButton(card, QStringLiteral("Check in for them"));
        QVERIFY(button);
        button->click();
        AdminCheckInForm *in = nullptr;
        QTRY_VERIFY((in = firstInWindow<AdminCheckInForm>(admin)) && in->isVisible());
        QTest::mouseClick(in->timeField()->box(), Qt::LeftButton);
        QTimeEdit *edit = nullptr;
        QTRY_VERIFY((edit = firstInWindow<QTimeEdit>(admin)) && edit->isVisible());
        edit->setTime(QTime(9, 30));
        inWindow(admin, "qv_picker_ok")->click();
        // Makes sure the picker's time has reached the form before it is submitted; otherwise the
        // form's own suggestion could be sent.
        QTRY_COMPARE(in->timeField()->value(), Pickers::clockText(QTime(9, 30)));
        in->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT((card = liveCard(board, QStringLiteral("Meera Pillai"))) && liveStatus(card) == QLatin1String("Working"),
                                 e2e::kStepMs);

        QTRY_VERIFY((button = shownButton(card, QStringLiteral("Check out"))) != nullptr);
        button->click();
        AdminCheckOutForm *out = nullptr;
        QTRY_VERIFY((out = firstInWindow<AdminCheckOutForm>(admin)) && out->isVisible());
        QTest::mouseClick(out->timeField()->box(), Qt::LeftButton);
        QTRY_VERIFY((edit = firstInWindow<QTimeEdit>(admin)) && edit->isVisible());
        QCOMPARE(edit->time(), QTime(17, 20));
        edit->setTime(QTime(10, 45));
        inWindow(admin, "qv_picker_ok")->click();
        QTRY_COMPARE(out->timeField()->value(), Pickers::clockText(QTime(10, 45)));
        e2e::Client::type(out->noteField(), QStringLiteral("Forgot to check out"));
        out->submitButton()->click();
        // From 9:30 to 10:45 is 75 minutes, which the service calls a short day.
        QTRY_VERIFY_WITH_TIMEOUT((card = liveCard(board, QStringLiteral("Meera Pillai"))) && liveStatus(card) == QLatin1String("Short day"),
                                 e2e::kStepMs);
        // A closed day offers neither of the two actions any more.
        QVERIFY(!shownButton(card, QStringLiteral("Check out")));
        QVERIFY(!shownButton(card, QStringLiteral("Check in for them")));
    }
    // The administrator's client ended without a sign-out and left its token behind. The keyring
    // is shared between profiles, so the next client could start as the administrator.
    QVERIFY(e2e::clearStoredToken());

    e2e::Client meera;
    QVERIFY(meera.start(m_dir->filePath(QStringLiteral("meera")), m_standin->base()));
    QVERIFY(meera.signIn(QStringLiteral("BW003"), QString::fromLatin1(kPassword)));
    TodayScreen *today = nullptr;
    QTRY_VERIFY((today = firstInWindow<TodayScreen>(meera)) && today->isVisible());
    QTRY_COMPARE(today->bodyState(), QStringLiteral("content"));
    HeroCard *hero = nullptr;
    // Waits for the closed face too, so the title, times and notes below are read from the
    // finished card.
    QTRY_VERIFY((hero = qobject_cast<HeroCard *>(today->card(TodaySlot::hero))) && hero->face() == HeroCard::Face::closed);
    QCOMPARE(hero->title(), QStringLiteral("Day complete"));
    QVERIFY2(hero->stats().contains(QStringLiteral("In: 9:30 AM")), qPrintable(hero->stats().join(QStringLiteral(", "))));
    QVERIFY2(hero->stats().contains(QStringLiteral("Out: 10:45 AM")), qPrintable(hero->stats().join(QStringLiteral(", "))));
    QVERIFY(hero->notes().contains(QStringLiteral("An admin checked you out.")));
    // The note typed into the administrator's form is kept by the service as the reason of the
    // day.
    const JsonValue day = serverDay(meera).value("attendance", JsonValue::object());
    QCOMPARE(Json::s(day, "reason"), QStringLiteral("Forgot to check out"));
}

// The administrator adds an employee and hands out the sign-in details; the employee signs in
// with them and must choose a password, checks in late, and sees the check-in time the
// administrator then corrects from the attendance log.
void EndToEndTest::administratorAddsAnEmployeeAndCorrectsTheirDay()
{
    e2e::StandinOptions options;
    options.now = QStringLiteral("2026-12-16T11:00:00+05:30");
    m_standin = std::make_unique<e2e::Standin>();
    QVERIFY(m_standin->start(m_dir->filePath(QStringLiteral("team.json")), options));
    const QString name = QStringLiteral("Kiran Shah");
    const QString email = QStringLiteral("kiran.shah@brindlewick.example");
    const QString chosen = QStringLiteral("kiran5678");
    // Filled from the sign-in details on the administrator's screen and used by the employee's
    // client later, so it has to outlive the first block.
    QString temporary;

    const auto adminShell = [](e2e::Client &client) {
        AdminShell *shell = nullptr;
        // Not found in time gives null, which the caller checks.
        (void)QTest::qWaitFor([&] { return (shell = client.gate()->findChild<AdminShell *>()) != nullptr; }, e2e::kStepMs);
        return shell;
    };
    {
        e2e::Client admin;
        QVERIFY(admin.start(m_profile, m_standin->base()));
        QVERIFY(admin.signIn(QString::fromLatin1(kAdministrator), QString::fromLatin1(kPassword), Kind::admin));
        AdminShell *shell = adminShell(admin);
        QVERIFY(shell);
        shell->shell()->select(QStringLiteral("team"));
        TeamScreen *team = nullptr;
        QTRY_VERIFY((team = shell->shell()->page(QStringLiteral("team"))->findChild<TeamScreen *>()) && team->isVisible());
        QTRY_VERIFY(team->addButton()->isVisible());
        team->addButton()->click();
        EmployeeForm *form = nullptr;
        QTRY_VERIFY((form = firstInWindow<EmployeeForm>(admin)) && form->isVisible());
        e2e::Client::type(form->nameField(), name);
        e2e::Client::type(form->emailField(), email);
        // Just the name and the e-mail are filled in, so the form's own defaults must be enough to
        // add an employee.
        form->saveButton()->click();
        QFrame *details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((details = admin.window()->findChild<QFrame *>(QStringLiteral("qv_credentials"))) != nullptr,
                                 e2e::kStepMs);
        QCOMPARE(details->findChild<QLabel *>(QStringLiteral("qv_credentials_email"))->text(), email);
        // The test cannot know this password beforehand, so it reads it where the administrator
        // would, before the details are closed.
        temporary = details->findChild<QLabel *>(QStringLiteral("qv_credentials_password"))->text();
        QVERIFY(!temporary.isEmpty());
        details->findChild<QPushButton *>(QStringLiteral("qv_credentials_done"))->click();
    }
    QVERIFY(e2e::clearStoredToken());

    // Used for both of the employee's starts, so the second one finds the profile of the first.
    const QString kiranProfile = m_dir->filePath(QStringLiteral("kiran"));
    {
        e2e::Client kiran;
        QVERIFY(kiran.start(kiranProfile, m_standin->base()));
        QVERIFY(kiran.signIn(email, temporary, Kind::changePassword));
        ChangePasswordScreen *page = kiran.screen<ChangePasswordScreen>();
        QVERIFY(page && page->forced());
        e2e::Client::type(page->currentField(), temporary);
        e2e::Client::type(page->newField(), chosen);
        e2e::Client::type(page->confirmField(), chosen);
        page->saveButton()->click();
        QVERIFY(kiran.waitFor(Kind::employee));
    }
    QVERIFY(e2e::clearStoredToken());
    // In at 11:00, from the phone.
    StandinCalls phone(m_standin->base(), email, chosen, QStringLiteral("android"));
    QVERIFY(phone.signedIn());
    // Signed in with the chosen password, so this also shows that the change on the forced page
    // was kept.
    QCOMPARE(Json::s(phone.call(QStringLiteral("/attendance/check-in"), QByteArrayLiteral("{}")), "status"), QStringLiteral("checked_in"));

    {
        e2e::Client admin;
        QVERIFY(admin.start(m_profile, m_standin->base()));
        QVERIFY(admin.signIn(QString::fromLatin1(kAdministrator), QString::fromLatin1(kPassword), Kind::admin));
        AdminShell *shell = adminShell(admin);
        QVERIFY(shell);
        shell->shell()->select(QStringLiteral("attendance"));
        AttendanceLogScreen *log = nullptr;
        QTRY_VERIFY((log = shell->shell()->page(QStringLiteral("attendance"))->findChild<AttendanceLogScreen *>()) && log->isVisible());
        // Gives the row of this employee's day among the rows loaded so far, or -1 when there is
        // none, and can therefore be polled until the log has arrived.
        const auto kiransDay = [&log, &name] {
            const std::vector<JsonValue> &rows = log->list()->model()->rows();
            const auto found = std::find_if(rows.begin(), rows.end(),
                                            [&](const JsonValue &day) { return Json::s(day, "employee_name") == name; });
            return found == rows.end() ? -1 : int(found - rows.begin());
        };
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT((row = kiransDay()) >= 0, e2e::kStepMs);
        QCOMPARE(Json::s(log->list()->model()->row(row), "work_date"), QStringLiteral("2026-12-16"));
        clickRow(log->list(), row);
        QPushButton *edit = nullptr;
        QTRY_VERIFY((edit = shownButton(admin.window(), QStringLiteral("Edit this day"))) != nullptr);
        edit->click();
        DayForm *form = nullptr;
        QTRY_VERIFY((form = firstInWindow<DayForm>(admin)) && form->isVisible());
        QCOMPARE(form->mode(), QStringLiteral("auto"));
        QCOMPARE(form->checkIn(), std::optional<QTime>(QTime(11, 0)));
        // The false argument selects the check-in, as the chip "In at 9:15 AM" confirms at the
        // end.
        form->setTime(false, QTime(9, 15));
        form->saveButton()->click();
        // The form goes away once the change is saved, so the employee's client starts after the
        // correction.
        QTRY_VERIFY_WITH_TIMEOUT(!firstInWindow<DayForm>(admin), e2e::kStepMs);
    }
    QVERIFY(e2e::clearStoredToken());

    e2e::Client kiran;
    QVERIFY(kiran.start(kiranProfile, m_standin->base()));
    QVERIFY(kiran.signIn(email, chosen));
    TodayScreen *today = nullptr;
    QTRY_VERIFY((today = firstInWindow<TodayScreen>(kiran)) && today->isVisible());
    QTRY_COMPARE(today->bodyState(), QStringLiteral("content"));
    HeroCard *hero = nullptr;
    QTRY_VERIFY((hero = qobject_cast<HeroCard *>(today->card(TodaySlot::hero))) != nullptr);
    QTRY_VERIFY2(hero->chips().contains(QStringLiteral("In at 9:15 AM")), qPrintable(hero->chips().join(QStringLiteral(", "))));
}

// The computer's router, as the desktop probe would report it: the suite's machine has a
// network of its own, which must not decide the test.
bool reportRouter(e2e::Client &client, const QString &mac)
{
    // Needs a client that has been started, and is called before the sign-in, so the requests made
    // afterwards report the given router.
    Api *api = client.app()->context().api.get();
    // Waits until the client has installed its own probe. Set any earlier, the replacement could
    // be overwritten by it.
    if (!QTest::qWaitFor([api] { return bool(api->networkHeader); }, e2e::kStartMs))
        return false;
    // The address is captured by value, because the function is called long after this one has
    // returned.
    api->networkHeader = [mac] { return mac; };
    return true;
}

// A router the employee's computer reports is learned by the service; the administrator
// marks it as the office's on the rules page, and the employee's computer can then check in
// with the office check on.
void EndToEndTest::officeRouterMarkedByTheAdministrator()
{
    e2e::StandinOptions options;
    options.now = QString::fromLatin1(kWorkdayMorning);
    options.officeCheck = true;
    m_standin = std::make_unique<e2e::Standin>();
    QVERIFY(m_standin->start(m_dir->filePath(QStringLiteral("office.json")), options));
    const QString router = QStringLiteral("aa:bb:cc:00:00:42");
    const QString vikramProfile = m_dir->filePath(QStringLiteral("vikram"));
    // Returns the screen once its content is loaded, so the callers can ask for cards straight
    // away.
    const auto today = [](e2e::Client &client) {
        TodayScreen *screen = nullptr;
        // Not shown in time gives null, which the caller checks.
        (void)QTest::qWaitFor([&] { return (screen = firstInWindow<TodayScreen>(client)) && screen->isVisible()
                                      && screen->bodyState() == QLatin1String("content"); }, e2e::kStepMs);
        return screen;
    };
    {
        e2e::Client vikram;
        QVERIFY(vikram.start(vikramProfile, m_standin->base()));
        QVERIFY(reportRouter(vikram, router));
        QVERIFY(vikram.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
        QVERIFY(today(vikram));
        // Not the office's yet: the service refuses this computer's check-in.
        const auto refused = finish(vikram.app()->context().api->post(QStringLiteral("/attendance/check-in"), JsonValue::object()),
                                    e2e::kStepMs);
        // An absent value means the request failed. This is the state before the administrator's
        // decision, against which the successful check-in at the end counts.
        QVERIFY(!refused.value);
    }
    QVERIFY(e2e::clearStoredToken());

    {
        e2e::Client admin;
        QVERIFY(admin.start(m_profile, m_standin->base()));
        QVERIFY(admin.signIn(QString::fromLatin1(kAdministrator), QString::fromLatin1(kPassword), Kind::admin));
        AdminShell *shell = nullptr;
        QTRY_VERIFY((shell = admin.gate()->findChild<AdminShell *>()) != nullptr);
        shell->shell()->select(QStringLiteral("settings"));
        AdminSettingsScreen *rules = nullptr;
        QTRY_VERIFY((rules = shell->shell()->page(QStringLiteral("settings"))->findChild<AdminSettingsScreen *>()) && rules->isVisible());
        // Looks the router up in the page's present list and returns a copy, or nothing while it
        // is not listed. Calling it again after the decision therefore shows the new status.
        const auto learned = [&rules, &router]() -> std::optional<JsonValue> {
            for (const JsonValue &item : rules->networks())
                if (Json::s(item, "mac") == router)
                    return item;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(learned(), e2e::kStepMs);
        // The refused computer has made its router known, but it stays undecided until an
        // administrator rules on it.
        QCOMPARE(Json::s(*learned(), "status"), QStringLiteral("learning"));
        QVERIFY(CompanyRules::networkLine(*learned()).contains(QStringLiteral("Vikram Nair")));
        // Starts the decision without waiting for it, so its effect is awaited in the list on the
        // next line. There the test for a value comes first, as an empty optional must not be
        // dereferenced.
        startDetached(rules->decideNetwork(*learned(), QStringLiteral("office")), QStringLiteral("e2e: "));
        QTRY_VERIFY_WITH_TIMEOUT(learned() && Json::s(*learned(), "status") == QLatin1String("office"), e2e::kStepMs);
    }
    QVERIFY(e2e::clearStoredToken());

    e2e::Client vikram;
    QVERIFY(vikram.start(vikramProfile, m_standin->base()));
    // The router has to be reported again, because the replacement was made in the first client
    // and ended with it.
    QVERIFY(reportRouter(vikram, router));
    QVERIFY(vikram.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
    TodayScreen *screen = today(vikram);
    QVERIFY(screen);
    HeroCard *hero = nullptr;
    QTRY_VERIFY((hero = qobject_cast<HeroCard *>(screen->card(TodaySlot::hero))) && hero->checkInButton()
                && hero->checkInButton()->isVisible() && hero->checkInButton()->isEnabled());
    hero->checkInButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(Json::s(serverDay(vikram).value("attendance", JsonValue::object()), "status") == QLatin1String("checked_in"),
                             e2e::kStepMs);
}

// Expands to main(), which creates the application object and runs the private slots. The test
// defined below it is declared in the class like the others, so it runs with them.
QTEST_MAIN(EndToEndTest)
// The status pill of a request card.
QString statusOf(QWidget *card)
{
    // Accepts a null card and then gives an empty text, so it can take the result of
    // cardWithReason() directly while a list is being reloaded.
    const auto *pill = card ? card->findChild<Pill *>(QStringLiteral("qv_request_status")) : nullptr;
    return pill ? pill->spec().label : QString();
}

// An employee asks for leave; the administrator approves it on the requests page; the
// employee then sees it approved, and the notification that says so.
void EndToEndTest::leaveApprovedOnTheRequestsPage()
{
    const QString reason = QStringLiteral("My sister's wedding in Pune");
    {
        e2e::Client employee;
        QVERIFY(employee.start(m_profile, m_standin->base()));
        QVERIFY(employee.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
        employee.screen<EmployeeShell>()->shell()->select(QStringLiteral("requests"));
        RequestsScreen *requests = nullptr;
        QTRY_VERIFY((requests = firstInWindow<RequestsScreen>(employee)) && requests->isVisible());
        QTRY_VERIFY(requests->loader()->content() && requests->loader()->content()->isVisible());
        requests->addButton()->click();
        FormField *field = nullptr;
        QTRY_VERIFY((field = inWindow<FormField>(employee, "qv_leave_reason")) && field->isVisible());
        field->setText(reason);
        inWindow(employee, "qv_request_send")->click();
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = cardWithReason(requests, "qv_leave_card", reason)) != nullptr, e2e::kStepMs);
        // The state before the decision, seen by the employee. The administrator's page must show
        // the same, and "Approved" on both sides later is then a real change.
        QCOMPARE(statusOf(card), QStringLiteral("Pending"));
    }
    QVERIFY(e2e::clearStoredToken());

    {
        e2e::Client admin;
        QVERIFY(admin.start(m_profile, m_standin->base()));
        QVERIFY(admin.signIn(QString::fromLatin1(kAdministrator), QString::fromLatin1(kPassword), Kind::admin));
        AdminShell *shell = nullptr;
        QTRY_VERIFY((shell = admin.gate()->findChild<AdminShell *>()) != nullptr);
        shell->shell()->select(QStringLiteral("requests"));
        AdminRequestsScreen *page = nullptr;
        QTRY_VERIFY((page = firstInWindow<AdminRequestsScreen>(admin)) && page->isVisible());
        // The page opens on the leave requests, so the test does not switch tabs before it looks
        // for the card.
        QCOMPARE(page->tab(), QStringLiteral("leaves"));
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = cardWithReason(page, "qv_leave_request_card", reason)) != nullptr, e2e::kStepMs);
        QCOMPARE(statusOf(card), QStringLiteral("Pending"));
        auto *approve = card->findChild<QPushButton *>(QStringLiteral("qv_request_approve"));
        QVERIFY(approve && approve->isVisible());
        approve->click();
        // The list is loaded again and shows the service's word on it.
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(cardWithReason(page, "qv_leave_request_card", reason)) == QLatin1String("Approved"),
                                 e2e::kStepMs);
        // A decided request cannot be approved a second time, so the button must be gone from its
        // card.
        QVERIFY(!cardWithReason(page, "qv_leave_request_card", reason)->findChild<QPushButton *>(QStringLiteral("qv_request_approve")));
    }
    QVERIFY(e2e::clearStoredToken());

    e2e::Client employee;
    QVERIFY(employee.start(m_profile, m_standin->base()));
    QVERIFY(employee.signIn(QString::fromLatin1(kContentMaker), QString::fromLatin1(kPassword)));
    AdaptiveShell *shell = employee.screen<EmployeeShell>()->shell();
    shell->select(QStringLiteral("requests"));
    RequestsScreen *requests = nullptr;
    QTRY_VERIFY((requests = firstInWindow<RequestsScreen>(employee)) && requests->isVisible());
    QWidget *card = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((card = cardWithReason(requests, "qv_leave_card", reason)) != nullptr, e2e::kStepMs);
    QCOMPARE(statusOf(card), QStringLiteral("Approved"));
    // With the decision made, the employee can no longer cancel the request from its card.
    QVERIFY(!card->findChild<QPushButton *>(QStringLiteral("qv_request_cancel")));

    shell->select(QStringLiteral("notifications"));
    NotificationsScreen *list = nullptr;
    QTRY_VERIFY((list = firstInWindow<NotificationsScreen>(employee)) && list->isVisible());
    QTRY_VERIFY(list->list()->model()->rowCount() > 0);
    // Newest first: the decision heads the list.
    const JsonValue newest = list->list()->model()->row(0);
    // Ties the approval to its message: the first row is the decision on leave, and the next check
    // expects it to be unread.
    QCOMPARE(Json::s(newest, "type"), QStringLiteral("leave_decision"));
    QVERIFY(!newest.value("read", false));
}

#include "test_e2e.moc"
