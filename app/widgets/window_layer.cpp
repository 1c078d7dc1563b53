/*
 * Picks the widget that a window-wide overlay covers and opens the panel over it. open repeats the
 * choice made in host because Overlay::open also takes the navigator itself, null when none holds
 * the context.
 */
#include "widgets/window_layer.h"

#include "widgets/navigator.h"

#include <QWidget>

namespace WindowLayer {

QWidget *host(QWidget *context)
{
    Navigator *nav = Navigator::outermost(context);
    // With no navigator found, context is dereferenced, so it must not be null.
    return nav ? static_cast<QWidget *>(nav) : context->window();
}

Overlay *open(QWidget *context, QWidget *panel, Overlay::Layout layout)
{
    Navigator *nav = Navigator::outermost(context);
    QWidget *over = nav ? static_cast<QWidget *>(nav) : context->window();
    return Overlay::open(over, nav, panel, std::move(layout));
}

Overlay::Layout fullWindow()
{
    Overlay::Layout layout;
    layout.placement = Overlay::Placement::Centred;
    layout.maxWidth = QWIDGETSIZE_MAX;
    layout.insetH = 0;
    layout.insetV = 0;
    layout.maxHeightFactor = 1;
    // As tall as anything: the host's own height is the limit.
    layout.naturalHeight = [](int) { return QWIDGETSIZE_MAX; };
    return layout;
}

} // namespace WindowLayer
