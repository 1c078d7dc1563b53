#include "widgets/unavailable_page.h"

#include "widgets/loader.h"

QWidget *unavailablePage(char32_t icon, const QString &title)
{
    return new EmptyState(icon, title, QString::fromLatin1(kUnavailableMessage));
}
