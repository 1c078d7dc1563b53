// The desktop activity views: the pill and the state colours, the 12-hour clock, the day
// picker (also under a zone with daylight saving), the timeline's shares, and what the
// everyone and one-person screens show for the replies of the test server.
#include "core/clock.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/shared/activity_views.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/pills.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QtTest>
#include <ctime>

namespace {

// 08:30 on Tuesday 4 June 2024 in India.
const QDateTime kNow(QDate(2024, 6, 4), QTime(3, 0), Qt::UTC);

JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// The shown texts under `root` of the labels named `name`, in creation order.
QStringList texts(const QWidget *root, const char *name)
{
    QStringList out;
    for (const QWidget *w : root->findChildren<QWidget *>(QString::fromLatin1(name))) {
        if (const auto *label = qobject_cast<const QLabel *>(w))
            out << label->text();
        else if (const auto *pill = qobject_cast<const Pill *>(w))
            out << pill->spec().label;
    }
    return out;
}

// The rows of a side card: the texts of each row's labels joined with " | ".
QStringList rows(const QWidget *root, const char *name)
{
    QStringList out;
    for (const QWidget *row : root->findChildren<QWidget *>(QString::fromLatin1(name))) {
        if (const auto *label = qobject_cast<const QLabel *>(row)) {
            out << label->text();
            continue;
        }
        QStringList parts;
        for (const QLabel *label : row->findChildren<QLabel *>())
            parts << label->text();
        out << parts.join(QStringLiteral(" | "));
    }
    return out;
}

// The page list's children top to bottom, by object name (or class name without one).
QStringList order(const PageList *list)
{
    QStringList out;
    QLayout *layout = list->content()->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *w = layout->itemAt(i)->widget())
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return out;
}

QString tileCaption(const QWidget *root, const char *name)
{
    const auto *tile = root->findChild<StatTile *>(QString::fromLatin1(name));
    return tile ? tile->captionLine()->text() : QStringLiteral("(no tile)");
}

QString tileFigure(const QWidget *root, const char *name)
{
    const auto *tile = root->findChild<StatTile *>(QString::fromLatin1(name));
    if (!tile)
        return QStringLiteral("(no tile)");
    const auto shown = tile->shownFigure();
    return shown.first + shown.second;
}

// Sets the process's local zone (the C library and Qt read TZ).
void setZone(const QByteArray &zone)
{
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

JsonValue segment(const char *state, qint64 minutes, const char *from = "", const char *to = "")
{
    return {{"state", state}, {"minutes", minutes}, {"from", from}, {"to", to}};
}

} // namespace

class TestActivity : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pill_data();
    void pill();
    void clock_data();
    void clock();

    void dayPickerSteps_data();
    void dayPickerSteps();
    void dayPickerFace_data();
    void dayPickerFace();
    void dayPickerOpensTheCalendar();

    void timeline_data();
    void timeline();
    void emptyTimelineIsOneFill();

    void everyone_data();
    void everyone();
    void people();
    void earlierDayAsksForThatDay();
    void openPastMidnight_data();
    void openPastMidnight();
    void cardOpensThePersonsDay();

    void dayView_data();
    void dayView();
    void dayWithoutCheckIn();
    void hourRow();

    void renders_data();
    void renders();

private:
    ActivityScreen *openEveryone(const JsonValue &reply, QSize size = QSize(1280, 820));
    PageList *shownList(Loader *loader) const
    {
        return loader ? qobject_cast<PageList *>(loader->content()) : nullptr;
    }

    std::unique_ptr<ScreenFixture> m_env;
    QByteArray m_zone;
};

void TestActivity::init()
{
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow});
    m_zone = qgetenv("TZ");
}

void TestActivity::cleanup()
{
    m_env.reset();
    setZone(m_zone);
}

ActivityScreen *TestActivity::openEveryone(const JsonValue &reply, QSize size)
{
    m_env->signIn({{"id", 1}, {"name", "Ravi Menon"}, {"role", "admin"}});
    m_env->server.on("GET", "/admin/activity", TestReply::ok(reply));
    auto *screen = new ActivityScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// ---- the pill and the colours ----

void TestActivity::pill_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("label"); // empty: no pill
    QTest::addColumn<int>("tone");
    QTest::newRow("active") << R"({"state":"active","quiet_minutes":3})" << "Active on PC" << int(Tone::good);
    QTest::newRow("idle without quiet minutes") << R"({"state":"idle"})" << "Idle 0m" << int(Tone::warn);
    QTest::newRow("idle 75") << R"({"state":"idle","quiet_minutes":75})" << "Idle 1h 15m" << int(Tone::warn);
    QTest::newRow("idle 120") << R"({"state":"idle","quiet_minutes":120})" << "Idle 2h" << int(Tone::warn);
    QTest::newRow("no state") << R"({"quiet_minutes":4})" << "PC app off" << int(Tone::mute);
    QTest::newRow("other state") << R"({"state":"none"})" << "PC app off" << int(Tone::mute);
    QTest::newRow("empty state") << R"({"state":""})" << "PC app off" << int(Tone::mute);
    QTest::newRow("break") << R"({"state":"break","quiet_minutes":9})" << "" << 0;
    QTest::newRow("null") << "null" << "" << 0;
}

void TestActivity::pill()
{
    QFETCH(QString, now);
    QFETCH(QString, label);
    QFETCH(int, tone);
    const std::optional<PillSpec> spec = activityNowPill(parsed(now.toUtf8()));
    QCOMPARE(spec.has_value(), !label.isEmpty());
    if (!spec)
        return;
    QCOMPARE(spec->label, label);
    QCOMPARE(int(spec->tone), tone);
    QCOMPARE(spec->maxWidth, 150);
    QVERIFY(spec->icon != Icons::neutral);
}

void TestActivity::clock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("afternoon") << "13:05" << "1:05 PM";
    QTest::newRow("after midnight") << "00:30" << "12:30 AM";
    QTest::newRow("noon") << "12:00" << "12:00 PM";
    QTest::newRow("one-digit parts") << "7:5" << "7:5 AM";
    QTest::newRow("eleven at night") << "23:59" << "11:59 PM";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no colon") << "abc" << "abc";
    QTest::newRow("hour alone") << "13" << "13";
    QTest::newRow("hour not a number") << "ab:30" << "ab:30";
    QTest::newRow("negative hour") << "-1:30" << "11:30 AM";
    QTest::newRow("seconds dropped") << "12:30:45" << "12:30 PM";
}

void TestActivity::clock()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Activity::clock(text), shown);
}

// ---- the day picker ----

void TestActivity::dayPickerSteps_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("back"); // the days stepping back from today
    // Berlin's clocks go forward in the night to 31 March 2024 and back in the night to 27 October.
    QTest::newRow("Berlin spring") << QByteArray("Europe/Berlin") << QDateTime(QDate(2024, 4, 2), QTime(1, 30), Qt::UTC)
                                   << QStringList{"2024-04-01", "2024-03-31", "2024-03-30", "2024-03-29"};
    QTest::newRow("Berlin autumn") << QByteArray("Europe/Berlin") << QDateTime(QDate(2024, 10, 28), QTime(20, 0), Qt::UTC)
                                   << QStringList{"2024-10-28", "2024-10-27", "2024-10-26", "2024-10-25"};
    QTest::newRow("New York spring") << QByteArray("America/New_York") << QDateTime(QDate(2024, 3, 11), QTime(4, 0), Qt::UTC)
                                     << QStringList{"2024-03-10", "2024-03-09", "2024-03-08"};
    QTest::newRow("India") << QByteArray("Asia/Kolkata") << QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC)
                           << QStringList{"2024-02-29", "2024-02-28"};
}

void TestActivity::dayPickerSteps()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, back);
    setZone(zone);
    m_env->clock->set(now);
    const QString today = Activity::today();
    QCOMPARE(today, Activity::stepDay(back.first(), 1));

    // Every press rebuilds the picker on the chosen day, as the screens do.
    QString shown = today;
    QStringList visited;
    const auto press = [&](bool previous) {
        QString chosen;
        DayPicker picker(shown, [&](QString day) { chosen = day; });
        QPushButton *button = previous ? picker.previousButton() : picker.nextButton();
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(!chosen.isEmpty());
        shown = chosen;
        visited << chosen;
    };
    for (qsizetype i = 0; i < back.size(); ++i)
        press(true);
    QCOMPARE(visited, back);
    visited.clear();
    for (qsizetype i = 0; i < back.size(); ++i)
        press(false);
    QStringList forward(back.rbegin() + 1, back.rend());
    forward << today;
    QCOMPARE(visited, forward);
    DayPicker last(shown, {});
    QVERIFY(!last.nextButton()->isEnabled());
    QCOMPARE(last.dayButton()->text(), QStringLiteral("Today"));
}

void TestActivity::dayPickerFace_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("previousGives");
    QTest::newRow("today") << "2024-06-04" << "Today" << false << "2024-06-03";
    QTest::newRow("yesterday") << "2024-06-03" << "Mon, 3 Jun" << true << "2024-06-02";
    QTest::newRow("month before") << "2024-05-01" << "Wed, 1 May" << true << "2024-04-30";
    QTest::newRow("ahead of today") << "2024-06-05" << "Wed, 5 Jun" << false << "2024-06-04";
    QTest::newRow("unreadable") << "soon" << "-" << false << "2024-06-03";
}

void TestActivity::dayPickerFace()
{
    QFETCH(QString, date);
    QFETCH(QString, centre);
    QFETCH(bool, next);
    QFETCH(QString, previousGives);
    QString chosen;
    DayPicker picker(date, [&](QString day) { chosen = day; });
    QCOMPARE(picker.dayButton()->text(), centre);
    QCOMPARE(picker.nextButton()->isEnabled(), next);
    QCOMPARE(picker.previousButton()->toolTip(), QStringLiteral("Previous day"));
    QCOMPARE(picker.nextButton()->toolTip(), QStringLiteral("Next day"));
    picker.previousButton()->click();
    QCOMPARE(chosen, previousGives);
}

void TestActivity::dayPickerOpensTheCalendar()
{
    QStringList chosen;
    auto *page = new QWidget;
    auto *picker = new DayPicker(QStringLiteral("2024-05-01"), [&](QString day) { chosen << day; }, page);
    m_env->nav->push(page);
    m_env->nav->show();
    // The shown one: a closed dialog may linger until deleted.
    const auto calendar = [this]() -> QCalendarWidget * {
        for (QCalendarWidget *c : m_env->nav->window()->findChildren<QCalendarWidget *>(QStringLiteral("qv_picker_calendar")))
            if (c->isVisible())
                return c;
        return nullptr;
    };
    const auto button = [this](const char *name) -> QPushButton * {
        for (QPushButton *b : m_env->nav->window()->findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (b->isVisible())
                return b;
        return nullptr;
    };

    // The last 180 days of India's calendar, opened at the day shown; cancelling changes nothing.
    picker->dayButton()->click();
    QTRY_VERIFY(calendar() && calendar()->isVisible());
    QCOMPARE(calendar()->minimumDate(), QDate(2023, 12, 7));
    QCOMPARE(calendar()->maximumDate(), QDate(2024, 6, 4));
    QCOMPARE(calendar()->selectedDate(), QDate(2024, 5, 1));
    button("qv_picker_cancel")->click();
    QTRY_VERIFY(!calendar());
    QVERIFY(chosen.isEmpty());

    picker->dayButton()->click();
    QTRY_VERIFY(calendar() && calendar()->isVisible());
    calendar()->setSelectedDate(QDate(2024, 5, 20));
    button("qv_picker_ok")->click();
    QTRY_COMPARE(chosen, QStringList{"2024-05-20"});
}

// ---- the timeline ----

void TestActivity::timeline_data()
{
    QTest::addColumn<QString>("segments");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QList<int>>("edges"); // right edges at a width of 400
    QTest::addColumn<QString>("firstTip");
    QTest::newRow("300 active, 100 idle")
        << qs(JsonValue{segment("active", 300, "09:00", "14:00"), segment("idle", 100, "14:00", "15:40")})
        << QStringList{"active", "idle"} << QList<int>{300, 400} << "Active 9:00 AM to 2:00 PM";
    QTest::newRow("0-minute segments left out")
        << qs(JsonValue{segment("none", 0, "08:00", "08:00"), segment("break", 30, "13:00", "13:30"), segment("idle", 0),
                        segment("active", 90, "13:30", "15:00")})
        << QStringList{"break", "active"} << QList<int>{100, 400} << "Break 1:00 PM to 1:30 PM";
    QTest::newRow("unknown state and fractions")
        << qs(JsonValue{{{"state", "typing"}, {"minutes", 1.9}, {"from", "23:00"}, {"to", "23:01"}}, segment("none", 3)})
        << QStringList{"typing", "none"} << QList<int>{100, 400} << "typing 11:00 PM to 11:01 PM";
}

void TestActivity::timeline()
{
    QFETCH(QString, segments);
    QFETCH(QStringList, states);
    QFETCH(QList<int>, edges);
    QFETCH(QString, firstTip);
    TimelineBar bar(asMaps(parsed(segments.toUtf8())), 12);
    bar.resize(400, 12);
    QStringList shownStates;
    for (const TimelineBar::Part &part : bar.parts())
        shownStates << part.state;
    QCOMPARE(shownStates, states);
    const auto spans = bar.spans(400);
    QList<int> rights;
    for (const auto &span : spans)
        rights << qRound(span.second);
    QCOMPARE(rights, edges);
    QCOMPARE(bar.tooltipAt(1), firstTip);

    // Each share is painted in its state's colour (sampled away from the round ends; the
    // translucent break colour is left out).
    const QImage picture = bar.grab().toImage();
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (activityColor(states.at(i)).alpha() < 255)
            continue;
        const int x = int((spans.at(i).first + spans.at(i).second) / 2);
        QCOMPARE(picture.pixelColor(x, 6).rgb(), activityColor(states.at(i)).rgb());
    }
}

void TestActivity::emptyTimelineIsOneFill()
{
    const JsonValue segments{segment("active", 0), segment("idle", 0)};
    TimelineBar bar(asMaps(segments), 12);
    bar.resize(200, 12);
    QVERIFY(bar.parts().isEmpty());
    QCOMPARE(bar.tooltipAt(100), QString());
    const QImage picture = bar.grab().toImage();
    for (const int x : {20, 100, 180})
        QCOMPARE(picture.pixelColor(x, 6).rgb(), ThemeX::c().fill.rgb());
}

// ---- everyone's day ----

void TestActivity::everyone_data()
{
    QTest::addColumn<QString>("enabled"); // the JSON value, empty: missing
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<QStringList>("order");
    const QString people = QStringLiteral("qv_activity_people");
    QTest::newRow("off, today") << "false" << false
                                << QStringList{"qv_activity_off", "qv_activity_tiles", "qv_activity_legend", people,
                                               "qv_activity_note"};
    QTest::newRow("missing, today") << "" << false
                                    << QStringList{"qv_activity_tiles", "qv_activity_legend", people, "qv_activity_note"};
    QTest::newRow("true, today") << "true" << false
                                 << QStringList{"qv_activity_tiles", "qv_activity_legend", people, "qv_activity_note"};
    QTest::newRow("null, today") << "null" << false
                                 << QStringList{"qv_activity_tiles", "qv_activity_legend", people, "qv_activity_note"};
    QTest::newRow("off, earlier day") << "false" << true
                                      << QStringList{"qv_activity_off", "qv_activity_legend", people, "qv_activity_note"};
    QTest::newRow("missing, earlier day") << "" << true << QStringList{"qv_activity_legend", people, "qv_activity_note"};
}

void TestActivity::everyone()
{
    QFETCH(QString, enabled);
    QFETCH(bool, earlier);
    QFETCH(QStringList, order);
    JsonValue reply = {{"summary", {{"working_now", 7}, {"active_now", 4}, {"idle_now", 2}, {"offline_now", 1}}},
                       {"people", {{{"user_id", 3}, {"name", "Asha Rao"}}}}};
    if (!enabled.isEmpty())
        reply["enabled"] = parsed(enabled.toUtf8());
    ActivityScreen *screen = openEveryone(reply);
    QTRY_VERIFY(shownList(screen->loader()));
    QCOMPARE(m_env->server.last().queryItems().value(0), (QPair<QString, QString>("date", "2024-06-04")));
    if (earlier) {
        screen->dayPicker()->previousButton()->click();
        QCOMPARE(screen->date(), QStringLiteral("2024-06-03"));
        QTRY_VERIFY(shownList(screen->loader()));
    }
    PageList *list = shownList(screen->loader());
    QCOMPARE(::order(list).filter(QStringLiteral("qv_")), order);
    if (!earlier) {
        QStringList figures;
        for (const char *name : {"qv_tile_working", "qv_tile_active", "qv_tile_idle", "qv_tile_off"}) {
            const auto *tile = list->findChild<StatTile *>(QString::fromLatin1(name));
            figures << tile->labelLine()->text() + QLatin1Char('=') + tile->shownFigure().first;
        }
        QCOMPARE(figures, (QStringList{"Working now=7", "Active now=4", "Idle now=2", "PC app off=1"}));
    }
    if (enabled == QLatin1String("false"))
        QCOMPARE(texts(list, "qv_activity_off"), QStringList{"Activity tracking is turned off in Company rules."});
}

void TestActivity::people()
{
    const JsonValue reply = json(R"({"enabled":true,"people":[
        {"user_id":3,"name":"Asha Rao","check_in":"2024-06-04T03:35:00Z","status":"checked_in",
         "totals":{"active_minutes":75,"idle_minutes":20},"now":{"state":"idle","quiet_minutes":12},
         "segments":[{"state":"active","minutes":75,"from":"09:05","to":"10:20"},{"state":"idle","minutes":20,"from":"10:20","to":"10:40"}]},
        {"user_id":4,"name":"Dev Iyer","status":"leave","now":null},
        {"user_id":5,"name":"Kiran Das"},
        {"user_id":6,"name":"Lata Shah","check_in":"2024-06-04T03:40:00Z","totals":{},"segments":[],"now":{"state":"break"}}]})");
    ActivityScreen *screen = openEveryone(reply);
    QTRY_VERIFY(shownList(screen->loader()));
    const auto cards = shownList(screen->loader())->findChildren<AppCard *>(QStringLiteral("qv_activity_card"));
    QCOMPARE(cards.size(), qsizetype(4));
    QStringList shown;
    for (const AppCard *card : cards)
        shown << (texts(card, "qv_activity_name") + texts(card, "qv_activity_line") + texts(card, "qv_activity_now")).join(" | ")
                     + (card->findChild<TimelineBar *>() ? QStringLiteral(" [bar]") : QString());
    QCOMPARE(shown, (QStringList{"Asha Rao | Active 1h 15m \u00B7 Idle 20m | Idle 12m [bar]", "Dev Iyer | On leave",
                                 "Kiran Das | No check-in", "Lata Shah | Active 0m \u00B7 Idle 0m [bar]"}));
    const auto *bar = cards.first()->findChild<TimelineBar *>();
    QCOMPARE(bar->height(), 12);
    QCOMPARE(bar->parts().size(), qsizetype(2));
}

void TestActivity::earlierDayAsksForThatDay()
{
    ActivityScreen *screen = openEveryone(json(R"({"people":[]})"));
    QTRY_VERIFY(shownList(screen->loader()));
    const auto *empty = shownList(screen->loader())->findChild<EmptyState *>();
    QVERIFY(empty);
    QCOMPARE(empty->title(), QStringLiteral("Nobody to show"));
    QVERIFY(!screen->dayPicker()->nextButton()->isEnabled());
    // Two steps at once: the day passed over is not even asked for.
    screen->dayPicker()->previousButton()->click();
    screen->dayPicker()->previousButton()->click();
    QTRY_VERIFY(shownList(screen->loader()));
    QCOMPARE(m_env->count("GET", "/admin/activity"), qsizetype(2));
    QCOMPARE(m_env->server.last().queryItems().value(0), (QPair<QString, QString>("date", "2024-06-02")));
    QCOMPARE(screen->dayPicker()->dayButton()->text(), QStringLiteral("Sun, 2 Jun"));
    QVERIFY(screen->dayPicker()->nextButton()->isEnabled());
    screen->dayPicker()->nextButton()->click();
    QTRY_COMPARE(m_env->count("GET", "/admin/activity"), qsizetype(3));
    QCOMPARE(m_env->server.last().queryItems().value(0), (QPair<QString, QString>("date", "2024-06-03")));
}

// The page stays open while the clock moves on: "Today" and the forward step follow the day
// it is when the page shows again or is refreshed; the day shown stays.
void TestActivity::openPastMidnight_data()
{
    QTest::addColumn<QDateTime>("opened");
    QTest::addColumn<QDateTime>("later");
    QTest::addColumn<QString>("way"); // "shown" again or "refreshed"
    QTest::addColumn<QString>("centre");
    const QDateTime fifth(QDate(2024, 6, 4), QTime(18, 35), Qt::UTC); // 00:05 on 5 June in India
    const QDateTime lastDay(QDate(2024, 6, 30), QTime(12, 0), Qt::UTC);
    const QDateTime july(QDate(2024, 6, 30), QTime(18, 35), Qt::UTC);
    QTest::newRow("past midnight, shown again") << kNow << fifth << "shown" << "Tue, 4 Jun";
    QTest::newRow("past midnight, refreshed") << kNow << fifth << "refreshed" << "Tue, 4 Jun";
    QTest::newRow("past the month, shown again") << lastDay << july << "shown" << "Sun, 30 Jun";
    QTest::newRow("past the month, refreshed") << lastDay << july << "refreshed" << "Sun, 30 Jun";
}

void TestActivity::openPastMidnight()
{
    QFETCH(QDateTime, opened);
    QFETCH(QDateTime, later);
    QFETCH(QString, way);
    QFETCH(QString, centre);
    m_env->clock->set(opened);
    ActivityScreen *screen = openEveryone(json(R"({"people":[]})"));
    QTRY_VERIFY(shownList(screen->loader()));
    const QString day = screen->date();
    QCOMPARE(screen->dayPicker()->dayButton()->text(), QStringLiteral("Today"));
    m_env->clock->set(later);
    if (way == QLatin1String("shown")) {
        m_env->nav->hide();
        m_env->nav->show();
    } else {
        screen->findChild<QAbstractButton *>(QStringLiteral("qv_page_refresh"))->click();
        QTRY_COMPARE(m_env->count("GET", "/admin/activity"), qsizetype(2));
        QTRY_VERIFY(shownList(screen->loader()));
    }
    QCOMPARE(screen->date(), day);
    QCOMPARE(screen->dayPicker()->dayButton()->text(), centre);
    QVERIFY(screen->dayPicker()->nextButton()->isEnabled());
    screen->dayPicker()->nextButton()->click();
    QCOMPARE(screen->dayPicker()->dayButton()->text(), QStringLiteral("Today"));
    QVERIFY(!screen->dayPicker()->nextButton()->isEnabled());
}

void TestActivity::cardOpensThePersonsDay()
{
    m_env->server.on("GET", "/admin/activity/3", TestReply::ok(json(R"({"check_in":null})")));
    ActivityScreen *screen = openEveryone(json(R"({"people":[{"user_id":3,"name":"Asha Rao"}]})"));
    QTRY_VERIFY(shownList(screen->loader()));
    screen->dayPicker()->previousButton()->click();
    QTRY_VERIFY(shownList(screen->loader()) && shownList(screen->loader())->findChild<AppCard *>(QStringLiteral("qv_activity_card")));
    auto *card = shownList(screen->loader())->findChild<AppCard *>(QStringLiteral("qv_activity_card"));
    card->click();
    ActivityDayScreen *day = nullptr;
    QTRY_VERIFY((day = m_env->nav->findChild<ActivityDayScreen *>()) && day->isVisible());
    QCOMPARE(day->userId(), qint64(3));
    QCOMPARE(day->name(), QStringLiteral("Asha Rao"));
    QCOMPARE(day->date(), QStringLiteral("2024-06-03"));
    QTRY_COMPARE(m_env->server.last().path, QByteArray("/admin/activity/3"));
    QCOMPARE(m_env->server.last().queryItems().value(0), (QPair<QString, QString>("date", "2024-06-03")));
}

// ---- one person's day ----

void TestActivity::dayView_data()
{
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QString>("spells");
    QTest::addColumn<QStringList>("captions"); // Active, Idle, Activity level
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("spellRows");
    QTest::newRow("one spell, nothing active")
        << R"({"active_minutes":0,"idle_minutes":14,"untracked_minutes":65,"active_percent":0})"
        << R"([{"from":"13:05","to":"13:19","minutes":14}])"
        << QStringList{"0% of tracked", "1 idle spell", "Seconds with input"} << "-"
        << QStringList{"1:05 PM to 1:19 PM | 14m"};
    QTest::newRow("no spells, nothing tracked")
        << R"({"active_minutes":0,"idle_minutes":0,"untracked_minutes":300,"active_percent":null,"input_percent":null})"
        << "[]" << QStringList{"Nothing tracked", "0 idle spells", "Seconds with input"} << "-" << QStringList{"None"};
    QTest::newRow("two spells")
        << R"({"active_minutes":400,"idle_minutes":75,"untracked_minutes":5,"active_percent":84.6,"input_percent":37})"
        << R"([{"from":"10:00","to":"11:00","minutes":60},{"from":"00:10","to":"00:25","minutes":15}])"
        << QStringList{"84% of tracked", "2 idle spells", "Seconds with input"} << "37 %"
        << QStringList{"10:00 AM to 11:00 AM | 1h", "12:10 AM to 12:25 AM | 15m"};
}

void TestActivity::dayView()
{
    QFETCH(QString, totals);
    QFETCH(QString, spells);
    QFETCH(QStringList, captions);
    QFETCH(QString, level);
    QFETCH(QStringList, spellRows);
    const QByteArray text = QStringLiteral(R"({"check_in":"2024-06-04T03:35:00Z","totals":%1,"idle_periods":%2,
        "idle_minutes":5,"segments":[],"hours":[],"now":{"state":"active"},
        "devices":[{"name":"ASHA-LAPTOP","last_seen_at":"2024-06-04T02:55:00Z"},{"name":"STUDIO-PC"}]})")
                                .arg(totals, spells)
                                .toUtf8();
    ActivityDayView view(parsed(text));
    view.resize(900, 1200);
    QCOMPARE((QStringList{tileCaption(&view, "qv_tile_active"), tileCaption(&view, "qv_tile_idle"),
                          tileCaption(&view, "qv_tile_level")}),
             captions);
    QCOMPARE(tileFigure(&view, "qv_tile_level"), level);
    QCOMPARE(tileCaption(&view, "qv_tile_untracked"), QStringLiteral("PC app not running"));
    QCOMPARE(rows(&view, "qv_activity_spell"), spellRows);
    QCOMPARE(texts(&view, "qv_activity_threshold"), QStringList{"5 minutes or more without keyboard or mouse use"});
    QCOMPARE(rows(&view, "qv_activity_device"), (QStringList{"ASHA-LAPTOP | Seen 5 min ago", "STUDIO-PC | -"}));
    QCOMPARE(texts(&view, "qv_activity_span"), QStringList{"9:05 AM to now"});
    QCOMPARE(texts(&view, "qv_activity_now"), QStringList{"Active on PC"});
    // Without hours, only the idle spells' card.
    QVERIFY(!view.findChild<AppCard *>(QStringLiteral("qv_activity_hours")));
    QVERIFY(view.findChild<AppCard *>(QStringLiteral("qv_activity_spells")));
}

void TestActivity::dayWithoutCheckIn()
{
    for (const char *text : {R"({"totals":{"active_minutes":30}})", R"({"check_in":null,"hours":[{"label":"9 AM","active":5}]})"}) {
        ActivityDayView view(json(text));
        const auto *empty = view.findChild<EmptyState *>();
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("No check-in this day"));
        QCOMPARE(empty->message(), QStringLiteral("Activity is only counted while checked in."));
        QVERIFY(!view.findChild<StatTile *>());
        QVERIFY(!view.findChild<TimelineBar *>());
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("qv_activity_note")));
    }
}

void TestActivity::hourRow()
{
    ActivityDayView view(json(R"({"check_in":"2024-06-04T03:35:00Z","check_out":"2024-06-04T12:40:00Z","totals":{},
        "hours":[{"label":"9 AM","active":40,"idle":20,"break":0,"none":0},{"label":"1 PM","active":0,"idle":0,"break":30,"none":30.7}],
        "idle_periods":[],"idle_minutes":5})"));
    QCOMPARE(texts(&view, "qv_activity_span"), QStringList{"9:05 AM to 6:10 PM"});
    const auto hours = view.findChildren<QWidget *>(QStringLiteral("qv_activity_hour"));
    QCOMPARE(hours.size(), qsizetype(2));
    QStringList shown;
    for (const QWidget *hour : hours) {
        const auto *bar = hour->findChild<TimelineBar *>();
        QStringList parts;
        const auto spans = bar->spans(300);
        for (qsizetype i = 0; i < spans.size(); ++i)
            parts << bar->parts().at(i).state + QLatin1Char('=') + QString::number(qRound(spans.at(i).second - spans.at(i).first));
        shown << texts(hour, "qv_activity_hour_active").join(QString()) + QStringLiteral(": ") + parts.join(QLatin1Char(' '));
        QCOMPARE(bar->height(), 12);
    }
    QCOMPARE(shown, (QStringList{"40m: active=200 idle=100", "0m: break=150 none=150"}));
    QVERIFY(!view.findChild<QWidget *>(QStringLiteral("qv_activity_device")));
}

// ---- pictures ----

void TestActivity::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    for (const char *form : {"everyone", "day"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", form, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(form) << size << dark;
}

void TestActivity::renders()
{
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    m_env->clock->set(QDateTime(QDate(2024, 6, 4), QTime(9, 0), Qt::UTC)); // 2:30 PM in India

    // A working day of stretches from 9:05 to now.
    const auto day = [](int seed) {
        JsonValue segments = JsonValue::array();
        const char *states[] = {"active", "active", "idle", "active", "none", "active", "break", "active", "idle", "active"};
        int at = 9 * 60 + 5 + seed;
        int active = 0, idle = 0;
        for (int i = 0; i < 10; ++i) {
            const int minutes = 12 + (i * 17 + seed * 7) % 45;
            const QString from = QStringLiteral("%1:%2").arg(at / 60, 2, 10, QLatin1Char('0')).arg(at % 60, 2, 10, QLatin1Char('0'));
            at += minutes;
            const QString to = QStringLiteral("%1:%2").arg(at / 60, 2, 10, QLatin1Char('0')).arg(at % 60, 2, 10, QLatin1Char('0'));
            segments.push_back({{"state", states[(i + seed) % 10]}, {"minutes", minutes}, {"from", from.toStdString()},
                                {"to", to.toStdString()}});
            active += std::string(states[(i + seed) % 10]) == "active" ? minutes : 0;
            idle += std::string(states[(i + seed) % 10]) == "idle" ? minutes : 0;
        }
        return std::make_tuple(segments, active, idle);
    };
    const char *names[] = {"Asha Rao", "Vikram Nair", "Meera Pillai", "Dev Iyer", "Kiran Das", "Lata Shah", "Rohan Bose"};
    const char *nows[] = {R"({"state":"active"})", R"({"state":"idle","quiet_minutes":75})", R"({"state":"break"})",
                          "null", R"({"state":"off"})", R"({"state":"active"})", "null"};
    JsonValue people = JsonValue::array();
    for (int i = 0; i < 7; ++i) {
        JsonValue person = {{"user_id", i + 2}, {"name", names[i]}, {"now", parsed(nows[i])}};
        if (i == 3) {
            person["status"] = "leave";
        } else if (i != 6) {
            auto [segments, active, idle] = day(i);
            person["check_in"] = "2024-06-04T03:35:00Z";
            person["status"] = "checked_in";
            person["totals"] = {{"active_minutes", active}, {"idle_minutes", idle}};
            person["segments"] = segments;
        }
        people.push_back(person);
    }
    const JsonValue everyone = {{"enabled", true},
                                {"summary", {{"working_now", 5}, {"active_now", 2}, {"idle_now", 1}, {"offline_now", 1}}},
                                {"people", people}};
    auto [segments, active, idle] = day(0);
    JsonValue hours = JsonValue::array();
    for (int h = 9; h <= 14; ++h)
        hours.push_back({{"label", (QString::number(h > 12 ? h - 12 : h) + (h < 12 ? " AM" : " PM")).toStdString()},
                         {"active", 30 + h % 4 * 6}, {"idle", 8 + h % 3}, {"break", h == 13 ? 15 : 0}, {"none", h == 11 ? 10 : 0}});
    const JsonValue one = {{"check_in", "2024-06-04T03:35:00Z"},
                           {"now", {{"state", "idle"}, {"quiet_minutes", 12}}},
                           {"totals", {{"active_minutes", active}, {"idle_minutes", idle}, {"untracked_minutes", 35},
                                       {"active_percent", 83}, {"input_percent", 41}}},
                           {"segments", segments},
                           {"hours", hours},
                           {"idle_periods", {{{"from", "10:12"}, {"to", "10:31"}, {"minutes", 19}},
                                             {{"from", "13:48"}, {"to", "13:55"}, {"minutes", 7}}}},
                           {"idle_minutes", 5},
                           {"devices", {{{"name", "ASHA-LAPTOP"}, {"last_seen_at", "2024-06-04T08:58:00Z"}}}}};

    ActivityScreen *screen = openEveryone(everyone, size);
    QTRY_VERIFY(shownList(screen->loader()));
    Loader *loader = screen->loader();
    if (form == QLatin1String("day")) {
        m_env->server.on("GET", "/admin/activity/2", TestReply::ok(one));
        shownList(loader)->findChild<AppCard *>(QStringLiteral("qv_activity_card"))->click();
        ActivityDayScreen *dayScreen = nullptr;
        QTRY_VERIFY((dayScreen = m_env->nav->findChild<ActivityDayScreen *>()) && dayScreen->isVisible());
        QTRY_VERIFY(shownList(dayScreen->loader()));
    }
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("activity-") + form, size, dark));
}

QTEST_MAIN(TestActivity)
#include "test_activity.moc"
