// The employee form in its sheet against the test server: what it sends for a new account and
// for an edit, its checks, the department and designation pickers (a held value that is gone
// from the lists, an empty list, a failed load), what each reply does to the sheet, the joining
// date of a record without one; and the sign-in details dialog.
#include "core/clock.h"
#include "core/format.h"
#include "core/json.h"
#include "screens/admin/team_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/picker_field.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// 00:30 on Friday 3 May 2024 in India, still 2 May in UTC.
const QDateTime kNow(QDate(2024, 5, 2), QTime(19, 0), Qt::UTC);

const char *kOrg = R"({"departments":[{"id":1,"name":"Marketing","people":3},{"id":2,"name":"Operations"}],
    "designations":[{"id":1,"name":"Copywriter"},{"id":2,"name":""},{"id":3,"name":"Video Editor"}]})";

const char *kStored = R"({"id":7,"name":"Kiran Shah","email":"kiran@acme.test","phone":"+91 98450 11111",
    "employee_code":"BW007","department":"Marketing","designation":"Copywriter","role":"admin","work_mode":"report",
    "idle_minutes":5,"joined_on":"2023-01-10","is_active":true})";

JsonValue record(const char *text) { return parsed(QByteArray(text)); }

JsonValue with(JsonValue r, const char *key, JsonValue value)
{
    r[key] = std::move(value);
    return r;
}

QStringList optionTexts(ChoiceField *field)
{
    QStringList out;
    for (int i = 0; i < field->combo()->count(); ++i)
        out << field->combo()->itemText(i);
    return out;
}

// What a user's choice in the drop-down does.
void choose(ChoiceField *field, const QString &key)
{
    const int index = field->combo()->findData(key);
    QVERIFY(index >= 0);
    field->combo()->setCurrentIndex(index);
    emit field->combo()->activated(index);
}

} // namespace

class TestEmployeeForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void checks_data();
    void checks();
    void pickers_data();
    void pickers();
    void failedListsKeepTheHeldValues();
    void results_data();
    void results();
    void joiningDate();
    void credentials();

    void renders_data();
    void renders();

private:
    EmployeeForm *open(const std::optional<JsonValue> &employee, QSize size = {1280, 820});
    const HttpRequest *lastEmployeeRequest() const;
    qsizetype employeeRequests() const;
    void save(EmployeeForm *form) { QTest::mouseClick(form->saveButton(), Qt::LeftButton); }

    std::unique_ptr<ScreenFixture> m_env;
    QWidget *m_page = nullptr;
    std::shared_ptr<Outcome<JsonValue>> m_outcome;
};

void TestEmployeeForm::init()
{
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .user = {{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}}});
    m_env->server.on("GET", "/admin/org", TestReply::ok(record(kOrg)));
    m_page = new QWidget;
    new QVBoxLayout(m_page);
    m_env->nav->push(m_page);
}

void TestEmployeeForm::cleanup()
{
    m_env->closeNavigator();
    m_outcome.reset();
    m_env.reset();
}

EmployeeForm *TestEmployeeForm::open(const std::optional<JsonValue> &employee, QSize size)
{
    m_env->nav->resize(size);
    m_env->nav->show();
    AppContext *ctx = m_env->ctx;
    const ContentBuilder build = [ctx, employee]() -> QWidget * { return new EmployeeForm(*ctx, employee); };
    m_outcome = launch(showFormSheet(m_page, build, employee ? QStringLiteral("Edit profile") : QStringLiteral("Add employee")));
    EmployeeForm *form = nullptr;
    [&] { QTRY_VERIFY((form = m_env->nav->findChild<EmployeeForm *>()) != nullptr); }();
    // The lists load when the form first shows.
    [&] { QTRY_VERIFY(!form->departmentField()->isBusy()); }();
    drainDeferredWork();
    return form;
}

const HttpRequest *TestEmployeeForm::lastEmployeeRequest() const
{
    const HttpRequest *last = nullptr;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.path.startsWith("/admin/employees"))
            last = &r;
    return last;
}

qsizetype TestEmployeeForm::employeeRequests() const
{
    qsizetype n = 0;
    for (const HttpRequest &r : m_env->server.requests())
        n += r.path.startsWith("/admin/employees");
    return n;
}

// ---- what a save sends ----

void TestEmployeeForm::bodies_data()
{
    QTest::addColumn<QString>("employee"); // empty: a new account
    QTest::addColumn<bool>("typed");        // the entries below replace the stored ones
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("body");

    QTest::newRow("new, trimmed, chosen, no code") << "" << true << QByteArray("POST") << QByteArray("/admin/employees")
        << R"({"name":"Nisha Verma","email":"nisha@acme.test","phone":"+91 90000 12345","department":"","designation":"Video Editor","role":"admin","work_mode":"report","idle_minutes":"15","joined_on":"2024-05-03"})";
    QTest::newRow("edit as stored, code last") << kStored << false << QByteArray("PUT") << QByteArray("/admin/employees/7")
        << R"({"name":"Kiran Shah","email":"kiran@acme.test","phone":"+91 98450 11111","department":"Marketing","designation":"Copywriter","role":"admin","work_mode":"report","idle_minutes":"5","joined_on":"2023-01-10","employee_code":"BW007"})";
    QTest::newRow("edit, trimmed, chosen, code trimmed") << kStored << true << QByteArray("PUT") << QByteArray("/admin/employees/7")
        << R"({"name":"Nisha Verma","email":"nisha@acme.test","phone":"+91 90000 12345","department":"Marketing","designation":"Video Editor","role":"admin","work_mode":"report","idle_minutes":"15","joined_on":"2023-01-10","employee_code":"BW107"})";
    QTest::newRow("edit, id as text, nulls read as the defaults")
        << R"({"id":"12","name":"Rahul Das","email":"rahul@acme.test","phone":null,"employee_code":"BW012","department":null,"designation":null,"role":null,"work_mode":"reports","idle_minutes":null,"joined_on":"2022-11-30"})"
        << false << QByteArray("PUT") << QByteArray("/admin/employees/12")
        << R"({"name":"Rahul Das","email":"rahul@acme.test","phone":"","department":"","designation":"","role":"employee","work_mode":"content","idle_minutes":"","joined_on":"2022-11-30","employee_code":"BW012"})";
    QTest::newRow("edit without a joining date sends none")
        << R"({"id":3,"name":"Meera Pillai","email":"meera@acme.test","employee_code":"BW003","role":"employee","work_mode":"content"})"
        << false << QByteArray("PUT") << QByteArray("/admin/employees/3")
        << R"({"name":"Meera Pillai","email":"meera@acme.test","phone":"","department":"","designation":"","role":"employee","work_mode":"content","idle_minutes":"","employee_code":"BW003"})";
    QTest::newRow("edit with an unreadable joining date sends none")
        << R"({"id":3,"name":"Meera Pillai","email":"meera@acme.test","employee_code":"BW003","joined_on":"soon"})"
        << false << QByteArray("PUT") << QByteArray("/admin/employees/3")
        << R"({"name":"Meera Pillai","email":"meera@acme.test","phone":"","department":"","designation":"","role":"employee","work_mode":"content","idle_minutes":"","employee_code":"BW003"})";
}

void TestEmployeeForm::bodies()
{
    QFETCH(QString, employee);
    QFETCH(bool, typed);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QString, body);
    m_env->server.on(method, path, TestReply::ok({{"id", 1}}));
    EmployeeForm *form = open(employee.isEmpty() ? std::nullopt : std::optional<JsonValue>(parsed(employee.toUtf8())));
    QCOMPARE(form->codeField() != nullptr, !employee.isEmpty());
    QCOMPARE(form->saveButton()->text(), employee.isEmpty() ? QStringLiteral("Create account") : QStringLiteral("Save"));
    if (typed) {
        form->nameField()->setText(QStringLiteral("  Nisha Verma "));
        form->emailField()->setText(QStringLiteral(" nisha@acme.test  "));
        form->phoneField()->setText(QStringLiteral(" +91 90000 12345 "));
        form->idleField()->setText(QStringLiteral(" 15 "));
        if (form->codeField())
            form->codeField()->setText(QStringLiteral(" BW107 "));
        choose(form->accessField(), QStringLiteral("admin"));
        choose(form->workField(), QStringLiteral("report"));
        choose(form->designationField(), QStringLiteral("Video Editor"));
    }
    save(form);
    QTRY_COMPARE(employeeRequests(), 1);
    QCOMPARE(lastEmployeeRequest()->method, method);
    QCOMPARE(lastEmployeeRequest()->path, path);
    QCOMPARE(QString::fromUtf8(lastEmployeeRequest()->body), body);
}

// ---- checks on submission ----

void TestEmployeeForm::checks_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("idle");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("errors"); // "field: message"; empty: sent
    const QString idleMessage = QStringLiteral("idle: Enter 1 to 120, or leave empty");
    QTest::newRow("blank name") << false << "   " << "a@b.c" << "" << "" << QStringList{"name: Enter a name"};
    QTest::newRow("e-mail without @") << false << "Asha" << "asha.acme.test" << "" << "" << QStringList{"email: Enter a valid email"};
    QTest::newRow("e-mail with blanks around passes") << false << "Asha" << "  a@b  " << "" << "" << QStringList();
    QTest::newRow("idle 15 with blanks") << false << "Asha" << "a@b.c" << " 15 " << "" << QStringList();
    QTest::newRow("idle 1") << false << "Asha" << "a@b.c" << "1" << "" << QStringList();
    QTest::newRow("idle 120") << false << "Asha" << "a@b.c" << "120" << "" << QStringList();
    QTest::newRow("idle 0") << false << "Asha" << "a@b.c" << "0" << "" << QStringList{idleMessage};
    QTest::newRow("idle 121") << false << "Asha" << "a@b.c" << "121" << "" << QStringList{idleMessage};
    QTest::newRow("idle a word") << false << "Asha" << "a@b.c" << "abc" << "" << QStringList{idleMessage};
    QTest::newRow("idle negative") << false << "Asha" << "a@b.c" << "-5" << "" << QStringList{idleMessage};
    QTest::newRow("idle a fraction") << false << "Asha" << "a@b.c" << "7.5" << "" << QStringList{idleMessage};
    QTest::newRow("blank code on an edit") << true << "Asha" << "a@b.c" << "" << "  " << QStringList{"code: Enter a code"};
    QTest::newRow("every field at once") << true << "" << "nope" << "121" << ""
                                         << QStringList{"name: Enter a name", "email: Enter a valid email", "code: Enter a code",
                                                        idleMessage};
}

void TestEmployeeForm::checks()
{
    QFETCH(bool, editing);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, idle);
    QFETCH(QString, code);
    QFETCH(QStringList, errors);
    m_env->server.on("POST", "/admin/employees", TestReply::ok({{"user", {{"id", 9}}}, {"temporary_password", "x"}}));
    m_env->server.on("PUT", "/admin/employees/7", TestReply::ok({{"id", 7}}));
    EmployeeForm *form = open(editing ? std::optional<JsonValue>(record(kStored)) : std::nullopt);
    form->nameField()->setText(name);
    form->emailField()->setText(email);
    form->idleField()->setText(idle);
    if (editing)
        form->codeField()->setText(code);
    // Typing checks nothing.
    QTest::keyClicks(form->idleField()->edit(), QStringLiteral("x"));
    form->idleField()->setText(idle);
    QVERIFY(!form->idleField()->error());
    save(form);
    if (errors.isEmpty()) {
        QTRY_COMPARE(employeeRequests(), 1);
        return;
    }
    QStringList shown;
    const QList<QPair<QString, FormField *>> fields{{"name", form->nameField()},
                                                    {"email", form->emailField()},
                                                    {"code", form->codeField()},
                                                    {"idle", form->idleField()}};
    for (const auto &[key, field] : fields)
        if (field && field->error())
            shown << key + QStringLiteral(": ") + *field->error();
    QCOMPARE(shown, errors);
    drainDeferredWork();
    QCOMPARE(employeeRequests(), 0);
    QVERIFY(!m_outcome->finished);
}

// ---- the pickers ----

void TestEmployeeForm::pickers_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QStringList>("designations");
    QTest::addColumn<QString>("designation");
    QTest::addColumn<bool>("hint");
    const QString held = QString::fromUtf8(R"({"id":7,"name":"K","email":"k@a","employee_code":"BW007","department":"Sales","designation":"Copywriter"})");
    QTest::newRow("new account") << kOrg << "" << QStringList{"Not set", "Marketing", "Operations"} << "Not set"
                                 << QStringList{"Not set", "Copywriter", "Video Editor"} << "Not set" << false;
    QTest::newRow("held department gone from the list, shown last")
        << kOrg << held << QStringList{"Not set", "Marketing", "Operations", "Sales"} << "Sales"
        << QStringList{"Not set", "Copywriter", "Video Editor"} << "Copywriter" << false;
    QTest::newRow("held values empty") << kOrg << R"({"id":7,"name":"K","email":"k@a","employee_code":"B","department":"","designation":null})"
                                       << QStringList{"Not set", "Marketing", "Operations"} << "Not set"
                                       << QStringList{"Not set", "Copywriter", "Video Editor"} << "Not set" << false;
    QTest::newRow("empty lists") << R"({"departments":[],"designations":[{"name":""}]})" << held
                                 << QStringList{"Not set", "Sales"} << "Sales" << QStringList{"Not set", "Copywriter"} << "Copywriter"
                                 << true;
    QTest::newRow("a reply that is no record") << "[1,2]" << "" << QStringList{"Not set"} << "Not set" << QStringList{"Not set"}
                                               << "Not set" << true;
}

void TestEmployeeForm::pickers()
{
    QFETCH(QString, org);
    QFETCH(QString, employee);
    QFETCH(QStringList, departments);
    QFETCH(QString, department);
    QFETCH(QStringList, designations);
    QFETCH(QString, designation);
    QFETCH(bool, hint);
    m_env->server.on("GET", "/admin/org", TestReply::ok(parsed(org.toUtf8())));
    EmployeeForm *form = open(employee.isEmpty() ? std::nullopt : std::optional<JsonValue>(parsed(employee.toUtf8())));
    QTRY_COMPARE(optionTexts(form->departmentField()), departments);
    QCOMPARE(form->departmentField()->combo()->currentText(), department);
    QCOMPARE(optionTexts(form->designationField()), designations);
    QCOMPARE(form->designationField()->combo()->currentText(), designation);
    for (ChoiceField *f : {form->departmentField(), form->designationField()}) {
        QCOMPARE(f->helpLabel()->isVisibleTo(f), hint);
        if (hint)
            QCOMPARE(f->helpLabel()->text(), QStringLiteral("Add them under More > Departments & roles"));
        QVERIFY(!f->error());
    }
    for (QPushButton *retry : form->retryButtons())
        QVERIFY(!retry->isVisibleTo(form));

    // Choosing sets the value sent; "Not set" clears it.
    QComboBox *combo = form->departmentField()->combo();
    if (combo->count() > 1) {
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(form->department(), std::optional<QString>(departments.at(1)));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(form->department(), std::nullopt);
    }
}

void TestEmployeeForm::failedListsKeepTheHeldValues()
{
    m_env->server.on("GET", "/admin/org", TestReply::fail(500, "server_error", "The lists could not be read."));
    // Not an object, so the form stays open for what follows.
    m_env->server.on("PUT", "/admin/employees/7", TestReply::ok(true));
    EmployeeForm *form = open(record(kStored));
    QTRY_VERIFY(form->listsError());
    for (ChoiceField *f : {form->departmentField(), form->designationField()}) {
        QCOMPARE(f->error(), std::optional<QString>(QStringLiteral("The lists could not be read.")));
        QVERIFY(f->errorLabel()->isVisibleTo(form));
        QVERIFY(!f->isBusy());
    }
    QCOMPARE(form->retryButtons().size(), 2);
    for (QPushButton *retry : form->retryButtons()) {
        QCOMPARE(retry->text(), QStringLiteral("Try again"));
        QVERIFY(retry->isVisibleTo(form));
    }
    // The rest of the form works, and the held names go out as they were.
    form->nameField()->setText(QStringLiteral("Kiran S"));
    save(form);
    QTRY_COMPARE(employeeRequests(), 1);
    const JsonValue sent = parsed(lastEmployeeRequest()->body);
    QCOMPARE(Json::s(sent, "department"), QStringLiteral("Marketing"));
    QCOMPARE(Json::s(sent, "designation"), QStringLiteral("Copywriter"));

    // A second failure keeps the error; a load that works clears it from both.
    const qsizetype asked = m_env->count("GET", "/admin/org");
    form->retryButtons().at(1)->click();
    QTRY_COMPARE(m_env->count("GET", "/admin/org"), asked + 1);
    // The buttons wait while a load runs; its answer has come once they take clicks again.
    QTRY_VERIFY(form->retryButtons().at(0)->isEnabled());
    drainDeferredWork();
    QVERIFY(form->departmentField()->error());
    m_env->server.on("GET", "/admin/org", TestReply::ok(record(kOrg)));
    form->retryButtons().at(0)->click();
    QTRY_VERIFY(!form->listsError());
    for (ChoiceField *f : {form->departmentField(), form->designationField()})
        QVERIFY(!f->error() && !f->errorLabel()->isVisibleTo(form));
    for (QPushButton *retry : form->retryButtons())
        QVERIFY(!retry->isVisibleTo(form));
    QCOMPARE(form->departmentField()->combo()->currentText(), QStringLiteral("Marketing"));
}

// ---- replies ----

void TestEmployeeForm::results_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("reply"); // a data value, or "refused"
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closed");
    QTest::newRow("created") << false << R"({"user":{"id":9,"name":"Nisha Verma"},"temporary_password":"k3Pq8sWm2x"})" << ""
                             << true;
    QTest::newRow("saved") << true << R"({"id":7,"name":"Nisha Verma"})" << "Profile saved" << true;
    QTest::newRow("saved, data not an object") << true << "true" << "Profile saved" << false;
    QTest::newRow("saved, data a list") << true << "[1]" << "Profile saved" << false;
    QTest::newRow("created, data not an object") << false << "\"ok\"" << "" << false;
    QTest::newRow("create refused") << false << "refused" << "This email is already in use." << false;
    QTest::newRow("edit refused") << true << "refused" << "This email is already in use." << false;
}

void TestEmployeeForm::results()
{
    QFETCH(bool, editing);
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(bool, closed);
    const bool refused = reply == QLatin1String("refused");
    const TestReply answer = refused ? TestReply::fail(422, "invalid_input", "This email is already in use.")
                                     : TestReply::ok(parsed(reply.toUtf8()));
    m_env->server.on(editing ? "PUT" : "POST", editing ? "/admin/employees/7" : "/admin/employees", answer);
    EmployeeForm *form = open(editing ? std::optional<JsonValue>(record(kStored)) : std::nullopt);
    form->nameField()->setText(QStringLiteral("Nisha Verma"));
    form->emailField()->setText(QStringLiteral("nisha@acme.test"));
    form->idleField()->setText(QStringLiteral("30"));
    save(form);
    QTRY_COMPARE(employeeRequests(), 1);
    MessageHost *host = MessageHost::find(m_env->nav);
    if (closed) {
        QTRY_VERIFY(m_outcome->finished);
        // The reply may hold a password: compared, never printed.
        QVERIFY(m_outcome->value && *m_outcome->value == parsed(reply.toUtf8()));
    } else {
        QTRY_VERIFY(!form->saveButton()->isBusy());
        drainDeferredWork();
        QVERIFY(!m_outcome->finished);
        QVERIFY(m_env->nav->findChild<EmployeeForm *>() == form);
        // The entries stay as they were.
        QCOMPARE(form->nameField()->text(), QStringLiteral("Nisha Verma"));
        QCOMPARE(form->idleField()->text(), QStringLiteral("30"));
    }
    QCOMPARE(host->text(), message);
    QCOMPARE(host->isError(), refused);
}

void TestEmployeeForm::joiningDate()
{
    m_env->server.on("PUT", "/admin/employees/3", TestReply::ok(JsonValue::object()));
    // A new account starts at today in India, already 3 May.
    EmployeeForm *fresh = open(std::nullopt);
    QCOMPARE(fresh->joinedField()->value(), QStringLiteral("Fri, 3 May"));
    QCOMPARE(fresh->joined(), std::optional<QDate>(QDate(2024, 5, 3)));
    m_env->nav->popToFirst();
    QTRY_VERIFY(m_outcome->finished);
    QVERIFY(m_outcome->value->is_null());
    drainDeferredWork();

    // An edit without one shows "Not set" until a date is picked, then sends that date.
    EmployeeForm *form = open(record(R"({"id":3,"name":"Meera Pillai","email":"meera@acme.test","employee_code":"BW003"})"));
    QCOMPARE(form->joinedField()->value(), QStringLiteral("Not set"));
    QVERIFY(!form->joined());
    form->setJoined(QDate(2021, 6, 14));
    QCOMPARE(form->joinedField()->value(), QStringLiteral("Mon, 14 Jun"));
    save(form);
    QTRY_COMPARE(employeeRequests(), 1);
    QCOMPARE(Json::s(parsed(lastEmployeeRequest()->body), "joined_on"), QStringLiteral("2021-06-14"));
}

// ---- the sign-in details ----

void TestEmployeeForm::credentials()
{
    m_env->nav->resize(1280, 820);
    m_env->nav->show();
    const QString password = QStringLiteral("k3Pq8sWm2x");
    const auto shown = launch(showCredentials(m_page, *m_env->ctx, QStringLiteral("nisha@acme.test"),
                                              QStringLiteral("Nisha Verma"), password));
    QFrame *dialog = nullptr;
    QTRY_VERIFY((dialog = m_env->nav->findChild<QFrame *>(QStringLiteral("qv_credentials"))) != nullptr);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("qv_credentials_title"))->text(),
             QStringLiteral("Sign-in details for Nisha Verma"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("qv_credentials_email"))->text(), QStringLiteral("nisha@acme.test"));
    const QLabel *shownPassword = dialog->findChild<QLabel *>(QStringLiteral("qv_credentials_password"));
    // Compared without ever printing it.
    QVERIFY(shownPassword->text() == password);
    QVERIFY(shownPassword->textInteractionFlags() & Qt::TextSelectableByMouse);

    const QString expected = QStringLiteral("Email: nisha@acme.test\nTemporary password: ") + password;
    auto *copy = dialog->findChild<QPushButton *>(QStringLiteral("qv_credentials_copy"));
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
    MessageHost *host = MessageHost::find(m_env->nav);
    for (int time = 0; time < 2; ++time) {
        QGuiApplication::clipboard()->clear();
        copy->click();
        QVERIFY(QGuiApplication::clipboard()->text() == expected);
        QTRY_COMPARE(host->text(), QStringLiteral("Copied"));
        drainDeferredWork();
        QVERIFY(!shown->finished);
        QVERIFY(m_env->nav->findChild<QFrame *>(QStringLiteral("qv_credentials")));
    }
    auto *done = dialog->findChild<QPushButton *>(QStringLiteral("qv_credentials_done"));
    QCOMPARE(done->text(), QStringLiteral("Done"));
    done->click();
    QTRY_VERIFY(shown->finished);
    QVERIFY(shown->ok());

    // A press outside closes it too.
    const auto again = launch(showCredentials(m_page, *m_env->ctx, QStringLiteral("a@b"), QStringLiteral("A"), password));
    QTRY_VERIFY(m_env->nav->findChild<Overlay *>());
    QTest::mouseClick(m_env->nav->findChild<Overlay *>(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(again->finished);
}

// ---- pictures ----

void TestEmployeeForm::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("what");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    for (const char *what : {"add", "edit", "credentials"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", what, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(what) << size << dark;
}

void TestEmployeeForm::renders()
{
    QFETCH(QString, what);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    std::shared_ptr<Ended> shown;
    if (what == QLatin1String("credentials")) {
        m_env->nav->resize(size);
        m_env->nav->show();
        shown = launch(showCredentials(m_page, *m_env->ctx, QStringLiteral("nisha.verma@brindlewick.example"),
                                       QStringLiteral("Nisha Verma"), QStringLiteral("k3Pq8sWm2x")));
        QTRY_VERIFY(m_env->nav->findChild<QFrame *>(QStringLiteral("qv_credentials")));
    } else if (what == QLatin1String("edit")) {
        // The lists failed and a check failed: both kinds of message at the top.
        m_env->server.on("GET", "/admin/org", TestReply::fail(500, "server_error", "The lists could not be read."));
        EmployeeForm *form = open(with(record(kStored), "department", "Sales"), size);
        form->emailField()->setText(QStringLiteral("kiran"));
        form->validate();
    } else {
        open(std::nullopt, size);
    }
    QTest::qWait(200);
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("employee-") + what, size, dark));
}

QTEST_MAIN(TestEmployeeForm)
#include "test_employee_form.moc"
