#include "screens/employee/employee_shell.h"

#include <QLabel>
#include <QVBoxLayout>

EmployeeShell::EmployeeShell(AppContext &, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("EmployeeShell")), 0, Qt::AlignCenter);
}
