/*
 * Paints the shell's entries by hand. ShellButton keeps the icon and badge count, NavTile draws
 * the sidebar entry in its extended or collapsed form, and BarButton draws the bottom bar's
 * destination. The setters store a value and ask for a repaint, and the paint methods work
 * everything out again from that state and the widget's size. A tile takes its background and text
 * colour from the one level(), so both fade together.
 */
#include "widgets/shell_buttons.h"

#include "widgets/adaptive_shell.h"
#include "widgets/cards.h"
#include "widgets/icons.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QPainter>
#include <QToolTip>

namespace {

CountBadge::Look pillLook()
{
    CountBadge::Look look;
    look.fontPx = 11.5;
    look.weight = 700;
    look.padH = 7;
    look.padV = 1;
    return look;
}

// A count badge at the top right of an icon whose box is `icon`, kept inside `bounds`.
void paintIconBadge(QPainter &p, const QRectF &icon, const QRectF &bounds, int count)
{
    const CountBadge::Look look = CountBadge::onIcon();
    const QString text = QString::number(count);
    QSizeF size = CountBadge::sizeFor(look, text);
    // At least as wide as high, so a single digit does not get a narrow upright badge.
    size.setWidth(std::max(size.width(), size.height()));
    // The badge starts half its height left of the icon's right edge, or further left if it would
    // leave the bounds. With a 16 by 16 badge, an icon ending at 40 and bounds ending at 44, x is
    // min(32, 28) = 28.
    const qreal x = std::min(icon.right() - size.height() / 2, bounds.right() - size.width());
    const qreal y = std::max(bounds.top(), icon.top() - size.height() / 2 + 2);
    CountBadge::paint(p, QRectF(QPointF(x, y), size), look, text);
}

} // namespace

QColor ShellInk::dimmed(qreal alpha)
{
    QColor c = light;
    c.setAlphaF(alpha);
    return c;
}

ShellButton::ShellButton(const ShellItem &item, int fadeMs, QWidget *parent)
    : SelectableButton(item.label, fadeMs, parent), m_icon(item.icon)
{
    setAccessibleName(item.label);
}

// An unchanged count causes no repaint. The paint methods draw a badge only above 0.
void ShellButton::setBadge(int badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    update();
}

NavTile::NavTile(const ShellItem &item, QWidget *parent) : ShellButton(item, 200, parent)
{
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

// Returns early when nothing changes, so ShellSidebar::setCurrent can call it on all its tiles and
// only the old and the new one move.
void NavTile::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    moveSelection(selected, isVisible());
}

void NavTile::setExtended(bool extended)
{
    m_extended = extended;
    // Only the collapsed tile needs the tooltip, since the extended one shows its label.
    setToolTip(extended ? QString() : text());
    update();
}

bool NavTile::event(QEvent *event)
{
    // Shown 4 right of and 52 above the tile's corner: a tile at (12, 300) on the screen puts it
    // at (16, 248). Returning true keeps the base class from handling the event as well.
    if (event->type() == QEvent::ToolTip && !m_extended) {
        // Above the tile, so it does not cover the entry below it.
        const QPoint above = mapToGlobal(QPoint(0, 0)) - QPoint(-4, 52);
        QToolTip::showText(above, text(), this);
        return true;
    }
    return ShellButton::event(event);
}

void NavTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QColor bg = ShellInk::light;
    bg.setAlphaF(level());
    // The hover tint replaces the selection's fill only once that has faded to 0.07 or less. A
    // tile just deselected under the mouse fades from 0.5 down to the tint and stays there, with
    // no jump.
    if (underMouse() && !isChecked()) {
        QColor hover = ShellInk::light;
        hover.setAlphaF(0.07);
        bg = level() > 0.07 ? bg : hover;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, 10, 10);
    if (hasFocus()) {
        p.setPen(QPen(ShellInk::dimmed(0.4), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1 px ring inside the tile instead of half cut off at its
        // edge.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    const QColor fg = mixColors(ShellInk::dimmed(), ShellInk::ink, level());
    if (m_extended) {
        const QRectF iconBox(12, (height() - 20) / 2.0, 20, 20);
        p.setFont(Icons::font(20));
        p.setPen(fg);
        p.drawText(iconBox, Qt::AlignCenter, Icons::glyph(icon()));
        // The right limit for the label, which a badge moves inwards. In a tile 216 wide with a
        // pill of 24 it goes from 206 to 174; the label starts at 44 and gets 130.
        qreal right = width() - 10;
        if (badge() > 0) {
            const QString count = QString::number(badge());
            const QSizeF size = CountBadge::sizeFor(pillLook(), count);
            const QRectF pill(right - size.width(), (height() - size.height()) / 2, size.width(), size.height());
            CountBadge::paint(p, pill, pillLook(), count);
            right = pill.left() - 8;
        }
        const QFont font = Text::px(14, isChecked() ? 700 : 500).font;
        p.setFont(font);
        p.setPen(fg);
        // The lower bound of 0 keeps the width from going negative in a very narrow tile.
        const QRectF label(iconBox.right() + 12, 0, std::max(0.0, right - iconBox.right() - 12), height());
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(label.width())));
    } else {
        const QRectF iconBox((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22);
        p.setFont(Icons::font(22));
        p.setPen(fg);
        p.drawText(iconBox, Qt::AlignCenter, Icons::glyph(icon()));
        if (badge() > 0)
            paintIconBadge(p, iconBox, r, badge());
    }
}

// The bar marks its selection at once; only the sidebar's tiles fade.
BarButton::BarButton(const ShellItem &item, QWidget *parent) : ShellButton(item, 0, parent)
{
    // The label's length has no say in the width, so the bar's equal stretches give equal buttons;
    // long labels are elided when painted.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

void BarButton::paintEvent(QPaintEvent *)
{
    const AppColors &c = ThemeX::c();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    // The pill covers 10 to 40 from the top, and the icon is centred on it whether or not the pill
    // is drawn, so selecting does not move the icon. The label starts at 44.
    const QRectF pill((width() - 56) / 2.0, 10, 56, 30);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.fill);
        p.drawRoundedRect(pill, 15, 15);
    }
    const QRectF iconBox(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
    p.setFont(Icons::font(24));
    p.setPen(selected ? c.text : c.textSecondary);
    p.drawText(iconBox, Qt::AlignCenter, Icons::glyph(icon()));
    if (badge() > 0)
        paintIconBadge(p, iconBox, rect(), badge());
    const QFont font = Text::px(12, selected ? 700 : 500).font;
    p.setFont(font);
    p.setPen(selected ? c.text : c.textSecondary);
    const QRectF label(4, pill.bottom() + 4, width() - 8, QFontMetrics(font).height());
    p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(label.width())));
}
