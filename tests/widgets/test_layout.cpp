#include <QtTest>
#include "core/tasks.h"

#include "support/session_fixture.h"
#include "widgets/icons.h"
#include "widgets/theme.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/bell_button.h"
#include "widgets/cards.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/net_image.h"
#include "widgets/selectors.h"
#include "support/renders.h"
#include "support/settle.h"

#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A block of a fixed height.
QWidget *block(int height, QWidget *parent = nullptr)
{
    auto *w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

// Shows `widget` as a window of `size`, laid out.
void showAt(QWidget &widget, QSize size)
{
    widget.resize(size);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
}

QRect geometryIn(const QWidget *child, const QWidget *ancestor)
{
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size());
}

// A host that gives its one child the whole width, as a page column does.
struct Column {
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    explicit Column(QWidget *child)
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
        layout->addStretch(1);
    }
};

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// A card of a lazy grid: a button named `prefix` + its index, 40, 60 or 80 high.
QWidget *lazyCard(int index, const QString &prefix)
{
    auto *card = new QPushButton(prefix + QString::number(index));
    card->setObjectName(card->text());
    card->setFixedHeight(40 + index % 3 * 20);
    return card;
}

// The cards still to come are made in slices of a few milliseconds between other events: under
// the sanitizers on a loaded machine a grid of 1,500 takes several seconds.
constexpr int kAllMadeMs = 60000;

// A scrolling page of a 200 high block and a lazy grid, which records the factories' calls.
struct LazyPage {
    PageList list;
    LazyCardGrid *grid = new LazyCardGrid(300, 8, 3);
    QHash<QString, QList<int>> asked;
    LazyPage()
    {
        list.addWidget(block(200));
        list.addWidget(grid);
    }
    void fill(int count, const QString &prefix)
    {
        grid->setCards(count, [this, prefix](int i) {
            asked[prefix] << i;
            return lazyCard(i, prefix);
        });
    }
    // Whether the cards made cover the part of the grid in view: the rows of those in it,
    // each with the 8 below it, leave no room for a row of cards still to come.
    bool viewCovered() const
    {
        QWidget *view = list.viewport();
        const int top = std::max(0, grid->mapTo(view, QPoint()).y());
        const int bottom = std::min(view->height(), grid->mapTo(view, QPoint(0, grid->height())).y());
        QList<QPair<int, int>> rows;
        for (int i = 0; i < grid->count(); ++i)
            if (const QWidget *card = grid->card(i); card && card->isVisible()) {
                const int y = card->mapTo(view, QPoint()).y();
                if (y < bottom && y + card->height() > top)
                    rows.append({y, y + card->height() + 8});
            }
        std::sort(rows.begin(), rows.end());
        int reached = top + 8; // the gap below a row above the view
        for (const auto &[from, to] : std::as_const(rows)) {
            if (from > reached)
                return false;
            reached = std::max(reached, to);
        }
        return reached >= bottom;
    }
    // The first card shown at the top of the view.
    QWidget *topCard() const
    {
        QWidget *best = nullptr;
        for (int i = 0; i < grid->count(); ++i)
            if (QWidget *card = grid->card(i); card && card->isVisible() && card->mapTo(list.viewport(), QPoint()).y() + card->height() > 0
                && (!best || card->mapTo(list.viewport(), QPoint()).y() < best->mapTo(list.viewport(), QPoint()).y()))
                best = card;
        return best;
    }
};

// What the page showed at its first paint: how many cards, and whether they filled the view.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(LazyPage &page) : m_page(page) { page.list.viewport()->installEventFilter(this); }
    int made = -1;
    bool covered = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && made < 0) {
            made = m_page.grid->made();
            covered = m_page.viewCovered();
        }
        return false;
    }

private:
    LazyPage &m_page;
};

QList<int> upTo(int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out << i;
    return out;
}

QList<int> sorted(QList<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// The widget Tab goes to after `w`.
QWidget *nextTabStop(QWidget *w)
{
    do
        w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
}

// Whether Tab goes from card 0 through every card of `grid` in order, named prefix + index.
bool tabsInOrder(const LazyCardGrid &grid, const QString &prefix)
{
    QWidget *w = grid.card(0);
    for (int i = 1; i < grid.count(); ++i) {
        w = nextTabStop(w);
        if (w->objectName() != prefix + QString::number(i)) {
            qWarning() << "after" << prefix + QString::number(i - 1) << "comes" << w->objectName();
            return false;
        }
    }
    return true;
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void pageListInsets_data();
    void pageListInsets();
    void pageListScrollBarKeepsColumn();
    void responsiveCenter_data();
    void responsiveCenter();
    void cardGrid_data();
    void cardGrid();
    void lazyCardGridMakesEveryCardInOrder();
    void lazyCardGridScrollAndRefresh();
    void lazyCardGridMakesNothingHidden();
    void lazyCardGridShowsOnlyNearTheView();
    void lazyCardGridTabsThroughCardsOffScreen();
    void lazyCardGridFollowsChangedCards_data();
    void lazyCardGridFollowsChangedCards();
    void tileGrid_data();
    void tileGrid();
    void twoPane_data();
    void twoPane();
    void segTabsWidth_data();
    void segTabsWidth();
    void selectorsReportEveryClick();
    void chipsShowTheyScroll();

    void appCard();
    void statTileCutsTheFigureLine();
    void avatarAndKvRow();
    void personHeaderRow();
    void clearLayoutLeavesOnlyNewContent();
    void retiredContentLeavesAtOnceAndGoesInSlices();
    void menuRowsAndGroups();
    void fieldErrorClearsOnEdit_data();
    void fieldErrorClearsOnEdit();

    void netImageWithoutAddress();
    void netImageSendsNoClientHeaders();
    void netImageRefusesOtherSchemes_data();
    void netImageRefusesOtherSchemes();
    void netImageFailure();

    void bellBadge_data();
    void bellBadge();
    void bellOpensListOnNearestNavigator();

    void renders_data();
    void renders();
};

void LayoutTest::initTestCase()
{
    registerAppFonts();
    applyTheme(Brightness::light);
}

// ---- page frames ----

void LayoutTest::pageListInsets_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("top");
    QTest::newRow("1500: centred at 1200") << 1500 << 150 << 20;
    QTest::newRow("1000: at least 24") << 1000 << 24 << 20;
    QTest::newRow("720 is wide") << 720 << 24 << 20;
    QTest::newRow("719 is narrow") << 719 << 16 << 8;
    QTest::newRow("360") << 360 << 16 << 8;
}

void LayoutTest::pageListInsets()
{
    QFETCH(int, width);
    QFETCH(int, side);
    QFETCH(int, top);
    PageList list(nullptr, 1200, 28);
    QWidget *first = block(100);
    QWidget *second = block(50);
    list.addWidget(first);
    list.addWidget(second);
    showAt(list, QSize(width, 600));
    QCOMPARE(geometryIn(first, &list), QRect(side, top, width - 2 * side, 100));
    QCOMPARE(geometryIn(second, &list), QRect(side, top + 100, width - 2 * side, 50));
}

void LayoutTest::pageListScrollBarKeepsColumn()
{
    // A scroll bar takes its room from the right inset: the column neither moves nor narrows,
    // and the bottom space follows the last child.
    for (int width : {1000, 719}) {
        PageList list(nullptr, 1200, 28);
        QWidget *tall = block(2000);
        list.addWidget(tall);
        showAt(list, QSize(width, 600));
        QVERIFY(list.verticalScrollBar()->isVisible());
        const int side = width >= 720 ? 24 : 16;
        QCOMPARE(geometryIn(tall, &list), QRect(side, width >= 720 ? 20 : 8, width - 2 * side, 2000));
        QCOMPARE(list.content()->height(), (width >= 720 ? 20 : 8) + 2000 + 28);
    }
}

void LayoutTest::responsiveCenter_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("child");
    QTest::newRow("1248: full width, no top space") << 1248 << QRect(0, 0, 1248, 400);
    QTest::newRow("1249: 1248 wide with the top space") << 1249 << QRect(0, 12, 1248, 388);
    QTest::newRow("1448: centred") << 1448 << QRect(100, 12, 1248, 388);
    QTest::newRow("500: full width") << 500 << QRect(0, 0, 500, 400);
}

void LayoutTest::responsiveCenter()
{
    QFETCH(int, width);
    QFETCH(QRect, child);
    auto *body = new QWidget;
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ResponsiveCenter center(body, 1200, 12);
    showAt(center, QSize(width, 400));
    QCOMPARE(body->geometry(), child);
}

// ---- grids ----

void LayoutTest::cardGrid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QRect>>("cells");
    // Children 50, 80, 60 and 40 high; each keeps its own height, rows 8 apart.
    QTest::newRow("700: two columns of 346") << 700 << 2
                                            << QList<QRect>{{0, 0, 346, 50}, {354, 0, 346, 80}, {0, 88, 346, 60},
                                                            {354, 88, 346, 40}};
    QTest::newRow("1102: three columns") << 1102 << 3
                                         << QList<QRect>{{0, 0, 362, 50}, {370, 0, 362, 80}, {740, 0, 362, 60},
                                                         {0, 88, 362, 40}};
    QTest::newRow("300: stacked") << 300 << 1
                                  << QList<QRect>{{0, 0, 300, 50}, {0, 58, 300, 80}, {0, 146, 300, 60},
                                                  {0, 214, 300, 40}};
    QTest::newRow("5002: at most three") << 5002 << 3
                                         << QList<QRect>{{0, 0, 1662, 50}, {1670, 0, 1662, 80},
                                                         {3340, 0, 1662, 60}, {0, 88, 1662, 40}};
}

void LayoutTest::cardGrid()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(QList<QRect>, cells);
    auto *grid = new CardGrid(340, 8, 3);
    QList<QWidget *> children;
    for (int h : {50, 80, 60, 40}) {
        children << block(h);
        grid->addWidget(children.last());
    }
    Column host(grid);
    showAt(host.window, QSize(width, 800));
    QCOMPARE(grid->columns(), columns);
    for (qsizetype i = 0; i < children.size(); ++i)
        QCOMPARE(children.at(i)->geometry(), cells.at(i));
    int bottom = 0;
    for (const QRect &cell : cells)
        bottom = std::max(bottom, cell.y() + cell.height());
    QCOMPARE(grid->height(), bottom);
    QCOMPARE(CardGrid::columnsFor(1100, 340, 8, 3), 3);

    CardGrid empty(340, 8, 3);
    QCOMPARE(empty.heightForWidth(width), 0);
}

// The cards in view are there at the first paint, the rest follow on later turns, each made
// once and in order, laid out and in the tab chain as an eager grid of the same cards.
void LayoutTest::lazyCardGridMakesEveryCardInOrder()
{
    LazyPage page;
    page.fill(1500, QStringLiteral("a"));
    FirstPaint first(page);
    page.list.resize(900, 700);
    page.list.show();
    // A widget that joins the window after the grid: later cards still come before it.
    auto *late = new QPushButton(QStringLiteral("late"));
    page.list.addWidget(late);
    QVERIFY(QTest::qWaitForWindowExposed(&page.list));
    QTRY_VERIFY(first.made >= 0);
    QVERIFY(first.covered);
    QVERIFY2(first.made > 0 && first.made < 1500, qPrintable(QString::number(first.made)));

    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), 1500, kAllMadeMs);
    QCoreApplication::processEvents();
    QCOMPARE(page.asked.value(QStringLiteral("a")), upTo(1500));

    auto *eager = new CardGrid(300, 8, 3);
    for (int i = 0; i < 1500; ++i)
        eager->addWidget(lazyCard(i, QStringLiteral("a")));
    Column host(eager);
    showAt(host.window, QSize(page.grid->width(), 800));
    QCOMPARE(page.grid->columns(), eager->columns());
    for (int i = 0; i < 1500; ++i)
        QCOMPARE(page.grid->card(i)->geometry(), eager->layout()->itemAt(i)->widget()->geometry());
    QCOMPARE(page.grid->height(), eager->heightForWidth(page.grid->width()));

    QVERIFY(tabsInOrder(*page.grid, QStringLiteral("a")));
    QCOMPARE(nextTabStop(page.grid->card(1499)), late);
}

// A scroll ahead of the slices shows the cards it reaches at once, and only those: the cards
// made above them later leave the view as it was, and Tab still goes through all in order. A
// refresh (setCards again) replaces every card where the view was, and a card deleted by
// someone else reads as null.
void LayoutTest::lazyCardGridScrollAndRefresh()
{
    LazyPage page;
    page.fill(600, QStringLiteral("a"));
    page.list.resize(900, 700);
    page.list.show();
    QScrollBar *bar = page.list.verticalScrollBar();
    QVERIFY(bar->maximum() > 5000); // the cards to come keep their room
    bar->setValue(bar->maximum() / 2);
    QVERIFY(page.viewCovered());
    bar->setValue(bar->maximum());
    QVERIFY(page.viewCovered());
    QVERIFY(page.grid->card(599));
    // The first view, the middle and the end: about 30 cards each.
    QVERIFY2(page.grid->made() < 150, qPrintable(QString::number(page.grid->made())));
    QWidget *shown = page.topCard();
    const int shownAt = shown->mapTo(page.list.viewport(), QPoint()).y();
    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), 600, kAllMadeMs);
    QCOMPARE(shown->mapTo(page.list.viewport(), QPoint()).y(), shownAt);
    QCOMPARE(sorted(page.asked.value(QStringLiteral("a"))), upTo(600));
    QVERIFY(tabsInOrder(*page.grid, QStringLiteral("a")));

    bar->setValue(3000);
    const QPointer<QWidget> old = page.grid->card(5);
    delete page.grid->card(7);
    QCOMPARE(page.grid->card(7), nullptr);
    page.fill(600, QStringLiteral("b"));
    // The old cards are deleted a slice at a time; until then none shows.
    QVERIFY(!old || !old->isVisible());
    QCOMPARE(bar->value(), 3000);
    QVERIFY(page.grid->made() > 0 && page.grid->made() < 600);
    QVERIFY(page.viewCovered());
    shown = page.topCard();
    const int refreshedAt = shown->mapTo(page.list.viewport(), QPoint()).y();
    // Deleted while the rest are still to come: the making goes on around it.
    QTRY_VERIFY(page.grid->card(1));
    QCOMPARE(page.grid->card(0)->objectName(), QStringLiteral("b0"));
    delete page.grid->card(1);
    QTRY_VERIFY(!old);
    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), 600, kAllMadeMs);
    QCOMPARE(shown->mapTo(page.list.viewport(), QPoint()).y(), refreshedAt);
    QCOMPARE(sorted(page.asked.value(QStringLiteral("b"))), upTo(600));
    QCOMPARE(page.grid->card(1), nullptr);
    for (int i = 0; i < 600; ++i)
        if (i != 1)
            QCOMPARE(page.grid->card(i)->objectName(), QStringLiteral("b%1").arg(i));
    QCOMPARE(page.list.content()->findChildren<QPushButton *>().size(), 599);

    page.fill(0, QStringLiteral("c"));
    QCoreApplication::processEvents();
    QCOMPARE(page.grid->height(), 0);
    QTRY_VERIFY(page.list.content()->findChildren<QPushButton *>().isEmpty());
}

// Nothing is made for a grid nobody sees: not before it first shows, not while it is hidden,
// and the slices go on once it shows again.
void LayoutTest::lazyCardGridMakesNothingHidden()
{
    int calls = 0;
    LazyCardGrid unseen(300, 8, 3);
    unseen.setCards(10, [&calls](int i) {
        ++calls;
        return lazyCard(i, QStringLiteral("u"));
    });
    Settle::nothingMore();
    QCOMPARE(unseen.made(), 0);
    QCOMPARE(calls, 0);

    LazyPage page;
    page.fill(30, QStringLiteral("a"));
    showAt(page.list, QSize(900, 700));
    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), 30, kAllMadeMs);
    page.list.hide();
    page.fill(900, QStringLiteral("b"));
    Settle::nothingMore();
    QCOMPARE(page.grid->made(), 0);
    page.list.show();
    const int shown = page.grid->made();
    QVERIFY(shown > 0 && shown < 900);
    QVERIFY(page.viewCovered());
    page.list.hide();
    Settle::nothingMore();
    QCOMPARE(page.grid->made(), shown);
    page.list.show();
    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), 900, kAllMadeMs);
    QCOMPARE(page.asked.value(QStringLiteral("b")), upTo(900));
}

// Only the cards in and near the view are on screen; the others made keep their room (their
// places are checked against a CardGrid above) and show as the view comes to them, also after
// the page was hidden or the cards replaced. So replacing a grid scrolled through hides a few
// screenfuls of cards, not all of them.
void LayoutTest::lazyCardGridShowsOnlyNearTheView()
{
    LazyPage page;
    page.fill(600, QStringLiteral("a"));
    showAt(page.list, QSize(900, 700));
    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), 600, kAllMadeMs);
    QScrollBar *bar = page.list.verticalScrollBar();
    const auto onScreen = [&page] {
        int shown = 0;
        for (int i = 0; i < page.grid->count(); ++i)
            shown += page.grid->card(i) && page.grid->card(i)->isVisible();
        return shown;
    };
    for (const int at : {0, bar->maximum() / 2, bar->maximum(), 0}) {
        bar->setValue(at);
        QVERIFY(page.viewCovered());
        // The view, one view's height above and below it, and the first and last cards.
        QVERIFY2(onScreen() < 150, qPrintable(QString::number(onScreen())));
    }
    QWidget *middle = page.grid->card(300);
    QVERIFY(!middle->isVisible());
    page.list.hide();
    bar->setValue(bar->maximum() / 2);
    page.list.show();
    QVERIFY(page.viewCovered());
    QVERIFY(onScreen() < 150);

    bar->setValue(0);
    const QPointer<QWidget> old = middle;
    page.fill(600, QStringLiteral("b"));
    QVERIFY(!old || !old->isVisible());
    QVERIFY(page.viewCovered());
    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), 600, kAllMadeMs);
    QVERIFY(onScreen() < 150);
    bar->setValue(bar->maximum());
    QVERIFY(page.viewCovered());
    QCOMPARE(page.grid->card(599)->objectName(), QStringLiteral("b599"));

    // A picture of the whole grid: every card on screen.
    page.grid->makeAll();
    QCOMPARE(onScreen(), 600);
}

// Tab and Shift+Tab go card by card far beyond the view, each card shown as the focus comes to
// it, and enter the grid at its first or last card from the widgets around it.
void LayoutTest::lazyCardGridTabsThroughCardsOffScreen()
{
    LazyPage page;
    page.fill(300, QStringLiteral("a"));
    auto *late = new QPushButton(QStringLiteral("late"));
    late->setObjectName(QStringLiteral("late"));
    page.list.addWidget(late);
    showAt(page.list, QSize(900, 700));
    page.list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page.list));
    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), 300, kAllMadeMs);
    QVERIFY(!page.grid->card(150)->isVisible());

    const auto press = [](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QWidget *focus = QApplication::focusWidget();
        return focus && focus->isVisible() ? focus->objectName() : QStringLiteral("(none shown)");
    };
    page.grid->card(0)->setFocus();
    for (int i = 1; i < 300; ++i)
        QCOMPARE(press(Qt::NoModifier), QStringLiteral("a%1").arg(i));
    QCOMPARE(press(Qt::NoModifier), QStringLiteral("late"));
    QCOMPARE(press(Qt::ShiftModifier), QStringLiteral("a299"));
    for (int i = 298; i >= 200; --i)
        QCOMPARE(press(Qt::ShiftModifier), QStringLiteral("a%1").arg(i));

    // From the top of the page, Shift+Tab from the widget after the grid reaches its last card.
    QScrollBar *bar = page.list.verticalScrollBar();
    bar->setValue(0);
    late->setFocus();
    QCOMPARE(press(Qt::ShiftModifier), QStringLiteral("a299"));

    // The view scrolled far from the focused card: Tab still goes to the card beside it.
    bar->setValue(0);
    page.grid->card(10)->setFocus();
    QCOMPARE(QApplication::focusWidget(), page.grid->card(10));
    bar->setValue(bar->maximum());
    QVERIFY(!page.grid->card(11)->isVisible());
    QCOMPARE(press(Qt::NoModifier), QStringLiteral("a11"));
    bar->setValue(bar->maximum());
    QVERIFY(!page.grid->card(10)->isVisible());
    QCOMPARE(press(Qt::ShiftModifier), QStringLiteral("a10"));
}

void LayoutTest::lazyCardGridFollowsChangedCards_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::newRow("grows") << QStringLiteral("grow") << 40 << 4;
    QTest::newRow("hidden") << QStringLiteral("hide") << 40 << 4;
    QTest::newRow("deleted") << QStringLiteral("delete") << 40 << 4;
    // Made, but far below the view, so not on screen.
    QTest::newRow("grows off screen") << QStringLiteral("grow") << 300 << 250;
    QTest::newRow("hidden off screen") << QStringLiteral("hide") << 300 << 250;
    QTest::newRow("deleted off screen") << QStringLiteral("delete") << 300 << 250;
}

// Once every card is made, the grid keeps its height and its cards' places until one changes:
// a card that grows, is hidden or is deleted moves those after it as in a CardGrid, on screen
// or not; a card its owner hid stays hidden when the view comes to it.
void LayoutTest::lazyCardGridFollowsChangedCards()
{
    QFETCH(QString, change);
    QFETCH(int, count);
    QFETCH(int, index);
    LazyPage page;
    page.fill(count, QStringLiteral("a"));
    showAt(page.list, QSize(900, 700));
    QTRY_COMPARE_WITH_TIMEOUT(page.grid->made(), count, kAllMadeMs);
    auto *eager = new CardGrid(300, 8, 3);
    QList<QPointer<QWidget>> eagerCards;
    for (int i = 0; i < count; ++i) {
        eagerCards << lazyCard(i, QStringLiteral("a"));
        eager->addWidget(eagerCards.last());
    }
    Column host(eager);
    showAt(host.window, QSize(page.grid->width(), 800));

    const QPointer<QWidget> changed = page.grid->card(index);
    for (QWidget *card : {changed.data(), eagerCards.at(index).data()}) {
        if (change == QLatin1String("grow"))
            card->setFixedHeight(card->height() + 120);
        else if (change == QLatin1String("hide"))
            card->hide();
        else
            delete card;
    }
    QTRY_COMPARE(page.grid->height(), eager->heightForWidth(page.grid->width()));
    for (int i = 0; i < count; ++i)
        if (i != index || change == QLatin1String("grow"))
            QCOMPARE(page.grid->card(i)->geometry(), eagerCards.at(i)->geometry());

    page.list.ensureWidgetVisible(page.grid->card(index + 1));
    QVERIFY(page.viewCovered());
    QCOMPARE(page.grid->card(index + 1)->isVisible(), true);
    if (changed)
        QCOMPARE(changed->isVisible(), change == QLatin1String("grow"));
}

void LayoutTest::tileGrid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("fixed"); // 0: none
    QTest::addColumn<int>("columns");
    QTest::newRow("five at 900: four and one") << 900 << 5 << 0 << 4;
    QTest::newRow("six at 900: two rows of three") << 900 << 6 << 0 << 3;
    QTest::newRow("seven at 900") << 900 << 7 << 0 << 4;
    QTest::newRow("two at 900: halves") << 900 << 2 << 0 << 2;
    QTest::newRow("five at 860 is four") << 860 << 5 << 0 << 4;
    QTest::newRow("five at 859 is three") << 859 << 5 << 0 << 3;
    QTest::newRow("five at 560 is three") << 560 << 5 << 0 << 3;
    QTest::newRow("five at 559 is two") << 559 << 5 << 0 << 2;
    QTest::newRow("six at 600 stays three") << 600 << 6 << 0 << 3;
    QTest::newRow("one tile") << 900 << 1 << 0 << 1;
    QTest::newRow("fixed two") << 900 << 5 << 2 << 2;
    QTest::newRow("fixed five, two tiles") << 400 << 2 << 5 << 5;
}

void LayoutTest::tileGrid()
{
    QFETCH(int, width);
    QFETCH(int, tiles);
    QFETCH(int, fixed);
    QFETCH(int, columns);
    auto *grid = new TileGrid(fixed ? std::optional<int>(fixed) : std::nullopt);
    QList<QWidget *> children;
    for (int i = 0; i < tiles; ++i) {
        auto *tile = new QWidget;
        tile->setMinimumHeight(30 + 10 * (i % 3)); // rows take the tallest tile's height
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        children << tile;
        grid->addWidget(tile);
    }
    Column host(grid);
    showAt(host.window, QSize(width, 800));
    QCOMPARE(grid->columns(), columns);

    const QList<QPair<int, int>> cells = splitColumns(0, width, columns, 10);
    int y = 0;
    for (int start = 0; start < tiles; start += columns) {
        const int end = std::min(tiles, start + columns);
        int rowHeight = 0;
        for (int i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, 30 + 10 * (i % 3));
        for (int i = start; i < end; ++i)
            QCOMPARE(children.at(i)->geometry(), QRect(cells[i - start].first, y, cells[i - start].second, rowHeight));
        y += rowHeight + 10;
    }
    // Equal cells that, with the gaps, fill the width exactly.
    QCOMPARE(cells.last().first + cells.last().second, width);
    QVERIFY(std::abs(cells.first().second - cells.last().second) <= 1);
}

void LayoutTest::twoPane_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxSingle"); // 0: none
    QTest::addColumn<QList<QRect>>("cells"); // left 1, left 2, right 1
    QTest::newRow("at the breakpoint: two columns")
        << 900 << 0 << QList<QRect>{{0, 0, 300, 40}, {0, 40, 300, 60}, {320, 0, 580, 50}};
    QTest::newRow("one pixel less: stacked")
        << 899 << 0 << QList<QRect>{{0, 0, 899, 40}, {0, 40, 899, 60}, {0, 100, 899, 50}};
    QTest::newRow("stacked, centred at the single width")
        << 899 << 600 << QList<QRect>{{149, 0, 600, 40}, {149, 40, 600, 60}, {149, 100, 600, 50}};
    QTest::newRow("stacked, narrower than the single width")
        << 500 << 600 << QList<QRect>{{0, 0, 500, 40}, {0, 40, 500, 60}, {0, 100, 500, 50}};
}

void LayoutTest::twoPane()
{
    QFETCH(int, width);
    QFETCH(int, maxSingle);
    QFETCH(QList<QRect>, cells);
    auto *pane = new TwoPane(300, 900, 20, maxSingle ? std::optional<int>(maxSingle) : std::nullopt);
    QWidget *a = block(40), *b = block(60), *c = block(50);
    pane->addLeft(a);
    pane->addLeft(b);
    pane->addRight(c);
    Column host(pane);
    showAt(host.window, QSize(width, 600));
    QCOMPARE(pane->isSplit(), width >= 900);
    QCOMPARE(a->geometry(), cells.at(0));
    QCOMPARE(b->geometry(), cells.at(1));
    QCOMPARE(c->geometry(), cells.at(2));
}

// ---- selectors ----

void LayoutTest::segTabsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("box");
    QTest::newRow("room: 140 per option") << 1000 << QRect(0, 0, 420, -1);
    QTest::newRow("narrow page: the page's width") << 300 << QRect(0, 0, 300, -1);
    QTest::newRow("1248: still at the left edge") << 1248 << QRect(0, 0, 420, -1);
    QTest::newRow("1300: left edge of the centred frame") << 1300 << QRect(26, 0, 420, -1);
}

void LayoutTest::segTabsWidth()
{
    QFETCH(int, width);
    QFETCH(QRect, box);
    auto *tabs = new SegTabs<QString>({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}}, "a", {});
    Column host(tabs);
    showAt(host.window, QSize(width, 300));
    const QRect shown = geometryIn(tabs->box(), &host.window);
    QCOMPARE(shown.x(), box.x());
    QCOMPARE(shown.width(), box.width());
    // Three equal segments inside the 3 px inner space.
    const int inner = box.width() - 6;
    for (int i = 0; i < 3; ++i)
        QVERIFY(std::abs(tabs->segment(i)->width() - inner / 3) <= 1);
}

void LayoutTest::selectorsReportEveryClick()
{
    QStringList calls;
    auto *tabs = new SegTabs<QString>({{"day", "Day"}, {"week", "Week"}}, "day",
                                      [&calls](const QString &key) { calls << "tabs " + key; });
    auto *chips = new FilterRow<int>({{1, "All"}, {2, "Pending"}, {3, "Approved"}}, 2,
                                     [&calls](int key) { calls << QStringLiteral("chips %1").arg(key); });
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(tabs);
    column->addWidget(chips);
    showAt(window, QSize(800, 300));

    click(tabs->segment(0)); // already selected
    click(tabs->segment(1));
    click(chips->chip(1)); // already selected
    click(chips->chip(2));
    QCOMPARE(calls, (QStringList{"tabs day", "tabs week", "chips 2", "chips 3"}));
    // The owner decides the selection, and it is what accessibility reads.
    QVERIFY(tabs->segment(0)->isChecked() && !tabs->segment(1)->isChecked());
    tabs->setSelected("week");
    QVERIFY(!tabs->segment(0)->isChecked() && tabs->segment(1)->isChecked());
    QVERIFY(chips->chip(1)->isChecked());
    // Chips stand 6 apart in the options' order, each 38 high.
    QCOMPARE(chips->chip(1)->x(), chips->chip(0)->x() + chips->chip(0)->width() + 6);
    QCOMPARE(chips->chip(0)->height(), 38);
}

// Chips cut off by a narrow window say so at the cut edge (a fade with an arrow that scrolls
// on); a row that fits shows neither.
void LayoutTest::chipsShowTheyScroll()
{
    FilterRow<int>::Options options;
    for (int i = 0; i < 9; ++i)
        options.append({i, QStringLiteral("Department %1").arg(i)});
    auto *chips = new FilterRow<int>(options, 0, {});
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(chips);
    showAt(window, QSize(420, 200));
    QScrollBar *bar = chips->horizontalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QVERIFY(!chips->startFade()->isVisible());
    QVERIFY(chips->endFade()->isVisible());
    QCOMPARE(chips->endFade()->geometry().right(), chips->viewport()->geometry().right());

    click(chips->endFade());
    QVERIFY(bar->value() > 0);
    QVERIFY(chips->startFade()->isVisible());
    bar->setValue(bar->maximum());
    QVERIFY(chips->startFade()->isVisible());
    QVERIFY(!chips->endFade()->isVisible());
    click(chips->startFade());
    QVERIFY(bar->value() < bar->maximum());

    // Wide enough for every chip: nothing to show.
    window.resize(2400, 200);
    QTRY_COMPARE(bar->maximum(), 0);
    QVERIFY(!chips->startFade()->isVisible());
    QVERIFY(!chips->endFade()->isVisible());
}

// ---- cards and rows ----

void LayoutTest::appCard()
{
    int taps = 0;
    auto *inert = new AppCard(new QLabel("Inert"));
    auto *tappable = new AppCard(new QLabel("Tap me"));
    tappable->setOnTap([&taps] { ++taps; });
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(inert);
    column->addWidget(tappable);
    showAt(window, QSize(400, 300));

    click(inert);
    click(inert->child());
    QCOMPARE(taps, 0);
    click(tappable->child()); // a click on the content counts as the card's
    click(tappable);
    QCOMPARE(taps, 2);

    const AppColors &c = ThemeX::c();
    QCOMPARE(inert->shownFill(), c.surface);
    QCOMPARE(inert->shownBorder(), c.border);
    inert->setColor(QColor(Qt::red));
    QCOMPARE(inert->shownFill(), QColor(Qt::red));
    QCOMPARE(inert->shownBorder(), c.border);
    inert->setBorderColor(QColor(Qt::blue));
    QCOMPARE(inert->shownBorder(), QColor(Qt::blue));
}

void LayoutTest::statTileCutsTheFigureLine()
{
    StatTile tile("Hours this month", "1,234", Icons::schedule, {}, "hours logged this month");
    showAt(tile, QSize(150, 120));
    // The figure whole, the unit cut at the end, on one line.
    auto [figure, unit] = tile.shownFigure();
    QCOMPARE(figure, QStringLiteral("1,234"));
    QVERIFY(unit.startsWith(' '));
    QVERIFY(unit.endsWith(QChar(0x2026)));
    // A figure too long for the line is cut itself and the unit goes.
    tile.setValue("123,456,789,012,345", "h");
    std::tie(figure, unit) = tile.shownFigure();
    QVERIFY(figure.endsWith(QChar(0x2026)));
    QVERIFY(unit.isEmpty());
    QVERIFY(tile.labelLine()->shownText().endsWith(QChar(0x2026)));
    QVERIFY(!tile.captionLine()->isVisible());
}

void LayoutTest::avatarAndKvRow()
{
    Avatar avatar("Asha  Rao", 36);
    QCOMPARE(avatar.initials(), QStringLiteral("AR"));
    QVERIFY(qFuzzyCompare(avatar.fontPixelSize(), 12.24));
    QCOMPARE(avatar.sizeHint(), QSize(36, 36));

    // Name and value in equal halves after the 16 gap, whatever their lengths.
    KvRow row("Checked in", "A very long value that has to wrap onto a second line", true);
    showAt(row, QSize(416, 100));
    QCOMPARE(row.nameLabel()->geometry().x(), 0);
    QCOMPARE(row.nameLabel()->width(), 200);
    QCOMPARE(row.valueLabel()->geometry().x(), 216);
    QCOMPARE(row.valueLabel()->width(), 200);
    QCOMPARE(row.valueLabel()->font().weight(), QFont::Bold);
    QVERIFY(row.valueLabel()->alignment() & Qt::AlignRight);
}

void LayoutTest::personHeaderRow()
{
    // The texts stand after the gap, centred on the avatar; a trailing piece ends the row; no
    // line, no room kept for one.
    PersonHeader head("Asha Rao", QString(), PersonHeader::row(48, 10, 600));
    auto *figure = new QLabel("7h 30m");
    head.addTrailing(figure);
    showAt(head, QSize(300, 60));
    QCOMPARE(head.avatar()->geometry().x(), 0);
    QCOMPARE(head.nameLine()->geometry().x(), 58);
    QCOMPARE(figure->geometry().right(), 299);
    QVERIFY(figure->geometry().left() >= head.nameLine()->geometry().right() + 10);
    QVERIFY(!head.line()->isVisible());
    QVERIFY(qAbs(head.nameLine()->geometry().center().y() - head.avatar()->geometry().center().y()) <= 1);
}

void LayoutTest::clearLayoutLeavesOnlyNewContent()
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    QPointer<QLabel> top = new QLabel("top");
    column->addWidget(top);
    auto *inner = new QHBoxLayout;
    column->addLayout(inner);
    QPointer<QLabel> nested = new QLabel("nested");
    inner->addWidget(nested);
    host.show();

    clearLayout(column);
    QCOMPARE(column->count(), 0);
    // Gone from lookups at once, deleted only later: one may be the sender of the event in progress.
    QVERIFY(host.findChildren<QLabel *>().isEmpty());
    QVERIFY(top && nested && !top->isVisible());
    QTRY_VERIFY(top.isNull() && nested.isNull());
}

namespace {

// A widget that keeps a plain pointer to a small part of its own, as a loader does to its
// refresh indicator: the part must not go before it does.
class KeepsPart : public QWidget {
public:
    explicit KeepsPart(bool &partWentFirst) : m_partWentFirst(partWentFirst)
    {
        m_part = new QLabel(QStringLiteral("part"), this);
        connect(m_part, &QObject::destroyed, this, [this] { m_partWentFirst = !m_going; });
    }
    ~KeepsPart() override { m_going = true; }

private:
    bool &m_partWentFirst;
    bool m_going = false;
    QLabel *m_part;
};

} // namespace

void LayoutTest::retiredContentLeavesAtOnceAndGoesInSlices()
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    bool partWentFirst = false;
    auto *old = new KeepsPart(partWentFirst);
    auto *list = new QWidget(old);
    auto *rows = new QVBoxLayout(list);
    // Larger than what one deletion may take: it is taken apart from its leaves' side.
    QList<QPointer<QWidget>> cards;
    for (int i = 0; i < 300; ++i) {
        auto *card = new QWidget;
        new QLabel(QStringLiteral("name"), card);
        new QPushButton(QStringLiteral("act"), card);
        rows->addWidget(card);
        cards << card;
    }
    QPointer<QWidget> root = old;
    column->addWidget(old);
    auto *next = new QLabel(QStringLiteral("new"));
    column->addWidget(next);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // A reply still on its way to the old content must find it gone.
    const auto watched = watch(cards.first().data());
    QVERIFY(alive(watched));

    retire(old);
    // Deleted on later turns, not inside the event that replaced it.
    QVERIFY(root);
    QCOMPARE(column->indexOf(old), -1);
    QVERIFY(!old->isVisible());
    QVERIFY(!alive(watched));
    QVERIFY(next->isVisible());
    // One that someone else deletes meanwhile is skipped.
    delete cards.at(150).data();
    QTRY_VERIFY(root.isNull());
    QVERIFY(!partWentFirst);
    QVERIFY(std::all_of(cards.cbegin(), cards.cend(), [](const QPointer<QWidget> &c) { return c.isNull(); }));
    QCOMPARE(host.findChildren<QLabel *>(), QList<QLabel *>{next});
}

void LayoutTest::menuRowsAndGroups()
{
    int taps = 0;
    auto *plain = new MenuRow(Icons::info, "About");
    auto *action = new MenuRow(Icons::notifications, "Notifications");
    action->setTap([&taps] { ++taps; });
    action->setBadge(150);
    auto *withTrailing = new MenuRow(Icons::darkMode, "Appearance");
    withTrailing->setTap([] {});
    withTrailing->setTrailing(new QLabel("System"));
    auto *danger = new MenuRow(Icons::logout, "Sign out");
    danger->setDanger(true);
    danger->setBadge(0);

    auto *group = new MenuGroup("Settings", {plain, action, withTrailing, danger});
    auto *single = new MenuGroup("Account", {new MenuRow(Icons::lock, "Change password")});
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(group);
    column->addWidget(single);
    showAt(window, QSize(420, 600));

    QVERIFY(!plain->chevron()->isVisible());
    click(plain);
    QCOMPARE(taps, 0);
    QVERIFY(action->chevron()->isVisible());
    QVERIFY(action->badge()->isVisible());
    QCOMPARE(action->badge()->text(), QStringLiteral("150"));
    click(action);
    QCOMPARE(taps, 1);
    QVERIFY(!withTrailing->chevron()->isVisible());
    QVERIFY(!danger->badge()->isVisible());
    QCOMPARE(danger->titleLabel()->property("textColor").toString(), QStringLiteral("bad"));

    QCOMPARE(group->titleLabel()->text(), QStringLiteral("SETTINGS"));
    const auto dividers = [](const MenuGroup &g) {
        QList<QFrame *> out;
        for (QFrame *f : g.findChildren<QFrame *>())
            if (f->property("divider").toString() == QLatin1String("true"))
                out << f;
        return out;
    };
    QCOMPARE(dividers(*single).size(), 0);
    const QList<QFrame *> lines = dividers(*group);
    QCOMPARE(lines.size(), 3);
    for (QFrame *line : lines)
        QCOMPARE(line->mapTo(group->card(), QPoint(0, 0)).x(), MenuGroup::kDividerIndent);
}

// ---- network image ----

void LayoutTest::netImageWithoutAddress()
{
    TestServer server;
    NetImage image(QString(), 120, 80);
    QCOMPARE(image.state(), NetImage::State::empty);
    QCOMPARE(image.placeholderIcon(), std::optional<char32_t>(NetImage::kImageIcon));
    QCOMPARE(image.sizeHint(), QSize(120, 80));
    Settle::nothingMore();
    QCOMPARE(server.requests().size(), 0);
}

void LayoutTest::netImageSendsNoClientHeaders()
{
    NetImage::clearCache();
    SessionEnv env; // a client with a token, to show that none of it travels
    env.ctx->api->setToken(QStringLiteral("secret-token"));
    env.server.on("GET", "/uploads/a.png", TestReply::raw(200, png(QSize(4, 3)), "image/png"));
    const QString url = env.server.base() + "/uploads/a.png";

    NetImage image(url, 40, 30, NetImage::Fit::cover, 8);
    QCOMPARE(image.state(), NetImage::State::loading);
    QCOMPARE(image.placeholderIcon(), std::optional<char32_t>(NetImage::kImageIcon));
    QTRY_COMPARE(image.state(), NetImage::State::loaded);
    QCOMPARE(image.image().size(), QSize(4, 3));
    QCOMPARE(image.placeholderIcon(), std::nullopt);

    QCOMPARE(env.server.requests().size(), 1);
    const HttpRequest request = env.server.last();
    QCOMPARE(request.method, QByteArray("GET"));
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        QVERIFY2(lower != "authorization" && lower != "cookie" && !lower.startsWith("x-app-"), name.constData());
    }

    // A second image of the same address comes from memory.
    NetImage again(url, 40, 30);
    QCOMPARE(again.state(), NetImage::State::loaded);
    Settle::nothingMore();
    QCOMPARE(env.server.requests().size(), 1);
}

void LayoutTest::netImageRefusesOtherSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/hostname";
    QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
    QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
    QTest::newRow("qrc") << "qrc:/assets/images/logo_on_dark.png";
    QTest::newRow("no scheme") << "/uploads/a.png";
    QTest::newRow("no host") << "http:///a.png";
}

void LayoutTest::netImageRefusesOtherSchemes()
{
    QFETCH(QString, url);
    TestServer server;
    server.setFallback(TestReply::raw(200, png(QSize(2, 2)), "image/png"));
    NetImage image(url, 40, 40);
    QCOMPARE(image.state(), NetImage::State::failed);
    QCOMPARE(image.placeholderIcon(), std::optional<char32_t>(NetImage::kBrokenImageIcon));
    Settle::nothingMore();
    QCOMPARE(server.requests().size(), 0);
    QVERIFY(NetImage::isFetchable("HTTPS://example.org/a.png"));
}

void LayoutTest::netImageFailure()
{
    NetImage::clearCache();
    TestServer server;
    server.on("GET", "/missing.png", TestReply::fail(404, "not_found", "Not found"));
    server.on("GET", "/page.png", TestReply::raw(200, "<html>not an image</html>"));
    for (const char *path : {"/missing.png", "/page.png"}) {
        NetImage image(server.base() + path, 40, 40);
        QSignalSpy changed(&image, &NetImage::stateChanged);
        QTRY_COMPARE(image.state(), NetImage::State::failed);
        QCOMPARE(image.placeholderIcon(), std::optional<char32_t>(NetImage::kBrokenImageIcon));
        QCOMPARE(changed.count(), 1);
    }
    // An image deleted while it loads leaves nothing behind.
    server.on("GET", "/slow.png", TestReply::raw(200, png(QSize(2, 2)), "image/png").after(std::chrono::milliseconds(200)));
    {
        NetImage image(server.base() + "/slow.png", 40, 40);
        QVERIFY(server.waitForRequests(3));
    }
    Settle::nothingMoreAfter(std::chrono::milliseconds(200));
}

// ---- bell ----

void LayoutTest::bellBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("tip");
    QTest::newRow("0") << 0 << "" << "Notifications";
    QTest::newRow("1") << 1 << "1" << "1 unread notification";
    QTest::newRow("99") << 99 << "99" << "99 unread notifications";
    QTest::newRow("100") << 100 << "99+" << "100 unread notifications";
    QTest::newRow("1234") << 1234 << "99+" << "1234 unread notifications";
}

void LayoutTest::bellBadge()
{
    QFETCH(int, count);
    QFETCH(QString, badge);
    QFETCH(QString, tip);
    SessionEnv env;
    BellButton bell(*env.ctx, nullptr);
    env.inbox().set(7);
    // The bell follows every change of the count.
    env.inbox().set(count);
    QCOMPARE(bell.badgeText(), badge);
    QCOMPARE(bell.toolTip(), tip);
}

void LayoutTest::bellOpensListOnNearestNavigator()
{
    SessionEnv env;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *root = new Navigator;
    layout->addWidget(root);
    MessageHost::install(root);
    auto *inner = new Navigator;
    root->push(inner);
    auto *page = new QWidget;
    auto *bell = new BellButton(*env.ctx, &NotificationsScreen::make, page);
    inner->push(page);
    showAt(window, QSize(800, 600));

    click(bell);
    QTRY_COMPARE(inner->depth(), 2);
    QVERIFY(qobject_cast<NotificationsScreen *>(inner->currentPage()));
    QCOMPARE(root->depth(), 1);
}

// ---- pictures ----

void LayoutTest::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide-light") << 1280 << false;
    QTest::newRow("wide-dark") << 1280 << true;
    QTest::newRow("narrow-light") << 420 << false;
}

void LayoutTest::renders()
{
    // A sample page of every component; with QV_RENDER_DIR set the pictures are kept there.
    QFETCH(int, width);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    SessionEnv env;
    env.inbox().set(12);
    auto &page = *new PageList;
    page.addWidget(new SectionHeader("Today", "Thursday, 5 March", new BellButton(*env.ctx, nullptr)));
    page.addSpacing(12);
    page.addWidget(new SegTabs<int>({{0, "Week"}, {1, "Month"}, {2, "Year"}}, 1, {}));
    page.addSpacing(12);
    page.addWidget(new FilterRow<int>({{0, "All"}, {1, "Pending"}, {2, "Approved"}, {3, "Rejected"}}, 0, {}));
    page.addSpacing(12);
    auto *tiles = new TileGrid;
    tiles->addWidget(new StatTile("Worked", "7h 42m", Icons::schedule, "Since 9:12 AM"));
    tiles->addWidget(new StatTile("Breaks", "35", Icons::coffee, {}, "min"));
    tiles->addWidget(new StatTile("Extra time", "1.5", Icons::moreTime, "This week", "hours"));
    tiles->addWidget(new StatTile("Score", "86", Icons::star));
    page.addWidget(tiles);
    page.addSpacing(12);
    auto *pane = new TwoPane(360, 900);
    auto *details = new QWidget;
    auto *rows = new QVBoxLayout(details);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(new KvRow("Checked in", "9:12 AM"));
    rows->addWidget(new KvRow("Location", "At the office, Bengaluru main floor", true));
    auto *avatarRow = new QHBoxLayout;
    avatarRow->addWidget(new Avatar("Asha Rao", 36));
    avatarRow->addWidget(new Avatar("Ravi Kumar", 36, true));
    avatarRow->addWidget(new NetImage(QString(), 60, 36, NetImage::Fit::cover, 8));
    avatarRow->addWidget(new NetImage("file:///nowhere.png", 60, 36, NetImage::Fit::cover, 8));
    avatarRow->addStretch(1);
    rows->addLayout(avatarRow);
    auto *card = new AppCard(details);
    card->setOnTap([] {});
    pane->addLeft(card);
    auto *row1 = new MenuRow(Icons::notifications, "Notifications");
    row1->setSubtitle("Read and unread");
    row1->setTap([] {});
    row1->setBadge(150);
    auto *row2 = new MenuRow(Icons::darkMode, "Appearance");
    row2->setTrailing(new QLabel("System"));
    auto *row3 = new MenuRow(Icons::logout, "Sign out");
    row3->setDanger(true);
    row3->setTap([] {});
    pane->addRight(new MenuGroup("Settings", {row1, row2, row3}));
    page.addWidget(pane);
    CenteredScaffold scaffold(&page, 1200);
    showAt(scaffold, QSize(width, 900));
    const QImage picture = scaffold.grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keepAs(picture, QStringLiteral("layout-") + QTest::currentDataTag()));
    applyTheme(Brightness::light);
}

void LayoutTest::fieldErrorClearsOnEdit_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("line") << int(FormField::line);
    QTest::newRow("password") << int(FormField::password);
    QTest::newRow("number") << int(FormField::number);
    QTest::newRow("multi-line") << int(FormField::multiLine);
}

// A message under a field is about the text it was given for: the form's own refill keeps it,
// the user's first change takes it away, and the help line comes back.
void LayoutTest::fieldErrorClearsOnEdit()
{
    QFETCH(int, kind);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new FormField(QStringLiteral("Reason"), FormField::Kind(kind), &window);
    field->setHelp(QStringLiteral("A line for the record"));
    column->addWidget(field);
    showAt(window, {400, 240});
    QSignalSpy edited(field, &FormField::edited);

    field->setError(QStringLiteral("Please add a reason"));
    field->setText(QStringLiteral("1"));
    QCOMPARE(field->error(), std::optional<QString>(QStringLiteral("Please add a reason")));

    field->input()->setFocus();
    QTest::keyClick(field->input(), Qt::Key_2);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(field->error(), std::nullopt);
    QVERIFY(field->errorLabel()->isHidden());
    QCOMPARE(field->input()->property("error").toString(), QStringLiteral("false"));
    QLabel *help = nullptr;
    for (QLabel *label : field->findChildren<QLabel *>())
        if (label->text() == QLatin1String("A line for the record"))
            help = label;
    QVERIFY(help && help->isVisible());

    // A check run again on submission shows its message again.
    field->setCheck([](const QString &) { return std::optional<QString>(QStringLiteral("Still wrong")); });
    QVERIFY(!field->validate());
    QCOMPARE(field->error(), std::optional<QString>(QStringLiteral("Still wrong")));
}

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
