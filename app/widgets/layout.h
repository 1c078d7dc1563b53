#pragma once
#include <QLayout>
#include <QList>
#include <QMargins>
#include <QScrollArea>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// Page frames and grids. Every width decision here is made on the width that the parent gives
// the component (its own width), never on the window's or the screen's: the layouts below are
// QLayout subclasses that place their items from the rectangle they are handed, and they all
// answer heightForWidth, so a column of them grows and shrinks with the width it gets.

// Base of the width-driven layouts: items in order, placed by arrange(). Margins are always 0.
class WidthLayout : public QLayout {
    Q_OBJECT
public:
    explicit WidthLayout(QWidget *parent = nullptr);
    ~WidthLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    // The height an item takes at `width`: its height-for-width, else its hinted height,
    // within its minimum and maximum.
    static int itemHeight(QLayoutItem *item, int width);

protected:
    // Places the items inside `rect` (only when `apply`) and gives the height used.
    virtual int arrange(const QRect &rect, bool apply) const = 0;
    // The width sizeHint() reports; layouts without a natural width answer a modest one.
    virtual int preferredWidth() const { return 360; }
    // Items that are shown (hidden widgets take no place).
    QList<QLayoutItem *> visibleItems() const;

    QList<QLayoutItem *> m_items;
};

// Insets of a page list at width `width`.
struct PageInsets {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// A vertically scrolling page: its children stacked full width inside insets that come from
// the list's own width w: wide when w >= 720, then (max(24, (w - maxWidth) / 2)) at each side
// and 20 above; otherwise 16 at each side and 8 above; `bottom` below the last child.
// The vertical scroll bar, when it shows, takes its room out of the right inset, so the
// content column stays where it is and keeps its width.
class PageList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxWidth = 1200;
    static constexpr int kDefaultBottom = 28;
    static constexpr int kWideWidth = 720;

    explicit PageList(QWidget *parent = nullptr, int maxWidth = kDefaultMaxWidth, int bottom = kDefaultBottom);

    void addWidget(QWidget *child);
    void insertWidget(int index, QWidget *child);
    // Fixed space between the children added before and after it.
    void addSpacing(int height);
    // The widget that holds the children (their parent).
    QWidget *content() const { return m_content; }

    int maxWidth() const { return m_maxWidth; }
    int bottom() const { return m_bottom; }
    static PageInsets insetsFor(int width, int maxWidth, int bottom);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class ListLayout;
    QWidget *m_content;
    ListLayout *m_layout;
    int m_maxWidth;
    int m_bottom;
};

// One child: unchanged in the available width while that is at most maxWidth + 48; beyond
// it, in a box exactly maxWidth + 48 wide, centred, with `top` of space above it.
class ResponsiveCenter : public QWidget {
    Q_OBJECT
public:
    ResponsiveCenter(QWidget *child, int maxWidth, int top = 0, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

    // Where the child goes inside `rect`, and whether the top space applies.
    static QRect childRect(const QRect &rect, int maxWidth, int top);

private:
    QWidget *m_child;
};

// A control at the top of a page, aligned with 1200-wide page content: at the left end of
// the frame that ResponsiveCenter(1200, top 0) gives, no wider than `maxWidth`.
class HeaderControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameWidth = 1200;
    HeaderControl(QWidget *child, int maxWidth, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

private:
    QWidget *m_child;
};

// A page frame: an optional app bar above, the body inside ResponsiveCenter(maxWidth, top 8),
// an optional bottom bar (its content inside ResponsiveCenter(maxWidth, top 8)) and an
// optional floating action button at the bottom right, 16 from the edges.
class CenteredScaffold : public QWidget {
    Q_OBJECT
public:
    CenteredScaffold(QWidget *body, int maxWidth, QWidget *parent = nullptr);

    void setAppBar(QWidget *appBar);
    void setBottom(QWidget *bottom);
    void setFloatingActionButton(QWidget *button);

    QWidget *body() const { return m_body; }
    QWidget *bottomBar() const { return m_bottomBar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeButton();

    QVBoxLayout *m_column;
    int m_maxWidth;
    QWidget *m_body;
    QWidget *m_appBar = nullptr;
    QWidget *m_bottomBar = nullptr;
    QWidget *m_button = nullptr;
};

// Children in as many columns of at least minTileWidth as fit (at most maxColumns), gaps of
// `spacing` both ways; one column stacks them full width. Each child keeps its own height.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(int minTileWidth, int spacing, int maxColumns, QWidget *parent = nullptr);
    void addWidget(QWidget *child);
    // The column count at the current width.
    int columns() const;
    static int columnsFor(int width, int minTileWidth, int spacing, int maxColumns);

private:
    class GridLayout;
    GridLayout *m_layout;
};

// Tiles in rows of equal cells 10 apart; each row as tall as its tallest tile. Without a fixed
// column count: 4 from 860, 3 from 560, else 2, then fitted to the number of tiles (six tiles
// as two rows of three; fewer tiles than columns take the row between them).
class TileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 10;
    explicit TileGrid(std::optional<int> columns = std::nullopt, QWidget *parent = nullptr);
    void addWidget(QWidget *tile);
    int columns() const;
    static int columnsFor(int width, int tiles, std::optional<int> columns);

private:
    class GridLayout;
    GridLayout *m_layout;
};

// Two columns from `breakpoint` on (the left one exactly leftWidth wide, the right one the
// rest after `gap`), else one column of the left components followed by the right ones,
// centred at maxSingleWidth when that is given and exceeded. Widgets are moved between the
// forms, never rebuilt.
class TwoPane : public QWidget {
    Q_OBJECT
public:
    TwoPane(int leftWidth, int breakpoint, int gap = 20, std::optional<int> maxSingleWidth = std::nullopt,
            QWidget *parent = nullptr);
    void addLeft(QWidget *child);
    void addRight(QWidget *child);
    // Two columns at the current width.
    bool isSplit() const;

private:
    class PaneLayout;
    PaneLayout *m_layout;
};

// Lets what is behind `area` show through its frame, viewport and content widget (the style
// sheet would fill them otherwise). Only those three: the content's own children keep theirs.
void clearScrollBackground(QScrollArea *area);

// Puts the controls inside `rebuilt` (content made anew in a window already built: a card's
// new face, a loader's new content) where `rebuilt` stands in the Tab order, in the order of
// the widget tree, which the layouts follow. Qt adds every widget made later at the end of
// its window's Tab order, so Tab would reach them after everything else on the page.
void placeInTabOrder(QWidget *rebuilt);

// Empties `layout` for new content: each widget is hidden, taken out of its parent (so a
// lookup finds only the new content) and deleted later, as one may be the sender of the event
// in progress. Nested layouts are emptied the same way.
void clearLayout(QLayout *layout);

// Takes content of thousands of widgets off screen at once (out of its layout, hidden and
// counted as gone, so a reply still on its way lands nowhere) and deletes it a few
// milliseconds at a time on later turns: deleted at once, a filter's old results held the loop
// for hundreds of milliseconds.
//   retire(m_loader); m_loader = new Loader(...);
void retire(QWidget *content);

// A row above a PageList (tabs, a filter bar) whose content starts and ends where the list's
// column does at every width, with 4 above and below.
//   column->addWidget(new ListAlignedRow(tabs, kMaxWidth));
class ListAlignedRow : public QWidget {
    Q_OBJECT
public:
    explicit ListAlignedRow(QWidget *content, int maxWidth = PageList::kDefaultMaxWidth, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    int m_maxWidth;
};

// Splits `width` from `x` into `columns` cells of equal (fractional) width `gap` apart; the
// rounding goes to the cells' edges, so the cells and gaps fill the width exactly.
QList<QPair<int, int>> splitColumns(int x, int width, int columns, int gap);

// Plain boxes inside a card or a row: no margins unless given, `spacing` between the children.
//   QWidget *texts = Box::column(row, 2);
//   Box::columnOf(texts)->addWidget(title);
//   QVBoxLayout *layout = Box::columnLayout(body, 8);   // on a widget made elsewhere
namespace Box {

// A new widget under `parent` whose children stand in a column (a QVBoxLayout).
QWidget *column(QWidget *parent, int spacing, QMargins margins = {});
// A new widget under `parent` whose children stand in a row (a QHBoxLayout).
QWidget *row(QWidget *parent, int spacing);
// A column layout on `owner` (none: one to add to another layout).
QVBoxLayout *columnLayout(QWidget *owner, int spacing);
// The layout of a widget made by column().
QVBoxLayout *columnOf(QWidget *column);

} // namespace Box
