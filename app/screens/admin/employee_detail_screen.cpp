#include "screens/admin/employee_detail_screen.h"

#include "widgets/icons.h"
#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

EmployeeDetailScreen::EmployeeDetailScreen(AppContext &ctx, qint64 userId, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_userId(userId)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unavailablePage(Icons::person, QStringLiteral("Employee")));
}
