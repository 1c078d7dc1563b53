#include <QtTest>

#include "support/renders.h"
#include "support/drain.h"

#include "core/json_value.h"
#include "widgets/layout.h"
#include "widgets/month_grid.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands for a record without a `date` key.
const QString kNoDate = QStringLiteral("<none>");

QList<JsonValue> daysOf(const QStringList &dates)
{
    QList<JsonValue> days;
    for (const QString &date : dates) {
        JsonValue day = JsonValue::object();
        if (date != kNoDate)
            day["date"] = date.toStdString();
        day["day_type"] = "workday";
        days << day;
    }
    return days;
}

// A month's records from the 1st, weekends off, for the pictures.
QList<JsonValue> monthOf(QDate month)
{
    QList<JsonValue> days;
    for (QDate d(month.year(), month.month(), 1); d.month() == month.month(); d = d.addDays(1)) {
        JsonValue day = JsonValue::object();
        day["date"] = d.toString(Qt::ISODate).toStdString();
        day["day_type"] = d.dayOfWeek() >= 6 ? "weekly_off" : "workday";
        days << day;
    }
    return days;
}

} // namespace

class MonthGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAppFonts(); }
    void cleanup() { drainDeferredWork(); }
    void leadingBlanks_data();
    void leadingBlanks();
    void cellsSkipShortDates_data();
    void cellsSkipShortDates();
    void dayLooks_data();
    void dayLooks();
    void monthNavSteps_data();
    void monthNavSteps();
    void themeSwitchRecolours();
    void renders_data();
    void renders();
};

void MonthGridTest::leadingBlanks_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<int>("blanks");
    QTest::newRow("begins on a Monday") << QDate(2024, 1, 1) << 0;
    QTest::newRow("begins on a Wednesday") << QDate(2024, 5, 1) << 2;
    QTest::newRow("begins on a Sunday") << QDate(2023, 10, 1) << 6;
    QTest::newRow("only the month counts") << QDate(2023, 10, 27) << 6;
}

// The first day sits in its weekday's column of the Monday-first grid, under its letter; the
// cells are square with 4 between them, and the grid is exactly as tall as its rows.
void MonthGridTest::leadingBlanks()
{
    QFETCH(QDate, month);
    QFETCH(int, blanks);
    const QDate first(month.year(), month.month(), 1);
    MonthGrid grid(month, QString(), monthOf(first), {}, {});
    QCOMPARE(grid.blanks(), blanks);

    const int width = 7 * 40 + 6 * MonthGrid::kGap; // cells of 40
    grid.resize(width, grid.heightForWidth(width));
    grid.show();
    QCoreApplication::sendPostedEvents();
    const QList<MonthDayCell *> &cells = grid.cells();
    QCOMPARE(cells.size(), first.daysInMonth());
    const QRect one = cells.first()->geometry();
    QCOMPARE(one.size(), QSize(40, 40));
    QCOMPARE(one.x(), blanks * 44);
    const QList<QLabel *> letters = grid.findChildren<QLabel *>();
    QCOMPARE(letters.size(), 7);
    QCOMPARE(letters.at(blanks)->geometry().center().x(), one.center().x());
    QCOMPARE(letters.at(0)->text(), QStringLiteral("M"));
    QCOMPARE(letters.at(6)->text(), QStringLiteral("S"));
    QCOMPARE(one.y(), letters.at(0)->geometry().bottom() + 1 + MonthGrid::kHeaderGap);
    // The 1st and the 8th: one row apart, same column.
    QCOMPARE(cells.at(7)->geometry().topLeft(), one.topLeft() + QPoint(0, 44));
    const int rows = (blanks + first.daysInMonth() + 6) / 7;
    QCOMPARE(grid.heightForWidth(width), one.y() + rows * 40 + (rows - 1) * 4);
    QCOMPARE(cells.last()->geometry().bottom() + 1, grid.heightForWidth(width));
}

void MonthGridTest::cellsSkipShortDates_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("cellDates");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("whole dates") << QStringList{"2024-05-01", "2024-05-02"} << QStringList{"2024-05-01", "2024-05-02"}
                                 << QStringList{"1", "2"};
    QTest::newRow("missing, empty and short dates take no place")
        << QStringList{"2024-05-01", kNoDate, "", "2024-5-2", "2024-05-03"} << QStringList{"2024-05-01", "2024-05-03"}
        << QStringList{"1", "3"};
    QTest::newRow("no digits at the day's place: a blank number")
        << QStringList{"2024-05-xx", "2024-05-09"} << QStringList{"2024-05-xx", "2024-05-09"} << QStringList{"", "9"};
    QTest::newRow("longer texts keep their cell") << QStringList{"2024-05-10T00:00:00"} << QStringList{"2024-05-10T00:00:00"}
                                                  << QStringList{"10"};
}

// Only dates of 10 characters or more make cells; those that follow move up, and a cell
// without a readable day number still shows its dot and still answers a tap.
void MonthGridTest::cellsSkipShortDates()
{
    QFETCH(QStringList, dates);
    QFETCH(QStringList, cellDates);
    QFETCH(QStringList, numbers);
    QStringList tapped;
    MonthGrid grid(QDate(2024, 5, 1), QString(), daysOf(dates),
                   [&](const JsonValue &day) { tapped << QString::fromStdString(day.value("date", "")); },
                   [](const JsonValue &) { return QColor(Qt::red); });
    QStringList shownDates, shownNumbers;
    for (MonthDayCell *cell : grid.cells()) {
        shownDates << cell->date();
        shownNumbers << cell->number();
        QCOMPARE(grid.positionOf(cell), 2 + int(shownDates.size()) - 1);
        QCOMPARE(cell->dot(), QColor(Qt::red));
        cell->click();
    }
    QCOMPARE(shownDates, cellDates);
    QCOMPARE(shownNumbers, numbers);
    QCOMPARE(tapped, cellDates);
}

void MonthGridTest::dayLooks_data()
{
    QTest::addColumn<QString>("dayType"); // "<none>": no key
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("dotted");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("isSelected");
    QTest::newRow("working day, selected, dot") << "workday" << "2024-05-02" << true << false << true;
    QTest::newRow("holiday") << "holiday" << "2024-05-09" << true << true << false;
    QTest::newRow("weekly off, no dot") << "weekly_off" << "" << false << true << false;
    QTest::newRow("no day type") << kNoDate << "" << false << true << false;
    QTest::newRow("working day, no dot") << "workday" << "" << false << false << false;
}

// Drawn as asked: the second surface for days that are not working days, a dot only when
// the caller gives a colour, the selected day alone with the heavier border, and the day's
// long name for assistive technology.
void MonthGridTest::dayLooks()
{
    QFETCH(QString, dayType);
    QFETCH(QString, selected);
    QFETCH(bool, dotted);
    QFETCH(bool, muted);
    QFETCH(bool, isSelected);
    applyTheme(Brightness::light);
    JsonValue day = JsonValue::object();
    day["date"] = "2024-05-02";
    if (dayType != kNoDate)
        day["day_type"] = dayType.toStdString();
    const QColor dotColour(0x12, 0x9a, 0x3b);
    MonthGrid grid(QDate(2024, 5, 1), selected, QList<JsonValue>{day}, {},
                   [&](const JsonValue &) { return dotted ? dotColour : QColor(); });
    grid.resize(7 * 60 + 24, grid.heightForWidth(7 * 60 + 24));
    grid.show();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(grid.cells().size(), 1);
    MonthDayCell *cell = grid.cells().first();
    QCOMPARE(cell->isMuted(), muted);
    QCOMPARE(cell->isSelected(), isSelected);
    QCOMPARE(cell->accessibleName(), QStringLiteral("Thursday, 2 May"));

    const QImage shot = cell->grab().toImage();
    const AppColors &c = ThemeX::c();
    // Inside the box, clear of the number and the dot.
    QCOMPARE(shot.pixelColor(8, shot.height() / 2).rgb(), (muted ? c.surfaceAlt : c.surface).rgb());
    // The left border, mid-height.
    const QColor edge = shot.pixelColor(0, shot.height() / 2);
    const QColor line = isSelected ? c.text : c.border;
    QVERIFY2(qAbs(edge.red() - line.red()) < 40 && qAbs(edge.green() - line.green()) < 40,
             qPrintable(edge.name()));
    // Some pixel of the dot's colour under the number, or none at all.
    bool found = false;
    for (int y = shot.height() / 2; y < shot.height() && !found; ++y)
        for (int x = 0; x < shot.width() && !found; ++x)
            found = shot.pixelColor(x, y).rgb() == dotColour.rgb();
    QCOMPARE(found, dotted);
}

void MonthGridTest::monthNavSteps_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QDate>("reported");
    QTest::addColumn<QString>("title");
    QTest::newRow("January back to December") << QDate(2026, 1, 1) << false << QDate(2025, 12, 1) << "January 2026";
    QTest::newRow("December on to January") << QDate(2025, 12, 1) << true << QDate(2026, 1, 1) << "December 2025";
    QTest::newRow("from the middle of a month") << QDate(2024, 3, 31) << false << QDate(2024, 2, 1) << "March 2024";
}

// Each arrow reports the first day of the neighbouring month and sets no bound.
void MonthGridTest::monthNavSteps()
{
    QFETCH(QDate, month);
    QFETCH(bool, forward);
    QFETCH(QDate, reported);
    QFETCH(QString, title);
    QList<QDate> changes;
    MonthNav nav(month, [&](QDate d) { changes << d; });
    QCOMPARE(nav.titleLabel()->text(), title);
    QCOMPARE(nav.previousButton()->toolTip(), QStringLiteral("Previous month"));
    QCOMPARE(nav.nextButton()->toolTip(), QStringLiteral("Next month"));
    QVERIFY(nav.previousButton()->isEnabled() && nav.nextButton()->isEnabled());
    QTest::mouseClick(forward ? nav.nextButton() : nav.previousButton(), Qt::LeftButton);
    QCOMPARE(changes, QList<QDate>{reported});
}

// Dots and legend read the look's colours again after a switch, without a new grid.
void MonthGridTest::themeSwitchRecolours()
{
    applyTheme(Brightness::light);
    const auto restore = qScopeGuard([] { applyTheme(Brightness::light); });
    const QDate month(2024, 5, 1);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *grid = new MonthGrid(month, QString(), monthOf(month), {}, [](const JsonValue &) { return ThemeX::c().good; });
    auto *dot = new LegendDot(ChartColor::role(&AppColors::bad), QStringLiteral("Absent"));
    column->addWidget(grid);
    column->addWidget(dot);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(grid->cells().first()->dot(), AppColors::light().good);
    QCOMPARE(dot->color(), AppColors::light().bad);
    applyTheme(Brightness::dark);
    QTRY_COMPARE(grid->cells().first()->dot(), AppColors::dark().good);
    QCOMPARE(grid->cells().last()->dot(), AppColors::dark().good);
    QCOMPARE(dot->color(), AppColors::dark().bad);
}

void MonthGridTest::renders_data()
{
    Renders::addSizeRows();
}

// A calendar page as the screens build it: the month header, the grid, the legend; with
// QV_RENDER_DIR set the pictures are kept.
void MonthGridTest::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    const AppColors &c = ThemeX::c();
    const QDate month(2024, 5, 1);
    const auto colour = [&c](const JsonValue &day) {
        const QString date = QString::fromStdString(day.value("date", ""));
        if (QString::fromStdString(day.value("day_type", "")) != QLatin1String("workday"))
            return QColor();
        return date.endsWith(QLatin1String("7")) ? c.warn : date < QLatin1String("2024-05-20") ? c.good : QColor();
    };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *page = new PageList(&window, 620);
    page->addWidget(new MonthNav(month, {}));
    page->addSpacing(12);
    auto *grid = new MonthGrid(month, QStringLiteral("2024-05-15"), monthOf(month), {}, colour);
    page->addWidget(grid);
    page->addSpacing(14);
    auto *legend = new QWidget;
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new LegendDot(c.good, QStringLiteral("Present")));
    row->addWidget(new LegendDot(c.warn, QStringLiteral("Late")));
    row->addWidget(new LegendDot(c.bad, QStringLiteral("Absent")));
    row->addStretch(1);
    page->addWidget(legend);
    column->addWidget(page);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // The whole month fits in the window's width, inside the page's frame.
    const QRect last(grid->cells().last()->mapTo(&window, QPoint(0, 0)), grid->cells().last()->size());
    QVERIFY(window.rect().contains(last));
    QVERIFY(grid->width() <= 620);
    // The page gives the grid the height of its rows at its width: nothing is cut off.
    QCOMPARE(grid->height(), grid->heightForWidth(grid->width()));
    const QImage picture = window.grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("month-grid"), size, dark));
    applyTheme(Brightness::light);
}

QTEST_MAIN(MonthGridTest)
#include "test_month_grid.moc"
