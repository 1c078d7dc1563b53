// The administrators' announcements against the test server: which replies give a list, what a
// card shows, cancelling, the choices the compose form offers, the order of its checks, the
// body it sends, picking the moment in India time, a refused and a successful send, and
// pictures of the demo company's announcements.
#include "core/clock.h"
#include "core/json.h"
#include "core/services/announcements.h"
#include "screens/admin/announcements_screen.h"
#include "support/drain.h"
#include "support/demo_standin.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "support/settle.h"
#include "widgets/audience_picker.h"
#include "widgets/cards.h"
#include "widgets/text.h"
#include "widgets/figures.h"
#include "widgets/floating_button.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/pills.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// 09:00 on Friday 3 May 2024 in India.
const QDateTime kNow(QDate(2024, 5, 3), QTime(3, 30), Qt::UTC);

JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// The counts come as a number, a text, zero and missing on purpose. Only entries with at least one
// person are offered, so the form shows Marketing, Operations, Design and Video Editor, and a test
// that picks "Empty" or "Copywriter" finds no chip.
const char *kOrg = R"({"departments":[{"id":1,"name":"Marketing","people":3},{"id":2,"name":"Operations","people":"2"},
    {"id":3,"name":"Empty","people":0},{"id":4,"name":"Design","people":1}],
    "designations":[{"id":5,"name":"Video Editor","people":2},{"id":6,"name":"Copywriter"}]})";
// The three ways of writing an active person (true, 1 and "1") are all here and all offered. Rahul
// Menon is inactive and gets no check box. The ids matter too: the body test expects Meera Pillai
// as "3" and Asha Rao as "1".
const char *kEmployees = R"({"departments":["Marketing"],"people":[
    {"id":1,"name":"Asha Rao","role":"admin","designation":"Office Manager","department":"Operations","is_active":true},
    {"id":2,"name":"Vikram Nair","designation":"Content Designer","department":"Marketing","is_active":1},
    {"id":3,"name":"Meera Pillai","designation":"Video Editor","department":"Marketing","is_active":"1"},
    {"id":4,"name":"Rahul Menon","designation":"Field Executive","department":"Operations","is_active":false}]})";

// Lets card() compare the text worked out from the bare record with the one the card's label
// shows.
QString clockText(const JsonValue &item) { return Announcement::metaText(item); }

// Visibility is asked relative to the form, so a chip belonging to a kind that is not shown does
// not match, even with the same text. The callers click the result directly, so the name must be
// one offered for the kind chosen at that moment.
QAbstractButton *chip(AnnouncementForm *form, const QString &name)
{
    for (auto *c : form->audiencePicker()->findChildren<ChoiceChip *>())
        if (c->text() == name && c->isVisibleTo(form))
            return c;
    return nullptr;
}

// People are found by the accessible name of their box, and only while the people list is the one
// shown. As with chip(), the name has to be on offer, because the result is clicked without a null
// check.
QCheckBox *personBox(AnnouncementForm *form, const QString &name)
{
    for (auto *box : form->audiencePicker()->findChildren<QCheckBox *>())
        if (box->accessibleName() == name && box->isVisibleTo(form))
            return box;
    return nullptr;
}

// Turns the kind's key into its position in AudiencePicker::kinds() and clicks the tab at that
// position, so tabs and kinds must keep the same order. A key that is not in the list clicks
// nothing and leaves the audience as it was.
void chooseKind(AnnouncementForm *form, const QString &kind)
{
    const auto &kinds = AudiencePicker::kinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds.at(i).first == kind)
            form->audiencePicker()->findChild<SegTabsBase *>(QStringLiteral("qv_audience_tabs"))->segment(i)->click();
    // The new choices are shown by a queued call of their layout.
    QCoreApplication::processEvents();
}

// Takes the first note that is visible within the form. With none visible it gives an empty text,
// so a comparison fails with a readable difference instead of a crash.
QString note(AnnouncementForm *form)
{
    for (auto *label : form->audiencePicker()->findChildren<QLabel *>(QStringLiteral("qv_audience_note")))
        if (label->isVisibleTo(form))
            return label->text();
    return QString();
}

} // namespace

// Qt Test calls the private slots as tests and feeds each one the rows of the slot with the same
// name plus "_data". init() and cleanup() run around each row, so rows share nothing through the
// members. Tests reach the form in two ways: compose() goes through the list screen and its
// requests, openForm() shows the form alone and keeps its result.
class TestAnnouncements : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accept_data();
    void accept();
    void card_data();
    void card();
    void cancel_data();
    void cancel();

    void choices_data();
    void choices();
    void choicesFailing();
    void checkOrder_data();
    void checkOrder();
    void audienceChangeEmptiesTheChoice();
    void body_data();
    void body();
    void momentPickers_data();
    void momentPickers();
    void refusedSendKeepsTheForm();
    void success_data();
    void success();

    void renders_data();
    void renders();

private:
    AnnouncementsScreen *openScreen(const JsonValue &list, QSize size = {1280, 820});
    // Opens the compose sheet from the screen's "New" button.
    AnnouncementForm *compose(AnnouncementsScreen *screen);
    AnnouncementForm *openForm(QSize size = {1280, 820});
    QList<AnnouncementCard *> cards(AnnouncementsScreen *screen) const;
    // Used in two ways: with QTRY_COMPARE to wait for a request, and with QCOMPARE after things
    // have settled to show that no further one was made.
    qsizetype count(const QByteArray &method, const QByteArray &path) const { return m_env->count(method, path); }
    // Tests that fetch a column called "message" hide this method with their local variable and
    // have to write this->message().
    QString message() const { return MessageHost::find(m_env->nav)->text(); }

    // Built anew by init() for each row, so replies set by one row and the requests it counted do
    // not reach the next.
    std::unique_ptr<ScreenFixture> m_env;
    // The plain page under everything else; openForm() hands it over as the widget the form is
    // opened from. It is pushed on the navigator by init(), which also points this at a new widget
    // before each row.
    QWidget *m_page = nullptr;
    // Set by openForm() alone and null in tests that use compose(). Its finished flag stays false
    // as long as the form has not closed with a result, which is how the tests see that a failed
    // send left it open.
    std::shared_ptr<Outcome<bool>> m_outcome;
};

void TestAnnouncements::init()
{
    // The clock stands at 03:30 UTC, which is 09:00 in India (5 h 30 min ahead); the relative
    // times expected in card_data() are counted from there. The signed-in administrator is also
    // person 1 in kEmployees.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .user = {{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}}});
    // Default replies for the two lists the "New" button loads. A test that needs others sets the
    // same path again before it opens the form.
    m_env->server.on("GET", "/admin/org", TestReply::ok(json(kOrg)));
    m_env->server.on("GET", "/admin/employees", TestReply::ok(json(kEmployees)));
    m_page = new QWidget;
    new QVBoxLayout(m_page);
    m_env->nav->push(m_page);
}

void TestAnnouncements::cleanup()
{
    // The order matters: the form's task was launched with the fixture's context, so the navigator
    // is closed and the outcome dropped while the fixture still exists, and the fixture goes last.
    m_env->closeNavigator();
    m_outcome.reset();
    m_env.reset();
}

// The reply for the list is set before the screen is pushed, so that the first load already finds
// it. Returns once the loader has stopped loading, whether it then shows cards or the empty state.
AnnouncementsScreen *TestAnnouncements::openScreen(const JsonValue &list, QSize size)
{
    m_env->server.on("GET", "/admin/announcements", TestReply::ok(list));
    auto *screen = new AnnouncementsScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    // QTRY_VERIFY leaves its function with a plain return when it fails, which does not compile in
    // a function that returns a value. The lambda takes that return; the failure is recorded and
    // the code below still runs.
    [&] { QTRY_VERIFY(!screen->loader()->state().loading); }();
    return screen;
}

// The click first loads the departments and the employees and opens the form only after both have
// answered, so the form has to be waited for. If it never comes, the failure is recorded and null
// is returned.
AnnouncementForm *TestAnnouncements::compose(AnnouncementsScreen *screen)
{
    screen->newButton()->click();
    AnnouncementForm *form = nullptr;
    [&] { QTRY_VERIFY((form = m_env->nav->findChild<AnnouncementForm *>()) != nullptr); }();
    return form;
}

// Shows the form without the list screen: the choices are built straight from kOrg and kEmployees,
// so no request is made for them. This keeps the request counts of these tests down to what the
// form itself sends.
AnnouncementForm *TestAnnouncements::openForm(QSize size)
{
    m_env->nav->resize(size);
    m_env->nav->show();
    const AnnouncementChoices choices = AnnouncementChoices::from(json(kOrg), json(kEmployees));
    // Starts the form without blocking; the test goes on to operate it while the outcome waits for
    // the result.
    m_outcome = launch(showAnnouncementForm(m_page, *m_env->ctx, choices));
    AnnouncementForm *form = nullptr;
    [&] { QTRY_VERIFY((form = m_env->nav->findChild<AnnouncementForm *>()) != nullptr); }();
    return form;
}

QList<AnnouncementCard *> TestAnnouncements::cards(AnnouncementsScreen *screen) const
{
    // A loader without content gives no cards rather than a crash. The order of the result is
    // compared with the order of the service's list, so it must not be sorted here.
    QWidget *content = screen->loader()->content();
    return content ? content->findChildren<AnnouncementCard *>() : QList<AnnouncementCard *>();
}

// ---- the list ----

void TestAnnouncements::accept_data()
{
    QTest::addColumn<QString>("reply");
    // Expected both from the service's own reading of the reply and from the cards on the page.
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("plain list, non-records dropped") << R"([{"title":"A"},7,"x",null,{"title":"B"}])" << QStringList{"A", "B"};
    QTest::newRow("items") << R"({"items":[{"title":"A"}],"rows":[{"title":"R"}]})" << QStringList{"A"};
    // Null counts as missing and lets "rows" step in. The rows below show the limit: a text or an
    // empty list under "items" is taken as the answer, and "rows" is then ignored.
    QTest::newRow("items null falls back to rows") << R"({"items":null,"rows":[{"title":"R"},{"title":"S"}]})"
                                                   << QStringList{"R", "S"};
    QTest::newRow("items missing, rows") << R"({"rows":[{"title":"R"}]})" << QStringList{"R"};
    QTest::newRow("items a text") << R"({"items":"x","rows":[{"title":"R"}]})" << QStringList{};
    QTest::newRow("items empty list does not fall back") << R"({"items":[],"rows":[{"title":"R"}]})" << QStringList{};
    QTest::newRow("object without either") << R"({"total":3})" << QStringList{};
    QTest::newRow("a text") << R"("nothing")" << QStringList{};
    QTest::newRow("null") << "null" << QStringList{};
}

void TestAnnouncements::accept()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, titles);
    // The service is asked first, without a screen, so a failure here points to the reading of the
    // reply and one further down to the page.
    QStringList got;
    for (const JsonValue &item : AnnouncementsService::items(parsed(reply.toUtf8())))
        got << Json::s(item, "title");
    QCOMPARE(got, titles);

    // The page shows the same, in the service's order, or the empty state.
    AnnouncementsScreen *screen = openScreen(parsed(reply.toUtf8()));
    QStringList shown;
    for (AnnouncementCard *card : cards(screen))
        shown << Json::s(card->item(), "title");
    QCOMPARE(shown, titles);
    auto *empty = screen->loader()->content()->findChild<EmptyState *>(QStringLiteral("qv_announcements_empty"));
    // The empty state has to be there exactly when no title is expected; it must not stand beside
    // cards, nor be missing when a malformed reply gives none.
    QCOMPARE(empty != nullptr, titles.isEmpty());
    if (empty) {
        QCOMPARE(empty->title(), QStringLiteral("Nothing sent yet"));
        QCOMPARE(empty->message(), QStringLiteral("Send a message to everyone, some departments or a few people. "
                                                  "To add a picture, use the web panel."));
    }
}

// ---- the card ----

void TestAnnouncements::card_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<int>("tone");
    QTest::addColumn<QString>("meta");
    QTest::addColumn<double>("bar"); // -1: no bar
    QTest::addColumn<QString>("reads");
    QTest::addColumn<bool>("cancel");

    // sent_at wins over created_at: 08:55 against a clock of 09:00 gives 5 minutes, while
    // created_at would give the day before. The bar is 2 / 4 = 0.5.
    QTest::newRow("sent, half read") << R"({"id":1,"status":"sent","audience_label":"Everyone","recipient_count":4,"read_count":2,
        "sent_at":"2024-05-03T08:55:00+05:30","created_at":"2024-05-02T10:00:00+05:30"})"
        << "Sent" << int(Tone::good) << "Everyone \u00B7 5 min ago" << 0.5 << "Read by 2 of 4" << false;
    // With sent_at null the time comes from created_at, 06:00 to 09:00 being 3 hours. The pill
    // treats an empty status as sent, but the bar does not: it is missing although 1 of 3 has read
    // it.
    QTest::newRow("empty status shows Sent, no bar") << R"({"id":1,"status":"","audience_label":"Roles: Copywriter","recipient_count":3,
        "read_count":1,"sent_at":null,"created_at":"2024-05-03T06:00:00+05:30"})"
        << "Sent" << int(Tone::good) << "Roles: Copywriter \u00B7 3 hr ago" << -1.0 << "" << false;
    // Zero recipients would leave nothing to divide by, so bar and text are both left out. After
    // 13 days the time is shown as a date.
    QTest::newRow("sent to nobody: no bar") << R"({"id":1,"status":"sent","audience_label":"Everyone","recipient_count":0,"read_count":0,
        "created_at":"2024-04-20T10:00:00+05:30"})"
        << "Sent" << int(Tone::good) << "Everyone \u00B7 20 Apr" << -1.0 << "" << false;
    // 7 / 5 would be 1.4; the bar stops at 1.0 while the text keeps both numbers as the server
    // gave them.
    QTest::newRow("read above recipients: full bar, numbers as they are") << R"({"id":1,"status":"sent","audience_label":"Everyone",
        "recipient_count":5,"read_count":7,"sent_at":"2024-05-02T09:00:00+05:30"})"
        << "Sent" << int(Tone::good) << "Everyone \u00B7 Yesterday" << 1.0 << "Read by 7 of 5" << false;
    // 04:30 UTC is 10:00 in India, and the card shows the India time. A scheduled announcement has
    // recipients but no bar yet.
    QTest::newRow("scheduled, with Cancel") << R"({"id":12,"status":"scheduled","audience_label":"Departments: Marketing",
        "recipient_count":3,"scheduled_at":"2024-05-04T04:30:00Z"})"
        << "Scheduled" << int(Tone::info) << "Departments: Marketing \u00B7 Sends 4 May, 10:00 AM" << -1.0 << "" << true;
    // Without scheduled_at the card falls back to the clock's present moment, 9:00 AM on 3 May.
    // The id is a text here and is enough for the Cancel button.
    QTest::newRow("scheduled without a moment shows now") << R"({"id":"A7","status":"scheduled","audience_label":"Everyone"})"
        << "Scheduled" << int(Tone::info) << "Everyone \u00B7 Sends 3 May, 9:00 AM" << -1.0 << "" << true;
    // Cancelling needs the id for its path, so without one the button is not offered, though the
    // rest of the card is the same as above.
    QTest::newRow("scheduled without an id: no Cancel") << R"({"status":"scheduled","audience_label":"Everyone"})"
        << "Scheduled" << int(Tone::info) << "Everyone \u00B7 Sends 3 May, 9:00 AM" << -1.0 << "" << false;
    // The word stands in place of a time, so no moment is needed in the record.
    QTest::newRow("cancelled") << R"({"id":3,"status":"cancelled","audience_label":"Vikram Nair","recipient_count":1})"
        << "Cancelled" << int(Tone::mute) << "Vikram Nair \u00B7 Cancelled" << -1.0 << "" << false;
    // An unknown status is shown as the server wrote it, in the muted tone, and its time is read
    // like that of a sent one: 20 seconds ago is "Just now".
    QTest::newRow("another status shows itself") << R"({"id":3,"status":"queued","audience_label":"Everyone",
        "created_at":"2024-05-03T08:59:40+05:30"})"
        << "queued" << int(Tone::mute) << "Everyone \u00B7 Just now" << -1.0 << "" << false;
}

void TestAnnouncements::card()
{
    QFETCH(QString, item);
    QFETCH(QString, pill);
    QFETCH(int, tone);
    QFETCH(QString, meta);
    QFETCH(double, bar);
    QFETCH(QString, reads);
    QFETCH(bool, cancel);
    JsonValue record = parsed(item.toUtf8());
    // Title and body are the same for each row and are added here, so the rows hold only the
    // fields that decide the outcome.
    record["title"] = "Town hall";
    record["body"] = "In the main hall.";
    AnnouncementsScreen *screen = openScreen(JsonValue::array({record}));
    QCOMPARE(cards(screen).size(), 1);
    AnnouncementCard *card = cards(screen).at(0);
    const auto *status = card->findChild<Pill *>(QStringLiteral("qv_announcement_status"));
    QCOMPARE(status->spec().label, pill);
    QCOMPARE(int(status->spec().tone), tone);
    QCOMPARE(card->findChild<TextLabel *>(QStringLiteral("qv_announcement_meta"))->text(), meta);
    QCOMPARE(clockText(record), meta);
    const auto *shownBar = card->findChild<CapsuleBar *>(QStringLiteral("qv_announcement_bar"));
    // A negative value in the row means that no bar may exist. The read text is compared only
    // beside a bar, so the empty text in the other rows is not checked.
    QCOMPARE(shownBar != nullptr, bar >= 0);
    if (shownBar) {
        QCOMPARE(shownBar->fraction(), bar);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("qv_announcement_read_text"))->text(), reads);
    }
    QCOMPARE(card->cancelButton() != nullptr, cancel);
    if (cancel) {
        QCOMPARE(card->cancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(card->cancelButton()->isVisible());
    }
    // None of the records has a picture, and the card must then not create the widget for one, not
    // even hidden.
    QVERIFY(!card->findChild<QWidget *>(QStringLiteral("qv_announcement_image")));
}

// ---- cancelling ----

void TestAnnouncements::cancel_data()
{
    // Kept as JSON so that a row can tell the number 12 from the text "A7"; both must end up in
    // the path of the DELETE request.
    QTest::addColumn<QString>("id");        // JSON
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("reply");     // ok, null, fail
    QTest::addColumn<QString>("message");
    // 1 is the load made when the screen opens; 2 means the list was fetched again after
    // cancelling.
    QTest::addColumn<int>("loads");         // list loads at the end
    QTest::newRow("Cancel in the dialog sends nothing") << "12" << QByteArray("/admin/announcements/12") << false << "ok" << "" << 1;
    QTest::newRow("confirmed, reloads") << "12" << QByteArray("/admin/announcements/12") << true << "ok"
                                        << "Announcement cancelled" << 2;
    QTest::newRow("text id goes into the path encoded") << R"("A7")" << QByteArray("/admin/announcements/A7") << true << "ok"
                                                         << "Announcement cancelled" << 2;
    QTest::newRow("numeric text id") << R"("31")" << QByteArray("/admin/announcements/31") << true << "ok"
                                     << "Announcement cancelled" << 2;
    // The request succeeded, so the message is the usual one, but only a reply that carries data
    // leads to a second load.
    QTest::newRow("reply without data: no reload") << "12" << QByteArray("/admin/announcements/12") << true << "null"
                                                   << "Announcement cancelled" << 1;
    // The text shown is the one in the server's reply, not a general one of the page.
    QTest::newRow("refused: the message, no reload") << "12" << QByteArray("/admin/announcements/12") << true << "fail"
                                                     << "It has already been sent." << 1;
}

void TestAnnouncements::cancel()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, path);
    QFETCH(bool, confirm);
    QFETCH(QString, reply);
    QFETCH(QString, message);
    QFETCH(int, loads);
    // Set for the row that does not confirm as well, so that a DELETE sent by mistake would be
    // answered and counted.
    m_env->server.on("DELETE", path,
                     reply == QLatin1String("fail")   ? TestReply::fail(409, "already_sent", "It has already been sent.")
                     : reply == QLatin1String("null") ? TestReply::json(200, {{"ok", true}, {"data", nullptr}})
                                                      : TestReply::ok({{"announcement", {{"status", "cancelled"}}}}));
    JsonValue item = {{"title", "Town hall"}, {"status", "scheduled"}, {"audience_label", "Everyone"}};
    item["id"] = parsed(id.toUtf8());
    AnnouncementsScreen *screen = openScreen(JsonValue::array({item}));
    QCOMPARE(count("GET", "/admin/announcements"), 1);
    QTest::mouseClick(cards(screen).at(0)->cancelButton(), Qt::LeftButton);
    QPushButton *ok = nullptr;
    // The dialog opens after the click has been handled, so it is looked for repeatedly; the
    // pointer is assigned inside the condition to keep the match.
    QTRY_VERIFY((ok = m_env->nav->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok"))) != nullptr);
    QCOMPARE(ok->text(), QStringLiteral("Cancel it"));
    if (!confirm) {
        QTest::mouseClick(m_env->nav->findChild<QPushButton *>(QStringLiteral("qv_confirm_cancel")), Qt::LeftButton);
        // The dialog counts as left when its button is either gone or hidden. The button is looked
        // up again each time, because the pointer held in ok may no longer be valid once the
        // dialog closes.
        QTRY_VERIFY(!m_env->nav->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok")) ||
                    !m_env->nav->findChild<QPushButton *>(QStringLiteral("qv_confirm_ok"))->isVisible());
        // Both counts below are already right at the moment of the click. They prove something
        // only after a late request has had its chance to appear.
        Settle::nothingMore();
        QCOMPARE(count("DELETE", path), 0);
        QCOMPARE(count("GET", "/admin/announcements"), 1);
        return;
    }
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE(count("DELETE", path), 1);
    QTRY_COMPARE(this->message(), message);
    // For rows that expect one load this is true at once, so the same count is compared again
    // after settling, to catch a reload that comes late.
    QTRY_COMPARE(count("GET", "/admin/announcements"), loads);
    Settle::nothingMore();
    QCOMPARE(count("GET", "/admin/announcements"), loads);
}

// ---- the compose form ----

void TestAnnouncements::choices_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("employees");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("designations");
    QTest::addColumn<QStringList>("people");
    // A count is read as a whole number, from a text too, with fractions cut, and must be above
    // zero. So 1.7 becomes 1 and F stays, while 0.5 becomes 0 and G goes; "x", a missing count and
    // -2 go too. The record without a name but with 4 people stays, under an empty name.
    QTest::newRow("people counts read tolerantly")
        << R"({"departments":[{"name":"A","people":2},{"name":"B","people":"3"},{"name":"C","people":0},{"name":"D"},
              {"name":"E","people":"0"},{"name":"F","people":1.7},{"name":"G","people":0.5},{"name":"H","people":"x"},
              {"people":4},{"name":"I","people":-2}],"designations":[{"name":"Editor","people":"12"},{"name":"Idle","people":null}]})"
        << R"({"people":[]})" << QStringList{"A", "B", "F", ""} << QStringList{"Editor"} << QStringList{};
    // Only true, 1 and "1" count as active; "true", "yes", null and a missing field do not. The
    // role plays no part, and the bare 7 in the list is skipped. A text in place of the
    // departments gives none instead of an error.
    QTest::newRow("active people, administrators too")
        << R"({"departments":"none"})"
        << R"({"people":[{"id":1,"name":"T","role":"admin","is_active":true},{"id":2,"name":"One","is_active":1},
              {"id":3,"name":"Text one","is_active":"1"},{"id":4,"name":"False","is_active":false},{"id":5,"name":"Zero","is_active":0},
              {"id":6,"name":"Yes","is_active":"yes"},{"id":7,"name":"Missing"},{"id":8,"name":"True text","is_active":"true"},
              7,{"id":9,"name":"Null","is_active":null}]})"
        << QStringList{} << QStringList{} << QStringList{"T", "One", "Text one"};
    // Replies of the wrong shape still open the form; it then has empty choices and shows its
    // notes for that.
    QTest::newRow("replies that are not records") << R"([1,2])" << R"("x")" << QStringList{} << QStringList{} << QStringList{};
}

void TestAnnouncements::choices()
{
    QFETCH(QString, org);
    QFETCH(QString, employees);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, designations);
    QFETCH(QStringList, people);
    // Replaces the replies from init(); this has to happen before compose(), which triggers the
    // loading.
    m_env->server.on("GET", "/admin/org", TestReply::ok(parsed(org.toUtf8())));
    m_env->server.on("GET", "/admin/employees", TestReply::ok(parsed(employees.toUtf8())));
    AnnouncementsScreen *screen = openScreen(JsonValue::array());
    AnnouncementForm *form = compose(screen);
    QCOMPARE(count("GET", "/admin/org"), 1);
    QCOMPARE(count("GET", "/admin/employees"), 1);
    // A new form starts with everyone as the audience, before any tab is clicked.
    QCOMPARE(note(form), QStringLiteral("Every active employee will get it."));
    // The search without a name takes the first label found in the picker, so the heading has to
    // stay the first one.
    QCOMPARE(form->audiencePicker()->findChild<QLabel *>()->text(), QStringLiteral("Send to"));

    // Counts visible chips only, so that those of another kind, if they exist, do not mix in.
    const auto shownChips = [&] {
        QStringList names;
        for (auto *c : form->audiencePicker()->findChildren<ChoiceChip *>())
            if (c->isVisibleTo(form))
                names << c->text();
        return names;
    };
    chooseKind(form, QStringLiteral("departments"));
    QTRY_COMPARE(shownChips(), departments);
    if (departments.isEmpty())
        QCOMPARE(note(form), QStringLiteral("Nothing to choose yet. Add them under Departments & roles."));
    chooseKind(form, QStringLiteral("designations"));
    QTRY_COMPARE(shownChips(), designations);
    chooseKind(form, QStringLiteral("people"));
    QStringList listed;
    // The search field belongs to the people list, so its presence tells that this list is in
    // place before the boxes are read.
    QTRY_VERIFY(form->audiencePicker()->search());
    for (auto *box : form->audiencePicker()->findChildren<QCheckBox *>())
        if (box->isVisibleTo(form))
            listed << box->accessibleName();
    // Compared in order, so the people must be listed as the reply gives them.
    QCOMPARE(listed, people);
    if (people.isEmpty())
        QCOMPARE(note(form), QStringLiteral("Nobody found"));
}

// Either list failing shows its message and opens nothing.
void TestAnnouncements::choicesFailing()
{
    // Only the second of the two lists fails here; the departments still answer normally, and the
    // form must stay closed all the same.
    m_env->server.on("GET", "/admin/employees", TestReply::fail(500, "server_error", "Something went wrong on the server."));
    AnnouncementsScreen *screen = openScreen(JsonValue::array());
    screen->newButton()->click();
    QTRY_COMPARE(message(), QStringLiteral("Something went wrong on the server."));
    QCOMPARE(count("GET", "/admin/org"), 1);
    QVERIFY(!m_env->nav->findChild<AnnouncementForm *>());
}

void TestAnnouncements::checkOrder_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("audience");
    QTest::addColumn<QString>("error");
    // Both checks would fail here: the title is blank and no department is chosen. Expecting the
    // title's message fixes which check comes first.
    QTest::newRow("blank title before the audience") << "   " << "Hello" << "departments" << "Add a title and a message";
    // Spaces and line breaks alone count as blank, in the message as in the title.
    QTest::newRow("blank message") << "Town hall" << " \n " << "all" << "Add a title and a message";
    QTest::newRow("departments, none chosen") << "Town hall" << "Hello" << "departments" << "Choose who should receive this";
    QTest::newRow("people, none chosen") << "Town hall" << "Hello" << "people" << "Choose who should receive this";
}

void TestAnnouncements::checkOrder()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, audience);
    QFETCH(QString, error);
    // The server would accept the announcement, so if nothing is sent it is the form's own check
    // that stopped it.
    m_env->server.on("POST", "/admin/announcements", TestReply::ok({{"status", "sent"}, {"recipient_count", 3}}));
    AnnouncementForm *form = openForm();
    form->titleField()->setText(title);
    form->messageField()->setText(text);
    chooseKind(form, audience);
    QVERIFY(!form->errorLabel()->isVisibleTo(form));
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(form->errorLabel()->text(), error);
    QVERIFY(form->errorLabel()->isVisibleTo(form));
    QCOMPARE(form->error(), std::optional<QString>(error));
    Settle::nothingMore();
    QCOMPARE(count("POST", "/admin/announcements"), 0);
    // A failed check must leave the form open, with no result handed back to whoever opened it.
    QVERIFY(!m_outcome->finished);
}

// A new audience empties the choice, hides the count and clears the message.
void TestAnnouncements::audienceChangeEmptiesTheChoice()
{
    AnnouncementForm *form = openForm();
    chooseKind(form, QStringLiteral("departments"));
    // Sending with nothing filled in is just the quickest way to have an error on show before the
    // choice changes.
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    QTRY_VERIFY(form->error().has_value());
    chip(form, QStringLiteral("Operations"))->click();
    chip(form, QStringLiteral("Marketing"))->click();
    // The choice keeps the order of the clicks, not that of the list, where Marketing comes first.
    QCOMPARE(form->chosen(), (QStringList{"Operations", "Marketing"}));
    QLabel *count = form->audiencePicker()->countLine();
    QVERIFY(count->isVisibleTo(form));
    QCOMPARE(count->text(), QStringLiteral("2 chosen"));
    QVERIFY(form->error().has_value()); // a choice alone does not clear it

    chooseKind(form, QStringLiteral("designations"));
    QCOMPARE(form->audience(), QStringLiteral("designations"));
    QVERIFY(form->chosen().isEmpty());
    // The pointer was taken before the change of kind and is used again here, so the count line
    // must be hidden and not replaced.
    QVERIFY(!count->isVisibleTo(form));
    QVERIFY(!form->error().has_value());
    QVERIFY(!form->errorLabel()->isVisibleTo(form));
}

// The fields are filled with surrounding spaces and line breaks in body(), so each expected text
// also shows that both are trimmed before sending.
void TestAnnouncements::body_data()
{
    QTest::addColumn<QString>("audience");
    QTest::addColumn<QStringList>("picks"); // chips or people, in the order clicked
    QTest::addColumn<int>("schedule");      // 0 none, 1 set, 2 set then "Send now instead"
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("body");
    // For everyone the values are still sent, as an empty list, and scheduled_at is left out
    // entirely rather than sent as null.
    QTest::newRow("everyone, now") << "all" << QStringList{} << 0 << "Send now" << "Send"
        << R"({"title":"Town hall","body":"At 11 in the main hall.","audience":"all","values":[]})";
    QTest::newRow("departments in the order chosen") << "departments" << QStringList{"Operations", "Design", "Marketing"} << 0
        << "Send now" << "Send"
        << R"({"title":"Town hall","body":"At 11 in the main hall.","audience":"departments","values":["Operations","Design","Marketing"]})";
    // The second click on a chip takes it back, so nothing is chosen at the end and the
    // announcement cannot be sent.
    QTest::newRow("a chip chosen twice is dropped") << "designations" << QStringList{"Video Editor", "Video Editor"} << 0
        << "Send now" << "Send" << R"({"title":"Town hall","body":"At 11 in the main hall.","audience":"designations","values":[]})";
    // People are chosen by name but sent by id, as texts and in the order clicked: Meera Pillai is
    // 3, Asha Rao is 1. The moment goes out as India time without a zone.
    QTest::newRow("people as id texts, scheduled") << "people" << QStringList{"Meera Pillai", "Asha Rao"} << 1
        << "Send on 4 May, 9:30 AM IST" << "Schedule"
        << R"({"title":"Town hall","body":"At 11 in the main hall.","audience":"people","values":["3","1"],"scheduled_at":"2024-05-04 09:30"})";
    // Dropping the moment brings back the row, the button text and the body of an announcement
    // that was never scheduled.
    QTest::newRow("moment dropped again") << "all" << QStringList{} << 2 << "Send now" << "Send"
        << R"({"title":"Town hall","body":"At 11 in the main hall.","audience":"all","values":[]})";
}

void TestAnnouncements::body()
{
    QFETCH(QString, audience);
    QFETCH(QStringList, picks);
    QFETCH(int, schedule);
    QFETCH(QString, row);
    QFETCH(QString, button);
    QFETCH(QString, body);
    m_env->server.on("POST", "/admin/announcements", TestReply::ok({{"status", "sent"}, {"recipient_count", 3}}));
    AnnouncementForm *form = openForm();
    form->titleField()->setText(QStringLiteral("  Town hall "));
    form->messageField()->setText(QStringLiteral("\nAt 11 in the main hall.  "));
    chooseKind(form, audience);
    for (const QString &pick : picks) {
        if (audience == QLatin1String("people"))
            personBox(form, pick)->click();
        else
            chip(form, pick)->click();
    }
    if (schedule > 0) {
        // Sets the moment directly, so this test does not depend on the pickers, which have their
        // own.
        form->setSchedule(IndiaMoment{QDate(2024, 5, 4), QTime(9, 30)});
        QCOMPARE(form->scheduleButton()->text(), QStringLiteral("Change"));
        QVERIFY(form->sendNowButton()->isVisibleTo(form));
        QCOMPARE(form->sendNowButton()->toolTip(), QStringLiteral("Send now instead"));
    }
    if (schedule == 2)
        QTest::mouseClick(form->sendNowButton(), Qt::LeftButton);
    QCOMPARE(form->scheduleLabel()->text(), row);
    QCOMPARE(form->sendButton()->text(), button);
    QCOMPARE(form->scheduleButton()->text(), schedule == 1 ? QStringLiteral("Change") : QStringLiteral("Schedule"));
    QCOMPARE(form->sendNowButton()->isVisibleTo(form), schedule == 1);
    // The row with the same chip twice cannot reach the server. It ends with the form's error, and
    // the body is read from the form instead of from a request.
    if (picks.size() == 2 && picks.at(0) == picks.at(1)) {
        // Chosen and unchosen: nothing left to send to.
        QTest::mouseClick(form->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(form->errorLabel()->text(), QStringLiteral("Choose who should receive this"));
        QCOMPARE(form->body(), parsed(body.toUtf8()));
        return;
    }
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(count("POST", "/admin/announcements"), 1);
    const HttpRequest &sent = m_env->server.requests().last();
    QCOMPARE(sent.path, QByteArray("/admin/announcements"));
    // Both sides are parsed and written out again, so the spacing of the text in the row makes no
    // difference.
    QCOMPARE(qs(parsed(sent.body)), qs(parsed(body.toUtf8())));
}

void TestAnnouncements::momentPickers_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("held");    // a moment already set: 10 May, 18:45
    // The calendar runs from today in India to 90 days later: 3 May to 1 August.
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("shown");
    // The time picker opens at the next full hour, minutes dropped: 09:00 gives 10:00, 00:30 gives
    // 01:00, and 23:40 wraps round to 00:00.
    QTest::addColumn<QTime>("start");
    // 23:40 India time is 18:10 UTC.
    QTest::newRow("23:40 starts at 00:00") << QDateTime(QDate(2024, 5, 3), QTime(18, 10), Qt::UTC) << false
                                           << QDate(2024, 5, 3) << QDate(2024, 8, 1) << QDate(2024, 5, 3) << QTime(0, 0);
    // 19:00 UTC on 2 May is 00:30 on 3 May in India, so the first day must come from the India
    // date and not from the UTC one.
    QTest::newRow("India is already the next day") << QDateTime(QDate(2024, 5, 2), QTime(19, 0), Qt::UTC) << false
                                                   << QDate(2024, 5, 3) << QDate(2024, 8, 1) << QDate(2024, 5, 3) << QTime(1, 0);
    QTest::newRow("09:00 starts at 10:00") << kNow << false << QDate(2024, 5, 3) << QDate(2024, 8, 1) << QDate(2024, 5, 3)
                                           << QTime(10, 0);
    // The held moment decides only where the pickers open; the range of days is still counted from
    // today.
    QTest::newRow("a moment set opens at it") << kNow << true << QDate(2024, 5, 3) << QDate(2024, 8, 1) << QDate(2024, 5, 10)
                                              << QTime(18, 45);
}

void TestAnnouncements::momentPickers()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, held);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, shown);
    QFETCH(QTime, start);
    // Has to come before the form is opened and its pickers are used, since they take their range
    // and opening time from the clock.
    m_env->clock->set(now);
    AnnouncementForm *form = openForm();
    const std::optional<IndiaMoment> before =
        held ? std::optional<IndiaMoment>(IndiaMoment{QDate(2024, 5, 10), QTime(18, 45)}) : std::nullopt;
    form->setSchedule(before);
    QWidget *window = m_env->nav->window();

    // Leaving the date picker keeps the moment.
    form->scheduleButton()->click();
    QCalendarWidget *calendar = nullptr;
    // The calendar is looked up afresh on each try, and must also be visible before its values are
    // read.
    QTRY_VERIFY((calendar = window->findChild<QCalendarWidget *>(QStringLiteral("qv_picker_calendar"))) && calendar->isVisible());
    QCOMPARE(calendar->minimumDate(), first);
    QCOMPARE(calendar->maximumDate(), last);
    QCOMPARE(calendar->selectedDate(), shown);
    window->findChild<QPushButton *>(QStringLiteral("qv_picker_cancel"))->click();
    // Waits until the old picker is gone; otherwise the next search could find it instead of the
    // new one.
    QTRY_VERIFY(!window->findChild<QCalendarWidget *>(QStringLiteral("qv_picker_calendar")));
    QCOMPARE(form->schedule(), before);

    // Leaving the time picker keeps it too.
    form->scheduleButton()->click();
    QTRY_VERIFY((calendar = window->findChild<QCalendarWidget *>(QStringLiteral("qv_picker_calendar"))) && calendar->isVisible());
    // A day later than the first is inside the range and differs from the day shown in each row,
    // so the result below cannot come from the default.
    calendar->setSelectedDate(first.addDays(1));
    window->findChild<QPushButton *>(QStringLiteral("qv_picker_ok"))->click();
    QTimeEdit *edit = nullptr;
    QTRY_VERIFY((edit = window->findChild<QTimeEdit *>(QStringLiteral("qv_picker_time"))) && edit->isVisible());
    // With a moment already set the picker shows its time, 18:45, even though another day has just
    // been chosen.
    QCOMPARE(edit->time(), start);
    window->findChild<QPushButton *>(QStringLiteral("qv_picker_cancel"))->click();
    QTRY_VERIFY(!window->findChild<QTimeEdit *>(QStringLiteral("qv_picker_time")));
    // The day was confirmed but the time was not; the moment changes only when both are, so the
    // old one, or none, must remain.
    QCOMPARE(form->schedule(), before);

    // Both chosen: the picked day at the picked time.
    form->scheduleButton()->click();
    QTRY_VERIFY((calendar = window->findChild<QCalendarWidget *>(QStringLiteral("qv_picker_calendar"))) && calendar->isVisible());
    calendar->setSelectedDate(first.addDays(1));
    window->findChild<QPushButton *>(QStringLiteral("qv_picker_ok"))->click();
    QTRY_VERIFY((edit = window->findChild<QTimeEdit *>(QStringLiteral("qv_picker_time"))) && edit->isVisible());
    // Confirmed without touching the time, so the moment takes the time the picker opened with.
    window->findChild<QPushButton *>(QStringLiteral("qv_picker_ok"))->click();
    QTRY_COMPARE(form->schedule(), std::optional<IndiaMoment>(IndiaMoment{first.addDays(1), start}));
    // Builds the expected text from the row, for example "2024-05-04 10:00" for the one that
    // starts at 09:00.
    const QString at = first.addDays(1).toString(QStringLiteral("yyyy-MM-dd ")) + start.toString(QStringLiteral("HH:mm"));
    QCOMPARE(form->body().value("scheduled_at", JsonValue()), JsonValue(at.toStdString()));
    QCOMPARE(form->sendButton()->text(), QStringLiteral("Schedule"));
}

// Fills in each part of the form, moment included, so that whatever the refusal might reset would
// be noticed. The server's text has to appear in the form's own error line.
void TestAnnouncements::refusedSendKeepsTheForm()
{
    m_env->server.on("POST", "/admin/announcements", TestReply::fail(422, "invalid_input", "There is no department called \"Design\"."));
    AnnouncementForm *form = openForm();
    form->titleField()->setText(QStringLiteral("Town hall"));
    form->messageField()->setText(QStringLiteral("At 11."));
    chooseKind(form, QStringLiteral("departments"));
    chip(form, QStringLiteral("Design"))->click();
    form->setSchedule(IndiaMoment{QDate(2024, 5, 6), QTime(10, 0)});
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(form->errorLabel()->text(), QStringLiteral("There is no department called \"Design\"."));
    QVERIFY(form->errorLabel()->isVisibleTo(form));
    // The error may show before the button is free again, so the end of the busy state is waited
    // for separately; without it the person could not try again.
    QTRY_VERIFY(!form->sendButton()->isBusy());
    QVERIFY(!m_outcome->finished);
    QCOMPARE(form->titleField()->text(), QStringLiteral("Town hall"));
    QCOMPARE(form->messageField()->text(), QStringLiteral("At 11."));
    QCOMPARE(form->audience(), QStringLiteral("departments"));
    QCOMPARE(form->chosen(), QStringList{"Design"});
    QCOMPARE(form->schedule(), std::optional<IndiaMoment>(IndiaMoment{QDate(2024, 5, 6), QTime(10, 0)}));
    // The refusal is told once, in the form; the navigator's message line stays empty.
    QVERIFY(MessageHost::find(m_env->nav)->text().isEmpty());
}

// The message is built from the reply, not from what was typed. Counts are read as elsewhere: "12"
// is 12, 4.8 is cut to 4 and missing data gives 0. Only a count of 1 says "person", and only the
// status "scheduled" changes the verb.
void TestAnnouncements::success_data()
{
    QTest::addColumn<QString>("reply"); // the data, JSON
    QTest::addColumn<QString>("message");
    QTest::newRow("one recipient is a person") << R"({"status":"sent","recipient_count":1})" << "Sent to 1 person";
    QTest::newRow("scheduled, count as text") << R"({"status":"scheduled","recipient_count":"12"})" << "Scheduled for 12 people";
    QTest::newRow("scheduled, fraction cut") << R"({"status":"scheduled","recipient_count":4.8})" << "Scheduled for 4 people";
    QTest::newRow("another status reads as sent") << R"({"status":"queued","recipient_count":3})" << "Sent to 3 people";
    QTest::newRow("no data still closes") << "null" << "Sent to 0 people";
}

void TestAnnouncements::success()
{
    QFETCH(QString, reply);
    QFETCH(QString, message);
    // The envelope is written out here so that its data can be null as well, which must still
    // count as a success.
    m_env->server.on("POST", "/admin/announcements", TestReply::json(200, {{"ok", true}, {"data", parsed(reply.toUtf8())}}));
    AnnouncementsScreen *screen = openScreen(JsonValue::array());
    AnnouncementForm *form = compose(screen);
    form->titleField()->setText(QStringLiteral("Town hall"));
    form->messageField()->setText(QStringLiteral("At 11."));
    // The audience is left at everyone, so nothing has to be chosen for the checks to pass.
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    QTRY_COMPARE(this->message(), message);
    QTRY_VERIFY(!m_env->nav->findChild<AnnouncementForm *>());
    // The first load came with the screen; the second shows that the list is fetched again after a
    // send, in each row, even when the reply had no data.
    QTRY_COMPARE(count("GET", "/admin/announcements"), 2);
    QCOMPARE(count("POST", "/admin/announcements"), 1);
}

// ---- pictures ----

void TestAnnouncements::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Three views, two window sizes and two themes give 12 pictures. The first size is a desktop
    // window, the second a narrow one.
    for (const char *form : {"page", "compose", "people"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", form, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(form) << size << dark;
}

// The demo company's announcements as the stand-in answers them, and the compose sheet.
void TestAnnouncements::renders()
{
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Started with the same moment as the fixture's clock, so that its dates and the relative
    // times on the cards agree.
    DemoStandin standin(kNow);
    // An empty text means that it started; otherwise the text becomes the reason of the failed
    // test.
    const QString error = standin.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    StandinCalls &api = standin.api();
    const JsonValue list = api.call(QStringLiteral("/admin/announcements"));
    QCOMPARE(AnnouncementsService::items(list).size(), 4);
    m_env->server.on("GET", "/admin/org", TestReply::ok(api.call(QStringLiteral("/admin/org"))));
    m_env->server.on("GET", "/admin/employees", TestReply::ok(api.call(QStringLiteral("/admin/employees"))));

    // Set before the screen is created, so that its widgets are built under the right theme.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    AnnouncementsScreen *screen = openScreen(list, size);
    QTRY_COMPARE(cards(screen).size(), 4);
    // Both other views start from the same filled-in sheet over the list; they differ in the
    // audience and in whether a moment is set.
    if (form != QLatin1String("page")) {
        AnnouncementForm *sheet = compose(screen);
        sheet->titleField()->setText(QStringLiteral("Office closed on Friday"));
        sheet->messageField()->setText(QStringLiteral("The office is closed for the festival; enjoy the long weekend."));
        if (form == QLatin1String("people")) {
            chooseKind(sheet, QStringLiteral("people"));
            // Relies on the demo company having an active employee of this name.
            personBox(sheet, QStringLiteral("Vikram Nair"))->click();
            sheet->setSchedule(IndiaMoment{QDate(2024, 5, 6), QTime(9, 30)});
        } else {
            chooseKind(sheet, QStringLiteral("departments"));
            chip(sheet, QStringLiteral("Marketing"))->click();
        }
    }
    // Past the tabs' slide, so the picture shows where it settles.
    QTest::qWait(400);
    QCoreApplication::processEvents();
    // Takes the whole navigator, so the sheet is pictured together with the page behind it.
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    // View, size and theme are all passed on, as they are what tells the 12 pictures apart.
    QVERIFY(Renders::keep(picture, QStringLiteral("announcements-") + form, size, dark));
}

// Creates the application object that widgets need and runs the tests. The .moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestAnnouncements)
#include "test_announcements.moc"
