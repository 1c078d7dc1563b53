#include "screens/admin/extra_work_screen.h"

#include "widgets/page_header.h"

#include <QVBoxLayout>

ExtraWorkScreen::ExtraWorkScreen(AppContext &ctx, std::optional<QString> date, QWidget *parent) : QWidget(parent), m_ctx(ctx), m_date(std::move(date))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Page(QStringLiteral("Extra time / WFH"), this));
}
