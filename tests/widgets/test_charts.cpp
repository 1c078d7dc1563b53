/*
 * Tests the charts on two levels: the ChartGeometry functions with plain numbers, and the chart
 * widgets built from the same kind of data and asked what they show. Where a test needs real
 * sizes, a plot rectangle or the pointer, Host puts the widget in a window and waits until it is
 * laid out. The theme is shared by the whole program, so cleanup() sets it back to light after
 * every row. The last test places the charts on one page, checks that nothing sticks out and takes
 * a picture.
 */
#include <QtTest>

#include "widgets/cards.h"
#include "widgets/chart_geometry.h"
#include "widgets/charts.h"
#include "widgets/loader.h"
#include "widgets/theme.h"
#include "support/renders.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace G = ChartGeometry;

namespace {

// Used as input for a figure that can't be read. NaN is not equal to itself, so the tests expect
// the 0 it is turned into and never NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Labels count from 1 while columns count from 0: column 0 is "D1". A count of 0 gives an empty
// list.
QStringList labelsOf(int count, const QString &prefix = QStringLiteral("D"))
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i + 1);
    return out;
}

QString joined(const QList<TipLine> &lines)
{
    QStringList texts;
    for (const TipLine &line : lines)
        texts << line.text;
    return texts.join(u'\n');
}

// A window of `width` holding `widget` at the top, laid out.
struct Host {
    QWidget window;
    // Adding the widget to the window's layout makes the window its parent, so it is deleted with
    // the Host, and pointers to it or its chart are good only as long as the Host is.
    explicit Host(QWidget *widget, int width)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        layout->addStretch(1);
        window.resize(width, 600);
        window.show();
        // Sizes and the plot rectangle are final only after the window is exposed and the waiting
        // layout events have run; the tests read both right after this.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
};

enum class Kind { stacked, single, trend };

// The chart has no parent, so the caller must delete it or hand it to a layout. The empty group in
// Series leaves its colour unset.
QWidget *makeChart(Kind kind, const QStringList &labels, const QList<double> &values)
{
    switch (kind) {
    case Kind::stacked: return new StackedColumns(labels, {Series{QStringLiteral("Reels"), {}, values}});
    case Kind::single: return new SingleBars(labels, values, QStringLiteral("h"));
    case Kind::trend: return new TrendLine(labels, values);
    }
    return nullptr;
}

} // namespace

// Lets Kind be stored in a test data column and fetched again by emptyStates().
Q_DECLARE_METATYPE(Kind)

class ChartsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void niceAxis_data();
    void niceAxis();
    void xTitles_data();
    void xTitles();
    void barWidths_data();
    void barWidths();
    void everyColumnAnswersThePointer();
    void tipStaysInside_data();
    void tipStaysInside();
    void emptyStates_data();
    void emptyStates();
    void stackedTips_data();
    void stackedTips();
    void singleAndTrendTips();
    void trendMarkers_data();
    void trendMarkers();
    void barListFractions_data();
    void barListFractions();
    void contentSeriesFollowsTheTheme();
    void chartCardToggles();
    void renders_data();
    void renders();
};

// Runs once before the first test, so text is measured with the app's fonts in all of them.
void ChartsTest::initTestCase()
{
    registerAppFonts();
    applyTheme(Brightness::light);
}

void ChartsTest::cleanup() { applyTheme(Brightness::light); }

void ChartsTest::niceAxis_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("topTitle");
    // In these rows the step is 1, 2 or 5 times a power of ten, never below 1, and the smallest
    // that reaches the figure in four steps or fewer. For 45 a step of 10 would need five, so it
    // is 20 and the top is 60. With no figure above 0 the axis runs from 0 to 4. The last title
    // shows the grouping: three digits, then pairs.
    const struct {
        double largest, top, step;
        const char *title;
    } rows[] = {
        {0.5, 1, 1, "1"},    {3, 3, 1, "3"},       {5, 6, 2, "6"},       {7, 8, 2, "8"},
        {9, 10, 5, "10"},    {12, 15, 5, "15"},    {21, 30, 10, "30"},   {37, 40, 10, "40"},
        {45, 60, 20, "60"},  {99, 100, 50, "100"}, {101, 150, 50, "150"}, {250, 300, 100, "300"},
        {0, 4, 1, "4"},      {-7, 4, 1, "4"},      {250000, 300000, 100000, "3,00,000"},
    };
    for (const auto &r : rows)
        QTest::addRow("%g", r.largest) << r.largest << r.top << r.step << QString::fromUtf8(r.title);
}

// The axis of a chart whose largest figure is `largest`: its top, and a grid line with a title
// at every step from 0 to the top.
void ChartsTest::niceAxis()
{
    QFETCH(double, largest);
    QFETCH(double, top);
    QFETCH(double, step);
    QFETCH(QString, topTitle);
    QCOMPARE(G::niceMax(largest), top);
    QCOMPARE(G::niceStep(largest), step);
    // ticks() is given only the rounded top, so from 60 it must find the same spacing that
    // niceStep() finds from 45.
    const QList<double> ticks = G::ticks(G::niceMax(largest));
    // Both ends have a line: a top of 6 with a step of 2 gives 6 / 2 + 1 = 4 lines, at 0, 2, 4 and
    // 6.
    QCOMPARE(ticks.size(), qsizetype(top / step) + 1);
    for (qsizetype k = 0; k < ticks.size(); ++k)
        QCOMPARE(ticks[k], double(k) * step);
    QCOMPARE(G::valueTitle(ticks.last()), topTitle);
}

// The rows fit a stride of count / 6 rounded up, so there are never more than six titles: 7 labels
// name every 2nd, 13 every 3rd and 31 every 6th.
void ChartsTest::xTitles_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("6") << 6 << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("7") << 7 << QList<int>{0, 2, 4, 6};
    QTest::newRow("13") << 13 << QList<int>{0, 3, 6, 9, 12};
    QTest::newRow("31") << 31 << QList<int>{0, 6, 12, 18, 24, 30};
}

void ChartsTest::xTitles()
{
    QFETCH(int, count);
    QFETCH(QList<int>, shown);
    const QStringList labels = labelsOf(count);
    QList<int> named;
    // Starts one before the first label and ends one past the last; both of those must give no
    // title.
    for (int i = -1; i <= count; ++i)
        if (!G::xTitle(labels, i).isEmpty()) {
            QCOMPARE(G::xTitle(labels, i), labels[i]);
            named << i;
        }
    QCOMPARE(named, shown);
}

void ChartsTest::barWidths_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("outlined");
    QTest::newRow("12 columns, at most 24") << 12 << 24.0 << true;
    // Of the 600, 560 is shared by the columns, and a bar takes 0.68 of its share: 560 / 30 * 0.68
    // is about 12.7. With 12 columns the same sum gives 31.7 and is cut to 24; with 200 it gives
    // 1.9 and is raised to 3, where segments have no outline.
    QTest::newRow("30 columns") << 30 << 560.0 / 30 * 0.68 << true;
    QTest::newRow("200 columns, at least 3") << 200 << 3.0 << false;
}

// In a 600 wide box, as computed and as the stacked chart lays itself out.
void ChartsTest::barWidths()
{
    QFETCH(int, columns);
    QFETCH(double, width);
    QFETCH(bool, outlined);
    QCOMPARE(G::barWidth(600, columns, G::kStackedBarFactor), width);
    QCOMPARE(G::segmentsOutlined(width), outlined);

    // The values are `columns` copies of 3. Host has no margins, so the chart gets the full 600
    // and must arrive at the width computed above.
    auto *chart = new StackedColumns(labelsOf(columns), {Series{QStringLiteral("Reels"), {}, QList<double>(columns, 3)}});
    Host host(chart, 600);
    QCOMPARE(chart->chart()->width(), 600);
    QCOMPARE(chart->barWidth(), width);
}

// 31 columns name only six x labels, but the pointer over any column shows that column's tip.
void ChartsTest::everyColumnAnswersThePointer()
{
    const QStringList labels = labelsOf(31);
    QList<double> values;
    // Every fourth value is 0, so columns 0, 4, 8 and so on have no bar, yet the pointer must find
    // them too.
    for (int i = 0; i < 31; ++i)
        values << i % 4;
    auto *bars = new StackedColumns(labels, {Series{QStringLiteral("Reels"), {}, values}});
    Host host(bars, 600);
    AxisChart *chart = bars->chart();
    const QRectF plot = chart->plot();
    for (int i = 0; i < 31; ++i) {
        // Two pixels above the bottom of the plot and in the middle of the column, where rounding
        // can't slip into the neighbour.
        const QPoint at(qRound(G::columnCentre(plot, 31, i)), qRound(plot.bottom() - 2));
        QTest::mouseMove(chart, at);
        // The move reaches the chart through the event loop, so the check is repeated until the
        // hover has followed.
        QTRY_COMPARE(chart->hovered(), i);
        QCOMPARE(chart->tip(i).first().text, labels[i]);
    }
    // The left edge belongs to the first column, but the right edge is already outside. With the
    // right edge included, its position would work out as column 31, one past the last.
    QCOMPARE(G::columnAt(plot, 31, plot.left() - 1), -1);
    QCOMPARE(G::columnAt(plot, 31, plot.right()), -1);
}

void ChartsTest::tipStaysInside_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QRectF>("expected");
    // A 100 x 40 tip in a 300 x 200 chart, 8 above its anchor when there is room.
    QTest::newRow("room above") << QPointF(150, 120) << QRectF(100, 72, 100, 40);
    // Centred on its anchor the tip would start at 10 - 50 = -40, so it is pushed to 0. Its top is
    // 120 - 8 - 40 = 72.
    QTest::newRow("at the left end") << QPointF(10, 120) << QRectF(0, 72, 100, 40);
    // Centred it would start at 245 and end at 345; the furthest start that fits is 300 - 100 =
    // 200.
    QTest::newRow("at the right end") << QPointF(295, 120) << QRectF(200, 72, 100, 40);
    // Above the anchor the top would be 20 - 8 - 40 = -28, so the tip goes 8 below it instead, at
    // 28.
    QTest::newRow("near the top: below") << QPointF(150, 20) << QRectF(100, 28, 100, 40);
    QTest::newRow("low anchor") << QPointF(150, 190) << QRectF(100, 142, 100, 40);
}

void ChartsTest::tipStaysInside()
{
    QFETCH(QPointF, anchor);
    QFETCH(QRectF, expected);
    QCOMPARE(G::tipRect(QSizeF(100, 40), anchor, QRectF(0, 0, 300, 200)), expected);
}

void ChartsTest::emptyStates_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("labels");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("empty"); // "" when the chart shows
    const QString noData = QStringLiteral("No data for this period");
    const QString noHistory = QStringLiteral("No history yet");
    QTest::newRow("stacked, all 0") << Kind::stacked << 3 << QList<double>{0, 0, 0} << noData;
    QTest::newRow("stacked, no labels") << Kind::stacked << 0 << QList<double>{} << noData;
    // The first figure is NaN and the other two are missing. All three read as 0, which leaves
    // nothing to draw.
    QTest::newRow("stacked, short and not finite") << Kind::stacked << 3 << QList<double>{kNaN} << noData;
    QTest::newRow("stacked, one figure") << Kind::stacked << 3 << QList<double>{0, 0, 2} << QString();
    QTest::newRow("single, all 0") << Kind::single << 2 << QList<double>{0, 0} << noData;
    QTest::newRow("single, values missing") << Kind::single << 2 << QList<double>{} << noData;
    QTest::newRow("single, one figure") << Kind::single << 2 << QList<double>{0, 1.5} << QString();
    QTest::newRow("trend, all 0") << Kind::trend << 2 << QList<double>{0, 0} << noHistory;
    QTest::newRow("trend, none") << Kind::trend << 0 << QList<double>{} << noHistory;
    // One usable score is enough to show the chart, even when the one before it is NaN.
    QTest::newRow("trend, one score") << Kind::trend << 2 << QList<double>{kNaN, 40} << QString();
}

// No data shows only the empty state: no legend, no axis box.
void ChartsTest::emptyStates()
{
    QFETCH(Kind, kind);
    QFETCH(int, labels);
    QFETCH(QList<double>, values);
    QFETCH(QString, empty);
    // Never shown and never given a parent: the choice between chart and empty state is made when
    // the widget is built, and the pointer deletes it.
    std::unique_ptr<QWidget> chart(makeChart(kind, labelsOf(labels), values));
    const auto *state = chart->findChild<EmptyState *>();
    QCOMPARE(state ? state->title() : QString(), empty);
    // Exactly one of the two exists, the axis box or the empty state.
    QCOMPARE(chart->findChild<AxisChart *>() == nullptr, !empty.isEmpty());
    QCOMPARE(chart->findChild<Legend *>() != nullptr, kind == Kind::stacked && empty.isEmpty());
}

void ChartsTest::stackedTips_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("segments");
    QTest::newRow("two series") << 0 << QStringLiteral("Mon\nStatic posts: 2\nReels: 3\nTotal: 5") << 2;
    QTest::newRow("all 0 among others") << 1 << QStringLiteral("Tue\nTotal: 0") << 0;
    // -2 and 1 give a total of -1, but the series below 0 gets neither a line of its own nor a
    // segment.
    QTest::newRow("negative counts into the total") << 2 << QStringLiteral("Wed\nReels: 1\nTotal: -1") << 1;
    QTest::newRow("grouped and fractions")
        << 3 << QStringLiteral("Thu\nStatic posts: 1,25,000\nReels: 2.5\nTotal: 1,25,002.5") << 2;
    // Both series hold four values, so the fifth column lies past their end and must read as 0
    // rather than out of range.
    QTest::newRow("short series read 0") << 4 << QStringLiteral("Fri\nTotal: 0") << 0;
}

void ChartsTest::stackedTips()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, segments);
    const QStringList labels{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                             QStringLiteral("Fri")};
    const QList<Series> series{{QStringLiteral("Static posts"), {}, {2, 0, -2, 125000}},
                               {QStringLiteral("Reels"), {}, {3, 0, 1, 2.5}}};
    const QList<TipLine> tip = G::stackedTip(labels, series, column);
    QCOMPARE(joined(tip), text);
    // The label at the top is the bold line; the series and the total below it have normal weight.
    QCOMPARE(tip.first().weight, 600);
    for (qsizetype k = 1; k < tip.size(); ++k)
        QCOMPARE(tip[k].weight, 400);

    // What is drawn: the series above 0, stacked from 0 in order.
    const QList<G::Segment> parts = G::segments(series, column);
    QCOMPARE(parts.size(), segments);
    double sum = 0;
    for (const G::Segment &s : parts) {
        // A segment starts where the last one ended. Monday has 0 to 2 and 2 to 5; on Wednesday
        // the -2 is passed over, so Reels starts at 0 and not below the axis.
        QCOMPARE(s.from, sum);
        QVERIFY(s.to > s.from);
        sum = s.to;
    }
}

void ChartsTest::singleAndTrendTips()
{
    const QStringList labels{QStringLiteral("Jan"), QStringLiteral("Feb")};
    // The unit follows the grouped figure after a space.
    QCOMPARE(G::singleTip(labels, {1500.5, 0}, 0, QStringLiteral("hrs")),
             (QList<TipLine>{{QStringLiteral("Jan"), 600}, {QStringLiteral("1,500.5 hrs"), 400}}));
    // A trend tip is a single line with label and score together, and NaN reads as 0 there.
    QCOMPARE(G::trendTip(labels, {72, kNaN}, 1), (QList<TipLine>{{QStringLiteral("Feb: 0"), 500}}));
}

void ChartsTest::trendMarkers_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("markers");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("12") << 12 << true;
    QTest::newRow("13") << 13 << false;
}

// Markers for 12 points or fewer; one point sits at the left end of an axis 0 .. 1.
void ChartsTest::trendMarkers()
{
    QFETCH(int, count);
    QFETCH(bool, markers);
    auto *trend = new TrendLine(labelsOf(count), QList<double>(count, 60));
    Host host(trend, 500);
    QCOMPARE(trend->showsMarkers(), markers);
    const QRectF plot = trend->chart()->plot();
    // The scores are all 60, yet the axis goes up to 100, so the height of a point shows the score
    // itself and not its share of the best one.
    QCOMPARE(trend->chart()->top(), 100.0);
    QCOMPARE(G::ticks(100), (QList<double>{0, 50, 100}));
    // A score of 60 on an axis to 100 lies 0.6 of the plot's height above the bottom; y grows
    // downwards, hence the minus.
    QCOMPARE(G::linePoint(plot, count, 0, 60, 100), QPointF(plot.left(), plot.bottom() - 0.6 * plot.height()));
    // With a single point the first and the last are the same, so it stays at the left end.
    const qreal lastX = count == 1 ? plot.left() : plot.right();
    QCOMPARE(G::linePoint(plot, count, count - 1, 60, 100).x(), lastX);
    // Unlike columnAt(), the right edge still counts here: the last point lies exactly on it. A
    // lone point answers there too, although it is drawn at the far left.
    QCOMPARE(trend->chart()->indexAt(QPointF(plot.right(), 50)), count - 1);
}

void ChartsTest::barListFractions_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("top");
    QTest::addColumn<QList<double>>("fractions");
    // The top is never below 1, so bars that are all 0 are divided by 1 and not by 0.
    QTest::newRow("0, 0") << QList<double>{0, 0} << 1.0 << QList<double>{0, 0};
    QTest::newRow("5, 10") << QList<double>{5, 10} << 10.0 << QList<double>{0.5, 1};
    QTest::newRow("below 1") << QList<double>{0.5} << 1.0 << QList<double>{0.5};
    // -3 and NaN count as 0 both for the top and for their own bars, which leaves 2 / 2 = 1 for
    // the last.
    QTest::newRow("negative, not finite") << QList<double>{-3, kNaN, 2} << 2.0 << QList<double>{0, 0, 1};
    QTest::newRow("empty") << QList<double>{} << 1.0 << QList<double>{};
}

void ChartsTest::barListFractions()
{
    QFETCH(QList<double>, values);
    QFETCH(double, top);
    QFETCH(QList<double>, fractions);
    QList<BarItem> items;
    for (double v : values)
        items.append({QStringLiteral("x"), v, std::nullopt});
    QCOMPARE(G::barListTop(items), top);
    QList<double> shares;
    for (qsizetype i = 0; i < items.size(); ++i)
        shares << G::barFraction(items, i);
    QCOMPARE(shares, fractions);
}

// Five series in the content types' order, counts read leniently, colours of the theme in
// force when asked (so a chart painted after a switch shows the new set).
void ChartsTest::contentSeriesFollowsTheTheme()
{
    // The text "3" reads as 3, true as 1 and 1.5 stays 1.5, while null, the text "x" and a missing
    // key read as 0. Every series therefore has a value for both rows.
    const QList<JsonValue> rows{
        JsonValue::parse(R"({"static_posts": 2, "reels": "3", "promotions": true})"),
        JsonValue::parse(R"({"carousel_posts": 1.5, "case_studies": null, "reels": "x"})"),
    };
    const QList<Series> series = contentSeries(rows);
    QStringList names;
    for (const Series &s : series)
        names << s.name;
    QCOMPARE(names, (QStringList{QStringLiteral("Static posts"), QStringLiteral("Carousel posts"),
                                 QStringLiteral("Reels"), QStringLiteral("Promotions"), QStringLiteral("Case studies")}));
    QCOMPARE(series[0].values, (QList<double>{2, 0}));
    QCOMPARE(series[1].values, (QList<double>{0, 1.5}));
    QCOMPARE(series[2].values, (QList<double>{3, 0}));
    QCOMPARE(series[3].values, (QList<double>{1, 0}));
    QCOMPARE(series[4].values, (QList<double>{0, 0}));
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        applyTheme(b);
        // The series were built once, under the light theme. They must hold a reference into the
        // theme's chart colours, as a colour stored at that time would fail in the dark round.
        for (int k = 0; k < 5; ++k)
            QCOMPARE(series[k].color.resolved(), AppColors::of(b).chart[size_t(k)]);
    }
}

void ChartsTest::chartCardToggles()
{
    auto *bars = new SingleBars({QStringLiteral("Mon"), QStringLiteral("Tue")}, {4, 6.5}, QStringLiteral("h"));
    const QStringList columns{QStringLiteral("Day"), QStringLiteral("Hours")};
    const QList<QStringList> rows{{QStringLiteral("Mon"), QStringLiteral("4")}, {QStringLiteral("Tue"), QStringLiteral("6.5")}};
    auto *card = new ChartCard(QStringLiteral("Hours"), QStringLiteral("This week"), bars, columns, rows);
    Host host(card, 500);
    QAbstractButton *toggle = card->toggleButton();

    // Exactly one of chart and table is on show, and the tooltip names the other one, which is
    // what a click would bring. isVisible() is true only in a shown window, so the Host must exist
    // first.
    const auto shows = [&](bool table) {
        QCOMPARE(card->showTable(), table);
        QCOMPARE(bars->isVisible(), !table);
        QCOMPARE(card->table()->isVisible(), table);
        QCOMPARE(toggle->toolTip(), table ? QStringLiteral("Show as chart") : QStringLiteral("Show as table"));
    };
    shows(false);
    QTest::mouseClick(toggle, Qt::LeftButton);
    shows(true);
    const QAbstractItemModel *model = card->table()->model();
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->rowCount(), 2);
    // The table must keep the card's columns and rows in the order given: the cell at row 1,
    // column 1 is "6.5".
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), columns[c]);
        for (int r = 0; r < 2; ++r)
            QCOMPARE(model->index(r, c).data().toString(), rows[r][c]);
    }
    QTest::mouseClick(toggle, Qt::LeftButton);
    shows(false);
}

void ChartsTest::renders_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide light") << 1280 << false;
    QTest::newRow("wide dark") << 1280 << true;
    QTest::newRow("narrow light") << 420 << false;
    QTest::newRow("narrow dark") << 420 << true;
}

// Every kind of chart in its card, two to a row when wide; tooltips shown on two of them.
// With QV_RENDER_DIR set the pictures are kept.
void ChartsTest::renders()
{
    QFETCH(int, width);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);

    QList<JsonValue> days;
    QStringList dayLabels;
    QList<QStringList> dayRows;
    // The figures come from the day's number alone, so every run draws the same picture. The
    // remainders differ per type, which mixes zeros and tall columns.
    for (int d = 0; d < 31; ++d) {
        JsonValue row = JsonValue::object();
        row["static_posts"] = (d * 7) % 5;
        row["carousel_posts"] = (d * 3) % 4;
        row["reels"] = d % 6 == 0 ? 0 : (d * 5) % 3 + 1;
        row["promotions"] = d % 4;
        row["case_studies"] = d % 9 == 0 ? 2 : 0;
        days << row;
        dayLabels << QStringLiteral("%1 May").arg(d + 1);
        dayRows << QStringList{dayLabels.last(), QString::number((d * 7) % 5)};
    }
    const QList<Series> content = contentSeries(days);
    auto *stacked = new StackedColumns(dayLabels, content, 200);
    const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                             QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                             QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // 12000 among figures below 200 makes the other bars tiny, and June has none at all.
    auto *single = new SingleBars(months, {120, 164, 98, 176.5, 150, 0, 132, 181, 170, 12000, 160, 140},
                                  QStringLiteral("hrs"));
    // Eight points are drawn with markers, the 31 of the next chart without.
    auto *trend = new TrendLine(months.mid(0, 8), {62, 70, 55, 81, 90, 76, 84, 100});
    auto *longTrend = new TrendLine(dayLabels, QList<double>{40, 45, 60, 52, 70, 66, 72, 75, 80, 78, 82, 85, 88, 70,
                                                             65, 90, 92, 95, 60, 70, 80, 82, 84, 86, 88, 90, 70, 72,
                                                             74, 76, 78});
    // Covers a name too long for its row, a colour of its own and a bar of length 0.
    auto *list = new BarList({{QStringLiteral("Asha Verma"), 42, std::nullopt},
                              {QStringLiteral("Rohan Iyer with a rather long name that must be cut"), 30, std::nullopt},
                              {QStringLiteral("Meera"), 12, ChartColor::chart(2)},
                              {QStringLiteral("Kabir"), 0, std::nullopt}});
    auto *emptyBars = new StackedColumns(dayLabels, {Series{QStringLiteral("Reels"), {}, QList<double>(31, 0)}});
    auto *emptyTrend = new TrendLine({}, {});

    QWidget page;
    auto *grid = new QGridLayout(&page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(16);
    // The order matters: the card at index 5 is taken by number further down, as the one whose
    // table is opened.
    const QList<QWidget *> cards{
        new ChartCard(QStringLiteral("Content this month"), QStringLiteral("By type"), stacked, {}, {}),
        new ChartCard(QStringLiteral("Hours by month"), {}, single, {}, {}),
        new ChartCard(QStringLiteral("Score"), QStringLiteral("Last 8 months"), trend, {}, {}),
        new ChartCard(QStringLiteral("Daily score"), {}, longTrend, {}, {}),
        new AppCard(list),
        new ChartCard(QStringLiteral("Static posts"), QStringLiteral("As a table"), new QWidget,
                      {QStringLiteral("Day"), QStringLiteral("Static posts")}, dayRows),
        new ChartCard(QStringLiteral("Nothing yet"), {}, emptyBars, {}, {}),
        new ChartCard(QStringLiteral("No trend"), {}, emptyTrend, {}, {}),
    };
    // From 720 up there are two cards to a row. Card 5 then stands in row 5 / 2 = 2, column 5 % 2
    // = 1; in the narrow page it is row 5, column 0.
    const int perRow = width >= 720 ? 2 : 1;
    for (int k = 0; k < cards.size(); ++k)
        grid->addWidget(cards[k], k / perRow, k % perRow, Qt::AlignTop);
    // Switched to its table before the page is measured, so the height found below already has
    // room for it.
    static_cast<ChartCard *>(cards[5])->toggleButton()->click();
    page.resize(width, 820);
    page.show();
    QCoreApplication::processEvents();
    // The height the page needs is known only after a first layout at this width. heightForWidth()
    // gives 0 or less when the layout has no such relation, and then the size hint is used. With
    // less height, cards would be squeezed or stand outside the page.
    page.resize(width, std::max(820, page.heightForWidth(width) > 0 ? page.heightForWidth(width)
                                                                     : page.sizeHint().height()));
    QCoreApplication::processEvents();
    // Set after the last resize. Columns 30 and 0 are at the ends, where a centred tip may have to
    // be moved inwards, and 9 is the tallest bar, where the room above is least.
    stacked->chart()->setHovered(30);
    single->chart()->setHovered(9);
    trend->chart()->setHovered(0);

    // Each card stands whole inside the page at this width.
    for (QWidget *card : cards)
        QVERIFY(page.rect().contains(QRect(card->mapTo(&page, QPoint(0, 0)), card->size())));
    // The axis box must fill the whole width of its chart, with no strip left at the side.
    QCOMPARE(stacked->chart()->width(), stacked->width());
    // 31 rows scroll inside the table's most height.
    QCOMPARE(static_cast<ChartCard *>(cards[5])->table()->height(), DataTable::kMostHeight);

    const QImage picture = page.grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keepAs(picture, QStringLiteral("charts-%1-%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
}

QTEST_MAIN(ChartsTest)
#include "test_charts.moc"
