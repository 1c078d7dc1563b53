#pragma once
#include <QWidget>

class QPainter;

// An icon on a circle, the way Avatar holds initials: highlighted, the brand yellow with an
// ink icon; otherwise `fill` with a `textSecondary` icon (read when painting, so a theme
// switch recolours it).
//   auto *disc = new IconDisc(Icons::notifications, 38, 21, unread, row);
class IconDisc : public QWidget {
    Q_OBJECT
public:
    IconDisc(char32_t icon, int diameter, qreal iconPx, bool highlighted = false, QWidget *parent = nullptr);
    char32_t icon() const { return m_icon; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // The disc in `box`, for rows that paint their own.
    static void paint(QPainter &painter, const QRectF &box, char32_t icon, qreal iconPx, bool highlighted);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
    qreal m_iconPx;
    bool m_highlighted;
};
