#include "screens/shared/notifications_screen.h"

#include "core/icons.h"
#include "widgets/navigator.h"
#include "widgets/unavailable_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

NotificationsScreen::NotificationsScreen(AppContext &, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 0);
    m_back = new QPushButton(Icons::glyph(Icons::arrowBack), this);
    m_back->setProperty("kind", QStringLiteral("icon"));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->hide();
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    bar->addWidget(m_back);
    bar->addStretch(1);
    column->addLayout(bar);
    column->addWidget(unavailablePage(Icons::notifications, QStringLiteral("Notifications")), 1);
}

void NotificationsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The way back only where there is a page to go back to.
    const Navigator *nav = Navigator::of(this);
    m_back->setVisible(nav && nav->firstPage() != this);
}
