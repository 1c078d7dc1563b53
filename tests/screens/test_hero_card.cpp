// The hero card's texts and progress across the day's states: not started (each reason),
// working (ring, clock, target line, chips, notes, buttons) and closed (figures and reasons).
#include "support/cards_fixture.h"
#include "screens/employee/card_parts.h"
#include "core/format.h"
#include "screens/employee/hero_card.h"
#include "screens/employee/requests_screen.h"
#include "support/settle.h"
#include "widgets/clock_text.h"
#include "widgets/loader.h"

#include <QLabel>
#include <QPushButton>
#include <QRegion>

namespace {

// What the window repaints and which widgets ask their layout again, from the moment it is made.
class Repaints : public QObject {
public:
    // The filter sits on the application, so it sees events for every widget before the widget
    // does. Recording lasts as long as the object: making a new one starts from empty lists.
    explicit Repaints(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~Repaints() override { qApp->removeEventFilter(this); }

    QRegion painted; // in the window's coordinates
    QStringList painters;
    QStringList relaidOut;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Events of other windows, and of objects that are not widgets, are ignored. Passing this
        // check also means `m_window` is the widget itself or an ancestor, which `mapTo` below
        // requires.
        if (!widget || widget->window() != m_window)
            return false;
        const QString name = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        if (event->type() == QEvent::Paint) {
            // A paint event's region is in the widget's own coordinates; moving it by the widget's
            // place in the window lets regions from different widgets add up to one.
            painted += static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_window, QPoint()));
            painters << name;
        } else if (event->type() == QEvent::LayoutRequest) {
            relaidOut << name;
        }
        // False lets the event go on to its widget. True would swallow it, and the window under
        // test would neither paint nor lay itself out.
        return false;
    }

private:
    // Not owned: the window must outlive this object.
    QWidget *m_window;
};

// An open workday with no attendance yet, which each test then changes. The texts expected below
// are in IST, five and a half hours ahead of these UTC times: the window 02:30 to 06:30 reads 8:00
// AM to 12:00 PM.
JsonValue baseDay()
{
    return {{"server_now", "2024-05-01T04:30:00Z"},
            {"date", "2024-05-01"},
            {"day_type", "workday"},
            {"window", {{"open", true}, {"opens_at", "2024-05-01T02:30:00Z"}, {"closes_at", "2024-05-01T06:30:00Z"}}},
            {"rules", {{"standard_minutes", 480}, {"full_day_minutes", 480}, {"half_day_minutes", 240}}},
            {"location", {{"check", false}}},
            {"attendance", nullptr}};
}

} // namespace

// Each test builds a day as JSON, opens the cards page on it through `m_env` and reads the hero
// card's public texts, buttons and progress. Tests with a `_data` partner run once for each row.
// Time is moved by hand through `m_env->clock`, so clock texts can be compared exactly.
class TestHeroCard : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the page or the clock time another one left behind.
    void init() { m_env = std::make_unique<CardsEnv>(); }
    void cleanup() { m_env.reset(); }

    void notStarted_data();
    void notStarted();
    void working_data();
    void working();
    void workingNotesAndButtons_data();
    void workingNotesAndButtons();
    void ringFollowsTheClock();
    void tickRepaintsOnlyTheClock();
    void hiddenClockStandsStill();
    void buttonsShowTheFocusRing();
    void newFaceKeepsItsTabPlace();
    void closed_data();
    void closed();

private:
    // Finds the card by its slot once the page is open. The result can be null, which is why tests
    // check it together with `isVisible()`.
    HeroCard *openWith(const JsonValue &day)
    {
        m_env->open(day);
        auto *hero = m_env->card<HeroCard>(TodaySlot::hero);
        return hero;
    }
    std::unique_ptr<CardsEnv> m_env;
};

void TestHeroCard::notStarted_data()
{
    QTest::addColumn<QByteArray>("change"); // a JSON patch of the day
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("checkIn");
    // The patch holds only what differs from `baseDay()`. The expected texts are read as UTF-8.
    const auto row = [](const char *name, const char *patch, const char *title, const char *line, bool checkIn) {
        QTest::newRow(name) << QByteArray(patch) << QString::fromUtf8(title) << QString::fromUtf8(line) << checkIn;
    };
    // With `late_after` given, the line names that limit and the closing time is not mentioned,
    // though `closes_at` is still in the day.
    row("ready, late_after", R"({"rules": {"late_after": "9:30 AM"}})", "Ready to start?",
        "Check in by 9:30 AM to be on time.", true);
    // An empty patch leaves the base day as it is: 06:30 UTC is shown as 12:00 PM IST.
    row("ready, closes_at", R"({})", "Ready to start?", "Check-in closes at 12:00 PM IST.", true);
    row("ready, office check", R"({"location": {"check": true, "pc_at_office": true}})", "Ready to start?",
        "Check-in closes at 12:00 PM IST. Check in at the office to count as Office.", true);
    // A merge patch goes into nested objects, so only `open` changes. `opens_at` and `closes_at`
    // stay, and the line still needs both.
    row("closed window", R"({"window": {"open": false}})", "Check-in is closed",
        "Open from 8:00 AM to 12:00 PM IST.", false);
    row("day off, open", R"({"day_type": "weekly_off", "rules": {"allow_offday_checkin": true}})", "Working today?",
        "It is a day off, so every hour you work today counts as extra time.", true);
    // The check-in window is open here, but without `allow_offday_checkin` a day off has no
    // check-in button. The row above sets that rule and gets one.
    row("day off, check-in off", R"({"day_type": "holiday"})", "Not a working day", "Check-in is turned off today.",
        false);
    row("absent with reason", R"({"attendance": {"status": "absent", "reason": "Fever"}})", "Not coming in today",
        "Fever", true);
    // An empty reason and a missing one differ: the empty one is shown as an empty line, while the
    // missing one in the next row brings the standard sentence.
    row("absent, empty reason", R"({"attendance": {"status": "absent", "reason": ""}})", "Not coming in today", "",
        true);
    row("absent, no reason", R"({"attendance": {"status": "absent"}})", "Not coming in today",
        "If you are here, you can still check in.", true);
    // The same status with the window closed changes title and line and takes the button away, so
    // absence alone does not decide the face's texts.
    row("absent, closed", R"({"window": {"open": false}, "attendance": {"status": "absent"}})", "Marked absent",
        "Check-in is closed for today.", false);
    row("leave", R"({"attendance": {"status": "leave"}})", "You are on leave",
        "If you are working anyway, you can still check in.", true);
}

void TestHeroCard::notStarted()
{
    QFETCH(QByteArray, change);
    QFETCH(QString, title);
    QFETCH(QString, line);
    QFETCH(bool, checkIn);
    JsonValue day = baseDay();
    // The base attendance is null; a patch with an attendance object replaces the null, and one
    // without it leaves the day not started.
    day.merge_patch(parsed(change));
    HeroCard *hero = openWith(day);
    QVERIFY(hero && hero->isVisible());
    QCOMPARE(hero->face(), HeroCard::Face::notStarted);
    QCOMPARE(hero->title(), title);
    QCOMPARE(hero->line(), line);
    // A check-in that is not offered has no button at all, rather than a disabled one, so the
    // pointer is what tells.
    QCOMPARE(hero->checkInButton() != nullptr, checkIn);
}

void TestHeroCard::working_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("workedSeconds");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("target");
    QTest::addColumn<double>("progress");
    // 4 hours are 14400 s and the standard 480 minutes are 28800 s, so the ring stands at 0.5.
    QTest::newRow("half way") << 480 << 4 * 3600 << "04:00:00" << "of 8h" << 0.5;
    // Extra time counts in whole minutes: 3659 s is 59 s past the hour, so the target still reads
    // "of 1h". One second later, in the next row, it turns to "+1m extra". Progress stops at 1.0
    // in both.
    QTest::newRow("59 s over") << 60 << 3659 << "01:00:59" << "of 1h" << 1.0;
    QTest::newRow("60 s over") << 60 << 3660 << "01:01:00" << "+1m extra" << 1.0;
    // A standard of zero must not be divided by: the ring is full from the start, and once a whole
    // minute has passed all the time is extra, 5400 s giving "+1h 30m extra".
    QTest::newRow("no standard, first minute") << 0 << 59 << "00:00:59" << "of 0m" << 1.0;
    QTest::newRow("no standard, later") << 0 << 5400 << "01:30:00" << "+1h 30m extra" << 1.0;
}

void TestHeroCard::working()
{
    QFETCH(int, standard);
    QFETCH(int, workedSeconds);
    QFETCH(QString, clock);
    QFETCH(QString, target);
    QFETCH(double, progress);
    JsonValue day = baseDay();
    day["rules"]["standard_minutes"] = standard;
    // Check-in is placed back from the fixture's present, so the clock must read exactly
    // `workedSeconds`. The 15 break minutes set below get a chip but are not taken off the clock.
    const QDateTime in = kCardsNow.addSecs(-workedSeconds);
    day["attendance"] = {{"status", "checked_in"},
                         {"check_in", in.toString(Qt::ISODate).toStdString()},
                         {"work_location", "office"},
                         {"break_minutes", 15},
                         {"is_late", true},
                         {"late_minutes", 10}};
    HeroCard *hero = openWith(day);
    QCOMPARE(hero->face(), HeroCard::Face::working);
    QCOMPARE(hero->title(), QStringLiteral("Working"));
    QCOMPARE(hero->clockText(), clock);
    QCOMPARE(hero->targetText(), target);
    QCOMPARE(hero->progress(), progress);
    // The order counts too: check-in time, place, break, lateness. The time goes through the same
    // `Fmt::time` as the card, so this checks the chip's wording and not the time format.
    const QStringList chips{QStringLiteral("In at ") + Fmt::time(in.toString(Qt::ISODate)), QStringLiteral("Office"),
                            QStringLiteral("15m break"), QStringLiteral("Late 10m")};
    QCOMPARE(hero->chips(), chips);

    // The clock moves with the tick, texts only.
    m_env->clock.advanceMs(60000);
    // The text changes only when the event loop runs the tick, so the comparison is retried. The
    // half-way row goes from 04:00:00 to 04:01:00.
    QTRY_COMPARE(hero->clockText(), Fmt::clock(workedSeconds + 60));
}

void TestHeroCard::workingNotesAndButtons_data()
{
    QTest::addColumn<QByteArray>("attendance");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("firstChip");
    QTest::addColumn<QString>("breakLabel");
    QTest::addColumn<bool>("breakEnabled");
    QTest::newRow("no check-in time") << QByteArray(R"({"status": "checked_in"})") << false << QStringList()
                                      << "In at -" << "Break" << true;
    // Being away from the office does not stop a break from starting. Only resuming is held back,
    // as the next two rows show with their disabled "Resume".
    QTest::newRow("blocked, not on a break")
        << QByteArray(R"({"status": "checked_in", "check_in": "2024-05-01T03:30:00Z"})") << true << QStringList()
        << "In at 9:00 AM" << "Break" << true;
    QTest::newRow("blocked on a break")
        << QByteArray(R"({"status": "checked_in", "check_in": "2024-05-01T03:30:00Z", "on_break": true})") << true
        << QStringList{"Resume from your phone, at the office."} << "In at 9:00 AM" << "Resume" << false;
    // The source `left_office` replaces the general note with one that names when the break began:
    // 04:00 UTC reads 9:30 AM.
    QTest::newRow("left the office")
        << QByteArray(R"({"status": "checked_in", "check_in": "2024-05-01T03:30:00Z", "on_break": true,
                          "on_break_source": "left_office", "on_break_since": "2024-05-01T04:00:00Z"})")
        << true
        << QStringList{"You left the office at 9:30 AM, so office time is paused. Resume it when you are back at the office."}
        << "In at 9:00 AM" << "Resume" << false;
    // The note takes `late_after` from the attendance here, not from the day's rules. With no
    // `check_in` given, the chip falls back to a dash.
    QTest::newRow("late with late_after")
        << QByteArray(R"({"status": "checked_in", "is_late": true, "late_after": "9:30 AM", "late_minutes": 5,
                          "work_location": "home"})")
        << false << QStringList{"On time means checking in by 9:30 AM. Ask your admin if this was not your fault."}
        << "In at -" << "Break" << true;
}

void TestHeroCard::workingNotesAndButtons()
{
    QFETCH(QByteArray, attendance);
    QFETCH(bool, blocked);
    QFETCH(QStringList, notes);
    QFETCH(QString, firstChip);
    QFETCH(QString, breakLabel);
    QFETCH(bool, breakEnabled);
    JsonValue day = baseDay();
    day["attendance"] = parsed(attendance);
    // The blocked flag: the office check on and this computer away from the office. A running
    // day shows the hero card either way.
    day["location"] = {{"check", blocked}, {"pc_at_office", false}};
    HeroCard *hero = openWith(day);
    QVERIFY(hero && hero->isVisible());
    QCOMPARE(hero->face(), HeroCard::Face::working);
    QCOMPARE(hero->notes(), notes);
    // `value(0)` gives an empty string for an empty list, so a card without chips fails the
    // comparison instead of stopping the program.
    QCOMPARE(hero->chips().value(0), firstChip);
    QCOMPARE(hero->breakButton()->text(), breakLabel);
    QCOMPARE(hero->breakButton()->isEnabled(), breakEnabled);
    // Checking out stays possible in every row, also while blocked and on a break.
    QVERIFY(hero->checkOutButton()->isEnabled());
}

// The ring is drawn from a picture kept between ticks; a longer day must still lengthen it.
void TestHeroCard::ringFollowsTheClock()
{
    JsonValue day = baseDay();
    // One hour of the 8-hour standard is an eighth of the ring, 45 degrees: past one o'clock, far
    // from six.
    const QDateTime in = kCardsNow.addSecs(-3600);
    day["attendance"] = {{"status", "checked_in"}, {"check_in", in.toString(Qt::ISODate).toStdString()}};
    HeroCard *hero = openWith(day);
    QVERIFY(hero && hero->isVisible());
    auto *clock = hero->findChild<ClockText *>(QStringLiteral("qv_hero_clock"));
    QVERIFY(clock);
    QWidget *ring = clock->parentWidget();
    // On the stroke at six o'clock (half the standard day) and at one o'clock.
    const QPoint bottom(ring->width() / 2, ring->height() - 3);
    const QPoint nearTop(ring->width() / 2 + 46, 14);
    const QRgb yellow = qRgb(0xFF, 0xC9, 0x00);
    // `grab()` paints the widget afresh into a picture, so each call sees the ring as it would be
    // drawn now. The match is exact, which is why the points lie inside the stroke and not on its
    // softened edge.
    const auto shows = [&](QPoint at) { return ring->grab().toImage().pixel(at) == yellow; };
    QVERIFY(shows(nearTop));
    QVERIFY(!shows(bottom));
    // Three short ticks first, so that the kept picture has been in use before the long jump has
    // to replace it.
    for (int second = 0; second < 3; ++second) {
        m_env->clock.advanceMs(1000);
        QTRY_COMPARE(hero->clockText(), Fmt::clock(3601 + second));
    }
    QVERIFY(!shows(bottom));
    // Now 3600 + 3 + 14400 = 18003 s of 28800, about 0.625 or 225 degrees, which takes the stroke
    // past six o'clock.
    m_env->clock.advanceMs(4 * 3600 * 1000);
    QTRY_VERIFY(hero->progress() > 0.6);
    QVERIFY(shows(bottom));
}

// Each second only the clock's own rectangle is drawn again: no widget around it is laid out
// anew, and nothing else on the page (the buttons, the texts that stayed) repaints.
void TestHeroCard::tickRepaintsOnlyTheClock()
{
    JsonValue day = baseDay();
    // Off a whole degree of the ring, so a second does not lengthen it.
    const QDateTime in = kCardsNow.addSecs(-3610);
    // At 480 minutes to the circle one degree is 80 s. 3610 s is 45.125 degrees and 3613 s about
    // 45.16, so all three ticks stay within the same degree.
    day["attendance"] = {{"status", "checked_in"}, {"check_in", in.toString(Qt::ISODate).toStdString()}};
    HeroCard *hero = openWith(day);
    QVERIFY(hero && hero->isVisible());
    // A window that is not yet exposed gets no paint events, and its first full paint would
    // otherwise fall into the recording.
    QVERIFY(QTest::qWaitForWindowExposed(m_env->nav));
    auto *clock = hero->findChild<ClockText *>(QStringLiteral("qv_hero_clock"));
    QVERIFY(clock);
    Settle::nothingMore();

    for (int second = 1; second <= 3; ++second) {
        // Made before the clock moves, and new for each second, so a stray repaint is pinned to
        // the tick that caused it.
        Repaints seen(m_env->nav);
        m_env->clock.advanceMs(1000);
        QTRY_COMPARE(hero->clockText(), Fmt::clock(3610 + second));
        // The text changes before its paint event arrives. Waiting for a first paint also keeps
        // the check below from passing on an empty region.
        QTRY_VERIFY(!seen.painted.isEmpty());
        Settle::nothingMore();
        const QRect clockRect(clock->mapTo(m_env->nav, QPoint()), clock->size());
        // If the bounding rectangle fits inside the clock, so does every painted part. On failure
        // the message names the widgets that painted.
        QVERIFY2(clockRect.contains(seen.painted.boundingRect()), qPrintable(seen.painters.join(QStringLiteral(", "))));
        QVERIFY2(seen.relaidOut.isEmpty(), qPrintable(seen.relaidOut.join(QStringLiteral(", "))));
    }
}

// Nobody sees the clock of a hidden window: it stands still, and is right again the moment the
// window shows.
void TestHeroCard::hiddenClockStandsStill()
{
    JsonValue day = baseDay();
    const QDateTime in = kCardsNow.addSecs(-3600);
    day["attendance"] = {{"status", "checked_in"}, {"check_in", in.toString(Qt::ISODate).toStdString()}};
    HeroCard *hero = openWith(day);
    QVERIFY(hero && hero->isVisible());
    QCOMPARE(hero->clockText(), Fmt::clock(3600));

    m_env->nav->hide();
    m_env->clock.advanceMs(60000);
    Settle::nothingMoreAfter(50ms);
    QCOMPARE(hero->clockText(), Fmt::clock(3600));

    m_env->nav->show();
    // A plain comparison, not a retried one: the text must be right when `show()` returns, without
    // waiting for the next tick. The step after it proves that ticking has started again.
    QCOMPARE(hero->clockText(), Fmt::clock(3660));
    m_env->clock.advanceMs(1000);
    QTRY_COMPARE(hero->clockText(), Fmt::clock(3661));
}

// The card is ink in both looks: its buttons, outlined and yellow, ring in the light colour
// when the keyboard is on them (an ink ring would not show, nor would the look's own ring
// on a button that styles itself).
void TestHeroCard::buttonsShowTheFocusRing()
{
    JsonValue day = baseDay();
    day["attendance"] = parsed(R"({"status": "checked_in", "check_in": "2024-05-01T03:30:00Z"})");
    HeroCard *hero = openWith(day);
    QVERIFY(hero && hero->isVisible());
    m_env->nav->activateWindow();
    // A widget has keyboard focus only in the active window, so without this wait `hasFocus()`
    // below could be false.
    QVERIFY(QTest::qWaitForWindowActive(m_env->nav));
    const QRgb light = qRgb(0xF5, 0xF3, 0xEF);
    for (QPushButton *button : {hero->breakButton(), static_cast<QPushButton *>(hero->checkOutButton())}) {
        const QPoint edge(button->width() / 2, 0);
        button->clearFocus();
        // Checked without focus first, so that the light pixel found afterwards can only come from
        // the focus ring.
        QVERIFY(button->grab().toImage().pixel(edge) != light);
        button->setFocus();
        QVERIFY(button->hasFocus());
        QCOMPARE(button->grab().toImage().pixel(edge), light);
    }
}

// Checking in gives the card a new face; Tab still reaches its buttons where the card stands,
// before the controls of the cards below it, not after everything else on the page.
void TestHeroCard::newFaceKeepsItsTabPlace()
{
    JsonValue day = baseDay();
    // One column, so that every other card stands below it.
    m_env->open(day, QSize(420, 800));
    HeroCard *hero = m_env->card<HeroCard>(TodaySlot::hero);
    QVERIFY(hero && hero->isVisible());
    QCOMPARE(hero->face(), HeroCard::Face::notStarted);
    // The same page gets the new day through `setToday`, so the card changes its face in place.
    // Opening a page already working would not test where newly made buttons land in the Tab
    // order.
    day["attendance"] = parsed(R"({"status": "checked_in", "check_in": "2024-05-01T03:30:00Z"})");
    m_env->screen->setToday(day);
    QTRY_COMPARE(hero->face(), HeroCard::Face::working);
    QList<QWidget *> chain;
    // The focus chain is a circle, so the walk ends on coming back to the window. The limit of 500
    // stops it if that never happens.
    for (QWidget *w = m_env->nav->nextInFocusChain(); w && w != m_env->nav && chain.size() < 500; w = w->nextInFocusChain())
        chain << w;
    const int bottom = hero->mapTo(m_env->screen, QPoint(0, hero->height())).y();
    QWidget *below = nullptr;
    for (QWidget *w : chain) {
        // Picks the first Tab stop outside the card that starts at or below its lower edge and
        // left of its right edge.
        if (!hero->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
            && w->mapTo(m_env->screen, QPoint()).y() >= bottom
            && w->mapTo(m_env->screen, QPoint()).x() < hero->mapTo(m_env->screen, QPoint(hero->width(), 0)).x()) {
            below = w;
            break;
        }
    }
    QVERIFY(below);
    // `indexOf` gives -1 for a missing button, which would count as "before" in the next check, so
    // presence is proved first.
    QVERIFY(chain.indexOf(hero->checkOutButton()) >= 0);
    QVERIFY(chain.indexOf(hero->checkOutButton()) < chain.indexOf(below));
}

void TestHeroCard::closed_data()
{
    QTest::addColumn<QByteArray>("attendance");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("stats");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<bool>("correction");
    const QString worked = QStringLiteral("Worked: 3h");
    // Worked time comes from `worked_minutes`, not from the two times: 9:00 AM to 4:00 PM is 7
    // hours, yet 5h is shown. 300 minutes lie between the 240 and 480 of the rules, and the
    // lateness joins the same note.
    QTest::newRow("half day, late")
        << QByteArray(R"({"status": "half_day", "status_label": "Half day", "check_in": "2024-05-01T03:30:00Z",
                          "check_out": "2024-05-01T10:30:00Z", "worked_minutes": 300, "is_late": true, "late_minutes": 20})")
        << "Day complete" << QStringList{"Worked: 5h", "In: 9:00 AM", "Out: 4:00 PM"}
        << QStringList{"You worked 5h. A full day needs 8h, so this counts as a half day. You were 20m late."} << false;
    // A break adds a figure, zero overtime adds none, and a missing check-out reads as a dash.
    QTest::newRow("short day, break only")
        << QByteArray(R"({"status": "short_day", "check_in": "2024-05-01T03:30:00Z", "worked_minutes": 180,
                          "break_minutes": 15, "overtime_minutes": 0})")
        << "Day complete" << QStringList{worked, "In: 9:00 AM", "Out: -", "Break: 15m"}
        << QStringList{"You worked 3h, less than the 4h needed for a half day."} << false;
    // The 3h figure is `overtime_minutes`; `extra_minutes` only feeds the second note. Lateness is
    // left out on a day off.
    QTest::newRow("off day, late ignored")
        << QByteArray(R"({"status": "off_day", "check_in": "2024-05-01T03:30:00Z", "worked_minutes": 180,
                          "is_late": true, "late_minutes": 5, "overtime_minutes": 180, "extra_minutes": 30})")
        << "Day complete" << QStringList{worked, "In: 9:00 AM", "Out: -", "Extra time: 3h"}
        << QStringList{"You worked on a day off, so all 3h counts as extra time. It does not affect your attendance.",
                       "Includes 30m of approved extra time from outside the office."}
        << false;
    // 180 minutes would be too few for a half day, but the status is `present`, so no note
    // explains a shortfall: the status picks the note, not the minutes.
    QTest::newRow("present, on time")
        << QByteArray(R"({"status": "present", "check_in": "2024-05-01T03:30:00Z", "worked_minutes": 180})")
        << "Day complete" << QStringList{worked, "In: 9:00 AM", "Out: -"} << QStringList() << false;
    QTest::newRow("present, late, by an admin")
        << QByteArray(R"({"status": "present", "check_in": "2024-05-01T03:30:00Z", "worked_minutes": 180,
                          "is_late": true, "late_minutes": 12, "checkout_source": "admin"})")
        << "Day complete" << QStringList{worked, "In: 9:00 AM", "Out: -"}
        << QStringList{"You were 12m late.", "An admin checked you out."} << false;
    // Only a checkout by `auto` changes the title and offers a correction; the one by `admin`
    // above gets just a note.
    QTest::newRow("closed automatically")
        << QByteArray(R"({"status": "present", "check_in": "2024-05-01T03:30:00Z", "worked_minutes": 180,
                          "checkout_source": "auto"})")
        << "Closed automatically" << QStringList{worked, "In: 9:00 AM", "Out: -"}
        << QStringList{"You did not check out, so the day closed on its own. If you left earlier, send a correction."}
        << true;
}

void TestHeroCard::closed()
{
    QFETCH(QByteArray, attendance);
    QFETCH(QString, title);
    QFETCH(QStringList, stats);
    QFETCH(QStringList, notes);
    QFETCH(bool, correction);
    JsonValue day = baseDay();
    day["attendance"] = parsed(attendance);
    HeroCard *hero = openWith(day);
    QCOMPARE(hero->face(), HeroCard::Face::closed);
    QCOMPARE(hero->title(), title);
    QCOMPARE(hero->stats(), stats);
    QCOMPARE(hero->notes(), notes);
    QCOMPARE(hero->correctionButton() != nullptr, correction);
    if (!correction)
        return;
    // The requests screen for this day, as a correction.
    hero->correctionButton()->click();
    RequestsScreen *requests = nullptr;
    // The cast gives null until the requests screen is the current page, so the retry waits for
    // the change of page and fills `requests` in one go.
    QTRY_VERIFY((requests = qobject_cast<RequestsScreen *>(m_env->nav->currentPage())) != nullptr);
    QCOMPARE(requests->date(), QStringLiteral("2024-05-01"));
    QVERIFY(!requests->leave());
}

// The test class is defined in a source file, so its generated meta-object code has to be included
// after it.
QTEST_MAIN(TestHeroCard)
#include "test_hero_card.moc"
