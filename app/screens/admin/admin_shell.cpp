#include "screens/admin/admin_shell.h"

#include <QLabel>
#include <QVBoxLayout>

AdminShell::AdminShell(AppContext &, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("AdminShell")), 0, Qt::AlignCenter);
}
