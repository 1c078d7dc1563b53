/*
 * Draws a bell whose badge follows the inbox count. The count is not stored here: a change resets
 * the tooltip and asks for a repaint, and painting reads the count again. A click has the factory
 * make the page and pushes it on the navigator.
 */
#include "widgets/bell_button.h"

#include "core/app_context.h"
#include "core/format.h"
#include "widgets/icons.h"
#include "core/session.h"
#include "core/tasks.h"
#include "widgets/cards.h"
#include "widgets/navigator.h"

#include <QPainter>

BellButton::BellButton(AppContext &ctx, PageFactory page, QWidget *parent)
    : QPushButton(Icons::glyph(Icons::notifications), parent), m_ctx(ctx), m_page(std::move(page))
{
    setProperty("kind", QStringLiteral("icon"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Notifications"));
    connect(m_ctx.inbox.get(), &Inbox::changed, this, &BellButton::refresh);
    connect(this, &QPushButton::clicked, this, &BellButton::open);
    refresh();
}

QString BellButton::badgeTextFor(int count)
{
    if (count <= 0)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QString BellButton::toolTipFor(int count)
{
    return count < 1 ? QStringLiteral("Notifications") : Fmt::countText(count, u"unread notification", u"unread notifications");
}

QString BellButton::badgeText() const { return badgeTextFor(m_ctx.inbox->count()); }

// At least 40 each way: a base hint of 28 by 44 becomes 40 by 44.
QSize BellButton::sizeHint() const { return QPushButton::sizeHint().expandedTo(QSize(40, 40)); }

void BellButton::refresh()
{
    setToolTip(toolTipFor(m_ctx.inbox->count()));
    update();
}

void BellButton::open()
{
    // Looked up at each click, so the button may be placed under a navigator after it is made. The
    // factory runs only once both are known to exist.
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_page)
        return;
    // Nothing waits for the list's result.
    startDetached([](QCoro::Task<JsonValue> page) -> QCoro::Task<> { co_await std::move(page); }(
                      navigator->push(m_page(m_ctx))),
                  QStringLiteral("Notifications: "));
}

void BellButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    const QString text = badgeText();
    if (text.isEmpty())
        return;
    const CountBadge::Look look = CountBadge::onIcon();
    QSizeF size = CountBadge::sizeFor(look, text);
    // Never narrower than high, so a single digit sits in a circle.
    size.setWidth(std::max(size.width(), size.height()));
    // At the icon's top right corner (the icon is 24 square in the middle), inside the button.
    const QPointF iconTopRight(width() / 2.0 + 12, height() / 2.0 - 12);
    // In a 40 by 40 button the icon's corner is at (32, 8). A 16 by 16 badge goes to x = min(22,
    // 24) = 22, y = 2; one 26 wide is held inside the right edge at x = 14.
    const qreal x = std::min(iconTopRight.x() - size.height() / 2 - 2, width() - size.width());
    const qreal y = std::max(0.0, iconTopRight.y() - size.height() / 2 + 2);
    QPainter p(this);
    CountBadge::paint(p, QRectF(QPointF(x, y), size), look, text);
}
