/*
 * Drops a finished action's message when its screen has gone, testing the QPointer for null before
 * isMounted() sees it.
 */
#include "widgets/guard.h"

#include "widgets/messages.h"
#include "widgets/navigator.h"

namespace GuardDetail {

bool mounted(const QPointer<QWidget> &context) { return context && isMounted(context); }

void report(const QPointer<QWidget> &context, const QString &text, bool error)
{
    if (mounted(context))
        showMessage(context, text, error);
}

} // namespace GuardDetail
