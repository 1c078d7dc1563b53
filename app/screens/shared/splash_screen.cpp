/*
 * Centres one fixed-size mark in a margin-free layout on a self-filled background; the mark
 * belongs to the page as its child.
 */
#include "screens/shared/splash_screen.h"

#include "screens/shared/brand_mark.h"

#include <QVBoxLayout>

SplashScreen::SplashScreen(AppContext &, QWidget *parent) : QWidget(parent), m_mark(new BrandMark(kMarkSize, this))
{
    setObjectName(QStringLiteral("qv_splash"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mark, 0, Qt::AlignCenter);
}
