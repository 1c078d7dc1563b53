#pragma once
#include "core/json_value.h"
#include "core/location.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Api;
class Inbox;
class LiveLocation;
class Preferences;
class Push;
class QUrl;
class SecureStore;
class Services;
class Session;
class ThemeController;
class QWidget;

// Work held in memory that must reach the web service before the session or the process
// ends (unsaved form values). Each entry belongs to an object and goes with it.
class PendingWork : public QObject {
    Q_OBJECT
public:
    using Flush = std::function<QCoro::Task<>()>;

    // `flush` is only called while `owner` lives.
    void add(QObject *owner, Flush flush);
    // Awaits every entry's flush in turn; a flush that fails is logged and the rest still run.
    // Safe to outlive the registry: the entries are copied first.
    QCoro::Task<> flushAll();

private:
    struct Entry {
        quint64 id;
        QPointer<QObject> owner;
        Flush flush;
    };
    std::vector<Entry> m_entries;
    quint64 m_nextId = 0;
};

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
    // Whether the app starts when the user signs in to the system. Never fails: any problem
    // reads as false.
    virtual QCoro::Task<bool> startsWithWindows();
    // Throws, with the system's refusal in the text, when the entry cannot be written or is
    // still there after turning it off.
    virtual QCoro::Task<> setStartWithWindows(bool on);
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

// What a notification's link names, as the router (screens/shared/notification_links.h) read
// it for the screen it opens.
struct NotificationLink {
    QString type;
    std::optional<QDate> date;      // the link's day, when its text was a valid "yyyy-MM-dd"
    std::optional<qint64> targetId; // "target" links: the target to highlight
};

// What every screen is handed when it is made: the shared objects of the process. The owned
// members are made here, in this order, and are never replaced; they are destroyed in reverse
// order, after every screen that holds the context is gone. What the entry installs on top
// (the look's controller, the desktop services, the system's hooks) is read here and written
// only through ContextSetup (app/context_setup.h), which only the entry and the suites'
// fixtures can include.
class AppContext {
public:
    using LinkOpener = std::function<bool(const QUrl &)>;
    using PickImages = std::function<QCoro::Task<QStringList>(QWidget *context)>;
    using NotificationScreen = std::function<QWidget *(AppContext &, const NotificationLink &)>;
    using NotificationPage = std::function<QWidget *(AppContext &, const JsonValue &data)>;

    AppContext(std::unique_ptr<Preferences> prefs, std::unique_ptr<SecureStore> secureStore);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const std::unique_ptr<Preferences> prefs;
    const std::unique_ptr<SecureStore> secureStore;
    const std::unique_ptr<Api> api;
    const std::unique_ptr<Session> session;
    const std::unique_ptr<Inbox> inbox;
    const std::unique_ptr<Push> push;
    const std::unique_ptr<LiveLocation> liveLocation;
    // Every area of the web service; screens call these, never `api` or a path.
    const std::unique_ptr<Services> services;
    PendingWork pendingWork;

    // Made by the entry, which awaits its load before the first screen; may be null in tests.
    ThemeController *theme() const { return m_theme.get(); }
    // True on the desktop.
    bool isDesktop() const { return m_isDesktop; }
    // Hands a link to the system; true when it opened. Core has no Gui: the entry installs
    // QDesktopServices::openUrl (tests their own); unset, nothing opens.
    bool openLink(const QUrl &link) const { return m_openLink && m_openLink(link); }
    // Where position readings come from and how the disclosure is asked.
    const LocationHooks &location() const { return m_location; }
    // Where report photos come from (a widget is only an opaque pointer here: core has no
    // Widgets); unset, the system's open-file dialog (screens' ImagePicker::pick).
    const PickImages &pickImages() const { return m_pickImages; }
    // The page an opened notification (its link data) leads to: the screen of its kind, else
    // the notification list. The entry installs the screens' one; unset, nothing opens.
    const NotificationPage &notificationPage() const { return m_notificationPage; }
    // Not owned (single instances of the process, or a test's fakes); never null.
    ActivityTracking *tracker() const { return m_tracker; }
    DesktopWindow *desktop() const { return m_desktop; }
    OfficeNetworkProbe *officeNetwork() const { return m_officeNetwork; }

    // The screens a notification can open, by link kind: a registry each screen adds its own
    // kinds to while it exists (NotificationLinks; core holds no widget code). A kind without
    // an entry leads nowhere.
    void registerNotificationScreen(const QString &type, NotificationScreen open);
    // A copy: a factory may register kinds of its own while it runs. Empty when none.
    NotificationScreen notificationScreen(const QString &type) const;

private:
    friend class ContextSetup;

    std::unique_ptr<ThemeController> m_theme;
    bool m_isDesktop = false;
    LinkOpener m_openLink;
    LocationHooks m_location;
    PickImages m_pickImages;
    std::map<QString, NotificationScreen> m_notificationScreens;
    NotificationPage m_notificationPage;
    ActivityTracking m_noTracker;
    DesktopWindow m_noDesktop;
    OfficeNetworkProbe m_noNetwork;
    ActivityTracking *m_tracker = &m_noTracker;
    DesktopWindow *m_desktop = &m_noDesktop;
    OfficeNetworkProbe *m_officeNetwork = &m_noNetwork;
};
