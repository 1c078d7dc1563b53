#include "core/app_context.h"

#include "core/api.h"
#include "core/live_location.h"
#include "core/preferences.h"
#include "core/push.h"
#include "core/secure_store.h"
#include "core/services/services.h"
#include "core/session.h"
#include "core/tasks.h"
#include "core/theme.h"

#include <QDebug>

void PendingWork::add(QObject *owner, Flush flush)
{
    const quint64 id = m_nextId++;
    m_entries.push_back({id, owner, std::move(flush)});
    connect(owner, &QObject::destroyed, this, [this, id] {
        std::erase_if(m_entries, [id](const Entry &e) { return e.id == id; });
    });
}

QCoro::Task<> PendingWork::flushAll()
{
    // An entry added meanwhile waits for the next call; one whose owner went is skipped.
    const std::vector<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        if (!entry.owner)
            continue;
        try {
            QCoro::Task<> task = entry.flush();
            co_await std::move(task);
        } catch (...) {
            qDebug().noquote() << QStringLiteral("Pending work: ") + currentExceptionText();
        }
    }
}

QCoro::Task<> ActivityTracking::start(qint64) { co_return; }
QCoro::Task<> ActivityTracking::stop() { co_return; }
QCoro::Task<> ActivityTracking::sync(bool) { co_return; }

QCoro::Task<> DesktopWindow::show() { co_return; }
QCoro::Task<> DesktopWindow::addStartWithSystemOnce() { co_return; }
QCoro::Task<bool> DesktopWindow::startsWithWindows() { co_return false; }
QCoro::Task<> DesktopWindow::setStartWithWindows(bool) { co_return; }

QCoro::Task<> OfficeNetworkProbe::start() { co_return; }
QCoro::Task<> OfficeNetworkProbe::refresh(bool) { co_return; }
QString OfficeNetworkProbe::value() const { return QString(); }

AppContext::AppContext(std::unique_ptr<Preferences> prefs_, std::unique_ptr<SecureStore> secureStore_)
    : prefs(std::move(prefs_)),
      secureStore(std::move(secureStore_)),
      api(std::make_unique<Api>(prefs.get())),
      session(std::make_unique<Session>(*api, *prefs, *secureStore)),
      inbox(std::make_unique<Inbox>(*api)),
      push(std::make_unique<Push>()),
      liveLocation(std::make_unique<LiveLocation>()),
      services(std::make_unique<Services>(*api))
{
}

AppContext::~AppContext() = default;

void AppContext::registerNotificationScreen(const QString &type, NotificationScreen open)
{
    m_notificationScreens[type] = std::move(open);
}

AppContext::NotificationScreen AppContext::notificationScreen(const QString &type) const
{
    const auto it = m_notificationScreens.find(type);
    return it != m_notificationScreens.end() ? it->second : NotificationScreen();
}
