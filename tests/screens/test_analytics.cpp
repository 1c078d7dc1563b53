// The content analytics screen against the test server: the promotion line and what was
// promoted, the employee cards, the weekday and hours tables, replies that are not objects,
// failures and a change of period.
#include "core/clock.h"
#include "core/json.h"
#include "screens/admin/analytics_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/theme.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// 10:00 on 10 March 2026 in India.
const QDateTime kNow(QDate(2026, 3, 10), QTime(4, 30), Qt::UTC);

// Shorthand for replies written inline as raw string literals; rows that carry their JSON as a
// QString call parsed() directly.
JsonValue json(const char *text) { return parsed(QByteArray(text)); }

// Flattens the card's table to one string per row, so a whole table can be compared in a single
// QCOMPARE. The headings always come first, which means a table without data still yields one
// entry. Cells are joined with plain commas and not escaped, so an empty first heading gives a
// string that starts with a comma, as in ",Static,Carousel".
QStringList tableRows(const ChartCard *card)
{
    const QAbstractItemModel *model = card->table()->model();
    QStringList rows;
    QStringList heading;
    for (int c = 0; c < model->columnCount(); ++c)
        heading << model->headerData(c, Qt::Horizontal).toString();
    rows << heading.join(QLatin1Char(','));
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char(','));
    }
    return rows;
}

// "label=value (colour)" of each bar; colours as theme names where they are theme colours.
QStringList bars(const BarList *list)
{
    QStringList out;
    // Colours are matched against the theme in force at the time of the call, so the list has to
    // be read under the theme it is meant to show.
    const AppColors &c = ThemeX::c();
    for (const BarItem &item : list->items()) {
        // A bar without a colour of its own counts as accent, so it is reported as one that names
        // the accent outright.
        const QColor colour = item.color.value_or(ChartColor::accent()).resolved();
        QString name = colour.name();
        if (colour == c.faint)
            name = QStringLiteral("faint");
        else if (colour == c.accent)
            name = QStringLiteral("accent");
        // Runs after the faint and accent checks and overwrites their result: a colour that is
        // both accent and a chart slot is reported as the slot. If two slots share a colour, the
        // higher number wins. A colour that matches nothing keeps its hex name.
        for (int slot = 0; slot < 5; ++slot)
            if (colour == c.chart.at(slot))
                name = QStringLiteral("chart%1").arg(slot);
        out << item.label + QLatin1Char('=') + QString::number(item.value) + QStringLiteral(" (") + name + QLatin1Char(')');
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and calls the slot with the same name plus _data first
// to fill its rows. A test sets the server's reply, opens the screen, waits until shown() gives a
// page and then reads the widgets by object name. Nothing is carried from one row to the next,
// since init() and cleanup() run around every row.
class TestAnalytics : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The _data and test names must stay in step: Qt Test pairs them by name alone, and QFETCH
    // finds the columns by the names given to addColumn.
    void promotions_data();
    void promotions();
    void employeeCard_data();
    void employeeCard();
    void weekdayAndHours();
    void notAnObject_data();
    void notAnObject();
    void failures();
    void periodChange();

    void renders_data();
    void renders();

private:
    AnalyticsScreen *openScreen(const JsonValue &reply, QSize size = {1280, 820});
    PageList *shown(AnalyticsScreen *screen) const;

    // Holds the server, the context and the navigator for the current row; null between rows.
    std::unique_ptr<ScreenFixture> m_env;
};

void TestAnalytics::init()
{
    // The fixed clock is what makes the dates in periodChange() predictable: the period ends on 10
    // March 2026 whatever day the tests run.
    m_env = std::make_unique<ScreenFixture>(ScreenFixture::Options{.now = kNow, .messageTime = 60s});
}

void TestAnalytics::cleanup()
{
    // Ends the old fixture before the next init() builds one. Assigning over it there would
    // construct the new fixture while the old one was still alive.
    m_env.reset();
}

// Returns as soon as the screen is shown, which can be before the reply has arrived, so callers
// wait on shown() before they look at the page. The reply is registered and the user signed in
// before the screen exists, so its first request finds both in place. The registered reply also
// answers later requests to the same path, which periodChange() relies on.
AnalyticsScreen *TestAnalytics::openScreen(const JsonValue &reply, QSize size)
{
    m_env->server.on("GET", "/admin/analytics", TestReply::ok(reply));
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    auto *screen = new AnalyticsScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// Null while there is no loader, or while the loader holds something other than a page, so it
// serves directly as the condition of QTRY_VERIFY. Ask again after a reload or a change of period:
// the page may have been replaced.
PageList *TestAnalytics::shown(AnalyticsScreen *screen) const
{
    return screen->loader() ? qobject_cast<PageList *>(screen->loader()->content()) : nullptr;
}

void TestAnalytics::promotions_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("tileLine");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QStringList>("bars"); // empty: "No promotions in this period"

    // Of 5 promotions, 2 static posts and 1 reel are typed, which leaves 5 - 2 - 1 = 2 without a
    // type. The mix is read separately from the counts: the text "3" becomes 3, true becomes 1,
    // 2.5 stays, and "x" becomes 0. Colours follow the key and not the position, so an unknown or
    // absent key is faint.
    QTest::newRow("split with the untyped rest; lenient values; other keys faint")
        << R"({"kpis":{"counts":{"promotions":5,"promo_static_posts":2,"promo_reels":1}},
              "promotion_mix":[{"key":"promo_static_posts","label":"Static post","value":2},
                               {"key":"promo_carousel_posts","label":"Carousel","value":"3"},
                               {"key":"promo_reels","label":"Reel","value":true},
                               {"key":"promo_other","label":"Type not given","value":2.5},
                               {"label":"No key","value":"x"}]})"
        << "2 static posts, 1 reel, 2 without a type" << "5 promotions, by what was promoted"
        << QStringList{"Static post=2 (chart0)", "Carousel=3 (chart1)", "Reel=1 (chart2)", "Type not given=2.5 (faint)",
                       "No key=0 (faint)"};
    // The mix has a reel bar of 4, yet the count of 0 decides: no bars and an empty tile line.
    QTest::newRow("no promotions: the mix is not shown")
        << R"({"kpis":{"counts":{"promotions":0}},"promotion_mix":[{"key":"promo_reels","label":"Reel","value":4}]})"
        << "" << "0 promotions, by what was promoted" << QStringList{};
    // The count is cut to whole promotions when deciding whether there are any, so 0.6 shows no
    // bars, while the subtitle still prints the figure as it was sent.
    QTest::newRow("a fraction of one is no promotion")
        << R"({"kpis":{"counts":{"promotions":0.6}},"promotion_mix":[{"key":"promo_reels","label":"Reel","value":1}]})"
        << "" << "0.6 promotions, by what was promoted" << QStringList{};
}

void TestAnalytics::promotions()
{
    QFETCH(QString, reply);
    QFETCH(QString, tileLine);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, bars);
    AnalyticsScreen *screen = openScreen(parsed(reply.toUtf8()));
    QTRY_VERIFY(shown(screen));
    PageList *list = shown(screen);
    const auto tiles = list->findChildren<StatTile *>(QStringLiteral("qv_analytics_tile"));
    // The count is checked first because the next lines pick the promotions tile by position; its
    // label is then compared to prove that index 4 is the right one.
    QCOMPARE(tiles.size(), 6);
    QCOMPARE(tiles.at(4)->labelLine()->text(), QStringLiteral("Promotions"));
    QCOMPARE(tiles.at(4)->captionLine()->text(), tileLine);

    auto *card = list->findChild<AppCard *>(QStringLiteral("qv_promoted_card"));
    QCOMPARE(card->findChild<SectionHeader *>()->subtitleLabel()->text(), subtitle);
    auto *barList = card->findChild<BarList *>(QStringLiteral("qv_promotion_bars"));
    // The bar list must be absent, not merely empty, when no bars are expected.
    QCOMPARE(barList != nullptr, !bars.isEmpty());
    // The leading :: is needed: the fetched variable bars hides the helper function of the same
    // name.
    if (barList)
        QCOMPARE(::bars(barList), bars);
    else
        QCOMPARE(card->findChild<EmptyState *>()->title(), QStringLiteral("No promotions in this period"));
}

void TestAnalytics::employeeCard_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("lines");
    // Minutes become hours with one decimal: 450 / 60 = 7.5 and 30 / 60 = 0.5.
    QTest::newRow("every line") << R"({"name":"Vikram Nair","total":7,"static_posts":4,"carousel_posts":0,"reels":2,"promotions":1,
        "promo_reels":1,"case_studies":0,"worked_minutes":450,"overtime_minutes":30,"half":1,"late":2,"absent":0})"
        << QStringList{"Vikram Nair", "7", "Static 4 \u00B7 Carousel 0 \u00B7 Reels 2 \u00B7 Promo 1 \u00B7 Case 0",
                       "Promotions: 1 reel", "7.5 h \u00B7 0.5 h extra \u00B7 1 half \u00B7 2 late \u00B7 0 absent"};
    // Counts are cut, so "12.9" gives 12, 1.7 gives 1 and 1.9 gives 1; hours are rounded, so 15
    // minutes (0.25) gives 0.3 and 45 (0.75) gives 0.8. Numbers sent as text and true sent for 1
    // are accepted. The 3 promoted reels are ignored because promotions is 0, which leaves four
    // lines where the row above has five.
    QTest::newRow("no promotions: no promotion line; numbers cut and rounded")
        << R"({"name":"Meera Pillai","total":"12.9","static_posts":1.7,"promotions":0,"promo_reels":3,
              "worked_minutes":15,"overtime_minutes":45,"half":"2","late":true,"absent":1.9})"
        << QStringList{"Meera Pillai", "12", "Static 1 \u00B7 Carousel 0 \u00B7 Reels 0 \u00B7 Promo 0 \u00B7 Case 0",
                       "0.3 h \u00B7 0.8 h extra \u00B7 2 half \u00B7 1 late \u00B7 1 absent"};
}

void TestAnalytics::employeeCard()
{
    QFETCH(QString, person);
    QFETCH(QStringList, lines);
    // The reply holds by_employee and nothing else, so this also shows that the page builds when
    // the other sections are absent.
    JsonValue reply = JsonValue::object();
    reply["by_employee"] = JsonValue::array();
    reply["by_employee"].push_back(parsed(person.toUtf8()));
    AnalyticsScreen *screen = openScreen(reply);
    QTRY_VERIFY(shown(screen));
    // The breakdown's cards are made as the page comes to them.
    QTRY_COMPARE(shown(screen)->findChildren<AppCard *>(QStringLiteral("qv_employee_card")).size(), 1);
    const auto cards = shown(screen)->findChildren<AppCard *>(QStringLiteral("qv_employee_card"));
    AppCard *card = cards.first();
    QStringList shownLines{card->findChild<TextLabel *>(QStringLiteral("qv_person_name"))->text(),
                           card->findChild<QLabel *>(QStringLiteral("qv_employee_total"))->text(),
                           card->findChild<QLabel *>(QStringLiteral("qv_employee_types"))->text()};
    // The promotions label is optional. Adding it only when found makes a missing or an unexpected
    // one show up as a different number of lines in the comparison below.
    if (auto *promo = card->findChild<QLabel *>(QStringLiteral("qv_employee_promotions")))
        shownLines << promo->text();
    shownLines << card->findChild<QLabel *>(QStringLiteral("qv_employee_hours"))->text();
    QCOMPARE(shownLines, lines);
    // The output list names the person with the total.
    auto *output = shown(screen)->findChild<BarList *>(QStringLiteral("qv_output_bars"));
    QCOMPARE(output->items().size(), 1);
    QCOMPARE(output->items().first().label, lines.first());
}

void TestAnalytics::weekdayAndHours()
{
    // The averages cover a fraction, a whole number, text and a float with a zero fraction; the
    // totals cover a number, text, a fraction and a missing key. One trend entry has a date that
    // cannot be read.
    AnalyticsScreen *screen = openScreen(json(R"({"weekday":[{"day":"Mon","average":3.25,"content":13},{"day":"Tue","average":4,"content":"8"},
                                                             {"day":"Wed","average":"2.50","content":1.9},{"day":"Sun","average":12.0}],
        "trend":[{"date":"2026-03-05","worked_minutes":450,"overtime_minutes":15},{"date":"bad","worked_minutes":0,"overtime_minutes":0}]})"));
    QTRY_VERIFY(shown(screen));
    PageList *list = shown(screen);
    auto *weekday = list->findChild<ChartCard *>(QStringLiteral("qv_weekday_chart"));
    // An average keeps the form of its number: 4 stays "4", 12.0 stays "12.0" and the text "2.50"
    // becomes 2.5. Totals are cut, so 1.9 gives 1, and a missing one gives 0.
    QCOMPARE(tableRows(weekday), (QStringList{"Day,Average,Total", "Mon,3.25,13", "Tue,4,8", "Wed,2.5,1", "Sun,12.0,0"}));
    auto *weekdayBars = qobject_cast<SingleBars *>(weekday->chart());
    // Checked before use, since the cast gives null if the card holds another kind of chart.
    QVERIFY(weekdayBars && weekdayBars->chart());
    QCOMPARE(weekdayBars->chart()->labels(), (QStringList{"Mon", "Tue", "Wed", "Sun"}));
    // A tip has the day on its first line and the value on its second.
    const QList<TipLine> tip = weekdayBars->chart()->tip(0);
    QCOMPARE(tip.size(), 2);
    QCOMPARE(tip.at(0).text, QStringLiteral("Mon"));
    QVERIFY2(tip.at(1).text.endsWith(QStringLiteral(" on average")), qPrintable(tip.at(1).text));

    auto *hours = list->findChild<ChartCard *>(QStringLiteral("qv_hours_chart"));
    // 15 minutes of overtime is 0.25 h, shown as 0.3. The entry with the unreadable date keeps its
    // row and gets "-" for a day.
    QCOMPARE(tableRows(hours), (QStringList{"Day,Hours,Extra", "5 Mar,7.5,0.3", "-,0.0,0.0"}));
    auto *hourBars = qobject_cast<SingleBars *>(hours->chart());
    QCOMPARE(hourBars->chart()->tip(0).at(1).text, QStringLiteral("7.5 hours"));

    // Every day 0: the content chart shows its empty state and still lists the days.
    auto *content = list->findChild<ChartCard *>(QStringLiteral("qv_content_chart"));
    QCOMPARE(content->header()->titleLabel()->text(), QStringLiteral("Content over time"));
    auto *columns = qobject_cast<StackedColumns *>(content->chart());
    QCOMPARE(columns->emptyState()->title(), QStringLiteral("No data for this period"));
    // The trend entries carry no post counts, so each column falls back to 0. The first heading is
    // empty, hence the leading comma.
    QCOMPARE(tableRows(content),
             (QStringList{",Static,Carousel,Reels,Promo,Case,Total", "5 Mar,0,0,0,0,0,0", "-,0,0,0,0,0,0"}));
}

// Each reply is valid JSON whose top level is not an object. The page is expected to build as if
// every section were missing, not to report an error.
void TestAnalytics::notAnObject_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("list") << "[1,2]";
    QTest::newRow("text") << R"("none")";
    QTest::newRow("null") << "null";
}

void TestAnalytics::notAnObject()
{
    QFETCH(QString, reply);
    AnalyticsScreen *screen = openScreen(parsed(reply.toUtf8()));
    QTRY_VERIFY(shown(screen));
    PageList *list = shown(screen);
    for (const StatTile *tile : list->findChildren<StatTile *>(QStringLiteral("qv_analytics_tile"))) {
        QCOMPARE(tile->shownFigure().first, QStringLiteral("0"));
        QCOMPARE(tile->captionLine()->text(), QString());
    }
    QStringList empties;
    for (const EmptyState *empty : list->findChildren<EmptyState *>())
        empties << empty->title();
    // Sorted so that the comparison does not depend on the order in which findChildren walks the
    // widgets.
    empties.sort();
    QCOMPARE(empties, (QStringList{"No data for this period", "No data for this period", "No data for this period",
                                   "No data for this period", "No promotions in this period"}));
    // The breakdown heading stays even when there is nobody to list under it.
    QVERIFY(list->findChild<QLabel *>(QStringLiteral("qv_breakdown_heading")));
    QVERIFY(list->findChildren<AppCard *>(QStringLiteral("qv_employee_card")).isEmpty());
}

void TestAnalytics::failures()
{
    // The screen is opened by hand here because openScreen() registers a successful reply, and
    // this test needs the very first load to fail.
    m_env->server.on("GET", "/admin/analytics", TestReply::fail(500, QStringLiteral("server_error"), QStringLiteral("Try later.")));
    m_env->signIn({{"id", 1}, {"name", "Asha Rao"}, {"role", "admin"}});
    auto *screen = new AnalyticsScreen(*m_env->ctx);
    m_env->nav->push(screen);
    m_env->nav->show();
    // The title is there without waiting for any reply.
    QCOMPARE(screen->page()->header()->titleLabel()->text(), QStringLiteral("Content analytics"));
    QTRY_VERIFY(screen->loader()->state().error.has_value());
    auto *failure = screen->loader()->findChild<ErrorRetry *>();
    QVERIFY(failure && failure->isVisible());
    // The period tabs stay usable while the error is shown in the loader's place.
    QVERIFY(screen->tabs()->isVisible());

    // Registering the same path again replaces the failing reply, so the retry click gets a good
    // one.
    m_env->server.on("GET", "/admin/analytics", TestReply::ok(json(R"({"kpis":{"total_content":9}})")));
    failure->retryButton()->click();
    QTRY_VERIFY(shown(screen));
    // Kept to compare by pointer below: a failed reload must leave this very page in place, not
    // build an equal one.
    PageList *list = shown(screen);
    m_env->server.on("GET", "/admin/analytics", TestReply::fail(500, QStringLiteral("server_error"), QStringLiteral("Still down.")));
    // A failed reply with a page already on show does not fail the reload itself: finish() reports
    // ok, the old page with its 9 remains, and the server's text goes to the message host instead
    // of an error view.
    QVERIFY(finish(screen->loader()->reload()).ok());
    QCOMPARE(shown(screen), list);
    QCOMPARE(list->findChildren<StatTile *>().first()->shownFigure().first, QStringLiteral("9"));
    QCOMPARE(MessageHost::find(m_env->nav)->text(), QStringLiteral("Still down."));
}

void TestAnalytics::periodChange()
{
    AnalyticsScreen *screen = openScreen(json(R"({"kpis":{"total_content":9}})"));
    QTRY_VERIFY(shown(screen));
    // The first period is 30 days with both ends counted: 20 days from 9 to 28 February plus 10 in
    // March.
    QCOMPARE(m_env->server.last().queryItems(), (QList<QPair<QString, QString>>{{"from", "2026-02-09"}, {"to", "2026-03-10"}}));
    screen->tabs()->segment(2)->click();
    QCOMPARE(screen->tabs()->selectedIndex(), 2);
    // A page alone is not enough to wait for, since the 30-day page also satisfies shown(); its
    // days property tells the two apart.
    QTRY_VERIFY(shown(screen) && shown(screen)->property("days").toInt() == 90);
    // 90 days with both ends counted: 21 in December, 31 in January, 28 in February and 10 in
    // March.
    QCOMPARE(m_env->server.last().queryItems(), (QList<QPair<QString, QString>>{{"from", "2025-12-11"}, {"to", "2026-03-10"}}));
    screen->tabs()->segment(2)->click(); // the chosen one again: nothing new
    // Lets queued work run before counting, so that a request wrongly started by the second click
    // would be seen.
    drainDeferredWork();
    // One request for the first load and one for the change of period.
    QCOMPARE(m_env->count("GET", "/admin/analytics"), 2);
}

void TestAnalytics::renders_data()
{
    QV_PICTURES_ONLY();
    Renders::addSizeRows();
}

void TestAnalytics::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Set before the screen is built, so its widgets are made under the theme being pictured.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    JsonValue trend = JsonValue::array();
    // Counts down so that the entries run from the oldest, 9 February (i = 29), to 10 March (i =
    // 0), matching the screen's first period.
    for (int i = 29; i >= 0; --i) {
        const QDate d = QDate(2026, 3, 10).addDays(-i);
        // Qt numbers Monday as 1, so 6 and 7 are Saturday and Sunday; those days get no content
        // and no worked time, which puts gaps in the charts.
        const bool weekend = d.dayOfWeek() >= 6;
        trend.push_back({{"date", d.toString(Qt::ISODate).toStdString()},
                         {"static_posts", weekend ? 0 : 3 + i % 4}, {"carousel_posts", weekend ? 0 : 2 + i % 2},
                         {"reels", weekend ? 0 : 1 + (i * 7) % 4}, {"promotions", weekend ? 0 : i % 3},
                         {"case_studies", weekend ? 0 : int(i % 5 == 0)},
                         {"total", weekend ? 0 : 6 + i % 4 + i % 2 + (i * 7) % 4 + i % 3},
                         {"worked_minutes", weekend ? 0 : 2100 + i * 13}, {"overtime_minutes", i % 3 * 20}});
    }
    // The figures agree with each other, so keep them so when editing: the five content types add
    // up to 512, as do the weekday totals and the employees' totals. The typed promotions make 58
    // of 62, leaving the 4 in the mix without a type. The last employee has no counts at all, to
    // picture a card of zeros.
    JsonValue reply = json(R"({"kpis":{"total_content":512,"counts":{"static_posts":180,"carousel_posts":110,"reels":120,"promotions":62,
        "promo_static_posts":30,"promo_reels":20,"promo_carousel_posts":8,"case_studies":40}},"changes":{"total_content":8.4},
        "promotion_mix":[{"key":"promo_static_posts","label":"Static post","value":30},{"key":"promo_reels","label":"Reel","value":20},
                         {"key":"promo_carousel_posts","label":"Carousel","value":8},{"key":"promo_other","label":"Type not given","value":4}],
        "weekday":[{"day":"Mon","average":4.2,"content":120},{"day":"Tue","average":3.8,"content":110},{"day":"Wed","average":4.5,"content":125},
                   {"day":"Thu","average":3.25,"content":90},{"day":"Fri","average":3,"content":67},{"day":"Sat","average":0,"content":0}],
        "by_employee":[
          {"name":"Vikram Nair","total":190,"static_posts":80,"carousel_posts":40,"reels":42,"promotions":20,"promo_static_posts":12,"case_studies":8,
           "worked_minutes":10260,"overtime_minutes":540,"half":1,"late":2,"absent":0},
          {"name":"Meera Pillai","total":170,"static_posts":40,"carousel_posts":30,"reels":70,"promotions":22,"promo_reels":20,"case_studies":8,
           "worked_minutes":9900,"overtime_minutes":120,"half":0,"late":0,"absent":1},
          {"name":"Sana Iqbal","total":152,"static_posts":60,"carousel_posts":40,"reels":8,"promotions":20,"promo_static_posts":18,"case_studies":24,
           "worked_minutes":9480,"overtime_minutes":0,"half":2,"late":4,"absent":1},
          {"name":"Rahul Menon","total":0,"worked_minutes":9960,"overtime_minutes":75,"half":0,"late":1,"absent":0}]})");
    // Added after parsing because the trend is generated, not written out in the literal.
    reply["trend"] = trend;
    AnalyticsScreen *screen = openScreen(reply, size);
    QTRY_VERIFY(shown(screen));
    // Gives layout and painting time to settle after the page appears, before the window is
    // grabbed.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("analytics"), size, dark));
    // The whole column too, below the window's fold, with every card made.
    shown(screen)->findChild<LazyCardGrid *>(QStringLiteral("qv_employee_cards"))->makeAll();
    // The page's inner widget has the full height of the content, so rendering it reaches what the
    // window grab cuts off.
    QWidget *column = shown(screen)->content();
    QImage all(column->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and DrawChildren alone leaves out the widget's own
    // background, so the theme's background is painted first.
    all.fill(ThemeX::c().background);
    column->render(&all, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(Renders::keep(all, QStringLiteral("analytics-all"), size, dark));
}

// Supplies main(). The .moc file is included below because a class with Q_OBJECT declared in a
// .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(TestAnalytics)
#include "test_analytics.moc"
