#include "screens/admin/admin_shell.h"

#include "widgets/text.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

AdminShell::AdminShell(AppContext &, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Text::label(QStringLiteral("AdminShell"), Text::style(ThemeX::t().bodyMedium).noWrap()), 0, Qt::AlignCenter);
}
