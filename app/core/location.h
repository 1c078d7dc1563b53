#pragma once
#include "core/json_value.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Preferences;
class QUrl;

// Why no position could be read.
enum class LocationProblem {
    off,           // location services are switched off on the device
    denied,        // the app may not read the location
    deniedForever, // refused for good; only the system settings can allow it
    timeout,       // no fix within the time limit
    unavailable,   // any other failure
};

// One reading: a position, or the problem that stopped it (then the numbers are none).
struct LocationResult {
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<double> accuracy; // metres, as the positioning service reports it
    std::optional<LocationProblem> problem;

    static LocationResult position(double lat, double lng, std::optional<double> accuracy);
    static LocationResult failed(LocationProblem problem);

    // The problem's sentence; "" for a position.
    QString message() const;
    // What requests carry as a position: lat, lng, accuracy in that order, or {} for a problem.
    JsonValue body() const;

    bool operator==(const LocationResult &) const = default;
};

// What one request to the positioning service ended in: NoError with a valid `info`, or
// the service's error (UpdateTimeoutError when no fix came within the limit).
struct PositionReading {
    QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError;
    QGeoPositionInfo info;
};

// The positioning service as DeviceLocation uses it: one fix, as accurate as it can be.
class PositionSource {
public:
    virtual ~PositionSource() = default;
    virtual QCoro::Task<PositionReading> requestFix(std::chrono::milliseconds limit) = 0;
    // False when the system says it can give no position at all, before anything is asked.
    virtual bool servicesEnabled() const = 0;

    // The system's service (QGeoPositionInfoSource::createDefaultSource), or null when the
    // system has none.
    static std::unique_ptr<PositionSource> system();
    // Wraps a Qt source and takes ownership of it; null gives null.
    static std::unique_ptr<PositionSource> fromQt(QGeoPositionInfoSource *source);
};

// One position reading through the system's positioning service.
//
// Qt 6.4 offers no way to ask for, or ask about, the app's permission, so the steps of a
// reading map onto what Qt does tell:
// - no positioning source on the system at all: `unavailable` (with the debug line), and no
//   disclosure, as there is nothing to ask for;
// - a source that supports no positioning method: `off`, again without the disclosure. This
//   is how Qt reports location switched off, but on Windows it reports a refusal to this app
//   the same way, so such a refusal reads `off` too (the settings page is the same one);
// - the permission is unknown until a fix is requested, so the disclosure (shown only until
//   it is accepted once) comes before every request; declined, the result is `denied` and
//   the service is not asked;
// - AccessError: `denied` (Qt cannot tell a refusal for good from one that may be asked
//   again, so `deniedForever` is not produced here);
// - ClosedError (the service went away, as when location is switched off): `off`;
// - UpdateTimeoutError, or no answer within the limit: `timeout`;
// - UnknownSourceError, an invalid fix or anything thrown: `unavailable` with the debug line
//   "Location failed: " and the error's text.
// What a reading takes from the app (AppContext::location); copied into each reading, so a
// change applies to the next one.
struct LocationHooks {
    // Where the position sources come from (tests give fakes); empty: the system's.
    std::function<std::unique_ptr<PositionSource>()> sources;
    // Shows the disclosure and answers whether the user agreed; unset until the desktop wiring
    // installs its dialog.
    std::function<QCoro::Task<bool>()> prompt;
};

class DeviceLocation {
public:
    static constexpr std::chrono::milliseconds kDefaultLimit{15000};

    // Never fails. `prefs` holds the disclosure's answer and must outlive the call.
    static QCoro::Task<LocationResult> current(Preferences &prefs, LocationHooks hooks,
                                               std::chrono::milliseconds limit = kDefaultLimit);

    // `off` opens the system's location settings, anything else the app's own location
    // permission, through `open` (AppContext::openLink); a failure to open is ignored.
    // Windows only: elsewhere there is no settings page to open and nothing happens.
    using LinkOpener = std::function<bool(const QUrl &)>;
    static QCoro::Task<> openSettings(LocationProblem problem, LinkOpener open);
};

// The one-time explanation of why the app uses location, shown before the system is asked.
class LocationDisclosure {
public:
    static constexpr const char *kPreferenceKey = "location_disclosure_v1";

    // True when accepted before (stored); else the prompt's answer, stored only when yes;
    // true without a prompt, storing nothing.
    static QCoro::Task<bool> accepted(Preferences &prefs, std::function<QCoro::Task<bool>()> prompt);
};
