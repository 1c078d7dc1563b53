#pragma once
// Shared by the today cards' suites: a signed-in employee against the test server, the today
// screen on a root navigator with its message bar, fakes of the office-network probe and the
// activity tracker, and helpers to reach overlays and requests.
#include "core/app_context.h"
#include "context_setup.h"
#include "core/clock.h"
#include "widgets/theme.h"
#include "screens/employee/today_screen.h"
#include "support/drain.h"
#include "support/fake_tracker.h"
#include "support/screen_fixture.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

inline const QDateTime kCardsNow = QDateTime(QDate(2024, 5, 1), QTime(4, 30), Qt::UTC); // 10:00 in India

class FakeOfficeNetwork : public OfficeNetworkProbe {
public:
    QCoro::Task<> refresh(bool force) override
    {
        (force ? forced : unforced) += 1;
        co_return;
    }
    int forced = 0;
    int unforced = 0;
};

struct CardsEnv {
    FakeOfficeNetwork network;
    FakeTracker tracker;
    std::unique_ptr<ScreenFixture> env = std::make_unique<ScreenFixture>(ScreenFixture::Options{
        .now = kCardsNow, .user = {{"id", 7}, {"name", "Asha Rao"}, {"role", "employee"}}, .navigator = false});
    ManualClock &clock = *env->clock;
    Navigator *nav = nullptr;
    QPointer<TodayScreen> screen;

    CardsEnv()
    {
        ContextSetup(*env->ctx).setOfficeNetwork(&network).setTracker(&tracker);
    }

    ~CardsEnv()
    {
        delete nav;
        env.reset();
    }

    TestServer &server() { return env->server; }

    // The screen with `day` loaded, in a window of the given size.
    void open(const JsonValue &day, QSize size = {1280, 820})
    {
        server().on("GET", "/today", TestReply::ok(day));
        nav = new Navigator;
        MessageHost::install(nav);
        MessageHost::find(nav)->setDisplayTime(60s);
        screen = new TodayScreen(*env->ctx, TodayScreen::Timings{50ms, 3600s, 40ms});
        nav->push(screen);
        nav->resize(size);
        nav->show();
        QTRY_VERIFY(screen->today() != nullptr);
        server().clearRequests();
        network.forced = network.unforced = 0;
        tracker.syncs = 0;
    }

    template <class Card> Card *card(TodaySlot slot) const { return qobject_cast<Card *>(screen->card(slot)); }

    QString message() const { return MessageHost::find(nav)->text(); }
    bool messageIsError() const { return MessageHost::find(nav)->isError(); }
    qsizetype count(const QByteArray &method, const QByteArray &path) const { return env->count(method, path); }

    // The body of the last request to `method` `path`; null when none came.
    JsonValue body(const QByteArray &method, const QByteArray &path) const
    {
        const QList<HttpRequest> &all = env->server.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->method == method && it->path == path)
                return parsed(it->body);
        }
        return nullptr;
    }

    // The newest overlay still open, or null.
    Overlay *overlay() const
    {
        Overlay *found = nullptr;
        for (Overlay *o : nav->findChildren<Overlay *>()) {
            if (!o->isClosed())
                found = o;
        }
        return found;
    }
    template <class W> W *inOverlay(const QString &name) const
    {
        Overlay *o = overlay();
        return o ? o->findChild<W *>(name) : nullptr;
    }
    bool click(const QString &buttonName) const
    {
        auto *b = inOverlay<QAbstractButton>(buttonName);
        if (!b)
            return false;
        b->click();
        return true;
    }
};
