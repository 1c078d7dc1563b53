// The account deletion page against the test server: what the explanation says for the
// service's values, the gate before asking, what is sent and what follows a request, a
// refusal and a cancellation, the pending card, and the reason's length however it arrives.
#include "screens/shared/delete_account_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "widgets/cards.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text_editor.h"
#include "widgets/theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Goes through UTF-8, so characters outside Latin-1 reach the parser unharmed.
JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// Both lists are JSON text rather than values, because they are spliced into the reply in status()
// and streamed into rows as they are.
const char *const kRemoved = R"(["Your profile and sign-in","Your photos and notes"])";
const char *const kKept = R"(["Attendance records, without your name"])";

// The arguments are JSON text, not plain values: "null" gives a JSON null and "\"14\"" gives a
// text, so rows can feed the page wrong types. The call of arg() with all four texts replaces the
// markers in one pass, so a percent sign inside a list is not taken for a marker.
JsonValue status(const QString &request = QStringLiteral("null"), const QString &days = QStringLiteral("30"))
{
    return json(QStringLiteral(R"({"request":%1,"days":%2,"removed":%3,"kept":%4})")
                    .arg(request, days, QString::fromLatin1(kRemoved), QString::fromLatin1(kKept)));
}

// The two dates differ in kind: requested_at is an ISO moment that the page formats itself, while
// due_by is ready-made text that the page prints as it came.
const char *const kPending = R"({"requested_at":"2024-05-03T10:15:00+05:30","due_by":"2 June 2024"})";

} // namespace

// Drives the real page through its widgets, found by object name, against a server that answers on
// request. The GET handler reads m_status each time it is called, so a test changes what the next
// load sees by assigning that member. The usual course is open(), then input through fillAndAsk(),
// then the answer to the question in overlay(), then checks on the requests the server recorded.
class TestDeleteAccount : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void days_data();
    void days();
    void lists_data();
    void lists();
    void pendingText_data();
    void pendingText();

    void askNeedsTheTickAndAPassword();
    void ask_data();
    void ask();
    void refusalKeepsEverything();
    void cancel();
    void stateSurvivesAReload();
    void reasonStopsAtTheLimit_data();
    void reasonStopsAtTheLimit();

    void renders_data();
    void renders();

private:
    DeleteAccountScreen *open(const JsonValue &first, QSize size = {1280, 820});
    // Looks the widget up afresh on each call, because a reload replaces the cards and leaves
    // older pointers dangling. Gives null when there is no page or no such widget, which lets the
    // tests check that a card is absent.
    template <class W> W *find(const char *name) const
    {
        return m_screen ? m_screen->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    Overlay *overlay() const;
    QString message() const { return MessageHost::find(m_env->nav)->text(); }
    // The explanation card top to bottom: headings as "# title", lines as their text.
    QStringList explanation() const;
    void fillAndAsk(const QString &password, const QString &reason);

    // The fixture holds the server, the context and the navigator the page is pushed on. It is
    // built anew by init() for each row of each test.
    std::unique_ptr<ScreenFixture> m_env;
    // A QPointer turns null by itself when the page is deleted, so nothing has to reset it in
    // cleanup().
    QPointer<DeleteAccountScreen> m_screen;
    JsonValue m_status;
};

void TestDeleteAccount::init()
{
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.user = {{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}}, .messageTime = 60s});
    // Puts a plain page underneath, so the deletion page is opened on top of another one and is
    // not the first in the navigator.
    m_env->nav->push(new QWidget);
    // The service as the tests set it: what GET answers now.
    m_env->server.on("GET", "/me/deletion", [this](const HttpRequest &) { return TestReply::ok(m_status); });
}

// Qt Test calls this after every data row, not just after every test, so handlers, recorded
// requests and typed text never carry over to the next row.
void TestDeleteAccount::cleanup()
{
    m_env.reset();
}

DeleteAccountScreen *TestDeleteAccount::open(const JsonValue &first, QSize size)
{
    // Must be set before the page exists, since its first load asks the GET handler, which answers
    // with this value.
    m_status = first;
    m_screen = new DeleteAccountScreen(*m_env->ctx);
    m_env->nav->push(m_screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    // QTRY_VERIFY contains a plain return, which does not compile in a function that returns a
    // pointer, hence the lambda. When the wait fails the test is marked as failed, but open()
    // still goes on and returns the page.
    [&] { QTRY_VERIFY(m_screen->loader()->content()); }();
    return m_screen;
}

// Closed overlays can still be children of the navigator for a while, so they are passed over.
// With several open, the last one found wins; null means none is open, which the tests use to see
// that a question has gone.
Overlay *TestDeleteAccount::overlay() const
{
    Overlay *found = nullptr;
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            found = o;
    return found;
}

QStringList TestDeleteAccount::explanation() const
{
    QStringList lines;
    // Follows the layout instead of findChildren(), because the order on the page is part of what
    // lists() checks.
    const QLayout *column = find<AppCard>("qv_deletion_explained")->child()->layout();
    for (int i = 0; i < column->count(); ++i) {
        // Null for spacers and nested layouts. The casts of a null pointer give null as well, and
        // the middle branch tests w itself, so such items add no line.
        QWidget *w = column->itemAt(i)->widget();
        if (auto *heading = qobject_cast<SectionHeader *>(w))
            lines << "# " + heading->titleLabel()->text();
        else if (w && w->objectName() == QLatin1String("qv_deletion_line"))
            lines << w->findChild<QLabel *>("qv_deletion_line_text")->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            lines << label->text();
    }
    return lines;
}

// The order matters at the end: the ask button is off until the box is ticked, and a click on a
// disabled button does nothing. This gets as far as the question; no request is expected before
// its OK button is pressed.
void TestDeleteAccount::fillAndAsk(const QString &password, const QString &reason)
{
    find<FormField>("qv_deletion_reason")->textEditor()->setFocus();
    QTest::keyClicks(find<FormField>("qv_deletion_reason")->textEditor(), reason);
    QTest::keyClicks(find<FormField>("qv_deletion_password")->edit(), password);
    find<QCheckBox>("qv_deletion_understood")->click();
    find<QPushButton>("qv_deletion_ask")->click();
}

// ---- what the page says ----

void TestDeleteAccount::days_data()
{
    QTest::addColumn<QString>("days");
    QTest::addColumn<int>("named");
    // Zero, a missing value and a negative number all fall back to 30, so the page never promises
    // a deletion in 0 or -4 days.
    QTest::newRow("0") << "0" << 30;
    QTest::newRow("missing") << "null" << 30;
    QTest::newRow("negative") << "-4" << 30;
    QTest::newRow("14") << "14" << 14;
    // A number sent as text is read as that number and does not fall back to 30.
    QTest::newRow("14 as text") << "\"14\"" << 14;
    QTest::newRow("1") << "1" << 1;
}

void TestDeleteAccount::days()
{
    QFETCH(QString, days);
    QFETCH(int, named);
    open(status(QStringLiteral("null"), days));
    // One day needs the singular, which is what the row with 1 is there for.
    const QString within = named == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(named);
    QCOMPARE(find<QLabel>("qv_deletion_days")->text(),
             QStringLiteral("It is deleted within %1 of asking, and cannot be undone.").arg(within));
    // The question names the same days.
    fillAndAsk(QStringLiteral("pw"), QString());
    // The question appears some time after the click, so it is waited for. Its title, text and
    // buttons can be read directly afterwards.
    QTRY_VERIFY(overlay() && overlay()->findChild<QLabel *>("qv_confirm_message"));
    QCOMPARE(overlay()->findChild<QLabel *>("qv_overlay_title")->text(), QStringLiteral("Delete your account?"));
    QCOMPARE(overlay()->findChild<QLabel *>("qv_confirm_message")->text(),
             QStringLiteral("An admin will delete it within %1. After that you cannot sign in, and it cannot be brought back.")
                 .arg(within));
    QCOMPARE(overlay()->findChild<QPushButton *>("qv_confirm_ok")->text(), QStringLiteral("Ask to delete"));
    overlay()->findChild<QPushButton *>("qv_confirm_cancel")->click();
    QTRY_VERIFY(!overlay());
    // Lets work that is still queued finish first. Without it, a request sent late after the
    // cancel would slip past the count of 0.
    drainDeferredWork();
    QCOMPARE(m_env->count("POST", "/me/deletion"), 0);
}

// Whatever the lists hold, both headings and the line about the days remain; just the lines
// between them vary.
void TestDeleteAccount::lists_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("lines");
    const QString days = QStringLiteral("It is deleted within 30 days of asking, and cannot be undone.");
    QTest::newRow("texts") << kRemoved << kKept
                           << QStringList{"# What is deleted", "Your profile and sign-in", "Your photos and notes",
                                          "# What is kept", "Attendance records, without your name", days};
    QTest::newRow("missing") << "null" << "null" << QStringList{"# What is deleted", "# What is kept", days};
    // A text and an object both count as an empty list. In particular, the value "b" of the object
    // must not turn up as a line.
    QTest::newRow("not lists") << "\"all of it\"" << R"({"a":"b"})" << QStringList{"# What is deleted", "# What is kept", days};
    // Items that are not text are printed and not dropped: 12 without decimals, 2.5 as it is, and
    // a boolean as the word true.
    QTest::newRow("a number among texts") << R"(["Photos",12,2.5])" << "[true]"
                                          << QStringList{"# What is deleted", "Photos", "12", "2.5", "# What is kept", "true", days};
}

void TestDeleteAccount::lists()
{
    QFETCH(QString, removed);
    QFETCH(QString, kept);
    QFETCH(QStringList, lines);
    open(json(QStringLiteral(R"({"request":null,"days":30,"removed":%1,"kept":%2})").arg(removed, kept)));
    QCOMPARE(explanation(), lines);
}

// The date of asking needs at least a full day: 2024-05-03 is shown as a weekday and date, with or
// without a time after it. "2024-05" is too short and becomes a dash.
void TestDeleteAccount::pendingText_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("text");
    const QString rest = QStringLiteral(". Until then you can keep using the app, or cancel the request.");
    QTest::newRow("full moment") << kPending << "You asked on Friday, 3 May. An admin will delete it by 2 June 2024" + rest;
    QTest::newRow("date only") << R"({"requested_at":"2024-05-03","due_by":"2 June 2024"})"
                               << "You asked on Friday, 3 May. An admin will delete it by 2 June 2024" + rest;
    QTest::newRow("too short") << R"({"requested_at":"2024-05","due_by":"soon"})"
                               << "You asked on -. An admin will delete it by soon" + rest;
    // A missing due_by leaves its place in the sentence empty instead of showing a dash, unlike
    // the date of asking.
    QTest::newRow("missing") << R"({})" << "You asked on -. An admin will delete it by " + rest;
}

void TestDeleteAccount::pendingText()
{
    QFETCH(QString, request);
    QFETCH(QString, text);
    open(status(request));
    // The pending card and the request card exclude each other: with a request in place the form
    // must not be there at all.
    QVERIFY(find<AppCard>("qv_deletion_pending"));
    QVERIFY(!find<AppCard>("qv_deletion_request"));
    QCOMPARE(find<QLabel>("qv_deletion_pending_text")->text(), text);
    QCOMPARE(find<AppCard>("qv_deletion_pending")->shownBorder(), ThemeX::c().bad);
}

// ---- asking ----

void TestDeleteAccount::askNeedsTheTickAndAPassword()
{
    open(status());
    // This pointer can be kept through the test because nothing here reloads the page.
    auto *ask = find<QPushButton>("qv_deletion_ask");
    QCOMPARE(ask->text(), QStringLiteral("Ask to delete my account"));
    QVERIFY(!ask->isEnabled());
    find<QCheckBox>("qv_deletion_understood")->click();
    QVERIFY(ask->isEnabled());
    // The tick alone enables the button, so a missing password is caught at the click. The page
    // answers with an error message and must not open the question.
    ask->click();
    QTRY_COMPARE(message(), QStringLiteral("Enter your password to confirm."));
    QVERIFY(MessageHost::find(m_env->nav)->isError());
    QVERIFY(!overlay());
    // Unticked again, the button is off once more.
    find<QCheckBox>("qv_deletion_understood")->click();
    QVERIFY(!ask->isEnabled());
    // Gives a request sent by mistake time to reach the server before the count is taken.
    drainDeferredWork();
    QCOMPARE(m_env->count("POST", "/me/deletion"), 0);
}

void TestDeleteAccount::ask_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("sentReason");
    QTest::addColumn<bool>("reloadFails");
    // The spaces around and inside the password are sent untouched, since they may belong to it.
    // The reason loses the spaces at its ends.
    QTest::newRow("as typed, reason trimmed") << " pw 1 " << "  Moving on  " << "Moving on" << false;
    // Three spaces are a password like any other here; just an empty field is refused. A reason of
    // nothing but spaces is sent as empty text.
    QTest::newRow("blank password as typed, blank reason empty") << "   " << "   " << "" << false;
    QTest::newRow("no reason") << "demo1234" << "" << "" << false;
    QTest::newRow("reload fails: password still cleared") << "demo1234" << "x" << "x" << true;
}

void TestDeleteAccount::ask()
{
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QFETCH(QString, sentReason);
    QFETCH(bool, reloadFails);
    open(status());
    // The handler changes what GET answers at the moment the POST arrives. The reload after the
    // request is then the first load to see the pending state, or the error.
    m_env->server.on("POST", "/me/deletion", [this, reloadFails](const HttpRequest &) {
        if (reloadFails)
            m_env->server.on("GET", "/me/deletion", TestReply::fail(500, QStringLiteral("server_error"), QStringLiteral("Try later.")));
        else
            m_status = status(QString::fromLatin1(kPending));
        return TestReply::ok(JsonValue::object());
    });
    // Forgets the GET of the first load, so the first recorded request is the POST and the count
    // of GETs below is that of reloads.
    m_env->server.clearRequests();
    fillAndAsk(password, reason);
    QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>("qv_confirm_ok"));
    overlay()->findChild<QPushButton *>("qv_confirm_ok")->click();

    QVERIFY(m_env->server.waitForRequests(1));
    QCOMPARE(m_env->server.requests().first().method, QByteArray("POST"));
    // Compares the whole body, so an additional key fails the test. It also shows that reason is
    // sent as an empty text, not left out, when nothing was typed.
    QCOMPARE(parsed(m_env->server.requests().first().body),
             (JsonValue{{"password", password.toStdString()}, {"reason", sentReason.toStdString()}}));
    // Waits for exactly one reload and for its end. Checking on the arrival of the GET alone would
    // look at the page before the answer had been applied.
    QTRY_VERIFY(m_env->count("GET", "/me/deletion") == 1 && !m_screen->loader()->isRefreshing());
    // The request itself succeeded, so the password must be gone even though the page could not be
    // loaded again. The old form stays with the reason as typed, spaces included, and the message
    // is that of the failed load.
    if (reloadFails) {
        QTRY_COMPARE(message(), QStringLiteral("Try later."));
        QVERIFY(find<AppCard>("qv_deletion_request"));
        QCOMPARE(find<FormField>("qv_deletion_password")->text(), QString());
        QCOMPARE(find<FormField>("qv_deletion_reason")->text(), reason);
    } else {
        QTRY_VERIFY(find<AppCard>("qv_deletion_pending"));
        QCOMPARE(message(), QStringLiteral("Request sent"));
        QVERIFY(!find<AppCard>("qv_deletion_request"));
        QVERIFY(find<QPushButton>("qv_deletion_cancel"));
    }
}

// After a refusal the user should be able to correct the password and ask again, so both fields
// keep their text and the page is not reloaded.
void TestDeleteAccount::refusalKeepsEverything()
{
    open(status());
    m_env->server.on("POST", "/me/deletion",
                     TestReply::fail(422, QStringLiteral("wrong_password"), QStringLiteral("Your password is not right.")));
    m_env->server.clearRequests();
    fillAndAsk(QStringLiteral("wrong"), QStringLiteral("Moving"));
    QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>("qv_confirm_ok"));
    overlay()->findChild<QPushButton *>("qv_confirm_ok")->click();
    QTRY_COMPARE(message(), QStringLiteral("Your password is not right."));
    QVERIFY(MessageHost::find(m_env->nav)->isError());
    QCOMPARE(find<FormField>("qv_deletion_password")->text(), QStringLiteral("wrong"));
    QCOMPARE(find<FormField>("qv_deletion_reason")->text(), QStringLiteral("Moving"));
    // A reload would come after the message, so queued work is run to its end before the count of
    // 0 means anything.
    drainDeferredWork();
    QCOMPARE(m_env->count("GET", "/me/deletion"), 0);
}

void TestDeleteAccount::cancel()
{
    open(status(QString::fromLatin1(kPending)));
    QCOMPARE(find<QPushButton>("qv_deletion_cancel")->text(), QStringLiteral("Cancel the request"));
    // The state changes inside the handler, so the form can return only through a load made after
    // the DELETE was answered.
    m_env->server.on("DELETE", "/me/deletion", [this](const HttpRequest &) {
        m_status = status();
        return TestReply::ok(JsonValue::object());
    });
    m_env->server.clearRequests();
    // Unlike asking, cancelling sends its request straight from the click; no question has to be
    // answered first.
    find<QPushButton>("qv_deletion_cancel")->click();
    QVERIFY(m_env->server.waitForRequests(1));
    QCOMPARE(m_env->server.requests().first().method, QByteArray("DELETE"));
    QVERIFY(m_env->server.requests().first().body.isEmpty());
    QTRY_VERIFY(find<AppCard>("qv_deletion_request"));
    QVERIFY(!find<AppCard>("qv_deletion_pending"));
    QCOMPARE(message(), QStringLiteral("Request cancelled. Your account stays."));
}

void TestDeleteAccount::stateSurvivesAReload()
{
    open(status());
    QTest::keyClicks(find<FormField>("qv_deletion_reason")->textEditor(), QStringLiteral("Leaving"));
    QTest::keyClicks(find<FormField>("qv_deletion_password")->edit(), QStringLiteral("pw"));
    find<QCheckBox>("qv_deletion_understood")->click();
    FormField *password = find<FormField>("qv_deletion_password");
    QVERIFY(password->isTextHidden());
    QCOMPARE(password->visibilityToggle()->toolTip(), QStringLiteral("Show password"));
    // Shows the password, so that the reload has a state to preserve that differs from the hidden
    // one a new field starts with.
    password->visibilityToggle()->trigger();
    // Watches the old card. Once this turns null the card was really destroyed and the form built
    // again, so the values checked below were carried over and not simply left in place.
    QPointer<AppCard> before = find<AppCard>("qv_deletion_request");

    QVERIFY(finish(m_screen->loader()->reload()).ok());
    QTRY_VERIFY(!before);
    // The former pointer belongs to the destroyed card, so the field has to be looked up again
    // before it is touched.
    password = find<FormField>("qv_deletion_password");
    QCOMPARE(password->text(), QStringLiteral("pw"));
    QVERIFY(!password->isTextHidden());
    QCOMPARE(password->visibilityToggle()->toolTip(), QStringLiteral("Hide password"));
    QCOMPARE(find<FormField>("qv_deletion_reason")->text(), QStringLiteral("Leaving"));
    QVERIFY(find<QCheckBox>("qv_deletion_understood")->isChecked());
    // The button follows the restored tick; otherwise the box would look ticked beside a button
    // that is off.
    QVERIFY(find<QPushButton>("qv_deletion_ask")->isEnabled());
}

void TestDeleteAccount::reasonStopsAtTheLimit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typed") << "typed";
    QTest::newRow("pasted") << "pasted";
    QTest::newRow("inserted in the middle") << "inserted";
    // Each emoji takes two UTF-16 units, so this row can meet the limit of 500 in the middle of a
    // character, which plain letters cannot do.
    QTest::newRow("an emoji across the limit") << "emoji";
}

void TestDeleteAccount::reasonStopsAtTheLimit()
{
    QFETCH(QString, how);
    open(status());
    FormField *reason = find<FormField>("qv_deletion_reason");
    TextEditor *editor = reason->textEditor();
    // No counter is shown, so the limit has to hold without any visible hint in the field.
    QVERIFY(!reason->findChild<QLabel *>("qv_field_counter"));
    // Leaves room for five more units, so each way of adding text below starts under the limit and
    // runs over it.
    const QString start = QString(495, QLatin1Char('a'));
    editor->setFocus();
    QTest::keyClicks(editor, start);
    QCOMPARE(reason->text(), start);
    if (how == QLatin1String("typed")) {
        // Nine letters are typed and five fit: 495 + 5 = 500. The other four must be ignored.
        QTest::keyClicks(editor, QStringLiteral("bcdefghij"));
    } else if (how == QLatin1String("pasted")) {
        QApplication::clipboard()->setText(QString(600, QLatin1Char('b')));
        editor->paste();
    } else if (how == QLatin1String("emoji")) {
        // Four letters bring the text to 499 units. The first emoji would need units 500 and 501,
        // so it is left out whole and the length stays at 499.
        QApplication::clipboard()->setText(QStringLiteral("bbbb\U0001F600\U0001F600"));
        editor->paste();
    } else {
        // textCursor() returns a copy, so the moved cursor has to be set back on the editor before
        // the text goes in at position 10. The ten letters before it must remain in front.
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(10);
        editor->setTextCursor(cursor);
        editor->insertPlainText(QString(600, QLatin1Char('b')));
    }
    // A character of two halves is kept whole or left out.
    QCOMPARE(reason->text().size(), how == QLatin1String("emoji") ? 499 : 500);
    // A high surrogate at the end would be the first half of a character whose second half was cut
    // off.
    QVERIFY(!reason->text().back().isHighSurrogate());
    QVERIFY(reason->text().startsWith(start.left(10)));
    // Still 500 when the reason is sent.
    QTest::keyClicks(find<FormField>("qv_deletion_password")->edit(), QStringLiteral("pw"));
    find<QCheckBox>("qv_deletion_understood")->click();
    find<QPushButton>("qv_deletion_ask")->click();
    QTRY_VERIFY(overlay() && overlay()->findChild<QPushButton *>("qv_confirm_ok"));
    m_env->server.on("POST", "/me/deletion", TestReply::ok(JsonValue::object()));
    m_env->server.clearRequests();
    overlay()->findChild<QPushButton *>("qv_confirm_ok")->click();
    QVERIFY(m_env->server.waitForRequests(1));
    // The service must receive what the field shows, so neither the field nor the sending code may
    // cut the text a second time.
    QCOMPARE(QString::fromStdString(parsed(m_env->server.requests().first().body)["reason"].get<std::string>()),
             reason->text());
}

// ---- pictures ----

void TestDeleteAccount::renders_data()
{
    Renders::addSizeRows();
}

void TestDeleteAccount::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // Carries a third deleted item and a longer kept line than the other tests, so the pictures
    // show lines that may need to wrap on a narrow page.
    const JsonValue lists = json(R"({"removed":["Your profile and sign-in","Your photos and notes","Your desktop activity minutes"],
        "kept":["Attendance and work records, without your name, for the company's books"]})");
    JsonValue asking = lists;
    asking["request"] = nullptr;
    asking["days"] = 30;
    open(asking, size);
    QTest::keyClicks(find<FormField>("qv_deletion_reason")->textEditor(), QStringLiteral("Moving to another city."));
    find<QCheckBox>("qv_deletion_understood")->click();
    drainDeferredWork(1);
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(), QStringLiteral("delete-account-request"), size, dark));

    JsonValue pending = asking;
    pending["request"] = json(QString::fromLatin1(kPending));
    // The second picture reuses the open page: the new status takes effect with the reload, and
    // the wait for the pending card makes sure that the old form is not photographed.
    m_status = pending;
    QVERIFY(finish(m_screen->loader()->reload()).ok());
    QTRY_VERIFY(find<AppCard>("qv_deletion_pending"));
    drainDeferredWork(1);
    // The pending page has to fit without scrolling at each of the sizes rendered.
    QVERIFY(!find<PageList>("qv_deletion_list")->verticalScrollBar()->isVisible());
    QVERIFY(Renders::keep(m_env->nav->grab().toImage(), QStringLiteral("delete-account-pending"), size, dark));
}

// Creates a full application object, which widgets and the clipboard need.
QTEST_MAIN(TestDeleteAccount)
#include "test_delete_account.moc"
