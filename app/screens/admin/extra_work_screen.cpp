/*
 * Shows a period's extra-time sessions and keeps the figures of the running ones moving between
 * replies. The loader asks with the filters in force and hands the reply to build(), which makes
 * the whole content anew; a changed filter, an ended session or a removed one goes the same way
 * through reload(). Figures that grow are kept as functions in `m_live`, and one timer calls them
 * with the whole minutes passed since `m_builtAtMs`. Cards are made lazily, so their figures join
 * later through follow(). The timer runs only while the page is visible and has such a figure.
 */
#include "screens/admin/extra_work_screen.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/day_records.h"
#include "core/format.h"
#include "core/json.h"
#include "core/services/services.h"
#include "core/tasks.h"
#include "screens/admin/admin_figures.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/work_parts.h"
#include "screens/employee/day_card.h"
#include "screens/shared/notifications_screen.h"
#include "core/record.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/text.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/pills.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

// One end or removal at a time: a second press while one is on its way is ignored.
constexpr const char *kSessionBusy = "qv_extra_work_busy";

// A text button whose icon follows its text's colour role across theme switches.
class ActionButton : public QPushButton {
public:
    ActionButton(const QString &label, char32_t icon, bool danger, QWidget *parent) : QPushButton(label, parent), m_icon(icon), m_danger(danger)
    {
        setProperty("kind", QStringLiteral("text"));
        if (danger)
            setProperty("tone", QStringLiteral("bad"));
        setCursor(Qt::PointingHandCursor);
        refreshIcon();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        // The icon is made in a fixed colour, so it would keep the old theme's colour if it were
        // not made again here.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            refreshIcon();
    }

private:
    void refreshIcon() { setIcon(Icons::icon(m_icon, m_danger ? ThemeX::c().bad : ThemeX::c().text, 18)); }
    char32_t m_icon;
    bool m_danger;
};

// A row that opens something when pressed: the ink drawn a little beyond it, as in a card.
class TapRow : public InkWell {
public:
    explicit TapRow(QWidget *parent) : InkWell(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPainterPath shape;
        // A 300 by 40 row gives a shape from (-4, -4) to (304, 44). With a radius of 10 the row's
        // own corners still lie inside it, so the ink leaves no gap there.
        shape.addRoundedRect(QRectF(rect()).adjusted(-4, -4, 4, 4), 10, 10);
        paintInk(p, shape, ThemeX::c().text);
    }
};

// Avatar, name over a line of small text, and a figure at the right end.
void fillHead(QWidget *row, const QString &name, const QString &line, const QString &figure, const char *prefix)
{
    // The prefix makes the labels' object names: "qv_extra" gives "qv_extra_minutes". build()
    // finds the figure by that name to keep it live, so a change here must be made there too, or
    // the durations stand still.
    const QString p = QString::fromLatin1(prefix);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *who = new PersonHeader(name, line, PersonHeader::row(36, 10, 600), row);
    who->nameLine()->setObjectName(p + QStringLiteral("_name"));
    who->line()->setObjectName(p + QStringLiteral("_line"));
    who->addTrailing(new TextLabel(figure, Text::style(ThemeX::t().titleSmall).weight(600).noWrap().named(p + QStringLiteral("_minutes"))));
    layout->addWidget(who);
}

AppCard *extraPersonCard(const JsonValue &person, std::function<void()> onTap)
{
    auto *body = new QWidget;
    fillHead(body, Json::s(person, "name"), ExtraWork::personLine(person), Fmt::duration(double(Json::i(person, "minutes"))), "qv_extra_person");
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_extra_person_card"));
    card->setAccessibleName(Json::s(person, "name"));
    card->setOnTap(std::move(onTap));
    return card;
}

QList<PillSpec> sessionPills(const JsonValue &session)
{
    QList<PillSpec> out;
    // Any kind but "wfh" is shown as after hours; build() splits the running sessions by the same
    // test, so pill and totals agree.
    if (Json::s(session, "kind") == QLatin1String("wfh"))
        out << PillSpec{QStringLiteral("Work from home"), Tone::info, Icons::home};
    else
        out << PillSpec{QStringLiteral("After hours"), Tone::info, Icons::moreTime};
    if (ExtraSession::isRunning(session))
        out << PillSpec{QStringLiteral("Running"), Tone::good, Icons::timelapse};
    // Any other source, or none, adds no pill: only an end the employee did not make is pointed
    // out.
    const QString source = Json::s(session, "end_source");
    if (source == QLatin1String("auto"))
        out << PillSpec{QStringLiteral("Closed at end of day"), Tone::mute, Icons::schedule, 190};
    else if (source == QLatin1String("admin"))
        out << PillSpec{QStringLiteral("Ended by an admin"), Tone::mute, Icons::person, 190};
    out << PillSpec{ExtraWork::placeText(session), Tone::mute, Icons::place, 200};
    return out;
}

// What a session card can ask of the page. The card holds no reference to the page itself, so each
// function must check that the page still exists.
struct SessionActions {
    std::function<void()> open;
    std::function<void()> end;
    std::function<void()> remove;
};

AppCard *extraSessionCard(const JsonValue &session, const SessionActions &actions)
{
    const bool running = ExtraSession::isRunning(session);
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 10);

    // Only the head opens the employee; the photos and buttons lie outside it, so pressing them
    // does not also open the profile.
    auto *head = new TapRow(body);
    head->setObjectName(QStringLiteral("qv_extra_head"));
    const QString name = Json::s(session, "employee_name");
    fillHead(head, name, Fmt::dayMedium(Json::s(session, "work_date")) + Text::dot + ExtraSession::timeSpan(session),
             Fmt::duration(double(Json::i(session, "minutes"))), "qv_extra");
    head->setAccessibleName(name);
    head->setOnTap(actions.open);
    layout->addWidget(head);

    auto *pills = new QWidget(body);
    pills->setObjectName(QStringLiteral("qv_extra_pills"));
    auto *flow = new FlowLayout(pills, FlowLayout::left, 6, 6);
    for (const PillSpec &spec : sessionPills(session))
        flow->addWidget(new Pill(spec, pills));
    layout->addWidget(pills);

    // Counts are left out for a day of "report" work even when the number is there, and for zero
    // pieces: 5 pieces in "report" mode show nothing, 5 in another mode show the line and its
    // types.
    const qint64 pieces = Json::i(session, "total_content");
    if (Json::s(session, "work_mode") != QLatin1String("report") && pieces > 0) {
        layout->addWidget(new TextLabel(Fmt::countText(pieces, u"piece", u"pieces"),
                                      Text::style(ThemeX::t().titleSmall).weight(600).named(QStringLiteral("qv_extra_pieces")), body));
        const JsonValue &counts = Json::obj(session, "counts");
        // The helpers can return null, and then no widget and no gap is added for them.
        if (QWidget *types = WorkParts::typeCounts(counts, QStringLiteral("qv_extra_types"), body))
            layout->addWidget(types);
        if (QWidget *promo = WorkParts::promoLine(counts, QStringLiteral("qv_extra_promotions"), body))
            layout->addWidget(promo);
    }
    // Trimming serves only the test, so a summary of spaces adds no empty line, while a real one
    // is shown as it was written.
    if (const QString summary = Json::s(session, "summary"); !summary.trimmed().isEmpty()) {
        auto *text = new TextLabel(summary, Text::style(ThemeX::t().bodyMedium).secondary().clamp(6), body);
        text->setObjectName(QStringLiteral("qv_extra_summary"));
        layout->addWidget(text);
    }
    if (QWidget *photos = WorkParts::photoRow(dayPhotoUrls(session), 60, 8, QStringLiteral("qv_extra_photos"),
                                              QStringLiteral("qv_extra_photo"), QStringLiteral("Session photo "), body))
        layout->addWidget(photos);
    if (const QString notes = Json::s(session, "notes"); !notes.trimmed().isEmpty()) {
        QLabel *note = new TextLabel(QStringLiteral("Note: ") + notes, Text::caption().named(QStringLiteral("qv_extra_notes")), body);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    // Takes up spare height, so the buttons stay at the bottom of a card that is taller than its
    // content.
    layout->addStretch(1);

    // Without an id that can name the session in a path there is nothing to end or remove.
    const bool named = AdminAttendanceService::canAddress(Record::id(session));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch(1);
    if (running && named) {
        auto *end = new ActionButton(QStringLiteral("End now"), Icons::stop, false, body);
        end->setObjectName(QStringLiteral("qv_extra_end"));
        // The function is copied into the connection, so `actions` may end with this call. With
        // the button as context the connection ends when the button does.
        QObject::connect(end, &QPushButton::clicked, end, actions.end);
        buttons->addWidget(end);
    }
    if (named) {
        auto *remove = new ActionButton(QStringLiteral("Remove"), Icons::deleteIcon, true, body);
        remove->setObjectName(QStringLiteral("qv_extra_remove"));
        QObject::connect(remove, &QPushButton::clicked, remove, actions.remove);
        buttons->addWidget(remove);
    }
    layout->addLayout(buttons);

    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_extra_session_card"));
    card->setProperty("sessionId", Json::i(session, "id"));
    if (running)
        card->setBorderColor(Brand::yellow);
    return card;
}

// A duration that grows by `rate` minutes a minute from `minutes` (as of the reply).
std::function<void(qint64)> liveDuration(QLabel *label, qint64 minutes, qint64 rate)
{
    // With 50 minutes in the reply, a rate of 2 and 3 minutes passed, the label shows 56 minutes.
    // The function stays in `m_live` until the next build, which can be longer than the label
    // lives, hence the QPointer.
    return [label = QPointer<QLabel>(label), minutes, rate](qint64 since) {
        // The page ticks every second but the text changes at most once a minute; setting it only
        // when it differs spares needless layout and painting.
        const QString text = Fmt::duration(double(minutes + rate * since));
        if (label && label->text() != text)
            label->setText(text);
    };
}

} // namespace

// ---- The readers ----

namespace ExtraWork {

QString placeText(const JsonValue &session)
{
    // A distance sent as text or null does not count as one: "1500" from a session with device
    // "windows" reads "On the computer". The object test comes first, so a value of another type
    // is never searched for a key.
    const auto it = session.is_object() ? session.find("start_distance") : session.end();
    if (session.is_object() && it != session.end() && it->is_number())
        return distanceText(it->get<double>()) + QStringLiteral(" from office");
    return Json::s(session, "device") == QLatin1String("windows") ? QStringLiteral("On the computer") : QStringLiteral("Location not shared");
}

} // namespace ExtraWork

// ---- The page ----

ExtraWorkScreen::ExtraWorkScreen(AppContext &ctx, std::optional<QString> date, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_date(std::move(date)), m_days(m_date ? 1 : 30), m_tick(new QTimer(this))
{
    // Opened for a date, the page starts with `m_days` at 1, the value of the "That day" tab added
    // below; otherwise it starts at 30. The two must match, or no tab would stand for the period
    // loaded.
    setObjectName(QStringLiteral("qv_extra_screen"));
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, &ExtraWorkScreen::tick);
    QVBoxLayout *layout = Box::columnLayout(this, 0);
    auto *page = new Page(QStringLiteral("Extra time / WFH"), this);
    page->setObjectName(QStringLiteral("qv_extra_page"));
    page->header()->addBackButton();
    page->header()->addBell(m_ctx, &NotificationsScreen::make);
    // `m_loader` is still null here. The function reads the member only when a refresh is asked
    // for, after the loader has been made below.
    page->setRefresh([this] { return reloadOf(m_loader); });

    SegTabs<int>::Options periods;
    if (m_date)
        periods.append({1, QStringLiteral("That day")});
    periods.append({7, QStringLiteral("7 days")});
    periods.append({30, QStringLiteral("30 days")});
    periods.append({90, QStringLiteral("90 days")});
    m_tabs = new SegTabs<int>(periods, m_days, [this](int days) { setDays(days); });
    m_tabs->setObjectName(QStringLiteral("qv_extra_periods"));
    m_tabs->setContentsMargins(8, 4, 8, 4);

    auto *body = new QWidget;
    QVBoxLayout *inner = Box::columnLayout(body, 0);
    inner->addWidget(m_tabs);
    // A copy, so the load function does not reach through the context each time; only the filters
    // are read from the page.
    const AdminAttendanceService service = m_ctx.services->adminAttendance;
    // The filters are read at each load, so a reload always asks for the ones in force.
    m_loader = new Loader([this, service] { return service.extraTime(filters()); },
                          [this](const JsonValue &data, Loader *) { return build(data); });
    m_loader->setObjectName(QStringLiteral("qv_extra_loader"));
    // The periods end today: a page shown again on a later day asks again.
    m_loader->setDayBound(true);
    inner->addWidget(m_loader, 1);
    page->setBody(body);
    layout->addWidget(page);
}

// The date stays in the filters whichever period tab is chosen later; only the number of days
// changes with the tabs.
ExtraWork::Filters ExtraWorkScreen::filters() const { return {m_date, m_days, m_userId, m_kind}; }

bool ExtraWorkScreen::isTicking() const { return m_tick->isActive(); }

// The timer was stopped while the page was hidden, so the figures are brought up to date at once
// instead of a tick later. Before the first reply `m_live` is empty, and neither step does
// anything.
void ExtraWorkScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tick();
    if (!m_live.isEmpty())
        m_tick->start();
}

// No minutes are lost by stopping: tick() works out the time from the clock and does not count its
// own calls.
void ExtraWorkScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_tick->stop();
}

// A card can be made long after the reply, when the page is scrolled to it. Its figure is shown at
// once for the time passed: with 40 minutes in the reply and 150000 ms gone, 150000 / 60000 gives
// 2 and the card opens at 42, in step with the others.
void ExtraWorkScreen::follow(LiveFigure figure)
{
    figure(std::max<qint64>(0, Clock::instance().monotonicMs() - m_builtAtMs) / 60000);
    m_live.append(std::move(figure));
    // The card may hold the first live figure since the build, in which case nothing has started
    // the timer yet. On a hidden page showEvent() starts it.
    if (isVisible() && !m_tick->isActive())
        m_tick->start();
}

void ExtraWorkScreen::tick()
{
    // Whole minutes, rounded down: 119999 ms is 1 and 120000 ms is 2. All figures get the same
    // number in one pass, so the totals and the cards step together. A reading before the build
    // counts as 0, so a duration never shrinks below the reply's.
    const qint64 elapsed = std::max<qint64>(0, Clock::instance().monotonicMs() - m_builtAtMs) / 60000;
    // A figure must not add to or clear `m_live` while it is being shown, as this loop is walking
    // the list.
    for (const LiveFigure &show : std::as_const(m_live))
        show(elapsed);
}

// Also callable from outside the tabs, so the selection is set here as well. The member must
// change before reload(), because the load reads it through filters().
void ExtraWorkScreen::setDays(int days)
{
    m_days = days;
    m_tabs->setSelected(days);
    reload();
}

// The filter row belongs to the loaded content, not to the fixed part of the page, so it is looked
// up there. Marking it now shows the choice before the reply comes. With no content yet the choice
// is only kept, and build() makes the row with it.
void ExtraWorkScreen::setKind(const QString &kind)
{
    m_kind = kind;
    if (m_loader && m_loader->content())
        if (auto *kinds = m_loader->content()->findChild<FilterRowBase *>(QStringLiteral("qv_extra_kinds")))
            static_cast<FilterRow<QString> *>(kinds)->setSelected(kind); // made as one in build()
    reload();
}

// Without a value everybody is shown again. Person cards set this filter, and the chip above the
// figures clears it.
void ExtraWorkScreen::setPerson(std::optional<qint64> userId)
{
    m_userId = userId;
    reload();
}

// Returns at once and leaves the load running, so after a setter filters() is already new while
// the content is still that of the last reply.
void ExtraWorkScreen::reload()
{
    startDetached(reloadOf(m_loader), QStringLiteral("Extra time: "));
}

void ExtraWorkScreen::openPerson(qint64 userId)
{
    const QPointer<Navigator> nav = Navigator::of(this);
    // A page that is not inside a navigator has nowhere to open the profile, and the press does
    // nothing.
    if (!nav)
        return;
    startDetached(dropResult(nav->push(new EmployeeDetailScreen(m_ctx, userId))), QStringLiteral("Employee: "));
}

// The session is taken by value because the coroutine goes on after its caller has returned; a
// reference into a card's data could be gone by the time the dialog is answered.
QCoro::Task<> ExtraWorkScreen::end(JsonValue session)
{
    const auto self = watch(this);
    const JsonValue id = Record::id(session);
    if (!AdminAttendanceService::canAddress(id))
        co_return;
    const QString title = QStringLiteral("End ") + Json::s(session, "employee_name") + QStringLiteral("'s extra time now?");
    const QString message = QStringLiteral("It stops now, and they are told.");
    const QString confirm = QStringLiteral("End now");
    const bool confirmed = co_await confirmDialog(self, title, message, confirm);
    // The page can be closed while the dialog is open, so this test must stand before `m_ctx` or
    // any other member is touched.
    if (!confirmed || !alive(self))
        co_return;
    const AdminAttendanceService service = m_ctx.services->adminAttendance;
    const Action::Job send = [service, id]() { return service.endExtra(id); };
    auto run = Action::run(self, Action::Busy{self, kSessionBusy}, send, QStringLiteral("Extra time ended"));
    const std::optional<JsonValue> reply = co_await std::move(run);
    // No reply means that the action gave no result, for instance because another end or removal
    // was on its way. The page then stays as it is.
    if (!reply || !alive(self))
        co_return;
    reload();
}

// Takes the same path as end(), with the session by value for the same reason and under the same
// busy key.
QCoro::Task<> ExtraWorkScreen::remove(JsonValue session)
{
    const auto self = watch(this);
    const JsonValue id = Record::id(session);
    if (!AdminAttendanceService::canAddress(id))
        co_return;
    const QString title = QStringLiteral("Remove this extra time?");
    const QString message = QStringLiteral("Its hours and content will no longer count.");
    const QString confirm = QStringLiteral("Remove");
    const bool confirmed = co_await confirmDialog(self, title, message, confirm, true);
    if (!confirmed || !alive(self))
        co_return;
    const AdminAttendanceService service = m_ctx.services->adminAttendance;
    const Action::Job send = [service, id]() { return service.removeExtra(id); };
    auto run = Action::run(self, Action::Busy{self, kSessionBusy}, send, QStringLiteral("Removed"));
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!reply || !alive(self))
        co_return;
    // The totals, the person's figure and the tiles count this session too, so everything is asked
    // for again and not just the card taken away.
    reload();
}

// Makes the content for one reply and returns it without a parent, for the loader to place. It
// runs again for each reply, so nothing the user chose may live only in these widgets; kind and
// person are read back from the members.
QWidget *ExtraWorkScreen::build(const JsonValue &data)
{
    // The old figures belong to the content being replaced and count from the old reply, so they
    // must go before new ones are added.
    m_live.clear();
    m_tick->stop();
    // Must be read before any figure is made: the reply's minutes count as true at this moment,
    // and all later growth is measured from it.
    m_builtAtMs = Clock::instance().monotonicMs();
    auto *list = new PageList(nullptr, 1200, 28);
    list->setObjectName(QStringLiteral("qv_extra_list"));
    const auto self = watch(this);

    list->addWidget(new TextLabel(QStringLiteral("Work away from the office, or after office check-out. It counts as extra time, and its "
                                               "content counts like any other work."),
                                Text::caption().named(QStringLiteral("qv_extra_intro"))));
    list->addSpacing(10);

    const FilterRow<QString>::Options kinds{{QString(), QStringLiteral("Both")},
                                            {QStringLiteral("wfh"), QStringLiteral("Work from home")},
                                            {QStringLiteral("after_hours"), QStringLiteral("After hours")}};
    auto *kindRow = new FilterRow<QString>(kinds, m_kind, [self](QString kind) {
        if (self)
            self->setKind(kind);
    });
    kindRow->setObjectName(QStringLiteral("qv_extra_kinds"));
    list->addWidget(kindRow);
    list->addSpacing(10);

    const QList<JsonValue> people = Json::list(data, "people");
    if (m_userId) {
        auto *slot = new QWidget;
        auto *row = new QHBoxLayout(slot);
        row->setContentsMargins(0, 0, 0, 0);
        // The name comes from the reply. When the person has no session in the period the list is
        // empty, and the chip falls back to "One person" so that the filter can still be removed.
        auto *chip = new RemovableChip(people.isEmpty() ? QStringLiteral("One person") : Json::s(people.first(), "name"),
                                       [self] {
                                           if (self)
                                               self->setPerson(std::nullopt);
                                       },
                                       slot);
        chip->setObjectName(QStringLiteral("qv_extra_person_chip"));
        row->addWidget(chip);
        row->addStretch(1);
        list->addWidget(slot);
        list->addSpacing(10);
    }

    // The sessions running now, by kind and by person: each adds a minute a minute to the
    // figures that count it, so the totals, the people and the sessions keep agreeing.
    const QList<JsonValue> sessions = Json::list(data, "sessions");
    qint64 runningHome = 0, runningAfter = 0;
    QHash<qint64, qint64> runningOf;
    // Two home sessions and one after-hours session running give rates of 2 and 1, and the "Extra
    // time" tile grows by 3 a minute. If one person has two of them, that person's card grows by
    // 2.
    for (const JsonValue &session : sessions) {
        if (!ExtraSession::isRunning(session))
            continue;
        (Json::s(session, "kind") == QLatin1String("wfh") ? runningHome : runningAfter) += 1;
        runningOf[Json::i(session, "user_id")] += 1;
    }

    const JsonValue &totals = Json::obj(data, "totals");
    const qint64 running = Json::i(totals, "running");
    const qint64 heads = Json::i(totals, "people");
    auto *tiles = new TileGrid;
    tiles->setObjectName(QStringLiteral("qv_extra_tiles"));
    const auto tile = [tiles](const QString &label, const QString &value, const QString &unit, const QString &caption) {
        auto *t = new StatTile(label, value, std::nullopt, caption, unit);
        t->setObjectName(QStringLiteral("qv_extra_tile"));
        tiles->addWidget(t);
        return t;
    };
    // Without a running session nothing is added, so `m_live` stays empty and the timer never
    // starts. The tile already shows the figure as of now, so it goes straight into the list,
    // without follow(). At 90 minutes and a rate of 2, it is given 120 minutes after a quarter of
    // an hour.
    const auto liveHours = [this](StatTile *t, double minutes, qint64 rate) {
        if (rate > 0)
            m_live.append([t = QPointer<StatTile>(t), minutes, rate](qint64 since) {
                if (t)
                    t->setValue(Fmt::hours(minutes + double(rate * since)), QStringLiteral("h"));
            });
    };
    const double allMinutes = Record::number(totals, "minutes");
    // The caption can read "3 sessions" followed by "1 now". That count is the reply's and stays
    // fixed until the next load; only the hours move.
    liveHours(tile(QStringLiteral("Extra time"), Fmt::hours(allMinutes), QStringLiteral("h"),
                   ExtraWork::plural(Json::i(totals, "sessions"), QStringLiteral("session"))
                       + (running > 0 ? Text::dot + QString::number(running) + QStringLiteral(" now") : QString())),
              allMinutes, runningHome + runningAfter);
    const double homeMinutes = Record::number(totals, "wfh_minutes");
    liveHours(tile(QStringLiteral("Work from home"), Fmt::hours(homeMinutes), QStringLiteral("h"), QStringLiteral("No office time that day")),
              homeMinutes, runningHome);
    const double afterMinutes = Record::number(totals, "after_hours_minutes");
    liveHours(tile(QStringLiteral("After hours"), Fmt::hours(afterMinutes), QStringLiteral("h"), QStringLiteral("After checking out")),
              afterMinutes, runningAfter);
    // Not live: content grows only when the service reports more, not with time.
    tile(QStringLiteral("Content"), Fmt::number(Record::number(totals, "total_content")), QString(),
         QString::number(heads) + (heads == 1 ? QStringLiteral(" person") : QStringLiteral(" people")));
    list->addWidget(tiles);
    list->addSpacing(24);

    // For a single person this section would only repeat the totals above it, as it would once the
    // person filter is set.
    if (people.size() >= 2) {
        list->addWidget(sectionHeading(QStringLiteral("By person"), {}, QStringLiteral("qv_extra_people_head")));
        list->addSpacing(10);
        // Hundreds in a large company: made as the page comes to them.
        auto *grid = new LazyCardGrid(320, 8, 3);
        grid->setObjectName(QStringLiteral("qv_extra_people"));
        // The grid calls this later, when `data` is no longer there, so the function keeps its own
        // copies of the people and of the running counts.
        grid->setCards(int(people.size()), [self, people, runningOf](int index) -> QWidget * {
            const JsonValue &person = people.at(index);
            const qint64 userId = Json::i(person, "user_id");
            // A press here narrows this page to the person; the head of a session card opens the
            // profile instead.
            AppCard *card = extraPersonCard(person, [self, userId] {
                if (self)
                    self->setPerson(userId);
            });
            // QHash::value gives 0 for a person with nothing running, and that card keeps the
            // reply's figure. `self` is tested because follow() is a call on the page.
            if (const qint64 rate = runningOf.value(userId); rate > 0 && self)
                if (auto *figure = card->findChild<QLabel *>(QStringLiteral("qv_extra_person_minutes")))
                    self->follow(liveDuration(figure, Json::i(person, "minutes"), rate));
            return card;
        });
        list->addWidget(grid);
        list->addSpacing(24);
    }

    list->addWidget(sectionHeading(QStringLiteral("Sessions"), {}, QStringLiteral("qv_extra_sessions_head")));
    list->addSpacing(10);
    // The rates were counted from this same list, so with no sessions nothing is live and
    // returning before the timer's start below loses nothing.
    if (sessions.isEmpty()) {
        auto *empty = new AppCard(new EmptyState(Icons::extraTime, QStringLiteral("No extra time here"),
                                                 QStringLiteral("Employees start it from the Today screen when they are away from "
                                                                "the office, or after checking out.")));
        empty->setObjectName(QStringLiteral("qv_extra_empty"));
        list->addWidget(empty);
        return list;
    }
    auto *grid = new LazyCardGrid(360, 10, 3);
    grid->setObjectName(QStringLiteral("qv_extra_sessions"));
    // As with the people, the cards are made on demand from a copy of the list.
    grid->setCards(int(sessions.size()), [self, sessions](int index) -> QWidget * {
        const JsonValue &session = sessions.at(index);
        const qint64 userId = Json::i(session, "user_id");
        SessionActions actions;
        actions.open = [self, userId] {
            if (self)
                self->openPerson(userId);
        };
        // Holds a copy of the whole session, as end() needs its id for the request and its name
        // for the question.
        actions.end = [self, session] {
            if (self)
                startDetached(self->end(session), QStringLiteral("End extra time: "));
        };
        actions.remove = [self, session] {
            if (self)
                startDetached(self->remove(session), QStringLiteral("Remove extra time: "));
        };
        AppCard *card = extraSessionCard(session, actions);
        // A card stands for one session, so its rate is 1 whatever else that person has running.
        if (ExtraSession::isRunning(session) && self)
            if (auto *figure = card->findChild<QLabel *>(QStringLiteral("qv_extra_minutes")))
                self->follow(liveDuration(figure, Json::i(session, "minutes"), 1));
        return card;
    });
    list->addWidget(grid);
    // Covers the tiles, which were added without follow(). If the page is hidden when the reply
    // comes, showEvent() starts the timer later.
    if (!m_live.isEmpty() && isVisible())
        m_tick->start();
    return list;
}
