#include "screens/admin/export_sheet.h"

#include "widgets/messages.h"
#include "widgets/unavailable_page.h"

QCoro::Task<> downloadEmployeesCsv(QWidget *context, AppContext &, std::optional<qint64>, QString)
{
    showMessage(context, QString::fromLatin1(kUnavailableMessage));
    co_return;
}
