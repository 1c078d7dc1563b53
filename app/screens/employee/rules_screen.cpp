/*
 * Explains the company's working rules to an employee as a grid of cards, with the figures taken
 * from two server answers loaded together. The loader hands both to body as one array, the day's
 * rules first and the performance rules second, and body passes each to the functions that write
 * the cards. Those functions share rulesCard, which makes the frame and returns a CardBody to add
 * rows and notes to. Nothing is calculated about the employee here; the numbers are put into
 * words. A report writer gets the first two cards and not the ones on score and points.
 */
#include "screens/employee/rules_screen.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "core/session.h"
#include "core/record.h"
#include "screens/shared/score_parts.h"
#include "widgets/cards.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/page_header.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A handle to a card's inside: the widget that parents the lines and the column that places them.
// It owns neither, so it can be copied and returned freely. Its methods are const because they
// change the widgets and not the two pointers.
struct CardBody {
    QWidget *widget;
    QVBoxLayout *column;

    void row(const QString &name, const QString &value) const
    {
        auto *kv = new KvRow(name, value, false, widget);
        kv->setObjectName(QStringLiteral("qv_rules_row"));
        column->addWidget(kv);
    }
    // The gap comes before the text, so a note stands apart from the rows or the note above it.
    void note(const QString &text) const
    {
        column->addSpacing(8);
        column->addWidget(new TextLabel(text, Text::style(ThemeX::t().bodySmall).muted().named(QStringLiteral("qv_rules_note")), widget));
    }
};

// Puts the card into the grid before it has any content and returns its inside for the caller to
// fill. Cards therefore stand in the grid in the order of these calls.
CardBody rulesCard(CardGrid *grid, const QString &title)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TextLabel(title, Text::style(ThemeX::t().titleMedium).named(QStringLiteral("qv_rules_title")), body));
    column->addSpacing(8);
    auto *frame = new AppCard(body);
    frame->setObjectName(QStringLiteral("qv_rules_card"));
    frame->setPadding(16);
    grid->addWidget(frame);
    return {body, column};
}

void checkingCard(CardGrid *grid, const JsonValue &today)
{
    // References into the loaded answer and not copies; they are used up before this function
    // returns.
    const JsonValue &window = Json::obj(today, "window");
    const JsonValue &rules = Json::obj(today, "rules");
    const JsonValue &location = Json::obj(today, "location");
    // Used twice: as the end of the check-in window and as the time when a forgotten day closes.
    const QString closes = Fmt::time(Json::s(window, "closes_at"));
    // No value means lateness is not tracked, which changes both the row and the note below. The
    // text is shown as it comes, while the window's times go through Fmt::time.
    const std::optional<QString> lateAfter = Json::sOrNull(rules, "late_after");

    const CardBody c = rulesCard(grid, QStringLiteral("Checking in and out"));
    c.row(QStringLiteral("Check-in window"), Fmt::time(Json::s(window, "opens_at")) + QStringLiteral(" to ") + closes);
    c.row(QStringLiteral("On time if in by"), lateAfter.value_or(QStringLiteral("Not tracked")));
    if (!lateAfter)
        c.note(QStringLiteral("Late check-in is not tracked, so arriving later never counts against you."));
    else
        c.note(QStringLiteral("You can still check in after ") + *lateAfter
               + QStringLiteral(", but the day is marked late. If you are not coming in, give a reason or ask for leave "
                                "from the Today screen. If being late was not your fault, ask your admin to excuse it."));
    // The office note appears when the field is there and is exactly true; a missing field or
    // another value leaves it out, and the radius with it.
    const auto check = location.find("check");
    if (check != location.end() && *check == JsonValue(true))
        c.note(QStringLiteral("Office time only runs at the office: check in from your phone within ")
               + QString::number(Json::i(location, "radius_m"))
               + QStringLiteral(" m of the office. If you leave, office time pauses as a break until you are back and "
                                "resume it. Away from the office, or after checking out, start extra time / work from "
                                "home instead; it counts as extra time, and its work counts like any other."));
    c.note(QStringLiteral("If you forget to check out, the day closes by itself at ") + closes
           + QStringLiteral(". You can send a correction afterwards."));
}

// Turns three limits in minutes into the table of day kinds. With 540 standard, 480 full and 240
// half, a day of 500 minutes reads as a full day without extra time, 300 as a half day and 200 as
// a short one.
void countingCard(CardGrid *grid, const JsonValue &today)
{
    const JsonValue &rules = Json::obj(today, "rules");
    const QString standard = Fmt::duration(Record::number(rules, "standard_minutes"));
    const QString full = Fmt::duration(Record::number(rules, "full_day_minutes"));
    const QString half = Fmt::duration(Record::number(rules, "half_day_minutes"));

    const CardBody c = rulesCard(grid, QStringLiteral("How your day is counted"));
    c.row(QStringLiteral("Expected work"), standard);
    c.row(QStringLiteral("Full day"), full + QStringLiteral(" or more"));
    c.row(QStringLiteral("Half day"), half + QStringLiteral(" to ") + full);
    c.row(QStringLiteral("Short day"), QStringLiteral("Less than ") + half);
    // Measured from the standard day and not from the full-day limit, which is a separate figure.
    c.row(QStringLiteral("Extra time"), QStringLiteral("Anything above ") + standard);
    c.row(QStringLiteral("Sunday or holiday work"), QStringLiteral("All of it is extra time"));
    c.note(QStringLiteral("Breaks are not counted as work. Approved leave and holidays never count against you. You and "
                          "your admin both get a notice for a half day or extra time."));
    c.note(QStringLiteral("Extra time is office time past your standard day, plus every extra time / work from home session."));
}

// Lists the parts of the score in the order scoreParts() gives them, with the weights found under
// the answer's rules.
void scoreRulesCard(CardGrid *grid, const JsonValue &performance)
{
    const JsonValue &weights = Json::obj(Json::obj(performance, "rules"), "weights");

    const CardBody c = rulesCard(grid, QStringLiteral("Performance score"));
    // Goes straight into the column because it stands above the rows and in larger type than a
    // note.
    c.column->addWidget(new TextLabel(QStringLiteral("A score out of 100, made of five parts. There is no fixed target: you "
                                                   "are compared with the team over the same period."),
                                    Text::style(ThemeX::t().bodyMedium).muted().named(QStringLiteral("qv_rules_intro")), c.widget));
    c.column->addSpacing(8);
    for (const ScorePart &part : scoreParts()) {
        const double weight = ScoreParts::weight(weights, part);
        // A part without weight gets no row. Weights are already percentages, so 30 is shown as
        // 30% and nothing is multiplied.
        if (weight > 0)
            c.row(part.label, Fmt::number(weight) + QLatin1Char('%'));
    }
    c.note(QStringLiteral("Equal scores are ranked by points, then by hours worked."));
}

void pointsCard(CardGrid *grid, const JsonValue &performance)
{
    const JsonValue &points = Json::obj(Json::obj(performance, "rules"), "points");
    const CardBody c = rulesCard(grid, QStringLiteral("Points for each piece of content"));
    const QStringList &keys = ContentTypes::keys();
    // Keys and labels are parallel lists: the same index has to mean the same kind of content in
    // both, and there must be a label for each key.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The number is a double, so fractions of a point are possible; the noun is chosen from
        // the same value, as in 1 point and 3 points.
        const double n = Record::number(points, keys.at(i).toStdString());
        c.row(ContentTypes::labels().at(i), Fmt::number(n) + u' ' + Fmt::countNoun(n, u"point", u"points"));
    }
    c.note(QStringLiteral("\"Work done\" adds these points up and compares them with the best on the team."));
}

} // namespace

// Builds the whole content anew from one loaded answer. The loader's builder calls it without
// capturing the screen, so it cannot use the screen's members.
QWidget *RulesScreen::body(const JsonValue &data, bool reportWriter)
{
    // Stands in for a part that is absent. It has to be a named variable declared before the
    // references below, because they may point at it until the cards are built.
    const JsonValue none = JsonValue::object();
    // The size is checked first, as reading a const array past its end is not allowed. With an
    // answer that is no array, both parts become the empty object and the cards are still made.
    const JsonValue &today = data.is_array() && data.size() > 0 ? data[0] : none;
    const JsonValue &performance = data.is_array() && data.size() > 1 ? data[1] : none;

    auto *list = new PageList(nullptr, 1000, 28);
    list->setObjectName(QStringLiteral("qv_rules_list"));
    auto *grid = new CardGrid(380, 12, 2);
    grid->setObjectName(QStringLiteral("qv_rules_grid"));
    checkingCard(grid, today);
    countingCard(grid, today);
    // Both cards left out here read the performance answer, so for a report writer that part goes
    // unused.
    if (!reportWriter) {
        scoreRulesCard(grid, performance);
        pointsCard(grid, performance);
    }
    list->addWidget(grid);
    return list;
}

// Sets up the page and its loader; the cards are not made until the loader has data and calls
// body.
RulesScreen::RulesScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new Page(QStringLiteral("How it works"), this);
    m_page->setObjectName(QStringLiteral("qv_rules_page"));
    m_page->header()->addBackButton();
    QPushButton *refresh = m_page->header()->addRefreshButton();

    // Both answers are awaited, so a failure of either one fails the load and nothing
    // partial is shown.
    const CompanyService company = ctx.services->company;
    // Read once: a later change of the flag rebuilds the whole shell anyway.
    const bool reportWriter = ctx.session->isReportWriter();
    // The closures hold copies of the service and the flag, so neither refers to ctx or to the
    // screen when it runs later.
    m_loader = new Loader([company] { return company.employeeRules(); },
                          [reportWriter](const JsonValue &data, Loader *) { return body(data, reportWriter); });
    m_loader->setObjectName(QStringLiteral("qv_rules_loader"));
    // Connected once the loader exists, with the loader as receiver, so the connection ends with
    // it and needs no null check.
    connect(refresh, &QPushButton::clicked, m_loader, &Loader::refresh);
    m_page->setBody(m_loader);
    column->addWidget(m_page);
}
