// The targets screen and its cards against the test server: the short figures, what a card
// shows for each state and kind, the groups and empty texts by role and tab, the one jump to
// a highlighted target's tab, and the form's lists loaded before the form opens.
#include "core/json.h"
#include "core/clock.h"
#include "core/tasks.h"
#include "screens/shared/target_card.h"
#include "screens/shared/targets_screen.h"
#include "support/drain.h"
#include "support/renders.h"
#include "support/screen_fixture.h"
#include "support/tasks.h"
#include "widgets/cards.h"
#include "widgets/figures.h"
#include "widgets/floating_button.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/pills.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Takes a QString rather than bytes so that callers can fill in a record with arg() before it is
// parsed.
JsonValue json(const QString &text) { return parsed(text.toUtf8()); }

// A target record with the keys the cards read; `extra` (JSON members) adds or replaces.
JsonValue target(int id, const char *kind, const char *state, const QString &extra = {})
{
    // The first arg() fills both uses of %1, so target(2, "work", "active") gets id 2 and the
    // title "Target 2". The two-string arg() then fills %2 and %3 in one pass.
    JsonValue t = json(QStringLiteral(R"({"id":%1,"kind":"%2","state":"%3","days_left":5,"start_date":"2024-05-01",
        "end_date":"2024-05-31","period":"month","period_label":"Monthly","title":"Target %1","details":"",
        "platform":"Instagram","current_reach":100,"target_reach":200,"progress":50,"audience":"all",
        "audience_values":[],"audience_label":"Everyone"})")
                           .arg(id)
                           .arg(QLatin1String(kind), QLatin1String(state)));
    // The caller writes bare members such as "platform":"YouTube" and the braces are added here.
    // With no extra, an empty object keeps the loop below from running at all.
    const JsonValue more = extra.isEmpty() ? JsonValue::object() : json(QLatin1Char('{') + extra + QLatin1Char('}'));
    for (const auto &[key, value] : more.items())
        t[key] = value;
    return t;
}

// Builds the body of GET /targets. The list starts as an array, so no targets still gives an empty
// array rather than a missing key, and the records keep the order they were passed in, which
// groups() relies on.
JsonValue reply(const QList<JsonValue> &targets)
{
    JsonValue r = {{"platforms", {"Instagram", "YouTube"}}, {"targets", JsonValue::array()}};
    for (const JsonValue &t : targets)
        r["targets"].push_back(t);
    return r;
}

// Gives the text of the named label anywhere below root. A label that was never made reads as
// "(none)", which keeps it apart from one that is there but empty.
QString labelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(none)");
}

// Reads the colour role from the label's textColor property, not from a painted colour, so the
// answer is the same in both themes. A label without that property gives an empty string; "(none)"
// means there is no such label.
QString roleOf(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->property("textColor").toString() : QStringLiteral("(none)");
}

// A card by what it is about: a reach card's platform, else the title.
QString cardName(const TargetCard *card)
{
    // The platform label exists only on reach cards, so finding it is what decides the kind here,
    // not anything in the record.
    const auto *platform = card->findChild<TextLabel *>(QStringLiteral("qv_target_platform"));
    return platform ? platform->text() : labelText(card, "qv_target_title");
}

// The list as read: "heading: title, title | heading: ..." (a reach card reads as its
// platform), or "empty: title / message".
QString listText(const TargetsScreen *screen)
{
    const auto *groups = screen->findChild<QWidget *>(QStringLiteral("qv_targets_groups"));
    if (!groups)
        return QStringLiteral("(no list)");
    QStringList parts;
    // Going through the layout gives headings and grids in the order they are shown. An item that
    // is not a widget, such as a spacer, yields null; each cast then fails and the item is passed
    // over.
    const QLayout *column = groups->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget *w = column->itemAt(i)->widget();
        if (auto *empty = qobject_cast<EmptyState *>(w))
            return QStringLiteral("empty: ") + empty->title() + QStringLiteral(" / ") + empty->message();
        if (auto *heading = qobject_cast<QLabel *>(w)) {
            parts << heading->text() + QStringLiteral(":");
        } else if (auto *grid = qobject_cast<CardGrid *>(w)) {
            QStringList cards;
            for (const TargetCard *card : grid->findChildren<TargetCard *>())
                cards << cardName(card);
            // Cards are added to the heading read just before them, so a heading has to precede
            // every grid; last() may not be called on an empty list.
            parts.last() += QLatin1Char(' ') + cards.join(QStringLiteral(", "));
        }
    }
    return parts.join(QStringLiteral(" | "));
}

// The cards shown in the yellow border.
QStringList highlighted(const TargetsScreen *screen)
{
    QStringList names;
    // isVisibleTo() asks whether the card is hidden somewhere below the screen, not whether the
    // window is on show. Both the highlight flag and the border really drawn must agree, so a card
    // that is flagged but painted as usual does not count.
    for (const TargetCard *card : screen->findChildren<TargetCard *>())
        if (card->isVisibleTo(screen) && card->isHighlighted() && card->shownBorder() == Brand::yellow)
            names << cardName(card);
    return names;
}

// The coroutine behind the form opener. The flag is a parameter, so it is kept in the coroutine's
// own frame, and the opener lambda can stay an ordinary function whose captures need not outlive
// its call.
QCoro::Task<bool> answer(bool saved) { co_return saved; }

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once per row. init()
// and cleanup() run around every row, so each starts with its own server, context and navigator
// and with nothing recorded. Most tests open a screen through openScreen(), wait for the loader's
// content, then read the widgets back as text.
class TestTargets : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void compact_data();
    void compact();
    void timing_data();
    void timing();
    void reachFigures_data();
    void reachFigures();
    void workAndAudience_data();
    void workAndAudience();

    void groups_data();
    void groups();
    void emptyAndButton_data();
    void emptyAndButton();
    void highlightJumpsOnce_data();
    void highlightJumpsOnce();
    void backToWorkStaysThere();
    void loadsAgainOnALaterDay();

    void editLoadsBothListsTogether_data();
    void editLoadsBothListsTogether();
    void editOpensNoFormWhenAListFails_data();
    void editOpensNoFormWhenAListFails();

    void renders_data();
    void renders();

private:
    void signIn(const char *role);
    TargetsScreen *openScreen(const char *role, const JsonValue &data, std::optional<qint64> highlight = std::nullopt,
                              QSize size = {1280, 820});
    QWidget *host();
    // Counts requests by path alone, whatever their method, since the fixture was made.
    int hits(const QByteArray &path) const;

    // Owns the test server, the app context and the navigator; replaced for every row, so request
    // counts start from zero.
    std::unique_ptr<ScreenFixture> m_env;
    // What the form opener was handed, in order. Empty means that no form was opened.
    QList<TargetFormInput> m_opened;
    bool m_formAnswer = false;
};

void TestTargets::init()
{
    m_env = std::make_unique<ScreenFixture>();
    m_opened.clear();
    m_formAnswer = false;
}

void TestTargets::cleanup()
{
    // Runs after the test function has returned, so locals of the test are already gone while the
    // fixture is taken down.
    m_env.reset();
}

void TestTargets::signIn(const char *role) { m_env->signIn({{"id", 7}, {"name", "Asha Rao"}, {"role", role}}); }

QWidget *TestTargets::host()
{
    // Passing the page to the layout installs it there, so a test can add its card through
    // layout(), which also makes the card a child of the page. The navigator is shown because
    // visibility checks and clicks need a card that is really on screen.
    auto *page = new QWidget;
    new QVBoxLayout(page);
    m_env->nav->push(page);
    m_env->nav->show();
    return page;
}

int TestTargets::hits(const QByteArray &path) const
{
    int n = 0;
    for (const HttpRequest &r : m_env->server.requests())
        n += r.path == path;
    return n;
}

// The user and the server's answer are in place before the screen is made, and the form opener
// before it is pushed, so nothing can run against a missing one. It returns without waiting for
// the load: callers wait for content() themselves, and can connect to signals first.
TargetsScreen *TestTargets::openScreen(const char *role, const JsonValue &data, std::optional<qint64> highlight, QSize size)
{
    signIn(role);
    m_env->server.on("GET", "/targets", TestReply::ok(data));
    auto *screen = new TargetsScreen(*m_env->ctx, highlight);
    // Records what the form would get, and answers as the test says.
    screen->setFormOpener([this](QWidget *, AppContext &, TargetFormInput input) -> QCoro::Task<bool> {
        m_opened << input;
        return answer(m_formAnswer);
    });
    m_env->nav->push(screen);
    m_env->nav->resize(size);
    m_env->nav->show();
    return screen;
}

// "Days left" and the groups are as of the day of the load: a page shown again on a later
// day loads again, and the refresh button loads whenever asked.
void TestTargets::loadsAgainOnALaterDay()
{
    // 23:50 on 3 May in India.
    ManualClock clock(QDateTime(QDate(2024, 5, 3), QTime(18, 20), Qt::UTC));
    // Set before the screen opens, so that the first load is already dated by this clock.
    Clock::setInstance(&clock);
    // The clock is a local, so the global pointer has to be cleared on every way out, including
    // the early return of a failed check. The guard is declared after the clock and therefore runs
    // before the clock is destroyed.
    const auto restore = qScopeGuard([] { Clock::setInstance(nullptr); });
    TargetsScreen *screen = openScreen("employee", reply({target(1, "work", "active")}));
    QTRY_VERIFY(screen->loader()->content());
    QCOMPARE(hits("/targets"), 1);
    // Covering the page and uncovering it again shows it a second time. It is still the same day,
    // so this must not load.
    m_env->nav->push(new QWidget);
    m_env->nav->pop();
    // Lets queued work run first; otherwise a load that was wrongly started might not have been
    // counted yet, and the check would pass too early.
    drainDeferredWork();
    QCOMPARE(hits("/targets"), 1);
    // 18:40 UTC is 00:10 on 4 May in India, while the UTC date is still 3 May. The second load
    // therefore comes only if the day is reckoned in Indian time.
    clock.set(QDateTime(QDate(2024, 5, 3), QTime(18, 40), Qt::UTC));
    m_env->nav->push(new QWidget);
    m_env->nav->pop();
    QTRY_COMPARE(hits("/targets"), 2);
    QVERIFY(screen->page()->header()->refreshButton());
    // The day has not changed since the last load, so this third request can come only from the
    // button.
    QTest::mouseClick(screen->page()->header()->refreshButton(), Qt::LeftButton);
    QTRY_COMPARE(hits("/targets"), 3);
}

// ---- the card ----

void TestTargets::compact_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("a million drops .0") << qint64(1000000) << "1M";
    QTest::newRow("millions, one decimal") << qint64(2400000) << "2.4M";
    QTest::newRow("hundred thousands, whole") << qint64(123456) << "123K";
    // The unit is picked from the number before rounding: 999,999 is below a million, so it is
    // shown in thousands, and 999.999 rounds to 1000.
    QTest::newRow("just under a million stays K") << qint64(999999) << "1000K";
    QTest::newRow("ten thousands, one decimal") << qint64(12400) << "12.4K";
    QTest::newRow("ten thousands drop .0") << qint64(20000) << "20K";
    // Below 100,000 one decimal is kept: 99.999 rounds to 100.0, and the .0 is then dropped.
    QTest::newRow("rounds up into the next hundred") << qint64(99999) << "100K";
    // 12,450 is 12.45 thousand, exactly halfway. Rounding half to even would give 12.4, and so
    // would formatting the double 12.45, which is stored slightly below that value.
    QTest::newRow("a half rounds away from zero") << qint64(12450) << "12.5K";
    QTest::newRow("below ten thousand: grouped digits") << qint64(9999) << "9,999";
    QTest::newRow("small") << qint64(950) << "950";
    // Short forms are for ten thousand and up, so a negative number of whatever size falls through
    // to the grouped digits.
    QTest::newRow("negative: grouped digits") << qint64(-50000) << "-50,000";
}

void TestTargets::compact()
{
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(TargetCard::compact(n), text);
}

void TestTargets::timing_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("faded");
    QTest::newRow("one day left: last day, warning") << "active" << 1 << "Last day" << "warn" << false;
    QTest::newRow("no days left: last day, warning") << "active" << 0 << "Last day" << "warn" << false;
    QTest::newRow("two days left") << "active" << 2 << "2 days left" << "muted" << false;
    // days_left is 0 here too, yet the text is not "Last day": the state is looked at first, and
    // the day count matters only for an active target.
    QTest::newRow("coming up") << "upcoming" << 0 << "Starts 5 May" << "muted" << false;
    QTest::newRow("ended: faded") << "ended" << 0 << "Ended 28 Apr" << "muted" << true;
    // The wording falls back to the ended form for a state the card does not know, but the fading
    // needs the state to be exactly "ended".
    QTest::newRow("another state reads as ended, not faded") << "paused" << 3 << "Ended 28 Apr" << "muted" << false;
}

void TestTargets::timing()
{
    QFETCH(QString, state);
    QFETCH(int, daysLeft);
    QFETCH(QString, text);
    QFETCH(QString, role);
    QFETCH(bool, faded);
    // The temporary byte array lives until the end of this statement, and target() has copied the
    // characters into the record by then. Both dates are the same for every row, so the state
    // alone decides which of them is shown.
    const JsonValue t = target(1, "work", state.toLatin1().constData(),
                               QStringLiteral(R"("days_left":%1,"start_date":"2024-05-05","end_date":"2024-04-28")").arg(daysLeft));
    auto *card = new TargetCard(t, false, false);
    host()->layout()->addWidget(card);
    QCOMPARE(labelText(card, "qv_target_timing"), text);
    QCOMPARE(roleOf(card, "qv_target_timing"), role);
    // spec() holds the label the pill was given; shownText(), checked below, is what is left of it
    // once fitted to the pill's width.
    QCOMPARE(card->findChild<Pill *>(QStringLiteral("qv_target_period"))->spec().label, QStringLiteral("Monthly"));
    // At its own size the pill shows its whole label.
    auto *period = card->findChild<Pill *>(QStringLiteral("qv_target_period"));
    // The width is settled only when the page has been laid out and shown, so the shown text is
    // not read before that.
    QTRY_VERIFY(period->isVisible());
    QCOMPARE(period->shownText(), QStringLiteral("Monthly"));
    // A card without an effect counts as fully opaque, so a row that is not faded passes with no
    // effect or with one at 1.0.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect());
    QCOMPARE(fade ? fade->opacity() : 1.0, faded ? 0.7 : 1.0);
}

void TestTargets::reachFigures_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("goal");
    // Held as text because it is pasted into the JSON as it stands: 62 arrives as a number, while
    // "25.5" with its own quotes arrives as a string.
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("role");
    QTest::addColumn<double>("bar");
    QTest::addColumn<QString>("figures");
    // 62 percent fills 0.62 of the bar, and 20,000 - 12,400 leaves 7,600 to go. The caption writes
    // the remainder out in full while the figures use the short form.
    QTest::newRow("on the way") << 12400 << 20000 << "62" << "62% there \u00B7 7,600 to go" << "secondary" << 0.62
                                << "12.4K -> 20K";
    QTest::newRow("exactly reached") << 20000 << 20000 << "100" << "Target reached" << "good" << 1.0 << "20K -> 20K";
    QTest::newRow("passed: bar full, no more") << 5200 << 5000 << "104" << "Target reached" << "good" << 1.0
                                               << "5,200 -> 5,000";
    // Whether the target is reached depends on the two reach figures, not on the progress: 900 of
    // 1,000 is still 100 short. The caption repeats the 150 as sent, and only the bar is held at
    // 1.
    QTest::newRow("progress above 100 while short") << 900 << 1000 << "150" << "150% there \u00B7 100 to go" << "secondary"
                                                    << 1.0 << "900 -> 1,000";
    // The bar stops at 0 while the caption keeps the -5. The remainder of 2,400,000 is grouped the
    // Indian way, as 24,00,000.
    QTest::newRow("progress below 0 leaves the bar empty") << 0 << 2400000 << "-5" << "-5% there \u00B7 24,00,000 to go"
                                                           << "secondary" << 0.0 << "0 -> 2.4M";
    QTest::newRow("progress as text") << 250 << 1000 << "\"25.5\"" << "25.5% there \u00B7 750 to go" << "secondary" << 0.255
                                      << "250 -> 1,000";
}

void TestTargets::reachFigures()
{
    QFETCH(int, current);
    QFETCH(int, goal);
    QFETCH(QString, progress);
    QFETCH(QString, caption);
    QFETCH(QString, role);
    QFETCH(double, bar);
    QFETCH(QString, figures);
    const JsonValue t = target(1, "reach", "active",
                               QStringLiteral(R"("platform":"YouTube","current_reach":%1,"target_reach":%2,"progress":%3)")
                                   .arg(current)
                                   .arg(goal)
                                   .arg(progress));
    auto *card = new TargetCard(t, false, false);
    host()->layout()->addWidget(card);
    QCOMPARE(card->findChild<TextLabel *>(QStringLiteral("qv_target_platform"))->text(), QStringLiteral("YouTube"));
    QCOMPARE(labelText(card, "qv_target_caption"), caption);
    QCOMPARE(roleOf(card, "qv_target_caption"), role);
    // QCOMPARE on doubles allows for rounding, so 0.62 need not match to the last bit. Against 0.0
    // it accepts nothing but zero, so a bar that should be empty must be exactly empty.
    QCOMPARE(card->findChild<CapsuleBar *>(QStringLiteral("qv_target_bar"))->fraction(), bar);
    QCOMPARE(card->findChild<TextLabel *>(QStringLiteral("qv_target_current"))->text() + QStringLiteral(" -> ")
                 + card->findChild<TextLabel *>(QStringLiteral("qv_target_goal"))->text(),
             figures);
    // The record does have a title, "Target 1"; a reach card makes no label for it.
    QCOMPARE(labelText(card, "qv_target_title"), QStringLiteral("(none)"));
}

void TestTargets::workAndAudience_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("tappable");
    // Four parts in a fixed order: title, details, audience and the word that invites a tap, each
    // "(none)" when its label is missing.
    QTest::addColumn<QString>("shown");
    QTest::newRow("work, employee: title and details, no audience") << "work" << "Carousels too" << false << false
                                                                    << "Target 1 | Carousels too | (none) | (none)";
    // Empty details make no label at all; an empty one would read as nothing between the bars
    // instead of "(none)".
    QTest::newRow("work, empty details left out") << "work" << "" << false << false << "Target 1 | (none) | (none) | (none)";
    QTest::newRow("work, administrator: audience and Edit") << "work" << "x" << true << true
                                                           << "Target 1 | x | Marketing, Design | Edit";
    QTest::newRow("reach, administrator: Update") << "reach" << "" << true << true
                                                  << "(none) | (none) | Marketing, Design | Update";
    // The word goes with the callback, not with the administrator flag, so a card that cannot be
    // tapped does not offer to be.
    QTest::newRow("administrator without a tap: no word") << "reach" << "" << true << false
                                                          << "(none) | (none) | Marketing, Design | (none)";
    QTest::newRow("any other kind is a work card") << "poster" << "" << false << false << "Target 1 | (none) | (none) | (none)";
}

void TestTargets::workAndAudience()
{
    QFETCH(QString, kind);
    QFETCH(QString, details);
    QFETCH(bool, admin);
    QFETCH(bool, tappable);
    QFETCH(QString, shown);
    // The audience is in the record for every row, so where it is missing from the card, the
    // administrator flag is the reason.
    const JsonValue t = target(1, kind.toLatin1().constData(), "active",
                               QStringLiteral(R"("details":"%1","audience_label":"Marketing, Design")").arg(details));
    int taps = 0;
    // An empty std::function is how a card is told that it cannot be tapped.
    auto *card = new TargetCard(t, admin, false, tappable ? std::function<void()>([&taps] { ++taps; }) : std::function<void()>());
    host()->layout()->addWidget(card);
    const auto *audience = card->findChild<TextLabel *>(QStringLiteral("qv_target_audience"));
    QCOMPARE(QStringList({labelText(card, "qv_target_title"), labelText(card, "qv_target_details"),
                          audience ? audience->text() : QStringLiteral("(none)"), labelText(card, "qv_target_edit")})
                 .join(QStringLiteral(" | ")),
             shown);
    // A simulated click needs a visible widget, and the page may not be up yet.
    QTRY_VERIFY(card->isVisible());
    // Clicks near the corner of the card itself rather than on its edit word, as the whole card
    // takes the tap.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(taps, tappable ? 1 : 0);
}

// ---- the screen ----

void TestTargets::groups_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("shown");
    // The reply lists them as 1 ended, 2 active, 3 upcoming, 4 paused, 5 active. The groups are
    // put in their own order, 2 stays ahead of 5, and the paused one appears nowhere.
    QTest::newRow("work: groups in order, reply order kept, unknown state left out")
        << "work" << "Running now: Target 2, Target 5 | Coming up: Target 3 | Ended: Target 1";
    // No reach target is upcoming, so that heading is missing altogether, and the draft is
    // dropped. Target 6 keeps the default platform, Instagram.
    QTest::newRow("reach: only the groups it has") << "reach" << "Running now: YouTube | Ended: Instagram";
}

void TestTargets::groups()
{
    QFETCH(QString, tab);
    QFETCH(QString, shown);
    const JsonValue data = reply({target(1, "work", "ended"), target(2, "work", "active"), target(3, "work", "upcoming"),
                                  target(4, "work", "paused"), target(5, "work", "active"),
                                  target(6, "reach", "ended"), target(7, "reach", "active", R"("platform":"YouTube")"),
                                  target(8, "reach", "draft")});
    TargetsScreen *screen = openScreen("employee", data);
    QTRY_VERIFY(screen->loader()->content());
    // Segment 0 is work and segment 1 is reach. The screen opens on work, so that row needs no
    // click.
    if (tab == QLatin1String("reach"))
        screen->tabs()->segment(1)->click();
    QCOMPARE(screen->kind(), tab);
    QCOMPARE(listText(screen), shown);
    // A tab changes what is shown, never what is loaded.
    QCOMPARE(hits("/targets"), 1);
    QCOMPARE(screen->platforms(), QStringList({"Instagram", "YouTube"}));
}

void TestTargets::emptyAndButton_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("button");
    QTest::newRow("employee, work") << "employee" << "work" << "empty: No targets yet / Targets from your admin will appear here."
                                    << "";
    QTest::newRow("employee, reach") << "employee" << "reach"
                                     << "empty: No reach targets yet / Targets from your admin will appear here." << "";
    QTest::newRow("admin, work") << "admin" << "work"
                                 << "empty: No targets yet / Give everyone, a department, a role or a few people something to aim for."
                                 << "New target";
    QTest::newRow("admin, reach") << "admin" << "reach"
                                  << "empty: No reach targets yet / Set where a platform's reach is today and where it should get to."
                                  << "New reach target";
}

void TestTargets::emptyAndButton()
{
    QFETCH(QString, role);
    QFETCH(QString, tab);
    QFETCH(QString, shown);
    QFETCH(QString, button);
    // Only targets of the other tab's kind.
    const bool reachTab = tab == QLatin1String("reach");
    // The reply is never empty, so the empty text has to come from what the chosen tab holds and
    // not from the reply as a whole.
    const JsonValue data = reply({target(1, reachTab ? "work" : "reach", "active"), target(2, reachTab ? "work" : "reach", "ended")});
    TargetsScreen *screen = openScreen(role.toLatin1().constData(), data);
    QTRY_VERIFY(screen->loader()->content());
    if (reachTab)
        screen->tabs()->segment(1)->click();
    QCOMPARE(listText(screen), shown);
    // No button at all reads as an empty string, which is what the employee rows expect.
    QCOMPARE(screen->addButton() ? screen->addButton()->text() : QString(), button);
    // Also catches a button left over from the work tab once the reach tab has put up its own.
    QCOMPARE(screen->findChildren<FloatingButton *>().size(), button.isEmpty() ? 0 : 1);
}

void TestTargets::highlightJumpsOnce_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("reach target: moves to reach") << qint64(9) << "reach" << QStringList{"YouTube"};
    QTest::newRow("work target: stays on work") << qint64(2) << "work" << QStringList{"Target 2"};
    // No target in the reply has id 99, so the screen stays on work and no card gets the border.
    QTest::newRow("unknown id: nothing changes") << qint64(99) << "work" << QStringList{};
}

void TestTargets::highlightJumpsOnce()
{
    QFETCH(qint64, id);
    QFETCH(QString, kind);
    QFETCH(QStringList, marked);
    const JsonValue data = reply({target(1, "work", "active"), target(2, "work", "ended"),
                                  target(8, "reach", "active"), target(9, "reach", "upcoming", R"("platform":"YouTube")")});
    TargetsScreen *screen = openScreen("employee", data, id);
    // Attached before the test waits for the load, so the signal of the jump itself is counted.
    QSignalSpy moved(screen, &TargetsScreen::kindChanged);
    // The tab the first list is built for.
    QStringList builtFor;
    // States without data, such as loading, are skipped, so the first entry is the tab that was
    // current when the reply came in.
    connect(screen->loader(), &Loader::stateChanged, screen, [&builtFor, screen] {
        if (!screen->loader()->state().data.is_null())
            builtFor << screen->kind();
    });
    QTRY_VERIFY(screen->loader()->content());
    // The first list is built for work even when the target is a reach one; the jump follows it,
    // which is why the next check waits. value(0) gives an empty string, not a crash, if nothing
    // was recorded.
    QCOMPARE(builtFor.value(0), QStringLiteral("work"));
    QTRY_COMPARE(screen->kind(), kind);
    // Gives a second, unwanted jump the chance to happen before the moves are counted.
    drainDeferredWork();
    QCOMPARE(moved.size(), kind == QLatin1String("work") ? 0 : 1);
    QCOMPARE(screen->tabs()->selectedIndex(), kind == QLatin1String("work") ? 0 : 1);
    QCOMPARE(highlighted(screen), marked);
}

void TestTargets::backToWorkStaysThere()
{
    const JsonValue data = reply({target(1, "work", "active"), target(9, "reach", "active", R"("platform":"YouTube")")});
    TargetsScreen *screen = openScreen("employee", data, 9);
    // Should end at two: the jump to reach and the click back to work. A third would mean that the
    // reload had jumped again.
    QSignalSpy moved(screen, &TargetsScreen::kindChanged);
    QTRY_COMPARE(screen->kind(), QStringLiteral("reach"));
    screen->tabs()->segment(0)->click();
    QCOMPARE(screen->kind(), QStringLiteral("work"));
    // A later load does not look the target up again.
    const Ended again = finish(screen->loader()->reload());
    QVERIFY(again.ok());
    drainDeferredWork();
    QCOMPARE(hits("/targets"), 2);
    QCOMPARE(screen->kind(), QStringLiteral("work"));
    QCOMPARE(moved.size(), 2);
    // The border stays while the screen lives.
    screen->tabs()->segment(1)->click();
    QTRY_COMPARE(highlighted(screen), QStringList{"YouTube"});
}

void TestTargets::editLoadsBothListsTogether_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("editing");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("kind");
    QTest::newRow("new work target") << "work" << "" << "New target" << "work";
    QTest::newRow("new reach target") << "reach" << "" << "New reach target" << "reach";
    QTest::newRow("editing a work target") << "work" << "work" << "Edit target" << "work";
    // The row edits a reach target while the work tab is open, so title and kind must come from
    // the record.
    QTest::newRow("editing a reach target: its kind, whatever the tab") << "work" << "reach" << "Update reach target" << "reach";
}

void TestTargets::editLoadsBothListsTogether()
{
    QFETCH(QString, tab);
    QFETCH(QString, editing);
    QFETCH(QString, title);
    QFETCH(QString, kind);
    // A null value stands for a new target, and the form input is expected to carry it through
    // unchanged.
    const JsonValue edited = editing.isEmpty() ? JsonValue() : target(4, editing.toLatin1().constData(), "active");
    TargetsScreen *screen = openScreen("admin", reply({target(1, tab.toLatin1().constData(), "active")}));
    QTRY_VERIFY(screen->loader()->content());
    if (tab == QLatin1String("reach"))
        screen->tabs()->segment(1)->click();

    // The org lists are held back until the employees have been asked for.
    std::shared_ptr<HttpResponder> org;
    // Keeping the responder leaves the request open until the test answers it through org.
    m_env->server.onRaw("GET", "/admin/org", [&org](const HttpRequest &, std::shared_ptr<HttpResponder> r) { org = r; });
    // The form should be offered active employees only. true, "1" and 1 all count as active; false
    // and a missing flag do not, and the administrator is left out although active. That leaves
    // Vikram, Meera and Rahul.
    m_env->server.on("GET", "/admin/employees",
                     TestReply::ok(json(R"({"departments":["Marketing"],"people":[
                         {"id":2,"name":"Vikram","role":"employee","is_active":true},
                         {"id":3,"name":"Meera","role":"employee","is_active":"1"},
                         {"id":4,"name":"Rahul","role":"employee","is_active":1},
                         {"id":5,"name":"Sana","role":"employee","is_active":false},
                         {"id":6,"name":"Lead","role":"admin","is_active":true},
                         {"id":7,"name":"Old","role":"employee"}]})")));
    m_formAnswer = true;
    // A new target goes through the button, as a user would. An edit calls the screen directly and
    // is started without waiting, because it cannot finish while the org reply is held back.
    if (editing.isEmpty())
        screen->addButton()->click();
    else
        startDetached(screen->edit(screen->platforms(), edited), QStringLiteral("Test: "));
    QTRY_VERIFY(org);
    // The org request is still unanswered here. If the lists were loaded one after the other, the
    // employees would never be asked for and this would time out.
    QTRY_COMPARE(hits("/admin/employees"), 1);
    // One list has not arrived, so the form must not be open yet.
    QVERIFY(m_opened.isEmpty());
    // Only names with at least one person are offered. Marketing has 3 and Design has 2, sent as
    // text; 0 is left out, 0.9 is cut down to 0, and Nobody has no count at all. Design is missing
    // from the employees reply, so the departments must come from this one.
    org->respond(200, TestReply::ok(json(R"({"departments":[{"name":"Marketing","people":3},{"name":"Empty","people":0},
        {"name":"Design","people":"2"},{"name":"Fraction","people":0.9}],
        "designations":[{"name":"Editor","people":1},{"name":"Nobody"}]})")).body);
    QTRY_COMPARE(m_opened.size(), 1);
    const TargetFormInput &input = m_opened.first();
    QCOMPARE(input.title, title);
    QCOMPARE(input.kind, kind);
    QVERIFY(input.target == edited);
    QCOMPARE(input.platforms, QStringList({"Instagram", "YouTube"}));
    QCOMPARE(input.departments, QStringList({"Marketing", "Design"}));
    QCOMPARE(input.designations, QStringList{"Editor"});
    QStringList people;
    for (const JsonValue &p : input.people)
        people << Json::s(p, "name");
    QCOMPARE(people, QStringList({"Vikram", "Meera", "Rahul"}));
    // Saved: the list loads again.
    QTRY_COMPARE(hits("/targets"), 2);
}

void TestTargets::editOpensNoFormWhenAListFails_data()
{
    QTest::addColumn<QByteArray>("failing");
    QTest::newRow("org lists fail") << QByteArray("/admin/org");
    QTest::newRow("employees fail") << QByteArray("/admin/employees");
}

void TestTargets::editOpensNoFormWhenAListFails()
{
    QFETCH(QByteArray, failing);
    TargetsScreen *screen = openScreen("admin", reply({target(1, "work", "active")}));
    QTRY_VERIFY(screen->loader()->content());
    m_env->server.on("GET", "/admin/org", TestReply::ok(json(R"({"departments":[],"designations":[]})")));
    m_env->server.on("GET", "/admin/employees", TestReply::ok(json(R"({"people":[]})")));
    // Registered last, so it takes the place of the good answer given above for the same path, and
    // the other list still succeeds.
    m_env->server.on("GET", failing, TestReply::fail(500, QStringLiteral("server_error"), QStringLiteral("The lists are away.")));
    // Were a form opened after all, it would report a save and cause another load, which the last
    // check would notice.
    m_formAnswer = true;
    const Ended ended = finish(screen->edit(screen->platforms(), JsonValue()));
    // The failed request is dealt with inside edit(): the task ends normally and the user is told
    // by a message.
    QVERIFY(ended.ok());
    // Each list is asked for exactly once, whichever of them fails: there is no retry, and one
    // failure does not keep the other from being requested.
    QCOMPARE(hits("/admin/org"), 1);
    QCOMPARE(hits("/admin/employees"), 1);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(MessageHost::find(m_env->nav)->text(), QStringLiteral("The lists are away."));
    QVERIFY(MessageHost::find(m_env->nav)->isError());
    QCOMPARE(hits("/targets"), 1);
}

// ---- pictures ----

void TestTargets::renders_data()
{
    QV_PICTURES_ONLY();
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // Two roles, two tabs, two sizes and two themes make 16 rows, each with a name of its own such
    // as "admin reach 420x800 dark".
    for (const char *role : {"employee", "admin"})
        for (const char *tab : {"work", "reach"})
            for (const QSize size : {QSize(1280, 820), QSize(420, 800)})
                for (const bool dark : {false, true})
                    QTest::addRow("%s %s %dx%d %s", role, tab, size.width(), size.height(), dark ? "dark" : "light")
                        << QString::fromLatin1(role) << QString::fromLatin1(tab) << size << dark;
}

void TestTargets::renders()
{
    QFETCH(QString, role);
    QFETCH(QString, tab);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Applied before the screen is made, so its widgets are built under the right theme from the
    // start.
    applyTheme(dark ? Brightness::dark : Brightness::light);
    // Chosen to strain the layout: a platform name too long for a narrow card, a work card without
    // details, a period written as two dates, and progress that is past 100 or has a decimal.
    const JsonValue data = reply({
        target(1, "work", "active", R"("title":"40 posts this month","details":"Static and carousel posts for the winter campaign.","days_left":12)"),
        target(2, "work", "active", R"("title":"Three stories today","details":"Behind the scenes of the studio shoot.","days_left":1,"period_label":"Daily","audience_label":"Marketing")"),
        target(3, "work", "upcoming", R"("title":"Dealer visits","details":"Visit every dealer on the east route once.","start_date":"2024-05-08","period_label":"8 May to 22 May","audience_label":"Rahul Menon")"),
        target(4, "work", "ended", R"("title":"Festive lookbook","details":"","end_date":"2024-04-28","period_label":"1 Apr to 28 Apr","audience_label":"Content Designer, Video Editor")"),
        target(5, "reach", "active", R"("platform":"Instagram","current_reach":12400,"target_reach":20000,"progress":62,"days_left":40,"period_label":"12 Apr to 11 Jun")"),
        target(6, "reach", "upcoming", R"("platform":"LinkedIn company page for the studio and its partners","current_reach":800,"target_reach":3000,"progress":26.7,"start_date":"2024-05-06","period_label":"6 May to 5 Jun")"),
        target(7, "reach", "ended", R"("platform":"YouTube","current_reach":5200,"target_reach":5000,"progress":104,"end_date":"2024-04-22","period_label":"22 Feb to 22 Apr")"),
    });
    // The highlight also picks the tab: target 5 is a reach target, so the screen moves there by
    // itself, and target 1 keeps it on work. Each picture thus includes one card with the yellow
    // border.
    TargetsScreen *screen = openScreen(role.toLatin1().constData(), data, tab == QLatin1String("reach") ? 5 : 1, size);
    QTRY_VERIFY(screen->loader()->content());
    QTRY_COMPARE(screen->kind(), tab);
    // The tabs slide to the new segment; the picture is for the settled look.
    QTest::qWait(300);
    // Grabs the whole navigator, so the picture holds everything drawn inside it and not the list
    // alone.
    const QImage picture = m_env->nav->grab().toImage();
    QVERIFY(!picture.isNull());
    // The name holds only role and tab, as in "targets-admin-reach"; size and theme are passed
    // beside it to tell the pictures apart.
    QVERIFY(Renders::keep(picture, QStringLiteral("targets-%1-%2").arg(role, tab), size, dark));
}

// Provides main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTargets)
#include "test_targets.moc"
