/*
 * Shows the computer activity of a day, as a list of people or as one person's day.
 * ActivityDayFrame holds the date and keeps a DayPicker above a Loader; a new date replaces both,
 * and the two screens differ mainly in the loader they supply through makeLoader(). Replies go to
 * everyoneBody or, through dayBody, to ActivityDayView, and both draw their segments with
 * TimelineBar. Tapping a person's card pushes an ActivityDayScreen for the same date. Each screen
 * calls place() at the end of its own constructor, once all that makeLoader() reads is set.
 */
#include "screens/shared/activity_views.h"

#include "core/services/services.h"
#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/employee/card_parts.h"
#include "core/record.h"
#include "widgets/cards.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/pickers.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

// Gives no pill when there is no current state at all, and none during a break either. Of the
// rest, "active" and "idle" have pills of their own, the idle one with the quiet time in it.
std::optional<PillSpec> activityNowPill(const JsonValue &now)
{
    if (!now.is_object())
        return std::nullopt;
    const QString state = Json::s(now, "state");
    if (state == QLatin1String("break"))
        return std::nullopt;
    if (state == QLatin1String("active"))
        return PillSpec{QStringLiteral("Active on PC"), Tone::good, Icons::computer};
    if (state == QLatin1String("idle"))
        return PillSpec{QStringLiteral("Idle ") + Fmt::duration(Json::i(now, "quiet_minutes")), Tone::warn,
                        Icons::hourglassEmpty};
    // Every other state ends here, a missing or unknown one included, so a new state would read as
    // "PC app off" until it gets a branch above.
    return PillSpec{QStringLiteral("PC app off"), Tone::mute, Icons::cloudOff};
}

// Takes the palette as an argument, for callers that do not want the current theme. A state
// without a branch gets the outline colour.
QColor activityColor(const QString &state, const AppColors &colors)
{
    if (state == QLatin1String("active"))
        return colors.good;
    if (state == QLatin1String("idle"))
        return colors.warn;
    if (state == QLatin1String("break")) {
        // The alpha is set on a copy, so the palette's own info colour stays opaque. At 55% the
        // background shows through a break.
        QColor c = colors.info;
        c.setAlphaF(0.55f);
        return c;
    }
    return colors.outline;
}

// Reads the theme at the moment of the call. Painting code should call it each time rather than
// keep the result, or the colour would outlast a theme switch.
QColor activityColor(const QString &state)
{
    return activityColor(state, ThemeX::c());
}

// ---- Activity ----

namespace {

const QString kNote = QStringLiteral(
    "Only counts are recorded: seconds with keyboard or mouse use. Typed text, keys, screens, apps and websites are "
    "never recorded. Tracking runs only on the Windows app, while checked in and not on a break.");

// A record without a "now" object gives a null value, which activityNowPill turns into no pill.
JsonValue nowOf(const JsonValue &record)
{
    const JsonValue *now = Json::mapOrNull(record, "now");
    return now ? *now : JsonValue();
}

// A pill for `now`, or null.
Pill *nowPill(const JsonValue &record, QWidget *parent)
{
    const std::optional<PillSpec> spec = activityNowPill(nowOf(record));
    if (!spec)
        return nullptr;
    auto *pill = new Pill(*spec, parent);
    pill->setObjectName(QStringLiteral("qv_activity_now"));
    return pill;
}

QLabel *note()
{
    QLabel *label = new TextLabel(kNote, Text::caption());
    label->setObjectName(QStringLiteral("qv_activity_note"));
    return label;
}

// A legend swatch: read when painted, so a theme switch recolours it.
class StateSwatch : public QWidget {
public:
    StateSwatch(QString state, QWidget *parent) : QWidget(parent), m_state(std::move(state)) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(activityColor(m_state));
        p.drawRoundedRect(QRectF(rect()), 3, 3);
    }

private:
    QString m_state;
};

// The person's card content on the day list.
QWidget *personRow(const JsonValue &person)
{
    auto *body = Box::column(nullptr, 0);
    body->setObjectName(QStringLiteral("qv_activity_person"));
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);
    const QString name = Json::s(person, "name");
    // Decides both what the second line says and whether a bar is drawn below.
    const bool checkedIn = Record::has(person, "check_in");
    const JsonValue &totals = Json::obj(person, "totals");
    QString second;
    // With a check-in the line gives active and idle time. Without one it falls back to the day's
    // status, and to "No check-in" when there is no status either.
    if (checkedIn)
        second = QStringLiteral("Active ") + Fmt::duration(Json::i(totals, "active_minutes")) + QStringLiteral(" \u00B7 Idle ")
                 + Fmt::duration(Json::i(totals, "idle_minutes"));
    else if (const std::optional<QString> status = Json::sOrNull(person, "status"))
        second = Fmt::status(*status);
    else
        second = QStringLiteral("No check-in");
    auto *who = new PersonHeader(name, second, PersonHeader::row(34), body);
    who->nameLine()->setObjectName(QStringLiteral("qv_activity_name"));
    who->line()->setObjectName(QStringLiteral("qv_activity_line"));
    top->addWidget(who, 1, Qt::AlignVCenter);
    if (Pill *pill = nowPill(person, body))
        top->addWidget(pill, 0, Qt::AlignVCenter);
    Box::columnOf(body)->addLayout(top);

    // Someone checked in but without segments still gets a bar, painted as a bare track. Without a
    // check-in the bar is left out, as the same track would suggest a day that had begun.
    if (checkedIn) {
        Box::columnOf(body)->addSpacing(10);
        auto *bar = new TimelineBar(Json::list(person, "segments"), 12, body);
        bar->setObjectName(QStringLiteral("qv_activity_bar"));
        Box::columnOf(body)->addWidget(bar);
    }
    return body;
}

StatTile *activityTile(const QString &label, const QString &value, const char *name, const QString &caption = {},
                       const QString &unit = {})
{
    auto *t = new StatTile(label, value, std::nullopt, caption, unit);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

// A line of the day view's side cards: the text at the left, the figure at the right.
QWidget *sideRow(const QString &left, const QString &right, const char *name)
{
    auto *row = new QWidget;
    row->setObjectName(QString::fromLatin1(name));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new TextLabel(left, Text::style(ThemeX::t().bodyMedium), row), 1);
    layout->addWidget(new TextLabel(right, Text::style(ThemeX::t().bodyMedium).secondary().noWrap(), row), 0,
                      Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

// One hour as a bar with its active minutes at the right. The shares follow the order of
// Activity::states(), not the order in which things happened, because the hour carries only a sum
// for each state.
QWidget *hourRow(const JsonValue &hour)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("qv_activity_hour"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *label = new TextLabel(Json::s(hour, "label"), Text::style(ThemeX::t().bodySmall).secondary().noWrap(), row);
    // The fixed widths here and on the figure at the right let the bars of all hours start and end
    // at the same place.
    label->setFixedWidth(48);
    layout->addWidget(label);
    QList<JsonValue> segments;
    for (const QString &state : Activity::states()) {
        const qint64 minutes = Json::i(hour, state.toStdString());
        if (minutes > 0)
            segments.append(JsonValue{{"state", state.toStdString()}, {"minutes", minutes}});
    }
    // The bar fills its whole width whatever the sum is. With 40, 15 and 5 minutes on 300 pixels
    // the shares are 200, 75 and 25 wide; an hour with 20 minutes in one state alone fills all
    // 300.
    auto *bar = new TimelineBar(segments, 12, row);
    // These segments have no "from" and "to", so the tooltip has to give the length instead of
    // clock times.
    bar->setMinuteTips(true);
    layout->addWidget(bar, 1, Qt::AlignVCenter);
    QLabel *active = new TextLabel(QString::number(Json::i(hour, "active")) + QLatin1Char('m'),
                                 Text::style(ThemeX::t().bodySmall).noWrap().aligned(Qt::AlignRight | Qt::AlignVCenter), row);
    active->setObjectName(QStringLiteral("qv_activity_hour_active"));
    active->setFixedWidth(44);
    layout->addWidget(active);
    return row;
}

QWidget *everyoneBody(AppContext &ctx, QWidget *screen, const JsonValue &reply, const QString &date)
{
    auto *list = new PageList(nullptr, 1200, 28);
    list->setObjectName(QStringLiteral("qv_activity_list"));
    const JsonValue enabled = reply.is_object() ? reply.value("enabled", JsonValue()) : JsonValue();
    // Only an explicit false brings up the notice. A missing value, or one that is not a boolean,
    // leaves the list without it, and get<bool>() is never reached for such a value.
    if (enabled.is_boolean() && !enabled.get<bool>()) {
        QLabel *off = new TextLabel(QStringLiteral("Activity tracking is turned off in Company rules."),
                                  Text::style(ThemeX::t().bodySmall).warn().named(QStringLiteral("qv_activity_off")));
        list->addWidget(off);
        list->addSpacing(12);
    }
    // The tiles count what people are doing at this moment, which says nothing about an earlier
    // day, so only today's list has them.
    if (date == Activity::today()) {
        const JsonValue &summary = Json::obj(reply, "summary");
        auto *tiles = new TileGrid;
        tiles->setObjectName(QStringLiteral("qv_activity_tiles"));
        tiles->addWidget(activityTile(QStringLiteral("Working now"), QString::number(Json::i(summary, "working_now")), "qv_tile_working"));
        tiles->addWidget(activityTile(QStringLiteral("Active now"), QString::number(Json::i(summary, "active_now")), "qv_tile_active"));
        tiles->addWidget(activityTile(QStringLiteral("Idle now"), QString::number(Json::i(summary, "idle_now")), "qv_tile_idle"));
        tiles->addWidget(activityTile(QStringLiteral("PC app off"), QString::number(Json::i(summary, "offline_now")), "qv_tile_off"));
        list->addWidget(tiles);
        list->addSpacing(14);
    }
    list->addWidget(new ActivityLegend);
    list->addSpacing(12);
    const QList<JsonValue> people = Json::list(reply, "people");
    if (people.isEmpty()) {
        list->addWidget(emptyCard(Icons::computer, QStringLiteral("Nobody to show"), {}, QStringLiteral("qv_activity_empty")));
    } else {
        // Thousands in a large company: made as the page comes to them.
        auto *grid = new LazyCardGrid(380, 10, 3);
        grid->setObjectName(QStringLiteral("qv_activity_people"));
        // The cards are made as the page is scrolled, long after this function has returned, so
        // nothing local may be captured by reference. The screen is held through a QPointer, since
        // it can be gone when a card is tapped.
        QPointer<QWidget> owner(screen);
        AppContext *c = &ctx;
        // The list and the date are captured by value. QList shares its data between copies, so
        // holding the people here does not duplicate them.
        grid->setCards(int(people.size()), [c, owner, people, date](int index) -> QWidget * {
            const JsonValue &person = people.at(index);
            auto *card = new AppCard(personRow(person));
            card->setObjectName(QStringLiteral("qv_activity_card"));
            card->setPadding(14);
            // `person` is a reference into the captured list, so the tap handler takes its own
            // copies of the id and the name instead.
            const qint64 id = Json::i(person, "user_id");
            const QString name = Json::s(person, "name");
            card->setOnTap([c, owner, id, name, date] {
                if (!owner)
                    return;
                // Without a navigator around the screen a tap does nothing. The task from push()
                // is started on its own, as nothing here waits for the pushed page to close.
                if (Navigator *nav = Navigator::of(owner))
                    startDetached(dropResult(nav->push(new ActivityDayScreen(*c, id, name, date))),
                                  QStringLiteral("Activity day: "));
            });
            return card;
        });
        list->addWidget(grid);
    }
    list->addSpacing(16);
    list->addWidget(note());
    return list;
}

// The picker goes later: its own click may be what changed the day. The loader goes at once.
void dropOld(QVBoxLayout *column, QWidget *picker, QWidget *loader)
{
    // Either pointer may be null, and deleting a null loader has no effect. Only the picker needs
    // removeWidget(), because it lives on for a while; a deleted widget leaves its layout by
    // itself.
    if (picker) {
        column->removeWidget(picker);
        picker->hide();
        picker->deleteLater();
    }
    delete loader;
}

QWidget *dayBody(const JsonValue &reply)
{
    auto *list = new PageList(nullptr, 1200, 28);
    list->setObjectName(QStringLiteral("qv_activity_day_list"));
    list->addWidget(new ActivityDayView(reply));
    return list;
}

} // namespace

// ---- TimelineBar ----

TimelineBar::TimelineBar(const QList<JsonValue> &segments, int height, QWidget *parent)
    : QWidget(parent), m_height(height)
{
    // Segments without minutes are dropped here, and spans() depends on it: if there is any part
    // at all, the total it divides by is above zero.
    for (const JsonValue &segment : segments) {
        const qint64 minutes = Json::i(segment, "minutes");
        if (minutes > 0)
            m_parts.append({Json::s(segment, "state"), minutes, Json::s(segment, "from"), Json::s(segment, "to")});
    }
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

QSize TimelineBar::sizeHint() const { return QSize(200, m_height); }
// The corner radius is half the height, so at its narrowest the bar is a full circle and never a
// cut-off shape.
QSize TimelineBar::minimumSizeHint() const { return QSize(m_height, m_height); }

// Gives the left and right edge of each part, by index as in m_parts. The edges come from the
// running sum of minutes, so each right edge equals the next left one and the last equals the
// width. Parts of 30, 10 and 20 minutes on 120 pixels give 0 to 60, 60 to 80 and 80 to 120.
// Without parts the list is empty and nothing is divided.
QList<QPair<qreal, qreal>> TimelineBar::spans(qreal width) const
{
    qint64 total = 0;
    for (const Part &part : m_parts)
        total += part.minutes;
    QList<QPair<qreal, qreal>> out;
    qint64 before = 0;
    for (const Part &part : m_parts) {
        const qreal left = width * qreal(before) / qreal(total);
        before += part.minutes;
        out.append({left, width * qreal(before) / qreal(total)});
    }
    return out;
}

// Finds the part under `x` from the same spans that are painted. A part owns its left edge but not
// its right, so with parts from 0 to 60 and 60 to 80, x = 60 belongs to the second. Outside all
// parts the text is empty.
QString TimelineBar::tooltipAt(int x) const
{
    const QList<QPair<qreal, qreal>> edges = spans(width());
    for (qsizetype i = 0; i < edges.size(); ++i) {
        if (x < edges.at(i).first || x >= edges.at(i).second)
            continue;
        const Part &part = m_parts.at(i);
        // Either the length of the part or its clock times, depending on what the segments were
        // made with; hourRow asks for lengths.
        if (m_minuteTips)
            return Activity::stateLabel(part.state) + QLatin1Char(' ') + Fmt::duration(double(part.minutes));
        return Activity::stateLabel(part.state) + QLatin1Char(' ') + Activity::clock(part.from) + QStringLiteral(" to ")
               + Activity::clock(part.to);
    }
    return {};
}

// Qt sends a ToolTip event when the pointer rests on the widget. The text depends on the position,
// so it is looked up here instead of being set once, and an empty text takes down a tip that is
// still showing.
bool TimelineBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = tooltipAt(help->pos().x());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void TimelineBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, 0, width(), m_height);
    QPainterPath shape;
    // The rounded outline of the whole bar. Each share is cut to it below, so only the outer ends
    // come out round while inner borders stay straight.
    shape.addRoundedRect(bar, m_height / 2.0, m_height / 2.0);
    p.setPen(Qt::NoPen);
    // Nothing to show still paints the track, so the bar keeps its place in the row.
    if (m_parts.isEmpty()) {
        p.fillPath(shape, ThemeX::c().fill);
        return;
    }
    // Shares meet on whole pixels, so neighbours leave no blended seam between them.
    const QList<QPair<qreal, qreal>> edges = spans(width());
    for (qsizetype i = 0; i < edges.size(); ++i) {
        // Both edges are rounded, not the widths, so a right edge and the next left one land on
        // the same pixel. Three equal parts on 100 pixels meet at 33 and 67 and come out 33, 34
        // and 33 wide.
        const int left = qRound(edges.at(i).first);
        const int right = qRound(edges.at(i).second);
        // A very short part can round to no width at all and is then not painted.
        if (right <= left)
            continue;
        QPainterPath share;
        share.addRect(QRectF(left, 0, right - left, m_height));
        p.fillPath(shape.intersected(share), activityColor(m_parts.at(i).state));
    }
}

// ---- ActivityLegend ----

ActivityLegend::ActivityLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_activity_legend"));
    auto *flow = new FlowLayout(this, FlowLayout::left, 12, 4);
    // The legend walks the same Activity::states() as hourRow, so a state added there turns up in
    // both. Its swatch takes the outline colour until activityColor knows it.
    for (const QString &state : Activity::states()) {
        auto *item = new QWidget(this);
        item->setObjectName(QStringLiteral("qv_legend_item"));
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new StateSwatch(state, item), 0, Qt::AlignVCenter);
        row->addWidget(new TextLabel(Activity::stateLabel(state), Text::style(ThemeX::t().bodySmall).secondary().noWrap(), item),
                       0, Qt::AlignVCenter);
        flow->addWidget(item);
    }
}

// ---- DayPicker ----

DayPicker::DayPicker(QString date, std::function<void(QString)> onChanged, QWidget *parent)
    : QWidget(parent), m_date(std::move(date)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("qv_day_picker"));
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_previous = Icons::button(Icons::chevronLeft, QStringLiteral("Previous day"), row);
    m_previous->setObjectName(QStringLiteral("qv_day_previous"));
    m_next = Icons::button(Icons::chevronRight, QStringLiteral("Next day"), row);
    m_next->setObjectName(QStringLiteral("qv_day_next"));
    m_day = new QPushButton(row);
    m_day->setObjectName(QStringLiteral("qv_day_choose"));
    m_day->setProperty("kind", QStringLiteral("text"));
    m_day->setCursor(Qt::PointingHandCursor);
    // Sets the text of m_day and enables or disables m_next, so both buttons must exist by now.
    refreshDay();
    layout->addWidget(m_previous);
    layout->addWidget(m_day, 1);
    layout->addWidget(m_next);

    // The picker does not change its own date. It reports the day wanted, and the owner decides;
    // ActivityDayFrame answers by putting a new picker in its place.
    connect(m_previous, &QPushButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(Activity::stepDay(m_date, -1));
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(Activity::stepDay(m_date, 1));
    });
    // choose() is a coroutine that waits for the date dialog, and a click handler cannot wait, so
    // it is started on its own.
    connect(m_day, &QPushButton::clicked, this, [this] { startDetached(choose(), QStringLiteral("Day picker: ")); });

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(8, 4, 8, 4);
    frame->addWidget(new HeaderControl(row, 420, this));
}

// Asks for today's date afresh on each call. A picker left open on "Today" past midnight then
// shows that day by its date, and its next button becomes usable.
void DayPicker::refreshDay()
{
    const QString today = Activity::today();
    m_day->setText(m_date == today ? QStringLiteral("Today") : Fmt::dayMedium(m_date));
    // Both are "yyyy-MM-dd", so the text order is the calendar order.
    m_next->setEnabled(m_date < today);
}

QCoro::Task<> DayPicker::choose()
{
    // The picker can be destroyed while the dialog is open, for example when its page is closed.
    // This watch tells afterwards whether the members may still be touched.
    const auto self = watch(this);
    const QDate today = Fmt::nowIst().date();
    QDate shown = QDate::fromString(m_date, QStringLiteral("yyyy-MM-dd"));
    // A stored date that cannot be read opens the dialog at today.
    if (!shown.isValid())
        shown = today;
    // A day further back than the picker offers opens it at its first day.
    auto pick = pickDate(this, shown, today.addDays(-180), today);
    const std::optional<QDate> chosen = co_await std::move(pick);
    // The test for life comes first, because m_onChanged is a member and must not be read once the
    // picker is gone. No chosen date means that the day stays as it is.
    if (!alive(self) || !chosen || !m_onChanged)
        co_return;
    // Kept as the last step: the callback may lead the owner to replace this picker, so nothing of
    // it is used afterwards.
    m_onChanged(chosen->toString(QStringLiteral("yyyy-MM-dd")));
}

// ---- ActivityDayView ----

ActivityDayView::ActivityDayView(const JsonValue &data, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_activity_day"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const std::optional<QString> checkIn = Json::sOrNull(data, "check_in");
    // Without a check-in there is nothing to measure, so the view is a single card and the
    // constructor ends here, before the tiles, the timeline and the closing note.
    if (!checkIn) {
        auto *body = Box::column(nullptr, 0);
        body->setObjectName(QStringLiteral("qv_activity_empty"));
        Box::columnOf(body)->addWidget(new EmptyState(Icons::computer, QStringLiteral("No check-in this day"),
                                                      QStringLiteral("Activity is only counted while checked in.")));
        layout->addWidget(new AppCard(body));
        return;
    }

    const JsonValue &totals = Json::obj(data, "totals");
    const QList<JsonValue> spells = Json::list(data, "idle_periods");
    auto *tiles = new TileGrid;
    tiles->setObjectName(QStringLiteral("qv_activity_tiles"));
    // A missing percentage is not the same as 0%: it means that there was no tracked time to take
    // a share of, and the caption says so.
    tiles->addWidget(activityTile(QStringLiteral("Active"), Fmt::duration(Json::i(totals, "active_minutes")), "qv_tile_active",
                                  Record::has(totals, "active_percent")
                                      ? QString::number(Json::i(totals, "active_percent")) + QStringLiteral("% of tracked")
                                      : QStringLiteral("Nothing tracked")));
    // The plural follows the count: "1 idle spell", but "0 idle spells" and "2 idle spells".
    tiles->addWidget(activityTile(QStringLiteral("Idle"), Fmt::duration(Json::i(totals, "idle_minutes")), "qv_tile_idle",
                                  QString::number(spells.size()) + QStringLiteral(" idle spell")
                                      + (spells.size() == 1 ? QString() : QStringLiteral("s"))));
    // When the level is missing the tile stays and shows a dash without a unit, so that it is not
    // mistaken for a measured 0%.
    if (Record::has(totals, "input_percent"))
        tiles->addWidget(activityTile(QStringLiteral("Activity level"), QString::number(Json::i(totals, "input_percent")),
                                      "qv_tile_level", QStringLiteral("Seconds with input"), QStringLiteral("%")));
    else
        tiles->addWidget(activityTile(QStringLiteral("Activity level"), QStringLiteral("-"), "qv_tile_level",
                                      QStringLiteral("Seconds with input")));
    tiles->addWidget(activityTile(QStringLiteral("Not tracked"), Fmt::duration(Json::i(totals, "untracked_minutes")), "qv_tile_untracked",
                                  QStringLiteral("PC app not running")));
    layout->addWidget(tiles);
    layout->addSpacing(12);

    // The timeline.
    auto *timeline = Box::column(nullptr,10);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(new TextLabel(QStringLiteral("Timeline"), Text::style(ThemeX::t().titleMedium), timeline), 1);
    if (Pill *pill = nowPill(data, timeline))
        head->addWidget(pill, 0, Qt::AlignVCenter);
    Box::columnOf(timeline)->addLayout(head);
    const std::optional<QString> checkOut = Json::sOrNull(data, "check_out");
    // A day without a check-out has no end yet, so the span runs to "now".
    QLabel *span = new TextLabel(Fmt::time(*checkIn) + QStringLiteral(" to ") + (checkOut ? Fmt::time(*checkOut) : QStringLiteral("now")),
                               Text::caption(), timeline);
    span->setObjectName(QStringLiteral("qv_activity_span"));
    Box::columnOf(timeline)->addWidget(span);
    auto *bar = new TimelineBar(Json::list(data, "segments"), 22, timeline);
    bar->setObjectName(QStringLiteral("qv_activity_bar"));
    Box::columnOf(timeline)->addWidget(bar);
    Box::columnOf(timeline)->addWidget(new ActivityLegend(timeline));
    auto *timelineCard = new AppCard(timeline);
    timelineCard->setObjectName(QStringLiteral("qv_activity_timeline"));
    layout->addWidget(timelineCard);
    layout->addSpacing(12);

    auto *grid = new CardGrid(420, 12, 2);
    grid->setObjectName(QStringLiteral("qv_activity_cards"));
    const QList<JsonValue> hours = Json::list(data, "hours");
    // Without hours the card is left out, and the idle spells have the grid to themselves.
    if (!hours.isEmpty()) {
        auto *body = Box::column(nullptr, 8);
        Box::columnOf(body)->addWidget(new TextLabel(QStringLiteral("Hour by hour"), Text::style(ThemeX::t().titleMedium), body));
        for (const JsonValue &hour : hours)
            Box::columnOf(body)->addWidget(hourRow(hour));
        auto *card = new AppCard(body);
        card->setObjectName(QStringLiteral("qv_activity_hours"));
        grid->addWidget(card);
    }
    auto *idle = Box::column(nullptr, 8);
    Box::columnOf(idle)->addWidget(new TextLabel(QStringLiteral("Idle spells"), Text::style(ThemeX::t().titleMedium), idle));
    // This "idle_minutes" stands at the top of the reply and is the shortest pause that counts as
    // a spell. The field of the same name inside "totals", used for the tile above, is the idle
    // time of the day.
    QLabel *threshold = new TextLabel(Fmt::countText(Json::i(data, "idle_minutes"), u"minute", u"minutes")
                                        + QStringLiteral(" or more without keyboard or mouse use"),
                                    Text::caption(), idle);
    threshold->setObjectName(QStringLiteral("qv_activity_threshold"));
    Box::columnOf(idle)->addWidget(threshold);
    for (const JsonValue &spell : spells)
        Box::columnOf(idle)->addWidget(sideRow(Activity::clock(Json::s(spell, "from")) + QStringLiteral(" to ")
                                                   + Activity::clock(Json::s(spell, "to")),
                                               Fmt::duration(Json::i(spell, "minutes")), "qv_activity_spell"));
    // The "None" line carries the same object name as a real spell, so counting widgets by that
    // name finds one even on a day without spells.
    if (spells.isEmpty()) {
        QLabel *none = new TextLabel(QStringLiteral("None"), Text::style(ThemeX::t().bodyMedium).muted(), idle);
        none->setObjectName(QStringLiteral("qv_activity_spell"));
        Box::columnOf(idle)->addWidget(none);
    }
    const QList<JsonValue> devices = Json::list(data, "devices");
    // The devices share the card with the spells. The divider is drawn only when at least one
    // follows, so it never ends the card.
    if (!devices.isEmpty()) {
        Box::columnOf(idle)->addWidget(CardParts::divider(idle));
        for (const JsonValue &device : devices) {
            // A device that has not reported a time gets a dash instead of an age.
            const std::optional<QString> seen = Json::sOrNull(device, "last_seen_at");
            Box::columnOf(idle)->addWidget(sideRow(Json::s(device, "name"),
                                                   seen ? QStringLiteral("Seen ") + Fmt::ago(*seen) : QStringLiteral("-"),
                                                   "qv_activity_device"));
        }
    }
    auto *idleCard = new AppCard(idle);
    idleCard->setObjectName(QStringLiteral("qv_activity_spells"));
    grid->addWidget(idleCard);
    layout->addWidget(grid);
    layout->addSpacing(16);
    layout->addWidget(note());
}

// ---- The frame both screens share ----

ActivityDayFrame::ActivityDayFrame(AppContext &ctx, const QString &title, QString date, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_date(std::move(date))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_page = new Page(title, this);
    m_page->header()->addBackButton();
    // Picker and loader are looked up when a refresh is asked for, since place() replaces both.
    // The picker is updated first, so a page left open overnight has the right day label while the
    // reload runs.
    m_page->setRefresh([this] {
        if (m_picker)
            m_picker->refreshDay();
        return reloadOf(m_loader);
    });
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_page->setBody(body);
    layout->addWidget(m_page);
}

// Reached from the picker's buttons and its dialog. Choosing the day already shown changes nothing
// and causes no request.
void ActivityDayFrame::setDate(const QString &date)
{
    if (date == m_date)
        return;
    m_date = date;
    place();
}

// Puts in a new picker and loader for m_date. The old pair leaves first, then the picker is added
// before the loader so that it stays on top, and the two are connected once both exist.
void ActivityDayFrame::place()
{
    dropOld(m_column, m_picker, m_loader);
    m_picker = new DayPicker(m_date, [this](QString day) { setDate(day); });
    m_column->addWidget(m_picker);
    m_loader = makeLoader(m_date);
    m_loader->setObjectName(QStringLiteral("qv_activity_loader"));
    // Every change in the loader's state also brings the day label up to date. With the picker as
    // receiver, Qt drops the connection when either of the two is destroyed.
    connect(m_loader, &Loader::stateChanged, m_picker, &DayPicker::refreshDay);
    m_column->addWidget(m_loader, 1);
}

void ActivityDayFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page may have stayed open past midnight.
    if (m_picker)
        m_picker->refreshDay();
}

// ---- ActivityScreen ----

ActivityScreen::ActivityScreen(AppContext &ctx, QWidget *parent)
    : ActivityDayFrame(ctx, QStringLiteral("Desktop activity"), Activity::today(), parent)
{
    setObjectName(QStringLiteral("qv_activity_screen"));
    // Not done in the base constructor: while that runs, a virtual call does not reach this class,
    // so makeLoader() could not be used there.
    place();
}

// The loader may run its request again at any time, so the service and the date are captured by
// value. The body gets `this` as the screen from which a tapped card finds its navigator.
Loader *ActivityScreen::makeLoader(const QString &date)
{
    return new Loader([service = m_ctx.services->activity, date] { return service.everyone(date); },
                      [this, date](const JsonValue &reply, Loader *) { return everyoneBody(m_ctx, this, reply, date); });
}

// ---- ActivityDayScreen ----

ActivityDayScreen::ActivityDayScreen(AppContext &ctx, qint64 userId, QString name, QString date, QWidget *parent)
    : ActivityDayFrame(ctx, name, std::move(date), parent), m_userId(userId), m_name(std::move(name))
{
    // The base class is constructed before the members, so it reads `name` for the title while the
    // text is still whole; only then is it moved into m_name.
    setObjectName(QStringLiteral("qv_activity_day_screen"));
    // makeLoader() copies m_userId into the request, so the id has to be set before this call.
    place();
}

// The body is made from the reply alone, so unlike the list of people its builder captures nothing
// of the screen.
Loader *ActivityDayScreen::makeLoader(const QString &date)
{
    return new Loader([service = m_ctx.services->activity, userId = m_userId, date] { return service.person(userId, date); },
                      [](const JsonValue &reply, Loader *) { return dayBody(reply); });
}
