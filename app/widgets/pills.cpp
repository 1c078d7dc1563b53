/*
 * Builds pill descriptions from status keys and JSON records, then measures and paints them. The
 * builders produce plain PillSpec values. A Pill widget keeps one spec and leaves its size to
 * pillSize and its drawing to paintPill, free functions that need no widget. Size, elision and
 * drawing share the padding constants and pillFont, so a changed inset has to stay consistent
 * across all three. Record fields go through typed readers that treat a missing key and a value of
 * the wrong kind alike, so an incomplete record ends in a default text or no pill.
 */
#include "widgets/pills.h"
#include "widgets/painted_rows.h"

#include "core/day_records.h"
#include "core/format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Content insets and spacing of a pill, logical pixels.
constexpr int kPadLeft = 6;
constexpr int kPadRight = 10;
constexpr int kPadVertical = 3;
constexpr int kPillIconSize = 16;
constexpr int kPillGap = 4;

struct StatusRow {
    const char *key;
    const char *label;
    // Read only for rows with a label; status() asks DayStatus for the tone of the others.
    Tone tone;
    char32_t icon;
};

// Matched top to bottom; the first exact match wins. A row without a label is a day status:
// its label and tone are core's (DayStatus), the same on every page; only the icon is here.
constexpr StatusRow kStatusRows[] = {
    {"checked_in", nullptr, Tone::mute, Icons::working},
    {"working", "Working", Tone::info, Icons::working},
    {"on_break", "On break", Tone::warn, Icons::onBreak},
    {"done", "Checked out", Tone::good, Icons::checkCircle},
    {"not_in", "Not in yet", Tone::mute, Icons::notIn},
    {"present", nullptr, Tone::mute, Icons::checkCircle},
    {"half_day", nullptr, Tone::mute, Icons::halfDay},
    {"short_day", nullptr, Tone::mute, Icons::warning},
    {"off_day", nullptr, Tone::mute, Icons::extraTime},
    {"late", "Late", Tone::warn, Icons::late},
    {"extra", "Extra time", Tone::info, Icons::extraTime},
    {"scheduled", "Scheduled", Tone::info, Icons::scheduled},
    {"sent", "Sent", Tone::good, Icons::send},
    {"absent", nullptr, Tone::mute, Icons::absent},
    {"leave", nullptr, Tone::mute, Icons::leave},
    {"wfh", nullptr, Tone::mute, Icons::home},
    {"approved", "Approved", Tone::good, Icons::checkCircle},
    {"rejected", "Rejected", Tone::bad, Icons::absent},
    {"pending", "Pending", Tone::warn, Icons::pending},
    {"cancelled", "Cancelled", Tone::mute, Icons::cancelled},
};

// The raw value when it is a JSON string; a value of another kind never matches a text.
std::optional<QString> textField(const JsonValue &record, const char *key)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    // The kind is tested before the conversion, so a null or a number under the key gives nothing,
    // like a missing key.
    if (it == record.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The numeric counterpart of textField: a number sent as text, such as "12", counts as missing.
std::optional<double> numberOf(const JsonValue &record, const char *key)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// Kilometres with one decimal, halves away from zero ("1.2", "2.5").
QString kilometres(double metres) { return QString::number(std::round(metres / 100.0) / 10.0, 'f', 1); }

// Whole metres, halves away from zero; + 0.0 turns a rounded -0 into 0.
QString wholeMetres(double metres) { return QString::number(std::round(metres) + 0.0, 'f', 0); }

} // namespace

ToneColors toneColors(Tone tone, const AppColors &c)
{
    switch (tone) {
    case Tone::good:
        return {c.good, c.goodBg};
    case Tone::warn:
        return {c.warn, c.warnBg};
    case Tone::bad:
        return {c.bad, c.badBg};
    case Tone::info:
        return {c.info, c.infoBg};
    // Leaves the switch for the return below it, which also covers a value outside the enum. With
    // no default case, a compiler can still warn about a tone added later.
    case Tone::mute:
        break;
    }
    return {c.mute, c.muteBg};
}

Pill::Pill(const PillSpec &spec, QWidget *parent) : QWidget(parent), m_spec(spec)
{
    // Maximum makes the size hint the widest a layout gives the pill: it may shrink and cut its
    // label but does not stretch. The height stays fixed.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(m_spec.label);
}

void Pill::setSpec(const PillSpec &spec)
{
    // An equal spec costs neither a new layout nor a repaint, so callers can set it on every
    // refresh.
    if (spec == m_spec)
        return;
    m_spec = spec;
    setAccessibleName(m_spec.label);
    // A new label or width limit changes the size hint, so the layout must be told; the repaint
    // below covers a change of tone or icon that leaves the size alone.
    updateGeometry();
    update();
}

namespace {

// 12.5 px, weight 500.
QFont pillFont() { return ThemeX::t().labelMedium.font; }

// The insets, icon and gap take 6 + 16 + 4 + 10 = 36 pixels, so a pill 150 wide leaves 114 for its
// label. Below 36 the room is 0, not negative.
int pillLabelRoom(int width) { return qMax(0, width - kPadLeft - kPillIconSize - kPillGap - kPadRight); }

} // namespace

QFont Pill::labelFont() const { return pillFont(); }

int Pill::labelRoom(int width) const { return pillLabelRoom(width); }

// Elides with the same font and room as paintPill, so the result matches what is on screen; the
// two must change together.
QString Pill::shownText() const
{
    return QFontMetricsF(labelFont()).elidedText(m_spec.label, Qt::ElideRight, labelRoom(width()));
}

// A label 40.2 wide counts as 41 and gives a pill of 36 + 41 = 77, unless maxWidth is smaller. A
// negative maxWidth counts as 0.
QSize pillSize(const PillSpec &spec)
{
    const QFontMetrics fm(pillFont());
    // The label's own fractional width rounded up, so that a pill given its hint never cuts it.
    const int label = int(std::ceil(QFontMetricsF(pillFont()).horizontalAdvance(spec.label)));
    const int content = kPadLeft + kPillIconSize + kPillGap + label + kPadRight;
    // The taller of icon and text line sets the height, so a larger font grows the pill instead of
    // being clipped.
    const int height = kPadVertical * 2 + qMax(kPillIconSize, fm.height());
    return {qMin(content, qMax(spec.maxWidth, 0)), height};
}

QSize Pill::sizeHint() const { return pillSize(m_spec); }

QSize Pill::minimumSizeHint() const
{
    const QFontMetrics fm(labelFont());
    const int least = kPadLeft + kPillIconSize + kPillGap + fm.horizontalAdvance(QStringLiteral("…")) + kPadRight;
    // The least width holds the icon and an ellipsis. It is capped by the hint, because a very
    // short label or a small maxWidth can make the hint the smaller of the two.
    return {qMin(least, sizeHint().width()), sizeHint().height()};
}

void paintPill(QPainter &p, const QRectF &box, const PillSpec &spec)
{
    const ToneColors colors = toneColors(spec.tone);
    // The painter belongs to the caller; saving and restoring keeps the font, pen, brush and
    // antialiasing set here from leaking into what it draws next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A radius past half the height gives fully round ends.
    const qreal radius = qMin<qreal>(99, box.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.background);
    p.drawRoundedRect(box, radius, radius);

    p.setPen(colors.foreground);
    // The icon is a glyph of the icon font drawn as text, so the foreground pen colours it as well
    // as the label. Its box is centred in the height whatever the box's size.
    const QRectF iconBox(box.left() + kPadLeft, box.top() + (box.height() - kPillIconSize) / 2, kPillIconSize,
                         kPillIconSize);
    p.setFont(Icons::font(kPillIconSize));
    p.drawText(iconBox, Qt::AlignCenter, Icons::glyph(spec.icon));

    p.setFont(pillFont());
    const int room = pillLabelRoom(int(box.width()));
    const QRectF textBox(box.left() + kPadLeft + kPillIconSize + kPillGap, box.top(), room, box.height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(pillFont()).elidedText(spec.label, Qt::ElideRight, room));
    p.restore();
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPill(p, rect(), m_spec);
}

PillSpec Pill::status(const QString &key, const std::optional<QString> &label)
{
    // Keys match exactly, case included. `label` replaces the text but not the tone or icon:
    // "late" with "Late by 5 min" is still a warn pill. An empty `label` counts as given and is
    // shown as it is.
    for (const StatusRow &row : kStatusRows) {
        if (key != QLatin1String(row.key))
            continue;
        if (!row.label)
            return {label.value_or(DayStatus::label(key)), DayStatus::tone(key), row.icon, 150};
        return {label.value_or(QString::fromLatin1(row.label)), row.tone, row.icon, 150};
    }
    // An unknown key shows itself as the text, so a status without a row still appears, muted and
    // with the neutral icon.
    return {label.value_or(key), Tone::mute, Icons::neutral, 150};
}

QString distanceText(double metres)
{
    // The unit is chosen before rounding. For 1250 m, 12.5 hundreds round to 13 and print as "1.3
    // km"; 1249 m gives "1.2 km".
    return metres >= 1000 ? kilometres(metres) + QStringLiteral(" km") : wholeMetres(metres) + QStringLiteral(" m");
}

std::optional<QString> placeText(const JsonValue &place, const std::optional<QString> &where)
{
    if (!where)
        return std::nullopt;
    // Any value other than "office", "home" included, takes the "Away" wording below.
    if (*where == QLatin1String("office"))
        return QStringLiteral("At the office");
    QString away = QStringLiteral("location not shared");
    if (const auto distance = numberOf(place, "distance")) {
        away = distanceText(*distance) + QStringLiteral(" away");
    }
    return QStringLiteral("Away from the office · ") + away;
}

std::optional<PillSpec> placePill(const JsonValue &day)
{
    // An absent or non-string field leaves the optional empty, which equals neither text, so it
    // falls through to no pill.
    const auto where = textField(day, "work_location");
    if (where == QLatin1String("office"))
        return PillSpec{QStringLiteral("Office"), Tone::good, Icons::office, 150};
    if (where == QLatin1String("home"))
        return PillSpec{QStringLiteral("Home"), Tone::warn, Icons::home, 150};
    return std::nullopt;
}

std::optional<PillSpec> presencePill(const JsonValue &presence)
{
    if (!presence.is_object())
        return std::nullopt;
    const auto since = textField(presence, "since");
    const auto distance = numberOf(presence, "distance");
    const bool viaNetwork = textField(presence, "via") == QLatin1String("network");

    // At most one suffix is used and the network wins: with both present the text ends in "
    // (computer)", while a distance of 340 alone gives " · 340 m".
    QString suffix;
    if (viaNetwork)
        suffix = QStringLiteral(" (computer)");
    else if (distance)
        suffix = QStringLiteral(" · ") + distanceText(*distance);

    static const QStringList attention = {QStringLiteral("blocked"), QStringLiteral("permission"),
                                          QStringLiteral("off"), QStringLiteral("old_app"),
                                          QStringLiteral("error")};
    // The reason decides the tone of the last pill alone, where neither "office" nor "away"
    // matched; the wording there comes from `reason_label`.
    const auto reason = textField(presence, "reason");
    const bool needsAttention = reason && attention.contains(*reason);

    const auto state = textField(presence, "state");
    if (state == QLatin1String("office")) {
        // The office label builds its own ending and leaves the suffix out, so a distance is not
        // shown for someone at the office.
        QString label = since ? QStringLiteral("At office since ") + Fmt::time(*since)
                              : QStringLiteral("At office");
        if (viaNetwork)
            label += QStringLiteral(" (computer)");
        return PillSpec{label, Tone::good, Icons::office, 260};
    }
    if (state == QLatin1String("away"))
        return PillSpec{QStringLiteral("Out of office") + suffix, Tone::warn, Icons::position, 240};
    // Reached for every other state, a missing one included.
    const QString label = textField(presence, "reason_label").value_or(QStringLiteral("Location off"));
    return PillSpec{label, needsAttention ? Tone::warn : Tone::mute, Icons::position, 240};
}
