#include "widgets/periodic_reload.h"

#include "core/tasks.h"
#include "widgets/loader.h"

#include <QTimer>
#include <exception>

PeriodicReload::PeriodicReload(Loader *loader, std::chrono::milliseconds interval, QString what, QObject *parent)
    : QObject(parent), m_loader(loader), m_timer(new QTimer(this)), m_what(std::move(what))
{
    m_timer->setInterval(interval);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &PeriodicReload::tick);
}

void PeriodicReload::setInterval(std::chrono::milliseconds interval) { m_timer->setInterval(interval); }

void PeriodicReload::start()
{
    if (m_started)
        return;
    m_started = true;
    m_timer->start();
}

void PeriodicReload::tick()
{
    if (!m_loader)
        return;
    // A load on its way (the loader's own first, queued when it was made, or a refresh the
    // user asked for) counts as this interval's: a second would make its answer stale.
    if ((m_due && !m_due()) || m_loader->state().loading || m_loader->isLoading()) {
        m_timer->start();
        return;
    }
    startDetached(reloadThenWait(), m_what);
}

QCoro::Task<> PeriodicReload::reloadThenWait()
{
    const auto self = watch(this);
    std::exception_ptr error;
    try {
        co_await m_loader->reload();
    } catch (...) {
        error = std::current_exception();
    }
    if (alive(self))
        m_timer->start();
    if (error)
        std::rethrow_exception(error);
}
