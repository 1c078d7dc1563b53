// Day records: which cards the today screen shows, the live worked and extra seconds, and the
// writes of action replies into a loaded day.
#include "core/day_records.h"

#include <QtTest>

namespace {

// Parses with exceptions off: malformed text gives a discarded value instead of throwing, so a
// broken literal does not end the run with an exception.
JsonValue parsed(const char *text) { return JsonValue::parse(text, nullptr, false); }

// The trailing Z or offset in the text decides the time zone of the result, so moments written in
// different zones still compare and subtract correctly. Text that does not follow ISO gives an
// invalid QDateTime.
QDateTime at(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }

} // namespace

// Qt Test calls each slot once per row of its _data partner, and the columns named there must
// match the QFETCH names and types in the slot. The slots work on plain JSON values with the
// current moment passed in, so they need neither a server nor a clock. They share no state, so
// they can be run alone or in any order.
class TestDayRecords : public QObject {
    Q_OBJECT

private slots:
    void gates_data();
    void gates();
    void workedSeconds_data();
    void workedSeconds();
    void extraSeconds_data();
    void extraSeconds();
    void attendanceWriteFollowsLiveLocation_data();
    void attendanceWriteFollowsLiveLocation();
    void sessionWriteKeepsFinishedSessions();
};

void TestDayRecords::gates_data()
{
    // The day is kept as raw JSON text, so a row can hold wrongly typed values or something that
    // is no object at all. The three flags are the expected answers for the same day.
    QTest::addColumn<QByteArray>("today");
    QTest::addColumn<bool>("office");
    QTest::addColumn<bool>("extra");
    QTest::addColumn<bool>("notComing");

    // A working day with the window open and no office check, before anything happened.
    QTest::newRow("no attendance, no check") << QByteArray(R"({"day_type":"workday","window":{"open":true}})") << true
                                             << false << true;
    // With nothing known, the office card is the default. The offer of not coming needs a day type
    // and an open window, so it stays hidden here.
    QTest::newRow("empty day") << QByteArray("{}") << true << false << false;
    // An array has no keys to look up. It must give the same answers as the empty day above, which
    // means the gates may not assume they were handed an object.
    QTest::newRow("not an object") << QByteArray("[1,2]") << true << false << false;

    // The office check on, this computer away from the office.
    QTest::newRow("check, away, open, can start")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"location":{"check":true},
                         "extra":{"can_start":true}})")
        << false << true << true;
    // Differs from the row above by the missing can_start alone, and the extra card goes from
    // shown to hidden: a missing flag counts as false.
    QTest::newRow("check, away, can_start missing")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"location":{"check":true}})") << false << false
        << true;
    // At the office: the window decides between not coming in and extra time.
    QTest::newRow("check, at office, open")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},
                         "location":{"check":true,"pc_at_office":true},"extra":{"can_start":true}})")
        << true << false << true;
    // The same day as the row above with the window closed, and both answers swap. At the office,
    // can_start is therefore not enough for the extra card while the window is open.
    QTest::newRow("check, at office, closed")
        << QByteArray(R"({"day_type":"workday","window":{"open":false},
                         "location":{"check":true,"pc_at_office":true},"extra":{"can_start":true}})")
        << true << true << false;

    // A running check-in hides both the extra card and the offer of not coming, although can_start
    // is true and the window is open.
    QTest::newRow("checked in")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"extra":{"can_start":true},
                         "attendance":{"status":"checked_in","check_in":"2024-05-01T09:00:00Z"}})")
        << true << false << false;
    // A check-in that is not running is a closed day, whatever check_out says.
    QTest::newRow("closed without check_out")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"extra":{"can_start":true},
                         "attendance":{"status":"present","check_in":"2024-05-01T09:00:00Z","check_out":null}})")
        << true << true << false;
    // The open session shows the extra card by itself, as this day has no can_start. The check-in,
    // which is no longer running, keeps the office card.
    QTest::newRow("checked out, extra running")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},
                         "attendance":{"status":"present","check_in":"2024-05-01T09:00:00Z"},
                         "extra":{"open":{"id":4,"kind":"after_hours"}}})")
        << true << true << false;
    // An open session of kind wfh takes the office card away even though no location check is on.
    // It also ends the offer of not coming while the window is still open.
    QTest::newRow("work from home running")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"extra":{"open":{"id":4,"kind":"wfh"}}})")
        << false << true << false;
    // Against the first row of the table the one difference is the finished session. That alone
    // brings up the extra card without can_start and withdraws the offer of not coming.
    QTest::newRow("finished session, can_start missing")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"extra":{"sessions":[{"id":1}]}})") << true
        << true << false;
    // Sessions that are not maps count as none.
    QTest::newRow("sessions of non-maps")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"extra":{"sessions":[1,"x",null]}})") << true
        << false << true;

    // Leave and absent part ways here. Leave settles the day, so the offer of not coming goes,
    // while an absent record with a reason keeps it, as the next row shows.
    QTest::newRow("leave, window open")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"attendance":{"status":"leave"}})") << true
        << false << false;
    QTest::newRow("absent, window open")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"attendance":{"status":"absent","reason":"x"}})")
        << true << false << true;
    // The window is open as on a working day, so it is the day type alone that withholds the offer
    // of not coming.
    QTest::newRow("weekly off") << QByteArray(R"({"day_type":"weekly_off","window":{"open":true}})") << true << false
                                << false;

    // Flags count only as the boolean true.
    QTest::newRow("check as text")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},"location":{"check":"true"}})") << true << false
        << true;
    // The number 1 is not the boolean true, so the window counts as closed and the offer of not
    // coming disappears.
    QTest::newRow("window open as 1") << QByteArray(R"({"day_type":"workday","window":{"open":1}})") << true << false
                                      << false;
    // A day on which none of the three cards is shown: the check is on and the computer is not at
    // the office, can_start is not a boolean, and there is no window.
    QTest::newRow("can_start as 1")
        << QByteArray(R"({"day_type":"workday","location":{"check":true},"extra":{"can_start":1}})") << false << false
        << false;
    // The text "true" for pc_at_office counts as away, so the answers equal those of the row for a
    // computer away from the office with can_start set.
    QTest::newRow("at office as text")
        << QByteArray(R"({"day_type":"workday","window":{"open":true},
                         "location":{"check":true,"pc_at_office":"true"},"extra":{"can_start":true}})")
        << false << true << true;
}

// All three gates read the same const day. QCOMPARE leaves the function at the first mismatch, so
// a failing office card hides the results of the two checks after it.
void TestDayRecords::gates()
{
    QFETCH(QByteArray, today);
    QFETCH(bool, office);
    QFETCH(bool, extra);
    QFETCH(bool, notComing);
    const JsonValue day = parsed(today.constData());
    QCOMPARE(TodayMap::showOfficeCard(day), office);
    QCOMPARE(TodayMap::showExtraCard(day), extra);
    QCOMPARE(TodayMap::showNotComing(day), notComing);
}

// The rule behind the rows: a running day is now less check_in in whole seconds, less each break
// in whole seconds, and not below zero. A day that is closed, or whose check_in can't be read,
// uses worked_minutes times 60.
void TestDayRecords::workedSeconds_data()
{
    QTest::addColumn<QByteArray>("attendance");
    QTest::addColumn<qint64>("seconds");

    // Now is 2024-05-01T10:00:00Z throughout.
    QTest::newRow("none") << QByteArray("null") << qint64(0);
    // A closed day trusts the stored minutes: 300 * 60 = 18000. Counting from check_in to now
    // would give six and a half hours, or 23400.
    QTest::newRow("closed day") << QByteArray(R"({"status":"present","check_in":"2024-05-01T03:30:00Z","worked_minutes":300})")
                                << qint64(18000);
    // Without a readable start there is nothing to count from, so a running day falls back on its
    // stored minutes too: 5 * 60 = 300.
    QTest::newRow("running, check_in unreadable")
        << QByteArray(R"({"status":"checked_in","check_in":"soon","worked_minutes":5})") << qint64(300);
    QTest::newRow("running, check_in null")
        << QByteArray(R"({"status":"checked_in","check_in":null,"worked_minutes":7})") << qint64(420);
    QTest::newRow("running, one hour") << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T09:00:00Z"})")
                                       << qint64(3600);
    // 14:30 at +05:30 is 09:00 UTC, one hour before now. Ignoring the offset would put the
    // check-in in the future and give 0.
    QTest::newRow("offset zone") << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T14:30:00+05:30"})")
                                 << qint64(3600);
    // No zone: this computer's local time (the suite runs in New York, UTC-4 in May).
    QTest::newRow("local time") << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T05:00:00"})")
                                << qint64(3600);
    // The span is 3599.4 seconds. Dropping the fraction of check_in before subtracting would give
    // 3600, so the cut must come after the subtraction.
    QTest::newRow("cut toward zero") << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T09:00:00.600Z"})")
                                     << qint64(3599);
    // One hour less a ten-minute break: 3600 - 600 = 3000.
    QTest::newRow("closed break")
        << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T09:00:00Z",
                         "breaks":[{"started_at":"2024-05-01T09:10:00Z","ended_at":"2024-05-01T09:20:00Z"}]})")
        << qint64(3000);
    // An end of null means the break is still running, so it lasts from 09:45 to 10:00: 3600 - 900
    // = 2700.
    QTest::newRow("open break counts to now")
        << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T09:00:00Z",
                         "breaks":[{"started_at":"2024-05-01T09:45:00Z","ended_at":null}]})")
        << qint64(2700);
    // A break without a readable start is skipped whole; its valid end is not used.
    QTest::newRow("break start unreadable")
        << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T09:00:00Z",
                         "breaks":[{"started_at":"later","ended_at":"2024-05-01T09:20:00Z"}]})")
        << qint64(3600);
    // The second break has a length of minus 300 seconds. Subtracting it as it stands would raise
    // the total to 3900, so breaks that are empty or run backwards are left out.
    QTest::newRow("break end not after start")
        << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T09:00:00Z",
                         "breaks":[{"started_at":"2024-05-01T09:20:00Z","ended_at":"2024-05-01T09:20:00Z"},
                                   {"started_at":"2024-05-01T09:30:00Z","ended_at":"2024-05-01T09:25:00Z"}]})")
        << qint64(3600);
    // Each break lasts 1.9 seconds and is cut to 1, so 3600 - 1 - 1 = 3598. Adding them first
    // gives 3.8, cut to 3, and a total of 3597.
    QTest::newRow("breaks cut one by one")
        << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T09:00:00Z",
                         "breaks":[{"started_at":"2024-05-01T09:10:00Z","ended_at":"2024-05-01T09:10:01.900Z"},
                                   {"started_at":"2024-05-01T09:20:00Z","ended_at":"2024-05-01T09:20:01.900Z"}]})")
        << qint64(3598);
    QTest::newRow("check_in in the future")
        << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T10:05:00Z"})") << qint64(0);
    // The break started before the check-in and is counted in full: 60 - 3600 is negative, and the
    // total stops at 0.
    QTest::newRow("breaks beyond the day") << QByteArray(R"({"status":"checked_in","check_in":"2024-05-01T09:59:00Z",
                         "breaks":[{"started_at":"2024-05-01T09:00:00Z","ended_at":null}]})")
                                           << qint64(0);
}

void TestDayRecords::workedSeconds()
{
    QFETCH(QByteArray, attendance);
    QFETCH(qint64, seconds);
    const JsonValue att = parsed(attendance.constData());
    // DayRecord takes a pointer, and no attendance is passed as a null pointer, not as a JSON
    // null.
    QCOMPARE(DayRecord::workedSeconds(att.is_null() ? nullptr : &att, at("2024-05-01T10:00:00Z")), seconds);
    // The same through the whole day.
    JsonValue day = JsonValue::object();
    // For the row without attendance the key is left out altogether, so TodayMap is tested on a
    // day that lacks it.
    if (!att.is_null())
        day["attendance"] = att;
    QCOMPARE(TodayMap::workedSeconds(day, at("2024-05-01T10:00:00Z")), seconds);
}

void TestDayRecords::extraSeconds_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<qint64>("seconds");
    // Seconds count for the open session alone. The one in the sessions list started an hour ago
    // and still adds nothing.
    QTest::newRow("none open") << QByteArray(R"({"open":null,"sessions":[{"started_at":"2024-05-01T09:00:00Z"}]})")
                               << qint64(0);
    QTest::newRow("running") << QByteArray(R"({"open":{"started_at":"2024-05-01T09:58:30Z"}})") << qint64(90);
    // A number where text is expected is treated as unreadable and gives 0 instead of failing.
    QTest::newRow("unreadable start") << QByteArray(R"({"open":{"started_at":12}})") << qint64(0);
    QTest::newRow("starts later") << QByteArray(R"({"open":{"started_at":"2024-05-01T10:00:05Z"}})") << qint64(0);
}

void TestDayRecords::extraSeconds()
{
    QFETCH(QByteArray, extra);
    QFETCH(qint64, seconds);
    const JsonValue day = {{"extra", parsed(extra.constData())}};
    QCOMPARE(TodayMap::extraSeconds(day, at("2024-05-01T10:00:00Z")), seconds);
}

// A write of attendance sets sharing anew: true when enabled is the boolean true and the status is
// checked_in, false otherwise. The old value of sharing plays no part, and other keys such as
// interval_minutes stay.
void TestDayRecords::attendanceWriteFollowsLiveLocation_data()
{
    QTest::addColumn<QByteArray>("live");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("enabled, running") << QByteArray(R"({"enabled":true,"sharing":false,"interval_minutes":5})")
                                      << QByteArray("checked_in")
                                      << QByteArray(R"({"enabled":true,"sharing":true,"interval_minutes":5})");
    QTest::newRow("enabled, closed") << QByteArray(R"({"enabled":true,"sharing":true})") << QByteArray("present")
                                     << QByteArray(R"({"enabled":true,"sharing":false})");
    // The value 1 in enabled is left as it came, but it does not count as enabled, so sharing
    // turns false even for a running day.
    QTest::newRow("enabled as 1") << QByteArray(R"({"enabled":1,"sharing":true})") << QByteArray("checked_in")
                                  << QByteArray(R"({"enabled":1,"sharing":false})");
    // Text in place of the map must come through unchanged; the write may not turn it into an
    // object.
    QTest::newRow("not a map") << QByteArray(R"("on")") << QByteArray("checked_in") << QByteArray(R"("on")");
}

void TestDayRecords::attendanceWriteFollowsLiveLocation()
{
    QFETCH(QByteArray, live);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, expected);
    JsonValue day = {{"date", "2024-05-01"}, {"live_location", parsed(live.constData())}};
    const JsonValue attendance = {{"id", 3}, {"status", status.toStdString()}};
    TodayMap::setAttendance(day, attendance);
    QCOMPARE(day["attendance"], attendance);
    QCOMPARE(day["live_location"], parsed(expected.constData()));
}

void TestDayRecords::sessionWriteKeepsFinishedSessions()
{
    JsonValue day = parsed(R"({"extra":{"open":{"id":2,"summary":"a"},"sessions":[{"id":1}],"can_start":false}})");
    // The new session replaces the open one as a whole, while the sessions list and can_start next
    // to it must survive. Replacing all of extra would lose the finished sessions.
    TodayMap::setExtraOpen(day, parsed(R"({"id":2,"summary":"b"})"));
    QCOMPARE(day["extra"], parsed(R"({"open":{"id":2,"summary":"b"},"sessions":[{"id":1}],"can_start":false})"));

    // When extra is not an object there is nothing to keep, so the write replaces the text with a
    // new object holding just the open session.
    JsonValue noExtra = parsed(R"({"extra":"none"})");
    TodayMap::setExtraOpen(noExtra, parsed(R"({"id":5})"));
    QCOMPARE(noExtra["extra"], parsed(R"({"open":{"id":5}})"));
}

// Runs on a QCoreApplication without a display, which is enough because nothing here creates a
// widget.
QTEST_GUILESS_MAIN(TestDayRecords)
#include "test_day_records.moc"
