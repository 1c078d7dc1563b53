// The administrators' target form in its sheet against the test server: the whole numbers it
// reads, the order of its checks, what it sends for each timeline, the address of an edit and a
// removal, and where it tells the outcome.
#include "core/clock.h"
#include "core/json.h"
#include "screens/shared/target_form.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "widgets/audience_picker.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// 00:30 on Friday 3 May 2024 in India, still 2 May in UTC.
const QDateTime kNow(QDate(2024, 5, 2), QTime(19, 0), Qt::UTC);

JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// Ids 2 and 3 are the people named in kReachTarget's audience, so they have to stay in this list
// for that target to be edited with its people present.
QList<JsonValue> team()
{
    return {json(R"({"id":2,"name":"Vikram Nair","designation":"Content Designer","department":"Marketing"})"),
            json(R"({"id":3,"name":"Meera Pillai","designation":"Video Editor","department":"Marketing"})"),
            json(R"({"id":4,"name":"Rahul Menon","designation":"Field Executive","department":"Operations"})")};
}

// A null target means a new one, and anything else an edit; the tests choose between the two forms
// only through this argument. The order of the platforms matters as well, because platformChips()
// expects Instagram as the first chip.
TargetFormInput input(const char *kind, const JsonValue &target = nullptr)
{
    TargetFormInput in;
    in.kind = QString::fromLatin1(kind);
    in.title = target.is_null() ? QStringLiteral("New target") : QStringLiteral("Update target");
    in.target = target;
    in.platforms = {QStringLiteral("Instagram"), QStringLiteral("YouTube"), QStringLiteral("LinkedIn")};
    in.departments = {QStringLiteral("Marketing"), QStringLiteral("Operations")};
    in.designations = {QStringLiteral("Content Designer"), QStringLiteral("Video Editor")};
    in.people = team();
    return in;
}

// A reach target with a custom timeline and with people chosen. The audience ids are numbers here,
// and bodies() expects them to go back as the strings "2" and "3".
const char *kReachTarget = R"({"id":17,"kind":"reach","title":"","details":"","platform":"Instagram","current_reach":12400,
    "target_reach":20000,"period":"custom","start_date":"2024-04-20","end_date":"2024-06-10","audience":"people","audience_values":[2,3]})";
// A work target for the week from Monday 29 April to Sunday 5 May, with a department as its
// audience.
const char *kWorkTarget = R"({"id":9,"kind":"work","title":"Two reels a week","details":"Short ones","period":"week",
    "start_date":"2024-04-29","end_date":"2024-05-05","audience":"departments","audience_values":["Marketing"]})";

// Finds the position of the kind in the picker's own list, so the tests name a kind by its key and
// keep working if the tabs change places. A key that is not in the list clicks nothing.
void clickKind(TargetForm *form, const QString &kind)
{
    const auto &kinds = AudiencePicker::kinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds.at(i).first == kind)
            form->audiencePicker()->findChild<SegTabsBase *>(QStringLiteral("qv_audience_tabs"))->segment(i)->click();
}

void clickPeriod(TargetForm *form, const QString &period)
{
    // This order has to match the segments of the form. Only these four keys may be passed, since
    // indexOf() gives -1 for others and there is no such segment.
    const QStringList keys = {"day", "week", "month", "custom"};
    form->findChild<SegTabsBase *>(QStringLiteral("qv_target_period"))->segment(int(keys.indexOf(period)))->click();
}

} // namespace

// Each test opens the form with open(), fills it through its accessors and clicks a real button.
// What happened is then read from three places: m_outcome, which finishes when the sheet closes,
// the requests the server has recorded, and the error label or message on screen. A refused form
// is therefore recognised by an unfinished outcome together with the expected number of requests.
class TestTargetForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readWhole_data();
    void readWhole();
    void checkOrder_data();
    void checkOrder();
    void bodies_data();
    void bodies();
    void partsOfNewAndEdit_data();
    void partsOfNewAndEdit();
    void platformChips();
    void refusedWithoutAnId_data();
    void refusedWithoutAnId();
    void messageStaysAfterTheSheetCloses_data();
    void messageStaysAfterTheSheetCloses();
    void failedSaveKeepsTheForm();
    void removal_data();
    void removal();

    void renders_data();
    void renders();

private:
    // Opens the form over a page of the root navigator; the outcome fills in when it closes.
    TargetForm *open(const TargetFormInput &in, QSize size = {1280, 820});
    qsizetype targetRequests() const;
    const HttpRequest *lastTargetRequest() const;

    std::unique_ptr<ScreenFixture> m_env;
    QWidget *m_page = nullptr;
    std::shared_ptr<Outcome<bool>> m_outcome;
};

void TestTargetForm::init()
{
    // The clock is fixed at kNow, so the dates a new form starts with are known in advance: 3 May
    // 2024 by Indian time.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .user = {{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}}});
    m_page = new QWidget;
    new QVBoxLayout(m_page);
    m_env->nav->push(m_page);
}

// Several tests end with the form still open and its task waiting. The navigator is closed first,
// while the context and the outcome still exist, and the fixture goes last.
void TestTargetForm::cleanup()
{
    m_env->closeNavigator();
    m_outcome.reset();
    m_env.reset();
}

// Starts the form without waiting for its answer and returns once the widget can be found. The
// outcome is kept in m_outcome, so a test has one form open at a time.
TargetForm *TestTargetForm::open(const TargetFormInput &in, QSize size)
{
    m_env->nav->resize(size);
    m_env->nav->show();
    m_outcome = launch(showTargetForm(m_page, *m_env->ctx, in));
    TargetForm *form = nullptr;
    // QTRY_VERIFY leaves the enclosing function with a plain return, which does not compile in one
    // that returns a pointer. The lambda gives it a void function to leave.
    [&] { QTRY_VERIFY((form = m_env->nav->findChild<TargetForm *>()) != nullptr); }();
    return form;
}

// Returns null when no such request was made. The pointer leads into the server's own list, so it
// has to be read before that list changes.
const HttpRequest *TestTargetForm::lastTargetRequest() const
{
    const HttpRequest *last = nullptr;
    for (const HttpRequest &r : m_env->server.requests())
        if (r.path.startsWith("/admin/targets"))
            last = &r;
    return last;
}

// Counts by the start of the path, so creating, editing and removing all add to it: both
// /admin/targets and /admin/targets/17 count, while other traffic of the fixture does not. Each
// comparison adds 0 or 1.
qsizetype TestTargetForm::targetRequests() const
{
    qsizetype n = 0;
    for (const HttpRequest &r : m_env->server.requests())
        n += r.path.startsWith("/admin/targets");
    return n;
}

// ---- whole numbers ----

void TestTargetForm::readWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value"); // -1 stands for no number
    QTest::addColumn<bool>("reads");
    QTest::newRow("plain") << "20000" << qint64(20000) << true;
    QTest::newRow("commas") << "20,000" << qint64(20000) << true;
    // Commas are dropped wherever they stand and no grouping is checked, so 1,20,000 reads as
    // 120000.
    QTest::newRow("Indian grouping") << "1,20,000" << qint64(120000) << true;
    QTest::newRow("space") << "20 000" << qint64(20000) << true;
    QTest::newRow("no-break space") << QStringLiteral("20\u00A0000") << qint64(20000) << true;
    // Blanks are dropped inside the number as well as around it, tabs and line breaks included.
    QTest::newRow("tab, newline, blanks around") << " \t20\n000 " << qint64(20000) << true;
    QTest::newRow("sign") << "-5" << qint64(-5) << true;
    QTest::newRow("plus sign") << "+7" << qint64(7) << true;
    QTest::newRow("zero") << "0" << qint64(0) << true;
    // The largest signed 64-bit number is still read; one more, in the next row, overflows and has
    // to give no number instead of a wrapped or clipped one.
    QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max() << true;
    QTest::newRow("overflowing") << "9223372036854775808" << qint64(-1) << false;
    // Without its commas this has 20 digits, one more than the largest 64-bit number.
    QTest::newRow("far beyond") << "99,999,999,999,999,999,999" << qint64(-1) << false;
    QTest::newRow("decimal") << "1.5" << qint64(-1) << false;
    QTest::newRow("suffix") << "12k" << qint64(-1) << false;
    QTest::newRow("sign alone") << "-" << qint64(-1) << false;
    // A sign counts only in front of the digits.
    QTest::newRow("sign inside") << "1-2" << qint64(-1) << false;
    QTest::newRow("empty") << "" << qint64(-1) << false;
    // Nothing is left once the separators are gone, which is no number and not zero.
    QTest::newRow("only separators") << " , " << qint64(-1) << false;
    // Devanagari one and two. Only the digits 0 to 9 are read.
    QTest::newRow("other digits") << QStringLiteral("\u0967\u0968") << qint64(-1) << false;
}

void TestTargetForm::readWhole()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(bool, reads);
    const std::optional<qint64> got = TargetForm::readWhole(text);
    QCOMPARE(got.has_value(), reads);
    // The -1 in the failing rows is a filler and is not compared, so it cannot be confused with a
    // negative number that was really read.
    if (reads)
        QCOMPARE(*got, value);
}

// ---- checks ----

void TestTargetForm::checkOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("goal");
    QTest::addColumn<QString>("audience");
    QTest::addColumn<int>("toMinusFrom"); // custom timeline when not 99
    QTest::addColumn<QString>("error");   // empty: accepted and sent

    // Rows like this break several rules at once, and the message shows which check comes first.
    // Here the text is blank, no department is chosen and the end lies a day before the start, yet
    // only the text is complained about.
    QTest::newRow("blank work text first") << "work" << "   " << "" << "" << "" << "departments" << -1 << "Write the target";
    // A kind the form does not know is handled as work, so it asks for the text and not for a
    // platform.
    QTest::newRow("unknown kind is a work target") << "plan" << "" << "" << "" << "" << "all" << 99 << "Write the target";
    // A platform made of blanks counts as missing, and it is reported before the bad numbers, the
    // empty audience and the dates.
    QTest::newRow("platform before numbers") << "reach" << "" << "  " << "x" << "0" << "departments" << -1
                                             << "Choose or type the platform";
    QTest::newRow("current not a number") << "reach" << "" << "Instagram" << "12k" << "20000" << "departments" << -1
                                          << "Enter the current and target reach as numbers";
    // The goal has to be at least 1: zero gets the same message as text that is no number, and a
    // later row shows 1 being accepted.
    QTest::newRow("target reach 0") << "reach" << "" << "Instagram" << "100" << "0" << "all" << 99
                                    << "Enter the current and target reach as numbers";
    QTest::newRow("target reach empty") << "reach" << "" << "Instagram" << "100" << "" << "all" << 99
                                        << "Enter the current and target reach as numbers";
    QTest::newRow("audience before dates") << "work" << "Post" << "" << "" << "" << "departments" << -1
                                           << "Choose who it is for";
    QTest::newRow("end before start") << "work" << "Post" << "" << "" << "" << "all" << -1
                                      << "The end date cannot be before the start date";
    // A timeline may start and end on the same day; only an end before the start is refused.
    QTest::newRow("one-day custom timeline") << "work" << "Post" << "" << "" << "" << "all" << 0 << "";
    // The current reach has no lower limit here: -5 is accepted, as is 0 in the next row.
    QTest::newRow("negative current, target 1") << "reach" << "" << "Instagram" << "-5" << "1" << "all" << 99 << "";
    QTest::newRow("current 0") << "reach" << "" << "Instagram" << "0" << "20 000" << "all" << 99 << "";
}

void TestTargetForm::checkOrder()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, platform);
    QFETCH(QString, current);
    QFETCH(QString, goal);
    QFETCH(QString, audience);
    QFETCH(int, toMinusFrom);
    QFETCH(QString, error);
    m_env->server.on("POST", "/admin/targets", TestReply::ok({{"target", {{"id", 30}}}}));
    TargetForm *form = open(input(kind.toLatin1().constData()));
    // The form is asked which sort it is, not the kind in the row, so the unknown kind "plan" is
    // filled in as work.
    if (form->isReach()) {
        form->platformField()->setText(platform);
        form->currentField()->setText(current);
        form->goalField()->setText(goal);
    } else {
        form->titleField()->setText(title);
    }
    // A new form starts on "all". Switching to another kind without picking anybody leaves the
    // audience empty, which is what the audience check has to catch.
    if (audience != QLatin1String("all"))
        clickKind(form, audience);
    // The value 99 leaves the timeline alone. Otherwise the start is 10 May and the end is counted
    // from it, so -1 gives 9 May and 0 gives 10 May.
    if (toMinusFrom != 99) {
        clickPeriod(form, QStringLiteral("custom"));
        form->setDay(TargetForm::Slot::from, QDate(2024, 5, 10));
        form->setDay(TargetForm::Slot::to, QDate(2024, 5, 10).addDays(toMinusFrom));
    }
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    if (error.isEmpty()) {
        QTRY_COMPARE(targetRequests(), 1);
        QTRY_VERIFY(m_outcome->finished);
        QCOMPARE(m_outcome->value, std::optional<bool>(true));
        // Counted again after the sheet has closed, so that a second request sent on the way out
        // would be noticed.
        QCOMPARE(targetRequests(), 1);
        return;
    }
    QTRY_COMPARE(form->errorLabel()->text(), error);
    QVERIFY(form->errorLabel()->isVisibleTo(form));
    QCOMPARE(form->error(), std::optional<QString>(error));
    // A refusal keeps the sheet open and sends nothing.
    QVERIFY(!m_outcome->finished);
    QCOMPARE(targetRequests(), 0);
}

// ---- bodies ----

void TestTargetForm::bodies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target"); // empty: a new target
    // Left empty for edits, where the test does not touch the timeline and the stored one has to
    // come back unchanged.
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    // The exact text of the body, compared as a string, so the order of the keys and the type of
    // each value count too.
    QTest::addColumn<QString>("body");

    // The form's own dates: the day chosen 7 May, the custom ones untouched (today, 3 May).
    QTest::newRow("new work, week") << "work" << "" << "week" << false << QByteArray("POST") << QByteArray("/admin/targets")
        << R"({"kind":"work","title":"Post 5 reels","details":"","period":"week","date":"2024-05-07","start_date":"2024-05-03","end_date":"2024-05-03","audience":"all","values":[]})";
    QTest::newRow("new work, day") << "work" << "" << "day" << false << QByteArray("POST") << QByteArray("/admin/targets")
        << R"({"kind":"work","title":"Post 5 reels","details":"","period":"day","date":"2024-05-07","start_date":"2024-05-03","end_date":"2024-05-03","audience":"all","values":[]})";
    // A reach body has platform and numbers where a work body has title and details. Neither has a
    // notify key when the target is new.
    QTest::newRow("new reach, month") << "reach" << "" << "month" << false << QByteArray("POST") << QByteArray("/admin/targets")
        << R"({"kind":"reach","platform":"YouTube","current_reach":12400,"target_reach":20000,"period":"month","date":"2024-05-07","start_date":"2024-05-03","end_date":"2024-05-03","audience":"all","values":[]})";
    // With a custom timeline the chosen day goes into end_date. The start and the single date stay
    // on today, 3 May, and both are still sent.
    QTest::newRow("new reach, dates") << "reach" << "" << "custom" << false << QByteArray("POST") << QByteArray("/admin/targets")
        << R"({"kind":"reach","platform":"YouTube","current_reach":12400,"target_reach":20000,"period":"custom","date":"2024-05-03","start_date":"2024-05-03","end_date":"2024-05-07","audience":"all","values":[]})";
    // Saving without touching anything has to give back what was stored. The single date is filled
    // from the stored start, 20 April, and the numeric ids 2 and 3 leave as strings.
    QTest::newRow("edit reach as stored, told") << "reach" << kReachTarget << "" << true << QByteArray("PUT")
        << QByteArray("/admin/targets/17")
        << R"({"kind":"reach","platform":"Instagram","current_reach":12400,"target_reach":20000,"period":"custom","date":"2024-04-20","start_date":"2024-04-20","end_date":"2024-06-10","audience":"people","values":["2","3"],"notify":true})";
    QTest::newRow("edit work as stored, not told") << "work" << kWorkTarget << "" << false << QByteArray("PUT")
        << QByteArray("/admin/targets/9")
        << R"({"kind":"work","title":"Two reels a week","details":"Short ones","period":"week","date":"2024-04-29","start_date":"2024-04-29","end_date":"2024-05-05","audience":"departments","values":["Marketing"],"notify":false})";
}

void TestTargetForm::bodies()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, period);
    QFETCH(bool, notify);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QString, body);
    m_env->server.on(method, path, TestReply::ok());
    TargetForm *form = open(input(kind.toLatin1().constData(), target.isEmpty() ? JsonValue() : parsed(target.toUtf8())));
    if (target.isEmpty()) {
        if (form->isReach()) {
            // The blanks are there on purpose: the body has to carry "YouTube" without them, and
            // "12,400" and "20 000" as the numbers 12400 and 20000.
            form->platformField()->setText(QStringLiteral("  YouTube "));
            form->currentField()->setText(QStringLiteral("12,400"));
            form->goalField()->setText(QStringLiteral("20 000"));
        } else {
            form->titleField()->setText(QStringLiteral("  Post 5 reels "));
            // Details made of blanks have to be sent as an empty string.
            form->detailsField()->setText(QStringLiteral("   "));
        }
        clickPeriod(form, period);
        // A custom timeline has two dates, and only its end is moved here; the other periods have
        // the single date.
        form->setDay(period == QLatin1String("custom") ? TargetForm::Slot::to : TargetForm::Slot::date, QDate(2024, 5, 7));
    }
    if (notify)
        form->notifyBox()->setChecked(true);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(targetRequests(), 1);
    const HttpRequest &sent = *lastTargetRequest();
    QCOMPARE(sent.method, method);
    QCOMPARE(sent.path, path);
    // Compared as text and not as parsed JSON, so a number sent as a string, or a key left over,
    // fails the row.
    QCOMPARE(QString::fromUtf8(sent.body), body);
    QTRY_VERIFY(m_outcome->finished);
    QCOMPARE(m_outcome->value, std::optional<bool>(true));
}

// ---- what new and edit show ----

void TestTargetForm::partsOfNewAndEdit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QStringList>("dates");
    // The form has to take today from Indian time. At 19:00 UTC on 2 May it is 00:30 on Friday 3
    // May there, so a date taken in UTC would show Thursday 2 May.
    QTest::newRow("new work") << "work" << "" << "Set target" << QStringList{"Week of: Fri, 3 May"};
    QTest::newRow("edit work") << "work" << kWorkTarget << "Save" << QStringList{"Week of: Mon, 29 Apr"};
    // A custom timeline shows two date buttons, start before end, where the other periods show
    // one.
    QTest::newRow("edit reach") << "reach" << kReachTarget << "Save" << QStringList{"From: Sat, 20 Apr", "To: Mon, 10 Jun"};
    // Text that is no date and a null both fall back to today instead of leaving a button empty.
    QTest::newRow("edit, unreadable dates read as today") << "work"
        << R"({"id":5,"title":"x","period":"month","start_date":"soon","end_date":null})" << "Save"
        << QStringList{"Month of: Fri, 3 May"};
}

void TestTargetForm::partsOfNewAndEdit()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, save);
    QFETCH(QStringList, dates);
    TargetForm *form = open(input(kind.toLatin1().constData(), target.isEmpty() ? JsonValue() : parsed(target.toUtf8())));
    const bool editing = !target.isEmpty();
    QCOMPARE(form->saveButton()->text(), save);
    // Telling people and removing make sense only for a target that exists, so for a new one both
    // accessors return null.
    QCOMPARE(form->notifyBox() != nullptr, editing);
    QCOMPARE(form->removeButton() != nullptr, editing);
    if (editing) {
        QCOMPARE(form->notifyBox()->text(), QStringLiteral("Tell them about this change"));
        // Telling people about a change has to be chosen each time; the box starts unticked.
        QVERIFY(!form->notifyBox()->isChecked());
        QCOMPARE(form->removeButton()->text(), QStringLiteral("Remove target"));
    }
    QStringList shown;
    // The accessible name carries both the label and the date, so one string checks what a button
    // is for and what it is set to.
    for (QPushButton *b : form->dateButtons())
        shown << b->accessibleName();
    QCOMPARE(shown, dates);
    QVERIFY(!form->errorLabel()->isVisibleTo(form));
}

void TestTargetForm::platformChips()
{
    TargetForm *form = open(input("reach"));
    // Reads the chips afresh at each call, so the same helper can be used after every change of
    // the field.
    const auto chosen = [form] {
        QStringList out;
        for (QAbstractButton *chip : form->platformChips())
            if (chip->isChecked())
                out << chip->text();
        return out;
    };
    QCOMPARE(chosen(), QStringList());
    // Typing in the field has to mark the matching chip, with the blanks around the name ignored.
    QTest::keyClicks(form->platformField()->edit(), QStringLiteral(" YouTube "));
    QCOMPARE(chosen(), QStringList{"YouTube"});
    // The other direction: a tap on a chip overwrites what was typed, and the chip for YouTube is
    // released.
    form->platformChips().at(0)->click();
    QCOMPARE(form->platformField()->text(), QStringLiteral("Instagram"));
    QCOMPARE(chosen(), QStringList{"Instagram"});
    // Tapping the chosen one keeps it chosen.
    form->platformChips().at(0)->click();
    // An ordinary checkable button would be switched off by a second click; these have to follow
    // the text of the field, which still says Instagram.
    QCOMPARE(chosen(), QStringList{"Instagram"});
}

// ---- no id ----

void TestTargetForm::refusedWithoutAnId_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("removing");
    // The id is missing, zero, text or null. Each of the four is tried with saving and with
    // removing, which makes eight rows.
    for (const char *t : {R"({"kind":"work","title":"Post","period":"week"})", R"({"id":0,"title":"Post","period":"week"})",
                          R"({"id":"x","title":"Post","period":"week"})", R"({"id":null,"title":"Post","period":"week"})"}) {
        QTest::addRow("save %s", t) << QString::fromLatin1(t) << false;
        QTest::addRow("remove %s", t) << QString::fromLatin1(t) << true;
    }
}

void TestTargetForm::refusedWithoutAnId()
{
    QFETCH(QString, target);
    QFETCH(bool, removing);
    // Requests for id 0 would be answered with success, so if the form sent one the sheet could
    // close and the test would see it. The refusal therefore has to come from the form itself and
    // not from the server.
    m_env->server.on("PUT", "/admin/targets/0", TestReply::ok());
    m_env->server.on("DELETE", "/admin/targets/0", TestReply::ok());
    TargetForm *form = open(input("work", parsed(target.toUtf8())));
    // The two buttons have different types, and the conditional needs a common one, hence the cast
    // to QWidget.
    QTest::mouseClick(removing ? static_cast<QWidget *>(form->removeButton()) : form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(form->error().has_value());
    QVERIFY(form->errorLabel()->isVisibleTo(form));
    // Removal has to be refused before the question is asked, not after the user has agreed to it.
    QVERIFY(!m_env->nav->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok")));
    QVERIFY(!m_outcome->finished);
    QCOMPARE(targetRequests(), 0);
}

// ---- outcome ----

void TestTargetForm::messageStaysAfterTheSheetCloses_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("message");
    // The text depends on whether the target is new. Both windows have to show the same message,
    // as the sheet may be laid out differently in each.
    QTest::newRow("new, large window") << "" << QSize(1280, 820) << "Target set. Everyone it is for has been told.";
    QTest::newRow("new, small window") << "" << QSize(420, 800) << "Target set. Everyone it is for has been told.";
    QTest::newRow("edit, large window") << kWorkTarget << QSize(1280, 820) << "Target saved";
    QTest::newRow("edit, small window") << kWorkTarget << QSize(420, 800) << "Target saved";
}

void TestTargetForm::messageStaysAfterTheSheetCloses()
{
    QFETCH(QString, target);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    m_env->server.on("POST", "/admin/targets", TestReply::ok({{"target", {{"id", 30}}}}));
    m_env->server.on("PUT", "/admin/targets/9", TestReply::ok({{"target", {{"id", 9}}}}));
    TargetForm *form = open(input("work", target.isEmpty() ? JsonValue() : parsed(target.toUtf8())), size);
    form->titleField()->setText(QStringLiteral("Post 5 reels"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(m_outcome->finished);
    QCOMPARE(m_outcome->value, std::optional<bool>(true));
    // Lets the closed sheet be deleted. Until then findChild() could still find the form, and the
    // message has to be judged once the sheet is really gone.
    drainDeferredWork();
    QVERIFY(!m_env->nav->findChild<TargetForm *>());
    // The message belongs to the navigator and not to the sheet, which is why it is still there
    // after the sheet has closed.
    MessageHost *host = MessageHost::find(m_env->nav);
    QCOMPARE(host->text(), message);
    QVERIFY(host->bar() && host->bar()->isVisible());
    QVERIFY(!host->isError());
}

// A save that the server turns down has to leave the user's work in place: the sheet stays open,
// the typed goal is kept, and the server's own words appear in the form.
void TestTargetForm::failedSaveKeepsTheForm()
{
    m_env->server.on("PUT", "/admin/targets/17", TestReply::fail(422, "invalid_input", "Reach numbers look wrong."));
    TargetForm *form = open(input("reach", parsed(kReachTarget)));
    form->goalField()->setText(QStringLiteral("25,000"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(form->errorLabel()->text(), QStringLiteral("Reach numbers look wrong."));
    // The button may be released a little after the error appears, so this is polled. A button
    // that stayed busy would keep the user from trying again.
    QTRY_VERIFY(!form->saveButton()->isBusy());
    QCOMPARE(form->goalField()->text(), QStringLiteral("25,000"));
    QVERIFY(!m_outcome->finished);
    // The failure is told inside the form only; the navigator's message stays empty.
    QVERIFY(MessageHost::find(m_env->nav)->text().isEmpty());
}

void TestTargetForm::removal_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("reply"); // "ok", "null" or "fail"
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closed");
    QTest::newRow("confirmed") << true << "ok" << "Target removed" << true;
    QTest::newRow("cancelled") << false << "ok" << "" << false;
    // Unlike a failed save, a failed removal is told through the navigator's message, and the
    // sheet stays open.
    QTest::newRow("refused") << true << "fail" << "That target no longer exists." << false;
    // A successful reply whose data is null still gives the success text, but the sheet stays open
    // and the outcome unfinished.
    QTest::newRow("reply without data") << true << "null" << "Target removed" << false;
}

void TestTargetForm::removal()
{
    QFETCH(bool, confirm);
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(bool, closed);
    m_env->server.on("DELETE", "/admin/targets/17",
                     reply == QLatin1String("fail")   ? TestReply::fail(404, "not_found", "That target no longer exists.")
                     : reply == QLatin1String("null") ? TestReply::json(200, {{"ok", true}, {"data", nullptr}})
                                                      : TestReply::ok({{"removed", true}}));
    TargetForm *form = open(input("reach", parsed(kReachTarget)));
    QTest::mouseClick(form->removeButton(), Qt::LeftButton);
    QPushButton *ok = nullptr;
    // Removing asks first, so no request is expected until this button has been clicked.
    QTRY_VERIFY((ok = m_env->nav->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok"))) != nullptr);
    QCOMPARE(ok->text(), QStringLiteral("Remove"));
    if (confirm) {
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(targetRequests(), 1);
        QCOMPARE(lastTargetRequest()->method, QByteArray("DELETE"));
    } else {
        QTest::mouseClick(m_env->nav->findChild<QPushButton *>(QStringLiteral("qv_confirm_cancel")), Qt::LeftButton);
    }
    MessageHost *host = MessageHost::find(m_env->nav);
    // For the cancelled row the expected text is empty, which holds from the start, so the checks
    // that matter there are the open sheet and the count of zero below.
    QTRY_COMPARE(host->text(), message);
    if (closed) {
        QTRY_VERIFY(m_outcome->finished);
        QCOMPARE(m_outcome->value, std::optional<bool>(true));
    } else {
        QVERIFY(!m_outcome->finished);
        // One request after agreeing, even when the reply was a refusal, and none after
        // cancelling.
        QCOMPARE(targetRequests(), confirm ? 1 : 0);
    }
}

// ---- pictures ----

void TestTargetForm::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    const QList<std::pair<const char *, QString>> forms = {{"work", QString()}, {"work", QString::fromLatin1(kWorkTarget)},
                                                           {"reach", QString()}, {"reach", QString::fromLatin1(kReachTarget)}};
    // Four forms in two window sizes and two themes give sixteen pictures.
    for (const auto &[kind, target] : forms)
        for (const auto &[name, size] : {std::pair{"wide", QSize(1280, 820)}, std::pair{"narrow", QSize(420, 800)}})
            for (bool dark : {false, true})
                QTest::addRow("%s %s %s %s", kind, target.isEmpty() ? "new" : "edit", name, dark ? "dark" : "light")
                    << size << dark << QString::fromLatin1(kind) << target;
}

void TestTargetForm::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    // Has to come before the form is opened, so that it is built in the colours of the picture.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    TargetFormInput in = input(kind.toLatin1().constData(), target.isEmpty() ? JsonValue() : parsed(target.toUtf8()));
    // input() gives work and reach the same title, so the pictures replace it with one that names
    // the kind.
    in.title = target.isEmpty() ? (kind == QLatin1String("reach") ? QStringLiteral("New reach target") : QStringLiteral("New work target"))
                                : (kind == QLatin1String("reach") ? QStringLiteral("Update reach target") : QStringLiteral("Update work target"));
    TargetForm *form = open(in, size);
    // Handles the events still waiting, such as layout and painting, before the picture is taken.
    QCoreApplication::processEvents();
    QVERIFY(form->isVisible());
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(),
                          QStringLiteral("target-form-%1-%2").arg(kind, target.isEmpty() ? QStringLiteral("new") : QStringLiteral("edit")),
                          size, dark));
}

QTEST_MAIN(TestTargetForm)
#include "test_target_form.moc"
