#include "platform/input.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// Reading the idle time is a round trip; the server's and our millisecond clocks each round
// down, so two readings of one input event may disagree by this much besides the trip.
constexpr std::int64_t tickSlackMs = 10;

// Xlib's process-wide I/O error handler exits itself; ours lets the connections of input
// sources through (their exit handler then marks them lost) and hands any other connection
// to the handler that was there before, so the rest of the process sees no change.
std::vector<Display *> &sourceDisplays()
{
    static std::vector<Display *> displays;
    return displays;
}

XIOErrorHandler previousIoHandler = nullptr;

int ioError(Display *display)
{
    const auto &ours = sourceDisplays();
    if (std::find(ours.begin(), ours.end(), display) != ours.end())
        return 0;
    return previousIoHandler ? previousIoHandler(display) : 0;
}

void watchConnection(Display *display)
{
    static bool installed = false;
    if (!installed) {
        previousIoHandler = XSetIOErrorHandler(&ioError);
        installed = true;
    }
    sourceDisplays().push_back(display);
}

void unwatchConnection(Display *display)
{
    auto &ours = sourceDisplays();
    ours.erase(std::remove(ours.begin(), ours.end(), display), ours.end());
}

std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct InputSource::Impl {
    Display *display = nullptr;
    bool lost = false; // the connection broke; Xlib must not be asked again
    bool screenSaver = false;
    XScreenSaverInfo *info = nullptr;
    int screen = 0;

    // The last input event, as the interval of our clock it must lie in, and the tick
    // reported for it.
    bool haveTick = false;
    std::int64_t tickLow = 0;
    std::int64_t tickHigh = 0;
    std::uint32_t tick = 0;

    // Xlib ends the process when a connection breaks unless this handler returns (see
    // ioError); a display server that goes away (an Xwayland restarted under a Wayland
    // session) then only turns the readings off.
    static void connectionLost(Display *, void *self) { static_cast<Impl *>(self)->lost = true; }

    bool usable() const { return display != nullptr && !lost; }

    // Nothing is selected on this connection, but a few events reach every client
    // (MappingNotify); drop them so the queue does not grow.
    void dropEvents()
    {
        XEvent event;
        while (usable() && QLength(display) > 0)
            XNextEvent(display, &event);
    }
};

InputSource::InputSource() : d(std::make_unique<Impl>())
{
    d->display = XOpenDisplay(nullptr);
    if (!d->display)
        return;
    watchConnection(d->display);
    XSetIOErrorExitHandler(d->display, &Impl::connectionLost, d.get());
    d->screen = DefaultScreen(d->display);
    int eventBase = 0, errorBase = 0;
    if (XScreenSaverQueryExtension(d->display, &eventBase, &errorBase) && d->usable()) {
        d->info = XScreenSaverAllocInfo();
        d->screenSaver = d->info != nullptr;
    }
}

InputSource::~InputSource()
{
    if (d->info)
        XFree(d->info);
    if (d->display) {
        // Closing a broken connection only frees it: Xlib sends nothing once it is marked.
        XCloseDisplay(d->display);
        unwatchConnection(d->display);
    }
}

bool InputSource::available() const { return d->usable(); }

PointerReading InputSource::pointer()
{
    PointerReading reading;
    if (!d->usable())
        return reading;
    const int screens = ScreenCount(d->display);
    for (int k = 0; k < screens && d->usable(); ++k) {
        const int screen = (d->screen + k) % screens;
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned mask = 0;
        // False means the pointer is on another screen's root: try the next one.
        const Bool same = XQueryPointer(d->display, RootWindow(d->display, screen), &root, &child, &rootX,
                                        &rootY, &winX, &winY, &mask);
        if (!same || !d->usable())
            continue;
        d->screen = screen;
        reading.ok = true;
        reading.x = rootX;
        reading.y = rootY;
        if (mask & Button1Mask)
            reading.buttons |= LeftButton;
        if (mask & Button3Mask)
            reading.buttons |= RightButton;
        if (mask & Button2Mask)
            reading.buttons |= MiddleButton;
        break;
    }
    d->dropEvents();
    return reading;
}

IdleReading InputSource::idle()
{
    IdleReading reading;
    if (!d->usable() || !d->screenSaver)
        return reading;
    const std::int64_t before = steadyMs();
    const Status status = XScreenSaverQueryInfo(d->display, RootWindow(d->display, d->screen), d->info);
    const std::int64_t after = steadyMs();
    d->dropEvents();
    if (!status || !d->usable())
        return reading;

    // The server gives only "idle for n ms"; turned into a point on our clock it is known to
    // lie between the request's start and its reply, minus n. A later interval that does not
    // meet the known one is a new input event; one that meets it is the same event again.
    const std::int64_t idleMs = static_cast<std::int64_t>(d->info->idle);
    const std::int64_t low = before - idleMs;
    const std::int64_t high = after - idleMs;
    if (!d->haveTick || low > d->tickHigh + tickSlackMs) {
        d->haveTick = true;
        d->tickLow = low;
        d->tickHigh = high;
        d->tick = static_cast<std::uint32_t>(high);
    } else {
        const std::int64_t narrowLow = std::max(d->tickLow, low);
        const std::int64_t narrowHigh = std::min(d->tickHigh, high);
        if (narrowLow <= narrowHigh) {
            d->tickLow = narrowLow;
            d->tickHigh = narrowHigh;
        } else {
            d->tickLow = low;
            d->tickHigh = high;
        }
    }
    reading.ok = true;
    reading.lastInputTick = d->tick;
    reading.idleMs = static_cast<std::uint32_t>(std::min<std::int64_t>(idleMs, UINT32_MAX));
    return reading;
}

} // namespace platform
