/*
 * Paints a switch from a single level between off and on, and turns clicks into requests. A click
 * emits requested with the opposite of the checked state. The owner answers through setOn, which
 * starts the move, and paintEvent reads the level for both the colours and the knob's place.
 */
#include "widgets/toggle_switch.h"

#include "widgets/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kWidth = 44;
constexpr int kHeight = 24;
constexpr int kKnobInset = 3;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent) : SelectableButton(QString(), 120, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { emit requested(!isChecked()); });
}

void ToggleSwitch::setOn(bool on)
{
    if (on == isChecked())
        return;
    moveSelection(on, isVisible());
}

QSize ToggleSwitch::sizeHint() const { return {kWidth, kHeight}; }

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const AppColors &c = ThemeX::c();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(0, 0, kWidth, kHeight).translated((width() - kWidth) / 2.0, (height() - kHeight) / 2.0);
    const qreal t = level();
    QColor trackColor = mixColors(c.fill, c.accent, t);
    QColor knobColor = mixColors(c.surface, c.background, t);
    if (!isEnabled()) {
        trackColor.setAlphaF(trackColor.alphaF() * 0.45);
        knobColor.setAlphaF(knobColor.alphaF() * 0.8);
    }
    p.setPen(t < 0.5 ? QPen(c.outline, 1) : Qt::NoPen);
    p.setBrush(trackColor);
    // The half-pixel inset keeps the 1-pixel outline within the 44x24 track.
    p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), kHeight / 2.0, kHeight / 2.0);
    const qreal knob = kHeight - 2 * kKnobInset;
    // The knob is 18 wide (24 - 2 * 3), which leaves 20 of travel: from the track's left, x runs
    // from 3 at level 0 to 23 at level 1.
    const qreal x = track.left() + kKnobInset + t * (kWidth - 2 * kKnobInset - knob);
    p.setPen(Qt::NoPen);
    p.setBrush(knobColor);
    p.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
    if (hasFocus()) {
        p.setPen(QPen(c.accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), kHeight / 2.0 + 2, kHeight / 2.0 + 2);
    }
}
