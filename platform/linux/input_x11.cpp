#include "platform/input.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h> // xcb_poll_for_reply, xcb_wait_for_reply: one taker for both replies

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The server gives only "idle for n ms", answered some time after the query was sent; taken
// from the moment of sending, it places the input event that much too early. Readings of one
// event therefore differ by how late the server answered each (and by the two clocks'
// rounding); one that places it later than the latest before by more than this is a new
// event. Two events closer than this across a sample look like one.
constexpr std::int64_t tickSlackMs = 50;

std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A reply libxcb allocated, freed with it.
template <typename T>
struct Reply {
    T *data = nullptr;
    Reply() = default;
    explicit Reply(void *p) : data(static_cast<T *>(p)) {}
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    ~Reply() { std::free(data); }
    explicit operator bool() const { return data != nullptr; }
    T *operator->() const { return data; }
};

} // namespace

struct InputSource::Impl {
    xcb_connection_t *connection = nullptr;
    bool screenSaver = false;
    std::vector<xcb_window_t> roots;
    std::size_t screen = 0; // the root the pointer was last on

    // Queries sent and not yet answered.
    std::optional<unsigned> pointerAsked;
    std::optional<unsigned> idleAsked;
    std::int64_t idleAskedAt = 0;

    // The last input event: the earliest our clock can place it, and the tick reported for it.
    bool haveTick = false;
    std::int64_t tickLow = 0;
    std::uint32_t tick = 0;

    // A broken connection (a display server that went away) only turns the readings off.
    bool usable() const { return connection != nullptr && !xcb_connection_has_error(connection); }

    void askPointer()
    {
        pointerAsked = xcb_query_pointer(connection, roots[screen]).sequence;
    }

    void askIdle()
    {
        idleAskedAt = steadyMs();
        idleAsked = xcb_screensaver_query_info(connection, roots[screen]).sequence;
    }

    // The reply to a query sent earlier: taken from the socket without sleeping when it is
    // there already, as it is one poll after it was sent. Polling for it reads what the socket
    // holds without asking the kernel first whether it holds anything (a waiting take's poll
    // call); only a reply not yet there is waited for.
    void *take(std::optional<unsigned> &asked)
    {
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (!xcb_poll_for_reply(connection, *asked, &reply, &error))
            reply = xcb_wait_for_reply(connection, *asked, &error);
        asked.reset();
        std::free(error);
        return reply;
    }

    void forget(std::optional<unsigned> &asked)
    {
        if (asked && usable())
            xcb_discard_reply(connection, *asked);
        asked.reset();
    }

    // Nothing is selected on this connection, but a few events reach every client
    // (MappingNotify); drop them so the queue does not grow.
    void dropEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_queued_event(connection))
            std::free(event);
    }
};

InputSource::InputSource() : d(std::make_unique<Impl>())
{
    int preferred = 0;
    d->connection = xcb_connect(nullptr, &preferred);
    if (!d->usable())
        return;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection)); it.rem;
         xcb_screen_next(&it))
        d->roots.push_back(it.data->root);
    if (d->roots.empty()) {
        xcb_disconnect(d->connection);
        d->connection = nullptr;
        return;
    }
    d->screen = preferred >= 0 && std::size_t(preferred) < d->roots.size() ? std::size_t(preferred) : 0;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(d->connection, &xcb_screensaver_id);
    d->screenSaver = extension && extension->present;
}

InputSource::~InputSource()
{
    // Also frees a connection in error; nothing is sent on one.
    if (d->connection)
        xcb_disconnect(d->connection);
}

bool InputSource::available() const { return d->usable(); }

void InputSource::request()
{
    if (!d->usable())
        return;
    d->forget(d->pointerAsked);
    d->forget(d->idleAsked);
    d->askPointer();
    if (d->screenSaver)
        d->askIdle();
    xcb_flush(d->connection);
}

PointerReading InputSource::pointer()
{
    PointerReading reading;
    if (!d->usable())
        return reading;
    if (!d->pointerAsked)
        d->askPointer();
    const Reply<xcb_query_pointer_reply_t> reply(d->take(d->pointerAsked));
    d->dropEvents();
    if (!reply)
        return reading;
    // The root the pointer is on; its coordinates are that root's, also when it is not the
    // root asked about (same_screen false), and the next query asks about it.
    const auto on = std::find(d->roots.begin(), d->roots.end(), reply->root);
    if (on != d->roots.end())
        d->screen = std::size_t(on - d->roots.begin());
    reading.ok = true;
    reading.x = reply->root_x;
    reading.y = reply->root_y;
    if (reply->mask & XCB_BUTTON_MASK_1)
        reading.buttons |= LeftButton;
    if (reply->mask & XCB_BUTTON_MASK_3)
        reading.buttons |= RightButton;
    if (reply->mask & XCB_BUTTON_MASK_2)
        reading.buttons |= MiddleButton;
    return reading;
}

IdleReading InputSource::idle()
{
    IdleReading reading;
    if (!d->usable() || !d->screenSaver)
        return reading;
    if (!d->idleAsked)
        d->askIdle();
    const std::int64_t asked = d->idleAskedAt;
    const Reply<xcb_screensaver_query_info_reply_t> reply(d->take(d->idleAsked));
    d->dropEvents();
    if (!reply)
        return reading;

    // The event lies `idle` before the server's answer, which came after the query was sent:
    // sent minus idle is the earliest it can be. The tick stays with the event while later
    // readings of it move that bound up.
    const std::int64_t idleMs = static_cast<std::int64_t>(reply->ms_since_user_input);
    const std::int64_t low = asked - idleMs;
    if (!d->haveTick || low > d->tickLow + tickSlackMs) {
        d->haveTick = true;
        d->tickLow = low;
        d->tick = static_cast<std::uint32_t>(low);
    } else {
        d->tickLow = std::max(d->tickLow, low);
    }
    reading.ok = true;
    reading.lastInputTick = d->tick;
    reading.idleMs = static_cast<std::uint32_t>(std::min<std::int64_t>(idleMs, UINT32_MAX));
    return reading;
}

} // namespace platform
