/*
 * Turns one loaded attendance reply into a board of a day line, filter chips and person cards. The
 * loader calls buildBoard for new content and fillBoard for content that is already there, and a
 * chip tap also ends in fillBoard, with the reply loaded before. The cards are made later, on
 * demand, and read the people array inside the loader's state by pointer, so reply and cards have
 * to change together. Checking someone in or out opens a form sheet, and the board reloads when
 * that sheet returns true. The timed reload is started from showEvent.
 */
#include "screens/admin/live_screen.h"

#include "core/admin_days.h"
#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/services/services.h"
#include "core/tasks.h"
#include "screens/admin/admin_attendance_forms.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/shared/activity_views.h"
#include "screens/shared/notifications_screen.h"
#include "core/record.h"
#include "widgets/cards.h"
#include "widgets/text.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/periodic_reload.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/pills.h"
#include "widgets/selectors.h"
#include "widgets/stat_pair.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <vector>

namespace {

// An exact, case-sensitive match on the field as Json::s reads it.
bool isText(const JsonValue &record, const char *key, const char *text) { return Json::s(record, key) == QLatin1String(text); }

// What a card can trigger. The callbacks keep livePersonCard a free function that knows nothing of
// LiveScreen; `open` is set on every card, the other two are connected only when their button is
// made.
struct CardActions {
    std::function<void()> checkIn;
    std::function<void()> checkOut;
    std::function<void()> open;
};

// One of the card's four figures: the label small above, the value on one line.
QWidget *liveStat(const QString &label, const QString &value, QWidget *parent)
{
    // Label and value both elide, because up to four of these share the width of one card in equal
    // parts.
    auto *name = new TextLabel(label, Text::style(ThemeX::t().labelSmall).muted().elide());
    name->setObjectName(QStringLiteral("qv_live_stat_label"));
    auto *figure = new TextLabel(value, Text::style(ThemeX::t().titleSmall).weight(600).elide());
    figure->setObjectName(QStringLiteral("qv_live_stat_value"));
    auto *w = new StatPair(name, figure, StatPair::labelFirst, 2, parent);
    w->setObjectName(QStringLiteral("qv_live_stat"));
    return w;
}

// The fourth figure for people who work by report. Photos win over text: one file gives "1 photo",
// three give "3 photos", whatever the summary says. Without files, a summary of blanks alone still
// counts as "Not yet".
QString reportFigure(const JsonValue &attendance)
{
    const qsizetype files = Json::list(attendance, "files").size();
    if (files > 0)
        return QString::number(files) + QStringLiteral(" photo") + (files == 1 ? QString() : QStringLiteral("s"));
    return Json::s(attendance, "summary").trimmed().isEmpty() ? QStringLiteral("Not yet") : QStringLiteral("Written");
}

// Picks one pill by priority: a running extra session first, then the status of a day that has a
// check-in but is no longer checked in, and otherwise the person's general state.
PillSpec statusPill(const JsonValue &person, const JsonValue *attendance, bool checkedIn, bool hasCheckIn)
{
    if (const JsonValue *extra = Json::mapOrNull(person, "extra")) {
        const bool wfh = isText(*extra, "kind", "wfh");
        PillSpec spec;
        spec.label = (wfh ? QStringLiteral("WFH") : QStringLiteral("Extra")) + QStringLiteral(" since ")
            + Fmt::time(Json::s(*extra, "started_at"));
        spec.tone = Tone::info;
        spec.icon = wfh ? Icons::home : Icons::extraTime;
        return spec;
    }
    // `attendance` may be null, but hasCheckIn is true only when it is not, so this test also
    // guards the dereference below.
    if (hasCheckIn && !checkedIn)
        return Pill::status(Json::s(*attendance, "status"));
    return Pill::status(Json::s(person, "state"));
}

// Gathers the pills that apply, in a fixed order, and returns null when there are none, so the
// caller adds no empty row and no extra spacing to the card.
QWidget *pillRow(const JsonValue &person, const JsonValue &attendance, bool checkedIn, qint64 standardMinutes, QWidget *parent)
{
    QList<PillSpec> specs;
    // A presence record shuts out the place pill even when presencePill makes nothing of it; the
    // place is a fallback for people without such a record.
    if (const JsonValue *presence = Json::mapOrNull(person, "presence")) {
        if (const auto p = presencePill(*presence))
            specs << *p;
    } else if (const auto p = placePill(attendance)) {
        specs << *p;
    }
    const JsonValue *desktop = Json::mapOrNull(person, "desktop");
    // Without a desktop record a null value is passed, and activityNowPill decides whether that
    // yields a pill.
    if (const auto p = activityNowPill(desktop ? *desktop : JsonValue()))
        specs << *p;
    if (Record::isTrue(attendance, "is_late"))
        specs << PillSpec{QStringLiteral("Late ") + Fmt::duration(double(Json::i(attendance, "late_minutes"))), Tone::warn, Icons::late};
    // Strictly more than the standard, and only while the person is still checked in: with a
    // standard of 480 minutes, 480 worked shows nothing and 481 shows the pill.
    if (checkedIn && Json::i(attendance, "worked_minutes") > standardMinutes)
        specs << PillSpec{QStringLiteral("Past standard hours"), Tone::info, Icons::moreTime};
    if (const qint64 overtime = Json::i(attendance, "overtime_minutes"); overtime > 0)
        specs << PillSpec{QStringLiteral("+") + Fmt::duration(double(overtime)) + QStringLiteral(" extra"), Tone::info, Icons::extraTime};
    if (specs.isEmpty())
        return nullptr;
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("qv_live_pills"));
    // A flow layout, so that pills that do not fit side by side wrap to another line.
    auto *flow = new FlowLayout(row, FlowLayout::left, 6, 6);
    for (const PillSpec &spec : specs)
        flow->addWidget(new Pill(spec, row));
    return row;
}

// One person on the board; a tap anywhere but on its button opens the person.
AppCard *livePersonCard(const JsonValue &person, qint64 standardMinutes, const CardActions &actions)
{
    // Two ways to the same record: the pointer tells whether there is an attendance at all, while
    // `day` can be read further down without a null check.
    const JsonValue *attendance = Json::mapOrNull(person, "attendance");
    const JsonValue &day = attendance ? *attendance : Json::obj(person, "attendance");
    // The two flags come from different fields and can disagree. With a check-in time, checkedIn
    // chooses between the running figures and the finished ones; without a check-in time there are
    // no figures at all.
    const bool checkedIn = attendance && isText(*attendance, "status", "checked_in");
    const bool hasCheckIn = attendance && Json::sOrNull(*attendance, "check_in").has_value();

    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 12);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    const QString name = Json::s(person, "name");
    QStringList role;
    // Empty parts are skipped so that no separator is left dangling: a designation without a
    // department shows alone. The employee code steps in only when both are empty.
    for (const char *key : {"designation", "department"})
        if (const QString part = Json::s(person, key); !part.isEmpty())
            role << part;
    auto *who = new PersonHeader(name, role.isEmpty() ? Json::s(person, "employee_code") : role.join(Text::dot),
                                 PersonHeader::row(40, 12, 600), body);
    who->nameLine()->setObjectName(QStringLiteral("qv_live_name"));
    who->line()->setObjectName(QStringLiteral("qv_live_role"));
    head->addWidget(who, 1);
    auto *status = new Pill(statusPill(person, attendance, checkedIn, hasCheckIn), body);
    status->setObjectName(QStringLiteral("qv_live_status"));
    // The pill keeps its own size, and the name beside it takes the remaining width through its
    // stretch of 1.
    status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    head->addWidget(status, 0, Qt::AlignVCenter);
    layout->addLayout(head);

    // Figures, pills and summary all describe a started day, so a person without a check-in time
    // gets just the header and perhaps a button.
    if (hasCheckIn) {
        auto *figures = new QHBoxLayout;
        figures->setSpacing(8);
        const auto add = [&](const QString &label, const QString &value) { figures->addWidget(liveStat(label, value, body), 1); };
        add(QStringLiteral("In"), Fmt::time(Json::s(day, "check_in")));
        // While the day runs, the time so far and the break are shown; once it is closed, the
        // check-out time and the total take their places. Both use worked_minutes, so the row has
        // four figures either way.
        if (checkedIn) {
            add(QStringLiteral("So far"), Fmt::duration(double(Json::i(day, "worked_minutes"))));
            add(QStringLiteral("Break"), Fmt::duration(double(Json::i(day, "break_minutes"))));
        } else {
            add(QStringLiteral("Out"), Fmt::time(Json::s(day, "check_out")));
            add(QStringLiteral("Worked"), Fmt::duration(double(Json::i(day, "worked_minutes"))));
        }
        if (isText(person, "work_mode", "report"))
            add(QStringLiteral("Report"), reportFigure(day));
        else
            add(QStringLiteral("Content"), QString::number(Json::i(day, "total_content")));
        layout->addLayout(figures);
        if (QWidget *pills = pillRow(person, day, checkedIn, standardMinutes, body))
            layout->addWidget(pills);
        if (const QString summary = Json::s(day, "summary"); !summary.isEmpty()) {
            auto *text = new TextLabel(summary, Text::style(ThemeX::t().bodySmall).secondary().clamp(2), body);
            text->setObjectName(QStringLiteral("qv_live_summary"));
            layout->addWidget(text);
        }
    }

    // A check-out goes to the attendance's own path: without an id there is nothing to close.
    QPushButton *action = nullptr;
    if (checkedIn && AdminAttendance::checkOutPath(day)) {
        action = new QPushButton(QStringLiteral("Check out"), body);
        // The button is also the context object, so the connection ends with it when the card is
        // deleted.
        QObject::connect(action, &QPushButton::clicked, action, actions.checkOut);
    } else if (!hasCheckIn && !isText(person, "state", "leave") && !checkedIn) {
        // Reached when no check-out button was made. It leaves out people on leave, people whose
        // day has already begun or ended, and a record marked checked_in without a check-in time;
        // such cards get no button.
        action = new QPushButton(QStringLiteral("Check in for them"), body);
        QObject::connect(action, &QPushButton::clicked, action, actions.checkIn);
    }
    if (action) {
        action->setObjectName(QStringLiteral("qv_live_action"));
        action->setMinimumHeight(40);
        layout->addWidget(action);
    }
    // Takes up spare height, so the content stays at the top when the card is made taller than it
    // needs.
    layout->addStretch(1);

    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_live_card"));
    card->setProperty("userId", Json::i(person, "user_id"));
    card->setOnTap(actions.open);
    card->setAccessibleName(name);
    return card;
}

// The board's content: its day line, chips and cards are replaced in place, so a reload or a
// chip keeps the scroll position.
class LiveBoard : public PageList {
public:
    // Sets up the fixed frame with no data in it: the day line is empty, the chip slot has a
    // layout but no row, and the grid has no cards until fillBoard runs.
    LiveBoard() : PageList(nullptr, 1200, 28)
    {
        setObjectName(QStringLiteral("qv_live_board"));
        m_day = new TextLabel(QString(), Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_live_day")));
        addWidget(m_day);
        addSpacing(10);
        m_chipSlot = new QWidget;
        Box::columnLayout(m_chipSlot, 0);
        addWidget(m_chipSlot);
        addSpacing(14);
        m_cards = new LazyCardGrid(360, 10, 3);
        m_cards->setObjectName(QStringLiteral("qv_live_cards"));
        addWidget(m_cards);
    }

    QLabel *m_day;
    QWidget *m_chipSlot;
    // Guarded because the row is thrown away with each new reply. It is null on a fresh board,
    // which makes fillBoard build a row.
    QPointer<FilterRow<QString>> m_chips;
    LazyCardGrid *m_cards;
};

// The board's people as the reply has them; null when it has none.
const JsonValue *livePeople(const JsonValue &data)
{
    // The result points into `data` and holds only as long as that value is neither changed nor
    // destroyed. The card builder also compares this address to tell whether the reply is still
    // the same one.
    if (!data.is_object())
        return nullptr;
    const auto it = data.find("people");
    return it != data.end() && it->is_array() ? &*it : nullptr;
}

// The slot must already have a layout, since it is used unchecked; LiveBoard gives its chip slot
// one in the constructor.
void replaceChild(QWidget *slot, QWidget *child)
{
    clearLayout(slot->layout());
    slot->layout()->addWidget(child);
    // At once, not from the layout's queued show: a chip's redraw is seen in the same turn.
    child->show();
}

} // namespace

LiveScreen::LiveScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_live_screen"));
    QVBoxLayout *layout = Box::columnLayout(this, 0);
    auto *page = new Page(QStringLiteral("Live today"), this);
    page->setObjectName(QStringLiteral("qv_live_page"));
    // The lambda reads m_loader when it runs, so it can be set here, before the loader exists.
    page->setRefresh([this] { return reloadOf(m_loader); });
    page->header()->addBell(m_ctx, &NotificationsScreen::make);
    // Held by value and captured that way, so the fetch does not reach through the screen.
    const AdminAttendanceService service = m_ctx.services->adminAttendance;
    m_loader = new Loader([service] { return service.live(); },
                          [this](const JsonValue &data, Loader *) { return buildBoard(data); });
    m_loader->setObjectName(QStringLiteral("qv_live_loader"));
    m_loader->setUpdate([this](QWidget *content, const JsonValue &data) { fillBoard(content, data, true); });
    page->setBody(m_loader);
    layout->addWidget(page);

    // Has to come after the loader it drives; showEvent, timer and setReloadInterval all use it
    // unchecked.
    m_reloads = new PeriodicReload(m_loader, kReloadInterval, QStringLiteral("Live board: "), this);
}

void LiveScreen::setReloadInterval(std::chrono::milliseconds interval) { m_reloads->setInterval(interval); }

QTimer *LiveScreen::timer() const { return m_reloads->timer(); }

void LiveScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_reloads->start();
}

QWidget *LiveScreen::buildBoard(const JsonValue &data)
{
    auto *board = new LiveBoard;
    fillBoard(board, data, true);
    return board;
}

void LiveScreen::fillBoard(QWidget *content, const JsonValue &data, bool newData)
{
    // LiveBoard declares no Q_OBJECT, so qobject_cast cannot be used for it. Content of another
    // type is left as it is.
    auto *board = dynamic_cast<LiveBoard *>(content);
    if (!board)
        return;
    board->m_day->setText(Fmt::dayLong(Json::s(data, "date")) + Text::dot + Fmt::countText(Json::i(Json::obj(data, "summary"), "content"), u"piece", u"pieces")
                          + QStringLiteral(" so far"));

    // A chip only moves the selection: the counts are the reply's. Replacing the row costs a
    // walk over the window's whole focus chain, thousands of cards long.
    if (board->m_chips && !newData) {
        board->m_chips->setSelected(m_filter);
    } else {
        auto *chipRow = new FilterRow<QString>(LiveFilter::chips(data), m_filter, [this](QString key) { selectFilter(key); });
        chipRow->setObjectName(QStringLiteral("qv_live_chips"));
        replaceChild(board->m_chipSlot, chipRow);
        board->m_chips = chipRow;
    }

    const qint64 standard = Json::i(data, "standard_minutes");
    // The cards read the loader's reply in place (a copy of thousands of people held the loop):
    // a new reply comes with new cards, so it outlives every card made from it.
    const JsonValue *people = livePeople(data);
    // Holds positions in the people array, not records. If only entries 1 and 4 match, it is {1,
    // 4}, and card 1 of the grid reads person 4.
    std::vector<int> shown;
    if (people)
        for (std::size_t i = 0; i < people->size(); ++i)
            if ((*people)[i].is_object() && LiveFilter::matches((*people)[i], m_filter))
                shown.push_back(int(i));
    // Covers a reply without people as well as a filter that matches nobody: the grid gets a
    // single card with the empty state in it.
    if (shown.empty()) {
        board->m_cards->setCards(1, [](int) {
            auto *empty = new AppCard(new EmptyState(Icons::group, QStringLiteral("Nobody here")));
            empty->setObjectName(QStringLiteral("qv_live_empty"));
            return empty;
        });
        return;
    }
    // Hundreds of people: the cards are made as the board comes to them (LazyCardGrid).
    const auto self = watch(this);
    const QPointer<Loader> loader = m_loader;
    // Runs after fillBoard has returned, so `shown` and `standard` are captured by value. The
    // people are captured as a bare pointer, which is why the check inside comes before the first
    // read.
    board->m_cards->setCards(int(shown.size()), [self, loader, people, shown, standard](int index) -> QWidget * {
        if (!loader || livePeople(loader->state().data) != people)
            return nullptr; // never: the reply is replaced only together with these cards
        const JsonValue &person = (*people)[std::size_t(shown[std::size_t(index)])];
        const qint64 userId = Json::i(person, "user_id");
        CardActions actions;
        // This copies the person, unlike the card's own reading in place, so a form opened from
        // here does not depend on the reply staying loaded.
        actions.checkIn = [self, person] {
            if (self)
                startDetached(self->checkIn(person), QStringLiteral("Live check-in: "));
        };
        actions.checkOut = [self, person] {
            if (self)
                startDetached(self->checkOut(person), QStringLiteral("Live check-out: "));
        };
        actions.open = [self, userId] {
            if (self)
                self->openPerson(userId);
        };
        return livePersonCard(person, standard, actions);
    });
}

// The key is stored first, so a filter set before the first reply is picked up by buildBoard. With
// content present, the loaded reply is filtered again without a request.
void LiveScreen::selectFilter(const QString &key)
{
    m_filter = key;
    if (m_loader && m_loader->content())
        fillBoard(m_loader->content(), m_loader->state().data, false);
}

// Does nothing when the screen has no navigator above it.
void LiveScreen::openPerson(qint64 userId)
{
    const QPointer<Navigator> nav = Navigator::of(this);
    if (!nav)
        return;
    startDetached(dropResult(nav->push(new EmployeeDetailScreen(m_ctx, userId))), QStringLiteral("Employee: "));
}

// The person is taken by value because the coroutine goes on after the card that started it may be
// gone; its frame owns the copy.
QCoro::Task<> LiveScreen::checkIn(JsonValue person)
{
    const auto self = watch(this);
    const AdminAttendanceService service = m_ctx.services->adminAttendance;
    const ContentBuilder build = [service, person] { return new AdminCheckInForm(service, person); };
    const QString title = QStringLiteral("Check in ") + Json::s(person, "name");
    const JsonValue result = co_await showFormSheet(self, build, title);
    // The order matters: m_loader is a member and may be read only once alive has confirmed the
    // screen. Any result other than true, such as that of a dismissed sheet, ends here without a
    // reload.
    if (!alive(self) || result != JsonValue(true) || !m_loader)
        co_return;
    co_await m_loader->reload();
}

QCoro::Task<> LiveScreen::checkOut(JsonValue person)
{
    const auto self = watch(this);
    const AdminAttendanceService service = m_ctx.services->adminAttendance;
    // The form gets the attendance rather than the whole person, and an empty object if there is
    // none. The copy lets the builder outlive this lookup.
    const JsonValue *found = Json::mapOrNull(person, "attendance");
    const JsonValue attendance = found ? *found : JsonValue::object();
    const ContentBuilder build = [service, attendance] { return new AdminCheckOutForm(service, attendance); };
    const QString title = QStringLiteral("Check out ") + Json::s(person, "name");
    const JsonValue result = co_await showFormSheet(self, build, title);
    if (!alive(self) || result != JsonValue(true) || !m_loader)
        co_return;
    co_await m_loader->reload();
}
