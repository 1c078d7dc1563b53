#pragma once
// What a screen's suite has before each case: the light look, a manual clock when the suite
// names a moment, a session against the test server (signed in when a user is given) with
// the unread count answered, and a navigator with its message bar at the wide size, not yet
// shown. Ending it tears down in the order that leaves nothing behind for the next case: the
// pages, then the session, then the clock.
#include "core/clock.h"
#include "support/drain.h"
#include "support/session_fixture.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QDateTime>
#include <chrono>
#include <memory>
#include <optional>

// The look and the clock, set before the session is made and put back after it has gone.
struct ScreenFixtureClock {
    std::unique_ptr<ManualClock> clock;

    explicit ScreenFixtureClock(const std::optional<QDateTime> &now)
    {
        applyTheme(Brightness::light);
        if (now) {
            clock = std::make_unique<ManualClock>(*now);
            Clock::setInstance(clock.get());
        }
    }
    ~ScreenFixtureClock()
    {
        drainDeferredWork();
        if (clock)
            Clock::setInstance(nullptr);
        applyTheme(Brightness::light);
    }
    ScreenFixtureClock(const ScreenFixtureClock &) = delete;
    ScreenFixtureClock &operator=(const ScreenFixtureClock &) = delete;
};

struct ScreenFixtureOptions {
    std::optional<QDateTime> now{};                        // none: the system's clock
    JsonValue user = nullptr;                              // null: signed out
    std::optional<std::chrono::milliseconds> messageTime{}; // how long a message stays up
    bool navigator = true;                                 // false: the suite makes its own window
};

struct ScreenFixture : ScreenFixtureClock, SessionEnv {
    using Options = ScreenFixtureOptions;

    Navigator *nav = nullptr;

    explicit ScreenFixture(const Options &options = {}) : ScreenFixtureClock(options.now)
    {
        server.on("GET", "/notifications/unread-count", TestReply::ok({{"unread", 0}}));
        if (!options.user.is_null())
            signIn(options.user);
        if (options.navigator) {
            nav = new Navigator;
            MessageHost *host = MessageHost::install(nav);
            if (options.messageTime)
                host->setDisplayTime(*options.messageTime);
            nav->resize(1280, 820);
        }
    }
    ~ScreenFixture() { closeNavigator(); }

    // The navigator and its pages go, and what they left behind runs out; for a suite that
    // must end its fakes' held calls after the pages and before the session.
    void closeNavigator()
    {
        delete nav;
        nav = nullptr;
        drainDeferredWork();
    }

    QString message() const { return MessageHost::find(nav)->text(); }
};
