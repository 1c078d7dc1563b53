#pragma once
#include "core/app_context.h"
#include "core/theme.h"

#include <memory>
#include <utility>

// The one writer of what the entry installs on the context. Its include root is given to the
// entry, the suites' fixtures and the probes only, so a layer that is handed the context can
// read these but never replace them.
//   ContextSetup(*ctx).setDesktop(true).setTracker(tracker);
class ContextSetup {
public:
    explicit ContextSetup(AppContext &ctx) : m_ctx(ctx) {}

    ContextSetup &setTheme(std::unique_ptr<ThemeController> theme)
    {
        m_ctx.m_theme = std::move(theme);
        return *this;
    }
    ContextSetup &setDesktop(bool isDesktop)
    {
        m_ctx.m_isDesktop = isDesktop;
        return *this;
    }
    ContextSetup &setOpenLink(AppContext::LinkOpener open)
    {
        m_ctx.m_openLink = std::move(open);
        return *this;
    }
    ContextSetup &setLocationSources(std::function<std::unique_ptr<PositionSource>()> sources)
    {
        m_ctx.m_location.sources = std::move(sources);
        return *this;
    }
    ContextSetup &setLocationPrompt(std::function<QCoro::Task<bool>()> prompt)
    {
        m_ctx.m_location.prompt = std::move(prompt);
        return *this;
    }
    ContextSetup &setPickImages(AppContext::PickImages pick)
    {
        m_ctx.m_pickImages = std::move(pick);
        return *this;
    }
    ContextSetup &setNotificationPage(AppContext::NotificationPage page)
    {
        m_ctx.m_notificationPage = std::move(page);
        return *this;
    }
    // Null puts back the do-nothing service.
    ContextSetup &setTracker(ActivityTracking *tracker)
    {
        m_ctx.m_tracker = tracker ? tracker : &m_ctx.m_noTracker;
        return *this;
    }
    ContextSetup &setDesktopWindow(DesktopWindow *desktop)
    {
        m_ctx.m_desktop = desktop ? desktop : &m_ctx.m_noDesktop;
        return *this;
    }
    ContextSetup &setOfficeNetwork(OfficeNetworkProbe *network)
    {
        m_ctx.m_officeNetwork = network ? network : &m_ctx.m_noNetwork;
        return *this;
    }

private:
    AppContext &m_ctx;
};
