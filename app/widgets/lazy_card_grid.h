#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class CardGrid;
class QAbstractScrollArea;
class QDeadlineTimer;
class QTimer;

// A CardGrid of many cards made by a factory, for pages of hundreds of cards inside a scroll
// area (a PageList): the cards that the view shows are made before the grid first paints (when
// it is shown, laid out at once), those that a scroll, a resize or a move brings into the view
// at once, and the rest in order, in slices of a few milliseconds on later turns of the event
// loop while the grid is shown, so the window keeps answering. A hidden grid makes none. Cards
// are always made in order: the first made() exist, in their tab order. Cards still to come keep
// rows of the average height of those made, so the scroll range is about right from the start.
//   auto *grid = new LazyCardGrid(360, 10, 3);
//   grid->setCards(int(people.size()), [people](int i) { return personCard(people.at(i)); });
// setCards again replaces the cards in place (a refresh): the view keeps its scroll position,
// and what it shows is made at once; the old cards are deleted in slices too.
class LazyCardGrid : public QWidget {
    Q_OBJECT
public:
    // Makes card `index`; called once per card, in order, with the grid already on its page.
    using Factory = std::function<QWidget *(int index)>;
    // The most one slice of the rest takes.
    static constexpr int kSliceMs = 8;

    LazyCardGrid(int minTileWidth, int spacing, int maxColumns, QWidget *parent = nullptr);

    // `count` cards, card i made by factory(i); the cards shown before are deleted.
    void setCards(int count, Factory factory);
    int count() const { return m_count; }
    // How many are made: cards 0 .. made() - 1.
    int made() const { return int(m_cards.size()); }
    // Card `index`, or null while it is still to come (or once deleted by someone else).
    QWidget *card(int index) const;
    // Makes every card still to come, now, and lays them out (a suite, a picture of the page).
    void makeAll();
    // The column count at the current width.
    int columns() const;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Makes cards in order, laid out at `width`, until their rows reach `bottom` (this grid's
    // coordinates) or, a row at a time, until `deadline`.
    void make(int width, int bottom, const QDeadlineTimer &deadline);
    // Card made(), added to the sheet.
    QWidget *makeCard();
    // Where the view of the scroll area (else the window) ends, in this grid's coordinates.
    int viewBottom() const;
    void fillView();
    void fillViewLater();
    // Puts `card`'s focusable widgets after those of the cards before it: a card made on a later
    // turn would otherwise join the window's tab chain at its end.
    void keepTabOrder(QWidget *card);
    void settle();
    void slice();
    // Deletes the cards of replaced sheets, a slice at a time, then the sheets.
    void reap();
    void follow();

    CardGrid *m_sheet = nullptr;
    int m_minTileWidth;
    int m_spacing;
    int m_maxColumns;
    int m_count = 0;
    int m_fallbackRowHeight = 0;
    Factory m_factory;
    QList<QPointer<QWidget>> m_cards;
    QTimer *m_slicer;
    QTimer *m_reaper;
    QList<QPointer<QWidget>> m_retired;
    QPointer<QAbstractScrollArea> m_area;
    QPointer<QWidget> m_tabTail; // the last widget of the cards that takes Tab
    bool m_making = false;
    bool m_fillQueued = false;
};
