#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QAbstractScrollArea;
class QDeadlineTimer;
class QTimer;

// A CardGrid of many cards made by a factory, for pages of hundreds of cards inside a scroll
// area (a PageList): the cards that the view shows are made before the grid first paints (when
// it is shown, laid out at once), those that a scroll, a resize or a move brings into the view
// at once, and the rest in order, in slices of a few milliseconds on later turns of the event
// loop while the grid is shown, so the window keeps answering. A hidden grid makes none. Cards
// still to come keep cells in rows of the average height of those made, so the scroll range is
// about right from the start and a jump to the end makes only the cards it shows; cards made
// above the view later keep what the view shows where it is. Every card joins the tab chain in
// its place, whatever order it was made in.
//   auto *grid = new LazyCardGrid(360, 10, 3);
//   grid->setCards(int(people.size()), [people](int i) { return personCard(people.at(i)); });
// setCards again replaces the cards in place (a refresh): the view keeps its scroll position,
// and what it shows is made at once; the old cards are deleted in slices too.
// Only the cards near the view are on screen (shown): the others made wait hidden, in their
// room, so replacing or hiding thousands of cards hides a few screenfuls of widgets. Tab still
// goes through every card made, in order.
class LazyCardGrid : public QWidget {
    Q_OBJECT
public:
    // Makes card `index`; called once per card, with the grid already on its page.
    using Factory = std::function<QWidget *(int index)>;
    // The most one slice of the rest takes.
    static constexpr int kSliceMs = 8;
    // How many heights of the view above it and below it keep their cards on screen.
    static constexpr int kKeptViews = 1;

    LazyCardGrid(int minTileWidth, int spacing, int maxColumns, QWidget *parent = nullptr);

    // `count` cards, card i made by factory(i); the cards shown before are deleted.
    void setCards(int count, Factory factory);
    int count() const { return m_count; }
    // How many are made (those deleted since included).
    int made() const { return m_made; }
    // Card `index`, or null while it is still to come (or once deleted by someone else).
    QWidget *card(int index) const;
    // Makes every card still to come, now, lays them out and shows them all (a suite, a picture
    // of the page).
    void makeAll();
    // The column count at the current width.
    int columns() const;

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Makes the cards still to come among [first, end) in order, until `deadline` once one is
    // made, lays them out and shows them; gives how many it made.
    int makeRange(int first, int end, const QDeadlineTimer &deadline);
    // Makes the cards to come whose rows reach into this grid's [top, bottom), until they
    // stop changing the rows they make.
    void makeSpan(int top, int bottom);
    // Card `index`, added to the sheet in its place.
    void makeCard(int index);
    // The part of this grid the scroll area (else the window) shows: [top, bottom).
    std::pair<int, int> viewSpan() const;
    void fillView();
    void fillViewLater();
    // The places whose rows are in or near the view, as [first, end).
    std::pair<int, int> keptPlaces() const;
    // Shows the cards made near the view and takes the others off screen, but for the one
    // holding the focus and the first and last that take Tab.
    void showKept();
    // Made, not on screen, and not hidden by its owner.
    static bool waitsToShow(const QWidget *card);
    // The index of the card holding `widget`, or -1.
    int cardHolding(const QWidget *widget) const;
    // Puts card `index`'s focusable widgets between those of the made cards before and after
    // it: a card made on a later turn would otherwise join the window's tab chain at its end.
    void keepTabOrder(int index);
    // Runs `make`, then scrolls by as much as it moved the first card the view shows.
    void keepViewWhile(const std::function<void()> &make);
    void settle();
    void slice();
    // Deletes the cards of replaced sheets, a slice at a time, then the sheets.
    void reap();
    void follow();

    class Sheet;
    Sheet *m_sheet = nullptr;
    int m_minTileWidth;
    int m_spacing;
    int m_maxColumns;
    int m_count = 0;
    int m_made = 0;
    int m_next = 0; // the first card still to come, where the slices go on
    int m_fallbackRowHeight = 0;
    Factory m_factory;
    QList<QPointer<QWidget>> m_cards;
    // Each card's first and last widget that takes Tab (none: it has none).
    QList<QPointer<QWidget>> m_tabHeads;
    QList<QPointer<QWidget>> m_tabTails;
    QList<bool> m_isMade;
    // Shown by the grid (or to show with its sheet), and not taken off screen since.
    std::vector<bool> m_onScreen;
    QTimer *m_slicer;
    QTimer *m_reaper;
    QList<QPointer<QWidget>> m_retired;
    QPointer<QAbstractScrollArea> m_area;
    bool m_making = false;
    bool m_fillQueued = false;
};
