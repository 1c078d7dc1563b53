#pragma once
#include "widgets/selectable_button.h"

#include <QColor>
#include <QString>

struct ShellItem;

// The sidebar is dark in both themes: ink behind, the light colour for text and icons.
namespace ShellInk {
inline const QColor ink = QColor::fromRgba(0xFF08090B);
inline const QColor light = QColor::fromRgba(0xFFF5F3EF);
// The light colour, dimmed.
QColor dimmed(qreal alpha = 0.62);
} // namespace ShellInk

// One entry of the shell: an item's icon and label, announced as a button with its label,
// and the unread count it shows (0: no badge).
class ShellButton : public SelectableButton {
    Q_OBJECT
public:
    ShellButton(const ShellItem &item, int fadeMs, QWidget *parent);

    void setBadge(int badge);
    int badge() const { return m_badge; }

protected:
    char32_t icon() const { return m_icon; }

private:
    char32_t m_icon;
    int m_badge = 0;
};

// A sidebar entry: 40 high, radius 10; selected on the light colour in ink, otherwise
// transparent in the dimmed light colour. The change of background takes 200 ms.
class NavTile : public ShellButton {
    Q_OBJECT
public:
    NavTile(const ShellItem &item, QWidget *parent);

    void setSelected(bool selected);
    void setExtended(bool extended);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_extended = true;
};

// A bottom-bar destination: the icon in a pill when selected, the label below it.
class BarButton : public ShellButton {
    Q_OBJECT
public:
    BarButton(const ShellItem &item, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
