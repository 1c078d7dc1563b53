/*
 * Turns the width a component is given into child positions, and replaces or removes widget
 * subtrees in a running window. In the WidthLayout classes one arrange() serves both measuring
 * (apply false, from heightForWidth) and placing (apply true, from setGeometry), so the height
 * promised and the height used come from the same arithmetic. The container widgets own such a
 * layout, pass their children to it, and answer questions about their columns with the same width
 * test on their own width. Replaced content leaves through clearLayout() or retire(); the latter
 * feeds one queue shared by all callers and drained by the event loop. placeInTabOrder() comes
 * after new content already stands in its window.
 */
#include "widgets/layout.h"

#include "widgets/floating_button.h"
#include "widgets/theme.h"

#include "core/tasks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------
// WidthLayout

WidthLayout::WidthLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// The layout owns its items, not the widgets in them: deleting a widget's item leaves the widget
// to its parent. QLayout does not delete a subclass's items, so it happens here.
WidthLayout::~WidthLayout()
{
    while (!m_items.isEmpty())
        delete m_items.takeFirst();
}

// Takes ownership of the item but does not invalidate the layout; code that adds an item directly
// has to do that itself, as PageList::addSpacing() does.
void WidthLayout::addItem(QLayoutItem *item) { m_items.append(item); }

int WidthLayout::count() const { return int(m_items.size()); }

QLayoutItem *WidthLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// Ownership of the item passes to the caller. Null past the end is what stops loops such as the
// one in clearLayout().
QLayoutItem *WidthLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations WidthLayout::expandingDirections() const { return Qt::Horizontal; }

// A dry run of arrange() at the origin with height 0, so an arrange() must not let its result
// depend on the height of the rectangle it gets.
int WidthLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize WidthLayout::sizeHint() const
{
    const int w = preferredWidth();
    return {w, heightForWidth(w)};
}

// No minimum is claimed, so wide children do not keep the parent from narrowing; arrange() has to
// cope with any width, even 0.
QSize WidthLayout::minimumSize() const { return {0, 0}; }

void WidthLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that geometry() returns; it places nothing, so arrange()
    // must follow.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WidthLayout::itemHeight(QLayoutItem *item, int width)
{
    int h = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    // The upper bound is raised to the minimum when an item's maximum is smaller, because
    // std::clamp requires low <= high. The minimum therefore wins: minimum 40 and maximum 30 give
    // 40.
    return std::clamp(h, item->minimumSize().height(), std::max(item->minimumSize().height(), item->maximumSize().height()));
}

QList<QLayoutItem *> WidthLayout::visibleItems() const
{
    QList<QLayoutItem *> out;
    // A spacer reports itself as empty, just like a hidden widget, so it needs its own test or the
    // space from addSpacing() would vanish.
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty() || item->spacerItem())
            out.append(item);
    return out;
}

namespace {

// The widgets Tab stops at, in the order of the tree under `widget`. One with a focus proxy
// is left to its proxy, which is found below it.
void tabStops(QWidget *widget, QList<QWidget *> &out)
{
    // Visibility is not tested: a hidden control gets its place in the order too, and has it when
    // it is shown later.
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
        out << widget;
    for (QObject *child : widget->children()) {
        // Child windows such as dialogs have a Tab order of their own and are left out.
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            tabStops(static_cast<QWidget *>(child), out);
    }
}

// The last Tab stop before `target` in the tree under `widget`; false once `target` is reached.
bool lastStopBefore(QWidget *widget, QWidget *target, QWidget *&last)
{
    // Tested before the widget's own focus policy, so `target` never counts as its own
    // predecessor. The false travels up through every level and ends the walk with `last`
    // untouched; if `target` is not in the tree, `last` ends as the tree's final stop.
    if (widget == target)
        return false;
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
        last = widget;
    for (QObject *child : widget->children()) {
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow()
            && !lastStopBefore(static_cast<QWidget *>(child), target, last))
            return false;
    }
    return true;
}

} // namespace

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    // Taking index 0 each time empties the layout front to back, since the remaining items move
    // down.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // Frees the item only; its widget is still waiting for deleteLater(). For a nested layout
        // the item is the layout object itself, so it must be emptied before this line.
        delete item;
    }
}

namespace {

// Deletes retired content from its leaves' side, a slice at a time, so no single deletion
// takes long.
class Retirer : public QObject {
public:
    // Checked between deletions, not during one, so a slice can run past this by the length of its
    // last deletion.
    static constexpr int kSliceMs = 8;
    // Deleted whole when its subtree is no larger.
    static constexpr qsizetype kSmallTree = 64;
    // Above this many direct children, each child is queued by itself, however small. At or below
    // it, only children with more than kSmallTree descendants are split off.
    static constexpr qsizetype kManyParts = 16;

    static Retirer &instance()
    {
        // Created on first use and parented to the application object, which must exist by then.
        static auto *retirer = new Retirer(QCoreApplication::instance());
        return *retirer;
    }

    void add(QWidget *content)
    {
        // The queue holds guarded pointers and does not own the content: if its parent dies first,
        // the entry turns null and slice() skips it.
        m_queue.append(content);
        m_timer.start();
    }

private:
    explicit Retirer(QObject *parent) : QObject(parent)
    {
        m_timer.setSingleShot(true);
        // A zero interval fires on the next turn of the event loop, so the call that retired the
        // content, and any event handler it runs in, finishes before the deletion starts.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &Retirer::slice);
    }

    // Works the queue as a stack. For content with 40 direct children of 4 descendants each, the
    // total of 200 exceeds 64 and 40 exceeds 16, so the content goes back with its 40 children on
    // top. Each child is then small enough to delete whole, and the content comes up again with no
    // descendants and is deleted last.
    void slice()
    {
        const QDeadlineTimer deadline(kSliceMs);
        while (!m_queue.isEmpty() && !deadline.hasExpired()) {
            QPointer<QWidget> next = m_queue.takeLast();
            if (!next)
                continue;
            if (next->findChildren<QWidget *>().size() <= kSmallTree) {
                delete next.data();
                continue;
            }
            // Its large children first, then itself once they are gone. A few small parts stay
            // with it (a widget may keep plain pointers to its parts); a list's many items go
            // on their own.
            const QList<QWidget *> children = next->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            QList<QPointer<QWidget>> first;
            for (QWidget *child : children)
                if (children.size() > kManyParts || child->findChildren<QWidget *>().size() > kSmallTree)
                    first.append(child);
            // Reached with at most 16 children of at most 64 descendants each, so one deletion
            // here covers at most 16 * 65 = 1040 widgets below `next`.
            if (first.isEmpty()) {
                delete next.data(); // a few parts, each small: as small as it gets
                continue;
            }
            // The order matters: entries are taken from the end, so the children appended after
            // their parent are deleted before it is looked at again. Reversed, the parent would
            // come up unchanged and be queued again without end.
            m_queue.append(next);
            m_queue.append(first);
        }
        // The timer is single-shot, so leftover work needs a new start; returning in between lets
        // input and painting run.
        if (!m_queue.isEmpty())
            m_timer.start();
    }

    QList<QPointer<QWidget>> m_queue;
    QTimer m_timer;
};

} // namespace

void retire(QWidget *content)
{
    if (!content)
        return;
    // The layout item goes at once, so a replacement can take the space now; the widget stays a
    // child of its parent until slice() deletes it.
    if (QWidget *parent = content->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(content);
    content->hide();
    markGone(content);
    Retirer::instance().add(content);
}

void placeInTabOrder(QWidget *rebuilt)
{
    if (!rebuilt)
        return;
    QList<QWidget *> stops;
    tabStops(rebuilt, stops);
    if (stops.isEmpty())
        return;
    QWidget *before = nullptr;
    // Searches from the top of the window, so the predecessor may sit in any other part of the
    // page. With none, the new controls are only chained among themselves.
    lastStopBefore(rebuilt->window(), rebuilt, before);
    if (before)
        QWidget::setTabOrder(before, stops.first());
    // Has to run front to back after the first control is anchored, as each call moves the second
    // widget to just behind the first. With A before and X, Y inside, the calls give A, X, then X,
    // Y.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void clearScrollBackground(QScrollArea *area)
{
    // The selectors below match on this property, which limits the style to areas marked this way;
    // a scroll area nested in the content keeps its own look.
    area->setProperty("clearBackground", true);
    area->setStyleSheet(QStringLiteral(
        "QScrollArea[clearBackground=\"true\"],"
        "QScrollArea[clearBackground=\"true\"] > QWidget#qt_scrollarea_viewport,"
        "QScrollArea[clearBackground=\"true\"] > QWidget#qt_scrollarea_viewport > QWidget"
        " { background: transparent; border: none; }"));
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns this fill on, so the function has to be called after the
    // content widget is set.
    if (area->widget())
        area->widget()->setAutoFillBackground(false);
}

// Rounds the two edges of each cell instead of its width, so errors do not add up. For x 0, width
// 100, 3 columns and gap 10 the cell is 26.67, and the results are (0, 27), (37, 26) and (73, 27):
// the last ends at 100. When the gaps alone exceed the width, the cells get width 0 rather than a
// negative one.
QList<QPair<int, int>> splitColumns(int x, int width, int columns, int gap)
{
    QList<QPair<int, int>> cells;
    columns = std::max(1, columns);
    const double cell = double(width - (columns - 1) * gap) / columns;
    for (int i = 0; i < columns; ++i) {
        const double start = i * (cell + gap);
        const int left = x + int(std::lround(start));
        const int right = x + int(std::lround(start + cell));
        cells.append({left, std::max(0, right - left)});
    }
    return cells;
}

namespace Box {

QWidget *column(QWidget *parent, int spacing, QMargins margins)
{
    auto *w = new QWidget(parent);
    columnLayout(w, spacing)->setContentsMargins(margins);
    return w;
}

QWidget *row(QWidget *parent, int spacing)
{
    auto *w = new QWidget(parent);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return w;
}

QVBoxLayout *columnLayout(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The cast is unchecked, so the widget must really carry a QVBoxLayout; one made by row() does
// not.
QVBoxLayout *columnOf(QWidget *column) { return static_cast<QVBoxLayout *>(column->layout()); }

} // namespace Box

namespace {

// Stacks `items` from `y` in a column at x..x+width, `gap` between them; gives the bottom.
int stack(const QList<QLayoutItem *> &items, int x, int y, int width, int gap, bool apply)
{
    bool first = true;
    for (QLayoutItem *item : items) {
        // The gap goes in front of every item but the first, so none trails the last and an empty
        // list returns `y` unchanged.
        if (!first)
            y += gap;
        first = false;
        const int h = WidthLayout::itemHeight(item, width);
        if (apply)
            item->setGeometry(QRect(x, y, width, h));
        y += h;
    }
    return y;
}

// One child in the frame of a ResponsiveCenter: filling the frame, or (with a width limit)
// at its left end, no wider than the limit and as tall as itself.
class FrameLayout : public WidthLayout {
public:
    FrameLayout(QWidget *parent, int maxWidth, int top, std::optional<int> childMaxWidth)
        : WidthLayout(parent), m_maxWidth(maxWidth), m_top(top), m_childMaxWidth(childMaxWidth)
    {
    }

    // Without a width limit this follows the child. A child with no height-for-width, such as a
    // scrolling page, then has its own size hint and minimum height passed on by the two methods
    // below, instead of values worked out by arrange().
    bool hasHeightForWidth() const override
    {
        QLayoutItem *item = child();
        return m_childMaxWidth || (item && item->hasHeightForWidth());
    }

    Qt::Orientations expandingDirections() const override
    {
        QLayoutItem *item = child();
        Qt::Orientations dirs = Qt::Horizontal;
        // Lets a child that wants to grow in height make the frame grow too. With a width limit
        // the child keeps its natural height, so only the horizontal direction is reported.
        if (!m_childMaxWidth && item)
            dirs |= item->expandingDirections();
        return dirs;
    }

    QSize sizeHint() const override
    {
        QLayoutItem *item = child();
        if (hasHeightForWidth() || !item)
            return WidthLayout::sizeHint();
        return item->sizeHint();
    }

    QSize minimumSize() const override
    {
        QLayoutItem *item = child();
        if (hasHeightForWidth() || !item)
            return WidthLayout::minimumSize();
        return {0, item->minimumSize().height()};
    }

protected:
    int arrange(const QRect &rect, bool apply) const override
    {
        QLayoutItem *item = child();
        const QRect frame = ResponsiveCenter::childRect(rect, m_maxWidth, m_top);
        // The top space when the frame is narrower than `rect`, otherwise 0. It counts towards the
        // height even with no child.
        const int above = frame.y() - rect.y();
        if (!item)
            return above;
        if (m_childMaxWidth) {
            const int w = std::min(frame.width(), *m_childMaxWidth);
            const int h = itemHeight(item, w);
            if (apply)
                item->setGeometry(QRect(frame.x(), frame.y(), w, h));
            return above + h;
        }
        const int h = itemHeight(item, frame.width());
        // The child fills a taller frame, but the returned height is its natural one; returning
        // the stretched height would make the answer depend on the space offered.
        if (apply)
            item->setGeometry(QRect(frame.x(), frame.y(), frame.width(), std::max(h, frame.height())));
        return above + h;
    }

    int preferredWidth() const override
    {
        QLayoutItem *item = child();
        const int own = item ? item->sizeHint().width() : 0;
        return m_childMaxWidth ? std::min(own, *m_childMaxWidth) : own;
    }

private:
    QLayoutItem *child() const
    {
        for (QLayoutItem *item : m_items)
            if (!item->isEmpty())
                return item;
        return nullptr;
    }

    int m_maxWidth;
    int m_top;
    std::optional<int> m_childMaxWidth;
};

} // namespace

// ---------------------------------------------------------------------------------------
// PageList

class PageList::ListLayout : public WidthLayout {
public:
    ListLayout(QWidget *parent, PageList *list) : WidthLayout(parent), m_list(list) {}

    void insertWidgetAt(int index, QWidget *widget)
    {
        // Makes the widget a child of the content widget, which will delete it; the QWidgetItem
        // only refers to it. The index counts hidden children and spacers as well.
        addChildWidget(widget);
        m_items.insert(std::clamp(index, 0, int(m_items.size())), new QWidgetItem(widget));
        invalidate();
    }

protected:
    int arrange(const QRect &rect, bool apply) const override
    {
        // The insets come from the list's own width; what the viewport lacks of it (the
        // vertical scroll bar) is taken from the right inset.
        const int outer = m_list->width();
        // A floating button over the list's page takes room at the end, so it covers no row
        // once the list is scrolled to its end.
        const int bottom = std::max(m_list->bottom(), FloatingButton::reserveFor(m_list));
        const PageInsets in = PageList::insetsFor(outer, m_list->maxWidth(), bottom);
        // For a list 1000 wide with maxWidth 1200, both insets are 24. A 15 px scroll bar leaves a
        // viewport of 985, so the right inset drops to 9 and the column stays 985 - 24 - 9 = 952,
        // as without the bar. A bar wider than the inset does narrow the column, since the inset
        // stops at 0.
        const int reserved = std::max(0, outer - rect.width());
        const int right = std::max(0, in.right - reserved);
        const int width = std::max(0, rect.width() - in.left - right);
        const int end = stack(visibleItems(), rect.x() + in.left, rect.y() + in.top, width, 0, apply);
        return end - rect.y() + in.bottom;
    }

private:
    PageList *m_list;
};

PageList::PageList(QWidget *parent, int maxWidth, int bottom)
    : QScrollArea(parent), m_content(new QWidget), m_maxWidth(maxWidth), m_bottom(bottom)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The layout is in place before setWidget(), as QScrollArea expects, and
    // clearScrollBackground() comes last because setWidget() turns the content's fill back on.
    m_layout = new ListLayout(m_content, this);
    setWidget(m_content);
    clearScrollBackground(this);
}

void PageList::addWidget(QWidget *child) { m_layout->insertWidgetAt(m_layout->count(), child); }

void PageList::insertWidget(int index, QWidget *child) { m_layout->insertWidgetAt(index, child); }

void PageList::addSpacing(int height)
{
    m_layout->addItem(new QSpacerItem(0, height, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_layout->invalidate();
}

PageInsets PageList::insetsFor(int width, int maxWidth, int bottom)
{
    PageInsets in;
    const bool wide = width >= kWideWidth;
    // At width 1600 and maxWidth 1200 each side gets 200, leaving a column of 1200. At 1000 the
    // formula is negative and 24 applies.
    const int side = wide ? std::max(24, (width - maxWidth) / 2) : 16;
    in.left = side;
    in.right = side;
    in.top = wide ? 20 : 8;
    in.bottom = bottom;
    return in;
}

void PageList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The insets follow the list's width even when the viewport's stays the same.
    m_layout->invalidate();
}

// ---------------------------------------------------------------------------------------
// ResponsiveCenter, HeaderControl

ResponsiveCenter::ResponsiveCenter(QWidget *child, int maxWidth, int top, QWidget *parent)
    : QWidget(parent), m_child(child)
{
    auto *layout = new FrameLayout(this, maxWidth, top, std::nullopt);
    if (child)
        layout->addWidget(child);
}

QRect ResponsiveCenter::childRect(const QRect &rect, int maxWidth, int top)
{
    // The extra 48 is 24 for each side: a PageList with the same maxWidth inside a box this wide
    // gets insets of 24 and a column of exactly maxWidth.
    const int limit = maxWidth + 48;
    if (rect.width() <= limit)
        return rect;
    // For maxWidth 1200 and a rectangle 1448 wide, the box starts 100 in and is 1248 wide. The
    // height stops at 0, as measuring passes in a rectangle without height.
    return {rect.x() + (rect.width() - limit) / 2, rect.y() + top, limit, std::max(0, rect.height() - top)};
}

HeaderControl::HeaderControl(QWidget *child, int maxWidth, QWidget *parent) : QWidget(parent), m_child(child)
{
    auto *layout = new FrameLayout(this, kFrameWidth, 0, maxWidth);
    if (child)
        layout->addWidget(child);
    // Keeps a column from giving the control spare height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// ---------------------------------------------------------------------------------------
// CenteredScaffold

CenteredScaffold::CenteredScaffold(QWidget *body, int maxWidth, QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_maxWidth(maxWidth), m_body(body)
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Stretch 1 gives the body all the height that the bars leave.
    m_column->addWidget(new ResponsiveCenter(body, maxWidth, 8), 1);
}

void CenteredScaffold::setAppBar(QWidget *appBar)
{
    if (m_appBar)
        m_appBar->deleteLater();
    m_appBar = appBar;
    if (appBar)
        m_column->insertWidget(0, appBar);
}

void CenteredScaffold::setBottom(QWidget *bottom)
{
    if (m_bottomBar)
        m_bottomBar->deleteLater();
    // Cleared before the early return, so placeButton() and eventFilter() no longer consult the
    // bar that is about to be deleted.
    m_bottomBar = nullptr;
    if (!bottom)
        return;
    m_bottomBar = new ResponsiveCenter(bottom, m_maxWidth, 8);
    // The column sets the bar's position after this call, and its content can change its height
    // later; watching it keeps the button above it.
    m_bottomBar->installEventFilter(this);
    m_column->addWidget(m_bottomBar);
}

void CenteredScaffold::setFloatingActionButton(QWidget *button)
{
    if (m_button)
        m_button->deleteLater();
    m_button = button;
    if (!button)
        return;
    // The button belongs to no layout, so placeButton() alone sets its geometry. Reparenting hides
    // a widget, hence the explicit show(), and raise() puts it over the body.
    button->setParent(this);
    button->installEventFilter(this);
    button->show();
    button->raise();
    placeButton();
}

void CenteredScaffold::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeX::c().background);
}

void CenteredScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

bool CenteredScaffold::eventFilter(QObject *watched, QEvent *event)
{
    // A LayoutRequest means the button's content changed and its size hint may have too. The
    // events are only observed: the base class result lets them reach their widget.
    if ((watched == m_button && event->type() == QEvent::LayoutRequest) ||
        (watched == m_bottomBar && (event->type() == QEvent::Resize || event->type() == QEvent::Move)))
        placeButton();
    return QWidget::eventFilter(watched, event);
}

void CenteredScaffold::placeButton()
{
    if (!m_button)
        return;
    const QSize size = m_button->sizeHint().expandedTo(m_button->minimumSize());
    // In a scaffold 400 wide with a visible bar at y 640, a 56 x 56 button goes to x = 400 - 16 -
    // 56 = 328 and y = 640 - 16 - 56 = 568. With no bar, or a hidden one, the scaffold's height
    // takes the place of 640.
    const int bottomEdge = (m_bottomBar && m_bottomBar->isVisible()) ? m_bottomBar->y() : height();
    m_button->setGeometry(width() - 16 - size.width(), bottomEdge - 16 - size.height(), size.width(), size.height());
    m_button->raise();
}

// ---------------------------------------------------------------------------------------
// CardGrid

class CardGrid::GridLayout : public WidthLayout {
public:
    GridLayout(QWidget *parent, int minTileWidth, int spacing, int maxColumns)
        : WidthLayout(parent), minTileWidth(minTileWidth), spacing(spacing), maxColumns(maxColumns)
    {
    }

    const int minTileWidth;
    const int spacing;
    const int maxColumns;

protected:
    int arrange(const QRect &rect, bool apply) const override
    {
        const QList<QLayoutItem *> items = visibleItems();
        if (items.isEmpty())
            return 0;
        // Never below 1, which the row loop relies on to advance.
        const int cols = CardGrid::columnsFor(rect.width(), minTileWidth, spacing, maxColumns);
        const QList<QPair<int, int>> cells = splitColumns(rect.x(), rect.width(), cols, spacing);
        int y = rect.y();
        int rowHeight = 0;
        for (qsizetype start = 0; start < items.size(); start += cols) {
            // The step to the next row is taken only once that row exists, and the last row's
            // height is added after the loop, so no spacing trails the grid.
            if (start > 0)
                y += rowHeight + spacing;
            rowHeight = 0;
            for (int c = 0; c < cols && start + c < items.size(); ++c) {
                QLayoutItem *item = items.at(start + c);
                const int h = itemHeight(item, cells[c].second);
                rowHeight = std::max(rowHeight, h);
                if (apply)
                    item->setGeometry(QRect(cells[c].first, y, cells[c].second, h));
            }
        }
        y += rowHeight;
        return y - rect.y();
    }

    int preferredWidth() const override { return minTileWidth; }
};

CardGrid::CardGrid(int minTileWidth, int spacing, int maxColumns, QWidget *parent)
    : QWidget(parent), m_layout(new GridLayout(this, minTileWidth, spacing, std::max(1, maxColumns)))
{
}

void CardGrid::addWidget(QWidget *child) { m_layout->addWidget(child); }

int CardGrid::columns() const
{
    return columnsFor(width(), m_layout->minTileWidth, m_layout->spacing, m_layout->maxColumns);
}

int CardGrid::columnsFor(int width, int minTileWidth, int spacing, int maxColumns)
{
    // n tiles need n - 1 gaps; adding one spacing to the width lets every tile count with a gap.
    // With tiles of 300 and spacing 20, a width of 700 gives 720 / 320 = 2.25, so 2 columns, and
    // 940 gives exactly 3. A width below one tile still gives 1.
    const double fit = std::floor(double(width + spacing) / double(minTileWidth + spacing));
    return int(std::clamp(fit, 1.0, double(std::max(1, maxColumns))));
}

// ---------------------------------------------------------------------------------------
// TileGrid

class TileGrid::GridLayout : public WidthLayout {
public:
    GridLayout(QWidget *parent, std::optional<int> columns) : WidthLayout(parent), fixed(columns) {}

    const std::optional<int> fixed;

protected:
    int arrange(const QRect &rect, bool apply) const override
    {
        const QList<QLayoutItem *> tiles = visibleItems();
        if (tiles.isEmpty())
            return 0;
        const int cols = TileGrid::columnsFor(rect.width(), int(tiles.size()), fixed);
        // A short last row keeps empty cells, so its tiles are as wide as the others.
        const QList<QPair<int, int>> cells = splitColumns(rect.x(), rect.width(), cols, kGap);
        int y = rect.y();
        for (qsizetype start = 0; start < tiles.size(); start += cols) {
            if (start > 0)
                y += kGap;
            const qsizetype end = std::min(tiles.size(), start + cols);
            int rowHeight = 0;
            // The whole row is measured before any of it is placed, since each tile is given the
            // height of the tallest.
            for (qsizetype i = start; i < end; ++i)
                rowHeight = std::max(rowHeight, itemHeight(tiles.at(i), cells[int(i - start)].second));
            if (apply)
                for (qsizetype i = start; i < end; ++i) {
                    const auto &cell = cells[int(i - start)];
                    tiles.at(i)->setGeometry(QRect(cell.first, y, cell.second, rowHeight));
                }
            y += rowHeight;
        }
        return y - rect.y();
    }
};

TileGrid::TileGrid(std::optional<int> columns, QWidget *parent)
    : QWidget(parent), m_layout(new GridLayout(this, columns ? std::optional<int>(std::max(1, *columns)) : std::nullopt))
{
}

void TileGrid::addWidget(QWidget *tile) { m_layout->addWidget(tile); }

// Hidden tiles are left out as in arrange(), because the number of tiles shown can change the
// column count.
int TileGrid::columns() const
{
    int tiles = 0;
    for (int i = 0; i < m_layout->count(); ++i)
        tiles += m_layout->itemAt(i)->isEmpty() ? 0 : 1;
    return columnsFor(width(), tiles, m_layout->fixed);
}

int TileGrid::columnsFor(int width, int tiles, std::optional<int> columns)
{
    if (columns)
        return std::max(1, *columns);
    const int byWidth = width >= 860 ? 4 : width >= 560 ? 3 : 2;
    // More tiles than columns: at width 900, six tiles become 3 + 3 instead of 4 + 2, while five
    // stay 4 + 1 and nine stay 4 + 4 + 1. The exception can only apply to six.
    if (tiles > byWidth)
        return (byWidth == 4 && tiles % 3 == 0 && tiles <= 6) ? 3 : byWidth;
    // Three tiles at width 900 get three wide columns. No tiles still count as one column, so the
    // result can be used as a divisor or a step.
    return std::max(tiles, 1);
}

// ---------------------------------------------------------------------------------------
// TwoPane

class TwoPane::PaneLayout : public WidthLayout {
public:
    PaneLayout(QWidget *parent, int leftWidth, int breakpoint, int gap, std::optional<int> maxSingleWidth)
        : WidthLayout(parent), leftWidth(leftWidth), breakpoint(breakpoint), gap(gap), maxSingleWidth(maxSingleWidth)
    {
    }

    // Appends to both lists itself, as going through addItem() would record the widget as left.
    void addSide(QWidget *widget, bool right)
    {
        addChildWidget(widget);
        m_items.append(new QWidgetItem(widget));
        m_right.append(right);
        invalidate();
    }

    void addItem(QLayoutItem *item) override
    {
        WidthLayout::addItem(item);
        m_right.append(false);
    }

    // m_right runs parallel to m_items, so both must lose the same index. Qt also comes through
    // here when a child widget is removed or deleted; without the override later widgets would
    // take on their neighbours' sides.
    QLayoutItem *takeAt(int index) override
    {
        if (index >= 0 && index < m_right.size())
            m_right.removeAt(index);
        return WidthLayout::takeAt(index);
    }

    const int leftWidth;
    const int breakpoint;
    const int gap;
    const std::optional<int> maxSingleWidth;

protected:
    int arrange(const QRect &rect, bool apply) const override
    {
        QList<QLayoutItem *> left, right;
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (!m_items.at(i)->isEmpty())
                (m_right.at(i) ? right : left).append(m_items.at(i));
        const int w = rect.width();
        if (w >= breakpoint) {
            const int leftEnd = stack(left, rect.x(), rect.y(), leftWidth, 0, apply);
            // With leftWidth 300, gap 20 and a width of 1000, the right column starts at 320 and
            // is 680 wide. The two sides stack independently and the taller one sets the height.
            const int rightEnd = stack(right, rect.x() + leftWidth + gap, rect.y(), std::max(0, w - leftWidth - gap), 0, apply);
            return std::max(leftEnd, rightEnd) - rect.y();
        }
        const int column = (maxSingleWidth && w > *maxSingleWidth) ? *maxSingleWidth : w;
        // With maxSingleWidth 600 and a width of 800, the single column is 600 wide and starts 100
        // in.
        const int x = rect.x() + (w - column) / 2;
        return stack(left + right, x, rect.y(), column, 0, apply) - rect.y();
    }

    // Makes the size hint ask for the narrowest width that still shows two columns.
    int preferredWidth() const override { return breakpoint; }

private:
    QList<bool> m_right;
};

TwoPane::TwoPane(int leftWidth, int breakpoint, int gap, std::optional<int> maxSingleWidth, QWidget *parent)
    : QWidget(parent), m_layout(new PaneLayout(this, leftWidth, breakpoint, gap, maxSingleWidth))
{
}

void TwoPane::addLeft(QWidget *child) { m_layout->addSide(child, false); }

void TwoPane::addRight(QWidget *child) { m_layout->addSide(child, true); }

bool TwoPane::isSplit() const { return width() >= m_layout->breakpoint; }

ListAlignedRow::ListAlignedRow(QWidget *content, int maxWidth, QWidget *parent) : QWidget(parent), m_maxWidth(maxWidth)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(content);
    // Sets margins before the first resize, so early size hints include them; the layout must
    // already exist.
    place();
}

void ListAlignedRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ListAlignedRow::place()
{
    // Uses the row's own width, so its edges line up with the list's column only while both
    // widgets are equally wide. Just the side inset is taken, which the bottom value does not
    // affect.
    const int side = PageList::insetsFor(width(), m_maxWidth, 0).left;
    layout()->setContentsMargins(side, 4, side, 4);
}
