#pragma once
#include <QWidget>

// A figure and what it counts, one in a column over the other `gap` apart, as one equal share
// of a row of such pairs. The caller makes both texts in the look of its surface (a card, the
// hero's ink), so the pair only fixes the arrangement.
//   row->addWidget(new StatPair(new TextLabel(label, labelLook), new TextLabel(value, valueLook)), 1);
class StatPair : public QWidget {
    Q_OBJECT
public:
    enum Order { labelFirst, valueFirst };
    StatPair(QWidget *label, QWidget *value, Order order = labelFirst, int gap = 2, QWidget *parent = nullptr);
    QWidget *label() const { return m_label; }
    QWidget *value() const { return m_value; }

private:
    QWidget *m_label;
    QWidget *m_value;
};
