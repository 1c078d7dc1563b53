#include "screens/admin/attendance_log_screen.h"

#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

QCoro::Task<bool> editDay(QWidget *, AppContext &, JsonValue) { co_return false; }

AttendanceLogScreen::AttendanceLogScreen(AppContext &ctx, QString filter, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_filter(std::move(filter))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unavailablePage(0xF0C5, QStringLiteral("Attendance log")));
}
