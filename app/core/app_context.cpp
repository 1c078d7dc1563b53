#include "core/app_context.h"

#include "core/api.h"
#include "core/preferences.h"
#include "core/secure_store.h"
#include "core/session.h"
#include "core/theme.h"

bool isDesktop = false;

QCoro::Task<> ActivityTracking::start(qint64) { co_return; }
QCoro::Task<> ActivityTracking::stop() { co_return; }
QCoro::Task<> ActivityTracking::sync(bool) { co_return; }

QCoro::Task<> DesktopWindow::show() { co_return; }
QCoro::Task<> DesktopWindow::addStartWithSystemOnce() { co_return; }

QCoro::Task<> OfficeNetworkProbe::start() { co_return; }
QCoro::Task<> OfficeNetworkProbe::refresh(bool) { co_return; }
QString OfficeNetworkProbe::value() const { return QString(); }

AppContext::AppContext(std::unique_ptr<Preferences> prefs_, std::unique_ptr<SecureStore> secureStore_)
    : prefs(std::move(prefs_)),
      secureStore(std::move(secureStore_)),
      api(std::make_unique<Api>(prefs.get())),
      session(std::make_unique<Session>(*api, *prefs, *secureStore)),
      inbox(std::make_unique<Inbox>(*api))
{
}

AppContext::~AppContext() = default;
