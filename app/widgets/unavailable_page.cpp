/*
 * Builds a placeholder page without giving it a parent, so the caller must place it.
 */
#include "widgets/unavailable_page.h"

#include "widgets/loader.h"
#include "widgets/page_header.h"

QWidget *unavailablePage(char32_t icon, const QString &title)
{
    auto *page = new Page(title);
    page->setBody(new EmptyState(icon, title, QString::fromLatin1(kUnavailableMessage)));
    return page;
}
