#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <functional>

class QPainter;
class QRectF;
class QVariantAnimation;

// The keyboard's ring for a control that paints itself: 2 px inside `rect` (its outline),
// in the text colour unless given another (ink on yellow, light on ink).
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color = QColor());

// A clickable surface that answers only while it has a tap action: with one it shows a hover
// shade and a press ripple, takes keyboard focus and calls the action on a click (also on
// Space); without one it ignores the mouse, which then goes to the widget beneath. Children
// (labels, icons) may fill it; their clicks count as the surface's.
//
// Checkable subclasses keep their checked state as their owner sets it: a click never
// toggles it.
class InkWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit InkWell(QWidget *parent = nullptr);

    // Null makes the surface inert again.
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }

    // The rounded shape of the nearest card holding `widget`, in `widget`'s coordinates;
    // empty when no card holds it. Ink drawn inside a card stays inside its corners.
    static QPainterPath cardShape(const QWidget *widget);

protected:
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override {}
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // The hover shade and the ripple, in `ink` (usually the text colour), inside `shape`.
    void paintInk(QPainter &painter, const QPainterPath &shape, const QColor &ink) const;
    bool isHovered() const { return m_hovered; }

private:
    std::function<void()> m_onTap;
    QVariantAnimation *m_spread;
    QVariantAnimation *m_fade;
    QPointF m_center;
    bool m_hovered = false;
};
