// The day card and its details sheet, and the work history screen against the test server:
// what a card and a sheet show for each kind of day, the dates asked for in India time, the
// chart's order, the report writers' counts, and replies of a grouping no longer chosen.
#include "core/clock.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/employee/day_card.h"
#include "screens/employee/work_screen.h"
#include "support/drain.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/photo_viewer.h"
#include "widgets/pills.h"
#include "widgets/theme.h"
#include "support/renders.h"
#include "support/settle.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {

// 00:30 on 3 May 2024 in India: still 2 May in New York and in UTC.
const QDateTime kNow(QDate(2024, 5, 2), QTime(19, 0), Qt::UTC);

// Turns a raw string literal into the parsed value the card and the server replies take, so a test
// can state a record just as it travels.
JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// A missing label and an empty one both come back as an empty string, so callers can't tell them
// apart. The lookup is recursive and returns the first match, so the name has to be unique under
// root.
QString labelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// The card's texts in reading order, the empty ones left out.
QString cardText(const DayCard *card)
{
    // The order comes from these name lists and not from where the widgets sit, so a match proves
    // which texts exist and what they say, not their position.
    QStringList parts;
    for (const char *name : {"qv_day_title", "qv_day_date", "qv_day_times", "qv_day_reason", "qv_day_extra"})
        parts << labelText(card, name);
    // Place and status are pills, whose text lives in their spec and not in a QLabel. A card
    // without a place has no such pill, and nothing is added for it.
    for (const char *name : {"qv_day_place", "qv_day_status"})
        if (const auto *pill = card->findChild<Pill *>(QString::fromLatin1(name)))
            parts << pill->spec().label;
    // The icon has no text to compare, so its colour role stands in for it: the warn role is a day
    // without a report, any other role a day with one.
    if (const auto *icon = card->findChild<QLabel *>(QStringLiteral("qv_day_report_icon")))
        parts << (icon->property("textColor").toString() == QLatin1String("warn") ? QStringLiteral("(warning)")
                                                                                 : QStringLiteral("(report)"));
    parts << labelText(card, "qv_day_report") << labelText(card, "qv_day_pieces");
    // A null QString equals an empty one, so this drops both the labels that don't exist and those
    // that exist with no text.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" | "));
}

// The sheet's blocks top to bottom: rows as "name = value", text blocks as "label: text",
// dividers as "--", the photos by their accessible names, buttons in brackets.
QStringList sheetLines(const QWidget *content)
{
    // Walks just the top level of the sheet's column. The order of the type checks below matters:
    // compound widgets have to be recognised before the plain button and label cases, and the
    // catch-all comes last.
    QStringList lines;
    const QLayout *column = content->layout();
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        // A nested layout is a heading line, such as the date beside its status pill, which
        // becomes "Friday, 3 May | Absent".
        if (QLayout *row = item->layout()) {
            QStringList parts;
            for (int j = 0; j < row->count(); ++j) {
                // Spacers in the row have no widget. qobject_cast gives null for a null pointer,
                // so they fall through both checks and add nothing.
                QWidget *w = row->itemAt(j)->widget();
                if (auto *label = qobject_cast<QLabel *>(w))
                    parts << label->text();
                else if (auto *pill = qobject_cast<Pill *>(w))
                    parts << pill->spec().label;
            }
            lines << parts.join(QStringLiteral(" | "));
            continue;
        }
        QWidget *w = item->widget();
        // Stretches and spacing in the column are layout items without a widget and are not part
        // of what is compared.
        if (!w)
            continue;
        if (auto *kv = qobject_cast<KvRow *>(w)) {
            // The weight is written into the line so that the expected lists also pin down which
            // figures stand out, such as "Worked = 8h (bold)".
            lines << kv->nameLabel()->text() + QStringLiteral(" = ") + kv->valueLabel()->text()
                         + (kv->valueLabel()->font().weight() >= QFont::Bold ? QStringLiteral(" (bold)") : QString());
        } else if (w->objectName() == QLatin1String("qv_day_block")) {
            // Relies on the block creating its caption before its text, as findChildren lists
            // siblings in the order they were added. A block with fewer than two labels would run
            // past the end of the list here.
            const auto labels = w->findChildren<QLabel *>();
            lines << labels.at(0)->text() + QStringLiteral(": ") + labels.at(1)->text();
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            lines << QStringLiteral("[") + button->text() + QStringLiteral("]");
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            lines << label->text();
        } else if (const auto photos = w->findChildren<QPushButton *>(QStringLiteral("qv_day_photo")); !photos.isEmpty()) {
            // The photo buttons sit together in one container, so they become a single line, such
            // as "Open photo 1, Open photo 2".
            QStringList names;
            for (const QPushButton *p : photos)
                names << p->accessibleName();
            lines << names.join(QStringLiteral(", "));
        } else if (w->property("divider").toBool()) {
            lines << QStringLiteral("--");
        } else {
            // Whatever matched nothing above is reported as a footer, not skipped, so an
            // unexpected widget in the sheet breaks the comparison instead of going unnoticed.
            lines << QStringLiteral("(footer)");
        }
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the rows for
// the slot of the same name, and init and cleanup run around each row, so no row sees another's
// server, clock or pages.
class TestWork : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void card_data();
    void card();
    void sheet_data();
    void sheet();
    void editRunsAfterTheSheetCloses();
    void photoOpensOverTheSheet();

    void range_data();
    void range();
    void chartAndCards_data();
    void chartAndCards();
    void bucketLine_data();
    void bucketLine();
    void reportWriters_data();
    void reportWriters();
    void replyOfAnEarlierTabIsDropped();
    void cardsKeepTheirPillsAtEveryWidth();
    void historyFollowsTodayWhileOpen();

    void renders_data();
    void renders();

private:
    void signIn(const char *workMode);
    QWidget *host();
    WorkScreen *openScreen(const char *workMode, QSize size = {1280, 820});
    Overlay *overlay() const;
    QWidget *sheetContent() const;
    PageList *shownList(WorkScreen *screen) const;

    // Holds the navigator, the server, the clock and the context that cards and screens are built
    // with. It lives for one row, so pointers taken from it must not outlast the test function.
    std::unique_ptr<ScreenFixture> m_env;
};

void TestWork::init()
{
    // The clock starts at half past midnight in India, so code that took the date from UTC would
    // be a day behind in each test that doesn't set its own time.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow});
}

void TestWork::cleanup()
{
    m_env.reset();
}

void TestWork::signIn(const char *workMode)
{
    // A null workMode leaves the key out of the user record altogether, which is different from
    // sending it with an empty value.
    JsonValue user = {{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}};
    if (workMode)
        user["work_mode"] = workMode;
    m_env->signIn(user);
}

QWidget *TestWork::host()
{
    // A bare page with a column layout, for tests that need a card without the history screen
    // around it. The layout installs itself on the page, so host()->layout() can be used at once.
    auto *page = new QWidget;
    new QVBoxLayout(page);
    m_env->nav->push(page);
    m_env->nav->show();
    return page;
}

WorkScreen *TestWork::openScreen(const char *workMode, QSize size)
{
    // Sign in first: the user's work mode decides what the screen builds, such as whether it has
    // tabs. The screen also asks for its history unprompted, so tests register the server's reply
    // before they call this.
    signIn(workMode);
    auto *screen = new WorkScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// Skips closed overlays because a closed one can still be a child of the navigator for a while.
// Without that check a test could read the sheet it has just closed.
Overlay *TestWork::overlay() const
{
    for (Overlay *o : m_env->nav->findChildren<Overlay *>())
        if (!o->isClosed())
            return o;
    return nullptr;
}

// Null until a sheet is open, so tests poll it with QTRY_VERIFY after a click and read the content
// after that.
QWidget *TestWork::sheetContent() const
{
    Overlay *o = overlay();
    auto *sheet = o ? o->findChild<QScrollArea *>(QStringLiteral("qv_day_sheet")) : nullptr;
    return sheet ? sheet->widget() : nullptr;
}

// Null while there is no loader or while the loader shows something other than a list. After a
// change of tab the previous list may still be there, so callers also check the list's "group"
// property.
PageList *TestWork::shownList(WorkScreen *screen) const
{
    return screen->loader() ? qobject_cast<PageList *>(screen->loader()->content()) : nullptr;
}

// ---- the day card ----

void TestWork::card_data()
{
    QTest::addColumn<QString>("userMode");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    // Without a check-in the card shows no times, place or piece count, so total_content 5 is
    // absent from the expected text. The 90 extra minutes read as 1h 30m, and zero extra pieces
    // are left out.
    QTest::newRow("no check-in: date, reason, extra line, status") << "content"
        << R"({"work_date":"2024-05-03","status":"absent","check_in":null,"reason":"Fever","extra_time":{"minutes":90,"total_content":0},"total_content":5})"
        << "" << "Fri, 3 May | Fever | + 1h 30m extra time | Absent";
    // 03:35 UTC plus 5:30 is 9:05 AM in India, and 125 minutes are 2h 5m. The null check-out makes
    // the range end in "now", and the reason stays hidden on a day that was worked.
    QTest::newRow("running day") << "content"
        << R"({"work_date":"2024-05-03","status":"checked_in","check_in":"2024-05-03T03:35:00Z","check_out":null,"worked_minutes":125,"work_location":"office","total_content":4,"reason":"ignored"})"
        << "" << "Fri, 3 May | 9:05 AM to now \u00B7 2h 5m | Office | Working | 4";
    // An empty check_in still counts as a worked day, unlike null or a missing key; its time just
    // reads "-". With no total_content the piece count falls back to 0, which is shown.
    QTest::newRow("empty check-in still worked, title over the date, extra pieces") << "content"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"","check_out":"2024-05-03T12:05:00Z","worked_minutes":480,"work_location":"home","extra_time":{"minutes":45,"total_content":2}})"
        << "Asha Rao" << "Asha Rao | Fri, 3 May | - to 5:35 PM \u00B7 8h | + 45m extra time \u00B7 2 pieces | Home | Present | 0";
    // Malformed values degrade one by one: the date becomes "-", the extra time given as a list is
    // ignored, and the status is still shown.
    QTest::newRow("unreadable date, extra time not a map") << "content"
        << R"({"work_date":"soon","status":"leave","extra_time":[1]})" << "" << "- | On leave";
    // A summary of nothing but spaces counts as unwritten. The missing worked_minutes reads as 0m,
    // not as a gap.
    QTest::newRow("report: blank summary, no files") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","summary":"   ","files":[]})"
        << "" << "Fri, 3 May | 9:05 AM to now \u00B7 0m | Present | (warning) | No report";
    QTest::newRow("report: summary, no files") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","summary":"Met them"})"
        << "" << "Fri, 3 May | 9:05 AM to now \u00B7 0m | Present | (report) | Report";
    // The card counts files whether or not they have an address. The sheet differs: it drops a
    // photo without one, as the row "the only photo has no address" shows.
    QTest::newRow("report: one file, empty url still counts") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","summary":"","files":[{"id":1,"url":""}]})"
        << "" << "Fri, 3 May | 9:05 AM to now \u00B7 0m | Present | (report) | 1 photo";
    // Four entries, one of them the number 7. Entries that aren't maps are skipped, so the card
    // says 3 photos.
    QTest::newRow("report: three files, non-maps skipped") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","files":[{"url":"a"},7,{"url":"b"},{"url":"c"}]})"
        << "" << "Fri, 3 May | 9:05 AM to now \u00B7 0m | Present | (report) | 3 photos";
    // The signed-in user writes reports, but this record carries its own work_mode, so it is shown
    // with a piece count and without a report line.
    QTest::newRow("record's own mode wins over the user's report") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","work_mode":"content","total_content":6})"
        << "" << "Fri, 3 May | 9:05 AM to now \u00B7 0m | Present | 6";
    QTest::newRow("record's own report wins over the user's content") << "content"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","work_mode":"report","summary":"x"})"
        << "" << "Fri, 3 May | 9:05 AM to now \u00B7 0m | Present | (report) | Report";
    QTest::newRow("null mode falls back to the user's") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","work_mode":null})"
        << "" << "Fri, 3 May | 9:05 AM to now \u00B7 0m | Present | (warning) | No report";
}

void TestWork::card()
{
    // The title column can't hold "no title", so an empty string stands for it and is turned into
    // nullopt below. The empty QByteArray-to-pointer hazard doesn't arise: toLatin1()'s temporary
    // lives until the signIn call has returned.
    QFETCH(QString, userMode);
    QFETCH(QString, day);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    signIn(userMode.toLatin1().constData());
    auto *card = new DayCard(*m_env->ctx, parsed(day.toUtf8()), title.isEmpty() ? std::nullopt : std::optional(title));
    host()->layout()->addWidget(card);
    // Compared with no wait, so the card has to have its texts in place as soon as it is built and
    // added.
    QCOMPARE(cardText(card), shown);
}

// ---- the details sheet ----

void TestWork::sheet_data()
{
    QTest::addColumn<QString>("userMode");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("lines");

    // Reason and notes are present but empty, and still get their blocks; a key that is missing
    // gets none. The summary keeps its outer spaces, and the counts are ignored because nobody
    // checked in.
    QTest::newRow("no check-in") << "content"
        << R"({"work_date":"2024-05-03","status":"leave","extra_minutes":30,"reason":"","summary":" Wrote notes ","notes":"","counts":{"reels":2},"files":[{"url":"http://127.0.0.1:1/a.jpg"}]})"
        << QStringList{"Friday, 3 May | On leave", "Extra time from outside = 30m (bold)", "Reason: ",
                       "Work summary:  Wrote notes ", "Report photos", "Open photo 1", "Notes: "};
    // Odd figures are read leniently: 1.9 becomes 1, the string "3" becomes 3 and the missing case
    // studies 0. 1250 metres round to 1.3 km. Two promotions with one reel leave one without a
    // type. The sub total is total_content, 99, not the sum of the rows, which is 8.
    QTest::newRow("running day with every figure, content block") << "content"
        << R"({"work_date":"2024-05-03","status":"checked_in","check_in":"2024-05-03T03:35:00Z","check_out":null,"worked_minutes":125,
              "extra_time":{"minutes":50,"total_content":3},"work_location":"home","check_in_place":{"distance":1250},
              "break_minutes":30,"overtime_minutes":15,"extra_minutes":20,"is_late":true,"late_minutes":35,
              "counts":{"static_posts":2,"carousel_posts":1.9,"reels":"3","promotions":2,"promo_reels":1},"total_content":99})"
        << QStringList{"Friday, 3 May | Working", "Check-in = 9:05 AM", "Check-out = Still working", "Worked = 2h 5m (bold)",
                       "Extra time / WFH = 50m \u00B7 3 pieces", "Checked in = Away from the office \u00B7 1.3 km away",
                       "Breaks = 30m", "Extra time = 15m", "Approved from outside = 20m", "Late by = 35m", "--",
                       "Static posts = 2", "Carousel posts = 1", "Reels = 3", "Promotions = 2", "Case studies = 0",
                       "Promotions: 1 reel \u00B7 1 without a type", "--", "Sub total = 99 (bold)"};
    // is_late is the number 1 and not true, so there is no late row despite late_minutes. The
    // check-out place appears because the source is the employee, and zero extra pieces are left
    // out after the 10m.
    QTest::newRow("own check-out place; late only when true") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","check_out":"2024-05-03T12:05:00Z",
              "worked_minutes":480,"extra_time":{"minutes":10,"total_content":0},"checkout_source":"employee","check_out_location":"office",
              "is_late":1,"late_minutes":5,"summary":"Done"})"
        << QStringList{"Friday, 3 May | Present", "Check-in = 9:05 AM", "Check-out = 5:35 PM", "Worked = 8h (bold)",
                       "Extra time / WFH = 10m", "Checked out = At the office", "Report: Done"};
    // The location is in the record but has no row, since the employee didn't check out
    // themselves; the sheet says who closed the day instead. 14:30 UTC is 8:00 PM in India.
    QTest::newRow("closed automatically: no place row") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","check_out":"2024-05-03T14:30:00Z",
              "checkout_source":"auto","check_out_location":"office","summary":"x"})"
        << QStringList{"Friday, 3 May | Present", "Check-in = 9:05 AM", "Check-out = 8:00 PM", "Worked = 0m (bold)",
                       "Closed by = Automatic check-out", "Report: x"};
    QTest::newRow("closed by an admin: no place row") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z","check_out":"2024-05-03T14:30:00Z",
              "checkout_source":"admin","check_out_location":"office","summary":"x"})"
        << QStringList{"Friday, 3 May | Present", "Check-in = 9:05 AM", "Check-out = 8:00 PM", "Worked = 0m (bold)",
                       "Closed by = Admin", "Report: x"};
    // Neither the blank summary nor a photo without an address is anything to show, so the sheet
    // says no report was written, although the card counts that same file as a photo.
    QTest::newRow("report day: the only photo has no address") << "report"
        << R"({"work_date":"x","status":"present","check_in":"2024-05-03T03:35:00Z","summary":"  ","files":[{"id":1,"url":""}]})"
        << QStringList{"- | Present", "Check-in = 9:05 AM", "Check-out = Still working", "Worked = 0m (bold)",
                       "No report was written this day."};
    // Photos are numbered after those without an address are dropped, so the third file becomes
    // "Open photo 2". With photos to show, the missing summary gets no line of its own.
    QTest::newRow("report day: photos only") << "report"
        << R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z",
              "files":[{"url":"http://127.0.0.1:1/a.jpg"},{"url":""},{"url":"http://127.0.0.1:1/b.jpg"}]})"
        << QStringList{"Friday, 3 May | Present", "Check-in = 9:05 AM", "Check-out = Still working", "Worked = 0m (bold)",
                       "Report photos", "Open photo 1, Open photo 2"};
}

void TestWork::sheet()
{
    QFETCH(QString, userMode);
    QFETCH(QString, day);
    QFETCH(QStringList, lines);
    signIn(userMode.toLatin1().constData());
    auto *card = new DayCard(*m_env->ctx, parsed(day.toUtf8()));
    host()->layout()->addWidget(card);
    // The click goes through the card's own handler, so this also covers the card passing its day
    // to the sheet. The sheet is polled for because it need not be there when click() returns.
    card->click();
    QTRY_VERIFY(sheetContent());
    QCOMPARE(sheetLines(sheetContent()), lines);
}

void TestWork::editRunsAfterTheSheetCloses()
{
    signIn("content");
    QWidget *page = host();
    const JsonValue day = json(R"({"work_date":"2024-05-03","status":"absent"})");
    // Both are written by the callback below, which captures them by reference and runs while this
    // function is still on the stack.
    bool closedFirst = false;
    int edits = 0;
    auto *card = new DayCard(*m_env->ctx, day, QStringLiteral("Asha Rao"), [&] {
        // Sampled inside the callback, because checking after the click could not tell whether the
        // sheet closed before the edit began or after it.
        closedFirst = overlay() == nullptr;
        ++edits;
    });
    page->layout()->addWidget(card);

    // The sheet as the calendar opens it: its footer after the notes, no edit button.
    const auto plain = launch(showDayDetails(page, *m_env->ctx, day, [] { return new QWidget; }));
    QTRY_VERIFY(sheetContent());
    QCOMPARE(sheetLines(sheetContent()), (QStringList{"Friday, 3 May | Absent", "(footer)"}));
    // The first sheet has to be gone, and its task finished, before the card is clicked. Otherwise
    // sheetContent() could return this one, which has no edit button.
    overlay()->close();
    QTRY_VERIFY(plain->finished);

    card->click();
    QTRY_VERIFY(sheetContent());
    // The button is there because this card was given an edit callback; the sheet opened directly
    // above had none.
    QCOMPARE(sheetLines(sheetContent()).last(), QStringLiteral("[Edit this day]"));
    sheetContent()->findChild<QPushButton *>(QStringLiteral("qv_day_edit"))->click();
    // No wait follows the click, so both the closing of the sheet and the callback have to happen
    // within it, and exactly once.
    QCOMPARE(edits, 1);
    QVERIFY(closedFirst);
}

void TestWork::photoOpensOverTheSheet()
{
    signIn("report");
    // The file without an address comes first on purpose of the check: button positions and file
    // positions differ by one, so an index taken from the raw list would show up below.
    auto *card = new DayCard(*m_env->ctx, json(R"({"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T03:35:00Z",
        "files":[{"url":""},{"url":"http://127.0.0.1:1/a.jpg"},{"url":"http://127.0.0.1:1/b.jpg"}]})"));
    host()->layout()->addWidget(card);
    card->click();
    QTRY_VERIFY(sheetContent());
    // Kept before a photo is clicked, so that the last check looks at this very sheet and not at
    // whichever overlay is found first by then.
    Overlay *sheet = overlay();
    const auto photos = sheetContent()->findChildren<QPushButton *>(QStringLiteral("qv_day_photo"));
    QCOMPARE(photos.size(), 2);
    photos.at(1)->click();
    PhotoViewer *viewer = nullptr;
    // Searched from the window and not from the navigator, so the viewer is found wherever under
    // the window it is parented.
    QTRY_VERIFY((viewer = m_env->nav->window()->findChild<PhotoViewer *>()) != nullptr);
    QCOMPARE(viewer->count(), 2);
    // Zero-based among the photos that can be opened: the second button is index 1, although its
    // file is third in the record.
    QCOMPARE(viewer->index(), 1);
    QVERIFY(!sheet->isClosed());
}

// ---- the history ----

void TestWork::range_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Both moments are still the day before in New York and in UTC.
    const QDateTime dec3(QDate(2024, 12, 2), QTime(19, 0), Qt::UTC);
    // 19:30 UTC is 01:00 on 15 May in India. The ranges include both ends: days go back 29, giving
    // 30 dates (16 April to 15 May); weeks go back 84 days, here across a 29 February; months
    // start on the first of the month eleven months back, 1 June 2023.
    const QDateTime may15(QDate(2024, 5, 14), QTime(19, 30), Qt::UTC);
    QTest::newRow("3 Dec, days") << dec3 << "day" << "2024-11-04" << "2024-12-03";
    QTest::newRow("3 Dec, weeks") << dec3 << "week" << "2024-09-10" << "2024-12-03";
    QTest::newRow("3 Dec, months") << dec3 << "month" << "2024-01-01" << "2024-12-03";
    QTest::newRow("15 May, days") << may15 << "day" << "2024-04-16" << "2024-05-15";
    QTest::newRow("15 May, weeks") << may15 << "week" << "2024-02-21" << "2024-05-15";
    QTest::newRow("15 May, months") << may15 << "month" << "2023-06-01" << "2024-05-15";
}

void TestWork::range()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, group);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // Set before the screen is opened, since the range is worked out from the clock when the
    // request is made.
    m_env->clock->set(now);
    m_env->server.on("GET", "/work/history", TestReply::ok(JsonValue::object()));
    WorkScreen *screen = openScreen("content");
    // Lets the request the screen makes on opening arrive first, so the click below is a separate
    // step and not part of start-up.
    QVERIFY(m_env->server.waitForRequests(1));
    screen->tabs()->segment(group == QLatin1String("day") ? 0 : group == QLatin1String("week") ? 1 : 2)->click();
    // The day request may still be the latest when the click returns, so the wait is for a request
    // whose first parameter names the chosen group.
    QTRY_VERIFY(!m_env->server.requests().isEmpty() && m_env->server.last().path == "/work/history"
                && m_env->server.last().queryItems().value(0).second == group);
    // Comparing the whole list fixes the names, the order and the absence of further parameters,
    // not just the two dates.
    const QList<QPair<QString, QString>> expected{{"group", group}, {"from", from}, {"to", to}};
    QCOMPARE(m_env->server.last().queryItems(), expected);
}

void TestWork::chartAndCards_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<int>("cards");

    // Fractions are cut, not rounded: 2.7 reels and a total of 2.9 both give 2. The day off has no
    // check-in, so its nines stay out of the chart while its card stays, hence two rows and three
    // cards. The empty check_in still counts as worked.
    QTest::newRow("days: newest first in, oldest first in the chart; a day off has a card only") << "day"
        << R"({"days":[{"work_date":"2024-05-03","check_in":"2024-05-03T03:35:00Z","counts":{"reels":2.7},"total_content":2.9},
                       {"work_date":"2024-05-02","status":"absent","counts":{"reels":9},"total_content":9},
                       {"work_date":"2024-05-01","check_in":"","counts":{"static_posts":1,"case_studies":"4"},"total_content":5}]})"
        << QStringList{"1 May,1,0,0,0,4,5", "3 May,0,0,2,0,0,2"} << 3;
    // The chart's labels come from the key, as in "22 Apr", not from the label text. The single
    // day in the reply is ignored, as the cards here come from the buckets.
    QTest::newRow("weeks: by key date") << "week"
        << R"({"days":[{"work_date":"2024-05-03","check_in":"x"}],
               "buckets":[{"key":"2024-04-29","label":"Week of 29 Apr","counts":{"reels":1},"total_content":1},
                          {"key":"2024-04-22","label":"Week of 22 Apr","counts":{"promotions":3},"total_content":3}]})"
        << QStringList{"22 Apr,0,0,0,3,0,3", "29 Apr,0,0,1,0,0,1"} << 2;
    // "May 2024" is cut to "May", and "Ap", already shorter than three letters, is kept as it is.
    // Buckets with nothing in them still get a row and a card.
    QTest::newRow("months: three letters, a short label whole") << "month"
        << R"({"buckets":[{"key":"2024-05-01","label":"May 2024","total_content":0},{"key":"2024-04-01","label":"Ap","total_content":0}]})"
        << QStringList{"Ap,0,0,0,0,0,0", "May,0,0,0,0,0,0"} << 2;
    // A reply without any list is an empty history and not an error: no rows, no cards, and the
    // card that says so.
    QTest::newRow("months: none") << "month" << R"({})" << QStringList{} << 0;
}

void TestWork::chartAndCards()
{
    QFETCH(QString, group);
    QFETCH(QString, reply);
    QFETCH(QStringList, table);
    QFETCH(int, cards);
    m_env->server.on("GET", "/work/history", TestReply::ok(parsed(reply.toUtf8())));
    WorkScreen *screen = openScreen("content");
    const int tab = group == QLatin1String("day") ? 0 : group == QLatin1String("week") ? 1 : 2;
    screen->tabs()->segment(tab)->click();
    // Waiting for just any list could catch the day list the screen opens with, so the list must
    // also carry the chosen group.
    QTRY_VERIFY(shownList(screen) && shownList(screen)->property("group").toString() == group);
    PageList *list = shownList(screen);

    auto *chart = list->findChild<ChartCard *>();
    QVERIFY(chart);
    QAbstractItemModel *model = chart->table()->model();
    QStringList heading;
    for (int c = 0; c < model->columnCount(); ++c)
        heading << model->headerData(c, Qt::Horizontal).toString();
    // The first column holds the row's date or month and has no heading, so each expected row
    // below is a label, five counts and the total.
    QCOMPARE(heading, (QStringList{"", "Static", "Carousel", "Reels", "Promo", "Case", "Total"}));
    QStringList shown;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        shown << cells.join(QLatin1Char(','));
    }
    QCOMPARE(shown, table);

    // Days are drawn as day cards and longer periods as bucket cards, so the count has to look for
    // the kind that belongs to the group.
    const int shownCards = group == QLatin1String("day") ? int(list->findChildren<DayCard *>().size())
                                                          : int(list->findChildren<AppCard *>(QStringLiteral("qv_bucket_card")).size());
    QCOMPARE(shownCards, cards);
    // The empty notice and the cards exclude each other, so this is checked in both directions: it
    // must be there with no cards and absent with one or more.
    QCOMPARE(list->findChild<AppCard *>(QStringLiteral("qv_work_empty")) != nullptr, cards == 0);
    if (group == QLatin1String("day")) {
        // The cards keep the reply's order.
        const auto dayCards = list->findChildren<DayCard *>();
        // The chart was turned round to run from the oldest day; the cards were not, so the newest
        // day is first here and last in the table.
        QCOMPARE(Json::s(dayCards.first()->day(), "work_date"), QStringLiteral("2024-05-03"));
        QCOMPARE(Json::s(dayCards.last()->day(), "work_date"), QStringLiteral("2024-05-01"));
    }
}

void TestWork::bucketLine_data()
{
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QString>("line");
    // 750 minutes are 12.5 hours. Half a minute of overtime and zero half days add no part to the
    // line, nor does the missing count of absences.
    QTest::newRow("hours and full days only")
        << R"({"label":"Week of 29 Apr","worked_minutes":750,"overtime_minutes":0.5,"days_present":3,"days_half":0})"
        << "12.5 h worked \u00B7 3 full";
    // Hours keep one decimal even when whole, so 600 minutes read 10.0, and 90 minutes of overtime
    // read 1.5.
    QTest::newRow("every part")
        << R"({"label":"May 2024","worked_minutes":600,"overtime_minutes":90,"days_present":1,"days_half":2,"days_absent":1})"
        << "10.0 h worked \u00B7 1.5 h extra \u00B7 1 full \u00B7 2 half \u00B7 1 absent";
}

void TestWork::bucketLine()
{
    QFETCH(QString, bucket);
    QFETCH(QString, line);
    // The reply holds a single bucket because the line is later looked up by name, and with
    // several cards just the first would be found.
    JsonValue reply = JsonValue::object();
    reply["buckets"] = JsonValue::array();
    reply["buckets"].push_back(parsed(bucket.toUtf8()));
    m_env->server.on("GET", "/work/history", TestReply::ok(reply));
    WorkScreen *screen = openScreen("content");
    screen->tabs()->segment(1)->click();
    QTRY_VERIFY(shownList(screen) && shownList(screen)->property("group").toString() == QLatin1String("week"));
    QCOMPARE(labelText(shownList(screen), "qv_bucket_line"), line);
}

void TestWork::reportWriters_data()
{
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("role");

    // Checks the singular forms too. The absent day has a null check_in, so it is not a worked day
    // and isn't counted as lacking a report.
    QTest::newRow("one worked day, sent")
        << R"([{"check_in":"2024-05-03T03:35:00Z","summary":"Met them"},{"status":"absent","check_in":null}])"
        << "1 report sent" << "1 day worked" << "secondary";
    // Three days have a check-in. The first counts through its file, even with no address, and the
    // third through its text; the second has only spaces, so 2 are sent and 1 is missing, which
    // turns the line to the warn role. The fourth has a summary but no check-in and is left out.
    QTest::newRow("photos count, blanks do not")
        << R"([{"check_in":"a","summary":"","files":[{"url":""}]},{"check_in":"b","summary":"  ","files":[]},
              {"check_in":"c","summary":"Done"},{"summary":"not worked"}])"
        << "2 reports sent" << "3 days worked \u00B7 1 without a report" << "warn";
    // No worked days means nothing is missing, so the line keeps its quiet role, and zero takes
    // the plural.
    QTest::newRow("nothing") << R"([])" << "0 reports sent" << "0 days worked" << "secondary";
}

void TestWork::reportWriters()
{
    QFETCH(QString, days);
    QFETCH(QString, figure);
    QFETCH(QString, line);
    QFETCH(QString, role);
    JsonValue reply = JsonValue::object();
    reply["days"] = parsed(days.toUtf8());
    m_env->server.on("GET", "/work/history", TestReply::ok(reply));
    WorkScreen *screen = openScreen("report");
    // Report writers have no groupings to choose from. tabs() is null for them, so code shared
    // with the other mode must check it before use.
    QVERIFY(!screen->tabs());
    QTRY_VERIFY(shownList(screen));
    // Even without tabs the request still names the day grouping.
    QCOMPARE(m_env->server.last().queryItems().value(0), (QPair<QString, QString>("group", "day")));
    PageList *list = shownList(screen);
    // The number and its unit are two separate labels, joined here with a space to compare them as
    // one phrase.
    auto *unit = list->findChild<TextLabel *>(QStringLiteral("qv_work_unit"));
    QCOMPARE(labelText(list, "qv_work_figure") + QLatin1Char(' ') + unit->text(), figure);
    auto *summaryLine = list->findChild<QLabel *>(QStringLiteral("qv_reports_line"));
    QCOMPARE(summaryLine->text(), line);
    QCOMPARE(summaryLine->property("textColor").toString(), role);
    // Days off get a card as well, so this matches the length of the reply and not the number of
    // days worked.
    QCOMPARE(list->findChildren<DayCard *>().size(), reply["days"].size());
}

// Quick switches: each grouping's reply lands only while that grouping is chosen.
void TestWork::replyOfAnEarlierTabIsDropped()
{
    // The requests are kept open and answered by hand, so the test decides in which order the
    // replies land. Index 0 is the days request, 1 the weeks and 2 the months.
    QList<std::shared_ptr<HttpResponder>> held;
    m_env->server.onRaw("GET", "/work/history",
                        [&held](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held << r; });
    WorkScreen *screen = openScreen("content");
    // Each request has to arrive before the next tab is clicked. Without these waits the positions
    // in held would not be known to match the groupings.
    QTRY_COMPARE(held.size(), 1);
    screen->tabs()->segment(1)->click();
    QTRY_COMPARE(held.size(), 2);
    screen->tabs()->segment(2)->click();
    QTRY_COMPARE(held.size(), 3);
    QCOMPARE(screen->group(), QStringLiteral("month"));
    QCOMPARE(screen->tabs()->selectedIndex(), 2);

    // The replies are alike except for the label, so the text on screen tells which of them was
    // used.
    const auto reply = [](const char *label) {
        JsonValue data = JsonValue::object();
        data["buckets"] = JsonValue::array();
        data["buckets"].push_back({{"key", "2024-05-01"}, {"label", label}});
        return TestReply::ok(data).body;
    };
    // One earlier reply before the chosen one, one after it.
    held.at(1)->respond(200, reply("Weeks' reply"));
    // The weeks reply went out just before and must not fill the screen, although it arrives while
    // nothing else is shown yet.
    held.at(2)->respond(200, reply("Months' reply"));
    QTRY_VERIFY(shownList(screen));
    // Sent after the months list is up, so this reply would have to replace a finished list, a
    // different case from the weeks reply above.
    held.at(0)->respond(200, reply("Days' reply"));
    Settle::nothingMore(); // nothing to wait for: the late reply must change nothing
    PageList *list = shownList(screen);
    QCOMPARE(list->property("group").toString(), QStringLiteral("month"));
    const auto cards = list->findChildren<AppCard *>(QStringLiteral("qv_bucket_card"));
    QCOMPARE(cards.size(), 1);
    // The first label in a bucket card is its heading, which carries the label from the reply.
    QVERIFY(cards.first()->findChild<QLabel *>()->text() == QStringLiteral("Months' reply"));
    // Nor does an earlier grouping's figure show anywhere on the screen.
    for (const QLabel *label : screen->findChildren<QLabel *>())
        QVERIFY2(!label->isVisibleTo(screen) || !label->text().endsWith(QStringLiteral("s' reply"))
                     || label->text() == QStringLiteral("Months' reply"),
                 qPrintable(label->text()));
}

// A card in the grid never cuts its pills or wraps its times, however narrow its cell.
void TestWork::cardsKeepTheirPillsAtEveryWidth()
{
    // The samples stretch the card in different ways: a four-digit piece count, a long status with
    // a place, and a long reason on a day without times.
    m_env->server.on("GET", "/work/history", TestReply::ok(json(R"({"days":[
        {"work_date":"2024-05-03","status":"present","check_in":"2024-05-03T04:00:00Z","check_out":"2024-05-03T12:20:00Z",
         "worked_minutes":500,"work_location":"office","total_content":1234},
        {"work_date":"2024-05-02","status":"half_day","check_in":"2024-05-02T04:00:00Z","check_out":"2024-05-02T08:20:00Z",
         "worked_minutes":260,"work_location":"home","total_content":3},
        {"work_date":"2024-05-01","status":"absent","reason":"Fever, back tomorrow with a note from the doctor"}]})")));
    WorkScreen *screen = openScreen("content");
    QTRY_VERIFY(shownList(screen) && shownList(screen)->findChild<DayCard *>());
    for (const int width : {420, 560, 719, 720, 900, 1000, 1100, 1180, 1280, 1440, 1920}) {
        m_env->nav->resize(width, 820);
        // A resize posts layout requests, and handling those can post more for nested widgets. One
        // pass could leave the geometry below half updated.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Looked up again at each width, so no card pointer is kept across a resize that might
        // rebuild the list.
        const auto cards = shownList(screen)->findChildren<DayCard *>();
        QCOMPARE(cards.size(), qsizetype(3));
        for (DayCard *card : cards) {
            const QString where = QStringLiteral("%1 px, %2").arg(width).arg(Json::s(card->day(), "work_date"));
            // Pills and labels are mapped into the card's own coordinates below, so all the
            // rectangles can be compared with this one and with each other.
            const QRect inside = card->rect();
            QList<QRect> taken;
            for (Pill *pill : card->findChildren<Pill *>()) {
                QVERIFY2(pill->width() >= pill->sizeHint().width(), qPrintable(where + QStringLiteral(": ") + pill->spec().label));
                // Width alone would not reveal a shortened text, so the text actually drawn is
                // compared with the full label.
                QCOMPARE(pill->shownText(), pill->spec().label);
                const QRect box(pill->mapTo(card, QPoint(0, 0)), pill->size());
                QVERIFY2(inside.contains(box), qPrintable(where + QStringLiteral(": ") + pill->spec().label));
                taken << box;
            }
            // The reason is not in this list, so a long one may wrap or be shortened. These three
            // have to stay whole.
            for (const char *name : {"qv_day_title", "qv_day_times", "qv_day_pieces"}) {
                auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
                // Not each card has each label: none of these has a title, and the day off has
                // neither times nor pieces.
                if (!label)
                    continue;
                // Whole, on one line, and clear of the pills.
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(where + QStringLiteral(": ") + label->text()));
                // A label that wraps is at least two lines of its font high, so anything below
                // that is a single line, with room for margins.
                QVERIFY2(label->height() < 2 * label->fontMetrics().height(), qPrintable(where + QStringLiteral(": ") + label->text()));
                const QRect box(label->mapTo(card, QPoint(0, 0)), label->size());
                QVERIFY2(inside.contains(box), qPrintable(where + QStringLiteral(": ") + label->text()));
                // Runs after the pill loop because it needs all the pill rectangles collected. A
                // label can lie fully inside the card and still be covered by a pill.
                for (const QRect &pill : taken)
                    QVERIFY2(!pill.intersects(box), qPrintable(where + QStringLiteral(": ") + label->text()));
            }
        }
    }
}

// A history kept open past midnight asks for the range that ends on the new day when it
// shows again.
void TestWork::historyFollowsTodayWhileOpen()
{
    m_env->server.on("GET", "/work/history", TestReply::ok(JsonValue::object()));
    openScreen("content");
    QTRY_COMPARE(m_env->count("GET", "/work/history"), 1);
    // The parameters go out as group, from, to, so position 2 is the last day of the range.
    QCOMPARE(m_env->server.last().queryItems().value(2).second, QStringLiteral("2024-05-03"));
    // Shown again the same day: nothing new.
    m_env->nav->push(new QWidget);
    // Popping the page on top shows the history again, which is the moment the screen compares its
    // range with today.
    m_env->nav->pop();
    // Runs whatever was put off first. Without it the count below could pass merely because a
    // second request had not gone out yet.
    drainDeferredWork();
    QCOMPARE(m_env->count("GET", "/work/history"), 1);
    // 00:10 on 4 May in India.
    m_env->clock->set(QDateTime(QDate(2024, 5, 3), QTime(18, 40), Qt::UTC));
    m_env->nav->push(new QWidget);
    m_env->nav->pop();
    QTRY_COMPARE(m_env->count("GET", "/work/history"), 2);
    // The whole window moves with the day, not just its end: 30 dates ending on 4 May begin on 5
    // April.
    const QList<QPair<QString, QString>> expected{{"group", "day"}, {"from", "2024-04-05"}, {"to", "2024-05-04"}};
    QCOMPARE(m_env->server.last().queryItems(), expected);
}

// ---- pictures ----

void TestWork::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Five forms, two sizes and two themes give 20 rows, named like "sheet 420x800 dark" so that
    // one picture can be run on its own.
    for (const char *form : {"day", "week", "month", "reports", "sheet"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", form, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(form) << size << dark;
}

void TestWork::renders()
{
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Applied before any widget is made, so everything in the picture is built under the chosen
    // theme.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // The sheet picture is taken over the report writer's history, so both of these forms sign in
    // a report user and neither has tabs to click.
    const bool reports = form == QLatin1String("reports") || form == QLatin1String("sheet");
    const QString group = form == QLatin1String("week") || form == QLatin1String("month") ? form : QStringLiteral("day");

    // Twelve weeks of sample figures, newest first, as the service lists them.
    JsonValue days = JsonValue::array();
    JsonValue buckets = JsonValue::array();
    // The same date as the fixture's clock gives in India, so the newest sample is today's.
    const QDate today(2024, 5, 3);
    for (int i = 0; i < 14; ++i) {
        const QDate d = today.addDays(-i);
        const QString date = d.toString(Qt::ISODate);
        JsonValue day = {{"work_date", date.toStdString()}, {"status", "present"}, {"worked_minutes", 470 + i * 3},
                         {"work_location", i % 3 ? "office" : "home"}};
        // Qt counts Monday as 1, so 6 and 7 are the weekend. Counting back from Friday 3 May, that
        // makes i = 5, 6, 12 and 13 days off.
        if (d.dayOfWeek() >= 6) {
            day["status"] = "absent";
            day["check_in"] = nullptr;
            day["reason"] = "Weekend";
        } else {
            // The last digit of the minute follows i, so check-ins run from 03:50 to 03:59 UTC,
            // which is 9:20 to 9:29 AM in India.
            day["check_in"] = (date + QStringLiteral("T03:5%1:00Z").arg(i % 10)).toStdString();
            // Today has no check-out, so the first card shows a day still running.
            day["check_out"] = i == 0 ? JsonValue() : JsonValue((date + QStringLiteral("T12:10:00Z")).toStdString());
            day["counts"] = {{"static_posts", i % 4}, {"carousel_posts", 1}, {"reels", (i * 7) % 5}, {"promotions", i % 2},
                             {"promo_reels", i % 2}, {"case_studies", int(i % 3 == 0)}};
            // Repeats the five counts above so that the total agrees with them. For i = 3 that is
            // 3 + 1 + 1 + 1 + 1 = 7.
            day["total_content"] = i % 4 + 1 + (i * 7) % 5 + i % 2 + (i % 3 == 0);
            // Blank on the working days i = 1 and i = 9. The second has photos from the step
            // below, so 2 May is the one day that shows the missing report warning.
            day["summary"] = i % 4 == 1 ? "" : "Wrote the client's quarterly report and sent the drafts for review.";
            if (i % 3 == 0)
                day["files"] = {{{"id", 1}, {"url", ""}}, {{"id", 2}, {"url", ""}}};
            if (i == 2)
                day["extra_time"] = {{"minutes", 75}, {"total_content", 2}};
        }
        days.push_back(day);
    }
    for (int i = 0; i < 12; ++i) {
        // Week keys are Mondays: Friday is day 5, so i = 0 gives 3 May minus 4 days, 29 April.
        // Month keys are the first of each month, going back from May. The day grouping also
        // passes here, but its buckets are left out of the reply.
        const QDate start = group == QLatin1String("week") ? today.addDays(1 - today.dayOfWeek() - 7 * i)
                                                          : QDate(2024, 5, 1).addMonths(-i);
        buckets.push_back({{"key", start.toString(Qt::ISODate).toStdString()},
                           {"label", (group == QLatin1String("week") ? QStringLiteral("Week of ") + start.toString(QStringLiteral("d MMM"))
                                                                     : start.toString(QStringLiteral("MMMM yyyy")))
                                         .toStdString()},
                           {"counts", {{"static_posts", 3 + i % 4}, {"carousel_posts", 2}, {"reels", 4 - i % 3}, {"promotions", i % 3},
                                       {"promo_static_posts", i % 3}, {"case_studies", 1}}},
                           {"total_content", 10 + i % 4 - i % 3 + i % 3},
                           {"worked_minutes", 2400 - i * 30},
                           {"overtime_minutes", i % 2 ? 0 : 95},
                           {"days_present", 5 - i % 2},
                           {"days_half", i % 2},
                           {"days_absent", i % 4 == 3 ? 1 : 0}});
    }
    // The five counts add up to the 1234 in total_content, and the promotions exceed their typed
    // parts by 50, so pieces without a type occur in the totals as well.
    JsonValue reply = {{"totals",
                        {{"total_content", 1234},
                         {"counts", {{"static_posts", 420}, {"carousel_posts", 310}, {"reels", 280}, {"promotions", 150},
                                     {"promo_static_posts", 60}, {"promo_reels", 40}, {"case_studies", 74}}},
                         {"worked_minutes", 9630},
                         {"overtime_minutes", 245},
                         {"days_present", 18},
                         {"days_half", 1},
                         {"days_absent", 2}}},
                       {"days", days},
                       {"buckets", group == QLatin1String("day") ? JsonValue::array() : buckets}};
    m_env->server.on("GET", "/work/history", TestReply::ok(reply));
    WorkScreen *screen = openScreen(reports ? "report" : "content", size);
    // A report user's screen has no tabs, so this must be skipped for them.
    if (!reports)
        screen->tabs()->segment(group == QLatin1String("day") ? 0 : group == QLatin1String("week") ? 1 : 2)->click();
    // For report writers the list's group property is "reports", although their request asks for
    // days.
    QTRY_VERIFY(shownList(screen) && shownList(screen)->property("group").toString() == (reports ? QStringLiteral("reports") : group));
    if (form == QLatin1String("sheet")) {
        // A copy of today's sample, still without a check-out, extended with the rows the list
        // doesn't need. Just the third file has an address, so the sheet offers one photo.
        JsonValue day = days[0];
        day["files"] = {{{"id", 1}, {"url", ""}}, {{"id", 2}, {"url", ""}}, {{"id", 3}, {"url", "http://127.0.0.1:1/c.jpg"}}};
        day["break_minutes"] = 42;
        day["is_late"] = true;
        day["late_minutes"] = 12;
        day["notes"] = "Client call moved to Monday.";
        // Nobody waits for the sheet's task, as it doesn't end until the sheet is closed and the
        // picture needs it open.
        startDetached(showDayDetails(screen, *m_env->ctx, day), QStringLiteral("Sheet: "));
        QTRY_VERIFY(sheetContent());
    }
    // Gives posted layouts, paints and short timers time to run, so the picture isn't taken of a
    // half drawn screen.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    // Form, size and theme go along with the picture, so each of the rows can be told apart from
    // the rest.
    QVERIFY(Renders::keep(picture, QStringLiteral("work-") + form, size, dark));
}

// Supplies main() with the application object that widgets need. The moc include below has to stay
// last, because the class with Q_OBJECT is declared in this source file and the generated code
// needs to see it.
QTEST_MAIN(TestWork)
#include "test_work.moc"
