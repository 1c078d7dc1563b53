/*
 * Turns one target record into a finished card, reading the JSON once during construction and
 * keeping just the highlight flag afterwards. The constructor stacks a row with the period and
 * timing, then either the reach section or the work section, then an audience row for
 * administrators, all inside one body widget that it hands to the card base. The helpers append to
 * the column they are given, so the order of the calls is the order on screen. State-dependent
 * looks, such as the fade and the border, go on last and apply to the card itself.
 */
#include "screens/shared/target_card.h"

#include "core/format.h"
#include "core/json.h"
#include "widgets/figures.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/pills.h"
#include "widgets/stat_pair.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Tenths (or wholes) as text, a trailing ".0" left off.
QString tenths(qint64 t) { return t % 10 == 0 ? QString::number(t / 10) : QString::number(t / 10) + QLatin1Char('.') + QString::number(t % 10); }

// Words the time left and reports through `urgent` whether it needs the warning colour. The flag
// is written on every path, so the caller's old value does not matter. A state other than "active"
// or "upcoming" is worded as ended.
QString timing(const JsonValue &target, bool *urgent)
{
    const QString state = Json::s(target, "state");
    *urgent = false;
    // With days_left at 3 this gives "3 days left"; at 1, 0 or below it gives "Last day" and sets
    // the flag, so the singular "1 days left" cannot appear.
    if (state == QLatin1String("active")) {
        const qint64 left = Json::i(target, "days_left");
        *urgent = left <= 1;
        return left > 1 ? QString::number(left) + QStringLiteral(" days left") : QStringLiteral("Last day");
    }
    if (state == QLatin1String("upcoming"))
        return QStringLiteral("Starts ") + Fmt::dayShort(Json::s(target, "start_date"));
    return QStringLiteral("Ended ") + Fmt::dayShort(Json::s(target, "end_date"));
}

QLabel *glyphLabel(char32_t codePoint, qreal px, Text::Role role, QWidget *parent)
{
    QLabel *label = Icons::label(codePoint, px, parent);
    Text::setRole(label, role);
    return label;
}

// A label over a figure, in an equal half of the row.
QWidget *reachFigure(const QString &label, qint64 value, const char *name, QWidget *parent)
{
    // The figure is shortened by compact(), so 12,450 shows as 12.5K here, while the caption under
    // the bar works from the exact numbers.
    auto *text = new TextLabel(TargetCard::compact(value), Text::style(ThemeX::t().headlineSmall).shrink());
    text->setObjectName(QString::fromLatin1(name));
    return new StatPair(new TextLabel(label, Text::style(ThemeX::t().bodySmall).secondary().elide()), text, StatPair::labelFirst, 2, parent);
}

void addReach(const JsonValue &target, QVBoxLayout *column, QWidget *body)
{
    QWidget *platform = Box::row(body, 8);
    platform->layout()->addWidget(glyphLabel(Icons::publicIcon, 20, Text::Role::secondary, platform));
    auto *name = new TextLabel(Json::s(target, "platform"), Text::style(ThemeX::t().titleMedium).elide(), platform);
    name->setObjectName(QStringLiteral("qv_target_platform"));
    platform->layout()->addWidget(name);
    column->addWidget(platform);
    column->addSpacing(12);

    const qint64 current = Json::i(target, "current_reach");
    const qint64 goal = Json::i(target, "target_reach");
    QWidget *figures = Box::row(body, 10);
    // The cast is unchecked: it needs Box::row to have installed a QHBoxLayout. Both figures get
    // stretch 1 and the arrow 0, so the arrow stays between two equal halves.
    auto *figuresRow = static_cast<QHBoxLayout *>(figures->layout());
    figuresRow->addWidget(reachFigure(QStringLiteral("Current reach"), current, "qv_target_current", figures), 1);
    figuresRow->addWidget(glyphLabel(Icons::arrowForward, 20, Text::Role::muted, figures), 0, Qt::AlignVCenter);
    figuresRow->addWidget(reachFigure(QStringLiteral("Target reach"), goal, "qv_target_goal", figures), 1);
    column->addWidget(figures);
    column->addSpacing(12);

    // A progress value that is not a number counts as 0. The bar takes a fraction while the record
    // holds a percentage, so 62 becomes 0.62.
    const JsonValue progressValue = Json::n(target, "progress");
    const double progress = progressValue.is_number() ? progressValue.get<double>() : 0.0;
    auto *bar = new CapsuleBar(progress / 100.0, 8, Brand::yellow, body);
    bar->setObjectName(QStringLiteral("qv_target_bar"));
    column->addWidget(bar);
    column->addSpacing(8);

    // Whether the goal is met is decided by the two figures, not by progress: 12,400 of 20,000
    // leaves 7,600 to go, and a current reach equal to the goal already reads "Target reached".
    const bool short_ = current < goal;
    QLabel *caption = new TextLabel(short_ ? Fmt::number(progress) + QStringLiteral("% there \u00B7 ")
                                               + Fmt::number(double(goal - current)) + QStringLiteral(" to go")
                                         : QStringLiteral("Target reached"),
                                  Text::style(ThemeX::t().bodySmall)
                                      .color(short_ ? Text::Role::secondary : Text::Role::good)
                                      .named(QStringLiteral("qv_target_caption")),
                                  body);
    column->addWidget(caption);
}

void addWork(const JsonValue &target, QVBoxLayout *column, QWidget *body)
{
    column->addWidget(new TextLabel(Json::s(target, "title"),
                                  Text::style(ThemeX::t().titleMedium).named(QStringLiteral("qv_target_title")), body));
    // The gap is added together with the details, so a target without them leaves no empty space
    // under its title.
    const QString details = Json::s(target, "details");
    if (!details.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(new TextLabel(details,
                                      Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_target_details")),
                                      body));
    }
}

} // namespace

// The steps run from content to decoration, and `onTap` is moved away in the last one, so nothing
// after that may use it.
TargetCard::TargetCard(const JsonValue &target, bool admin, bool highlighted, std::function<void()> onTap, QWidget *parent)
    : AppCard(nullptr, parent), m_highlighted(highlighted)
{
    setObjectName(QStringLiteral("qv_target_card"));
    // A kind other than "reach" is drawn as a work target.
    const bool reach = Json::s(target, "kind") == QLatin1String("reach");
    // An empty std::function converts to false, so the default argument gives a card with no tap
    // handler. The test is kept in a variable because the audience row needs it as well.
    const bool tappable = bool(onTap);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget *top = Box::row(body, 0);
    auto *topRow = static_cast<QHBoxLayout *>(top->layout());
    auto *period = new Pill({Json::s(target, "period_label"), Tone::mute, Icons::dateRange, 200}, top);
    period->setObjectName(QStringLiteral("qv_target_period"));
    topRow->addWidget(period);
    topRow->addSpacing(10);
    bool urgent = false;
    const QString when = timing(target, &urgent);
    topRow->addWidget(new TextLabel(when,
                                  Text::style(ThemeX::t().bodySmall)
                                      .color(urgent ? Text::Role::warn : Text::Role::muted)
                                      .noWrap()
                                      .named(QStringLiteral("qv_target_timing")),
                                  top));
    topRow->addStretch(1);
    column->addWidget(top);
    column->addSpacing(12);

    if (reach)
        addReach(target, column, body);
    else
        addWork(target, column, body);

    // The "Update" or "Edit" word is a plain label, not a button: the tap handler set at the end
    // belongs to the whole card. That handler does not depend on `admin`, so another viewer given
    // an `onTap` gets a tappable card without the word.
    if (admin) {
        column->addSpacing(12);
        QWidget *audience = Box::row(body, 6);
        auto *audienceRow = static_cast<QHBoxLayout *>(audience->layout());
        audienceRow->addWidget(glyphLabel(Icons::group, 16, Text::Role::muted, audience));
        auto *who = new TextLabel(Json::s(target, "audience_label"), Text::style(ThemeX::t().bodySmall).secondary().elide(), audience);
        who->setObjectName(QStringLiteral("qv_target_audience"));
        audienceRow->addWidget(who, 1);
        if (tappable)
            audienceRow->addWidget(new TextLabel(reach ? QStringLiteral("Update") : QStringLiteral("Edit"),
                                               Text::style(ThemeX::t().bodySmall).weight(600).noWrap().named(QStringLiteral("qv_target_edit")),
                                               audience));
        column->addWidget(audience);
    }
    setChild(body);

    // The effect is set on the card, so it fades the border and all the contents together. A
    // widget holds one graphics effect at a time, so setting another would replace and delete this
    // one.
    if (Json::s(target, "state") == QLatin1String("ended")) {
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.7);
        setGraphicsEffect(fade);
    }
    if (highlighted)
        setBorderColor(Brand::yellow);
    if (tappable)
        setOnTap(std::move(onTap));
}

QString TargetCard::compact(qint64 n)
{
    // Whole-number arithmetic throughout, so halves round away from zero on the exact value.
    // Written as quotient plus carry so that the largest numbers do not overflow.
    const auto rounded = [n](qint64 unit) { return n / unit + (n % unit >= unit / 2 ? 1 : 0); };
    // Largest range first, each with its own unit. 2,449,999 is 24 units of 100,000 with 49,999
    // over, below half, so 2.4M. 123,456 gives 123K. 99,960 is 999 units of 100 with 60 over, so
    // 1000 tenths, and the dropped ".0" leaves 100K. Numbers below 10,000, negative ones included,
    // are written out in full.
    if (n >= 1000000)
        return tenths(rounded(100000)) + QLatin1Char('M');
    if (n >= 100000)
        return QString::number(rounded(1000)) + QLatin1Char('K');
    if (n >= 10000)
        return tenths(rounded(100)) + QLatin1Char('K');
    return Fmt::number(double(n));
}
