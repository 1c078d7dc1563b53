#pragma once
#include <QString>
#include <QCoro/QCoroTask>
#include <memory>

class Api;
class Inbox;
class Preferences;
class SecureStore;
class Session;
class ThemeController;

// Process-wide: true on the desktop. The entry sets it at start; tests set what they need.
extern bool isDesktop;

// The desktop services as screens and the root gate reach them. Each base class is itself
// the do-nothing implementation (for tests, and until the real service is installed); the
// real services derive from it.

// Counts keyboard and mouse use for the signed-in employee and uploads it.
class ActivityTracking {
public:
    virtual ~ActivityTracking() = default;
    virtual QCoro::Task<> start(qint64 userId);
    virtual QCoro::Task<> stop();
    virtual QCoro::Task<> sync(bool force = false);
};

// The main window and the tray.
class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    // Shows the window, restored and focused.
    virtual QCoro::Task<> show();
    // Adds the start-with-the-system entry, once per user profile.
    virtual QCoro::Task<> addStartWithSystemOnce();
};

// The office network as the default gateways show it.
class OfficeNetworkProbe {
public:
    virtual ~OfficeNetworkProbe() = default;
    virtual QCoro::Task<> start();
    virtual QCoro::Task<> refresh(bool force = false);
    // The X-App-Network text; empty when no gateway is known.
    virtual QString value() const;
};

// What every screen is handed when it is made: the shared objects of the process. The first
// five are made here, in this order, and are never replaced; they are destroyed in reverse
// order, after every screen that holds the context is gone.
class AppContext {
public:
    AppContext(std::unique_ptr<Preferences> prefs, std::unique_ptr<SecureStore> secureStore);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const std::unique_ptr<Preferences> prefs;
    const std::unique_ptr<SecureStore> secureStore;
    const std::unique_ptr<Api> api;
    const std::unique_ptr<Session> session;
    const std::unique_ptr<Inbox> inbox;
    // Made by the entry, which awaits its load before the first screen; may stay null in
    // tests.
    std::unique_ptr<ThemeController> theme;

    // Not owned (single instances of the process, or a test's fakes); never null.
    ActivityTracking *tracker = &m_noTracker;
    DesktopWindow *desktop = &m_noDesktop;
    OfficeNetworkProbe *officeNetwork = &m_noNetwork;

private:
    ActivityTracking m_noTracker;
    DesktopWindow m_noDesktop;
    OfficeNetworkProbe m_noNetwork;
};
