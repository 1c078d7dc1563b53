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

void IconDisc::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &c = ThemeX::c();
    p.setPen(Qt::NoPen);
    p.setBrush(m_highlighted ? Brand::yellow : c.fill);
    p.drawEllipse(QRectF(rect()));
    p.setFont(Icons::font(m_iconPx));
    p.setPen(m_highlighted ? Brand::ink : c.textSecondary);
    p.drawText(rect(), Qt::AlignCenter, Icons::glyph(m_icon));
}
