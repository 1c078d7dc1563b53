/*
 * Draws hover, focus and press feedback, for a button-like widget and for rows that paint
 * themselves. InkWell keeps a hover flag, the last press point and two animations: a press starts
 * the spread, a release starts the fade, and each tick asks for a repaint, for which paintInk()
 * reads their current values. paintRowInk() gives the same shades from a RowState, without
 * movement.
 */
#include "widgets/ink.h"
#include "widgets/painted_rows.h"
#include "widgets/theme.h"

#include "widgets/cards.h"
#include "core/tasks.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kSpreadMs = 260;
constexpr int kFadeMs = 220;
constexpr qreal kHoverAlpha = 0.04;
constexpr qreal kRippleAlpha = 0.10;

// `clip` is the painter's clip already.
void paintShade(QPainter &painter, const QPainterPath &clip, const QColor &ink, bool hovered, bool focused)
{
    if (hovered || focused) {
        QColor c = ink;
        c.setAlphaF(kHoverAlpha);
        painter.fillPath(clip, c);
    }
    if (focused) {
        // The keyboard's ring, 2 px inside the edge (the clip keeps the outer half), in the
        // ink, which contrasts with the surface (light on a selected chip's dark fill).
        painter.strokePath(clip, QPen(ink, 4));
    }
}
} // namespace

InkWell::InkWell(QWidget *parent)
    : QAbstractButton(parent), m_spread(new QVariantAnimation(this)), m_fade(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::NoFocus);
    m_spread->setStartValue(0.0);
    m_spread->setEndValue(1.0);
    m_spread->setDuration(kSpreadMs);
    m_spread->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    m_fade->setDuration(kFadeMs);
    connect(m_spread, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The handler calls a copy of m_onTap, so the running function survives even if it sets
    // another action or destroys this widget.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action may delete this surface (a row that closes its page).
        if (auto action = m_onTap)
            action();
    });
}

void InkWell::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    const bool tappable = bool(m_onTap);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // paintInk() draws nothing without an action, so running animations would only cause idle
    // repaints.
    if (!tappable) {
        m_spread->stop();
        m_fade->stop();
    }
    update();
}

// Gives the outline of the nearest AppCard above the widget, in the widget's own coordinates, or
// an empty path when the window is reached first. For a widget at (10, 40) in its card, the
// outline's left edge lies at 0.5 - 10 = -9.5.
QPainterPath InkWell::cardShape(const QWidget *widget)
{
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w && !w->isWindow(); w = w->parentWidget()) {
        if (const auto *card = qobject_cast<const AppCard *>(w)) {
            QPainterPath path;
            const QPoint at = widget->mapTo(card, QPoint(0, 0));
            path.addRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5).translated(-at), AppCard::kRadius,
                                AppCard::kRadius);
            return path;
        }
    }
    return {};
}

// QAbstractButton asks this before it takes a mouse press, so without an action there is no down
// state and no click.
bool InkWell::hitButton(const QPoint &pos) const { return isTappable() && rect().contains(pos); }

void InkWell::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    // The base handler has to run first, as it sets isDown().
    if (isTappable() && event->button() == Qt::LeftButton && isDown()) {
        m_center = event->position();
        m_fade->stop();
        m_spread->stop();
        m_spread->start();
    }
}

void InkWell::mouseReleaseEvent(QMouseEvent *event)
{
    const auto self = watch(this);
    // Read before the base handler clears it. Dragging off the surface also clears it, so such a
    // release starts no fade.
    const bool wasDown = isDown();
    // A click may run the action, which may delete this surface (or pop its page).
    QAbstractButton::mouseReleaseEvent(event);
    if (alive(self) && wasDown)
        m_fade->start();
}

void InkWell::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void InkWell::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void InkWell::paintInk(QPainter &painter, const QPainterPath &shape, const QColor &ink) const
{
    if (!isTappable())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath clip = shape;
    // Cutting the ink to the card as well keeps it from spilling past the card's rounded corners.
    const QPainterPath card = cardShape(this);
    if (!card.isEmpty())
        clip = clip.intersected(card);
    painter.setClipPath(clip);
    paintShade(painter, clip, ink, m_hovered, hasFocus());
    // isDown() keeps the full ripple visible while the button is held after the spread has ended.
    // On a quick tap both animations overlap: released at 100 ms, the fade lasts until 320 ms, the
    // spread until 260 ms.
    const bool spreading = m_spread->state() == QAbstractAnimation::Running || isDown();
    const bool fading = m_fade->state() == QAbstractAnimation::Running;
    if (spreading || fading) {
        const qreal spread = m_spread->state() == QAbstractAnimation::Running ? m_spread->currentValue().toReal() : 1.0;
        const qreal opacity = fading ? m_fade->currentValue().toReal() : 1.0;
        const QRectF r = rect();
        // The distance to the farthest corner, so a full ripple covers the whole widget: pressed
        // at (20, 10) in 100 x 40, it is hypot(80, 30), about 85.
        qreal reach = 0;
        for (const QPointF &corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            reach = std::max(reach, std::hypot(corner.x() - m_center.x(), corner.y() - m_center.y()));
        QColor c = ink;
        c.setAlphaF(kRippleAlpha * opacity);
        painter.setBrush(c);
        const qreal radius = reach * spread;
        painter.drawEllipse(m_center, radius, radius);
    }
    painter.restore();
}

void paintRowInk(QPainter &painter, const QPainterPath &shape, const QColor &ink, RowState state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Intersecting keeps a clip the row's painter has already set; paintInk() replaces the clip
    // instead.
    painter.setClipPath(shape, Qt::IntersectClip);
    paintShade(painter, shape, ink, state.hovered, state.focused);
    if (state.pressed) {
        QColor c = ink;
        c.setAlphaF(kRippleAlpha);
        painter.fillPath(shape, c);
    }
    painter.restore();
}

void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.isValid() ? color : ThemeX::c().text, 2));
    painter.setBrush(Qt::NoBrush);
    // The 2 px pen is centred on the line, so an inset of 1 keeps the ring within `rect`. The
    // radius shrinks with it, 8 to 7, and stops at 0.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
    painter.restore();
}
