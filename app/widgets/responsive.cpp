/*
 * Measures the whole window around a widget, so nested widgets get the same answer.
 */
#include "widgets/responsive.h"

#include <QWidget>

namespace ResponsiveContext {

int windowWidth(const QWidget *context)
{
    return context ? context->window()->width() : 0;
}

bool isLargeScreen(const QWidget *context)
{
    return windowWidth(context) >= kLargeScreenWidth;
}

} // namespace ResponsiveContext
