/*
 * Holds JSON records fetched page by page from a loader coroutine and shows them, a spinner, an
 * empty note or a failure note from one stack. Scrolling, resizing or a page just added leads to a
 * check of the distance to the end, which may start the next load; its rows are filtered by key
 * and appended to the model. A generation number ties the asynchronous parts together: a reply
 * counts only while the number its load started with is still current. With a row painter set, a
 * delegate measures and paints rows, and an event filter turns clicks and keys into opening one.
 */
#include "widgets/paged_list.h"

#include "core/tasks.h"
#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/painted_rows.h"

#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

int JsonRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children, so a valid parent, which is a row, has
    // none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JsonRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == RowRole)
        return index.row();
    if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && m_text)
        return m_text(row(index.row()));
    return {};
}

void JsonRowsModel::append(std::vector<JsonValue> rows)
{
    // An insert of no rows would give the range below a last row before its first.
    if (rows.empty())
        return;
    // Both ends are inclusive and must be worked out before the rows go in: with 30 held and 30
    // arriving the range is 30 to 59.
    beginInsertRows(QModelIndex(), rowCount(), rowCount() + int(rows.size()) - 1);
    for (JsonValue &r : rows)
        m_rows.push_back(std::move(r));
    endInsertRows();
}

void JsonRowsModel::setRow(int i, JsonValue row)
{
    if (i < 0 || i >= rowCount())
        return;
    m_rows[std::size_t(i)] = std::move(row);
    emit dataChanged(index(i), index(i));
}

void JsonRowsModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// ---------------------------------------------------------------------------------------

namespace {

// Paints each row with the list's painter, as tall as it says for the view's width. The heights
// are kept per row until the width or the row changes: the view asks for every row's on each
// layout, and a long list is laid out again whenever a page arrives.
class PaintedRowDelegate : public QStyledItemDelegate {
public:
    PaintedRowDelegate(QListView *view, const JsonRowsModel *model, std::unique_ptr<RowPainter> painter,
                       const QPersistentModelIndex *pressed)
        : QStyledItemDelegate(view), m_view(view), m_model(model), m_painter(std::move(painter)), m_pressed(pressed)
    {
        // New rows get -1, meaning not measured yet, at their own place, so the heights already
        // known stay with their rows. If the cache is shorter than `first`, nothing is inserted
        // and sizeHint() fills the gap when next asked.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            if (std::size_t(first) <= m_heights.size())
                m_heights.insert(m_heights.begin() + first, std::size_t(last - first + 1), -1);
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
            for (int i = from.row(); i <= to.row() && std::size_t(i) < m_heights.size(); ++i)
                m_heights[std::size_t(i)] = -1;
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { m_heights.clear(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_heights.clear(); });
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int width = m_view->viewport()->width();
        // Heights hold for one width only, so the first question at a new width drops them all.
        if (width != m_width) {
            m_width = width;
            m_heights.clear();
        }
        const int row = index.row();
        if (row < 0 || row >= m_model->rowCount())
            return {};
        if (m_heights.size() < std::size_t(m_model->rowCount()))
            m_heights.resize(std::size_t(m_model->rowCount()), -1);
        int &height = m_heights[std::size_t(row)];
        // At least 1, so a painter's answer of 0 or less still gives the row a place and can't be
        // taken for the -1 of an unmeasured row.
        if (height < 0)
            height = std::max(m_painter->height(m_model->row(row), row, width), 1);
        return {width, height};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.row() < 0 || index.row() >= m_model->rowCount())
            return;
        RowState state;
        state.hovered = option.state.testFlag(QStyle::State_MouseOver);
        state.focused = option.state.testFlag(QStyle::State_HasFocus);
        // m_pressed points at the list's own member, so a press or release there shows at the next
        // paint without telling the delegate. While nothing is pressed it is invalid and equals no
        // real row.
        state.pressed = *m_pressed == index;
        painter->save();
        m_painter->paint(*painter, option.rect, m_model->row(index.row()), index.row(), state);
        painter->restore();
    }

private:
    QListView *m_view;
    const JsonRowsModel *m_model;
    std::unique_ptr<RowPainter> m_painter;
    const QPersistentModelIndex *m_pressed;
    // Mutable because sizeHint() is const and fills the cache as it answers.
    mutable int m_width = -1;
    mutable std::vector<int> m_heights;
};

} // namespace

PagedList::PagedList(PageLoad load, int perPage, QWidget *parent)
    : QWidget(parent), m_load(std::move(load)), m_perPage(perPage), m_model(new JsonRowsModel(this)),
      m_view(new QListView(this)), m_empty(new EmptyState(Icons::hourglassEmpty, QStringLiteral("Nothing here yet"))),
      m_failure(new ErrorRetry(QString(), [this] { startDetached(reload(), QStringLiteral("Load failed: ")); })),
      m_spinner(new QWidget(this)), m_stack(new QStackedLayout(this))
{
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setUniformItemSizes(false);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // A scroll is what lifts the block a failed page leaves behind. The range handler below
    // doesn't lift it, so a mere layout change doesn't repeat a failing request.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_pageFailed = false;
        checkNearEnd();
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkNearEnd(); });

    auto *spinnerColumn = new QVBoxLayout(m_spinner);
    spinnerColumn->addWidget(new Spinner(26, 2, QColor(), m_spinner), 0, Qt::AlignCenter);

    // The first widget added to a stacked layout becomes its current one, so the spinner shows
    // from the start, in step with the initial State::loading.
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_failure);
    // The first page is asked for once the constructor's caller has set the list up.
    QMetaObject::invokeMethod(this, [this] { startDetached(reload(), QStringLiteral("Load failed: ")); },
                              Qt::QueuedConnection);
}

void PagedList::setEmpty(char32_t icon, const QString &title, const QString &message)
{
    auto *empty = new EmptyState(icon, title, message);
    const int at = m_stack->indexOf(m_empty);
    m_stack->insertWidget(at, empty);
    // Read before the removal, which makes the stack choose another current widget. Removing also
    // doesn't delete, hence the deleteLater() after it.
    const bool shown = m_stack->currentWidget() == m_empty;
    m_stack->removeWidget(m_empty);
    m_empty->deleteLater();
    m_empty = empty;
    if (shown)
        m_stack->setCurrentWidget(m_empty);
}

void PagedList::setRowPainter(std::unique_ptr<RowPainter> painter, OpenRow open)
{
    m_open = std::move(open);
    m_painted = true;
    m_view->setItemDelegate(new PaintedRowDelegate(m_view, m_model, std::move(painter), &m_pressed));
    // Rows take their height from the width, so a new width lays them out again.
    m_view->setResizeMode(QListView::Adjust);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    if (m_open)
        m_view->viewport()->setCursor(Qt::PointingHandCursor);
    // The scroll bar coming or going changes the rows' width without resizing the view.
    m_view->viewport()->installEventFilter(this);
    // Two filters because keys go to the view, which has the focus, while mouse events go to its
    // viewport.
    m_view->installEventFilter(this);
    // A changed row may be taller or shorter now.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { queueLayout(); });
}

void PagedList::queueLayout()
{
    // One layout for a burst of changes (every row marked read).
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the layout, so a change made during it can queue another one.
            m_layoutQueued = false;
            m_view->doItemsLayout();
        },
        Qt::QueuedConnection);
}

void PagedList::openRow(const QModelIndex &index)
{
    if (m_open && index.isValid() && index.row() < m_model->rowCount())
        m_open(index.row());
}

void PagedList::restartPaging()
{
    // No page is held, so there is nothing to continue from and the list starts over.
    if (m_page == 0) {
        startDetached(reload(), QStringLiteral("Load failed: "));
        return;
    }
    // The new number makes a page on its way stale. A stale load returns without touching
    // m_loading, so the flag must be cleared here or checkNearEnd() would go on waiting for it.
    // With two pages held and page 3 on its way, page 3 is asked for again if the view is still
    // near the end.
    ++m_generation;
    m_loading = false;
    m_pageFailed = false;
    checkNearEnd();
}

void PagedList::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::loading: m_stack->setCurrentWidget(m_spinner); break;
    case State::rows: m_stack->setCurrentWidget(m_view); break;
    case State::empty: m_stack->setCurrentWidget(m_empty); break;
    case State::error: m_stack->setCurrentWidget(m_failure); break;
    }
    // Sent even when the state is the same as before, so each later page that arrives signals
    // State::rows again.
    emit stateChanged();
}

QCoro::Task<> PagedList::reload()
{
    ++m_generation;
    m_model->clear();
    // The fresh first page starts at the top, not where the old rows were scrolled to (that
    // would ask for its next page at once).
    m_view->verticalScrollBar()->setValue(0);
    // From 0, loadPage() asks for page 1, and checkNearEnd() does nothing until that page has been
    // taken in.
    m_page = 0;
    m_hasMore = true;
    m_pageFailed = false;
    setState(State::loading);
    auto first = loadPage(m_generation);
    co_await std::move(first);
}

QCoro::Task<> PagedList::refresh()
{
    if (m_state != State::rows || m_model->rowCount() == 0) {
        auto fresh = reload();
        co_await std::move(fresh);
        co_return;
    }
    // Drops a later page still on its way: it would continue rows that are about to be replaced.
    ++m_generation;
    m_pageFailed = false;
    auto first = loadPage(m_generation, true);
    co_await std::move(first);
}

void PagedList::checkNearEnd()
{
    // m_page == 0 leaves the first page to reload(), and m_pageFailed keeps a failed page from
    // being asked for again in a loop.
    if (m_loading || !m_hasMore || m_pageFailed || m_page == 0 || m_state != State::rows)
        return;
    // Rows just added are laid out later; the scroll range must be the current one.
    m_view->doItemsLayout();
    const QScrollBar *bar = m_view->verticalScrollBar();
    // With a maximum of 2000, a value of 1750 leaves 250 and loads, while 1700 leaves exactly 300
    // and doesn't. A list shorter than the view has 0 - 0 = 0 left, so it loads too.
    if (bar->maximum() - bar->value() < kNearEnd)
        startDetached(loadPage(m_generation), QStringLiteral("Load failed: "));
}

QCoro::Task<> PagedList::loadPage(int generation, bool replace)
{
    // The list may be destroyed while the loader runs. After the await, `self` must be tested
    // before any member is read, the generation included.
    const auto self = watch(this);
    PageRequest request;
    request.generation = generation;
    // A replacing load asks for page 1 with offset 0 and no last row, although the old rows are
    // still held and m_page still counts them.
    request.page = replace ? 1 : m_page + 1;
    request.perPage = m_perPage;
    request.offset = replace ? 0 : m_model->rowCount();
    if (!replace && !m_model->rows().empty())
        request.last = m_model->rows().back();
    m_loading = true;

    std::optional<ReplyPage> reply;
    std::optional<ApiException> failure;
    std::exception_ptr otherError;
    // Failures are kept rather than let through, so that the loading flag and the state are
    // settled before anything is thrown on.
    try {
        auto task = m_load(request);
        reply = co_await std::move(task);
    } catch (const ApiException &e) {
        failure = e;
    } catch (...) {
        otherError = std::current_exception();
    }
    // A newer generation owns the list now; this answer is about rows no longer shown.
    if (!alive(self) || generation != m_generation) {
        // Even a stale load passes on an unexpected error; a stale ApiException is dropped
        // silently.
        if (otherError)
            std::rethrow_exception(otherError);
        co_return;
    }
    // Only after the generation test: a stale reply clearing the flag would make a newer load look
    // finished.
    m_loading = false;

    if (otherError || failure) {
        // The rows held decide, not the page number: a failed refresh() keeps its rows on screen
        // and doesn't switch to the failure view.
        if (m_model->rowCount() == 0) {
            m_failure->setMessage(failure ? failure->message : QStringLiteral("Something went wrong."));
            setState(State::error);
        } else {
            m_pageFailed = true;
        }
        // Not the service's refusal: the caller (the detached runner) logs it.
        if (otherError)
            std::rethrow_exception(otherError);
        co_return;
    }

    // The old rows go only now that the answer is here, and before the keys are gathered;
    // otherwise fresh records with the same keys would be dropped as duplicates.
    if (replace) {
        m_model->clear();
        m_page = 0;
    }
    std::vector<JsonValue> rows = std::move(reply->rows);
    if (m_key) {
        QSet<QString> held;
        for (const JsonValue &r : m_model->rows())
            held.insert(m_key(r));
        // Keys kept from this page join `held` too, so repeats within the page also go: with a, b,
        // c held, a page of c, d, d adds a single d.
        std::erase_if(rows, [&](const JsonValue &r) {
            const QString key = m_key(r);
            if (held.contains(key))
                return true;
            held.insert(key);
            return false;
        });
    }
    // Counted even if every row was a duplicate, so the next request moves on to the following
    // page instead of repeating this one.
    ++m_page;
    m_hasMore = reply->hasMore;
    m_model->append(std::move(rows));
    setState(m_model->rowCount() == 0 ? State::empty : State::rows);
    checkNearEnd();
}

bool PagedList::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_painted)
        return QWidget::eventFilter(watched, event);
    QWidget *viewport = m_view->viewport();
    if (watched == viewport && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // Row heights depend on the width alone, so a change of height needs no new layout.
        if (resize->size().width() != resize->oldSize().width())
            queueLayout();
    } else if (watched == viewport && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Kept as a persistent index, which follows its row if others are inserted before the
            // release. A press outside the rows gives an invalid one, and the release then does
            // nothing.
            m_pressed = m_view->indexAt(mouse->position().toPoint());
            viewport->update(m_view->visualRect(m_pressed));
        }
    } else if (watched == viewport && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_pressed.isValid()) {
            // A copy, because m_pressed is cleared before the repaint so that the row is drawn
            // unpressed.
            const QModelIndex pressed = m_pressed;
            m_pressed = QPersistentModelIndex();
            viewport->update(m_view->visualRect(pressed));
            // As a button: the press and the release on the same row.
            if (m_view->indexAt(mouse->position().toPoint()) == pressed) {
                // The action may close the page holding this list.
                const auto self = watch(this);
                openRow(pressed);
                // The list is gone, so the event ends here without reaching the base class.
                if (!alive(self))
                    return true;
            }
        }
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (m_open && m_view->currentIndex().isValid()) {
                openRow(m_view->currentIndex());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PagedList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A taller view shortens the scroll range, which can bring the end near without any scrolling.
    checkNearEnd();
}
