/*
 * Builds text looks and shows them in a label with four ways to fit its space. The Text functions
 * fill a Look, from which TextLabel takes its font, fit and colour. Fit::label leaves measuring
 * and painting to QLabel; elide, shrink and clamp are measured and painted here with m_font, so
 * their size hints, heights and painting have to follow the same rules. The colour is a fixed ink
 * or a role kept in the "textColor" property, which shownColor reads back.
 */
#include "widgets/text.h"

#include "widgets/theme.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>

#include <cmath>

namespace Text {

Look &Look::weight(int cssWeight)
{
    font.setWeight(QFont::Weight(cssWeight));
    return *this;
}

Look style(const TextStyle &textStyle)
{
    Look look;
    look.font = textStyle.font;
    return look;
}

// Converts CSS pixels to points at 96 per inch: 14 px becomes 10.5 pt. Such a font reports
// pixelSize() as -1, which is why shownFont and shownPixelSize handle both units.
Look px(qreal px, int weight)
{
    Look look;
    look.font = ThemeX::t().bodyMedium.font;
    look.font.setPointSizeF(px * 0.75);
    look.font.setWeight(QFont::Weight(weight));
    return look;
}

Look caption() { return style(ThemeX::t().bodySmall).secondary(); }

QString roleName(Role role)
{
    switch (role) {
    case Role::normal: return {};
    case Role::secondary: return QStringLiteral("secondary");
    case Role::muted: return QStringLiteral("muted");
    case Role::good: return QStringLiteral("good");
    case Role::warn: return QStringLiteral("warn");
    case Role::bad: return QStringLiteral("bad");
    case Role::info: return QStringLiteral("info");
    }
    return {};
}

namespace {

void applyRole(QLabel *label, Role role)
{
    const QString name = roleName(role);
    // An invalid QVariant removes the dynamic property, so a normal label carries none.
    label->setProperty("textColor", name.isEmpty() ? QVariant() : QVariant(name));
}

// The theme colour the style sheet gives a role's name, for text drawn by hand.
QColor AppColors::*roleColor(const QString &name)
{
    static const std::array<std::pair<Role, QColor AppColors::*>, 7> colors{{
        {Role::normal, &AppColors::text},
        {Role::secondary, &AppColors::textSecondary},
        {Role::muted, &AppColors::textMuted},
        {Role::good, &AppColors::good},
        {Role::warn, &AppColors::warn},
        {Role::bad, &AppColors::bad},
        {Role::info, &AppColors::info},
    }};
    // A missing property reads as an empty string, which is the name of Role::normal; an unknown
    // name ends at the text colour too.
    for (const auto &[role, color] : colors)
        if (roleName(role) == name)
            return color;
    return &AppColors::text;
}

} // namespace

// Style sheet rules on a property are not matched again when it changes, hence the repolish. The
// constructor sets the property before the label is first polished and does without.
void setRole(QLabel *label, Role role)
{
    applyRole(label, role);
    repolish(label);
}

} // namespace Text

// Whatever can change QLabel's height for a width belongs in this comparison, or heightForWidth
// would return an outdated height.
bool TextLabel::Key::operator==(const Key &o) const
{
    return width == o.width && frame == o.frame && margin == o.margin && indent == o.indent && wraps == o.wraps
        && format == o.format && alignment == o.alignment && pixmap == o.pixmap && margins == o.margins
        && text == o.text && font == o.font;
}

TextLabel::TextLabel(const QString &text, const Text::Look &look, QWidget *parent)
    : QLabel(text, parent), m_fit(look.fit), m_font(look.font), m_ink(look.fixed), m_lines(look.lines),
      m_smallest(look.smallest)
{
    if (!look.objectName.isEmpty())
        setObjectName(look.objectName);
    setFont(look.font);
    setTextFormat(look.rich ? Qt::RichText : Qt::PlainText);
    if (look.align)
        setAlignment(look.align);
    if (look.selects)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    switch (m_fit) {
    case Text::Fit::label:
        setWordWrap(look.wraps);
        // HexArgb keeps the alpha, which a dimmed ink needs. Only this fit takes its ink from a
        // style sheet; the others paint with shownColor.
        if (m_ink.isValid())
            setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_ink.name(QColor::HexArgb)));
        break;
    case Text::Fit::elide:
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        break;
    case Text::Fit::shrink:
        // Ignored lets the layout give less width than the text needs, which is what makes the
        // font shrink.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        break;
    case Text::Fit::clamp: {
        // Wrapping as QLabel sees it keeps the policy's height-for-width through new texts.
        setWordWrap(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        break;
    }
    }
    if (!m_ink.isValid())
        Text::applyRole(this, look.role);
}

// Scales only the shrink fit, by the ratio of the width available to the text's full width. Empty
// text measures 0 and returns early, before the division.
QFont TextLabel::shownFont() const
{
    if (m_fit != Text::Fit::shrink)
        return m_font;
    QFont font = m_font;
    const qreal full = QFontMetricsF(font).horizontalAdvance(text());
    if (full <= width() || full <= 0)
        return font;
    // Text 200 wide in a label 150 wide gives 0.75, so 20 px becomes 15. With m_smallest at 0.8 it
    // stops at 16 px and the text stays wider than the label.
    const qreal scale = qMax(m_smallest, width() / full);
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(std::floor(font.pixelSize() * scale))));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

qreal TextLabel::shownPixelSize() const
{
    const QFont font = shownFont();
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() / 0.75;
}

QColor TextLabel::shownColor() const
{
    if (m_ink.isValid())
        return m_ink;
    return ThemeX::c().*Text::roleColor(property("textColor").toString());
}

QString TextLabel::shownText() const
{
    switch (m_fit) {
    case Text::Fit::elide: return QFontMetrics(m_font).elidedText(text(), Qt::ElideRight, contentsRect().width());
    case Text::Fit::clamp: return linesFor(width()).join(QLatin1Char('\n'));
    case Text::Fit::label:
    case Text::Fit::shrink: break;
    }
    return text();
}

// Clamp can give several lines; the other fits give one, or none for empty text.
QStringList TextLabel::linesFor(int width) const
{
    if (m_fit == Text::Fit::clamp)
        return clampedLines(text(), m_font, width, m_lines);
    QStringList out;
    if (!text().isEmpty())
        out << (m_fit == Text::Fit::elide ? QFontMetrics(m_font).elidedText(text(), Qt::ElideRight, width) : text());
    return out;
}

QStringList TextLabel::clampedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList out;
    if (text.isEmpty() || width <= 0)
        return out;
    QString all = text;
    // QTextLayout breaks lines at a line separator, not at '\n'. One character replaces one, so
    // the spans found below are valid positions in `all`.
    all.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(all, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line needs its width before the next is created, because the next starts where this
        // one ends.
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const QFontMetrics fm(font);
    for (int i = 0; i < spans.size() && i < maxLines; ++i) {
        const bool cut = i == maxLines - 1 && spans.size() > maxLines;
        QString line = cut ? all.mid(spans[i].first) : all.mid(spans[i].first, spans[i].second);
        line.replace(QChar::LineSeparator, QLatin1Char(' '));
        // The rest of the text on one line, so the ellipsis closes the shown part.
        if (cut)
            line = fm.elidedText(line + QChar(0x2026), Qt::ElideRight, width);
        // Drops the space left at a wrap, which would shift centred or right-aligned lines.
        out << line.trimmed();
    }
    return out;
}

// The last line counts without leading: 3 lines with a spacing of 18 and a height of 17 take 2 *
// 18 + 17 = 53. paintLines steps by the same spacing, so the two must change together.
int TextLabel::linesHeight(const QStringList &lines, const QFont &font)
{
    const QFontMetrics fm(font);
    return lines.isEmpty() ? 0 : int(lines.size() - 1) * fm.lineSpacing() + fm.height();
}

void TextLabel::paintLines(QPainter &painter, const QRect &box, const QStringList &lines, const QFont &font,
                           const QColor &color, Qt::Alignment across)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetrics fm(font);
    int y = box.top();
    for (const QString &line : lines) {
        painter.drawText(QRect(box.left(), y, box.width(), fm.height()), across | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

QSize TextLabel::sizeHint() const
{
    switch (m_fit) {
    case Text::Fit::label: break;
    case Text::Fit::elide: {
        const QFontMetrics fm(m_font);
        const QMargins m = contentsMargins();
        // The spare pixel keeps the text from being elided at its own hint. The margins count
        // because this fit paints inside contentsRect().
        return {fm.horizontalAdvance(text()) + 1 + m.left() + m.right(), fm.height() + m.top() + m.bottom()};
    }
    case Text::Fit::shrink: {
        const QFontMetricsF fm(m_font);
        return {int(std::ceil(fm.horizontalAdvance(text()))), int(std::ceil(fm.height()))};
    }
    case Text::Fit::clamp:
        // Prefers one line up to 400 wide and wraps beyond that: text 120 wide asks for 121, text
        // 900 wide for 400. Layouts get the height for the real width from heightForWidth.
        return {std::min(QFontMetrics(m_font).horizontalAdvance(text()) + 1, 400), heightForWidth(400)};
    }
    return QLabel::sizeHint();
}

// A minimum width of 0 lets a layout squeeze these fits below their text, which they then cut or
// shrink.
QSize TextLabel::minimumSizeHint() const
{
    switch (m_fit) {
    case Text::Fit::label: break;
    case Text::Fit::elide:
    case Text::Fit::clamp: return {0, QFontMetrics(m_font).height()};
    case Text::Fit::shrink: return {0, sizeHint().height()};
    }
    return QLabel::minimumSizeHint();
}

bool TextLabel::hasHeightForWidth() const
{
    switch (m_fit) {
    case Text::Fit::label: break;
    case Text::Fit::elide:
    case Text::Fit::shrink: return false;
    case Text::Fit::clamp: return true;
    }
    return QLabel::hasHeightForWidth();
}

int TextLabel::heightForWidth(int width) const
{
    switch (m_fit) {
    case Text::Fit::label: break;
    case Text::Fit::elide:
    case Text::Fit::shrink: return -1;
    case Text::Fit::clamp: return linesHeight(linesFor(width), m_font);
    }
    // QLabel's own measuring is remembered for the last few different keys, as layouts ask for the
    // same widths repeatedly.
    const Key key{width, text(), font(), contentsMargins(), frameWidth(), margin(), indent(), alignment(),
                  wordWrap(), textFormat(), pixmap().cacheKey()};
    for (const Entry &e : m_heights)
        if (e.height >= 0 && e.key == key)
            return e.height;
    const int height = QLabel::heightForWidth(width);
    // Overwrites the oldest entry, as the position wraps round after the last. A negative result
    // is stored but never matched, so it is measured again.
    m_heights[m_nextHeight] = {key, height};
    m_nextHeight = (m_nextHeight + 1) % m_heights.size();
    return height;
}

void TextLabel::paintEvent(QPaintEvent *event)
{
    if (m_fit == Text::Fit::label) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QFont font = shownFont();
    p.setFont(font);
    p.setPen(shownColor());
    // Only the horizontal part of the alignment is used; elide and shrink centre their line
    // vertically, clamp starts at the top.
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
    if (m_fit == Text::Fit::shrink) {
        p.setRenderHint(QPainter::TextAntialiasing);
        p.drawText(rect(), across | Qt::AlignVCenter, text());
        return;
    }
    if (m_fit == Text::Fit::elide) {
        p.drawText(contentsRect(), across | Qt::AlignVCenter, shownText());
        return;
    }
    // Wraps at the full width, as heightForWidth does, so the lines painted are the lines
    // measured.
    paintLines(p, rect(), linesFor(width()), font, shownColor(), across);
}
