// The report card and its photos against the test server: the limit from max_files, the
// source sheet and the picker, the upload of the first free files by their base names, the
// add tile during and after an upload, and removal with its question.
#include "support/cards_fixture.h"
#include "screens/employee/report_card.h"
#include "support/fake_image_picker.h"
#include "widgets/cards.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

// Ids run from 1 to n, so files(2) holds ids 1 and 2 and its index 1 is the file that removePhoto
// deletes as "/work/files/2". The list starts as an array, so n = 0 gives an empty list and not
// null.
JsonValue files(int n)
{
    JsonValue list = JsonValue::array();
    for (int i = 1; i <= n; ++i)
        list.push_back({{"id", i}, {"url", QStringLiteral("http://127.0.0.1:1/p%1.jpg").arg(i).toStdString()}});
    return list;
}

// Builds the day as the server would send it: checked in, in report mode, with the given number of
// photos on the attendance record. The summary "Met the client" is the text that textsAreTheForm
// expects in the editor, so changing one means changing the other.
JsonValue reportDay(JsonValue maxFiles, int photos)
{
    JsonValue day = {{"server_now", "2024-05-01T04:30:00Z"},
                     {"date", "2024-05-01"},
                     {"day_type", "workday"},
                     {"work_mode", "report"},
                     {"window", {{"open", true}}},
                     {"location", {{"check", false}}},
                     {"attendance",
                      {{"id", 5},
                       {"status", "checked_in"},
                       {"check_in", "2024-05-01T03:30:00Z"},
                       {"summary", "Met the client"},
                       {"notes", ""},
                       {"files", files(photos)}}}};
    // A JSON null leaves the key out altogether, so the "missing" row of limit_data tests an
    // absent max_files. Zero and negative numbers are passed on as they are.
    if (!maxFiles.is_null())
        day["max_files"] = maxFiles;
    return day;
}

} // namespace

// QtTest runs init and cleanup around each data row, so server replies, requests and picker state
// do not carry over; the temporary folder does. A test registers its replies, opens a day built by
// reportDay, acts on the card or calls ReportPhotos directly, then compares the card, the message
// and the requests that the server recorded.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    // The environment is built first because the picker is set on its context. The callback
    // captures this and reads m_picker when it is called, so a test may still set next and fail
    // afterwards.
    void init()
    {
        m_env = std::make_unique<CardsEnv>();
        m_picker = FakeImagePicker();
        ContextSetup(*m_env->env->ctx).setPickImages([this](QWidget *context) { return m_picker.pickImages(context); });
    }
    void cleanup()
    {
        // Ends the environment while m_picker is still alive. Members are destroyed in reverse
        // order, so without this the last environment, whose context holds a callback into
        // m_picker, would outlive the picker.
        m_env.reset();
    }

    void limit_data();
    void limit();
    void uploadName_data();
    void uploadName();
    void uploadFirstFreeFiles_data();
    void uploadFirstFreeFiles();
    void failuresReenableAdding_data();
    void failuresReenableAdding();
    void removePhoto();
    void removalPath_data();
    void removalPath();
    void textsAreTheForm();

private:
    ReportCard *card() const { return m_env->card<ReportCard>(TodaySlot::report); }
    // Picks through the source sheet; the picker answers with m_picker.next.
    void addThroughSheet();
    // WriteOnly truncates, so a later row that writes page0.jpg again replaces the old bytes. The
    // QFile closes when the function returns, which puts the bytes on disk before a caller hands
    // the path to the picker.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    std::unique_ptr<CardsEnv> m_env;
    FakeImagePicker m_picker;
    QTemporaryDir m_dir;
};

// The limit is given as JSON text. Absent, 0 and -2 fall back to ten, so 3 photos with a limit of
// 0 read "3/10"; 7 is taken as sent. At 10 of 10 there is no add tile.
void TestReport::limit_data()
{
    QTest::addColumn<QByteArray>("maxFiles");
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("addTile");
    QTest::newRow("missing") << QByteArray("null") << 0 << "0/10" << true;
    QTest::newRow("zero") << QByteArray("0") << 3 << "3/10" << true;
    QTest::newRow("negative") << QByteArray("-2") << 0 << "0/10" << true;
    QTest::newRow("seven") << QByteArray("7") << 0 << "0/7" << true;
    QTest::newRow("full") << QByteArray("10") << 10 << "10/10" << false;
}

void TestReport::limit()
{
    QFETCH(QByteArray, maxFiles);
    QFETCH(int, photos);
    QFETCH(QString, count);
    QFETCH(bool, addTile);
    m_env->open(reportDay(parsed(maxFiles), photos));
    QVERIFY(card() && card()->isVisible());
    QCOMPARE(card()->countLabel()->text(), count);
    QCOMPARE(card()->photoTiles(), photos);
    QCOMPARE(card()->addTile() != nullptr, addTile);
    // With the card full there is no tile to click, so adding is called directly. The picker's
    // opened count of 0 shows that the limit is checked before the gallery is reached.
    if (!addTile) {
        // No free slot: nothing is offered or picked.
        QVERIFY(finish(ReportPhotos::add(*m_env->screen)).finished);
        QCOMPARE(m_env->message(), QStringLiteral("You can attach up to 10 photos a day."));
        QVERIFY(m_env->messageIsError());
        QCOMPARE(m_picker.opened, 0);
    }
}

// Both separators count on whatever system the test runs: "C:\scans/day 1\page 3.webp" is cut
// after its last backslash and keeps the space. When nothing follows the last separator, or the
// path is empty, the name falls back to "report.jpg".
void TestReport::uploadName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("windows path") << "C:\\scans\\page1.jpg" << "page1.jpg";
    QTest::newRow("trailing backslash") << "C:\\scans\\" << "report.jpg";
    QTest::newRow("posix path") << "/home/asha/scans/page2.png" << "page2.png";
    QTest::newRow("mixed") << "C:\\scans/day 1\\page 3.webp" << "page 3.webp";
    QTest::newRow("bare name") << "page4.gif" << "page4.gif";
    QTest::newRow("empty") << "" << "report.jpg";
}

void TestReport::uploadName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(ReportPhotos::uploadName(path), name);
}

void TestReport::addThroughSheet()
{
    auto *add = qobject_cast<QAbstractButton *>(card()->addTile());
    QVERIFY(add && add->isEnabled());
    add->click();
    // The pointer is assigned inside the waiting macro, which evaluates the expression again until
    // the sheet's button exists and is visible. The checks below use the value of the last
    // evaluation.
    QAbstractButton *gallery = nullptr;
    QTRY_VERIFY((gallery = m_env->inOverlay<QAbstractButton>("qv_photo_gallery")) && gallery->isVisible());
    // The sheet is as wide and as high as its texts: none is cut.
    QTRY_VERIFY(gallery->width() > 0);
    QCoreApplication::processEvents();
    for (const QLabel *label : gallery->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->text().size() < 2)
            continue;
        // The whole text is measured as one line, so a label that wraps would fail here.
        // QRect::bottom() is top + height - 1: a label at 10 that is 20 high ends at 29 and still
        // fits a button 30 high, hence the strict comparison.
        const QRect room = label->contentsRect();
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= room.width(), qPrintable(label->text()));
        QVERIFY2(QFontMetrics(label->font()).height() <= room.height(), qPrintable(label->text()));
        QVERIFY2(QRect(label->mapTo(gallery, QPoint()), label->size()).bottom() < gallery->height(), qPrintable(label->text()));
    }
    QVERIFY(m_env->click("qv_photo_gallery"));
}

// The limit is ten in both rows. With 9 photos one slot is free, so three chosen files shrink to
// one sent; with 6 photos four are free and the four chosen all go. The success text changes
// between singular and plural.
void TestReport::uploadFirstFreeFiles_data()
{
    QTest::addColumn<int>("photos");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("limitLine");
    QTest::addColumn<QString>("success");
    QTest::newRow("one free of three chosen") << 9 << 3 << 1 << "Up to 1 more" << "Photo added";
    QTest::newRow("four free, four chosen") << 6 << 4 << 4 << "Up to 4 more" << "4 photos added";
}

void TestReport::uploadFirstFreeFiles()
{
    QFETCH(int, photos);
    QFETCH(int, chosen);
    QFETCH(int, sent);
    QFETCH(QString, limitLine);
    QFETCH(QString, success);
    // The picker hands back every chosen file, even more than fit, so the cut must come from the
    // code under test. Name and bytes carry the same number: in the first row page0.jpg with
    // "jpeg-0" is sent and page1.jpg and page2.jpg are not.
    for (int i = 0; i < chosen; ++i)
        m_picker.next.append(writeFile(QStringLiteral("page%1.jpg").arg(i), QByteArray("jpeg-") + QByteArray::number(i)));
    JsonValue reply = reportDay(10, photos)["attendance"];
    reply["files"] = files(photos + sent);
    m_env->server().on("POST", "/work/today/files", TestReply::ok(reply));
    m_env->open(reportDay(10, photos));

    // The sheet is opened by hand here, not through addThroughSheet, because its limit line has to
    // be read before the gallery button closes it.
    auto *add = qobject_cast<QAbstractButton *>(card()->addTile());
    add->click();
    QTRY_VERIFY(m_env->inOverlay<QLabel>("qv_photo_gallery_limit"));
    QCOMPARE(m_env->inOverlay<QLabel>("qv_photo_gallery_limit")->text(), limitLine);
    QVERIFY(m_env->click("qv_photo_gallery"));
    QTRY_COMPARE(m_env->message(), success);
    // The files travel together: four photos make one POST with four parts, each named "files[]"
    // and in the order chosen.
    QCOMPARE(m_env->count("POST", "/work/today/files"), 1);
    const QList<HttpPart> parts = m_env->server().last().parts();
    QCOMPARE(parts.size(), sent);
    for (int i = 0; i < sent; ++i) {
        QCOMPARE(parts[i].name, QByteArray("files[]"));
        QCOMPARE(parts[i].fileName, QStringLiteral("page%1.jpg").arg(i).toUtf8());
        QCOMPARE(parts[i].body, QByteArray("jpeg-") + QByteArray::number(i));
    }
    QCOMPARE(card()->photoTiles(), photos + sent);
    QCOMPARE(card()->countLabel()->text(), QStringLiteral("%1/10").arg(photos + sent));
    QVERIFY(!m_env->screen->uploading());
    QCOMPARE(m_env->tracker.syncs, 1);
}

// An empty message means that the text is not checked for that row, only that adding works again
// and the record is unchanged.
void TestReport::failuresReenableAdding_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused") << "refused" << "Too large";
    QTest::newRow("dropped connection") << "dropped" << QString();
    QTest::newRow("picker cannot open") << "picker" << "Could not open the gallery. Check the app permissions.";
}

void TestReport::failuresReenableAdding()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    m_picker.next = {writeFile(QStringLiteral("a.jpg"), "x")};
    m_picker.fail = how == QLatin1String("picker");
    std::shared_ptr<HttpResponder> held;
    // The first upload is held unanswered so that the running state can be looked at. Once cut is
    // true, a repeated request is aborted on arrival. The picker row registers this handler too,
    // and an upload there would stay held and fail the wait below.
    bool cut = false;
    if (how == QLatin1String("refused"))
        m_env->server().on("POST", "/work/today/files", TestReply::fail(413, "too_large", "Too large"));
    else
        m_env->server().onRaw("POST", "/work/today/files",
                              [&held, &cut](const HttpRequest &, std::shared_ptr<HttpResponder> r) {
                                  // The client may send once more on a fresh connection: cut that too.
                                  if (cut)
                                      r->abort();
                                  else
                                      held = r;
                              });
    m_env->open(reportDay(10, 0));
    // A copy taken before the attempt. Comparing it at the end shows that a failed upload leaves
    // the attendance record exactly as it was.
    const JsonValue before = *m_env->screen->attendance();
    addThroughSheet();
    if (how == QLatin1String("dropped")) {
        QTRY_VERIFY(held);
        // While it runs the add tile shows the spinner and takes no tap; the text stays editable.
        QVERIFY(m_env->screen->uploading());
        QVERIFY(!card()->addTile()->isEnabled());
        QVERIFY(card()->reportEdit()->isEnabled() && !card()->reportEdit()->isReadOnly());
        // Set before the abort, so that a resend finds it true. Otherwise the resend would be held
        // as the first one was, and the upload would not end.
        cut = true;
        held->abort();
        held.reset();
    }
    QTRY_VERIFY(!m_env->screen->uploading());
    QTRY_VERIFY(card()->addTile() && card()->addTile()->isEnabled());
    if (!message.isEmpty()) {
        QTRY_COMPARE(m_env->message(), message);
        QVERIFY(m_env->messageIsError());
    }
    QCOMPARE(*m_env->screen->attendance(), before);
}

void TestReport::removePhoto()
{
    JsonValue day = reportDay(10, 2);
    m_env->open(day);
    const JsonValue file = (*m_env->screen->attendance())["files"][1];

    // Cancelled: nothing is sent.
    auto cancelled = launch(ReportPhotos::remove(*m_env->screen, file));
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("qv_confirm_cancel"));
    QVERIFY(m_env->click("qv_confirm_cancel"));
    QTRY_VERIFY(cancelled->finished);
    // Opening a day sends nothing to the test server, so the total number of requests can be
    // compared instead of a count for one path.
    QCOMPARE(m_env->server().requests().size(), 0);

    // Refused: the message is the refusal's, with no success after it, and the tiles stay.
    m_env->server().on("DELETE", "/work/files/2", TestReply::fail(403, "forbidden", "Not yours"));
    auto refused = launch(ReportPhotos::remove(*m_env->screen, file));
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("qv_confirm_ok"));
    QVERIFY(m_env->click("qv_confirm_ok"));
    QTRY_VERIFY(refused->finished);
    // Read without waiting: once the removal has finished its message must already be up, and a
    // success text shown after the refusal would have replaced it.
    QCOMPARE(m_env->message(), QStringLiteral("Not yours"));
    QCOMPARE(card()->photoTiles(), 2);

    // Confirmed: the reply drives the tiles.
    JsonValue reply = day["attendance"];
    reply["files"] = files(1);
    m_env->server().on("DELETE", "/work/files/2", TestReply::ok(reply));
    auto removed = launch(ReportPhotos::remove(*m_env->screen, file));
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("qv_confirm_ok"));
    QVERIFY(m_env->click("qv_confirm_ok"));
    QTRY_VERIFY(removed->finished);
    QCOMPARE(m_env->message(), QStringLiteral("Photo removed"));
    QCOMPARE(card()->photoTiles(), 1);
    QCOMPARE(card()->countLabel()->text(), QStringLiteral("1/10"));
}

// 12, 12.0 and the text "12" all lead to the same path. An absent id, null, 0, text that is no
// number and an object offer no removal. The same id under an extra session goes to "/extra/files"
// instead.
void TestReport::removalPath_data()
{
    QTest::addColumn<QByteArray>("id"); // JSON; "" leaves the key out
    QTest::addColumn<bool>("extra");
    QTest::addColumn<QByteArray>("path"); // "" when no removal is offered
    QTest::newRow("whole number") << QByteArray("12") << false << QByteArray("/work/files/12");
    QTest::newRow("real") << QByteArray("12.0") << false << QByteArray("/work/files/12");
    QTest::newRow("numeric text") << QByteArray(R"("12")") << false << QByteArray("/work/files/12");
    QTest::newRow("extra session") << QByteArray("12.0") << true << QByteArray("/extra/files/12");
    QTest::newRow("missing") << QByteArray() << false << QByteArray();
    QTest::newRow("null") << QByteArray("null") << false << QByteArray();
    QTest::newRow("zero") << QByteArray("0") << false << QByteArray();
    QTest::newRow("not a number") << QByteArray(R"("a/b 2")") << false << QByteArray();
    QTest::newRow("a record") << QByteArray(R"({"id": 12})") << false << QByteArray();
}

void TestReport::removalPath()
{
    QFETCH(QByteArray, id);
    QFETCH(bool, extra);
    QFETCH(QByteArray, path);
    JsonValue file = {{"url", "http://127.0.0.1:1/p.jpg"}};
    // Empty bytes leave the key out, while the bytes "null" set it to a JSON null; the two rows
    // differ just here.
    if (!id.isEmpty())
        file["id"] = parsed(id);
    JsonValue day = reportDay(10, 0);
    JsonValue session = day["attendance"];
    session["files"] = JsonValue::array({file});
    // The record with the photo moves to the open extra session, and the attendance keeps no
    // files. The one tile expected below can therefore only come from the session.
    if (extra) {
        day["attendance"] = {{"id", 5}, {"status", "present"}, {"check_in", "2024-05-01T03:30:00Z"}};
        session["id"] = 9;
        session["kind"] = "after_hours";
        session["started_at"] = "2024-05-01T04:00:00Z";
        day["extra"] = {{"open", session}, {"sessions", JsonValue::array()}};
    } else {
        day["attendance"] = session;
    }
    m_env->open(day);
    QCOMPARE(card()->photoTiles(), 1);
    auto *remove = card()->findChild<QPushButton *>("qv_photo_remove");
    QVERIFY(remove);
    // A tile added to a shown card is shown by its layout from the event loop.
    QTRY_VERIFY(remove->parentWidget()->isVisibleTo(card()));
    // The tile stays in both cases and just its button is hidden. isVisibleTo also reports false
    // while a parent between button and card is hidden, so without the wait above the button could
    // look hidden merely because its tile was not shown yet.
    if (path.isEmpty()) {
        QVERIFY(!remove->isVisibleTo(card()));
        // Asked directly, nothing is asked and nothing sent.
        QVERIFY(finish(ReportPhotos::remove(*m_env->screen, file)).finished);
        QVERIFY(!m_env->overlay());
        QCOMPARE(m_env->server().requests().size(), 0);
        return;
    }
    QVERIFY(remove->isVisibleTo(card()));
    JsonValue reply = session;
    reply["files"] = JsonValue::array();
    m_env->server().on("DELETE", path, TestReply::ok(reply));
    remove->click();
    QTRY_VERIFY(m_env->inOverlay<QPushButton>("qv_confirm_ok"));
    QVERIFY(m_env->click("qv_confirm_ok"));
    QTRY_COMPARE(m_env->message(), QStringLiteral("Photo removed"));
    const QList<HttpRequest> &sent = m_env->server().requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method + " " + sent[0].path, "DELETE " + path);
    QCOMPARE(card()->photoTiles(), 0);
}

void TestReport::textsAreTheForm()
{
    m_env->open(reportDay(10, 0));
    QCOMPARE(card()->reportEdit()->toPlainText(), QStringLiteral("Met the client"));
    QCOMPARE(card()->header()->titleLabel()->text(), QStringLiteral("Today's report"));
    // 10050 characters are cut to 10000 both in the form and in the counter. The change is left
    // pending, not saved at once. The notes field has its own limit of 2000, set on the widget
    // itself.
    card()->reportEdit()->setPlainText(QString(10050, QLatin1Char('a')));
    QCOMPARE(m_env->screen->form().summary().size(), 10000);
    QCOMPARE(card()->counterLabel()->text(), QStringLiteral("10000/10000"));
    QCOMPARE(m_env->screen->saveState(), SaveState::pending);
    QCOMPARE(card()->notesEdit()->maxLength(), 2000);
}

// The Q_OBJECT class is declared in this source file, so moc's output has to be included here,
// after the class.
QTEST_MAIN(TestReport)
#include "test_report.moc"
