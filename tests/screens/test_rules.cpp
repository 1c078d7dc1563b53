// The rules page against the test server: which cards show for whom, the texts each card
// builds from the day and the performance record, and a failure of either load.
#include "core/json.h"
#include "screens/employee/rules_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QtTest>

namespace {

// Turns a literal into a value through the same parser the score cases use for their records, so a
// case can be written as raw JSON text.
JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// A day as GET /today gives it, with the pieces a case changes merged over it.
JsonValue day(const char *rules = R"({"late_after":"10:00 AM"})", const char *location = R"({"check":false})")
{
    // The instants are UTC, while the check-in card is expected to show 8:00 AM to 11:00 PM, so
    // the expected texts hold at an offset of +05:30: 02:30Z becomes 8:00 AM and 17:30Z becomes
    // 11:00 PM.
    JsonValue today = json(R"({"window":{"opens_at":"2024-05-03T02:30:00Z","closes_at":"2024-05-03T17:30:00Z"},
                                "rules":{"standard_minutes":480,"full_day_minutes":450,"half_day_minutes":240}})");
    // Rules are merged key by key, so the three minute values stay unless a case overrides them.
    // Passing {} leaves late_after missing, while {"late_after":null} puts the key there with a
    // null; the two are separate cases below.
    today["rules"].update(json(rules));
    // Location is replaced whole, not merged, so a case that passes {} has no check key at all.
    today["location"] = json(location);
    return today;
}

// Nests both arguments under "rules", the shape the score and points cards are tested with. A
// weight or point left out of the text is truly absent from the record, not zero.
JsonValue performance(const char *weights, const char *points = R"({"static_posts":1,"carousel_posts":2,"reels":3,"promotions":1,"case_studies":5})")
{
    JsonValue record = JsonValue::object();
    record["rules"]["weights"] = json(weights);
    record["rules"]["points"] = json(points);
    return record;
}

// A card top to bottom: its title, rows as "name = value", texts as they are.
QStringList cardLines(const AppCard *card)
{
    // Walks the card's own layout, so the lines come in layout order and the title is first;
    // cardsForWhom relies on that. Spacers have no widget, and qobject_cast on null gives null, so
    // they are skipped, as is a widget that is neither a KvRow nor a label.
    QStringList lines;
    const QLayout *column = card->child()->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget *w = column->itemAt(i)->widget();
        if (auto *kv = qobject_cast<KvRow *>(w))
            lines << kv->nameLabel()->text() + QStringLiteral(" = ") + kv->valueLabel()->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            lines << label->text();
    }
    return lines;
}

// Starts with a comma because it is joined straight onto "You can still check in after" and the
// time.
const QString kLatenessNote = QStringLiteral(
    ", but the day is marked late. If you are not coming in, give a reason or ask for leave from the Today screen. If "
    "being late was not your fault, ask your admin to excuse it.");
const QString kClosingNote = QStringLiteral("If you forget to check out, the day closes by itself at 11:00 PM. You can send a correction afterwards.");

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the test of the same name, and init and cleanup run around each row, so no row sees
// another's server replies or signed-in user.
class TestRules : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cardsForWhom_data();
    void cardsForWhom();
    void checkingCard_data();
    void checkingCard();
    void countingCard();
    void scoreAndPoints_data();
    void scoreAndPoints();
    void loadsTogetherAndFailsWhole_data();
    void loadsTogetherAndFailsWhole();

    void renders_data();
    void renders();

private:
    // Returns as soon as the screen is shown, without waiting for its data, so a caller has to
    // poll before reading cards.
    RulesScreen *open(const char *workMode, const JsonValue &today, const TestReply &performanceReply, QSize size = {1280, 820});
    QList<AppCard *> cards(RulesScreen *screen) const;

    // Held by pointer so that init can build a new environment for each row and cleanup can
    // destroy it.
    std::unique_ptr<ScreenFixture> m_env;
};

void TestRules::init()
{
    m_env = std::make_unique<ScreenFixture>();
}

void TestRules::cleanup()
{
    m_env.reset();
}

// Sign-in and both replies are set up before the screen is made, so its requests find this case's
// user and data.
RulesScreen *TestRules::open(const char *workMode, const JsonValue &today, const TestReply &performanceReply, QSize size)
{
    m_env->signIn({{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}, {"work_mode", workMode}});
    m_env->server.on("GET", "/today", TestReply::ok(today));
    m_env->server.on("GET", "/performance/me", performanceReply);
    // A plain widget goes underneath, so the rules screen is not the bottom of the stack and
    // countingCard can pop it and push another.
    auto *first = new QWidget;
    m_env->nav->push(first);
    auto *screen = new RulesScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

QList<AppCard *> TestRules::cards(RulesScreen *screen) const
{
    // The list stays empty while the loader's content is not a PageList, as after a failed load.
    // That makes an empty result usable both as the "not yet" in the QTRY polls and as the proof
    // that a failure shows no cards.
    QList<AppCard *> found;
    auto *list = qobject_cast<PageList *>(screen->loader()->content());
    if (!list)
        return found;
    const QLayout *grid = list->findChild<CardGrid *>()->layout();
    // Cards are taken in grid order, so the indexes used by the tests are fixed: 0 checking, 1
    // counting, 2 score, 3 points. The last two exist only when the work mode shows them.
    for (int i = 0; i < grid->count(); ++i)
        if (auto *card = qobject_cast<AppCard *>(grid->itemAt(i)->widget()))
            found << card;
    return found;
}

// ---- cards ----

void TestRules::cardsForWhom_data()
{
    QTest::addColumn<QString>("workMode");
    QTest::addColumn<QStringList>("titles");
    // Inside this function the name hides the day() helper; here it is the list of the two titles
    // expected for every work mode.
    const QStringList day = {QStringLiteral("Checking in and out"), QStringLiteral("How your day is counted")};
    QTest::newRow("report writer") << "report" << day;
    QTest::newRow("content") << "content"
                             << (day + QStringList{QStringLiteral("Performance score"), QStringLiteral("Points for each piece of content")});
    // An empty work mode gets all four cards, the same as content. Of the modes tried here, only
    // "report" drops the two performance cards.
    QTest::newRow("no work mode") << "" << (day + QStringList{QStringLiteral("Performance score"), QStringLiteral("Points for each piece of content")});
}

void TestRules::cardsForWhom()
{
    QFETCH(QString, workMode);
    QFETCH(QStringList, titles);
    // The bytes from toUtf8() are a temporary that lives until the end of this statement, so the
    // pointer is valid during open() but must not be kept. The performance reply succeeds for
    // every mode, so missing cards come from the mode and not from a lack of data.
    RulesScreen *screen = open(workMode.toUtf8().constData(), day(), TestReply::ok(performance(R"({"work":40})")));
    QTRY_VERIFY(!cards(screen).isEmpty());
    QCOMPARE(screen->page()->header()->titleLabel()->text(), QStringLiteral("How it works"));
    QStringList shown;
    for (const AppCard *card : cards(screen))
        shown << cardLines(card).first();
    QCOMPARE(shown, titles);
}

void TestRules::checkingCard_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("lines");
    const QString title = QStringLiteral("Checking in and out");
    const QString window = QStringLiteral("Check-in window = 8:00 AM to 11:00 PM");
    // The radius in this text is a whole number cut down, not rounded: the row that uses it sends
    // 150.7 and expects 150 m, where rounding would give 151.
    const QString office = QStringLiteral(
        "Office time only runs at the office: check in from your phone within 150 m of the office. If you leave, office "
        "time pauses as a break until you are back and resume it. Away from the office, or after checking out, start "
        "extra time / work from home instead; it counts as extra time, and its work counts like any other.");
    const QString lateAt10 = QStringLiteral("You can still check in after 10:00 AM") + kLatenessNote;

    QTest::newRow("late after given, office check on") << R"({"late_after":"10:00 AM"})" << R"({"check":true,"radius_m":150.7})"
        << QStringList{title, window, QStringLiteral("On time if in by = 10:00 AM"), lateAt10, office, kClosingNote};
    // A radius is present but check is false, so the office paragraph must be left out: the radius
    // alone does not bring it in.
    QTest::newRow("late after missing") << R"({})" << R"({"check":false,"radius_m":150})"
        << QStringList{title, window, QStringLiteral("On time if in by = Not tracked"),
                       QStringLiteral("Late check-in is not tracked, so arriving later never counts against you."), kClosingNote};
    // A null late_after reads the same as a missing one, and a location without a check key reads
    // as no office check.
    QTest::newRow("late after null") << R"({"late_after":null})" << R"({})"
        << QStringList{title, window, QStringLiteral("On time if in by = Not tracked"),
                       QStringLiteral("Late check-in is not tracked, so arriving later never counts against you."), kClosingNote};
    // An empty string counts as given, unlike null. The row therefore has nothing after the equals
    // sign, and the note runs "after " directly into its comma, instead of the "Not tracked"
    // wording.
    QTest::newRow("late after empty: an empty time in the note") << R"({"late_after":""})" << R"({"radius_m":150})"
        << QStringList{title, window, QStringLiteral("On time if in by = "),
                       QStringLiteral("You can still check in after ") + kLatenessNote, kClosingNote};
    // The number 1 is not the boolean true, so no office paragraph appears even with a radius
    // beside it.
    QTest::newRow("check only when true itself") << R"({"late_after":"10:00 AM"})" << R"({"check":1,"radius_m":150})"
        << QStringList{title, window, QStringLiteral("On time if in by = 10:00 AM"), lateAt10, kClosingNote};
}

void TestRules::checkingCard()
{
    QFETCH(QString, rules);
    QFETCH(QString, location);
    QFETCH(QStringList, lines);
    // The performance record is an empty object here, which must not disturb the first card.
    RulesScreen *screen = open("content", day(rules.toUtf8().constData(), location.toUtf8().constData()),
                               TestReply::ok(JsonValue::object()));
    QTRY_VERIFY(!cards(screen).isEmpty());
    QCOMPARE(cardLines(cards(screen).at(0)), lines);
}

void TestRules::countingCard()
{
    RulesScreen *screen = open("report", day(), TestReply::ok(JsonValue::object()));
    QTRY_VERIFY(!cards(screen).isEmpty());
    // Minutes are shown as hours and minutes with zero parts dropped: 480 is 8h, 450 is 7h 30m and
    // 240 is 4h. The half day range runs from the half day value to the full day value, and extra
    // time starts at the standard day.
    QCOMPARE(cardLines(cards(screen).at(1)),
             (QStringList{QStringLiteral("How your day is counted"), QStringLiteral("Expected work = 8h"),
                          QStringLiteral("Full day = 7h 30m or more"), QStringLiteral("Half day = 4h to 7h 30m"),
                          QStringLiteral("Short day = Less than 4h"), QStringLiteral("Extra time = Anything above 8h"),
                          QStringLiteral("Sunday or holiday work = All of it is extra time"),
                          QStringLiteral("Breaks are not counted as work. Approved leave and holidays never count against you. "
                                         "You and your admin both get a notice for a half day or extra time."),
                          QStringLiteral("Extra time is office time past your standard day, plus every extra time / work from home session.")}));

    // Nothing given: the readers' empty values, never a failure.
    m_env->nav->pop();
    screen = new RulesScreen(*m_env->ctx);
    // Replaces the reply that open() registered. This has to happen before the new screen is
    // pushed and waited on, or it could load the earlier full day again.
    m_env->server.on("GET", "/today", TestReply::ok(JsonValue::object()));
    m_env->nav->push(screen);
    QTRY_VERIFY(!cards(screen).isEmpty());
    QCOMPARE(cardLines(cards(screen).at(0)).at(1), QStringLiteral("Check-in window = - to -"));
    // Skips the title and takes the next two rows. Missing minutes read as zero, and zero is
    // written "0m", not as an empty text or "0h".
    QCOMPARE(cardLines(cards(screen).at(1)).mid(1, 2),
             (QStringList{QStringLiteral("Expected work = 0m"), QStringLiteral("Full day = 0m or more")}));
}

void TestRules::scoreAndPoints_data()
{
    // The record travels as text rather than as a built value, so that rows can also hold an array
    // or null at the top level, which performance() cannot make.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("score");
    QTest::addColumn<QStringList>("points");
    const QString intro = QStringLiteral("A score out of 100, made of five parts. There is no fixed target: you are compared with "
                                         "the team over the same period.");
    const QString tie = QStringLiteral("Equal scores are ranked by points, then by hours worked.");
    const QString pointsNote = QStringLiteral("\"Work done\" adds these points up and compares them with the best on the team.");
    // Wraps the expected weight rows between the title, the intro and the tie text, which stay
    // even when there are no rows.
    const auto score = [&](QStringList rows) { return QStringList{QStringLiteral("Performance score"), intro} + rows + QStringList{tie}; };
    // Expects exactly five values in the order of the labels. The singular is chosen by comparing
    // the text with "1", so 1 gives "1 point" while 0 and 2.5 give "0 points" and "2.5 points".
    const auto points = [&](QStringList values) {
        QStringList lines{QStringLiteral("Points for each piece of content")};
        const QStringList labels = {QStringLiteral("Static posts"), QStringLiteral("Carousel posts"), QStringLiteral("Reels"),
                                    QStringLiteral("Promotions"), QStringLiteral("Case studies")};
        for (int i = 0; i < labels.size(); ++i)
            lines << labels.at(i) + QStringLiteral(" = ") + values.at(i)
                         + (values.at(i) == QLatin1String("1") ? QStringLiteral(" point") : QStringLiteral(" points"));
        return lines << pointsNote;
    };

    // The weights are written in another order than the expected rows, which shows that the card's
    // order does not follow the record's.
    QTest::newRow("all five parts, in the fixed order") << qs(performance(
        R"({"punctuality":10,"extra":10,"attendance":20,"hours":20,"work":40})"))
        << score({QStringLiteral("Work done = 40%"), QStringLiteral("Hours worked = 20%"), QStringLiteral("Attendance = 20%"),
                  QStringLiteral("Extra time = 10%"), QStringLiteral("On time = 10%")})
        << points({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("5")});
    // Weights and points treat empty values differently. Hours at 0, attendance at -5 and the
    // absent extra lose their rows, while a null or absent point value keeps its row as 0 points.
    // The texts "40" and "4" are read as numbers, and 12.5 and 2.5 keep their fraction.
    QTest::newRow("zero, negative and missing weights give no row; text and fractions read") << qs(performance(
        R"({"work":"40","hours":0,"attendance":-5,"punctuality":12.5})", R"({"reels":"4","case_studies":2.5,"promotions":null})"))
        << score({QStringLiteral("Work done = 40%"), QStringLiteral("On time = 12.5%")})
        << points({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("2.5")});
    // An array for weights and a text for points are both read as having no entries: no weight
    // rows, and five rows of 0 points.
    QTest::newRow("weights not an object") << QStringLiteral(R"({"rules":{"weights":[40,20],"points":"many"}})")
        << score({}) << points({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    // The weight of 40 sits inside an array element and must not be found there.
    QTest::newRow("record not an object") << QStringLiteral(R"([{"rules":{"weights":{"work":40}}}])")
        << score({}) << points({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    // A successful answer of null is not a failed load: all four cards still appear, with nothing
    // in the score and zeros in the points.
    QTest::newRow("record null") << QStringLiteral("null")
        << score({}) << points({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
}

void TestRules::scoreAndPoints()
{
    QFETCH(QString, record);
    QFETCH(QStringList, score);
    QFETCH(QStringList, points);
    RulesScreen *screen = open("content", day(), TestReply::ok(parsed(record.toUtf8())));
    // Waiting for the exact count also makes the at(2) and at(3) below valid.
    QTRY_COMPARE(cards(screen).size(), 4);
    QCOMPARE(cardLines(cards(screen).at(2)), score);
    QCOMPARE(cardLines(cards(screen).at(3)), points);
    // The intro is the muted one.
    QCOMPARE(cards(screen).at(2)->findChild<QLabel *>(QStringLiteral("qv_rules_intro"))->property("textColor").toString(),
             QStringLiteral("muted"));
}

// ---- loading ----

void TestRules::loadsTogetherAndFailsWhole_data()
{
    // Holds the path that will answer with an error; the test works out the other one from it.
    QTest::addColumn<QByteArray>("failing");
    QTest::newRow("the day fails") << QByteArray("/today");
    QTest::newRow("the performance record fails") << QByteArray("/performance/me");
}

void TestRules::loadsTogetherAndFailsWhole()
{
    QFETCH(QByteArray, failing);
    // Signs in here instead of calling open(), because open() registers replies that answer at
    // once, and this case needs to decide when each one answers.
    m_env->signIn({{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}, {"work_mode", "content"}});
    // Both are held: each is asked for before either answers.
    std::map<QByteArray, std::shared_ptr<HttpResponder>> held;
    // The handlers only store the responder under its path and send nothing. They capture the map
    // by reference, so it has to outlive any request they serve.
    for (const QByteArray &path : {QByteArray("/today"), QByteArray("/performance/me")})
        m_env->server.onRaw("GET", path, [&held, path](const HttpRequest &, std::shared_ptr<HttpResponder> r) { held[path] = r; });
    m_env->nav->push(new QWidget);
    auto *screen = new RulesScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(1280, 820);
    m_env->nav->show();
    // Both paths are held while neither has been answered, so a screen that waited for one answer
    // before sending the second request would time out here.
    QTRY_COMPARE(held.size(), size_t(2));

    // The failing one answers last, after the other has answered well.
    const QByteArray other = failing == "/today" ? QByteArray("/performance/me") : QByteArray("/today");
    // The good answer goes first, so the screen has one usable half in hand when the error
    // arrives.
    held[other]->respond(200, TestReply::ok(other == "/today" ? day() : performance(R"({"work":40})")).body);
    held[failing]->respond(500, TestReply::fail(500, "server_error", "The service is down").body);
    QTRY_VERIFY(!screen->loader()->state().loading);
    // The half that loaded well is not kept: the state holds no data and no card is shown, even
    // though the day alone could fill the first two cards.
    QVERIFY(screen->loader()->state().data.is_null());
    QVERIFY(cards(screen).isEmpty());
    auto *retry = screen->loader()->findChild<ErrorRetry *>();
    QVERIFY(retry && retry->isVisibleTo(screen));
    // The text shown is the message from the body of the 500 answer.
    QCOMPARE(retry->message(), QStringLiteral("The service is down"));

    // "Try again" asks for both again.
    m_env->server.on("GET", "/today", TestReply::ok(day()));
    // From here both paths answer at once with good data, so the retry can finish without the held
    // responders.
    m_env->server.on("GET", "/performance/me", TestReply::ok(performance(R"({"work":40})")));
    // Forgets the first round of requests, so the counts below cover only what the click causes.
    // It must come before the click.
    m_env->server.clearRequests();
    retry->retryButton()->click();
    QTRY_COMPARE(cards(screen).size(), 4);
    // Exactly one request for each path: the retry also repeats the load that had succeeded, and
    // does not send either twice.
    QCOMPARE(m_env->count("GET", "/today"), 1);
    QCOMPARE(m_env->count("GET", "/performance/me"), 1);
}

// ---- pictures ----

void TestRules::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("workMode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Two modes, two sizes and two themes give eight rows, named like "content 1280x820 light".
    for (const char *mode : {"content", "report"})
        for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
            for (const bool dark : {false, true})
                QTest::addRow("%s %dx%d %s", mode, size.width(), size.height(), dark ? "dark" : "light")
                    << QString::fromLatin1(mode) << size << dark;
}

void TestRules::renders()
{
    QFETCH(QString, workMode);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // The theme is set before open(), so the screen is built under it from the start.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // The office check is on and all five weights are above zero, so the content pictures include
    // the optional paragraph and every score row.
    RulesScreen *screen = open(workMode.toUtf8().constData(), day(R"({"late_after":"10:00 AM"})", R"({"check":true,"radius_m":150})"),
                               TestReply::ok(performance(R"({"work":40,"hours":20,"attendance":20,"extra":10,"punctuality":10})")), size);
    QTRY_VERIFY(!cards(screen).isEmpty());
    // The cards exist once the poll passes, but layout and painting may still be pending, so the
    // event loop gets a little more time before the grab.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    // Mode, size and theme are all passed on, as together they tell the eight pictures apart.
    QVERIFY(Renders::keep(picture, QStringLiteral("rules-") + workMode, size, dark));
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRules)
#include "test_rules.moc"
