// The administrators' requests page against the test server: what the leave, correction and
// deletion cards say, the decision sent (its path and note) and the reload after it, the
// rejection dialog's way out, a tab's late reply, one's own account, and pictures of the
// stand-in's demo company.
#include "core/admin_requests.h"
#include "core/clock.h"
#include "core/json.h"
#include "screens/admin/admin_requests_screen.h"
#include "support/drain.h"
#include "support/demo_standin.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "widgets/cards.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/pills.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// 11:30 on Tuesday 15 December 2026 in India.
const QDateTime kNow(QDate(2026, 12, 15), QTime(6, 0), Qt::UTC);

// Parses a JSON literal from a test row or constant, so expected values and server replies go
// through the same parser as request bodies.
JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

QString labelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// A pending leave with a numeric id. The decide paths in the tests contain this 12, so the id and
// those paths have to change together.
const char *kLeave = R"({"id":12,"employee_name":"Vikram Nair","status":"pending","from_date":"2027-01-04","to_date":"2027-01-04",
                         "days":1,"leave_type":"casual","reason":"A wedding.","decision_note":null})";
// A pending correction with a text id, which goes into the path as it stands. It has no
// decision_note member at all, and both null times matter: the current one shows as "-", the
// requested one as "keep".
const char *kCorrection = R"({"id":"A7","employee_name":"Meera Iyer","status":"pending","work_date":"2026-12-14",
                              "current_check_in":"2026-12-14T09:05:00+05:30","current_check_out":null,
                              "check_in":"09:30","check_out":null,"reason":"The app did not open."})";

} // namespace

// Each data row runs against its own fixture, with its own server, session and navigator. A test
// first scripts the server's replies, then calls openScreen(), because the page asks for the leave
// list as soon as it opens. From there it drives the widgets by object name and checks both what
// they show and which requests the server recorded.
class TestAdminRequests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decision_data();
    void decision();
    void closedRejectDialogSendsNothing_data();
    void closedRejectDialogSendsNothing();
    void refusedDecisionStillReloads();

    void requestedTime_data();
    void requestedTime();
    void leaveCard_data();
    void leaveCard();
    void correctionCard();
    void emptyLists_data();
    void emptyLists();
    void lateReplyOfAnEarlierTab();

    void deletionCard_data();
    void deletionCard();
    void deletionTarget_data();
    void deletionTarget();

    void renders_data();
    void renders();

private:
    AdminRequestsScreen *openScreen(QSize size = {1280, 820});
    // Null until the loader has something to show, so tests wait on it with QTRY. Ask for it again
    // after a reload or a tab change instead of keeping the pointer.
    QWidget *content(AdminRequestsScreen *screen) const { return screen->loader() ? screen->loader()->content() : nullptr; }
    QList<AppCard *> cards(AdminRequestsScreen *screen, const char *name) const;
    Overlay *overlay() const;
    QString message() const { return MessageHost::find(m_env->nav)->text(); }
    JsonValue sentTo(const QByteArray &path) const;

    // Made in init() and destroyed in cleanup(), so request counts start from zero in every row
    // and no widget pointer may outlive a row.
    std::unique_ptr<ScreenFixture> m_env;
};

void TestAdminRequests::init()
{
    // The fixed clock keeps dates in the cards independent of the day the test runs. A message
    // time of 60 s is far longer than the default 5 s a QTRY macro waits, so a message is still
    // there when it is compared.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .messageTime = 60s});
}

void TestAdminRequests::cleanup()
{
    m_env.reset();
}

// Signs in before building the screen. The administrator's id 1 matters to deletionTarget(), which
// expects the delete button to be disabled for that same id. The screen is handed to the
// navigator, and no test deletes it.
AdminRequestsScreen *TestAdminRequests::openScreen(QSize size)
{
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    auto *screen = new AdminRequestsScreen(*m_env->ctx);
    m_env->nav->push(screen);
    // Sized before it is shown, so the first layout is already the one wanted; renders() passes
    // its own sizes through here.
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// Searches only the content shown now. While a list is loading or another kind of card is on show
// the result is empty, which lets QTRY_COMPARE on the size serve as the wait for a load.
QList<AppCard *> TestAdminRequests::cards(AdminRequestsScreen *screen, const char *name) const
{
    QWidget *shown = content(screen);
    return shown ? shown->findChildren<AppCard *>(QString::fromLatin1(name)) : QList<AppCard *>();
}

// Returns the first overlay under the navigator that is not closed. A closed one can still be
// found as a child object, so testing for mere existence would report a dialog that has already
// gone.
Overlay *TestAdminRequests::overlay() const
{
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            return o;
    return nullptr;
}

// The parsed body of the first POST to exactly this path, or a default JsonValue if there was
// none. Callers check that the count is 1 first, so "first" is also the only one.
JsonValue TestAdminRequests::sentTo(const QByteArray &path) const
{
    for (const HttpRequest &r : m_env->server.requests())
        if (r.method == "POST" && r.path == path)
            return parsed(r.body);
    return JsonValue();
}

// ---- deciding ----

void TestAdminRequests::decision_data()
{
    // The rows below fill these columns in this order, and decision() fetches them by name.
    // "typed" is used only by the rejecting rows.
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("approve");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("said");

    // Approving sends a null note, while rejecting with an empty field sends "". The two rows keep
    // those apart.
    QTest::newRow("approve a leave: no question, note null") << "leaves" << kLeave << true << "" << "/admin/leaves/12/decide"
        << R"({"approve":true,"note":null})" << "Approved. The employee has been notified.";
    QTest::newRow("reject a leave with nothing typed: the empty note") << "leaves" << kLeave << false << "" << "/admin/leaves/12/decide"
        << R"({"approve":false,"note":""})" << "Rejected. The employee has been notified.";
    // Two blanks on each side of the text must reach the body unchanged: the note is not trimmed
    // before it is sent.
    QTest::newRow("reject a correction: the note as typed, blanks kept") << "corrections" << kCorrection << false << "  Ask first  "
        << "/admin/corrections/A7/decide" << R"({"approve":false,"note":"  Ask first  "})" << "Rejected. The employee has been notified.";
    QTest::newRow("approve a correction with a text id") << "corrections" << kCorrection << true << "" << "/admin/corrections/A7/decide"
        << R"({"approve":true,"note":null})" << "Approved. The employee has been notified.";
}

// Runs one decision from the card to the reload: load the list, press the button, answer the
// dialog if rejecting, then check the request, the message and the second load.
void TestAdminRequests::decision()
{
    QFETCH(QString, tab);
    QFETCH(QString, request);
    QFETCH(bool, approve);
    QFETCH(QString, typed);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, said);
    // For these two tabs the tab's name is also the last part of the list's path, so "leaves"
    // gives /admin/leaves.
    const QByteArray list = "/admin/" + tab.toLatin1();
    JsonValue rows = JsonValue::array();
    rows.push_back(json(request));
    // This same list answers the reload too, so the card stays pending after the decision. The
    // reload is therefore proved by counting GETs and not by what the card shows.
    m_env->server.on("GET", list, TestReply::ok(rows));
    m_env->server.on("POST", path.toLatin1(), TestReply::ok(nullptr));
    AdminRequestsScreen *screen = openScreen();
    screen->selectTab(tab);
    QTRY_COMPARE(cards(screen, tab == QLatin1String("leaves") ? "qv_leave_request_card" : "qv_correction_request_card").size(), 1);
    // Taken after the card is there and before the click, so the last check counts only the load
    // the decision caused.
    const qsizetype loads = m_env->count("GET", list);

    auto *button = content(screen)->findChild<BusyButton *>(approve ? "qv_request_approve" : "qv_request_reject");
    button->click();
    if (!approve) {
        QTRY_VERIFY(overlay());
        auto *field = overlay()->findChild<FormField *>(QStringLiteral("qv_ask_field"));
        QCOMPARE(field->label()->text(), QStringLiteral("Note for the employee (optional)"));
        QCOMPARE(field->edit()->maxLength(), 255);
        QStringList texts;
        // The dialog's texts are gathered before anything is typed, because the counter reads
        // 0/255 only while the field is empty.
        for (const QLabel *l : overlay()->findChildren<QLabel *>())
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Reject this request?")) && texts.contains(QStringLiteral("0/255")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        // An empty "typed" presses no keys, so the field is confirmed untouched and the note
        // becomes "".
        QTest::keyClicks(field->edit(), typed);
        auto *ok = overlay()->findChild<QPushButton *>(QStringLiteral("qv_ask_ok"));
        QCOMPARE(ok->text(), QStringLiteral("Reject"));
        ok->click();
    } else {
        // Checked straight after the click, without waiting: approving opens no question.
        QVERIFY(!overlay());
    }
    QTRY_COMPARE(m_env->count("POST", path.toLatin1()), 1);
    // Both sides are parsed, so spacing in the body does not matter, but null and "" still differ.
    QCOMPARE(sentTo(path.toLatin1()), json(body));
    QTRY_COMPARE(message(), said);
    QTRY_COMPARE(m_env->count("GET", list), loads + 1);
}

void TestAdminRequests::closedRejectDialogSendsNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("outside") << "outside";
}

// Whichever way the dialog is left, the typed note is dropped, the button becomes usable again,
// and there is no request, reload or message.
void TestAdminRequests::closedRejectDialogSendsNothing()
{
    QFETCH(QString, how);
    JsonValue rows = JsonValue::array();
    rows.push_back(json(kLeave));
    m_env->server.on("GET", "/admin/leaves", TestReply::ok(rows));
    AdminRequestsScreen *screen = openScreen();
    QTRY_COMPARE(cards(screen, "qv_leave_request_card").size(), 1);
    auto *reject = content(screen)->findChild<BusyButton *>("qv_request_reject");
    reject->click();
    QTRY_VERIFY(overlay());
    auto *field = overlay()->findChild<FormField *>(QStringLiteral("qv_ask_field"));
    // Something is typed first, so that leaving the dialog is shown to discard a real note and not
    // just an empty field.
    QTest::keyClicks(field->edit(), QStringLiteral("Not now"));
    // The last case clicks the overlay itself 5 pixels in from its top left corner, which lies
    // outside the dialog's box.
    if (how == QLatin1String("cancel"))
        overlay()->findChild<QPushButton *>(QStringLiteral("qv_ask_cancel"))->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(field->edit(), Qt::Key_Escape);
    else
        QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!overlay());
    // The counts below prove something only once the button has finished its work. Without this
    // wait a request sent slightly later would be missed.
    QTRY_VERIFY(!reject->isBusy());
    QCOMPARE(m_env->count("POST", "/admin/leaves/12/decide"), 0);
    // The one GET is the page's first load; a cancelled rejection does not reload the list.
    QCOMPARE(m_env->count("GET", "/admin/leaves"), 1);
    QVERIFY(!MessageHost::find(m_env->nav)->bar());
}

// The service's refusal is shown and the list is asked for again; the button stays busy
// until that reload has answered.
void TestAdminRequests::refusedDecisionStillReloads()
{
    JsonValue rows = JsonValue::array();
    rows.push_back(json(kLeave));
    // Holding the responders keeps the list requests unanswered until the test replies. That makes
    // the time between the refusal and the end of the reload long enough to look at.
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/admin/leaves", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    m_env->server.on("POST", "/admin/leaves/12/decide", TestReply::fail(409, "not_pending", "This request was already decided."));
    AdminRequestsScreen *screen = openScreen();
    QTRY_COMPARE(held.size(), 1);
    held.at(0)->respond(200, TestReply::ok(rows).body);
    QTRY_COMPARE(cards(screen, "qv_leave_request_card").size(), 1);
    auto *approve = content(screen)->findChild<BusyButton *>("qv_request_approve");
    auto *reject = content(screen)->findChild<BusyButton *>("qv_request_reject");
    approve->click();
    // The message appears while the reload is still unanswered, so it does not depend on the list
    // coming back.
    QTRY_COMPARE(message(), QStringLiteral("This request was already decided."));
    QVERIFY(MessageHost::find(m_env->nav)->isError());
    // Two held requests now: the answered first load and the reload that follows the refusal.
    QTRY_COMPARE(held.size(), 2);
    QVERIFY(approve->isBusy());
    // While one decision is under way the card's other button is disabled, so the same request
    // cannot be approved and rejected at once.
    QVERIFY(!reject->isEnabled());
    // The reload reports that the request was decided meanwhile. After this reply the content is
    // looked up afresh, and the two button pointers above are not used again.
    JsonValue decided = json(kLeave);
    decided["status"] = "approved";
    decided["decision_note"] = "";
    JsonValue now = JsonValue::array();
    now.push_back(decided);
    held.at(1)->respond(200, TestReply::ok(now).body);
    // Looks the pill up on each try, since the reload may replace the content. An empty string
    // means no pill yet, and the QTRY below goes on waiting.
    const auto status = [&] {
        const Pill *pill = content(screen) ? content(screen)->findChild<Pill *>("qv_request_status") : nullptr;
        return pill ? pill->spec().label : QString();
    };
    QTRY_COMPARE(status(), QStringLiteral("Approved"));
    // An empty note is no note.
    QCOMPARE(labelText(content(screen), "qv_request_note"), QStringLiteral("<none>"));
    QVERIFY(!content(screen)->findChild<BusyButton *>("qv_request_approve"));
    // Still one POST: the refused decision is not sent a second time.
    QCOMPARE(m_env->count("POST", "/admin/leaves/12/decide"), 1);
}

// ---- the cards ----

void TestAdminRequests::requestedTime_data()
{
    // The value is JSON text, so a time carries its own quotes and a bare null is JSON null.
    QTest::addColumn<QString>("value"); // JSON
    QTest::addColumn<QString>("shown");
    QTest::newRow("morning") << R"("09:30")" << "9:30 AM";
    // Hours after noon lose 12 (13 becomes 1), hour 0 becomes 12 AM, and 12 itself stays 12 but is
    // PM.
    QTest::newRow("afternoon") << R"("13:05")" << "1:05 PM";
    QTest::newRow("after midnight") << R"("00:15")" << "12:15 AM";
    QTest::newRow("noon") << R"("12:00")" << "12:00 PM";
    // A null time means that end of the day is not to be changed, so the card says "keep".
    QTest::newRow("null") << "null" << "keep";
    // Text that cannot be read as hour and minutes is shown as it came, so the administrator still
    // sees what was sent.
    QTest::newRow("no colon") << R"("930")" << "930";
    QTest::newRow("no hour") << R"("x:30")" << "x:30";
    // 18 - 12 gives 6 PM, the second part gives the minutes 45, and the third part, 10, is
    // dropped.
    QTest::newRow("more parts: the minutes as given") << R"("18:45:10")" << "6:45 PM";
}

void TestAdminRequests::requestedTime()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(AdminRequests::requestedTime(json(value)), shown);
}

void TestAdminRequests::leaveCard_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<bool>("buttons");
    // Equal from and to dates give a single date with its weekday; the next row's two dates are
    // joined by "to" and carry no weekday.
    QTest::newRow("one day") << kLeave << "Mon, 4 Jan \u00B7 1 day \u00B7 casual" << "<none>" << "Pending" << true;
    QTest::newRow("two dates, decided with a note")
        << R"({"id":3,"employee_name":"Vikram Nair","status":"approved","from_date":"2027-01-05","to_date":"2027-01-06","days":2,
              "leave_type":"sick","reason":"Flu.","decision_note":"Get well soon."})"
        << "5 Jan to 6 Jan \u00B7 2 days \u00B7 sick" << "Note: Get well soon." << "Approved" << false;
    QTest::newRow("rejected with an empty note")
        << R"({"id":3,"employee_name":"Vikram Nair","status":"rejected","from_date":"2027-01-05","to_date":"2027-01-05","days":1,
              "leave_type":"sick","reason":"Flu.","decision_note":""})"
        << "Tue, 5 Jan \u00B7 1 day \u00B7 sick" << "<none>" << "Rejected" << false;
    // In the raw string \n stays two characters, which the JSON parser turns into a line break. A
    // note of only white space counts as no note.
    QTest::newRow("rejected with a blank note")
        << R"({"id":3,"employee_name":"Vikram Nair","status":"rejected","from_date":"2027-01-05","to_date":"2027-01-05","days":1,
              "leave_type":"sick","reason":"Flu.","decision_note":" \n "})"
        << "Tue, 5 Jan \u00B7 1 day \u00B7 sick" << "<none>" << "Rejected" << false;
    // An unknown status is shown as its raw text and gets no buttons, because only a pending
    // request can be decided. Zero takes the plural, "0 days".
    QTest::newRow("0 days, status unknown to the pills")
        << R"({"id":4,"employee_name":"Vikram Nair","status":"on_hold","from_date":"2027-01-05","to_date":"2027-01-05","days":0,
              "leave_type":"paid","reason":"","decision_note":null})"
        << "Tue, 5 Jan \u00B7 0 days \u00B7 paid" << "<none>" << "on_hold" << false;
}

void TestAdminRequests::leaveCard()
{
    QFETCH(QString, leave);
    QFETCH(QString, line);
    QFETCH(QString, note);
    QFETCH(QString, pill);
    QFETCH(bool, buttons);
    JsonValue rows = JsonValue::array();
    rows.push_back(json(leave));
    // The bare number must neither make a second card nor spoil the list, hence the exact size of
    // 1 below.
    rows.push_back(7); // not a request: dropped
    m_env->server.on("GET", "/admin/leaves", TestReply::ok(rows));
    AdminRequestsScreen *screen = openScreen();
    QTRY_COMPARE(cards(screen, "qv_leave_request_card").size(), 1);
    const AppCard *card = cards(screen, "qv_leave_request_card").first();
    QCOMPARE(labelText(card, "qv_request_name"), QStringLiteral("Vikram Nair"));
    QCOMPARE(labelText(card, "qv_request_line"), line);
    QCOMPARE(labelText(card, "qv_request_note"), note);
    QCOMPARE(card->findChild<Pill *>("qv_request_status")->spec().label, pill);
    // Buttons are checked for existence, not for being enabled: a decided request's card does not
    // have them at all.
    QCOMPARE(card->findChild<BusyButton *>("qv_request_approve") != nullptr, buttons);
    QCOMPARE(card->findChild<BusyButton *>("qv_request_reject") != nullptr, buttons);
}

void TestAdminRequests::correctionCard()
{
    JsonValue rows = JsonValue::array();
    rows.push_back(json(kCorrection));
    m_env->server.on("GET", "/admin/corrections", TestReply::ok(rows));
    AdminRequestsScreen *screen = openScreen();
    screen->selectTab(QStringLiteral("corrections"));
    QTRY_COMPARE(cards(screen, "qv_correction_request_card").size(), 1);
    const AppCard *card = cards(screen, "qv_correction_request_card").first();
    QCOMPARE(labelText(card, "qv_request_day"), QStringLiteral("Monday, 14 December"));
    const auto *current = card->findChild<KvRow *>("qv_request_current");
    QCOMPARE(current->nameLabel()->text(), QStringLiteral("Currently"));
    // A missing current time is "-", since nothing was recorded; in the requested row below a
    // missing time is "keep", since nothing is to change.
    QCOMPARE(current->valueLabel()->text(), QStringLiteral("9:05 AM to -"));
    const auto *asked = card->findChild<KvRow *>("qv_request_asked");
    QCOMPARE(asked->nameLabel()->text(), QStringLiteral("Requested"));
    QCOMPARE(asked->valueLabel()->text(), QStringLiteral("9:30 AM to keep"));
    QVERIFY(asked->valueLabel()->font().weight() >= QFont::Bold);
    QCOMPARE(labelText(card, "qv_request_reason"), QStringLiteral("The app did not open."));
    QCOMPARE(labelText(card, "qv_request_note"), QStringLiteral("<none>")); // no decision_note at all
}

// Replies of the wrong shape end in the same empty page as a really empty list, with no error. The
// deletions tab expects an object with "items" and has its own wording.
void TestAdminRequests::emptyLists_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString none = QStringLiteral("Nothing here yet");
    const QString fromApp = QStringLiteral("Employees send these from their app.");
    const QString noOne = QStringLiteral("No one asked to delete their account");
    const QString where = QStringLiteral("People ask from the app (More, Account) or the account deletion web page.");
    QTest::newRow("leaves: empty list") << "leaves" << "[]" << none << fromApp;
    QTest::newRow("leaves: not a list") << "leaves" << R"({"rows":[]})" << none << fromApp;
    // All three entries are dropped as not being requests, and a list with nothing left counts as
    // empty.
    QTest::newRow("corrections: only non-objects") << "corrections" << R"([1,"x",null])" << none << fromApp;
    QTest::newRow("deletions: no items") << "deletions" << R"({"items":[]})" << noOne << where;
    QTest::newRow("deletions: items not a list") << "deletions" << R"({"items":"x"})" << noOne << where;
    QTest::newRow("deletions: a bare list is no object") << "deletions" << R"([{"user_id":8}])" << noOne << where;
}

void TestAdminRequests::emptyLists()
{
    QFETCH(QString, tab);
    QFETCH(QString, reply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // The deletions tab is the one whose path does not follow from its name.
    const QByteArray path = tab == QLatin1String("deletions") ? QByteArray("/admin/deletion-requests") : "/admin/" + tab.toLatin1();
    m_env->server.on("GET", path, TestReply::ok(json(reply)));
    AdminRequestsScreen *screen = openScreen();
    screen->selectTab(tab);
    QCOMPARE(screen->tab(), tab);
    EmptyState *empty = nullptr;
    // The assignment sits inside the condition so that each retry searches the current content;
    // "empty" is set once this passes.
    QTRY_VERIFY(content(screen) && (empty = content(screen)->findChild<EmptyState *>("qv_admin_requests_empty")));
    QCOMPARE(empty->title(), title);
    QCOMPARE(empty->message(), text);
    // Choosing the leaves tab when the page already opened on it does not load twice, and an odd
    // reply is not asked for again.
    QCOMPARE(m_env->count("GET", path), 1);
}

// The leave list answers only after the corrections tab was chosen: it never shows.
void TestAdminRequests::lateReplyOfAnEarlierTab()
{
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/admin/leaves", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    JsonValue corrections = JsonValue::array();
    corrections.push_back(json(kCorrection));
    m_env->server.on("GET", "/admin/corrections", TestReply::ok(corrections));
    AdminRequestsScreen *screen = openScreen();
    QTRY_COMPARE(held.size(), 1);
    // Clicks the tab bar itself, where other tests call selectTab(), so the control's link to the
    // page is covered too.
    screen->tabs()->segment(1)->click();
    QCOMPARE(screen->tab(), QStringLiteral("corrections"));
    QTRY_COMPARE(cards(screen, "qv_correction_request_card").size(), 1);
    JsonValue leaves = JsonValue::array();
    leaves.push_back(json(kLeave));
    // Created only after the corrections have loaded, so the one reply it counts is the held leave
    // list.
    QSignalSpy arrived(m_env->ctx->api->client(), &QNetworkAccessManager::finished);
    held.at(0)->respond(200, TestReply::ok(leaves).body);
    QTRY_COMPARE(arrived.count(), 1);
    // Lets work queued by the reply run. Without it the next checks could pass merely because the
    // late list had not been handled yet.
    QCoreApplication::processEvents();
    QCOMPARE(cards(screen, "qv_leave_request_card").size(), 0);
    QCOMPARE(cards(screen, "qv_correction_request_card").size(), 1);
    QCOMPARE(m_env->count("GET", "/admin/leaves"), 1);
}

// ---- account deletions ----

void TestAdminRequests::deletionCard_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("reason");
    QTest::newRow("from the web, no reason")
        << R"({"user_id":14,"name":"Ishaan Kapoor","email":"ishaan@brindlewick.example","requested_at":"2026-12-14T10:00:00+05:30",
              "source":"web","due_by":"2027-01-13","reason":""})"
        << "Asked Mon, 14 Dec from the web page \u00B7 delete by 2027-01-13" << "<none>";
    // The date is also read when a blank separates it from the time. A reason is shown in
    // quotation marks.
    QTest::newRow("from the app, with a reason")
        << R"({"user_id":8,"name":"Ishaan Kapoor","email":"ishaan@brindlewick.example","requested_at":"2026-12-11 08:00:00",
              "source":"app","due_by":"2027-01-10","reason":"Moving abroad."})"
        << "Asked Fri, 11 Dec from the app \u00B7 delete by 2027-01-10" << "\"Moving abroad.\"";
    // "2026-12" is too short to hold a day, so the date becomes "-". due_by is printed as it came,
    // even "soon", and an absent reason is treated like an empty one.
    QTest::newRow("short date, another source counts as the app")
        << R"({"user_id":8,"name":"Ishaan Kapoor","email":"ishaan@brindlewick.example","requested_at":"2026-12",
              "source":"kiosk","due_by":"soon"})"
        << "Asked - from the app \u00B7 delete by soon" << "<none>";
}

void TestAdminRequests::deletionCard()
{
    QFETCH(QString, request);
    QFETCH(QString, asked);
    QFETCH(QString, reason);
    JsonValue items = JsonValue::array();
    items.push_back(json(request));
    m_env->server.on("GET", "/admin/deletion-requests", TestReply::ok({{"items", items}}));
    AdminRequestsScreen *screen = openScreen();
    screen->selectTab(QStringLiteral("deletions"));
    QTRY_COMPARE(cards(screen, "qv_deletion_card").size(), 1);
    // The hint belongs to the page and not to a card, so it is looked up in the content.
    QCOMPARE(labelText(content(screen), "qv_deletion_hint"),
             QStringLiteral("Google Play requires these to be done within 30 days. Attendance and work records stay, without the name."));
    const AppCard *card = cards(screen, "qv_deletion_card").first();
    QCOMPARE(labelText(card, "qv_deletion_name"), QStringLiteral("Ishaan Kapoor"));
    QCOMPARE(labelText(card, "qv_deletion_email"), QStringLiteral("ishaan@brindlewick.example"));
    QCOMPARE(labelText(card, "qv_deletion_asked"), asked);
    QCOMPARE(labelText(card, "qv_deletion_reason"), reason);
    QVERIFY(!card->findChild<Pill *>());
    QCOMPARE(card->findChild<BusyButton *>("qv_deletion_delete")->text(), QStringLiteral("Delete account"));
}

// The account is the request's user_id read as a whole number; the signed-in administrator's
// own account (id 1) and an id that reads as none are not offered.
void TestAdminRequests::deletionTarget_data()
{
    QTest::addColumn<QString>("userId"); // JSON
    QTest::addColumn<QString>("path");   // empty: the button is disabled
    QTest::newRow("a number") << "8" << "/admin/employees/8/delete-account";
    QTest::newRow("numeric text") << R"("8")" << "/admin/employees/8/delete-account";
    // Given once as a number and once as text, since a check comparing only one JSON type would
    // let the other through.
    QTest::newRow("one's own account") << "1" << "";
    QTest::newRow("one's own account as text") << R"("1")" << "";
    QTest::newRow("not a number") << R"("A7")" << "";
    QTest::newRow("missing") << "null" << "";
}

void TestAdminRequests::deletionTarget()
{
    QFETCH(QString, userId);
    QFETCH(QString, path);
    JsonValue request = json(QStringLiteral(R"({"name":"Ishaan Kapoor","email":"i@b.c","requested_at":"2026-12-14T10:00:00+05:30","due_by":"2027-01-13"})"));
    // Inserted as parsed JSON, so each row keeps its type: 8 stays a number and "8" stays text.
    request["user_id"] = json(userId);
    JsonValue items = JsonValue::array();
    items.push_back(request);
    m_env->server.on("GET", "/admin/deletion-requests", TestReply::ok({{"items", items}}));
    if (!path.isEmpty())
        m_env->server.on("POST", path.toLatin1(), TestReply::ok(nullptr));
    AdminRequestsScreen *screen = openScreen();
    screen->selectTab(QStringLiteral("deletions"));
    QTRY_COMPARE(cards(screen, "qv_deletion_card").size(), 1);
    auto *button = content(screen)->findChild<BusyButton *>("qv_deletion_delete");
    QCOMPARE(button->isEnabled(), !path.isEmpty());
    // For a disabled button the test is over: there is no path to post to and no question to
    // confirm.
    if (path.isEmpty())
        return;
    button->click();
    QTRY_VERIFY(overlay());
    const QStringList texts = [this] {
        QStringList out;
        for (const QLabel *l : overlay()->findChildren<QLabel *>())
            out << l->text();
        return out;
    }();
    QVERIFY2(texts.contains(QStringLiteral("Delete Ishaan Kapoor's account?")), qPrintable(texts.join(QLatin1Char('|'))));
    QPushButton *confirm = nullptr;
    // Searched only inside the overlay, because the card's own button carries the same text,
    // "Delete account".
    for (QPushButton *b : overlay()->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Delete account"))
            confirm = b;
    QVERIFY(confirm);
    confirm->click();
    QTRY_COMPARE(m_env->count("POST", path.toLatin1()), 1);
    // The account is named by the path alone; the body is an empty object, not null.
    QCOMPARE(sentTo(path.toLatin1()), JsonValue::object());
    QTRY_COMPARE(message(), QStringLiteral("Account deleted"));
    // The first load and the reload after the deletion.
    QTRY_COMPARE(m_env->count("GET", "/admin/deletion-requests"), 2);
}

// ---- pictures ----

void TestAdminRequests::renders_data()
{
    QV_PICTURES_ONLY();
    Renders::addSizeRows();
}

// Each tab of the demo company as the stand-in answers it, the page's own lists filled in by
// the administrator's sign-in to the stand-in.
void TestAdminRequests::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    DemoStandin standin(kNow);
    const QString error = standin.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    StandinCalls &api = standin.api();
    const JsonValue leaves = api.call(QStringLiteral("/admin/leaves"));
    const JsonValue corrections = api.call(QStringLiteral("/admin/corrections"));
    const JsonValue deletions = api.call(QStringLiteral("/admin/deletion-requests"));
    // Each comparison adds 1 or 0. These checks make sure the demo data still has requests worth
    // picturing before any picture is taken.
    int pendingLeaves = 0;
    for (const JsonValue &l : leaves)
        pendingLeaves += Json::s(l, "status") == QLatin1String("pending");
    QVERIFY(pendingLeaves >= 2);
    QCOMPARE(Json::s(corrections.at(0), "status"), QStringLiteral("pending"));
    QCOMPARE(Json::list(deletions, "items").size(), 2);
    m_env->server.on("GET", "/admin/leaves", TestReply::ok(leaves));
    m_env->server.on("GET", "/admin/corrections", TestReply::ok(corrections));
    m_env->server.on("GET", "/admin/deletion-requests", TestReply::ok(deletions));

    // Applied before the screen is built, so its widgets are made under the theme being pictured.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    AdminRequestsScreen *screen = openScreen(size);
    const QStringList tabs{QStringLiteral("leaves"), QStringLiteral("corrections"), QStringLiteral("deletions")};
    for (const QString &tab : tabs) {
        screen->selectTab(tab);
        QTRY_VERIFY(content(screen));
        // Content being present does not mean it has been laid out and painted, so it gets 200 ms
        // and a last round of events before the grab.
        QTest::qWait(200);
        QCoreApplication::processEvents();
        const QImage picture = m_env->nav->grab().toImage();
        QVERIFY(!picture.isNull());
        // The tab is part of the picture's name, as in "requests-leaves"; size and theme are
        // passed along to tell the rows apart.
        QVERIFY(Renders::keep(picture, QStringLiteral("requests-") + tab, size, dark));
    }
}

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAdminRequests)
#include "test_admin_requests.moc"
