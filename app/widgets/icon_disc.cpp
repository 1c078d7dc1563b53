/*
 * Draws a filled circle with a centred icon glyph, either as a fixed-size widget or straight into
 * another painter's box. Both ways go through the static paint(), so they look the same.
 */
#include "widgets/icon_disc.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QPainter>

IconDisc::IconDisc(char32_t icon, int diameter, qreal iconPx, bool highlighted, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_iconPx(iconPx), m_highlighted(highlighted)
{
    setFixedSize(diameter, diameter);
}

void IconDisc::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void IconDisc::paint(QPainter &p, const QRectF &box, char32_t icon, qreal iconPx, bool highlighted)
{
    // The painter may be a row's own, so its pen, brush, font and hints are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &c = ThemeX::c();
    p.setPen(Qt::NoPen);
    p.setBrush(highlighted ? Brand::yellow : c.fill);
    p.drawEllipse(box);
    p.setFont(Icons::font(iconPx));
    p.setPen(highlighted ? Brand::ink : c.textSecondary);
    p.drawText(box, Qt::AlignCenter, Icons::glyph(icon));
    p.restore();
}

void IconDisc::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_icon, m_iconPx, m_highlighted);
}
