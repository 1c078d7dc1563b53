#pragma once
#include <QList>
#include <QStringList>
#include <QWidget>

struct ShellItem;
class BarButton;

// The narrow shell's navigation bar: one destination per page it names, in that order.
class ShellBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 72;

    ShellBottomBar(const QList<const ShellItem *> &items, QWidget *parent);

    void setSelectedIndex(int index);
    void setBadge(const QString &id, int badge);
    // The destination for `id`; null when the bar has none.
    BarButton *button(const QString &id) const;

signals:
    // A destination was clicked, also the selected one.
    void selected(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_ids;
    QList<BarButton *> m_buttons;
};
