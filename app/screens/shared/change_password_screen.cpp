#include "screens/shared/change_password_screen.h"

#include <QLabel>
#include <QVBoxLayout>

ChangePasswordScreen::ChangePasswordScreen(AppContext &, bool forced, QWidget *parent)
    : QWidget(parent), m_forced(forced)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ChangePasswordScreen")), 0, Qt::AlignCenter);
}
