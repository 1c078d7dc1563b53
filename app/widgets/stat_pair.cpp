/*
 * Reparents the two given widgets to itself, so Qt deletes them with it, and stacks them in the
 * asked order, `gap` apart.
 */
#include "widgets/stat_pair.h"

#include <QVBoxLayout>

StatPair::StatPair(QWidget *label, QWidget *value, Order order, int gap, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    label->setParent(this);
    value->setParent(this);
    column->addWidget(order == labelFirst ? label : value);
    column->addWidget(order == labelFirst ? value : label);
}
