#include "widgets/guard.h"

#include "widgets/messages.h"
#include "widgets/navigator.h"

namespace GuardDetail {

void report(const QPointer<QWidget> &context, const QString &text, bool error)
{
    if (context && isMounted(context))
        showMessage(context, text, error);
}

} // namespace GuardDetail
