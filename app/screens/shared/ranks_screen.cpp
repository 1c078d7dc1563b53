/*
 * Shows the score ranking for a chosen period and, for administrators, a chosen department.
 * RanksScreen holds the choice, and placeLoader gives each new one its own Loader, whose reply
 * goes to build. That sets the person's own card beside the board when the reply carries their
 * performance, and shows the board alone when it does not. Tapping a row of the board runs
 * showDetail, which opens detailSheet and from there can lead to a profile through the opener
 * passed to the constructor. The functions in the unnamed namespace turn JSON into widgets and
 * know nothing of the screen's choices.
 */
#include "screens/shared/ranks_screen.h"

#include "core/api_types.h"
#include "core/app_context.h"
#include "core/services/services.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/employee/card_parts.h"
#include "screens/shared/notifications_screen.h"
#include "core/record.h"
#include "screens/shared/score_parts.h"
#include "widgets/cards.h"
#include "widgets/charts.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/picker_field.h"
#include "widgets/responsive.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kBoardWidth = 980;
constexpr int kWideWidth = 1200;
const QColor kCardInk = QColor::fromRgba(0xFF08090B);
const QColor kCardText = QColor::fromRgba(0xFFF5F3EF);

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// A rank change is only a number when it is one: text such as "2" marks a newcomer.
std::optional<double> rankChange(const JsonValue &row)
{
    // A missing key, a null and a text all come out as no value, while 0 comes out as a number.
    // The two must stay apart: changeMark shows "New" for the first and a dash for the second.
    const auto it = row.is_object() ? row.find("rank_change") : row.end();
    if (!row.is_object() || it == row.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// The rank change as a mark: "New", a neutral dash, or an arrow and the places.
QWidget *changeMark(const JsonValue &row, QWidget *parent)
{
    auto *mark = new QWidget(parent);
    mark->setObjectName(QStringLiteral("qv_rank_change"));
    auto *line = new QHBoxLayout(mark);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    // The stretch in front pushes whatever mark follows to the right edge, under the score.
    line->addStretch(1);
    const std::optional<double> change = rankChange(row);
    if (!change) {
        mark->setProperty("trend", QStringLiteral("new"));
        line->addWidget(new TextLabel(QStringLiteral("New"), Text::style(ThemeX::t().labelSmall).info().noWrap(), mark));
        return mark;
    }
    if (*change == 0) {
        mark->setProperty("trend", QStringLiteral("same"));
        QLabel *dash = Icons::label(Icons::remove, 14, mark);
        Text::setRole(dash, Text::Role::muted);
        line->addWidget(dash);
        return mark;
    }
    // A positive change means places gained. The arrow and its colour carry the sign, so the
    // number is shown without it: 3 gives an up arrow and "3", -2 a down arrow and "2".
    const bool up = *change > 0;
    mark->setProperty("trend", up ? QStringLiteral("up") : QStringLiteral("down"));
    QLabel *arrow = Icons::label(up ? Icons::arrowUpward : Icons::arrowDownward, 13, mark);
    Text::setRole(arrow, up ? Text::Role::good : Text::Role::bad);
    line->addWidget(arrow);
    Text::Look look = Text::style(ThemeX::t().labelSmall).weight(700).noWrap().named(QStringLiteral("qv_rank_places"));
    look.color(up ? Text::Role::good : Text::Role::bad);
    line->addWidget(new TextLabel(Fmt::number(std::abs(*change)), look, mark));
    return mark;
}

// One leaderboard row: the rank on its circle (painted, so a theme switch recolours it),
// the avatar, the name and one line, and the score with the rank change.
class RankRow : public InkWell {
public:
    RankRow(const JsonValue &row, bool isMe, std::function<void()> onTap, QWidget *parent = nullptr)
        : InkWell(parent), m_rank(Json::i(row, "rank")), m_isMe(isMe)
    {
        setObjectName(QStringLiteral("qv_rank_row"));
        setProperty("userId", Json::i(row, "user_id"));
        setProperty("isMe", isMe);
        setAccessibleName(Json::s(row, "name"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(14, 10, 16, 10);
        line->setSpacing(12);
        // Keeps room for the circle, which is not a widget: paintEvent draws it at x = 14, the
        // left margin set above. The margin, that x and kCircle have to change together.
        line->addSpacing(kCircle);
        // Someone in "report" mode is described by the days they reported, anyone else by the
        // pieces they made. After the dot comes the first badge, or the tier when there are no
        // badges; a total of 1 reads "1 piece", a total of 3 "3 pieces".
        QString detail = Json::s(row, "work_mode") == QLatin1String("report")
                             ? Fmt::countText(Json::i(row, "days_reported"), u"report", u"reports")
                             : Fmt::number(Record::number(row, "total_content")) + u' '
                                   + Fmt::countNoun(Record::number(row, "total_content"), u"piece", u"pieces");
        const QStringList badges = Json::strings(row, "badges");
        detail += QStringLiteral(" \u00B7 ") + (badges.isEmpty() ? Json::s(row, "tier") : badges.first());
        auto *person = new PersonHeader(Json::s(row, "name"), detail, PersonHeader::row(36), this);
        // Only the visible name gets the suffix; the accessible name set above stays the plain
        // one.
        if (isMe)
            person->nameLine()->setText(Json::s(row, "name") + QStringLiteral(" (you)"));
        person->nameLine()->setObjectName(QStringLiteral("qv_rank_name"));
        person->line()->setObjectName(QStringLiteral("qv_rank_line"));
        line->addWidget(person, 1);

        auto *right = Box::columnLayout(nullptr, 2);
        right->addWidget(new TextLabel(Fmt::number(Record::number(row, "score")),
                                     Text::style(ThemeX::t().titleMedium).weight(800).noWrap().aligned(Qt::AlignRight)
                                         .named(QStringLiteral("qv_rank_score")),
                                     this),
                         0, Qt::AlignRight);
        right->addWidget(changeMark(row, this), 0, Qt::AlignRight);
        line->addLayout(right);
        setOnTap(std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors &c = ThemeX::c();
        QPainterPath shape = cardShape(this);
        // With no shape to follow, the whole row is used; an empty path would leave the tint and
        // the ink nothing to fill.
        if (shape.isEmpty())
            shape.addRect(rect());
        if (m_isMe) {
            // The tint is cut to the same shape the ink gets, so it does not run past the card's
            // outline.
            QPainterPath area;
            area.addRect(rect());
            p.fillPath(area.intersected(shape), withAlpha(Brand::yellow, 0.12));
        }
        CountBadge::Look look;
        // Goes by the rank, not by the position in the list, so people who share rank 1 all get
        // the yellow circle.
        const bool first = m_rank == 1;
        look.fill = first ? Brand::yellow : c.fill;
        look.ink = first ? Brand::ink : c.text;
        look.fontPx = 12;
        // Centred on the row's current height: in a row 56 high the circle starts at (56 - 28) / 2
        // = 14.
        const QRectF circle(14, (height() - kCircle) / 2.0, kCircle, kCircle);
        CountBadge::paint(p, circle, look, QString::number(m_rank));
        paintInk(p, shape, c.text);
    }

private:
    static constexpr int kCircle = 28;
    qint64 m_rank;
    bool m_isMe;
};

// "How the score works": closed at first; its title row opens and closes it.
QWidget *howItWorks(const JsonValue &weights)
{
    auto *card = new AppCard;
    card->setObjectName(QStringLiteral("qv_how_it_works"));
    card->setPadding(0);
    auto *body = new QWidget;
    auto *column = Box::columnLayout(body, 0);
    auto *toggle = new MenuRow(Icons::helpOutline, QStringLiteral("How the score works"), body);
    toggle->setObjectName(QStringLiteral("qv_how_toggle"));
    column->addWidget(toggle);

    auto *details = new QWidget(body);
    details->setObjectName(QStringLiteral("qv_how_details"));
    auto *lines = Box::columnLayout(details, 12);
    lines->setContentsMargins(16, 0, 16, 16);
    lines->addWidget(new TextLabel(QStringLiteral("Your score out of 100 is a mix of five things. There is no fixed target: you "
                                                "are compared with the team for the same period."),
                                 Text::style(ThemeX::t().bodyMedium).secondary(), details));
    // The texts around this list are fixed, but the lines follow the weights that came with the
    // ranking: ScoreParts decides which parts are shown for them.
    for (const ScorePart *part : ScoreParts::shown(weights)) {
        auto *line = new QWidget(details);
        line->setObjectName(QStringLiteral("qv_how_part"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        QLabel *weight = new TextLabel(ScoreParts::weightText(weights, *part),
                                     Text::style(ThemeX::t().titleSmall).weight(800).noWrap().named(QStringLiteral("qv_how_weight")),
                                     line);
        // One width for all the weights, so the labels beside them start at the same x however
        // long the weight's text is.
        weight->setFixedWidth(48);
        row->addWidget(weight, 0, Qt::AlignTop);
        auto *texts = Box::columnLayout(nullptr, 2);
        texts->addWidget(new TextLabel(part->label, Text::style(ThemeX::t().bodyMedium).weight(700).named(QStringLiteral("qv_how_label")), line));
        texts->addWidget(new TextLabel(part->description, Text::style(ThemeX::t().bodySmall).secondary(), line));
        row->addLayout(texts, 1);
        lines->addWidget(line);
    }
    lines->addWidget(new TextLabel(QStringLiteral("Equal scores are ranked by points, then by hours worked."),
                                 Text::style(ThemeX::t().bodySmall).muted(), details));
    // Hidden before the card is ever shown. The first tap therefore finds the details closed, in
    // step with the chevron(false) below.
    details->hide();
    column->addWidget(details);

    // Makes a new icon for each state and hands it to the row, rather than changing the glyph of
    // the one there.
    const auto chevron = [toggle](bool open) {
        QLabel *icon = Icons::label(open ? Icons::expandLess : Icons::expandMore, 22);
        Text::setRole(icon, Text::Role::muted);
        toggle->setTrailing(icon);
    };
    chevron(false);
    toggle->setTap([details, chevron] {
        // isVisible is also false while a parent is hidden. A tap can only come from a card on
        // show, so here it tells the details' own state. The chevron is set from the state after
        // the change.
        details->setVisible(!details->isVisible());
        chevron(details->isVisible());
    });
    card->setChild(body);
    return card;
}

QWidget *paddedEmptyCard(char32_t icon, const QString &title, const QString &message, const QString &name)
{
    AppCard *card = emptyCard(icon, title, message, name);
    card->setPadding(24);
    return card;
}

// The signed-in person's own score: a dark card in both looks.
QWidget *myCard(const JsonValue &me, const JsonValue &performance, const JsonValue &weights)
{
    // Holds the dark card and, when there is a history, the chart under it. It is returned without
    // a parent, for the pane it is added to.
    auto *column = new QWidget;
    auto *outer = Box::columnLayout(column, 16);

    auto *card = new AppCard;
    card->setObjectName(QStringLiteral("qv_my_card"));
    card->setColor(kCardInk);
    // On the dark theme a faint white edge sets the card off from the page; on the light one the
    // border takes the card's own colour and disappears.
    card->setBorderColor(ThemeX::brightness() == Brightness::dark ? withAlpha(Brand::white, 0.12) : kCardInk);
    card->setPadding(20);
    auto *body = new QWidget;
    auto *lines = Box::columnLayout(body, 16);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *left = Box::columnLayout(nullptr, 2);
    left->addWidget(new TextLabel(QStringLiteral("Your score"), Text::style(ThemeX::t().bodyMedium).ink(withAlpha(kCardText, 0.7)), body));
    auto *figure = new QHBoxLayout;
    figure->setSpacing(0);
    figure->addWidget(new TextLabel(Fmt::number(Record::number(me, "score")),
                                  Text::px(52, 800).ink(kCardText).noWrap().named(QStringLiteral("qv_my_score")), body),
                      0, Qt::AlignBottom);
    figure->addWidget(new TextLabel(QStringLiteral(" / 100"), Text::px(14, 500).ink(withAlpha(kCardText, 0.7)).noWrap(), body),
                      0, Qt::AlignBottom);
    figure->addStretch(1);
    left->addLayout(figure);
    left->addWidget(new TextLabel(Json::s(me, "tier"), Text::px(15, 700).ink(Brand::yellow).named(QStringLiteral("qv_my_tier")), body));
    top->addLayout(left, 1);

    auto *right = Box::columnLayout(nullptr, 4);
    CountBadge::Look place;
    place.fontPx = 18;
    place.weight = 800;
    place.padV = 16;
    place.minWidth = 60;
    auto *rank = new CountBadge(place, body);
    rank->setObjectName(QStringLiteral("qv_my_rank"));
    rank->setText(QStringLiteral("#") + Record::whole(me, "rank"));
    right->addWidget(rank, 0, Qt::AlignHCenter);
    right->addWidget(new TextLabel(QStringLiteral("of ") + Record::whole(performance, "team_size"),
                                 Text::px(12, 500).ink(withAlpha(kCardText, 0.7)).noWrap().named(QStringLiteral("qv_my_team")), body),
                     0, Qt::AlignHCenter);
    const std::optional<double> change = rankChange(me);
    // Unlike changeMark in the board, this shows nothing for a newcomer or an unchanged rank: the
    // card has no "New" and no dash.
    if (change && *change != 0) {
        auto *mark = new QWidget(body);
        mark->setObjectName(QStringLiteral("qv_my_change"));
        auto *row = new QHBoxLayout(mark);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        // Taken from the dark palette whatever the theme, because the card behind it is dark in
        // both.
        const QColor ink = *change > 0 ? AppColors::dark().good : AppColors::dark().bad;
        Text::Look arrowLook = Text::px(14).ink(ink).noWrap();
        // The arrow is a glyph of the icon font set as text, so the look's font has to be
        // replaced; the text font would not draw it.
        arrowLook.font = Icons::font(14);
        row->addWidget(new TextLabel(Icons::glyph(*change > 0 ? Icons::arrowUpward : Icons::arrowDownward), arrowLook, mark));
        row->addWidget(new TextLabel(Fmt::number(std::abs(*change)), Text::px(12, 700).ink(ink).noWrap(), mark));
        right->addWidget(mark, 0, Qt::AlignHCenter);
    }
    right->addStretch(1);
    top->addLayout(right);
    lines->addLayout(top);

    // Colours are passed explicitly because the bars lie on the dark card. detailSheet, which has
    // an ordinary ground, builds its ScoreBars without them.
    ScoreBars::Colors colors;
    colors.track = withAlpha(Brand::white, 0.12);
    colors.bar = Brand::yellow;
    colors.text = kCardText;
    lines->addWidget(new ScoreBars(me, weights, colors, body));

    const QStringList badges = Json::strings(me, "badges");
    // Without badges no strip is added at all; an empty one would still take up the column's
    // spacing of 16.
    if (!badges.isEmpty()) {
        auto *chips = new QWidget(body);
        chips->setObjectName(QStringLiteral("qv_my_badges"));
        auto *flow = new FlowLayout(chips, FlowLayout::left, 6, 6);
        for (const QString &badge : badges) {
            CountBadge::Look look;
            look.fill = Qt::transparent;
            look.ink = Brand::yellow;
            look.outline = withAlpha(Brand::yellow, 0.6);
            look.fontPx = 11;
            look.weight = 600;
            look.padH = 10;
            look.padV = 3;
            auto *chip = new CountBadge(look, chips);
            chip->setObjectName(QStringLiteral("qv_my_badge"));
            chip->setText(badge);
            flow->addWidget(chip);
        }
        lines->addWidget(chips);
    }
    card->setChild(body);
    outer->addWidget(card);

    const QList<JsonValue> history = Json::list(performance, "history");
    // No history, no chart: the card then stands alone in the column.
    if (!history.isEmpty()) {
        QStringList months;
        QList<double> scores;
        QList<QStringList> rows;
        // One pass fills the months and scores for the line and the rows for the chart's table, so
        // entry i means the same month in all three. They keep the order in which the service sent
        // them.
        for (const JsonValue &entry : history) {
            months << Json::s(entry, "month");
            scores << Record::number(entry, "score");
            rows << QStringList{Json::s(entry, "month"), Fmt::number(Record::number(entry, "score")), Record::whole(entry, "rank"),
                                Fmt::number(Record::number(entry, "total_content"))};
        }
        auto *chart = new ChartCard(QStringLiteral("Your score over time"), QStringLiteral("Monthly"), new TrendLine(months, scores),
                                    QStringList{QStringLiteral("Month"), QStringLiteral("Score"), QStringLiteral("Rank"),
                                                QStringLiteral("Pieces")},
                                    rows);
        chart->setObjectName(QStringLiteral("qv_my_history"));
        outer->addWidget(chart);
    }
    return column;
}

// Builds the sheet for one row of the board: the head, the score bars, the figures that suit the
// person's work mode, and a profile button when there is an opener. It reads only the row and the
// weights already loaded, so opening it sends no request.
QWidget *detailSheet(const JsonValue &row, const JsonValue &weights, const RanksScreen::ProfileOpener &opener, bool dialog)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("qv_rank_detail"));
    auto *column = Box::columnLayout(content, 10);
    column->setContentsMargins(20, 0, 20, 20);

    const qint64 rank = Json::i(row, "rank");
    PersonHeader::Look look;
    look.avatar = 48;
    look.highlighted = rank == 1;
    look.nameStyle = &TextTheme::titleLarge;
    auto *head = new PersonHeader(Json::s(row, "name"), QStringLiteral("Rank ") + QString::number(rank) + QStringLiteral(" \u00B7 ") + Json::s(row, "tier"),
                                  look, content);
    head->nameLine()->setObjectName(QStringLiteral("qv_detail_name"));
    head->line()->setObjectName(QStringLiteral("qv_detail_rank"));
    // The dialog's close button sits in its top right corner.
    head->setContentsMargins(0, 0, dialog ? 36 : 0, 0);
    head->addTrailing(new TextLabel(Fmt::number(Record::number(row, "score")),
                                    Text::style(ThemeX::t().headlineSmall).weight(800).noWrap().named(QStringLiteral("qv_detail_score"))));
    column->addWidget(head);
    column->addSpacing(6);
    column->addWidget(new ScoreBars(row, weights, content));
    column->addSpacing(4);
    column->addWidget(CardParts::divider(content));

    // Each call adds its line at the end of the column, so the order of the calls below is the
    // order on the sheet. It captures by reference and must not be kept beyond this function.
    const auto kv = [&](const QString &name, const QString &value, bool bold = false) {
        auto *line = new KvRow(name, value, bold, content);
        line->setObjectName(QStringLiteral("qv_detail_row"));
        column->addWidget(line);
    };
    // The same split as in RankRow. For "report" the content counts, the total and the points are
    // left out, and 8 reports in 10 attended days read "8 of 10 days".
    if (Json::s(row, "work_mode") == QLatin1String("report")) {
        kv(QStringLiteral("Reports written"),
           Record::whole(row, "days_reported") + QStringLiteral(" of ") + Fmt::countText(Json::i(row, "days_attended"), u"day", u"days"), true);
    } else {
        const JsonValue &counts = Json::obj(row, "counts");
        const QStringList &keys = ContentTypes::keys();
        // Keys and labels are matched by index alone, so the two lists in ContentTypes have to
        // keep the same order and length.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const std::string key = keys.at(i).toStdString();
            QString value = Fmt::number(Record::number(counts, key));
            // The breakdown in brackets is added only when there is something to break down; at
            // zero the line shows just the number.
            if (key == "promotions" && Record::number(counts, key) > 0)
                value += QStringLiteral(" (") + ContentTypes::promoText(counts, QStringLiteral(", ")) + QLatin1Char(')');
            kv(ContentTypes::labels().at(i), value);
        }
        column->addWidget(CardParts::divider(content));
        kv(QStringLiteral("Total pieces"), Fmt::number(Record::number(row, "total_content")), true);
        kv(QStringLiteral("Points"), Fmt::number(Record::number(row, "points")));
    }
    // Shown only when there were such days, whereas the lines below appear even when their figure
    // is zero.
    if (Json::i(row, "days_off_worked") > 0)
        kv(QStringLiteral("Days off worked"), Record::whole(row, "days_off_worked"));
    kv(QStringLiteral("Hours worked"), Fmt::hours(Record::number(row, "worked_minutes")));
    kv(QStringLiteral("Extra hours"), Fmt::hours(Record::number(row, "overtime_minutes")));
    kv(QStringLiteral("Working days so far"), Record::whole(row, "working_days"));
    kv(QStringLiteral("Present / half / absent"), Record::whole(row, "days_present") + QStringLiteral(" / ") + Record::whole(row, "days_half")
                                                     + QStringLiteral(" / ") + Record::whole(row, "days_absent"));
    kv(QStringLiteral("Days on time"), Record::whole(row, "days_on_time") + QStringLiteral(" of ") + Record::whole(row, "days_attended"));

    // The opener may be empty; the sheet then ends with the figures and has no button that would
    // lead nowhere.
    if (opener) {
        column->addSpacing(6);
        auto *open = new QPushButton(QStringLiteral("Open profile"), content);
        open->setObjectName(QStringLiteral("qv_detail_profile"));
        open->setCursor(Qt::PointingHandCursor);
        open->setMinimumHeight(44);
        const qint64 userId = Json::i(row, "user_id");
        QObject::connect(open, &QPushButton::clicked, open, [open, opener, userId] {
            // Closed first: the profile opens as a page of its own.
            const RanksScreen::ProfileOpener run = opener;
            if (Overlay *overlay = Overlay::of(open))
                overlay->close();
            run(userId);
        });
        column->addWidget(open);
    }
    // Takes up spare height at the bottom, so the lines keep their spacing when the sheet is
    // taller than its content.
    column->addStretch(1);
    auto *sheet = new SheetScroll(content);
    sheet->setObjectName(QStringLiteral("qv_rank_sheet"));
    return sheet;
}

} // namespace

RanksScreen::RanksScreen(AppContext &ctx, ProfileOpener onOpenProfile, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_onOpenProfile(std::move(onOpenProfile))
{
    setObjectName(QStringLiteral("qv_ranks_screen"));
    // Read once and used from here on: it sets the width of the controls, whether departments are
    // asked for, and whether placeLoader requests the person's own performance.
    m_admin = ctx.session->isAdmin();
    auto *layout = Box::columnLayout(this, 0);
    m_page = new Page(QStringLiteral("Ranks"), this);
    m_page->setObjectName(QStringLiteral("qv_ranks_page"));
    // Reads m_loader at the time of the refresh. Capturing the loader itself would tie the refresh
    // to the first one, which placeLoader retires at the next change of period or department.
    m_page->setRefresh([this] { return reloadOf(m_loader); });
    m_page->header()->addBell(ctx, &NotificationsScreen::make);

    auto *body = new QWidget;
    m_column = Box::columnLayout(body, 0);
    auto *controls = new QWidget;
    m_controls = Box::columnLayout(controls, 10);
    const SegTabs<QString>::Options options{{QStringLiteral("week"), QStringLiteral("Week")},
                                            {QStringLiteral("month"), QStringLiteral("Month")},
                                            {QStringLiteral("quarter"), QStringLiteral("Quarter")},
                                            {QStringLiteral("year"), QStringLiteral("Year")}};
    m_tabs = new SegTabs<QString>(options, m_period, [this](QString key) { selectPeriod(key); });
    m_tabs->setObjectName(QStringLiteral("qv_ranks_tabs"));
    m_controls->addWidget(m_tabs);
    // The same widths as the lists made in build, so the tabs line up with the cards below: 980
    // for administrators, who see the board alone, and 1200 where the person's own card stands
    // beside it.
    m_column->addWidget(new ListAlignedRow(controls, m_admin ? kBoardWidth : kWideWidth));
    m_page->setBody(body);
    layout->addWidget(m_page);
    // Comes last because it appends the loader to m_column, which has to exist and already hold
    // the controls for the loader to end up below them.
    placeLoader();
}

void RanksScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Asked on the first show, and only for administrators. The flag is set before the request
    // starts, so showing the screen again neither sends a second one nor repeats one that failed.
    if (m_admin && !m_askedDepartments) {
        m_askedDepartments = true;
        startDetached(loadDepartments(), QStringLiteral("Departments: "));
    }
}

QCoro::Task<> RanksScreen::loadDepartments()
{
    const auto self = watch(this);
    OrgLists &lists = m_ctx.services->org;
    JsonValue org;
    try {
        auto request = lists.lists();
        org = co_await std::move(request);
    } catch (const ApiException &) {
        // Without the names the filter stays hidden; the ranking itself still shows.
        co_return;
    }
    // The screen may have been closed during the request; from here on the code touches its
    // members.
    if (!alive(self))
        co_return;
    const QStringList names = OrgLists::names(org, "departments");
    m_departments = names;
    // No names means nothing to choose from, and a field already there is not added a second time.
    if (names.isEmpty() || m_departmentField)
        co_return;
    // The empty key stands for every department; selectDepartment turns it back into no value. The
    // names serve as both key and text.
    ChoiceField::Options options{{QString(), QStringLiteral("All departments")}};
    for (const QString &name : names)
        options.append({name, name});
    m_departmentField = new ChoiceField(QStringLiteral("Department"), options, m_department.value_or(QString()));
    m_departmentField->setObjectName(QStringLiteral("qv_ranks_department"));
    m_departmentField->setMaximumWidth(340);
    QComboBox *combo = m_departmentField->combo();
    // By default a combo box may grow to fit its longest entry. Here it asks for about 12
    // characters, so a long department name does not widen the controls; the popup cuts such names
    // at the right.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    combo->view()->setTextElideMode(Qt::ElideRight);
    connect(m_departmentField, &ChoiceField::chosen, this, &RanksScreen::selectDepartment);
    m_controls->addWidget(m_departmentField);
}

void RanksScreen::selectPeriod(const QString &period)
{
    // Choosing the current period again keeps the loader and what it shows. m_period is set before
    // the tabs are told, so a call coming back from setSelected would also end here.
    if (period == m_period)
        return;
    m_period = period;
    m_tabs->setSelected(period);
    placeLoader();
}

void RanksScreen::selectDepartment(const QString &key)
{
    // An empty key becomes no department, any other key the department of that name. Both forms
    // are compared as optionals, so picking "All departments" while no department is set reloads
    // nothing.
    const std::optional<QString> department = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    if (department == m_department)
        return;
    m_department = department;
    placeLoader();
}

void RanksScreen::placeLoader()
{
    // A loader of its own for every period and department: the one it replaces leaves at once,
    // so a reply for a choice no longer made has nowhere to land; its thousands of rows are
    // deleted a slice at a time.
    retire(m_loader.data());
    const TargetsService targets = m_ctx.services->targets;
    // Copies, not members: the loader can run its request again on a refresh and has to ask for
    // the choice it was made for. The service is copied for the same reason, which leaves the
    // request independent of the screen.
    const QString period = m_period;
    const std::optional<QString> department = m_department;
    // Administrators have no own performance to show.
    const bool withOwn = !m_admin;
    // Only build needs the screen; the request is made from the captured values alone.
    m_loader = new Loader([targets, period, department, withOwn] { return targets.ranking(period, department, withOwn); },
                          [this](const JsonValue &data, Loader *) { return build(data); });
    m_loader->setObjectName(QStringLiteral("qv_ranks_loader"));
    // The week, month, quarter or year is the one holding the day of the load.
    m_loader->setDayBound(true);
    m_loader->setProperty("period", period);
    m_loader->setProperty("department", department.value_or(QString()));
    // Goes to the end of the column, below the controls, and its stretch of 1 gives it the height
    // they leave.
    m_column->addWidget(m_loader, 1);
}

// The order of the tests matters: a board marked hidden shows no names even if rows came with it,
// and only then do rows or their absence decide. The explanation of the score follows in all three
// cases.
QWidget *RanksScreen::boardPart(const JsonValue &board, const JsonValue &weights)
{
    auto *part = new QWidget;
    auto *column = Box::columnLayout(part, 10);
    const QList<JsonValue> rows = Json::list(board, "rows");
    if (Json::b(board, "hidden")) {
        column->addWidget(paddedEmptyCard(Icons::visibilityOff, QStringLiteral("The leaderboard is turned off"),
                                          QStringLiteral("Your admin has hidden team rankings."), QStringLiteral("qv_ranks_hidden")));
    } else if (!rows.isEmpty()) {
        column->addWidget(new TextLabel(QStringLiteral("Team \u00B7 ") + Json::s(Json::obj(board, "range"), "label"),
                                      Text::style(ThemeX::t().titleMedium).named(QStringLiteral("qv_ranks_heading")), part));
        auto *card = new AppCard;
        card->setObjectName(QStringLiteral("qv_ranks_board"));
        card->setPadding(0);
        // The whole company in a large one: rows made as the page comes to them.
        auto *list = new LazyCardGrid(1, 0, 1);
        const qint64 me = m_ctx.session->userId();
        const auto self = watch(this);
        // Cards are made later, as the page is scrolled, when `board` may be gone. The callback
        // therefore holds its own rows and weights, and a guarded pointer to the screen.
        list->setCards(int(rows.size()), [self, me, rows, weights](int i) -> QWidget * {
            const JsonValue &row = rows.at(i);
            const qint64 id = Json::i(row, "user_id");
            // An id that did not read is nobody's, least of all the signed-in person's.
            const bool isMe = me > 0 && id > 0 && id == me;
            auto *rank = new RankRow(row, isMe, [self, row, weights] {
                if (alive(self))
                    startDetached(self->showDetail(row, weights), QStringLiteral("Score detail: "));
            });
            // The first row goes in bare, since a divider there would double the card's top edge.
            // Each later one is wrapped with its divider above it, so every row can be made on its
            // own, without its neighbours.
            if (i == 0)
                return rank;
            auto *item = new QWidget;
            QVBoxLayout *lines = Box::columnLayout(item, 0);
            lines->addWidget(CardParts::divider(item));
            lines->addWidget(rank);
            return item;
        });
        card->setChild(list);
        column->addWidget(card);
    } else {
        column->addWidget(paddedEmptyCard(Icons::leaderboard, QStringLiteral("No rankings yet"),
                                          QStringLiteral("They appear once the team starts working."), QStringLiteral("qv_ranks_empty")));
    }
    column->addSpacing(6);
    column->addWidget(howItWorks(weights));
    return part;
}

QWidget *RanksScreen::build(const JsonValue &data)
{
    const JsonValue &board = Json::obj(data, "board");
    const JsonValue *performance = Json::mapOrNull(data, "me");
    // A named value, so that both sides of the conditional below are lvalues; with a temporary
    // there it would copy the whole performance.
    const JsonValue none = JsonValue();
    // The reply's "me" is the performance as a whole, with team size and history, and the person's
    // own score row is another "me" inside it. If either is missing there is no card to fill, and
    // the board is shown alone.
    const JsonValue *me = performance ? Json::mapOrNull(*performance, "me") : nullptr;
    // Worked out once and handed to the card, the board and the detail sheets, so they all explain
    // the score by the same weights.
    const JsonValue weights = ScoreParts::weightsOf(board, performance ? *performance : none);

    if (!me) {
        auto *list = new PageList(nullptr, kBoardWidth, 28);
        list->setObjectName(QStringLiteral("qv_ranks_list"));
        list->addWidget(boardPart(board, weights));
        return list;
    }
    auto *list = new PageList(nullptr, kWideWidth, 28);
    list->setObjectName(QStringLiteral("qv_ranks_list"));
    auto *panes = new TwoPane(420, 960, 20);
    panes->setObjectName(QStringLiteral("qv_ranks_panes"));
    panes->addLeft(myCard(*me, *performance, weights));
    panes->addRight(boardPart(board, weights));
    list->addWidget(panes);
    return list;
}

// Row and weights come by value and are copied again into `build`: the sheet may stay open while
// the row that was tapped, or the loader behind it, is replaced.
QCoro::Task<> RanksScreen::showDetail(JsonValue row, JsonValue weights)
{
    const ProfileOpener opener = m_onOpenProfile;
    // Settled before the sheet is built, so that detailSheet knows whether to keep 36 pixels of
    // the head free for the dialog's close button.
    const bool dialog = ResponsiveContext::isLargeScreen(this);
    const ContentBuilder build = [row, weights, opener, dialog]() -> QWidget * {
        return detailSheet(row, weights, opener, dialog);
    };
    SheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    auto sheet = showSheet(this, build, options);
    co_await std::move(sheet);
}
