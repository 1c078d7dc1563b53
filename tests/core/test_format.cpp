#include <QtTest>
#include <QRawFont>

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/content_types.h"
#include "core/format.h"

// Registered once per zone (QV_ZONE names it): India time must not depend on the computer's
// zone, while timestamps without a zone must follow it.
class FormatTest : public QObject {
    Q_OBJECT

private:
    ManualClock m_clock;

    static QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }
    // The India moment's fields, with the 12-hour clock the screens show.
    static QString fields(const QDateTime &m) { return Fmt::pattern(m, u"yyyy-MM-dd h:mm a"); }
    static JsonValue json(const char *text) { return JsonValue::parse(text, nullptr, false); }
    // A text column of the current row, for the expected values that are read once.
    static QString col(const char *name) { return *static_cast<QString *>(QTest::qData(name, QMetaType::QString)); }

private slots:
    void initTestCase()
    {
        const QByteArray zone = qgetenv("QV_ZONE");
        QVERIFY2(!zone.isEmpty(), "each registration names its zone in QV_ZONE");
#ifdef Q_OS_WIN
        // Windows names its zones itself; Qt maps India's back to its older IANA name.
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone == "Asia/Kolkata" ? QByteArray("Asia/Calcutta") : zone);
#else
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
#endif
        Clock::setInstance(&m_clock);
    }
    void cleanupTestCase() { Clock::setInstance(nullptr); }
    void init() { m_clock.set(utc("2024-05-10T12:00:00Z")); }

    void todayIsIndiasDate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("ymd");
        QTest::addColumn<QString>("monthKey");
        QTest::addColumn<QString>("month");
        QTest::newRow("23:59:59 in India") << utc("2024-05-01T18:29:59Z") << "2024-05-01" << "2024-05" << "May 2024";
        QTest::newRow("India midnight") << utc("2024-05-01T18:30:00Z") << "2024-05-02" << "2024-05" << "May 2024";
        QTest::newRow("23:59 UTC") << utc("2024-05-01T23:59:00Z") << "2024-05-02" << "2024-05" << "May 2024";
        QTest::newRow("new year") << utc("2024-12-31T18:30:00Z") << "2025-01-01" << "2025-01" << "January 2025";
        QTest::newRow("leap day") << utc("2024-02-29T00:00:00Z") << "2024-02-29" << "2024-02" << "February 2024";
    }
    void todayIsIndiasDate()
    {
        QFETCH(QDateTime, now);
        m_clock.set(now);
        const QDateTime ist = Fmt::nowIst();
        QCOMPARE(ist.toUTC(), now);
        QCOMPARE(Fmt::ymd(ist), col("ymd"));
        QCOMPARE(Fmt::monthKey(ist), col("monthKey"));
        QCOMPARE(Fmt::month(ist), col("month"));
    }

    // Zoned timestamps: the same India clock in every zone.
    void zonedTimestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ist"); // "now" when the text cannot be read
        QTest::addColumn<QString>("time");
        QTest::newRow("Z") << "2024-05-01T04:00:00Z" << "2024-05-01 9:30 AM" << "9:30 AM";
        QTest::newRow("minutes padded") << "2024-05-01T03:35:00Z" << "2024-05-01 9:05 AM" << "9:05 AM";
        QTest::newRow("India offset") << "2024-05-01T10:00:00+05:30" << "2024-05-01 10:00 AM" << "10:00 AM";
        QTest::newRow("offset without colon") << "2024-05-01T10:00:00+0530" << "2024-05-01 10:00 AM" << "10:00 AM";
        QTest::newRow("west of UTC, next day") << "2024-04-30T23:45:00-05:00" << "2024-05-01 10:15 AM" << "10:15 AM";
        QTest::newRow("India midnight") << "2024-05-01T18:30:00Z" << "2024-05-02 12:00 AM" << "12:00 AM";
        QTest::newRow("before India midnight") << "2024-05-01T18:29:59.999Z" << "2024-05-01 11:59 PM" << "11:59 PM";
        QTest::newRow("noon") << "2024-05-01T06:30:00Z" << "2024-05-01 12:00 PM" << "12:00 PM";
        QTest::newRow("microseconds") << "2024-05-01T04:00:00.123456Z" << "2024-05-01 9:30 AM" << "9:30 AM";
        QTest::newRow("blank for T, no seconds") << "2024-05-01 04:00Z" << "2024-05-01 9:30 AM" << "9:30 AM";
        QTest::newRow("empty") << "" << "now" << "-";
        QTest::newRow("null") << QString() << "now" << "-";
        QTest::newRow("word") << "soon" << "now" << "-";
        QTest::newRow("month 13") << "2024-13-01T04:00:00Z" << "now" << "-";
        QTest::newRow("30 February") << "2024-02-30" << "now" << "-";
        QTest::newRow("hour 25") << "2024-05-01T25:00:00Z" << "now" << "-";
        QTest::newRow("offset 25 h") << "2024-05-01T04:00:00+25:00" << "now" << "-";
        QTest::newRow("trailing text") << "2024-05-01T04:00:00Zx" << "now" << "-";
        QTest::newRow("other digits") << QString::fromUtf8("२०२४-05-01") << "now" << "-";
    }
    void zonedTimestamps()
    {
        QFETCH(QString, text);
        QFETCH(QString, ist);
        const QDateTime moment = Fmt::ist(text);
        QCOMPARE(moment.offsetFromUtc(), Fmt::kIstOffsetSecs);
        if (ist == u"now")
            QCOMPARE(moment.toUTC(), m_clock.nowUtc());
        else
            QCOMPARE(fields(moment), ist);
        QCOMPARE(Fmt::time(text), col("time"));
    }

    // Timestamps without a zone are this computer's local time, also inside a
    // spring-forward gap (read with the offset before the change).
    void localTimestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("newYork");
        QTest::addColumn<QString>("chatham");
        QTest::addColumn<QString>("kolkata");
        QTest::newRow("morning") << "2024-05-01T10:00:00"
                                 << "2024-05-01 7:30 PM" << "2024-05-01 2:45 AM" << "2024-05-01 10:00 AM";
        QTest::newRow("date only") << "2024-05-01"
                                   << "2024-05-01 9:30 AM" << "2024-04-30 4:45 PM" << "2024-05-01 12:00 AM";
        QTest::newRow("New York gap") << "2024-03-10T02:30:00"
                                      << "2024-03-10 1:00 PM" << "2024-03-09 6:15 PM" << "2024-03-10 2:30 AM";
        QTest::newRow("Chatham gap") << "2024-09-29T03:00:00"
                                     << "2024-09-29 12:30 PM" << "2024-09-28 7:45 PM" << "2024-09-29 3:00 AM";
    }
    void localTimestamps()
    {
        QFETCH(QString, text);
        const QByteArray zone = qgetenv("QV_ZONE");
        const QString expected = zone == "America/New_York" ? col("newYork")
            : zone == "Pacific/Chatham"                     ? col("chatham")
                                                            : col("kolkata");
        QCOMPARE(fields(Fmt::ist(text)), expected);
        QCOMPARE(Fmt::time(text), expected.mid(11));
    }

    // Day texts show the text's own calendar day, never shifted into another zone.
    void days_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dayLong");
        QTest::addColumn<QString>("dayMedium");
        QTest::addColumn<QString>("dayShort");
        QTest::addColumn<QString>("ymd"); // of Fmt::date; today in India when unreadable
        QTest::newRow("date") << "2024-05-01" << "Wednesday, 1 May" << "Wed, 1 May" << "1 May" << "2024-05-01";
        QTest::newRow("late UTC") << "2024-05-01T23:30:00Z" << "Wednesday, 1 May" << "Wed, 1 May" << "1 May"
                                  << "2024-05-01";
        QTest::newRow("early India") << "2024-05-01T00:30:00+05:30" << "Wednesday, 1 May" << "Wed, 1 May"
                                     << "1 May" << "2024-05-01";
        QTest::newRow("no zone") << "2024-05-01T00:30:00" << "Wednesday, 1 May" << "Wed, 1 May" << "1 May"
                                 << "2024-05-01";
        QTest::newRow("Sunday") << "2024-12-29T22:00:00-08:00" << "Sunday, 29 December" << "Sun, 29 Dec"
                                << "29 Dec" << "2024-12-29";
        QTest::newRow("leap day") << "2024-02-29" << "Thursday, 29 February" << "Thu, 29 Feb" << "29 Feb"
                                  << "2024-02-29";
        QTest::newRow("September") << "2024-09-10" << "Tuesday, 10 September" << "Tue, 10 Sep" << "10 Sep"
                                   << "2024-09-10";
        QTest::newRow("empty") << "" << "-" << "-" << "-" << "2024-05-10";
        QTest::newRow("null") << QString() << "-" << "-" << "-" << "2024-05-10";
        QTest::newRow("word") << "Monday" << "-" << "-" << "-" << "2024-05-10";
        QTest::newRow("day first") << "01/05/2024" << "-" << "-" << "-" << "2024-05-10";
    }
    void days()
    {
        QFETCH(QString, text);
        QCOMPARE(Fmt::dayLong(text), col("dayLong"));
        QCOMPARE(Fmt::dayMedium(text), col("dayMedium"));
        QCOMPARE(Fmt::dayShort(text), col("dayShort"));
        QCOMPARE(Fmt::ymd(Fmt::date(text)), col("ymd"));
    }

    void unreadableDateIsNowInIndia()
    {
        m_clock.set(utc("2024-05-10T19:00:00Z")); // already 11 May in India
        const QDateTime d = Fmt::date(QStringLiteral("not a date"));
        QCOMPARE(d.toUTC(), m_clock.nowUtc());
        QCOMPARE(Fmt::ymd(d), QStringLiteral("2024-05-11"));
    }

    // Screens step through days by adding 86400 s to Fmt::date; daylight-saving days of the
    // local zone must not make a step land on the same day or skip one.
    void dayStepsIgnoreLocalDst_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("next");
        QTest::newRow("New York falls back") << "2024-11-03" << "2024-11-04";
        QTest::newRow("New York springs forward") << "2024-03-10" << "2024-03-11";
        QTest::newRow("Chatham falls back") << "2024-04-07" << "2024-04-08";
        QTest::newRow("Chatham springs forward") << "2024-09-29" << "2024-09-30";
        QTest::newRow("year end") << "2024-12-31" << "2025-01-01";
    }
    void dayStepsIgnoreLocalDst()
    {
        QFETCH(QString, day);
        QCOMPARE(Fmt::ymd(Fmt::date(day).addSecs(86400)), col("next"));
        QCOMPARE(Fmt::ymd(Fmt::date(col("next")).addSecs(-86400)), day);
    }

    void ago_data()
    {
        // Now is 2024-05-10 12:00:00 UTC.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59 s") << "2024-05-10T11:59:01Z" << "Just now";
        QTest::newRow("59.999 s") << "2024-05-10T11:59:00.001Z" << "Just now";
        QTest::newRow("60 s") << "2024-05-10T11:59:00Z" << "1 min ago";
        QTest::newRow("59 min 59 s") << "2024-05-10T11:00:01Z" << "59 min ago";
        QTest::newRow("61 min") << "2024-05-10T10:59:00Z" << "1 hr ago";
        QTest::newRow("4.5 h, offset") << "2024-05-10T13:00:00+05:30" << "4 hr ago";
        QTest::newRow("1439 min") << "2024-05-09T12:01:00Z" << "23 hr ago";
        QTest::newRow("1440 min") << "2024-05-09T12:00:00Z" << "Yesterday";
        QTest::newRow("30 h") << "2024-05-09T06:00:00Z" << "Yesterday";
        QTest::newRow("2880 min less 1 s") << "2024-05-08T12:00:01Z" << "Yesterday";
        QTest::newRow("2880 min") << "2024-05-08T12:00:00Z" << "8 May";
        QTest::newRow("50 h") << "2024-05-08T10:00:00Z" << "8 May";
        QTest::newRow("India's day, not UTC's") << "2024-05-07T19:00:00Z" << "8 May";
        QTest::newRow("future") << "2024-05-10T12:05:00Z" << "Just now";
        QTest::newRow("far future") << "2031-01-01T00:00:00Z" << "Just now";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("word") << "yesterday" << "";
    }
    void ago()
    {
        QFETCH(QString, text);
        QCOMPARE(Fmt::ago(text), col("expected"));
    }

    void greetingFollowsIndiasClock_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        QTest::newRow("11:59") << utc("2024-05-10T06:29:00Z") << "Good morning";
        QTest::newRow("12:00") << utc("2024-05-10T06:30:00Z") << "Good afternoon";
        QTest::newRow("16:59") << utc("2024-05-10T11:29:59Z") << "Good afternoon";
        QTest::newRow("17:00") << utc("2024-05-10T11:30:00Z") << "Good evening";
        QTest::newRow("00:00 (18:30 UTC)") << utc("2024-05-09T18:30:00Z") << "Good morning";
        QTest::newRow("23:59") << utc("2024-05-10T18:29:00Z") << "Good evening";
    }
    void greetingFollowsIndiasClock()
    {
        QFETCH(QDateTime, now);
        m_clock.set(now);
        QCOMPARE(Fmt::greeting(Fmt::nowIst()), col("expected"));
    }

    void duration_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0.0 << "0m";
        QTest::newRow("0.49") << 0.49 << "0m";
        QTest::newRow("0.5") << 0.5 << "1m";
        QTest::newRow("-0.5") << -0.5 << "1m";
        QTest::newRow("-45") << -45.0 << "45m";
        QTest::newRow("59.5") << 59.5 << "1h";
        QTest::newRow("60") << 60.0 << "1h";
        QTest::newRow("61") << 61.0 << "1h 1m";
        QTest::newRow("90") << 90.0 << "1h 30m";
        QTest::newRow("-90.5") << -90.5 << "1h 31m";
        QTest::newRow("1500") << 1500.0 << "25h";
        QTest::newRow("NaN") << std::nan("") << "0m";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0m";
    }
    void duration()
    {
        QFETCH(double, minutes);
        QCOMPARE(Fmt::duration(minutes), col("expected"));
    }

    void hours_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0.0 << "0.0";
        QTest::newRow("90") << 90.0 << "1.5";
        QTest::newRow("125") << 125.0 << "2.1";
        QTest::newRow("600") << 600.0 << "10.0";
        QTest::newRow("3 (0.05 h)") << 3.0 << "0.1";
        QTest::newRow("9 (0.15 h)") << 9.0 << "0.2";
        QTest::newRow("59.5") << 59.5 << "1.0";
        QTest::newRow("-9") << -9.0 << "-0.2";
        QTest::newRow("-1 rounds to zero") << -1.0 << "0.0";
        QTest::newRow("NaN") << std::nan("") << "0.0";
    }
    void hours()
    {
        QFETCH(double, minutes);
        QCOMPARE(Fmt::hours(minutes), col("expected"));
    }

    void number_data()
    {
        QTest::addColumn<double>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("999") << 999.0 << "999";
        QTest::newRow("1000") << 1000.0 << "1,000";
        QTest::newRow("100000") << 100000.0 << "1,00,000";
        QTest::newRow("1234567") << 1234567.0 << "12,34,567";
        QTest::newRow("-1234567") << -1234567.0 << "-12,34,567";
        QTest::newRow("2.0") << 2.0 << "2";
        QTest::newRow("2.26") << 2.26 << "2.3";
        QTest::newRow("2.25") << 2.25 << "2.3";
        QTest::newRow("0.15") << 0.15 << "0.2";
        QTest::newRow("-2.26") << -2.26 << "-2.3";
        QTest::newRow("1234.04") << 1234.04 << "1,234.0";
        QTest::newRow("99999.96") << 99999.96 << "1,00,000.0";
        QTest::newRow("1e20") << 1e20 << "10,00,00,00,00,00,00,00,00,000";
        QTest::newRow("NaN") << std::nan("") << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0";
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << "0";
    }
    void number()
    {
        QFETCH(double, n);
        QCOMPARE(Fmt::number(n), col("expected"));
    }

    void countText_data()
    {
        QTest::addColumn<double>("n");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("text"); // of the whole count; "" where n is not whole
        QTest::newRow("one") << 1.0 << "point" << "1 point";
        QTest::newRow("none") << 0.0 << "points" << "0 points";
        QTest::newRow("two") << 2.0 << "points" << "2 points";
        QTest::newRow("thousands in plain digits") << 1234.0 << "points" << "1234 points";
        QTest::newRow("a fraction near one") << 1.04 << "points" << "";
        QTest::newRow("one and a half") << 1.5 << "points" << "";
    }
    void countText()
    {
        QFETCH(double, n);
        QCOMPARE(Fmt::countNoun(n, u"point", u"points"), col("noun"));
        if (!col("text").isEmpty())
            QCOMPARE(Fmt::countText(qint64(n), u"point", u"points"), col("text"));
    }

    void clock_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "00:00:00";
        QTest::newRow("-5") << qint64(-5) << "00:00:00";
        QTest::newRow("59") << qint64(59) << "00:00:59";
        QTest::newRow("3725") << qint64(3725) << "01:02:05";
        QTest::newRow("86399") << qint64(86399) << "23:59:59";
        QTest::newRow("360000") << qint64(360000) << "100:00:00";
    }
    void clock()
    {
        QFETCH(qint64, seconds);
        QCOMPARE(Fmt::clock(seconds), col("expected"));
    }

    void statusAndInitials()
    {
        QCOMPARE(Fmt::status(QStringLiteral("checked_in")), QStringLiteral("Working"));
        QCOMPARE(Fmt::status(QStringLiteral("off_day")), QStringLiteral("Day off worked"));
        QCOMPARE(Fmt::status(QStringLiteral("late_arrival")), QStringLiteral("late_arrival"));
        QCOMPARE(Fmt::status(QString()), QString());

        QCOMPARE(Fmt::initials(QStringLiteral("  ravi   kumar \t sharma ")), QStringLiteral("RS"));
        QCOMPARE(Fmt::initials(QStringLiteral("asha")), QStringLiteral("A"));
        QCOMPARE(Fmt::initials(QStringLiteral("a\nb")), QStringLiteral("AB"));
        QCOMPARE(Fmt::initials(QStringLiteral("   ")), QStringLiteral("?"));
        QCOMPARE(Fmt::initials(QString()), QStringLiteral("?"));
        // A letter outside the basic plane stays whole.
        QCOMPARE(Fmt::initials(QString::fromUtf8("\U0001D49Cda lovelace")), QString::fromUtf8("\U0001D49CL"));
    }

    void pattern()
    {
        const QDateTime m = Fmt::ist(QStringLiteral("2024-05-01T18:35:07Z")); // 00:05:07 on 2 May
        QCOMPARE(Fmt::pattern(m, u"d MMM, h:mm a"), QStringLiteral("2 May, 12:05 AM"));
        QCOMPARE(Fmt::pattern(m, u"HH:mm:ss dd/MM/yy"), QStringLiteral("00:05:07 02/05/24"));
        QCOMPARE(Fmt::pattern(m, u"'Sent at' h a 'o''clock'"), QStringLiteral("Sent at 12 AM o'clock"));
        QCOMPARE(Fmt::pattern(QDateTime(), u"yyyy"), QString());
    }

    void promoCounts_data()
    {
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("split"); // static, reels, carousel, other, in that order
        QTest::newRow("untyped rest") << R"({"promotions":5,"promo_reels":2})"
                                      << R"({"promo_static_posts":0,"promo_reels":2,"promo_carousel_posts":0,"promo_other":3})";
        QTest::newRow("typed above total") << R"({"promotions":1,"promo_reels":2})"
                                           << R"({"promo_static_posts":0,"promo_reels":2,"promo_carousel_posts":0,"promo_other":0})";
        QTest::newRow("texts") << R"({"promo_carousel_posts":"1","promotions":"7","promo_static_posts":" 2 "})"
                               << R"({"promo_static_posts":2,"promo_reels":0,"promo_carousel_posts":1,"promo_other":4})";
        QTest::newRow("reals cut toward zero") << R"({"promotions":5.9,"promo_reels":2.9,"promo_static_posts":-1.5})"
                                               << R"({"promo_static_posts":-1,"promo_reels":2,"promo_carousel_posts":0,"promo_other":4})";
        QTest::newRow("stored promo_other ignored") << R"({"promotions":2,"promo_other":9})"
                                                    << R"({"promo_static_posts":0,"promo_reels":0,"promo_carousel_posts":0,"promo_other":2})";
        QTest::newRow("unreadable")
            << R"({"promotions":"lots","promo_reels":true,"promo_static_posts":null,"promo_carousel_posts":"2.5"})"
            << R"({"promo_static_posts":0,"promo_reels":0,"promo_carousel_posts":0,"promo_other":0})";
        QTest::newRow("not an object") << "[3]"
                                       << R"({"promo_static_posts":0,"promo_reels":0,"promo_carousel_posts":0,"promo_other":0})";
        QTest::newRow("beyond 64 bits") << R"({"promotions":1e30,"promo_reels":-1e30,"promo_static_posts":"99999999999999999999"})"
                                        << R"({"promo_static_posts":0,"promo_reels":-9223372036854775808,"promo_carousel_posts":0,"promo_other":9223372036854775807})";
        QTest::newRow("unsigned total") << R"({"promotions":18446744073709551615,"promo_static_posts":1})"
                                        << R"({"promo_static_posts":1,"promo_reels":0,"promo_carousel_posts":0,"promo_other":9223372036854775806})";
    }
    void promoCounts()
    {
        QFETCH(QString, counts);
        const JsonValue in = json(counts.toUtf8().constData());
        QVERIFY(!in.is_discarded());
        QCOMPARE(QString::fromStdString(ContentTypes::promoCounts(in).dump()), col("split"));
    }

    void promoText_data()
    {
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("separator"); // null: the default
        QTest::addColumn<QString>("expected");
        QTest::newRow("singular and plural") << R"({"promotions":3,"promo_static_posts":1,"promo_reels":2})" << QString()
                                             << QString::fromUtf8("1 static post \u00B7 2 reels");
        QTest::newRow("untyped only") << R"({"promotions":2})" << QString() << "2 without a type";
        QTest::newRow("all four, fixed order")
            << R"({"promo_carousel_posts":1,"promo_reels":1,"promo_static_posts":2,"promotions":6})" << QString()
            << QString::fromUtf8("2 static posts \u00B7 1 reel \u00B7 1 carousel \u00B7 2 without a type");
        QTest::newRow("own separator") << R"({"promotions":4,"promo_carousel_posts":3})" << ", "
                                       << "3 carousels, 1 without a type";
        QTest::newRow("zero") << R"({"promotions":0})" << QString() << "";
        QTest::newRow("none") << "{}" << QString() << "";
    }
    void promoText()
    {
        QFETCH(QString, counts);
        QFETCH(QString, separator);
        const JsonValue in = json(counts.toUtf8().constData());
        const QString text = separator.isNull() ? ContentTypes::promoText(in) : ContentTypes::promoText(in, separator);
        QCOMPARE(text, col("expected"));
    }

    // The parallel tables must stay aligned, and every icon must exist in the embedded font
    // (a missing glyph shows as an empty box).
    void contentTypeTablesAlign()
    {
        using namespace ContentTypes;
        QCOMPARE(keys().size(), 5);
        QCOMPARE(labels().size(), keys().size());
        QCOMPARE(shortLabels().size(), keys().size());
        QCOMPARE(icons().size(), keys().size());
        QCOMPARE(promoLabels().size(), promoKeys().size());
        QCOMPARE(promoIcons().size(), promoKeys().size());
        QCOMPARE(promoWords().size(), promoKeys().size());
        QCOMPARE(label(QStringLiteral("case_studies")), QStringLiteral("Case studies"));
        QCOMPARE(shortLabel(QStringLiteral("promotions")), QStringLiteral("Promo"));
        QCOMPARE(promoLabel(QStringLiteral("promo_other")), QStringLiteral("Type not given"));
        QCOMPARE(label(QStringLiteral("stories")), QString());

        const QString promoted[] = {QStringLiteral("static_posts"), QStringLiteral("reels"),
                                    QStringLiteral("carousel_posts"), QStringLiteral("promotions")};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(promoIcon(promoKeys().at(i)), icon(promoted[i]));

        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 24);
        QVERIFY(font.isValid());
        for (const QChar c : icons())
            QVERIFY2(font.supportsCharacter(c), qPrintable(QString::number(c.unicode(), 16)));
    }
};

QTEST_MAIN(FormatTest)
#include "test_format.moc"
