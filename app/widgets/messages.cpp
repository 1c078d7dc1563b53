/*
 * Shows short messages one at a time in a bar floating over a host widget. showMessage() climbs
 * from any widget to the nearest host, and show() drops the old bar, builds a new one and starts a
 * single-shot timer whose timeout drops it again. No layout of the host holds the bar, so place()
 * works out its geometry, and the event filter calls place() again when the host, the page area or
 * the bar's own layout changes.
 */
#include "widgets/messages.h"

#include "widgets/icons.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {
// Floating bar: space to the host's sides and bottom, and inside the bar.
constexpr int kSideMargin = 15;
constexpr int kBottomMargin = 10;
constexpr int kPadH = 16;
constexpr int kPadV = 14;
constexpr int kMessageIconSize = 22;
constexpr int kMessageIconGap = 10;
} // namespace

MessageHost::MessageHost(QWidget *host) : QObject(host), m_host(host), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("qv_message_host"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MessageHost::dismiss);
    host->installEventFilter(this);
}

MessageHost *MessageHost::install(QWidget *widget)
{
    if (MessageHost *existing = find(widget))
        return existing;
    return new MessageHost(widget);
}

MessageHost *MessageHost::find(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    // Direct children only: a host installed on some widget further down must not be taken for
    // this widget's own.
    return widget->findChild<MessageHost *>(QString(), Qt::FindDirectChildrenOnly);
}

MessageHost *MessageHost::lookup(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (MessageHost *host = find(w))
            return host;
    }
    return nullptr;
}

void MessageHost::show(const QString &message, bool error)
{
    // Stops the running timer too, so the time left from the previous message cannot close the new
    // bar early.
    dismiss();
    m_error = error;

    auto *bar = new QFrame(m_host);
    bar->setObjectName(QStringLiteral("qv_message_bar"));
    bar->setProperty("overlay", QStringLiteral("snack"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(kPadH, kPadV, kPadH, kPadV);
    row->setSpacing(kMessageIconGap);

    QLabel *icon = Icons::label(error ? Icons::warning : Icons::checkCircle, kMessageIconSize, bar);
    icon->setObjectName(QStringLiteral("qv_message_icon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    m_text = new TextLabel(message, Text::style(ThemeX::t().bodyMedium).weight(500).named(QStringLiteral("qv_message_text")),
                         bar);
    row->addWidget(m_text, 1);

    m_bar = bar;
    bar->installEventFilter(this);
    place();
    bar->show();
    bar->raise();
    m_timer->start(m_displayTime);
}

// m_bar becomes null by itself if the bar is deleted, but m_text is a plain pointer, so it is read
// only after m_bar has been checked.
QString MessageHost::text() const { return m_bar ? m_text->text() : QString(); }

void MessageHost::raiseBar()
{
    if (m_bar)
        m_bar->raise();
}

void MessageHost::dismiss()
{
    m_timer->stop();
    if (m_bar) {
        // Hidden at once, because deleteLater() waits for the event loop and the old bar would
        // otherwise stay visible beside its successor.
        m_bar->hide();
        m_bar->deleteLater();
    }
    m_bar = nullptr;
    m_text = nullptr;
}

void MessageHost::setArea(QWidget *area)
{
    if (m_area == area)
        return;
    if (m_area)
        m_area->removeEventFilter(this);
    m_area = area;
    if (area)
        area->installEventFilter(this);
    place();
}

QRect MessageHost::barArea() const
{
    // mapTo() needs the host to be an ancestor of the area, so an area outside it falls back to
    // the whole host.
    if (m_area && m_area->isVisible() && m_host->isAncestorOf(m_area)) {
        const QRect area(m_area->mapTo(m_host, QPoint(0, 0)), m_area->size());
        return area.intersected(m_host->rect());
    }
    return m_host->rect();
}

void MessageHost::place()
{
    if (!m_bar)
        return;
    const QRect area = barArea();
    const int width = qMax(0, area.width() - 2 * kSideMargin);
    // Wrapped text grows taller as the bar narrows, so the height is asked for at the final width.
    const int height = m_bar->layout()->hasHeightForWidth()
                           ? m_bar->layout()->totalHeightForWidth(width)
                           : m_bar->sizeHint().height();
    // QRect::bottom() is top + height - 1, hence the + 1. In an area 600 high from 0, a bar 50
    // high starts at 599 + 1 - 10 - 50 = 540 and ends 10 above the edge.
    m_bar->setGeometry(area.left() + kSideMargin, area.bottom() + 1 - kBottomMargin - height, width, height);
}

bool MessageHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    // The page area moves and resizes as the sidebar and the bottom bar come and go.
    else if (watched == m_area && m_area
             && (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show
                 || event->type() == QEvent::Hide))
        place();
    // The text's final size is known once the bar has been polished and laid out.
    else if (watched == m_bar && event->type() == QEvent::LayoutRequest)
        place();
    // The base filter returns false, so the watched widgets still get their events.
    return QObject::eventFilter(watched, event);
}

void showMessage(const QWidget *context, const QString &message, bool error)
{
    if (MessageHost *host = MessageHost::lookup(context))
        host->show(message, error);
}
