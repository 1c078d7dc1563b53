// The leave and correction requests screen against the test server: how it opens, the two
// forms' checks and bodies, the rows as shown, cancelling a pending leave request, switching
// tabs while the other list is still coming, and the pictures.
#include "core/clock.h"
#include "core/json.h"
#include "core/tasks.h"
#include "core/request_texts.h"
#include "screens/employee/requests_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "widgets/cards.h"
#include "widgets/floating_button.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/picker_field.h"
#include "widgets/pills.h"
#include "widgets/text_editor.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// 00:30 on 3 May 2024 in India: still 2 May in UTC.
const QDateTime kNow(QDate(2024, 5, 2), QTime(19, 0), Qt::UTC);

JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// A label that is not there gives the same empty text as a label without text. cardText therefore
// looks for the optional labels itself before it adds them.
QString labelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// A row's texts top to bottom, the pill's label after the title, a button in brackets.
QString cardText(const QWidget *card)
{
    // The title is added even when its label is missing, which leaves an empty first part. The
    // other parts appear only if their widget exists, so a note label shown without text would
    // leave a gap between bars and fail the comparison. An example is "Fri, 3 May | Pending |
    // Casual leave · 1 day | Errand | [Cancel request]".
    QStringList parts{labelText(card, "qv_request_title")};
    if (const auto *pill = card->findChild<Pill *>(QStringLiteral("qv_request_status")))
        parts << pill->spec().label;
    for (const char *name : {"qv_request_type", "qv_request_times", "qv_request_reason", "qv_request_note"})
        if (card->findChild<QLabel *>(QString::fromLatin1(name)))
            parts << labelText(card, name);
    if (const auto *cancel = card->findChild<QPushButton *>(QStringLiteral("qv_request_cancel")))
        parts << QStringLiteral("[") + cancel->text() + QStringLiteral("]");
    return parts.join(QStringLiteral(" | "));
}

// The system's short clock; the C locale's has seconds, so the pickers' style stands in for it.
QString clockText(QTime t)
{
    // Shows a time as the fields are expected to show it, so the tests hold on machines with other
    // locales. Under the C locale 18:00 becomes "6:00 PM".
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? t.toString(QStringLiteral("h:mm AP")) : system.toString(t, QLocale::ShortFormat);
}

} // namespace

// The tests share one pattern: init makes a fresh fixture with empty lists, the test registers its
// own replies over those, openScreen signs in and shows the screen, and the helpers reach into
// whichever overlay is open. List replies must be registered before openScreen, because the screen
// loads its first list by itself.
class TestRequests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entry_data();
    void entry();
    void leaveForm_data();
    void leaveForm();
    void refusedSendKeepsTheForm();
    void formClosedWhileSending_data();
    void formClosedWhileSending();
    void correctionForm_data();
    void correctionForm();

    void shownTime_data();
    void shownTime();
    void rows_data();
    void rows();

    void cancel_data();
    void cancel();
    void cancelWithoutAUsableId_data();
    void cancelWithoutAUsableId();
    void tabSwitchHidesTheOtherRows();

    void renders_data();
    void renders();

private:
    RequestsScreen *openScreen(const QString &date = QString(), bool leave = false, QSize size = {1280, 820});
    Overlay *overlay() const;
    // Gives null while no overlay is open or the name is not in it, so it can be polled inside
    // QTRY macros. It searches the overlay found by overlay(): with a picker open over a form the
    // form's fields are out of reach, and must be fetched before or after.
    template <class W> W *inOverlay(const char *name) const
    {
        Overlay *o = overlay();
        return o ? o->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    QList<QWidget *> shownCards(RequestsScreen *screen) const;
    QString message() const { return MessageHost::find(m_env->nav)->text(); }
    // The body of the last POST to `path`.
    JsonValue sentBody(const QByteArray &path) const
    {
        // Later matches overwrite earlier ones, so the last POST wins. If none was sent the result
        // is a JSON null, which differs from the objects that the tests expect.
        JsonValue body;
        for (const HttpRequest &r : m_env->server.requests())
            if (r.method == "POST" && r.path == path)
                body = parsed(r.body);
        return body;
    }
    bool messageIsError() const { return MessageHost::find(m_env->nav)->isError(); }
    void typeReason(const char *field, const QString &text);
    void pickTimeIn(const char *field, QTime expectedStart, QTime chosen);

    std::unique_ptr<ScreenFixture> m_env;
};

// The clock stands at 00:30 on 3 May in India, so "today" in the tests is 3 May although UTC still
// has 2 May. Messages last 60 seconds, longer than the default wait of a QTRY macro, so that one
// cannot vanish before it is compared. Both lists are empty unless a test registers another reply.
void TestRequests::init()
{
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .messageTime = 60s});
    m_env->server.on("GET", "/leaves", TestReply::ok(JsonValue::array()));
    m_env->server.on("GET", "/corrections", TestReply::ok(JsonValue::array()));
}

void TestRequests::cleanup()
{
    m_env.reset();
}

RequestsScreen *TestRequests::openScreen(const QString &date, bool leave, QSize size)
{
    m_env->signIn({{"id", 2}, {"name", "Vikram Nair"}, {"role", "employee"}, {"work_mode", "content"}});
    // A page below, so the screen is pushed as it is from the today screen.
    m_env->nav->push(new QWidget);
    auto *screen = new RequestsScreen(*m_env->ctx, date, leave);
    m_env->nav->push(screen);
    // The size is set before the window is shown, so the screen is laid out for the size that the
    // test asked for from the start.
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

Overlay *TestRequests::overlay() const
{
    // Closed overlays can still be children of the window until they are deleted, so they are
    // skipped. Among the open ones the last found wins: a picker opened over a form is returned
    // while it is open, and the form again once the picker has closed.
    Overlay *found = nullptr;
    for (Overlay *o : m_env->nav->window()->findChildren<Overlay *>())
        if (!o->isClosed())
            found = o;
    return found;
}

// An absent loader or content gives an empty list, so callers can poll the size right after
// opening the screen. Cards of both kinds are collected, which lets a test notice a leave row
// showing on the corrections tab. Visibility is asked relative to the list, so hidden cards left
// in it do not count.
QList<QWidget *> TestRequests::shownCards(RequestsScreen *screen) const
{
    QList<QWidget *> cards;
    QWidget *list = screen->loader() ? screen->loader()->content() : nullptr;
    if (!list)
        return cards;
    for (AppCard *card : list->findChildren<AppCard *>())
        if ((card->objectName() == QLatin1String("qv_leave_card") || card->objectName() == QLatin1String("qv_correction_card"))
            && card->isVisibleTo(list))
            cards << card;
    return cards;
}

// A failed QVERIFY in this helper normally returns from the helper alone, and the calling test
// runs on with the failure recorded.
void TestRequests::typeReason(const char *field, const QString &text)
{
    auto *reason = inOverlay<FormField>(field);
    QVERIFY(reason);
    reason->setText(text);
}

// Opens the time field's picker, checks where it starts and takes `chosen`.
void TestRequests::pickTimeIn(const char *field, QTime expectedStart, QTime chosen)
{
    // The field is fetched while the form is the open overlay, and its pointer is kept for the
    // last check. Once the picker is up, the same lookup would search the picker and find nothing.
    auto *picker = inOverlay<PickerField>(field);
    QVERIFY(picker);
    QTest::mouseClick(picker->box(), Qt::LeftButton);
    QTRY_VERIFY(inOverlay<QTimeEdit>("qv_picker_time"));
    auto *edit = inOverlay<QTimeEdit>("qv_picker_time");
    QCOMPARE(edit->time(), expectedStart);
    edit->setTime(chosen);
    inOverlay<QPushButton>("qv_picker_ok")->click();
    // Waited for, because the field takes the new value once the picker has been accepted, which
    // need not happen within the click.
    QTRY_COMPARE(picker->value(), clockText(chosen));
}

// ---- opening ----

void TestRequests::entry_data()
{
    // A date opens its correction and wins over the leave flag; the flag alone opens the leave
    // form. "3 May · 1 day" also proves that today is taken in Indian time, since UTC would give 2
    // May.
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("leave");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::newRow("neither: the list only") << "" << false << "leave" << "" << "";
    QTest::newRow("a day: its correction") << "2024-05-01" << false << "correction" << "qv_correction_form"
                                           << "Wednesday, 1 May";
    QTest::newRow("leave: the leave form on today") << "" << true << "leave" << "qv_leave_form" << "3 May \u00B7 1 day";
    QTest::newRow("both: the correction wins") << "2024-04-30" << true << "correction" << "qv_correction_form"
                                               << "Tuesday, 30 April";
}

void TestRequests::entry()
{
    QFETCH(QString, date);
    QFETCH(bool, leave);
    QFETCH(QString, tab);
    QFETCH(QString, form);
    QFETCH(QString, field);
    RequestsScreen *screen = openScreen(date, leave);
    QCOMPARE(screen->tab(), tab);
    QCOMPARE(screen->tabs()->selectedIndex(), tab == QLatin1String("leave") ? 0 : 1);
    QCOMPARE(screen->addButton()->text(), tab == QLatin1String("leave") ? QStringLiteral("Request leave")
                                                                        : QStringLiteral("New correction"));
    QTRY_VERIFY(screen->loader()->content());
    // Only the list of the shown tab is loaded. A request for the other one at this point would
    // mean that both are fetched on opening.
    QCOMPARE(m_env->count("GET", tab == QLatin1String("leave") ? "/leaves" : "/corrections"), 1);
    QCOMPARE(m_env->count("GET", tab == QLatin1String("leave") ? "/corrections" : "/leaves"), 0);
    if (form.isEmpty()) {
        // Lets queued work run before the check. Otherwise the test could pass just because a form
        // that was about to open had not opened yet.
        drainDeferredWork();
        QVERIFY(!overlay());
        return;
    }
    QTRY_VERIFY(overlay());
    QWidget *shown = overlay()->findChild<QWidget *>(form);
    QVERIFY(shown);
    // Only one form opens.
    QCOMPARE(m_env->nav->window()->findChildren<Overlay *>().size(), 1);
    const char *fieldName = form == QLatin1String("qv_leave_form") ? "qv_leave_dates" : "qv_correction_day";
    QCOMPARE(shown->findChild<PickerField *>(QString::fromLatin1(fieldName))->value(), field);
    const QString title = form == QLatin1String("qv_leave_form") ? QStringLiteral("Request leave")
                                                                 : QStringLiteral("Request a correction");
    bool titled = false;
    for (const QLabel *label : overlay()->findChildren<QLabel *>())
        titled = titled || label->text() == title;
    QVERIFY(titled);
}

// ---- the leave form ----

void TestRequests::leaveForm_data()
{
    // Both ends count: 3 to 5 May is 3 days, and 30 April to 3 May is 4. The last row picks the
    // later day first, and the body must still have from_date before to_date. The replies differ
    // on purpose (null, a row, an empty object), as a success must not depend on its data.
    QTest::addColumn<QDate>("end");       // invalid: the range is left at today
    QTest::addColumn<int>("type");        // position in the Type list
    QTest::addColumn<QString>("dates");
    QTest::addColumn<QString>("reply");   // the success's data
    QTest::addColumn<QString>("body");
    QTest::newRow("today only, casual, null data") << QDate() << 0 << "3 May \u00B7 1 day" << "null"
        << R"({"from_date":"2024-05-03","to_date":"2024-05-03","leave_type":"casual","reason":"Family function"})";
    QTest::newRow("three days, sick, a row back") << QDate(2024, 5, 5) << 1 << "3 May to 5 May \u00B7 3 days"
        << R"({"id":9,"status":"pending"})"
        << R"({"from_date":"2024-05-03","to_date":"2024-05-05","leave_type":"sick","reason":"Family function"})";
    QTest::newRow("ends picked backwards, unpaid") << QDate(2024, 4, 30) << 3 << "30 Apr to 3 May \u00B7 4 days" << "{}"
        << R"({"from_date":"2024-04-30","to_date":"2024-05-03","leave_type":"unpaid","reason":"Family function"})";
}

void TestRequests::leaveForm()
{
    QFETCH(QDate, end);
    QFETCH(int, type);
    QFETCH(QString, dates);
    QFETCH(QString, reply);
    QFETCH(QString, body);
    // Registered before the form is used, so the test can later tell by the count that the click
    // with a blank reason sent nothing.
    m_env->server.on("POST", "/leaves", TestReply::ok(json(reply)));
    RequestsScreen *screen = openScreen();
    QTRY_VERIFY(screen->loader()->content());
    screen->addButton()->click();
    QTRY_VERIFY(inOverlay<QWidget>("qv_leave_form"));
    auto *datesField = inOverlay<PickerField>("qv_leave_dates");
    QCOMPARE(datesField->value(), QStringLiteral("3 May \u00B7 1 day"));

    // A blank reason stops the form; the message stays until the reason is typed in.
    typeReason("qv_leave_reason", QStringLiteral("   "));
    inOverlay<BusyButton>("qv_request_send")->click();
    auto *reason = inOverlay<FormField>("qv_leave_reason");
    QTRY_COMPARE(reason->error().value_or(QString()), QStringLiteral("Please add a reason"));
    // Setting the text from code must leave the error in place; the key press after it must clear
    // it. The spaces and the line break around the reason are there for the body check, which
    // expects the trimmed "Family function".
    reason->textEditor()->setText(QStringLiteral("  Family function \n"));
    QCOMPARE(reason->error().value_or(QString()), QStringLiteral("Please add a reason"));
    QTest::keyClick(reason->textEditor(), Qt::Key_Backspace);
    QCOMPARE(reason->error(), std::nullopt);

    if (end.isValid()) {
        QTest::mouseClick(datesField->box(), Qt::LeftButton);
        QTRY_VERIFY(inOverlay<QCalendarWidget>("qv_picker_calendar"));
        auto *calendar = inOverlay<QCalendarWidget>("qv_picker_calendar");
        // Sixty days before 3 May 2024 is 4 March: 30 days back to 3 April and 30 more. The upper
        // end lies a year ahead, further than in the correction's day picker, which stops at
        // today.
        QCOMPARE(calendar->minimumDate(), QDate(2024, 3, 4));
        QCOMPARE(calendar->maximumDate(), QDate(2025, 5, 3));
        // The signal stands in for clicks on two day cells. The first click starts the range at 3
        // May and the second ends it, which for 30 April means an end before the start.
        emit calendar->clicked(QDate(2024, 5, 3));
        emit calendar->clicked(end);
        inOverlay<QPushButton>("qv_picker_ok")->click();
        // The picker must be gone before the next lookup. While it is open inOverlay searches the
        // picker, and the type field of the form would come back as null.
        QTRY_VERIFY(!inOverlay<QCalendarWidget>("qv_picker_calendar"));
    }
    QTRY_COMPARE(datesField->value(), dates);
    auto *combo = inOverlay<ChoiceField>("qv_leave_type")->combo();
    QStringList labels;
    for (int i = 0; i < combo->count(); ++i)
        labels << combo->itemText(i);
    QCOMPARE(labels, (QStringList{"Casual", "Sick", "Paid", "Unpaid", "Other"}));
    // setCurrentIndex does not emit activated, which QComboBox keeps for a choice made by the
    // user, so the signal is emitted by hand. Position 3 is "Unpaid" and must be sent as "unpaid".
    combo->setCurrentIndex(type);
    emit combo->activated(type);

    QCOMPARE(m_env->count("POST", "/leaves"), 0);
    // Counted just before sending, so the reload after a success shows as exactly one more GET,
    // however many loads came earlier.
    const qsizetype loads = m_env->count("GET", "/leaves");
    inOverlay<BusyButton>("qv_request_send")->click();
    QTRY_COMPARE(m_env->count("POST", "/leaves"), 1);
    QCOMPARE(sentBody("/leaves"), json(body));
    // A success closes the form, whatever data came with it, and the list comes again.
    QTRY_VERIFY(!overlay());
    QTRY_COMPARE(m_env->count("GET", "/leaves"), loads + 1);
    QVERIFY(message().isEmpty());
}

// A refusal must cost the user nothing: the message is the server's own, the form stays open with
// its reason, and the same button works for a second try.
void TestRequests::refusedSendKeepsTheForm()
{
    m_env->server.on("POST", "/leaves",
                     TestReply::fail(409, QStringLiteral("overlap"), QStringLiteral("You already asked for leave on some of these days.")));
    openScreen(QString(), true);
    QTRY_VERIFY(inOverlay<QWidget>("qv_leave_form"));
    typeReason("qv_leave_reason", QStringLiteral("Trip"));
    auto *send = inOverlay<BusyButton>("qv_request_send");
    send->click();
    QTRY_COMPARE(message(), QStringLiteral("You already asked for leave on some of these days."));
    QVERIFY(messageIsError());
    QVERIFY(inOverlay<QWidget>("qv_leave_form"));
    QCOMPARE(inOverlay<FormField>("qv_leave_reason")->text(), QStringLiteral("Trip"));
    // The button stays busy while the request is out. The second click has to wait for this.
    QTRY_VERIFY(!send->isBusy());
    // Sent again once the service takes it.
    m_env->server.on("POST", "/leaves", TestReply::ok(nullptr));
    send->click();
    QTRY_VERIFY(!overlay());
    QCOMPARE(m_env->count("POST", "/leaves"), 2);
}

// A form closed while its request is out: the page still learns how it went.
void TestRequests::formClosedWhileSending_data()
{
    // The refused correction carries the same text as the refused leave request. It shows that the
    // page passes on the server's message as it came, and does not choose one by the kind of
    // request.
    QTest::addColumn<bool>("leave");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // shown on the page afterwards; empty: none
    QTest::newRow("leave, taken") << true << 200 << "";
    QTest::newRow("leave, refused") << true << 409 << "You already asked for leave on some of these days.";
    QTest::newRow("correction, taken") << false << 200 << "";
    QTest::newRow("correction, refused") << false << 409 << "You already asked for leave on some of these days.";
}

void TestRequests::formClosedWhileSending()
{
    QFETCH(bool, leave);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QByteArray path = leave ? "/leaves" : "/corrections";
    std::shared_ptr<HttpResponder> held;
    m_env->server.onRaw("POST", path, [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held = r; });
    RequestsScreen *screen = openScreen(leave ? QString() : QStringLiteral("2024-05-02"), leave);
    QTRY_VERIFY(inOverlay<QWidget>(leave ? "qv_leave_form" : "qv_correction_form"));
    // The first load has to be over before the loads are counted below. If it arrived later, it
    // would be mistaken for the reload that follows the reply.
    QTRY_VERIFY(screen->loader()->content());
    // A correction without a time is stopped by the form's own check and would not reach the
    // server, so there would be no request to hold. A leave form is complete with just its reason.
    if (!leave)
        pickTimeIn("qv_correction_out", QTime(17, 20), QTime(18, 0));
    typeReason(leave ? "qv_leave_reason" : "qv_correction_reason", QStringLiteral("Trip"));
    inOverlay<BusyButton>("qv_request_send")->click();
    QTRY_VERIFY(held);
    const qsizetype loads = m_env->count("GET", path);

    // The form is closed while the reply is still held back, so whatever shows afterwards must
    // come from the page and not from the form.
    QTest::keyClick(overlay(), Qt::Key_Escape);
    QTRY_VERIFY(!overlay());
    if (status == 200)
        held->respond(200, TestReply::ok(nullptr).body);
    else
        held->respond(status, TestReply::fail(status, QStringLiteral("overlap"), message).body);
    // The list comes again after a refusal as well as after a success. Waiting for it first also
    // means that the empty message expected for a success is compared after the reply has arrived,
    // not before.
    QTRY_COMPARE(m_env->count("GET", path), loads + 1);
    // Written with this-> because the fetched column of the same name hides the method.
    QTRY_COMPARE(this->message(), message);
    if (!message.isEmpty())
        QVERIFY(messageIsError());
}

// ---- the correction form ----

void TestRequests::correctionForm_data()
{
    // A time left out stays "No change" in its field and becomes null in the body. The missing
    // time is reported before the missing reason. Accepting 17:20, where the picker starts, still
    // counts as choosing a time. A 1 February correction is sent with its own date although the
    // day picker reaches back only to 4 March.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QTime>("in");     // invalid: not chosen
    QTest::addColumn<QTime>("out");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("body");
    const QString noTime = QStringLiteral("Choose the correct check-in or check-out time");
    QTest::newRow("no time, though a reason") << "2024-05-01" << QTime() << QTime() << "Forgot" << noTime << "";
    QTest::newRow("no time, no reason: the time first") << "2024-05-01" << QTime() << QTime() << "  " << noTime << "";
    QTest::newRow("a time, no reason") << "2024-05-01" << QTime() << QTime(17, 20) << " " << "Please add a reason" << "";
    QTest::newRow("check-out at the picker's start") << "2024-05-01" << QTime() << QTime(17, 20) << " Forgot to check out "
        << "" << R"({"work_date":"2024-05-01","check_in":null,"check_out":"17:20","reason":"Forgot to check out"})";
    QTest::newRow("both, zero-padded, today") << "" << QTime(9, 5) << QTime(18, 40) << "App did not open" << ""
        << R"({"work_date":"2024-05-03","check_in":"09:05","check_out":"18:40","reason":"App did not open"})";
    QTest::newRow("a day beyond the picker's range is kept") << "2024-02-01" << QTime(8, 0) << QTime() << "Old day" << ""
        << R"({"work_date":"2024-02-01","check_in":"08:00","check_out":null,"reason":"Old day"})";
}

void TestRequests::correctionForm()
{
    QFETCH(QString, date);
    QFETCH(QTime, in);
    QFETCH(QTime, out);
    QFETCH(QString, reason);
    QFETCH(QString, error);
    QFETCH(QString, body);
    m_env->server.on("POST", "/corrections", TestReply::ok(nullptr));
    RequestsScreen *screen = openScreen(date);
    // With no date in the row the form is reached by the button, which offers a correction only
    // after the second tab is chosen.
    if (date.isEmpty()) {
        // From the button: today's correction.
        QTRY_VERIFY(screen->loader()->content());
        screen->tabs()->segment(1)->click();
        QCOMPARE(screen->tab(), QStringLiteral("correction"));
        screen->addButton()->click();
    }
    QTRY_VERIFY(inOverlay<QWidget>("qv_correction_form"));
    auto *day = inOverlay<PickerField>("qv_correction_day");
    // An empty date stands for today, 3 May by the fixture's clock in India.
    const QDate shownDay = date.isEmpty() ? QDate(2024, 5, 3) : QDate::fromString(date, Qt::ISODate);
    QCOMPARE(day->value(), shownDay.toString(QStringLiteral("dddd, d MMMM")));

    // The day picker: 60 days back to today, held to that range; cancelling keeps the day.
    QTest::mouseClick(day->box(), Qt::LeftButton);
    QTRY_VERIFY(inOverlay<QCalendarWidget>("qv_picker_calendar"));
    auto *calendar = inOverlay<QCalendarWidget>("qv_picker_calendar");
    QCOMPARE(calendar->minimumDate(), QDate(2024, 3, 4));
    QCOMPARE(calendar->maximumDate(), QDate(2024, 5, 3));
    // The calendar cannot select a day outside its range, so 1 February shows as 4 March there,
    // while 1 May shows as itself. Cancelling below must not write that moved day back to the
    // field.
    QCOMPARE(calendar->selectedDate(), std::clamp(shownDay, QDate(2024, 3, 4), QDate(2024, 5, 3)));
    inOverlay<QPushButton>("qv_picker_cancel")->click();
    QTRY_VERIFY(!inOverlay<QCalendarWidget>("qv_picker_calendar"));
    QCOMPARE(day->value(), shownDay.toString(QStringLiteral("dddd, d MMMM")));

    QCOMPARE(inOverlay<PickerField>("qv_correction_in")->value(), QStringLiteral("No change"));
    QCOMPARE(inOverlay<PickerField>("qv_correction_out")->value(), QStringLiteral("No change"));
    // Each field's picker starts at 17:20, even the check-out after 09:05 was chosen for the
    // check-in.
    if (in.isValid())
        pickTimeIn("qv_correction_in", QTime(17, 20), in);
    if (out.isValid())
        pickTimeIn("qv_correction_out", QTime(17, 20), out);
    typeReason("qv_correction_reason", reason);

    inOverlay<BusyButton>("qv_request_send")->click();
    if (!error.isEmpty()) {
        // The missing time is shown in the reason field too; the form puts both of its errors
        // there.
        QTRY_COMPARE(inOverlay<FormField>("qv_correction_reason")->error().value_or(QString()), error);
        // Queued work gets its chance first, so a request that was still on its way would be
        // counted here.
        drainDeferredWork();
        QCOMPARE(m_env->count("POST", "/corrections"), 0);
        QVERIFY(inOverlay<QWidget>("qv_correction_form"));
        return;
    }
    QTRY_COMPARE(m_env->count("POST", "/corrections"), 1);
    QCOMPARE(sentBody("/corrections"), json(body));
    QTRY_VERIFY(!overlay());
    // Two loads in total: the one that showed the corrections tab and the one after the send.
    // Opening and cancelling pickers must add none.
    QTRY_COMPARE(m_env->count("GET", "/corrections"), 2);
}

// ---- rows ----

void TestRequests::shownTime_data()
{
    // The hour turns to twelve-hour form: 00 becomes 12 AM, 11 stays AM and 12 is 12 PM. The
    // minute is kept as text, so "7:5" gives "7:5 AM", and seconds are dropped. Text without a
    // colon or with an hour that is no number comes back unchanged. Null or absent gives "Keep".
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("shown");
    QTest::newRow("evening") << R"({"t":"18:05"})" << "6:05 PM";
    QTest::newRow("just after midnight") << R"({"t":"00:30"})" << "12:30 AM";
    QTest::newRow("noon") << R"({"t":"12:00"})" << "12:00 PM";
    QTest::newRow("before noon") << R"({"t":"11:59"})" << "11:59 AM";
    QTest::newRow("null") << R"({"t":null})" << "Keep";
    QTest::newRow("missing") << R"({})" << "Keep";
    QTest::newRow("seconds dropped") << R"({"t":"18:05:30"})" << "6:05 PM";
    QTest::newRow("minute as sent") << R"({"t":"7:5"})" << "7:5 AM";
    QTest::newRow("hour not a number") << R"({"t":"x:10"})" << "x:10";
    QTest::newRow("no colon") << R"({"t":"1805"})" << "1805";
}

void TestRequests::shownTime()
{
    QFETCH(QString, row);
    QFETCH(QString, shown);
    QCOMPARE(RequestTexts::shownTime(json(row), "t"), shown);
}

void TestRequests::rows_data()
{
    // The expected cards are written in the form that cardText builds. The last column is the
    // empty state as title, bar and message, and stays empty when rows are expected.
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QString>("empty");
    // The ids 3, 2, 1, 5, 4 show that the rows keep the server's order and are not sorted by id.
    // An empty type reads "Leave", and a note that is empty or blank gives no "Admin:" line. A
    // single day gets its weekday, a range does not. The last row is a correction and must be
    // dropped although it is pending.
    QTest::newRow("leave rows, in the order sent; only pending can be cancelled") << "leave"
        << R"([{"id":3,"from_date":"2024-05-03","to_date":"2024-05-03","status":"pending","leave_type":"casual","days":1,"reason":"Errand","decision_note":null},
              {"id":2,"from_date":"2024-04-01","to_date":"2024-04-03","status":"approved","leave_type":"sick","days":3,"reason":"Flu","decision_note":"Get well soon."},
              {"id":1,"from_date":"2024-03-04","to_date":"2024-03-05","status":"rejected","leave_type":"","days":2,"reason":"Trip","decision_note":"Busy week."},
              {"id":5,"from_date":"2024-02-05","to_date":"2024-02-05","status":"rejected","leave_type":"casual","days":1,"reason":"Fair","decision_note":""},
              {"id":4,"from_date":"2024-02-02","to_date":"2024-02-02","status":"rejected","leave_type":"casual","days":1,"reason":"Match","decision_note":"  "},
              {"work_date":"2024-05-01","status":"pending","current_status":"present"}])"
        << QStringList{"Fri, 3 May | Pending | Casual leave \u00B7 1 day | Errand | [Cancel request]",
                       "1 Apr to 3 Apr | Approved | Sick leave \u00B7 3 days | Flu | Admin: Get well soon.",
                       "4 Mar to 5 Mar | Rejected | Leave \u00B7 2 days | Trip | Admin: Busy week.",
                       "Mon, 5 Feb | Rejected | Casual leave \u00B7 1 day | Fair",
                       "Fri, 2 Feb | Rejected | Casual leave \u00B7 1 day | Match"}
        << "";
    // Correction rows need no id, and a pending one has no cancel button. A null current_status
    // still leaves the row a correction. The leave row at the end of the reply is dropped here, as
    // the correction is on the other tab.
    QTest::newRow("correction rows; leave rows never show") << "correction"
        << R"([{"work_date":"2024-05-01","status":"pending","check_in":null,"check_out":"18:05","reason":"Forgot","decision_note":null,"current_status":"present"},
              {"work_date":"2024-04-29","status":"approved","check_in":"00:30","check_out":"12:00","reason":"Night shoot","decision_note":"Fixed.","current_status":null},
              {"id":1,"from_date":"2024-05-03","to_date":"2024-05-03","status":"pending","leave_type":"casual","days":1}])"
        << QStringList{"Wed, 1 May | Pending | In: Keep   Out: 6:05 PM | Forgot",
                       "Mon, 29 Apr | Approved | In: 12:30 AM   Out: 12:00 PM | Night shoot | Admin: Fixed."}
        << "";
    // The reply has a row, but of the other kind. The empty state must follow from the rows shown,
    // not from the length of the reply.
    QTest::newRow("no leave row") << "leave" << R"([{"work_date":"2024-05-01","current_status":"present"}])" << QStringList()
                                  << "No leave requests yet|Plan time off and your admin will be notified.";
    // An object in place of the list is treated as no rows, so the page shows its empty state and
    // no error.
    QTest::newRow("no correction, data not a list") << "correction" << R"({"rows":[]})" << QStringList()
                                                    << "No corrections yet|Forgot to check out? Ask your admin to fix the time here.";
}

void TestRequests::rows()
{
    QFETCH(QString, tab);
    QFETCH(QString, reply);
    QFETCH(QStringList, cards);
    QFETCH(QString, empty);
    m_env->server.on("GET", tab == QLatin1String("leave") ? "/leaves" : "/corrections", TestReply::ok(json(reply)));
    // A date is the way to open the screen on the corrections tab. It brings up the form as well,
    // so the form is waited for and closed before the rows are read.
    RequestsScreen *screen = openScreen(tab == QLatin1String("leave") ? QString() : QStringLiteral("2024-05-01"));
    QTRY_VERIFY(screen->loader()->content());
    if (tab != QLatin1String("leave")) {
        QTRY_VERIFY(overlay());
        overlay()->close();
    }
    QStringList shown;
    for (const QWidget *card : shownCards(screen))
        shown << cardText(card);
    QCOMPARE(shown, cards);
    auto *state = screen->loader()->content()->findChild<EmptyState *>(QStringLiteral("qv_requests_empty"));
    // Without an empty state the text is a null QString, which compares equal to the "" in the
    // data rows.
    QCOMPARE(state ? state->title() + QLatin1Char('|') + state->message() : QString(), empty);
}

// ---- cancelling ----

void TestRequests::cancel_data()
{
    // The status is used only when the question is confirmed; the 0 of the declined row is a
    // filler.
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("status");   // of the DELETE's reply
    QTest::addColumn<QString>("message");
    QTest::newRow("declined: nothing sent") << false << 0 << "";
    QTest::newRow("cancelled") << true << 200 << "Request cancelled";
    QTest::newRow("refused: the list comes again all the same") << true << 409 << "Only a pending request can be cancelled.";
}

void TestRequests::cancel()
{
    QFETCH(bool, confirm);
    QFETCH(int, status);
    QFETCH(QString, message);
    // An id that needs encoding in a path.
    m_env->server.on("GET", "/leaves", TestReply::ok(json(
        R"([{"id":"a/b 7","from_date":"2024-05-06","to_date":"2024-05-07","status":"pending","leave_type":"paid","days":2,"reason":"Bank"}])")));
    // The id "a/b 7" must arrive as "a%2Fb%207". With a plain slash it would be two path segments
    // and miss this handler.
    m_env->server.on("DELETE", "/leaves/a%2Fb%207",
                     status == 200 ? TestReply::ok(nullptr)
                                   : TestReply::fail(status, QStringLiteral("not_pending"), QStringLiteral("Only a pending request can be cancelled.")));
    RequestsScreen *screen = openScreen();
    QTRY_COMPARE(shownCards(screen).size(), 1);
    const qsizetype loads = m_env->count("GET", "/leaves");
    shownCards(screen).first()->findChild<QPushButton *>(QStringLiteral("qv_request_cancel"))->click();
    QTRY_VERIFY(overlay());
    QStringList texts;
    for (const QLabel *label : overlay()->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(QStringLiteral("Cancel this request?")) && texts.contains(QStringLiteral("You can always send a new one.")),
             qPrintable(texts.join(QLatin1Char('|'))));
    // The answers are told apart by their whole text: "Cancel request" confirms and "Cancel"
    // declines, so a search for a part of the text would match both. Looking inside the overlay
    // leaves out the card's own button, which also reads "Cancel request".
    QPushButton *answer = nullptr;
    for (QPushButton *b : overlay()->findChildren<QPushButton *>())
        if (b->text() == (confirm ? QStringLiteral("Cancel request") : QStringLiteral("Cancel")))
            answer = b;
    QVERIFY(answer);
    answer->click();
    QTRY_VERIFY(!overlay());
    if (!confirm) {
        // Gives a wrongly started request time to show up before the counts are taken to prove
        // that declining sends nothing.
        drainDeferredWork();
        QCOMPARE(m_env->count("DELETE", "/leaves/a%2Fb%207"), 0);
        QCOMPARE(m_env->count("GET", "/leaves"), loads);
        QVERIFY(this->message().isEmpty());
        return;
    }
    QTRY_COMPARE(m_env->count("DELETE", "/leaves/a%2Fb%207"), 1);
    QTRY_COMPARE(this->message(), message);
    QCOMPARE(messageIsError(), status != 200);
    // The reload follows a refusal as well as a success. After a 409 the row on the page may be
    // out of date, and the fresh list shows its real state.
    QTRY_COMPARE(m_env->count("GET", "/leaves"), loads + 1);
}

void TestRequests::cancelWithoutAUsableId_data()
{
    // Each value is a piece of JSON with its own trailing comma, put directly before "from_date",
    // so an empty one leaves a valid row without an id. A fraction such as 7.5 must be turned
    // down, not cut to 7, which could name another request.
    QTest::addColumn<QByteArray>("id"); // the row's "id" entry, empty: none
    QTest::newRow("no id") << QByteArray();
    QTest::newRow("null") << QByteArray(R"("id":null,)");
    QTest::newRow("blank text") << QByteArray(R"("id":"  ",)");
    QTest::newRow("a fraction") << QByteArray(R"("id":7.5,)");
}

void TestRequests::cancelWithoutAUsableId()
{
    QFETCH(QByteArray, id);
    m_env->server.on("GET", "/leaves",
                     TestReply::ok(json(QStringLiteral(R"([{%1"from_date":"2024-05-06","to_date":"2024-05-06","status":"pending",)"
                                                       R"("leave_type":"paid","days":1,"reason":"Bank"}])")
                                            .arg(QString::fromLatin1(id)))));
    RequestsScreen *screen = openScreen();
    QTRY_COMPARE(shownCards(screen).size(), 1);
    // The cancel button is shown for a pending row even when its id cannot be used. The id is
    // checked on the click, and the message takes the place of the question.
    shownCards(screen).first()->findChild<QPushButton *>(QStringLiteral("qv_request_cancel"))->click();
    QTRY_COMPARE(message(), QStringLiteral("This request has no id, so it cannot be cancelled. Reload the list and try again."));
    QVERIFY(messageIsError());
    // Nothing asked that could not be done.
    QVERIFY(!overlay());
    drainDeferredWork();
    // Compares the method for each recorded request and not a count for one path, since a bad id
    // could end up in a path that the test does not foresee.
    for (const HttpRequest &r : m_env->server.requests())
        QVERIFY2(r.method != "DELETE", r.path.constData());
}

// ---- tabs ----

void TestRequests::tabSwitchHidesTheOtherRows()
{
    m_env->server.on("GET", "/leaves", TestReply::ok(json(
        R"([{"id":1,"from_date":"2024-05-06","to_date":"2024-05-06","status":"approved","leave_type":"paid","days":1,"reason":"Bank"}])")));
    // The corrections requests are collected and left unanswered, so the page can be examined
    // while that list is still loading. The size of this list also shows how many were sent.
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/corrections", [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    RequestsScreen *screen = openScreen();
    QTRY_COMPARE(shownCards(screen).size(), 1);

    screen->tabs()->segment(1)->click();
    QCOMPARE(screen->tab(), QStringLiteral("correction"));
    QCOMPARE(screen->tabs()->selectedIndex(), 1);
    QCOMPARE(screen->addButton()->text(), QStringLiteral("New correction"));
    // At once, before the corrections come: no leave row; the corrections' empty state.
    QVERIFY(shownCards(screen).isEmpty());
    // The empty state of the new tab stands in during the load. It is already in the content right
    // after the click, though its becoming visible is waited for.
    auto *state = screen->loader()->content()->findChild<EmptyState *>(QStringLiteral("qv_requests_empty"));
    QVERIFY(state);
    QTRY_VERIFY(state->isVisibleTo(screen));
    QCOMPARE(state->title(), QStringLiteral("No corrections yet"));

    QTRY_COMPARE(held.size(), 1);
    JsonValue rows = JsonValue::array();
    rows.push_back(json(R"({"work_date":"2024-05-01","status":"pending","check_in":"09:00","check_out":null,"reason":"Late app","current_status":"present"})"));
    held.first()->respond(200, TestReply::ok(rows).body);
    QTRY_COMPARE(shownCards(screen).size(), 1);
    QCOMPARE(shownCards(screen).first()->objectName(), QStringLiteral("qv_correction_card"));

    // And back: the leave rows again, from a new load.
    screen->tabs()->segment(0)->click();
    // The leave rows loaded earlier are not shown again at once. The list is cleared on the way
    // back too and filled from a second GET, which the last check counts.
    QVERIFY(shownCards(screen).isEmpty());
    QTRY_COMPARE(shownCards(screen).size(), 1);
    QCOMPARE(shownCards(screen).first()->objectName(), QStringLiteral("qv_leave_card"));
    QCOMPARE(m_env->count("GET", "/leaves"), 2);
}

// ---- pictures ----

void TestRequests::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Three forms, two sizes and two themes make twelve pictures, with row names such as "list
    // 420x800 dark". The narrow size shows the layout on a phone's width.
    for (const char *form : {"list", "leave", "correction"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", form, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(form) << size << dark;
}

void TestRequests::renders()
{
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Set before openScreen, so the screen is built in the right theme. The theme is not set back:
    // each row sets its own, and in the declared order no other test follows this one.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    m_env->server.on("GET", "/leaves", TestReply::ok(json(R"([
        {"id":5,"from_date":"2024-05-20","to_date":"2024-05-21","status":"pending","leave_type":"casual","days":2,"reason":"Cousin's wedding in Kochi.","decision_note":null},
        {"id":4,"from_date":"2024-05-10","to_date":"2024-05-10","status":"approved","leave_type":"paid","days":1,"reason":"Passport appointment.","decision_note":"Approved, enjoy."},
        {"id":3,"from_date":"2024-04-12","to_date":"2024-04-12","status":"rejected","leave_type":"casual","days":1,"reason":"Family function.","decision_note":"Campaign launch that day, sorry."},
        {"id":2,"from_date":"2024-03-18","to_date":"2024-03-20","status":"approved","leave_type":"sick","days":3,"reason":"Down with the flu.","decision_note":"Get well soon."}])")));
    m_env->server.on("GET", "/corrections", TestReply::ok(json(R"([
        {"work_date":"2024-04-26","status":"approved","check_in":null,"check_out":"18:45","reason":"Forgot to check out","decision_note":"Fixed.","current_status":"present"},
        {"work_date":"2024-04-22","status":"rejected","check_in":"09:00","check_out":"18:30","reason":"Was at the client's office all day.","decision_note":"Please check in from the client's place next time.","current_status":"absent"}])")));
    const bool correction = form == QLatin1String("correction");
    // The corrections tab from the start, so no tab is caught in its change.
    RequestsScreen *screen = openScreen(correction ? QStringLiteral("2024-05-02") : QString(), false, size);
    // Waits until the list has its rows, four for leave and two for corrections, so the picture
    // cannot catch the page while it is loading.
    QTRY_COMPARE(shownCards(screen).size(), correction ? 2 : 4);
    if (form == QLatin1String("leave")) {
        screen->addButton()->click();
        QTRY_VERIFY(inOverlay<QWidget>("qv_leave_form"));
        typeReason("qv_leave_reason", QStringLiteral("Cousin's wedding in Kochi, back on Thursday."));
    } else if (correction) {
        // The form is sent with a time but no reason, so the picture holds both a chosen time and
        // the error under the reason. With no time either, the error would be about the time.
        QTRY_VERIFY(inOverlay<QWidget>("qv_correction_form"));
        pickTimeIn("qv_correction_out", QTime(17, 20), QTime(18, 45));
        inOverlay<BusyButton>("qv_request_send")->click();
        QTRY_VERIFY(inOverlay<FormField>("qv_correction_reason")->error());
    }
    // Gives layout and repainting a moment to settle after the last click, before the window is
    // drawn into the picture.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    // The form's name, the size and the theme together tell the twelve pictures apart.
    QVERIFY(Renders::keep(picture, QStringLiteral("requests-") + form, size, dark));
}

QTEST_MAIN(TestRequests)
#include "test_requests.moc"
