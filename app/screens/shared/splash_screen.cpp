#include "screens/shared/splash_screen.h"

#include <QLabel>
#include <QVBoxLayout>

SplashScreen::SplashScreen(AppContext &, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("SplashScreen")), 0, Qt::AlignCenter);
}
