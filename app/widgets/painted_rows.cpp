/*
 * Measures and draws plain text for painted rows from a Text::Look. Measuring and drawing build
 * their flags in one place, so a height worked out for a row fits the text later drawn in it.
 */
#include "widgets/painted_rows.h"

#include <QFontMetrics>
#include <QPainter>

namespace PaintedText {

namespace {

// QLabel's own flags: its default alignment unless the look sets one, tabs expanded.
int flagsOf(const Text::Look &look)
{
    const Qt::Alignment align = look.align ? look.align : Qt::AlignLeft | Qt::AlignVCenter;
    return int(align) | Qt::TextExpandTabs | (look.wraps ? Qt::TextWordWrap : 0);
}

} // namespace

QColor color(const Text::Look &look, const AppColors &colors)
{
    // A fixed colour wins over the role.
    if (look.fixed.isValid())
        return look.fixed;
    switch (look.role) {
    case Text::Role::normal: return colors.text;
    case Text::Role::secondary: return colors.textSecondary;
    case Text::Role::muted: return colors.textMuted;
    case Text::Role::good: return colors.good;
    case Text::Role::warn: return colors.warn;
    case Text::Role::bad: return colors.bad;
    case Text::Role::info: return colors.info;
    }
    return colors.text;
}

QSize size(const QString &text, const Text::Look &look)
{
    // Without the wrap flag the width of the box breaks no line, even for a look that wraps.
    const int flags = flagsOf(look) & ~Qt::TextWordWrap;
    return QFontMetrics(look.font).boundingRect(0, 0, 2000, 2000, flags, text).size();
}

int height(const QString &text, const Text::Look &look, int width)
{
    // Text that doesn't wrap is equally tall at any width, so `width` is ignored.
    if (!look.wraps)
        return size(text, look).height();
    // A width below 0, as after subtracting margins from a narrow row, counts as 0.
    return QFontMetrics(look.font).boundingRect(0, 0, std::max(width, 0), 2000, flagsOf(look), text).height();
}

void draw(QPainter &painter, const QRect &rect, const QString &text, const Text::Look &look)
{
    painter.save();
    // A label never draws past its own box.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(look.font);
    painter.setPen(color(look));
    painter.drawText(rect, flagsOf(look), text);
    painter.restore();
}

} // namespace PaintedText
