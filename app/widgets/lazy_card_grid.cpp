#include "widgets/lazy_card_grid.h"

#include "widgets/layout.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// Posted below the paint's priority: the slices start once the paint already asked for is done.
const QEvent::Type kStartSlices = QEvent::Type(QEvent::registerEventType());

// The cards' sheet: a CardGrid of places (the grid's cards in order), each filled by its card
// in any order; a place not filled yet holds a cell of a row at least as tall as the rows of
// cards are on average (`fallbackRowHeight` while there is none), so a card far down can be
// made before those above it. A filled place whose card is gone or hidden takes no room, as in
// a CardGrid.
class SheetLayout : public WidthLayout {
public:
    SheetLayout(QWidget *parent, int minTileWidth, int spacing, int maxColumns)
        : WidthLayout(parent), minTileWidth(minTileWidth), spacing(spacing), maxColumns(maxColumns)
    {
    }

    const int minTileWidth;
    const int spacing;
    const int maxColumns;
    // Each place's child (null while to come, or once its child is gone).
    std::vector<QLayoutItem *> byPlace;
    std::vector<bool> filled;
    QHash<const QLayoutItem *, int> placeOf;
    int fallbackRowHeight = 0;
    mutable int averageRowHeight = 0;
    static constexpr std::array<std::pair<int, int>, 2> kNoHeights{{{-1, 0}, {-1, 0}}};
    mutable std::array<std::pair<int, int>, 2> heights = kNoHeights; // (width, height)
    mutable int nextHeight = 0;
    std::array<int, 3> arrangedAt{-1, -1, -1}; // left, top and width last placed at

    // One layout pass asks for the height several times (the minimum, the hint, each level
    // above), and each answer goes over every card: kept until something changes.
    int heightForWidth(int width) const override
    {
        for (const auto &[w, h] : heights)
            if (w == width)
                return h;
        const int h = WidthLayout::heightForWidth(width);
        // Two widths: the hint's and the grid's own.
        heights[nextHeight] = {width, h};
        nextHeight = 1 - nextHeight;
        return h;
    }

    void invalidate() override
    {
        heights = kNoHeights;
        arrangedAt = {-1, -1, -1};
        WidthLayout::invalidate();
    }

    // The cards are placed again only when something changed since: a slice is followed by the
    // layout passes of the grid and of the page, each of which would place every card anew.
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        // The cells depend on the left, the top and the width only.
        const std::array<int, 3> at{rect.x(), rect.y(), rect.width()};
        if (at == arrangedAt)
            return;
        const int h = arrange(rect, true);
        arrangedAt = at;
        heights[nextHeight] = {rect.width(), h};
        nextHeight = 1 - nextHeight;
    }

    QLayoutItem *takeAt(int index) override
    {
        QLayoutItem *item = WidthLayout::takeAt(index);
        if (const auto it = placeOf.constFind(item); item && it != placeOf.cend()) {
            byPlace[std::size_t(*it)] = nullptr;
            placeOf.erase(it);
        }
        return item;
    }

    // A cell of the grid in order: a child, or (null) a place still to come.
    struct Cell {
        QLayoutItem *item;
        int place;
    };

    QList<Cell> cells() const
    {
        QList<Cell> out;
        out.reserve(qsizetype(byPlace.size()));
        for (std::size_t p = 0; p < byPlace.size(); ++p) {
            if (!filled[p])
                out.append({nullptr, int(p)});
            else if (QLayoutItem *item = byPlace[p]; item && shows(item))
                out.append({item, int(p)});
        }
        return out;
    }

    // Rows of cells at `width`: their heights, and the cells' columns.
    struct Rows {
        int cols = 1;
        QList<QPair<int, int>> columns;
        std::vector<int> heights;
    };

    Rows rowsAt(const QList<Cell> &all, int x, int width) const
    {
        Rows rows;
        rows.cols = CardGrid::columnsFor(width, minTileWidth, spacing, maxColumns);
        rows.columns = splitColumns(x, width, rows.cols, spacing);
        const std::size_t count = std::size_t((all.size() + rows.cols - 1) / rows.cols);
        rows.heights.assign(count, 0);
        std::vector<bool> open(count, false);
        for (qsizetype i = 0; i < all.size(); ++i) {
            const std::size_t row = std::size_t(i / rows.cols);
            if (all[i].item)
                rows.heights[row] = std::max(rows.heights[row], heightOf(all[i].item, rows.columns[int(i % rows.cols)].second));
            else
                open[row] = true;
        }
        qint64 total = 0;
        int made = 0;
        for (std::size_t r = 0; r < count; ++r)
            if (rows.heights[r] > 0) {
                total += rows.heights[r];
                ++made;
            }
        if (made > 0)
            averageRowHeight = int(total / made);
        // A row with a card to come is as tall as a row is on average, or its own cards.
        const int estimate = made > 0 ? averageRowHeight : fallbackRowHeight;
        for (std::size_t r = 0; r < count; ++r)
            if (open[r])
                rows.heights[r] = std::max(rows.heights[r], estimate);
        return rows;
    }

    std::pair<int, int> placesIn(int width, int top, int bottom) const
    {
        const QList<Cell> all = cells();
        const Rows rows = rowsAt(all, 0, width);
        int first = -1;
        int end = -1;
        int y = 0;
        for (std::size_t r = 0; r < rows.heights.size() && y < bottom; ++r) {
            const int next = y + rows.heights[r];
            if (next >= top) {
                const qsizetype from = qsizetype(r) * rows.cols;
                const qsizetype to = std::min(all.size(), from + rows.cols);
                if (first < 0)
                    first = all[from].place;
                end = all[to - 1].place + 1;
            }
            y = next + spacing;
        }
        return first < 0 ? std::pair(0, 0) : std::pair(first, end);
    }

protected:
    int arrange(const QRect &rect, bool apply) const override
    {
        const QList<Cell> all = cells();
        if (all.isEmpty())
            return 0;
        const Rows rows = rowsAt(all, rect.x(), rect.width());
        int y = rect.y();
        for (std::size_t r = 0; r < rows.heights.size(); ++r) {
            if (r > 0)
                y += spacing;
            if (apply) {
                for (int c = 0; c < rows.cols && qsizetype(r) * rows.cols + c < all.size(); ++c) {
                    QLayoutItem *item = all[qsizetype(r) * rows.cols + c].item;
                    if (!item)
                        continue;
                    const QRect cell(rows.columns[c].first, y, rows.columns[c].second, heightOf(item, rows.columns[c].second));
                    // A child not shown yet is placed all the same: it then lays its inside out once.
                    if (item->isEmpty())
                        item->widget()->setGeometry(cell);
                    else
                        item->setGeometry(cell);
                }
            }
            y += rows.heights[r];
        }
        return y - rect.y();
    }

    int preferredWidth() const override { return minTileWidth; }

private:
    // A placed child takes room unless it was hidden on purpose; one just made, not shown yet,
    // does.
    static bool shows(QLayoutItem *item)
    {
        const QWidget *w = item->widget();
        return w && !(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
    }

    // A layout item of a widget not shown yet answers no height: the widget's own then.
    static int heightOf(QLayoutItem *item, int width)
    {
        if (!item->isEmpty() || !item->widget())
            return itemHeight(item, width);
        const QWidget *w = item->widget();
        const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        return std::clamp(h, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight()));
    }
};

} // namespace

class LazyCardGrid::Sheet : public QWidget {
public:
    Sheet(int minTileWidth, int spacing, int maxColumns, int places, int fallbackRowHeight)
        : m_layout(new SheetLayout(this, minTileWidth, spacing, maxColumns))
    {
        setObjectName(QStringLiteral("qv_lazy_sheet"));
        m_layout->byPlace.assign(std::size_t(places), nullptr);
        m_layout->filled.assign(std::size_t(places), false);
        m_layout->fallbackRowHeight = std::max(0, fallbackRowHeight);
    }

    void addWidgetAt(int place, QWidget *child)
    {
        m_layout->addWidget(child);
        QLayoutItem *item = m_layout->itemAt(m_layout->count() - 1);
        m_layout->byPlace[std::size_t(place)] = item;
        m_layout->filled[std::size_t(place)] = true;
        m_layout->placeOf.insert(item, place);
        // A WidthLayout's addItem does not invalidate: the kept heights would miss the card.
        m_layout->invalidate();
    }
    // The places whose rows reach into [top, bottom) at `width`, as [first, end).
    std::pair<int, int> placesIn(int width, int top, int bottom) const { return m_layout->placesIn(width, top, bottom); }
    // Lays the cards out at `width` now, before they show, so each lays its inside out once.
    void placeAt(int width) { m_layout->setGeometry(QRect(0, 0, width, 0)); }
    int averageRowHeight() const { return m_layout->averageRowHeight; }
    // Shows cards already placed. Each show would lay the whole sheet out again (a widget shown
    // activates its parents' layouts), which makes a slice quadratic in the cards made: the
    // layout waits until all are shown, and the next settle lays it out once.
    void showAll(const QList<QWidget *> &cards)
    {
        m_layout->setEnabled(false);
        for (QWidget *card : cards)
            card->show();
        m_layout->setEnabled(true);
        m_layout->invalidate();
    }
    // Takes cards off screen, keeping their room: hidden as Qt leaves a widget added to a shown
    // parent, so they still count as waiting to be shown, and an owner's own hide() of one
    // still takes its room away.
    void putAway(const QList<QWidget *> &cards)
    {
        m_layout->setEnabled(false);
        for (QWidget *card : cards) {
            card->hide();
            card->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
        m_layout->setEnabled(true);
        m_layout->invalidate();
    }

private:
    SheetLayout *m_layout;
};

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
    m_count = std::max(0, count);
    m_cards = QList<QPointer<QWidget>>(m_count);
    m_tabHeads = QList<QPointer<QWidget>>(m_count);
    m_tabTails = QList<QPointer<QWidget>>(m_count);
    m_isMade = QList<bool>(m_count, false);
    m_onScreen.assign(std::size_t(m_count), false);
    m_made = 0;
    m_next = 0;
    m_factory = std::move(factory);
    m_sheet = new Sheet(m_minTileWidth, m_spacing, m_maxColumns, m_count, m_fallbackRowHeight);
    layout()->addWidget(m_sheet);
    if (!isVisible())
        return; // made once it shows (showEvent)
    // A refresh: what the view shows is there before the next paint, where it was.
    m_sheet->setGeometry(rect());
    const auto [top, bottom] = viewSpan();
    makeSpan(top, bottom);
    m_sheet->show();
    settle();
    QCoreApplication::postEvent(this, new QEvent(kStartSlices), Qt::LowEventPriority - 1);
}

QWidget *LazyCardGrid::card(int index) const { return index >= 0 && index < m_cards.size() ? m_cards.at(index).data() : nullptr; }

void LazyCardGrid::makeAll()
{
    m_slicer->stop();
    if (m_making)
        return;
    const QScopedValueRollback<bool> making(m_making, true);
    const bool made = makeRange(0, m_count, QDeadlineTimer(QDeadlineTimer::Forever)) > 0;
    // All on screen as well: a picture of the whole page shows every card.
    QList<QWidget *> waiting;
    for (int i = 0; i < m_count; ++i)
        if (QWidget *card = m_cards[i]; card && waitsToShow(card)) {
            waiting << card;
            m_onScreen[std::size_t(i)] = true;
        }
    if (!waiting.isEmpty())
        m_sheet->showAll(waiting);
    if (made || !waiting.isEmpty())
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
    if (m_fillQueued)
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

std::pair<int, int> LazyCardGrid::viewSpan() const
{
    QWidget *view = m_area ? m_area->viewport() : nullptr;
    if (!view || !view->isAncestorOf(this))
        view = window();
    const int y = view == this ? 0 : mapTo(view, QPoint()).y();
    return {std::max(0, -y), view->height() - y};
}

int LazyCardGrid::makeRange(int first, int end, const QDeadlineTimer &deadline)
{
    QList<int> fresh;
    for (int i = std::max(0, first); i < std::min(end, m_count); ++i) {
        if (m_isMade[i])
            continue;
        if (!fresh.isEmpty() && deadline.hasExpired())
            break;
        makeCard(i);
        if (m_cards[i])
            fresh << i;
    }
    if (fresh.isEmpty())
        return 0;
    m_sheet->placeAt(width());
    if (!m_sheet->isVisible()) {
        // Not hidden by anyone: they show with the sheet.
        for (int i : std::as_const(fresh))
            m_onScreen[std::size_t(i)] = true;
        return int(fresh.size());
    }
    // Only those near the view go on screen; the rest wait in their room until it comes to
    // them (showKept).
    const auto [keptFirst, keptEnd] = keptPlaces();
    QList<QWidget *> inReach;
    for (int i : std::as_const(fresh))
        if (i >= keptFirst && i < keptEnd && waitsToShow(m_cards[i])) {
            inReach << m_cards[i];
            m_onScreen[std::size_t(i)] = true;
        }
    if (!inReach.isEmpty())
        m_sheet->showAll(inReach);
    return int(fresh.size());
}

void LazyCardGrid::makeSpan(int top, int bottom)
{
    if (m_making || m_made >= m_count)
        return;
    const QScopedValueRollback<bool> making(m_making, true);
    // Cards made change the height of their rows, so what the span reaches: a few rounds
    // settle it (a row's cards are about the same height).
    for (int round = 0; round < 6; ++round) {
        auto [first, end] = m_sheet->placesIn(width(), top, bottom);
        // Before any card, the rows to come have no height yet: one card gives them one.
        if (m_sheet->averageRowHeight() <= 0 && m_fallbackRowHeight <= 0)
            end = std::min(end, first + 1);
        if (makeRange(first, end, QDeadlineTimer(QDeadlineTimer::Forever)) == 0)
            break;
    }
}

void LazyCardGrid::makeCard(int index)
{
    QWidget *card = m_factory ? m_factory(index) : nullptr;
    if (!card)
        card = new QWidget;
    // Off screen it keeps its room, and its layout item's kept heights: measured through the
    // widget each time, the cards waiting made every slice go over every card's layout.
    QSizePolicy policy = card->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    card->setSizePolicy(policy);
    // A card joins the window's focus chain at its end, behind the widgets that take no Tab of
    // every card made before (only those that take Tab are moved to their place). Qt's
    // setTabOrder walks back from the card over such widgets to the first that takes Tab, so
    // each card walked over all the cards before it: most of a slice near the end of 2,000. A
    // stop that takes Tab just ahead of the card ends that walk at once; hidden, Tab skips it.
    QWidget stop(this);
    stop.setFocusPolicy(Qt::TabFocus);
    // Added to a shown sheet's layout, a card would be shown on a later turn (the layout queues
    // it): it waits hidden instead, until the view comes near it (showKept).
    const bool waits = m_sheet->isVisible();
    if (waits)
        card->hide();
    m_sheet->addWidgetAt(index, card);
    if (waits)
        card->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    // Polished before it is measured: the style sheet sets paddings and fonts.
    card->ensurePolished();
    m_cards[index] = card;
    m_isMade[index] = true;
    ++m_made;
    while (m_next < m_count && m_isMade[m_next])
        ++m_next;
    keepTabOrder(index);
}

void LazyCardGrid::keepTabOrder(int index)
{
    QWidget *card = m_cards[index];
    // A widget's own widgets follow it in the chain, together.
    QList<QWidget *> mine;
    for (QWidget *w = card; w == card || card->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            mine << w;
        if (w->nextInFocusChain() == card)
            break;
    }
    if (mine.isEmpty())
        return;
    m_tabHeads[index] = mine.first();
    m_tabTails[index] = mine.last();
    QWidget *after = nullptr;
    for (int i = index - 1; i >= 0 && !after; --i)
        after = m_tabTails[i];
    QWidget *before = nullptr;
    for (int i = index + 1; i < m_count && !after && !before; ++i)
        before = m_tabHeads[i];
    if (!after && before) {
        // The first of the cards made so far: just ahead of the one that follows it.
        after = before->previousInFocusChain();
        if (after == card || card->isAncestorOf(after))
            return;
    }
    if (!after)
        return;
    for (QWidget *w : std::as_const(mine)) {
        QWidget::setTabOrder(after, w);
        after = w;
    }
    if (before)
        QWidget::setTabOrder(after, before);
}

void LazyCardGrid::fillView()
{
    if (!isVisible())
        return;
    if (m_making) {
        // A scroll while cards are being made (their layout moved the view): right after.
        fillViewLater();
        return;
    }
    if (made() < m_count) {
        const int from = m_made;
        const auto [top, bottom] = viewSpan();
        makeSpan(top, bottom);
        if (m_made > from)
            settle();
    }
    showKept();
}

std::pair<int, int> LazyCardGrid::keptPlaces() const
{
    const auto [top, bottom] = viewSpan();
    const int reach = std::max(0, bottom - top) * kKeptViews;
    return m_sheet->placesIn(width(), top - reach, bottom + reach);
}

bool LazyCardGrid::waitsToShow(const QWidget *card)
{
    return card->isHidden() && !card->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void LazyCardGrid::showKept()
{
    if (!m_sheet->isVisible() || m_count == 0)
        return;
    const auto [first, end] = keptPlaces();
    // Where Tab comes in from before or after the grid: Qt's walk passes over hidden widgets.
    int head = -1;
    int tail = -1;
    for (int i = 0; i < m_count && head < 0; ++i)
        if (m_tabHeads[i])
            head = i;
    for (int i = m_count - 1; i > head && tail < 0; --i)
        if (m_tabTails[i])
            tail = i;
    const QWidget *focus = QApplication::focusWidget();
    QList<QWidget *> show;
    QList<QWidget *> away;
    for (int i = 0; i < m_count; ++i) {
        const bool kept = (i >= first && i < end) || i == head || i == tail;
        if (kept == m_onScreen[std::size_t(i)])
            continue;
        QWidget *card = m_cards[i];
        if (!card) {
            m_onScreen[std::size_t(i)] = false;
        } else if (kept) {
            // One its owner hid stays hidden.
            if (waitsToShow(card))
                show << card;
            m_onScreen[std::size_t(i)] = true;
        } else if (card->isHidden()) {
            m_onScreen[std::size_t(i)] = false;
        } else if (!focus || (focus != card && !card->isAncestorOf(focus))) {
            // Hiding the focus would move it.
            away << card;
            m_onScreen[std::size_t(i)] = false;
        }
    }
    if (!away.isEmpty())
        m_sheet->putAway(away);
    if (!show.isEmpty())
        m_sheet->showAll(show);
}

int LazyCardGrid::cardHolding(const QWidget *widget) const
{
    while (widget && widget->parentWidget() != m_sheet)
        widget = widget->parentWidget();
    if (!widget)
        return -1;
    for (int i = 0; i < m_count; ++i)
        if (m_cards[i] == widget)
            return i;
    return -1;
}

bool LazyCardGrid::focusNextPrevChild(bool next)
{
    // Tab from a card goes on to the next card that takes it, which may be off screen: it is
    // shown first, or Qt's walk would pass over it and leave the grid.
    if (const int at = m_sheet->isVisible() ? cardHolding(QApplication::focusWidget()) : -1; at >= 0) {
        const int step = next ? 1 : -1;
        for (int i = at + step; i >= 0 && i < m_count; i += step) {
            QWidget *stop = next ? m_tabHeads[i] : m_tabTails[i];
            QWidget *card = m_cards[i];
            if (!stop || !card || (card->isHidden() && !waitsToShow(card)))
                continue;
            if (waitsToShow(card)) {
                m_sheet->showAll({card});
                m_onScreen[std::size_t(i)] = true;
            }
            if (stop->isEnabled() && stop->isVisibleTo(card))
                break;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void LazyCardGrid::keepViewWhile(const std::function<void()> &make)
{
    QScrollBar *bar = m_area ? m_area->verticalScrollBar() : nullptr;
    QWidget *view = m_area ? m_area->viewport() : nullptr;
    QPointer<QWidget> anchor;
    int before = 0;
    const auto [top, bottom] = viewSpan();
    // Out of view, it has no card to keep in place (and the search goes over every card).
    if (bar && bar->value() > 0 && view->isAncestorOf(this) && bottom > 0 && top < height()) {
        const auto [first, end] = m_sheet->placesIn(width(), top, bottom);
        for (int i = first; i < end && !anchor; ++i)
            if (m_cards[i] && m_cards[i]->isVisible())
                anchor = m_cards[i];
        if (anchor)
            before = anchor->mapTo(view, QPoint()).y();
    }
    make();
    if (anchor) {
        if (const int moved = anchor->mapTo(view, QPoint()).y() - before; moved != 0)
            bar->setValue(bar->value() + moved);
    }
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
    if (!isVisible() || made() >= m_count || m_making)
        return;
    keepViewWhile([this] {
        const QScopedValueRollback<bool> making(m_making, true);
        if (makeRange(m_next, m_count, QDeadlineTimer(kSliceMs)) > 0)
            settle();
    });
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
