#include "widgets/lazy_card_grid.h"

#include "widgets/layout.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// Posted below the paint's priority: the slices start once the paint already asked for is done.
const QEvent::Type kStartSlices = QEvent::Type(QEvent::registerEventType());

// A card's height at `width` as the grid's layout finds it once the card shows; a layout item
// of a widget not shown yet answers nothing.
int heightAt(const QWidget *card, int width)
{
    if (!card)
        return 0;
    const int h = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    return std::clamp(h, card->minimumHeight(), std::max(card->minimumHeight(), card->maximumHeight()));
}

} // namespace

LazyCardGrid::LazyCardGrid(int minTileWidth, int spacing, int maxColumns, QWidget *parent)
    : QWidget(parent), m_minTileWidth(minTileWidth), m_spacing(spacing), m_maxColumns(std::max(1, maxColumns)),
      m_slicer(new QTimer(this)), m_reaper(new QTimer(this))
{
    Box::columnLayout(this, 0);
    m_slicer->setSingleShot(true);
    m_slicer->setInterval(0);
    connect(m_slicer, &QTimer::timeout, this, &LazyCardGrid::slice);
    m_reaper->setSingleShot(true);
    m_reaper->setInterval(0);
    connect(m_reaper, &QTimer::timeout, this, &LazyCardGrid::reap);
    setCards(0, {});
}

void LazyCardGrid::setCards(int count, Factory factory)
{
    // The old cards go first, as a rebuilt grid's did: a focused card hands its focus on to
    // what follows it before any new card exists.
    if (m_sheet) {
        if (const int average = m_sheet->averageRowHeight(); average > 0)
            m_fallbackRowHeight = average;
        layout()->removeWidget(m_sheet);
        m_sheet->hide();
        // Thousands of cards take long to delete: they go a slice at a time.
        m_retired.append(m_sheet);
        m_reaper->start();
    }
    m_cards.clear();
    m_tabTail = nullptr;
    m_count = std::max(0, count);
    m_factory = std::move(factory);
    m_sheet = new CardGrid(m_minTileWidth, m_spacing, m_maxColumns);
    m_sheet->setObjectName(QStringLiteral("qv_lazy_sheet"));
    m_sheet->reserve(m_count, m_fallbackRowHeight);
    layout()->addWidget(m_sheet);
    if (!isVisible())
        return; // made once it shows (showEvent)
    // A refresh: what the view shows is there before the next paint, where it was.
    m_sheet->setGeometry(rect());
    const int bottom = viewBottom();
    make(width(), bottom, QDeadlineTimer(QDeadlineTimer::Forever));
    m_sheet->show();
    settle();
    QCoreApplication::postEvent(this, new QEvent(kStartSlices), Qt::LowEventPriority - 1);
}

QWidget *LazyCardGrid::card(int index) const { return index >= 0 && index < m_cards.size() ? m_cards.at(index).data() : nullptr; }

void LazyCardGrid::makeAll()
{
    m_slicer->stop();
    const qsizetype from = m_cards.size();
    make(width(), std::numeric_limits<int>::max(), QDeadlineTimer(QDeadlineTimer::Forever));
    if (m_cards.size() > from)
        settle();
}

int LazyCardGrid::columns() const { return CardGrid::columnsFor(width(), m_minTileWidth, m_spacing, m_maxColumns); }

bool LazyCardGrid::event(QEvent *event)
{
    if (event->type() == kStartSlices) {
        if (isVisible() && made() < m_count)
            m_slicer->start();
        return true;
    }
    return QWidget::event(event);
}

void LazyCardGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
    fillView();
    if (made() < m_count)
        QCoreApplication::postEvent(this, new QEvent(kStartSlices), Qt::LowEventPriority - 1);
}

void LazyCardGrid::hideEvent(QHideEvent *event)
{
    // Nothing is made for a page nobody sees; showing it again goes on.
    m_slicer->stop();
    QWidget::hideEvent(event);
}

void LazyCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Inside the parent's layout pass: a narrower grid may need more rows for its view.
    fillViewLater();
}

void LazyCardGrid::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // What is above it shrank: more of the grid is in view.
    fillViewLater();
}

void LazyCardGrid::fillViewLater()
{
    // After the layout pass that moved or resized it, still before the paint it asked for (a
    // queued call comes before the paint's lower-priority request).
    if (made() >= m_count || m_fillQueued)
        return;
    m_fillQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fillQueued = false;
            fillView();
        },
        Qt::QueuedConnection);
}

int LazyCardGrid::viewBottom() const
{
    QWidget *view = m_area ? m_area->viewport() : nullptr;
    if (!view || !view->isAncestorOf(this))
        view = window();
    return view->height() - (view == this ? 0 : mapTo(view, QPoint()).y());
}

void LazyCardGrid::make(int width, int bottom, const QDeadlineTimer &deadline)
{
    if (m_making || made() >= m_count)
        return;
    const QScopedValueRollback<bool> making(m_making, true);
    const qsizetype from = m_cards.size();
    const int cols = CardGrid::columnsFor(width, m_minTileWidth, m_spacing, m_maxColumns);
    const QList<QPair<int, int>> cells = splitColumns(0, width, cols, m_spacing);
    int top = 0;
    int rowHeight = 0;
    for (int i = 0; i < m_count; ++i) {
        const int column = i % cols;
        if (column == 0) {
            if (i > 0)
                top += rowHeight + m_spacing;
            rowHeight = 0;
            // Whole rows: a row the view does not reach, or one after the slice's time, waits.
            if (top >= bottom || (i >= made() && i > from && deadline.hasExpired()))
                break;
        }
        if (i >= made())
            // Polished before it is measured: the style sheet sets paddings and fonts.
            makeCard()->ensurePolished();
        const int h = heightAt(m_cards[i], cells[column].second);
        rowHeight = std::max(rowHeight, h);
        if (i >= from && m_cards[i])
            // Where the layout puts it, so that showing it lays its inside out once.
            m_cards[i]->setGeometry(cells[column].first, top, cells[column].second, h);
    }
    if (m_cards.size() == from)
        return;
    m_sheet->reserve(m_count - made(), m_fallbackRowHeight);
    if (m_sheet->isVisible())
        for (qsizetype i = from; i < m_cards.size(); ++i)
            if (m_cards[i])
                m_cards[i]->show();
}

QWidget *LazyCardGrid::makeCard()
{
    QWidget *card = m_factory ? m_factory(made()) : nullptr;
    if (!card)
        card = new QWidget;
    m_sheet->addWidget(card);
    keepTabOrder(card);
    m_cards.append(card);
    return card;
}

void LazyCardGrid::keepTabOrder(QWidget *card)
{
    // A widget's own widgets follow it in the chain, together.
    QList<QWidget *> mine;
    for (QWidget *w = card; w == card || card->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            mine << w;
        if (w->nextInFocusChain() == card)
            break;
    }
    for (QWidget *w : std::as_const(mine)) {
        if (m_tabTail)
            QWidget::setTabOrder(m_tabTail, w);
        m_tabTail = w;
    }
}

void LazyCardGrid::fillView()
{
    if (!isVisible() || made() >= m_count || m_making)
        return;
    const qsizetype from = m_cards.size();
    make(width(), viewBottom(), QDeadlineTimer(QDeadlineTimer::Forever));
    if (m_cards.size() > from)
        settle();
}

void LazyCardGrid::settle()
{
    // The layouts from the cards up to the scroll area, now and in that order, instead of one
    // posted request per level: the next paint shows the new cards where they belong, and the
    // scroll range that includes them.
    for (QWidget *w = m_sheet; w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
            return;
        }
        if (QLayout *layout = w->layout())
            layout->activate();
        if (w->isWindow())
            return;
    }
}

void LazyCardGrid::slice()
{
    if (!isVisible() || made() >= m_count)
        return;
    make(width(), std::numeric_limits<int>::max(), QDeadlineTimer(kSliceMs));
    if (made() < m_count)
        m_slicer->start();
}

void LazyCardGrid::reap()
{
    const QDeadlineTimer deadline(kSliceMs);
    while (!m_retired.isEmpty() && !deadline.hasExpired()) {
        QWidget *sheet = m_retired.first();
        const QList<QWidget *> cards = sheet ? sheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly) : QList<QWidget *>();
        if (cards.isEmpty()) {
            delete sheet;
            m_retired.removeFirst();
            continue;
        }
        for (QWidget *card : cards) {
            delete card;
            if (deadline.hasExpired())
                break;
        }
    }
    if (!m_retired.isEmpty())
        m_reaper->start();
}

void LazyCardGrid::follow()
{
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(w);
    if (area == m_area)
        return;
    if (m_area)
        disconnect(m_area->verticalScrollBar(), nullptr, this, nullptr);
    m_area = area;
    if (area)
        // A scroll ahead of the slices makes what comes into view before it paints.
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyCardGrid::fillView);
}
