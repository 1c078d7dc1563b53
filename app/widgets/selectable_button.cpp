/*
 * Keeps a button's checked state and its painted level apart: the state changes at once, while the
 * level follows through an animation that repaints on each step.
 */
#include "widgets/selectable_button.h"

#include <QVariantAnimation>

SelectableButton::SelectableButton(const QString &label, int fadeMs, QWidget *parent)
    : QAbstractButton(parent), m_fade(new QVariantAnimation(this))
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_fade->setDuration(fadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_level = v.toReal();
        update();
    });
}

void SelectableButton::moveSelection(bool selected, bool animate)
{
    setChecked(selected);
    // A fade still running would go on overwriting the level, so it ends before either path below.
    m_fade->stop();
    const qreal target = selected ? 1.0 : 0.0;
    if (!animate) {
        m_level = target;
        update();
        return;
    }
    // Starting from the present level lets a fade reversed halfway turn back from 0.5 without a
    // jump.
    m_fade->setStartValue(m_level);
    m_fade->setEndValue(target);
    m_fade->start();
}

bool SelectableButton::isFading() const { return m_fade->state() == QAbstractAnimation::Running; }

QColor mixColors(const QColor &a, const QColor &b, qreal t)
{
    // Each channel is a + (b - a) * t, so 0 gives `a` and 1 gives `b`; `t` is not clamped.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
