#pragma once
#include "widgets/overlay.h"

class Navigator;
class QWidget;

// Where the kit's window-wide layers go: over the outermost navigator holding `context` (the
// window's own stack, so that popToFirst() and pop() close them), else over its window.
namespace WindowLayer {

QWidget *host(QWidget *context);

// Opens `panel` as an overlay over the whole window, above every sheet and dialog already
// open there; `layout` places it as for any overlay.
Overlay *open(QWidget *context, QWidget *panel, Overlay::Layout layout);

// A layout whose panel covers the whole host.
Overlay::Layout fullWindow();

} // namespace WindowLayer
