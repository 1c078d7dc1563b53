/*
 * Shows one day's review of a company's work, with a bar for moving between days. The screen holds
 * the shown day as text in m_date, and setDate is where a step or a picked day changes it: it
 * stores the day, redraws the bar and puts a new loader in the column. When a reply arrives, the
 * loader calls build, which turns that one reply into the tiles, the paired cards and three grids
 * of cards. The grids make their cards later, so what a card needs is copied into the function
 * that makes it. The helpers in the unnamed namespace each turn one record into one piece of the
 * page and keep no state of the screen.
 */
#include "screens/admin/daily_review_screen.h"

#include "core/app_context.h"
#include "core/content_types.h"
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
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/text.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/pickers.h"
#include "widgets/pills.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Days are compared as text in setDate and refreshBar, so a picked day has to be written in the
// one form the rest of the screen uses: 5 March 2024 becomes 2024-03-05. A different pattern would
// make equal days look different.
const QString kReviewDateFormat = QStringLiteral("yyyy-MM-dd");

// The day in the middle of the bar: one line, cut with an ellipsis when the bar is narrow.
class DayButton : public QPushButton {
public:
    explicit DayButton(QWidget *parent) : QPushButton(parent)
    {
        // Ignored makes the layout disregard the width the text asks for, so the button takes what
        // the arrows leave. With a policy that follows the size hint, a long title would widen the
        // bar, and each cut made by fit would change the hint and so the layout again.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setProperty("kind", QStringLiteral("text"));
        setCursor(Qt::PointingHandCursor);
    }
    // Keeps the whole title apart from the visible one. The tooltip and the accessible name get
    // the full text, because what the button shows may be cut.
    void setFullText(const QString &text)
    {
        m_full = text;
        setAccessibleName(text);
        setToolTip(text);
        // A new text does not by itself cause a resize, so the cut has to be made here as well as
        // in resizeEvent.
        fit();
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        fit();
    }

private:
    // Cuts from m_full and never from the text on show, so a title shortened in a narrow bar comes
    // back whole when the bar widens. A button 200 px wide leaves 176 px for the text; below 24 px
    // the difference would be negative, and the max holds it at zero.
    void fit() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width() - 24))); }
    QString m_full;
};

// The head of a person's card; pressing it opens their profile.
class PersonHead : public InkWell {
public:
    // Takes the whole person record: the name is on the person itself, while the times, minutes
    // and place are read from the nested "attendance" object. The record is only read during
    // construction; afterwards the head keeps just the callback.
    PersonHead(const JsonValue &person, std::function<void()> onOpen, QWidget *parent = nullptr) : InkWell(parent)
    {
        setObjectName(QStringLiteral("qv_daily_head"));
        const JsonValue &day = Json::obj(person, "attendance");
        const QString name = Json::s(person, "name");
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // A missing check_out is a case of its own, not an empty time: the line then ends in "now"
        // instead of a clock time. The worked minutes come from the record and are not worked out
        // from the two times.
        const std::optional<QString> out = Json::sOrNull(day, "check_out");
        const QString span = Fmt::time(Json::s(day, "check_in")) + QStringLiteral(" to ")
            + (out ? Fmt::time(*out) : QStringLiteral("now")) + Text::dot + Fmt::duration(double(Json::i(day, "worked_minutes")));
        auto *who = new PersonHeader(name, span, PersonHeader::row(38, 10, 600), this);
        who->nameLine()->setObjectName(QStringLiteral("qv_daily_name"));
        who->line()->setObjectName(QStringLiteral("qv_daily_span"));
        if (const auto place = placePill(day)) {
            auto *pill = new Pill(*place);
            pill->setObjectName(QStringLiteral("qv_daily_place"));
            who->addTrailing(pill);
        }
        row->addWidget(who);
        setAccessibleName(name);
        setOnTap(std::move(onOpen));
    }

protected:
    // Replaces the base class painting rather than adding to it, so the ink is all this widget
    // draws itself. Qt paints the child header afterwards, which keeps the name and times on top
    // of the ink.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(-4, -4, 4, 4), 10, 10);
        paintInk(p, shape, ThemeX::c().text);
    }
};

// Returns null for a summary that is empty or only whitespace, so callers test the result before
// adding it and the column gets no blank line with its spacing. The trim serves the test alone;
// the label receives the text as it was recorded.
QWidget *summaryText(const JsonValue &record, QWidget *parent)
{
    const QString summary = Json::s(record, "summary");
    if (summary.trimmed().isEmpty())
        return nullptr;
    auto *text = new TextLabel(summary, Text::style(ThemeX::t().bodySmall).secondary().clamp(4), parent);
    text->setObjectName(QStringLiteral("qv_daily_summary"));
    return text;
}

// One person's card in the content grid, made when the grid asks for it. The optional parts (type
// counts, promotions, summary) come back null when there is nothing to show and are then left out,
// so cards can differ in height.
AppCard *contentCard(const JsonValue &person, std::function<void()> onOpen)
{
    const JsonValue &day = Json::obj(person, "attendance");
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 10);
    layout->addWidget(new PersonHead(person, std::move(onOpen), body));

    auto *figure = new QHBoxLayout;
    figure->setSpacing(6);
    const qint64 total = Json::i(day, "total_content");
    QLabel *number = new TextLabel(QString::number(total), Text::style(ThemeX::t().headlineSmall).weight(700).noWrap(), body);
    number->setObjectName(QStringLiteral("qv_daily_total"));
    // The number and its unit use different text styles; aligning both on the baseline makes them
    // read as one line. The pill further right has no baseline to share and is centred instead.
    figure->addWidget(number, 0, Qt::AlignBaseline);
    figure->addWidget(new TextLabel(total == 1 ? QStringLiteral("piece") : QStringLiteral("pieces"),
                                  Text::caption().named(QStringLiteral("qv_daily_pieces")), body),
                      0, Qt::AlignBaseline);
    figure->addStretch(1);
    auto *status = new Pill(Pill::status(Json::s(day, "status"), Json::s(day, "status_label")), body);
    status->setObjectName(QStringLiteral("qv_daily_status"));
    figure->addWidget(status, 0, Qt::AlignVCenter);
    layout->addLayout(figure);

    const JsonValue &counts = Json::obj(day, "counts");
    if (QWidget *types = WorkParts::typeCounts(counts, QStringLiteral("qv_daily_types"), body))
        layout->addWidget(types);
    if (QWidget *promo = WorkParts::promoLine(counts, QStringLiteral("qv_daily_promotions"), body))
        layout->addWidget(promo);
    if (QWidget *summary = summaryText(day, body))
        layout->addWidget(summary);
    // Spare height goes below the content. Without the stretch, a card made taller than it needs
    // would spread its parts apart.
    layout->addStretch(1);
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_daily_content_card"));
    card->setProperty("userId", Json::i(person, "user_id"));
    return card;
}

// Unlike the content card, this one shows the summary without a clamp, trimmed and selectable,
// since the report is what the card is for. A blank summary adds no label, and any warning then
// follows the head or the photos directly.
AppCard *reportCard(const JsonValue &person, std::function<void()> onOpen)
{
    const JsonValue &day = Json::obj(person, "attendance");
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 10);
    layout->addWidget(new PersonHead(person, std::move(onOpen), body));
    if (const QString summary = Json::s(day, "summary").trimmed(); !summary.isEmpty())
        layout->addWidget(new TextLabel(summary, Text::style(ThemeX::t().bodyMedium).selectable().named(QStringLiteral("qv_daily_report")), body));
    if (QWidget *photos = WorkParts::photoRow(dayPhotoUrls(day), 72, 10, QStringLiteral("qv_daily_photos"), QStringLiteral("qv_daily_photo"),
                                              QStringLiteral("Report photo "), body))
        layout->addWidget(photos);
    // Asked for once and used twice: the same text decides both the warning line and the coloured
    // border, so the two cannot disagree.
    const QString warning = DailyReview::reportWarning(person);
    if (!warning.isEmpty())
        layout->addWidget(new TextLabel(warning, Text::style(ThemeX::t().bodySmall).warn().named(QStringLiteral("qv_daily_warning")), body));
    layout->addStretch(1);
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_daily_report_card"));
    card->setProperty("userId", Json::i(person, "user_id"));
    if (!warning.isEmpty())
        card->setBorderRole(&AppColors::warn);
    return card;
}

// A session is a flat record: name, minutes, pieces and summary sit directly on it, with no
// "attendance" object in between. The head is a plain PersonHeader, so unlike the person cards
// this one does not open a profile.
AppCard *reviewSessionCard(const JsonValue &session)
{
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 8);
    const QString name = Json::s(session, "employee_name");
    auto *head = new PersonHeader(name, DailyReview::sessionLine(session), PersonHeader::row(36, 10, 600), body);
    head->line()->setObjectName(QStringLiteral("qv_daily_session_line"));
    head->addTrailing(new TextLabel(Fmt::duration(double(Json::i(session, "minutes"))),
                                  Text::style(ThemeX::t().titleSmall).weight(600).noWrap().named(QStringLiteral("qv_daily_session_minutes"))));
    layout->addWidget(head);
    // A session without pieces gets no line at all rather than a zero.
    if (const qint64 pieces = Json::i(session, "total_content"); pieces > 0)
        layout->addWidget(new TextLabel(Fmt::countText(pieces, u"piece", u"pieces"),
                                      Text::caption().named(QStringLiteral("qv_daily_session_pieces")), body));
    if (QWidget *summary = summaryText(session, body))
        layout->addWidget(summary);
    layout->addStretch(1);
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_daily_session_card"));
    return card;
}

// Draws the whole day's counts, not one person's. The subtitle names the leading type when the
// reply has a "top" object, for example "Most: Video (12)" for a name of Video and a total of 12;
// otherwise the general wording stays.
AppCard *dayMixCard(const JsonValue &content)
{
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 12);
    QString subtitle = QStringLiteral("Pieces by type");
    if (const JsonValue *top = Json::mapOrNull(content, "top"))
        subtitle = QStringLiteral("Most: ") + Json::s(*top, "name") + QStringLiteral(" (") + Record::whole(*top, "total") + QLatin1Char(')');
    layout->addWidget(new SectionHeader(QStringLiteral("Content mix"), subtitle, nullptr, body));
    const JsonValue &counts = Json::obj(content, "counts");
    QList<BarItem> bars;
    const QStringList &keys = ContentTypes::keys();
    // Keys and labels are parallel lists: the same index picks the count, the label and the
    // colour, so both must keep the same length and order. Each key gets a bar whatever its count,
    // and a type keeps its colour from day to day because the colour follows its position and not
    // its rank.
    for (qsizetype k = 0; k < keys.size(); ++k)
        bars << BarItem{ContentTypes::labels().at(k), Record::number(counts, keys.at(k).toStdString()), ChartColor::chart(int(k))};
    layout->addWidget(new BarList(bars, body));
    if (QWidget *promo = WorkParts::promoLine(counts, QStringLiteral("qv_daily_promotions"), body))
        layout->addWidget(promo);
    layout->addStretch(1);
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_daily_mix"));
    return card;
}

// One line of the "Not in" card. The status is read from the person, but the reason from the
// nested "attendance" object, so a person without a reason shows just the name and the pill.
QWidget *notInRow(const JsonValue &person)
{
    QWidget *row = Box::row(nullptr, 10);
    row->setObjectName(QStringLiteral("qv_daily_not_in_row"));
    // layout() returns the base QLayout, which has no way to add an item with a stretch or an
    // alignment. The cast is unchecked and depends on Box::row building a horizontal box layout.
    auto *line = static_cast<QHBoxLayout *>(row->layout());
    auto *who = new QVBoxLayout;
    who->setSpacing(1);
    auto *name = new TextLabel(Json::s(person, "name"), Text::style(ThemeX::t().bodyMedium).weight(600).elide(), row);
    name->setObjectName(QStringLiteral("qv_daily_not_in_name"));
    who->addWidget(name);
    if (const QString reason = Json::s(Json::obj(person, "attendance"), "reason"); !reason.isEmpty())
        who->addWidget(new TextLabel(reason, Text::caption().named(QStringLiteral("qv_daily_reason")), row));
    line->addLayout(who, 1);
    const QString status = Json::s(person, "status");
    // Only "not_in" gets its wording here; for any other status no label is passed and the choice
    // is left to Pill::status.
    auto *pill = new Pill(Pill::status(status, status == QLatin1String("not_in") ? std::optional(QStringLiteral("Not in")) : std::nullopt), row);
    pill->setObjectName(QStringLiteral("qv_daily_not_in_status"));
    line->addWidget(pill, 0, Qt::AlignVCenter);
    return row;
}

// Uses the list twice: its size for the line under the heading, and its records for the rows. An
// empty list gets a sentence in place of the rows, so the card does not look unfinished.
AppCard *notInCard(const QList<JsonValue> &people)
{
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 10);
    layout->addWidget(new SectionHeader(QStringLiteral("Not in"), DailyReview::notInLine(people.size()), nullptr, body));
    if (people.isEmpty()) {
        layout->addWidget(new TextLabel(QStringLiteral("Nobody is missing."),
                                      Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_daily_nobody")), body));
    } else {
        // Hundreds on a quiet day of a large company: made as the page comes to them.
        auto *rows = new LazyCardGrid(1, layout->spacing(), 1);
        rows->setObjectName(QStringLiteral("qv_daily_not_in_rows"));
        // The list is captured by value because rows are made after this function has returned,
        // when the caller's list may be gone. QList shares its data between copies, so this costs
        // little even for a long list.
        rows->setCards(int(people.size()), [people](int index) { return notInRow(people.at(index)); });
        layout->addWidget(rows);
    }
    layout->addStretch(1);
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_daily_not_in"));
    return card;
}

} // namespace

// ---- The page ----

DailyReviewScreen::DailyReviewScreen(AppContext &ctx, std::optional<QString> date, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_date(date.value_or(DailyReview::today()))
{
    // Builds the fixed frame once: page, header, day bar and the column that will hold the loader.
    // What depends on the day is filled in at the end and again on each change of day.
    setObjectName(QStringLiteral("qv_daily_screen"));
    QVBoxLayout *layout = Box::columnLayout(this, 0);
    auto *page = new Page(QStringLiteral("Daily review"), this);
    page->setObjectName(QStringLiteral("qv_daily_page"));
    page->header()->addBackButton();
    page->header()->addBell(m_ctx, &NotificationsScreen::make);
    // Pulling to refresh reads m_loader when it runs, not when it is set, so it reloads the loader
    // of the day now on show even after several changes of day.
    page->setRefresh([this] {
        refreshBar();
        return reloadOf(m_loader);
    });

    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_previous = Icons::button(Icons::chevronLeft, QStringLiteral("Previous day"), bar);
    m_previous->setObjectName(QStringLiteral("qv_daily_previous"));
    auto *day = new DayButton(bar);
    day->setObjectName(QStringLiteral("qv_daily_day"));
    m_day = day;
    m_next = Icons::button(Icons::chevronRight, QStringLiteral("Next day"), bar);
    m_next->setObjectName(QStringLiteral("qv_daily_next"));
    row->addWidget(m_previous);
    // The day button is the one item with a stretch, so it gets all the width between the two
    // arrows.
    row->addWidget(m_day, 1);
    row->addWidget(m_next);
    connect(m_previous, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_day, &QPushButton::clicked, this, [this] { startDetached(choose(), QStringLiteral("Daily review: ")); });

    auto *body = new QWidget;
    m_column = Box::columnLayout(body, 0);
    auto *control = new HeaderControl(bar, 460, body);
    control->setObjectName(QStringLiteral("qv_daily_control"));
    control->setContentsMargins(8, 4, 8, 4);
    m_column->addWidget(control);
    page->setBody(body);
    layout->addWidget(page);

    // These come last because they use what was made above: refreshBar needs the day button and
    // the forward arrow, and placeLoader adds to m_column.
    refreshBar();
    placeLoader();
}

// The single way to change the day. Choosing the day already shown does nothing, so it causes no
// new request. m_date has to be stored first, since both calls after it read the day from there.
void DailyReviewScreen::setDate(const QString &date)
{
    if (date == m_date)
        return;
    m_date = date;
    refreshBar();
    placeLoader();
}

void DailyReviewScreen::step(int days)
{
    // An empty result means there is no day to move to, and the screen then stays as it is.
    if (const std::optional<QString> moved = DailyReview::stepped(m_date, days))
        setDate(*moved);
}

void DailyReviewScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page may have stayed open past midnight: "Today" and the forward step follow.
    refreshBar();
}

void DailyReviewScreen::refreshBar()
{
    // m_day is declared as a more general button, as DayButton is known only inside this file. The
    // cast holds as long as the constructor is the only place that sets m_day, and sets it to a
    // DayButton.
    static_cast<DayButton *>(m_day)->setFullText(DailyReview::dayTitle(m_date));
    m_next->setEnabled(m_date != DailyReview::today());
}

void DailyReviewScreen::placeLoader()
{
    // The old day's loader leaves at once, so its reply has nowhere to land; its thousands of
    // cards go a slice at a time.
    retire(m_loader);
    // The service and the day are copied into the request function, so a loader stays bound to the
    // day it was made for: reloading it asks for that same day, and a later change of m_date
    // cannot mix one day's request with another's title.
    const AdminReviewService service = m_ctx.services->adminReview;
    const QString date = m_date;
    m_loader = new Loader([service, date] { return service.daily(date); },
                          [this](const JsonValue &data, Loader *) {
                              // A reply can arrive long after the bar was last drawn, so the title
                              // and the forward arrow are brought up to date together with the
                              // content.
                              refreshBar();
                              return build(data);
                          });
    m_loader->setObjectName(QStringLiteral("qv_daily_loader"));
    // The stretch gives the loader all the height below the day bar.
    m_column->addWidget(m_loader, 1);
}

// Lets the user pick a day and then goes through setDate. Closing the picker without a choice
// leaves the screen unchanged.
QCoro::Task<> DailyReviewScreen::choose()
{
    // Taken before the wait, because the screen can be destroyed while the picker is open. After
    // the wait no member may be touched until alive has confirmed the screen still exists.
    const auto self = watch(this);
    // The current day is the last one offered, and the first is 1 January two years earlier: on
    // 2024-03-05 the range runs from 2022-01-01 to 2024-03-05.
    const QDate now = Fmt::nowIst().date();
    const QDate shown = Fmt::date(m_date).date();
    // A day before the first one offered opens the picker at that first day.
    auto pick = pickDate(this, shown, QDate(now.year() - 2, 1, 1), now);
    const std::optional<QDate> chosen = co_await std::move(pick);
    if (!alive(self) || !chosen)
        co_return;
    setDate(chosen->toString(kReviewDateFormat));
}

void DailyReviewScreen::openPerson(qint64 userId)
{
    // Without a navigator around the screen there is nowhere to push the profile, so the tap has
    // no effect. The result of the pushed screen is dropped; returning from a profile does not
    // reload the review.
    const QPointer<Navigator> nav = Navigator::of(this);
    if (!nav)
        return;
    startDetached(dropResult(nav->push(new EmployeeDetailScreen(m_ctx, userId))), QStringLiteral("Employee: "));
}

// Builds the scrolling content for one reply, from top to bottom. It runs anew for a new reply, so
// nothing built here may be kept in a member and expected to last.
QWidget *DailyReviewScreen::build(const JsonValue &data)
{
    auto *list = new PageList(nullptr, 1200, 28);
    list->setObjectName(QStringLiteral("qv_daily_list"));
    // Sorts the people once; the three lists feed the "Not in" card, the content grid and the
    // report grid.
    const DailyReview::People people = DailyReview::people(data);
    const auto self = watch(this);
    // Makes the tap action for one person. It keeps only the id and a guarded pointer to the
    // screen, so it does not hold on to the record, and a tap that arrives after the screen is
    // gone does nothing.
    const auto opener = [self](const JsonValue &person) {
        const qint64 userId = Json::i(person, "user_id");
        return std::function<void()>([self, userId] {
            if (self)
                self->openPerson(userId);
        });
    };

    // Day marks.
    const QList<JsonValue> items = Json::list(data, "calendar_items");
    // The marks appear when there is something to say about the day. A workday without calendar
    // items shows none, a day with items shows one pill for each item, and a day off without items
    // shows the single "Weekly off" pill.
    const bool workday = Json::s(data, "day_type") == QLatin1String("workday");
    if (!items.isEmpty() || !workday) {
        auto *marks = new QWidget;
        marks->setObjectName(QStringLiteral("qv_daily_marks"));
        auto *flow = new FlowLayout(marks, FlowLayout::left, 8, 6);
        for (const JsonValue &item : items)
            flow->addWidget(new Pill(PillSpec{Json::s(item, "title"), Tone::info, Icons::event, 150}, marks));
        if (items.isEmpty())
            flow->addWidget(new Pill(PillSpec{QStringLiteral("Weekly off"), Tone::mute, Icons::beachAccess, 150}, marks));
        list->addWidget(marks);
        list->addSpacing(12);
    }

    auto *tiles = new TileGrid;
    tiles->setObjectName(QStringLiteral("qv_daily_tiles"));
    for (const DailyReview::Tile &t : DailyReview::tiles(data)) {
        auto *tile = new StatTile(t.label, t.value, std::nullopt, t.caption, t.unit);
        tile->setObjectName(QStringLiteral("qv_daily_tile"));
        tiles->addWidget(tile);
    }
    list->addWidget(tiles);
    list->addSpacing(12);

    auto *pair = new CardGrid(420, 12, 2);
    pair->setObjectName(QStringLiteral("qv_daily_pair"));
    pair->addWidget(dayMixCard(Json::obj(data, "content")));
    pair->addWidget(notInCard(people.notIn));
    list->addWidget(pair);
    list->addSpacing(24);

    list->addWidget(sectionHeading(QStringLiteral("Content by person"),
                                   QString::number(people.content.size()) + QStringLiteral(" made content"),
                                   QStringLiteral("qv_daily_content_head")));
    list->addSpacing(10);
    // A card per person, thousands in a large company: made as the page comes to them.
    auto *contentGrid = new LazyCardGrid(340, 12, 3);
    contentGrid->setObjectName(QStringLiteral("qv_daily_content"));
    // An empty list still gives the grid one card, which says why the section has nothing in it.
    // The report and session grids below do the same.
    if (people.content.isEmpty())
        contentGrid->setCards(1, [](int) -> QWidget * {
            return emptyCard(Icons::article, QStringLiteral("No content this day"), QStringLiteral("Nobody who makes content checked in."),
                             QStringLiteral("qv_daily_content_empty"));
        });
    else
        contentGrid->setCards(int(people.content.size()), [content = people.content, opener](int index) -> QWidget * {
            // Runs later, once for each card the grid asks for, so it works on its own copies of
            // the list and the opener and not on the locals of build.
            return contentCard(content.at(index), opener(content.at(index)));
        });
    list->addWidget(contentGrid);
    list->addSpacing(24);

    const JsonValue &reports = Json::obj(data, "reports");
    const QStringList missing = DailyReview::missingNames(data);
    // The counts come from the reply and the names are added only if some are missing: 3 sent by 5
    // writers reads "3 of 5 sent", followed by the names of those with none yet.
    QString reportLine = Record::whole(reports, "sent") + QStringLiteral(" of ") + Record::whole(reports, "writers") + QStringLiteral(" sent");
    if (!missing.isEmpty())
        reportLine += QStringLiteral(" \u00B7 none yet from ") + missing.join(QStringLiteral(", "));
    list->addWidget(sectionHeading(QStringLiteral("Reports"), reportLine, QStringLiteral("qv_daily_reports_head")));
    list->addSpacing(10);
    auto *reportGrid = new LazyCardGrid(360, 12, 3);
    reportGrid->setObjectName(QStringLiteral("qv_daily_reports"));
    if (people.reports.isEmpty())
        reportGrid->setCards(1, [](int) -> QWidget * {
            return emptyCard(Icons::description, QStringLiteral("No reports this day"),
                             QStringLiteral("Nobody who writes reports checked in."), QStringLiteral("qv_daily_reports_empty"));
        });
    else
        reportGrid->setCards(int(people.reports.size()), [reports = people.reports, opener](int index) -> QWidget * {
            return reportCard(reports.at(index), opener(reports.at(index)));
        });
    list->addWidget(reportGrid);
    list->addSpacing(24);

    const JsonValue &extra = Json::obj(data, "extra");
    const QList<JsonValue> sessions = Json::list(extra, "sessions");
    // The heading's time and pieces are the totals in the reply, not sums over the cards, and they
    // are shown only if there are sessions.
    list->addWidget(sectionHeading(QStringLiteral("Extra time / work from home"),
                                   sessions.isEmpty() ? QStringLiteral("None this day")
                                                      : Fmt::duration(Record::number(extra, "minutes")) + Text::dot
                                           + Fmt::countText(Json::i(extra, "total_content"), u"piece", u"pieces"),
                                   QStringLiteral("qv_daily_extra_head")));
    list->addSpacing(10);
    auto *sessionGrid = new LazyCardGrid(340, 12, 3);
    sessionGrid->setObjectName(QStringLiteral("qv_daily_sessions"));
    if (sessions.isEmpty())
        sessionGrid->setCards(1, [](int) -> QWidget * {
            return emptyCard(Icons::extraTime, QStringLiteral("No extra time this day"), QString(), QStringLiteral("qv_daily_extra_empty"));
        });
    else
        sessionGrid->setCards(int(sessions.size()), [sessions](int index) -> QWidget * { return reviewSessionCard(sessions.at(index)); });
    list->addWidget(sessionGrid);
    return list;
}
