#pragma once
#include <QString>

class QWidget;

// The text of pages that later versions fill in.
inline constexpr const char *kUnavailableMessage = "This page is not available in this version yet.";

// A page that says it is not available yet: a Page headed by the page's label over an
// EmptyState with the page's icon, the label as its title and kUnavailableMessage. Shells build a page with this until its screen
// exists, so the screen replaces it in one line.
QWidget *unavailablePage(char32_t icon, const QString &title);
