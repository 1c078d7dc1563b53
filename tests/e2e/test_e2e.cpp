// The real client, started through its entry offscreen, against the stand-in program: sign-in
// as the user does it, the forced password change, sign-out and a second start of the client
// on the same profile. The suite runs with a real keyring (tests/support/with-keyring.sh), so
// the token outlives the first start as it does on a desktop.
#include <QtTest>

#include "core/app_context.h"
#include "core/session.h"
#include "e2e_fixture.h"
#include "screens/employee/employee_shell.h"
#include "screens/shared/change_password_screen.h"
#include "widgets/adaptive_shell.h"

#include <QTemporaryDir>

using Kind = RootGate::Kind;

namespace {

constexpr const char *kEmployee = "vikram.nair@brindlewick.example";
constexpr const char *kPassword = "demo1234";
constexpr const char *kForcedLogin = "BW005";
constexpr const char *kTemporaryPassword = "temp1234";

QPushButton *signOutButton(EmployeeShell *shell)
{
    if (!shell || !shell->shell() || !shell->shell()->sidebar())
        return nullptr;
    for (QPushButton *button : shell->shell()->sidebar()->findChildren<QPushButton *>())
        if (button->accessibleName() == QLatin1String("Sign out"))
            return button;
    return nullptr;
}

template <typename T = QPushButton>
T *inWindow(const e2e::Client &client, const char *name)
{
    return client.window() ? client.window()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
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

private:
    // Signs out through the shell's sidebar, confirming the question.
    void signOut(e2e::Client &client);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<e2e::Standin> m_standin;
    QString m_profile;
};

void EndToEndTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    if (qEnvironmentVariableIsEmpty("QV_TEST_KEYRING"))
        qWarning("not under with-keyring.sh: the second start cannot find the token");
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

void EndToEndTest::signOut(e2e::Client &client)
{
    QPushButton *button = nullptr;
    QTRY_VERIFY((button = signOutButton(client.screen<EmployeeShell>())) && button->isVisible());
    button->click();
    QTRY_VERIFY(inWindow(client, "qv_confirm_ok"));
    QCOMPARE(inWindow(client, "qv_confirm_ok")->text(), QStringLiteral("Sign out"));
    inWindow(client, "qv_confirm_ok")->click();
    QVERIFY(client.waitFor(Kind::login));
}

void EndToEndTest::signInLandsInTheShell_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    QTest::newRow("e-mail, blanks around") << QStringLiteral("  %1 ").arg(QLatin1String(kEmployee)) << "Vikram Nair";
    QTest::newRow("employee code") << "BW004" << "Rahul Menon";
}

void EndToEndTest::signInLandsInTheShell()
{
    QFETCH(QString, login);
    QFETCH(QString, name);
    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    QVERIFY(client.signIn(login, QString::fromLatin1(kPassword)));

    EmployeeShell *shell = client.screen<EmployeeShell>();
    QVERIFY(shell);
    QTRY_VERIFY(shell->isVisible());
    QCOMPARE(shell->shell()->currentId(), QStringLiteral("today"));
    // The user the server signed in.
    const std::optional<JsonValue> &user = client.app()->context().session->user();
    QVERIFY(user);
    QCOMPARE(QString::fromStdString(user->value("name", std::string())), name);
    QTRY_VERIFY(e2e::storedToken().has_value());
}

void EndToEndTest::refusedSignInShowsTheServersMessage_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << QString::fromLatin1(kEmployee) << "demo12345";
    QTest::newRow("unknown login") << "nobody@brindlewick.example" << QString::fromLatin1(kPassword);
}

void EndToEndTest::refusedSignInShowsTheServersMessage()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    e2e::Client client;
    QVERIFY(client.start(m_profile, m_standin->base()));
    QVERIFY(client.submitSignIn(login, password));

    LoginScreen *page = client.screen<LoginScreen>();
    QVERIFY(page);
    QTRY_COMPARE(page->errorText(), std::optional<QString>(QStringLiteral("Wrong e-mail, code or password.")));
    QTRY_VERIFY(page->errorBox()->isVisible());
    QVERIFY(page->errorBox()->mapTo(page, QPoint(0, page->errorBox()->height())).y()
            <= page->emailField()->mapTo(page, QPoint(0, 0)).y());
    QTRY_VERIFY(!page->signInButton()->isBusy());
    QCOMPARE(client.kind(), Kind::login);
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
    QVERIFY(client.waitFor(Kind::employee));
    QVERIFY(client.screen<EmployeeShell>());

    // The server now holds the chosen password, not the temporary one.
    signOut(client);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(client.submitSignIn(QString::fromLatin1(kForcedLogin), QString::fromLatin1(kTemporaryPassword)));
    QTRY_COMPARE(client.screen<LoginScreen>()->errorText(),
                 std::optional<QString>(QStringLiteral("Wrong e-mail, code or password.")));
    QVERIFY(client.signIn(QString::fromLatin1(kForcedLogin), chosen));
}

void EndToEndTest::signOutAsksThenReturnsToSignIn()
{
    {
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
        QTRY_VERIFY(!inWindow(client, "qv_confirm_cancel"));
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(client.kind(), Kind::employee);
        QCOMPARE(client.screen<EmployeeShell>(), shell);

        signOut(client);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(client.screen<LoginScreen>());
        QTRY_COMPARE(e2e::storedToken(), std::nullopt);
    }

    // Nothing of the ended session comes back on the next start.
    e2e::Client again;
    QVERIFY(again.start(m_profile, m_standin->base()));
    QVERIFY(again.waitFor(Kind::login, e2e::kStartMs));
}

void EndToEndTest::secondStartRestoresTheSession()
{
    {
        e2e::Client first;
        QVERIFY(first.start(m_profile, m_standin->base()));
        QVERIFY(first.signIn(QString::fromLatin1(kEmployee), QString::fromLatin1(kPassword)));
        QTRY_VERIFY(e2e::storedToken().has_value());
    }

    e2e::Client second;
    QList<Kind> seen;
    QVERIFY(second.start(m_profile, m_standin->base()));
    // Every screen the gate shows on the way, until the shell.
    QVERIFY(QTest::qWaitFor([&] {
        const std::optional<Kind> kind = second.kind();
        if (kind && (seen.isEmpty() || seen.last() != *kind))
            seen.append(*kind);
        return kind == Kind::employee;
    }, e2e::kStartMs));
    QVERIFY2(!seen.contains(Kind::login), "the sign-in page was shown on the way");
    QVERIFY(second.screen<EmployeeShell>());
    QTRY_VERIFY(second.screen<EmployeeShell>()->isVisible());
}

QTEST_MAIN(EndToEndTest)
#include "test_e2e.moc"
