#include "core/connection_use.h"

#include "core/api.h"
#include "core/tasks.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <vector>

namespace {

// Lives with the Api's client: the waiters in their order, and the check that lets the next
// one go once nothing is in flight.
class Turns : public QObject {
public:
    explicit Turns(QNetworkAccessManager *client) : QObject(client), m_client(client)
    {
        setObjectName(QStringLiteral("qv_background_turns"));
        // Made at the first wait, perhaps just after a reply this did not see end.
        m_lastEnd.start();
        connect(client, &QNetworkAccessManager::finished, this, [this] {
            m_lastEnd.start();
            schedule();
        });
    }

    static Turns &of(Api &api)
    {
        QNetworkAccessManager *client = api.client();
        auto *turns = client->findChild<Turns *>(QStringLiteral("qv_background_turns"), Qt::FindDirectChildrenOnly);
        return turns ? *turns : *new Turns(client);
    }

    void add(QTimer *waiter)
    {
        m_waiters.emplace_back(waiter);
        schedule();
    }
    // The waiter's turn came (or its limit): the next one is looked at once the event loop is
    // back, after what the waiter sent on resuming.
    void remove(QTimer *waiter)
    {
        std::erase(m_waiters, QPointer<QTimer>(waiter));
        schedule();
    }

private:
    bool inFlight() const
    {
        const auto replies = m_client->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
        return std::any_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isRunning(); });
    }

    // How long the connection must have been idle: a screen built after a reply (the first
    // screen after /me) sends its own requests within this, so they go before the background.
    static constexpr qint64 kQuietMs = 250;

    void schedule(qint64 delayMs = 0)
    {
        if (m_scheduled || m_waiters.empty())
            return;
        m_scheduled = true;
        QTimer::singleShot(std::chrono::milliseconds(delayMs), this, &Turns::grant);
    }

    void grant()
    {
        m_scheduled = false;
        std::erase_if(m_waiters, [](const QPointer<QTimer> &w) { return w.isNull(); });
        if (m_waiters.empty() || inFlight())
            return;
        if (m_lastEnd.isValid() && m_lastEnd.elapsed() < kQuietMs) {
            schedule(kQuietMs - m_lastEnd.elapsed());
            return;
        }
        // The next grant waits for this waiter to resume (remove), so it finds its request in
        // flight.
        const QPointer<QTimer> next = m_waiters.front();
        m_waiters.erase(m_waiters.begin());
        next->start(0);
    }

    QNetworkAccessManager *m_client;
    std::vector<QPointer<QTimer>> m_waiters;
    QElapsedTimer m_lastEnd;
    bool m_scheduled = false;
};

} // namespace

void preconnect(Api &api)
{
    // From now on the turns see every reply end.
    Turns::of(api);
    const QUrl url(api.base());
    QNetworkAccessManager *client = api.client();
    const auto before = client->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    if (url.scheme() == QLatin1String("https"))
        client->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    else if (url.scheme() == QLatin1String("http"))
        client->connectToHost(url.host(), quint16(url.port(80)));
    // Qt makes the connection through a reply of its own, which nobody else would delete.
    for (QNetworkReply *reply : client->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
        if (!before.contains(reply))
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
}

QCoro::Task<> backgroundTurn(Api &api, std::chrono::milliseconds limit)
{
    const auto turns = watch(&Turns::of(api));
    // The waiter's own timer: it fires at the limit, or at once when its turn comes.
    QTimer waiter;
    waiter.setSingleShot(true);
    waiter.start(limit);
    turns->add(&waiter);
    co_await waiter;
    if (!alive(turns))
        co_return;
    turns->remove(&waiter);
}
