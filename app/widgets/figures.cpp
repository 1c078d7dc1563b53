/*
 * Paints a progress bar as two rounded shapes, the fill clipped to the track. Each fraction passes
 * through limited() before it is stored, so painting can scale the width by it unchecked. The
 * setters just store a value and ask for a repaint, and roles become colours while painting.
 */
#include "widgets/figures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
// The NaN test comes first because std::clamp's comparisons are false for NaN and would hand it
// back unchanged.
double limited(double fraction) { return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0); }
} // namespace

CapsuleBar::CapsuleBar(double fraction, int height, QColor fill, QWidget *parent)
    : QWidget(parent), m_fraction(limited(fraction)), m_height(height), m_fill(fill)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CapsuleBar::setFraction(double fraction)
{
    m_fraction = limited(fraction);
    update();
}

void CapsuleBar::setTrackRole(QColor AppColors::*role)
{
    m_trackRole = role;
    update();
}

void CapsuleBar::setTrackColor(QColor color)
{
    m_track = color;
    update();
}

// Once set, the role wins over the constructor's fill colour; null brings that colour back.
void CapsuleBar::setFillRole(QColor AppColors::*role)
{
    m_fillRole = role;
    update();
}

QSize CapsuleBar::sizeHint() const { return {120, m_height}; }

QSize CapsuleBar::minimumSizeHint() const { return {m_height, m_height}; }

void CapsuleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box = rect();
    const qreal radius = box.height() / 2;
    QPainterPath track;
    track.addRoundedRect(box, radius, radius);
    p.fillPath(track, m_track.isValid() ? m_track : ThemeX::c().*m_trackRole);
    if (m_fraction <= 0)
        return;
    // The fill is cut out of the track's shape, so a short fill keeps the round left end.
    p.setClipPath(track);
    QPainterPath fill;
    // At 0.01 a bar 200 wide gets a fill 2 wide.
    fill.addRoundedRect(QRectF(box.left(), box.top(), box.width() * m_fraction, box.height()), radius, radius);
    p.fillPath(fill, m_fillRole ? ThemeX::c().*m_fillRole : m_fill);
}
