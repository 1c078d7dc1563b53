#pragma once

class QWidget;

// The width breakpoint that dialogs, sheets and screens share.
namespace ResponsiveContext {

inline constexpr int kLargeScreenWidth = 720;

// The width of the window holding `context`, in logical pixels; 0 without a context.
int windowWidth(const QWidget *context);
// At least 720 wide (720 itself counts as large).
bool isLargeScreen(const QWidget *context);

} // namespace ResponsiveContext
