#include <QtTest>

#include "core/api.h"
#include "core/live_location.h"
#include "core/location.h"
#include "core/preferences.h"
#include "support/fake_position_source.h"

#include <QSignalSpy>
#include "support/message_log.h"

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(PositionReading)
Q_DECLARE_METATYPE(LocationResult)

namespace {

// A Qt positioning source that answers each requestUpdate() as scripted: inside the call
// (as some plugins report errors), from the event loop, or never.
class ScriptedGeoSource : public QGeoPositionInfoSource {
public:
    enum class When { inside, later, never };

    ScriptedGeoSource(When when, PositionReading answer)
        : QGeoPositionInfoSource(nullptr), m_when(when), m_answer(std::move(answer)) {}

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return methods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_answer.error; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int timeout) override
    {
        requestedTimeout = timeout;
        if (requests)
            ++*requests;
        if (m_when == When::inside)
            answer();
        else if (m_when == When::later)
            QTimer::singleShot(0, this, [this] { answer(); });
    }

    int requestedTimeout = -1;
    PositioningMethods methods = AllPositioningMethods;
    int *requests = nullptr; // counts past the source's own life

private:
    void answer()
    {
        if (m_answer.error == NoError)
            emit positionUpdated(m_answer.info);
        else
            emit errorOccurred(m_answer.error);
    }

    When m_when;
    PositionReading m_answer;
};

const QString kPrefKey = QString::fromLatin1(LocationDisclosure::kPreferenceKey);

QCoro::Task<bool> answerPrompt(int *prompts, const bool *answer)
{
    ++*prompts;
    co_return *answer;
}

} // namespace

class LocationTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reading_data();
    void reading();
    void disclosureAskedOnceAndRemembered();
    void declinedDisclosureGivesDeniedAndAsksAgain();
    void servicesOffAnswersOffUndisclosed_data();
    void servicesOffAnswersOffUndisclosed();
    void qtSource_data();
    void qtSource();
    void wantedInterval_data();
    void wantedInterval();
    void liveLocationSharesNothingOnTheDesktop();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Preferences> prefs;
    int prompts = 0;
    bool promptAnswer = true;
    std::function<QCoro::Task<bool>()> prompt;

    LocationHooks hooks(const FakePositioning &positioning) const { return {positioning.sources(), prompt}; }
};

void LocationTest::init()
{
    dir = std::make_unique<QTemporaryDir>();
    prefs = std::make_unique<Preferences>(dir->filePath(QStringLiteral("preferences.json")));
    prompts = 0;
    promptAnswer = true;
    prompt = [this] { return answerPrompt(&prompts, &promptAnswer); };
}

void LocationTest::cleanup()
{
    prefs.reset();
    dir.reset();
}

void LocationTest::reading_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<PositionReading>("answer");
    QTest::addColumn<LocationResult>("expected");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("logged");

    using S = QGeoPositionInfoSource;
    const QByteArray empty = "{}";
    QTest::newRow("position") << true << FakePositioning::fix(12.9716, 77.5946, 18.5)
                              << LocationResult::position(12.9716, 77.5946, 18.5) << QString()
                              << QByteArray(R"({"lat":12.9716,"lng":77.5946,"accuracy":18.5})") << false;
    QTest::newRow("position without accuracy")
        << true << FakePositioning::fix(-33.5, 151.25) << LocationResult::position(-33.5, 151.25, std::nullopt)
        << QString() << QByteArray(R"({"lat":-33.5,"lng":151.25,"accuracy":null})") << false;
    QTest::newRow("access refused") << true << FakePositioning::error(S::AccessError)
                                    << LocationResult::failed(LocationProblem::denied)
                                    << "The app is not allowed to see your location." << empty << false;
    QTest::newRow("service closed") << true << FakePositioning::error(S::ClosedError)
                                    << LocationResult::failed(LocationProblem::off)
                                    << "Location is turned off on this device." << empty << false;
    QTest::newRow("no fix in time") << true << FakePositioning::error(S::UpdateTimeoutError)
                                    << LocationResult::failed(LocationProblem::timeout)
                                    << "Your location could not be found in time." << empty << false;
    QTest::newRow("unknown source error") << true << FakePositioning::error(S::UnknownSourceError)
                                          << LocationResult::failed(LocationProblem::unavailable)
                                          << "This device could not give its location." << empty << true;
    QTest::newRow("invalid fix") << true << PositionReading{} << LocationResult::failed(LocationProblem::unavailable)
                                 << "This device could not give its location." << empty << true;
    QTest::newRow("no positioning service") << false << PositionReading{}
                                            << LocationResult::failed(LocationProblem::unavailable)
                                            << "This device could not give its location." << empty << true;
}

void LocationTest::reading()
{
    QFETCH(bool, present);
    QFETCH(PositionReading, answer);
    QFETCH(LocationResult, expected);
    QFETCH(QString, message);
    QFETCH(QByteArray, body);
    QFETCH(bool, logged);

    FakePositioning positioning;
    positioning->present = present;
    positioning->reading = answer;
    MessageLog log;

    const LocationResult result = QCoro::waitFor(DeviceLocation::current(*prefs, hooks(positioning), 10s));
    QCOMPARE(result, expected);
    QCOMPARE(result.message(), message);
    QCOMPARE(QByteArray::fromStdString(result.body().dump()), body);
    QCOMPARE(positioning->requests, present ? 1 : 0);
    if (present)
        QCOMPARE(positioning->lastLimit, 10000ms);
    // Without a service there is nothing to ask for, so nothing is disclosed.
    QCOMPARE(prompts, present ? 1 : 0);
    QCOMPARE(log.lines().size(), logged ? 1 : 0);
    if (logged)
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("Location failed: Exception: ")),
                 qPrintable(log.lines().first()));
}

void LocationTest::disclosureAskedOnceAndRemembered()
{
    FakePositioning positioning;
    positioning->reading = FakePositioning::fix(1, 2, 3);

    QCOMPARE(QCoro::waitFor(DeviceLocation::current(*prefs, hooks(positioning))), LocationResult::position(1, 2, 3));
    QCOMPARE(positioning->lastLimit, 15000ms);
    QCOMPARE(prompts, 1);
    QCOMPARE(prefs->getBool(kPrefKey), std::optional<bool>(true));

    QCoro::waitFor(DeviceLocation::current(*prefs, hooks(positioning)));
    QCOMPARE(prompts, 1);

    // A new run reads the stored answer.
    Preferences reopened(prefs->filePath());
    QVERIFY(QCoro::waitFor(LocationDisclosure::accepted(reopened, prompt)));
    QCOMPARE(prompts, 1);

    // Without a dialog installed, the answer is yes and nothing is stored.
    QTemporaryDir other;
    Preferences fresh(other.filePath(QStringLiteral("preferences.json")));
    QVERIFY(QCoro::waitFor(LocationDisclosure::accepted(fresh, nullptr)));
    QVERIFY(!fresh.contains(kPrefKey));
}

void LocationTest::declinedDisclosureGivesDeniedAndAsksAgain()
{
    FakePositioning positioning;
    positioning->reading = FakePositioning::fix(1, 2, 3);
    promptAnswer = false;

    const LocationResult result = QCoro::waitFor(DeviceLocation::current(*prefs, hooks(positioning)));
    QCOMPARE(result, LocationResult::failed(LocationProblem::denied));
    QCOMPARE(result.body(), JsonValue::object());
    QCOMPARE(positioning->requests, 0); // the system is not asked
    QVERIFY(!prefs->contains(kPrefKey));

    promptAnswer = true;
    QCOMPARE(QCoro::waitFor(DeviceLocation::current(*prefs, hooks(positioning))), LocationResult::position(1, 2, 3));
    QCOMPARE(prompts, 2);
    QCOMPARE(positioning->requests, 1);
}

void LocationTest::servicesOffAnswersOffUndisclosed_data()
{
    using S = QGeoPositionInfoSource;
    QTest::addColumn<int>("methods");
    QTest::addColumn<bool>("off");
    QTest::newRow("no method") << int(S::NoPositioningMethods) << true;
    QTest::newRow("satellite only") << int(S::SatellitePositioningMethods) << false;
    QTest::newRow("network only") << int(S::NonSatellitePositioningMethods) << false;
    QTest::newRow("all") << int(S::AllPositioningMethods) << false;
}

void LocationTest::servicesOffAnswersOffUndisclosed()
{
    QFETCH(int, methods);
    QFETCH(bool, off);

    // Through the Qt wrapper, as the system's source would be used.
    QPointer<ScriptedGeoSource> geo;
    int requests = 0;
    LocationHooks qtHooks;
    qtHooks.prompt = prompt;
    qtHooks.sources = [&geo, &requests, methods]() {
        auto *source = new ScriptedGeoSource(ScriptedGeoSource::When::inside, FakePositioning::fix(1, 2));
        source->methods = QGeoPositionInfoSource::PositioningMethods(methods);
        source->requests = &requests;
        geo = source;
        return PositionSource::fromQt(source);
    };
    MessageLog log;
    const LocationResult result = QCoro::waitFor(DeviceLocation::current(*prefs, qtHooks));

    QCOMPARE(result, off ? LocationResult::failed(LocationProblem::off) : LocationResult::position(1, 2, std::nullopt));
    QCOMPARE(requests, off ? 0 : 1);
    QCOMPARE(prompts, off ? 0 : 1);
    QVERIFY(!geo); // the source is gone with the reading
    QVERIFY(log.lines().isEmpty());

    // The stand-in answers the same way.
    FakePositioning positioning;
    positioning->servicesOn = !off;
    positioning->reading = FakePositioning::fix(1, 2);
    QCOMPARE(QCoro::waitFor(DeviceLocation::current(*prefs, hooks(positioning))), result);
    QCOMPARE(positioning->requests, off ? 0 : 1);
    QCOMPARE(prompts, off ? 0 : 1); // accepted once, so not asked again
}

void LocationTest::qtSource_data()
{
    QTest::addColumn<int>("when");
    QTest::addColumn<PositionReading>("answer");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("valid");

    using S = QGeoPositionInfoSource;
    using W = ScriptedGeoSource::When;
    QTest::newRow("position from the event loop") << int(W::later) << FakePositioning::fix(1, 2) << int(S::NoError) << true;
    QTest::newRow("position inside the request") << int(W::inside) << FakePositioning::fix(1, 2) << int(S::NoError) << true;
    QTest::newRow("error inside the request") << int(W::inside) << FakePositioning::error(S::AccessError)
                                              << int(S::AccessError) << false;
    QTest::newRow("error from the event loop") << int(W::later) << FakePositioning::error(S::ClosedError)
                                               << int(S::ClosedError) << false;
    QTest::newRow("silent source") << int(W::never) << PositionReading{} << int(S::UpdateTimeoutError) << false;
}

void LocationTest::qtSource()
{
    QFETCH(int, when);
    QFETCH(PositionReading, answer);
    QFETCH(int, error);
    QFETCH(bool, valid);

    auto *geo = new ScriptedGeoSource(ScriptedGeoSource::When(when), answer);
    QPointer<ScriptedGeoSource> watch(geo);
    {
        std::unique_ptr<PositionSource> source = PositionSource::fromQt(geo);
        const PositionReading reading = QCoro::waitFor(source->requestFix(30ms));
        QCOMPARE(int(reading.error), error);
        QCOMPARE(reading.info.isValid(), valid);
        QCOMPARE(geo->requestedTimeout, 30);
    }
    QVERIFY(!watch); // owned by the wrapper
}

void LocationTest::wantedInterval_data()
{
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<int>("minutes"); // 0: no sharing

    QTest::newRow("default") << QByteArray(R"({"live_location":{"sharing":true}})") << 5;
    QTest::newRow("as given") << QByteArray(R"({"live_location":{"sharing":true,"interval_minutes":12}})") << 12;
    QTest::newRow("whole part") << QByteArray(R"({"live_location":{"sharing":true,"interval_minutes":7.9}})") << 7;
    QTest::newRow("1 is raised to 2") << QByteArray(R"({"live_location":{"sharing":true,"interval_minutes":1}})") << 2;
    QTest::newRow("negative") << QByteArray(R"({"live_location":{"sharing":true,"interval_minutes":-30}})") << 2;
    QTest::newRow("90 is cut to 60") << QByteArray(R"({"live_location":{"sharing":true,"interval_minutes":90}})") << 60;
    QTest::newRow("huge") << QByteArray(R"({"live_location":{"sharing":true,"interval_minutes":1e300}})") << 60;
    QTest::newRow("text") << QByteArray(R"({"live_location":{"sharing":true,"interval_minutes":"10"}})") << 5;
    QTest::newRow("boolean") << QByteArray(R"({"live_location":{"sharing":true,"interval_minutes":true}})") << 5;
    QTest::newRow("sharing false") << QByteArray(R"({"live_location":{"sharing":false,"interval_minutes":10}})") << 0;
    QTest::newRow("sharing as text") << QByteArray(R"({"live_location":{"sharing":"true"}})") << 0;
    QTest::newRow("sharing as 1") << QByteArray(R"({"live_location":{"sharing":1}})") << 0;
    QTest::newRow("not a record") << QByteArray(R"({"live_location":[{"sharing":true}]})") << 0;
    QTest::newRow("no live_location") << QByteArray(R"({"date":"2024-03-04"})") << 0;
    QTest::newRow("no day") << QByteArray("null") << 0;
}

void LocationTest::wantedInterval()
{
    QFETCH(QByteArray, day);
    QFETCH(int, minutes);

    const JsonValue parsed = JsonValue::parse(day.toStdString(), nullptr, false);
    QVERIFY(!parsed.is_discarded());
    const auto interval = LiveLocation::wantedInterval(parsed);
    QCOMPARE(interval.has_value(), minutes != 0);
    if (interval)
        QCOMPARE(interval->count(), minutes);
}

void LocationTest::liveLocationSharesNothingOnTheDesktop()
{
    Api api(prefs.get());
    LiveLocation live;
    QSignalSpy problems(&live, &LiveLocation::problemChanged);
    FakePositioning positioning;

    const JsonValue sharing = {{"live_location", {{"sharing", true}, {"interval_minutes", 1}}}};
    const JsonValue notSharing = {{"live_location", {{"sharing", false}}}};
    for (const JsonValue &day : {sharing, notSharing, JsonValue(nullptr), sharing}) {
        QCoro::waitFor(live.sync(api, day));
        QCOMPARE(live.interval(), std::chrono::seconds(300));
        QVERIFY(!live.problem());
    }
    QCoro::waitFor(live.start(api, 2min, true));
    QCoro::waitFor(live.stop());
    QCOMPARE(live.interval(), std::chrono::seconds(300));
    QCOMPARE(problems.count(), 0);
    QCOMPARE(positioning->sourcesMade, 0);
    QCOMPARE(prompts, 0);
}

QTEST_GUILESS_MAIN(LocationTest)
#include "test_location.moc"
