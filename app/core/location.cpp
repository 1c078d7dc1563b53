/*
 * Obtains one device position and reports it as coordinates or as a problem.
 * DeviceLocation::current picks a source, checks that it can work at all, gets the disclosure
 * accepted and only then requests a fix, whose error it maps to a LocationProblem.
 * QtPositionSource turns Qt's signals into one awaitable answer, using m_waiting to mark whether a
 * request is open. Failures without a more specific problem are thrown, logged in one place and
 * end as `unavailable`.
 */
#include "core/location.h"

#include "core/preferences.h"
#include "core/tasks.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>
#include <QCoro/QCoroSignal>
#include <stdexcept>
#include <utility>

namespace {

// One request at a time on a Qt source. Sources may report an error inside requestUpdate()
// itself, so the outcome is recorded before anything is awaited. A source that stays
// silent past the limit counts as timed out.
class QtPositionSource : public QObject, public PositionSource {
    Q_OBJECT
public:
    // Making the wrapper the parent ties the Qt source's lifetime to it, so the raw m_source
    // pointer holds as long as the wrapper exists.
    explicit QtPositionSource(QGeoPositionInfoSource *source) : m_source(source)
    {
        m_source->setParent(this);
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { settle({QGeoPositionInfoSource::NoError, info}); });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) { settle({error, {}}); });
    }

    QCoro::Task<PositionReading> requestFix(std::chrono::milliseconds limit) override
    {
        const auto self = watch(this);
        // Set before requestUpdate(), because an outcome reported inside that call would otherwise
        // be dropped by settle().
        m_waiting = true;
        m_reading = {};
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        m_source->requestUpdate(int(limit.count()));
        // Already false if the source answered at once. The signal has then been emitted, and
        // awaiting it would wait for the whole limit in vain.
        if (m_waiting) {
            const auto settled = co_await qCoro(this, &QtPositionSource::settled, limit);
            // The wrapper may be destroyed during the wait, so no member may be touched until this
            // check has passed.
            if (!alive(self))
                co_return PositionReading{QGeoPositionInfoSource::UnknownSourceError, {}};
            if (!settled) {
                // Closes the request, so an answer that comes after the limit is ignored instead
                // of being stored.
                m_waiting = false;
                co_return PositionReading{QGeoPositionInfoSource::UpdateTimeoutError, {}};
            }
        }
        co_return std::exchange(m_reading, PositionReading{});
    }

    bool servicesEnabled() const override
    {
        return m_source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
    }

signals:
    void settled();

private:
    // The first outcome of a request wins; later ones, and updates that nobody asked for, are
    // dropped. State is stored before the signal goes out, because the coroutine waiting on it
    // reads m_reading when it resumes.
    void settle(PositionReading reading)
    {
        if (!m_waiting)
            return;
        m_waiting = false;
        m_reading = std::move(reading);
        emit settled();
    }

    QGeoPositionInfoSource *m_source;
    PositionReading m_reading;
    bool m_waiting = false;
};

// There is no default case, so values without a name of their own leave the switch and are shown
// by number.
QString errorName(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return QStringLiteral("access error");
    case QGeoPositionInfoSource::ClosedError:
        return QStringLiteral("closed error");
    case QGeoPositionInfoSource::UnknownSourceError:
        return QStringLiteral("unknown source error");
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return QStringLiteral("update time-out");
    case QGeoPositionInfoSource::NoError:
        break;
    }
    return QStringLiteral("error %1").arg(int(error));
}

} // namespace

LocationResult LocationResult::position(double lat, double lng, std::optional<double> accuracy)
{
    return LocationResult{lat, lng, accuracy, std::nullopt};
}

LocationResult LocationResult::failed(LocationProblem problem)
{
    return LocationResult{std::nullopt, std::nullopt, std::nullopt, problem};
}

QString LocationResult::message() const
{
    if (!problem)
        return QString();
    switch (*problem) {
    case LocationProblem::off:
        return QStringLiteral("Location is turned off on this device.");
    case LocationProblem::denied:
        return QStringLiteral("The app is not allowed to see your location.");
    case LocationProblem::deniedForever:
        return QStringLiteral("Location is blocked for this app. Allow it in the app settings.");
    case LocationProblem::timeout:
        return QStringLiteral("Your location could not be found in time.");
    case LocationProblem::unavailable:
        break;
    }
    return QStringLiteral("This device could not give its location.");
}

// An empty object means there is no position to send. With a position, "accuracy" is present even
// when unknown, as null, so the set of keys stays the same.
JsonValue LocationResult::body() const
{
    JsonValue body = JsonValue::object();
    if (problem || !lat || !lng)
        return body;
    body["lat"] = *lat;
    body["lng"] = *lng;
    body["accuracy"] = accuracy ? JsonValue(*accuracy) : JsonValue(nullptr);
    return body;
}

std::unique_ptr<PositionSource> PositionSource::system()
{
    return fromQt(QGeoPositionInfoSource::createDefaultSource(nullptr));
}

std::unique_ptr<PositionSource> PositionSource::fromQt(QGeoPositionInfoSource *source)
{
    if (!source)
        return nullptr;
    return std::make_unique<QtPositionSource>(source);
}

// The source is held in the coroutine's own frame, so it lives across both waits. `limit` covers
// only the fix, not the time the user spends on the disclosure.
QCoro::Task<LocationResult> DeviceLocation::current(Preferences &prefs, LocationHooks hooks,
                                                    std::chrono::milliseconds limit)
{
    try {
        std::unique_ptr<PositionSource> source = hooks.sources ? hooks.sources() : PositionSource::system();
        // Thrown to reach the handler below, which logs the text and lets the function end as
        // `unavailable`.
        if (!source)
            throw std::runtime_error("No positioning service on this system");
        if (!source->servicesEnabled())
            co_return LocationResult::failed(LocationProblem::off);
        const bool accepted = co_await LocationDisclosure::accepted(prefs, std::move(hooks.prompt));
        if (!accepted)
            co_return LocationResult::failed(LocationProblem::denied);
        const PositionReading reading = co_await source->requestFix(limit);
        switch (reading.error) {
        case QGeoPositionInfoSource::NoError: {
            // A source can report success with an unusable position, so NoError alone is not
            // enough.
            if (!reading.info.isValid())
                throw std::runtime_error("The positioning service gave no valid position");
            const QGeoCoordinate c = reading.info.coordinate();
            // Stays empty when the service gives no horizontal accuracy, which keeps "unknown"
            // apart from 0 metres.
            std::optional<double> accuracy;
            if (reading.info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                accuracy = reading.info.attribute(QGeoPositionInfo::HorizontalAccuracy);
            co_return LocationResult::position(c.latitude(), c.longitude(), accuracy);
        }
        case QGeoPositionInfoSource::AccessError:
            co_return LocationResult::failed(LocationProblem::denied);
        case QGeoPositionInfoSource::ClosedError:
            co_return LocationResult::failed(LocationProblem::off);
        case QGeoPositionInfoSource::UpdateTimeoutError:
            co_return LocationResult::failed(LocationProblem::timeout);
        case QGeoPositionInfoSource::UnknownSourceError:
            break;
        }
        throw std::runtime_error("Positioning failed: " + errorName(reading.error).toStdString());
    } catch (...) {
        // The exception stops here, so callers get a result rather than an error; control then
        // falls to the final return.
        qDebug().noquote() << QStringLiteral("Location failed: ") + currentExceptionText();
    }
    co_return LocationResult::failed(LocationProblem::unavailable);
}

QCoro::Task<> DeviceLocation::openSettings(LocationProblem problem, LinkOpener open)
{
    // Outside Windows neither parameter is read, and these lines keep the compiler from warning.
    // On Windows `problem` does not alter which page opens.
    Q_UNUSED(problem);
    Q_UNUSED(open);
#ifdef Q_OS_WIN
    // Desktop apps have no settings page of their own: their location permission sits on the
    // same privacy page as the switch for the whole device.
    if (open)
        open(QUrl(QStringLiteral("ms-settings:privacy-location")));
#endif
    co_return;
}

QCoro::Task<bool> LocationDisclosure::accepted(Preferences &prefs, std::function<QCoro::Task<bool>()> prompt)
{
    // Only a stored true skips the prompt; any other state goes on to ask.
    if (prefs.getBool(QString::fromLatin1(kPreferenceKey)) == true)
        co_return true;
    // Since nothing is stored here, a prompt installed later is still shown.
    if (!prompt)
        co_return true;
    // `prompt` is this frame's own copy: a coroutine lambda's captures live in the function
    // object, which must outlive its task even if the hook is replaced while the dialog is open.
    const bool yes = co_await prompt();
    // A refusal is not remembered, so the next reading asks again. `prefs` is used after the wait
    // and must still exist then.
    if (yes)
        prefs.setBool(QString::fromLatin1(kPreferenceKey), true);
    co_return yes;
}

#include "location.moc"
