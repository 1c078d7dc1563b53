/*
 * Lays out one BarButton per item in equal shares of the width and keeps ids and buttons in two
 * lists filled together, so an index found in m_ids fits m_buttons. A click leaves as
 * selected(id); the checked destination is set through setSelectedIndex.
 */
#include "widgets/shell_bottom_bar.h"

#include "widgets/adaptive_shell.h"
#include "widgets/shell_buttons.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QPainter>

ShellBottomBar::ShellBottomBar(const QList<const ShellItem *> &items, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // The 1 at the top keeps the buttons off the border line that paintEvent draws.
    row->setContentsMargins(8, 1, 8, 4);
    row->setSpacing(0);
    for (const ShellItem *item : items) {
        auto *button = new BarButton(*item, this);
        const QString id = item->id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { emit selected(id); });
        row->addWidget(button, 1);
        m_ids.append(id);
        m_buttons.append(button);
    }
}

// An index outside the list, such as -1, unchecks every button.
void ShellBottomBar::setSelectedIndex(int index)
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == index);
    update();
}

void ShellBottomBar::setBadge(const QString &id, int badge)
{
    if (BarButton *b = button(id))
        b->setBadge(badge);
}

BarButton *ShellBottomBar::button(const QString &id) const
{
    const qsizetype index = m_ids.indexOf(id);
    return index < 0 ? nullptr : m_buttons.at(index);
}

void ShellBottomBar::paintEvent(QPaintEvent *)
{
    const AppColors &c = ThemeX::c();
    QPainter p(this);
    p.fillRect(rect(), c.surface);
    p.fillRect(QRect(0, 0, width(), 1), c.border);
}
