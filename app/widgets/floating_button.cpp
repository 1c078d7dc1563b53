/*
 * Draws a button by hand and keeps it in the corner of the page it is anchored to. anchorTo()
 * makes the button an event filter on the page, and the page's events then lead to place() or
 * raise(). The lists on the page are tied in the other way: reserveFor() finds the button from a
 * widget inside the page, and showing, hiding or anchoring the button invalidates the list layouts
 * so that the room is worked out again.
 */
#include "widgets/floating_button.h"

#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

constexpr int kFabIconSize = 24;
constexpr int kLeadPad = 16;
constexpr int kTrailPad = 20;
constexpr int kFabIconGap = 8;

QFont labelFont() { return Text::px(15, 600).font; }

} // namespace

FloatingButton::FloatingButton(char32_t icon, const QString &label, bool extended, QWidget *parent)
    : QPushButton(parent), m_icon(icon), m_extended(extended)
{
    setObjectName(QStringLiteral("qv_floating_button"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    // Only the extended form has a text, which sizeHint() and paintEvent() read; the round one
    // keeps its label as tooltip and accessible name.
    if (extended)
        setText(label);
    else
        setToolTip(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Drawn here in full: the style sheet's button rules must add no frame and no minimum size.
    setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; border: none; padding: 0; min-width: 0; min-height: 0; }"));
}

FloatingButton *FloatingButton::extended(char32_t icon, const QString &label, QWidget *parent)
{
    return new FloatingButton(icon, label, true, parent);
}

FloatingButton *FloatingButton::round(char32_t icon, const QString &tooltip, QWidget *parent)
{
    return new FloatingButton(icon, tooltip, false, parent);
}

QSize FloatingButton::sizeHint() const
{
    if (!m_extended)
        return {kHeight, kHeight};
    // Rounded up so the label is not clipped: a label 70.2 wide counts as 71, and the button is 16
    // + 24 + 8 + 71 + 20 = 139 wide.
    const int label = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text())));
    return {kLeadPad + kFabIconSize + kFabIconGap + label + kTrailPad, kHeight};
}

void FloatingButton::anchorTo(QWidget *page, int margin)
{
    // Without this the former page would go on sending its events here. A null page only detaches
    // the button and leaves its parent as it is.
    if (m_page)
        m_page->removeEventFilter(this);
    m_page = page;
    m_margin = margin;
    if (!page)
        return;
    // Changing the parent hides a widget, hence the show() below. m_page is set before that, so
    // setVisible() already finds the page.
    setParent(page);
    page->installEventFilter(this);
    show();
    place();
    // If the button was already a shown child of this page, show() changes nothing, and this loop
    // is what makes the lists take up a new margin.
    for (PageList *list : page->findChildren<PageList *>())
        if (QLayout *layout = list->content()->layout())
            layout->invalidate();
}

int FloatingButton::reserveFor(const QWidget *widget)
{
    // Climbs from the parent to the window and takes the first shown button anchored to an
    // ancestor: with the default margin, 56 + 16 + 8 = 80. isHidden() is used because isVisible()
    // would be false for as long as the page itself is not on screen.
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        for (const FloatingButton *b : w->findChildren<FloatingButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (b->m_page == w && !b->isHidden())
                return b->sizeHint().height() + b->m_margin + kClearance;
        if (w->isWindow())
            break;
    }
    return 0;
}

void FloatingButton::setVisible(bool visible)
{
    // Must be read before the base call changes the state: showing a hidden button compares true
    // with true, showing a shown one true with false.
    const bool changed = visible == isHidden();
    QPushButton::setVisible(visible);
    // The lists on the page make or give back the room at their end.
    if (changed && m_page)
        for (PageList *list : m_page->findChildren<PageList *>())
            if (QLayout *layout = list->content()->layout())
                layout->invalidate();
}

void FloatingButton::place()
{
    // The QPointer turns null when the page is destroyed.
    if (!m_page)
        return;
    const QSize size = sizeHint();
    // On a page of 400 x 700 a round button with the default margin lands at x = 400 - 16 - 56 =
    // 328 and y = 628.
    setGeometry(m_page->width() - m_margin - size.width(), m_page->height() - m_margin - size.height(),
                size.width(), size.height());
    raise();
}

bool FloatingButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            place();
            break;
        case QEvent::ChildAdded:
            // Content added later must not cover the button.
            raise();
            break;
        default:
            break;
        }
    }
    // The page's events are only observed here, not consumed, so the page still handles them.
    return QPushButton::eventFilter(watched, event);
}

void FloatingButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void FloatingButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void FloatingButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Brand::yellow;
    // The order sets the priority: disabled before pressed, pressed before hovered.
    if (!isEnabled())
        fill = ThemeX::c().fill;
    else if (isDown())
        fill = fill.darker(115);
    else if (m_hovered)
        fill = fill.darker(106);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    if (hasFocus()) {
        p.setPen(QPen(Brand::ink, 2));
        p.setBrush(Qt::NoBrush);
        // The ring lies 3 inside the edge, so its radius shrinks by 3 to 13 and its corners run
        // parallel to the button's.
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), kRadius - 3, kRadius - 3);
    }

    const QColor ink = isEnabled() ? Brand::ink : ThemeX::c().textMuted;
    p.setPen(ink);
    p.setFont(Icons::font(kFabIconSize));
    const QRectF iconBox = m_extended ? QRectF(kLeadPad, (height() - kFabIconSize) / 2.0, kFabIconSize, kFabIconSize)
                                      : QRectF((width() - kFabIconSize) / 2.0, (height() - kFabIconSize) / 2.0, kFabIconSize,
                                               kFabIconSize);
    p.drawText(iconBox, Qt::AlignCenter, Icons::glyph(m_icon));
    if (m_extended) {
        p.setFont(labelFont());
        // The same sums as in sizeHint(): at a width of 139 the label starts at 48 and has 139 -
        // 48 - 20 = 71.
        const qreal left = kLeadPad + kFabIconSize + kFabIconGap;
        p.drawText(QRectF(left, 0, width() - left - kTrailPad, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}
