/*
 * Provides the building blocks of pages: badges, cards, headers, figures, avatars and menu rows.
 * Some draw themselves with QPainter, while others arrange text labels in layouts. AppCard is the
 * base the others lean on: StatTile extends it, MenuGroup puts its rows in one and emptyCard()
 * wraps a message in one. Card and avatar colours are read from the theme while painting, so a
 * repaint is enough to pick up new ones. Optional parts are hidden instead of removed, and setters
 * show them again.
 */
#include "widgets/cards.h"

#include "core/format.h"
#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A painted text's change moves its size and its picture.
void replaceText(QWidget *widget, QString &held, const QString &text)
{
    // An unchanged text returns early and costs no new layout. Otherwise both calls are needed: a
    // repaint alone would draw the new text in the old size.
    if (text == held)
        return;
    held = text;
    widget->updateGeometry();
    widget->update();
}

} // namespace

// ---------------------------------------------------------------------------------------
// CountBadge

CountBadge::CountBadge(Look look, QWidget *parent) : QWidget(parent), m_look(look)
{
    // paint() fills the whole rectangle it is given, so a layout that stretched the badge would
    // distort it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CountBadge::CountBadge(QWidget *parent) : CountBadge(Look(), parent) {}

void CountBadge::setText(const QString &text) { replaceText(this, m_text, text); }

QFont CountBadge::fontFor(const Look &look)
{
    QFont f(QStringLiteral("Manrope"));
    // Turns pixels into points at 96 dpi, where a pixel is three quarters of a point: 12 px become
    // 9 pt.
    f.setPointSizeF(look.fontPx * 0.75);
    f.setWeight(QFont::Weight(look.weight));
    return f;
}

// Static, like paint(), so that other widgets can draw a badge without creating one. With a text
// 6.4 wide and a padH of 5 the width is 7 + 10 = 17; a minWidth of 20 would raise it to 20.
QSizeF CountBadge::sizeFor(const Look &look, const QString &text)
{
    const QFontMetricsF fm(fontFor(look));
    const qreal h = std::ceil(fm.height()) + 2 * look.padV;
    const qreal w = std::ceil(fm.horizontalAdvance(text)) + 2 * look.padH;
    return {std::max(w, qreal(look.minWidth)), h};
}

QSize CountBadge::sizeHint() const { return sizeFor(m_look, m_text).toSize(); }

void CountBadge::paint(QPainter &painter, const QRectF &rect, const Look &look, const QString &text)
{
    // The painter may belong to another widget's paint event, so its pen, brush and font are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(look.outline.isValid() ? QPen(look.outline, 1) : QPen(Qt::NoPen));
    painter.setBrush(look.fill);
    // A pen 1 wide is centred on its path. Moving the path in by half a pixel keeps the outline
    // inside the rectangle: for a width of 20 it runs from 0.5 to 19.5. Without an outline the
    // fill uses the full area.
    const QRectF box = look.outline.isValid() ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    // Half the shorter side gives a pill for 30 by 16 (radius 8) and a circle for 16 by 16.
    const qreal radius = std::min(box.height(), box.width()) / 2;
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(look.ink);
    painter.setFont(fontFor(look));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void CountBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_look, m_text);
}

// ---------------------------------------------------------------------------------------
// AppCard

AppCard::AppCard(QWidget *child, QWidget *parent) : InkWell(parent), m_layout(new QVBoxLayout(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_layout->setSpacing(0);
    setChild(child);
}

void AppCard::setChild(QWidget *child)
{
    // Without this check, setting the present child again would delete the very widget that is to
    // be shown.
    if (m_child == child)
        return;
    // The card owns its child. Deleting a widget also takes it out of its layout, so the new one
    // does not end up below a leftover item; null just empties the card.
    delete m_child;
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

void AppCard::setPadding(const QMargins &padding) { m_layout->setContentsMargins(padding); }

void AppCard::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void AppCard::setBorderColor(std::optional<QColor> color)
{
    m_border = color;
    update();
}

// A colour set on the card wins. Without one the theme is asked at each call, so the card follows
// a change of theme.
QColor AppCard::shownFill() const { return m_color.value_or(ThemeX::c().surface); }

void AppCard::setBorderRole(QColor AppColors::*role)
{
    // Keeps which theme colour to use, not its value, so the border is looked up afresh at each
    // paint.
    m_borderRole = role;
    update();
}

QColor AppCard::shownBorder() const
{
    // A fixed colour comes first, then the chosen theme role, then the theme's ordinary border.
    if (m_border)
        return *m_border;
    return m_borderRole ? ThemeX::c().*m_borderRole : ThemeX::c().border;
}

void AppCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, kRadius, kRadius);
    // The order matters: the ink goes over the fill, and the border is drawn last so that the ink
    // does not cover it.
    p.fillPath(shape, shownFill());
    paintInk(p, shape, ThemeX::c().text);
    p.setPen(QPen(shownBorder(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

AppCard *emptyCard(char32_t icon, const QString &title, const QString &message, const QString &name)
{
    // Made without a parent: the caller has to put the card into a layout or otherwise own it.
    auto *card = new AppCard(new EmptyState(icon, title, message));
    card->setObjectName(name);
    return card;
}

// ---------------------------------------------------------------------------------------
// SectionHeader

SectionHeader::SectionHeader(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title, Text::style(ThemeX::t().titleMedium), this)),
      m_subtitle(new TextLabel(subtitle, Text::style(ThemeX::t().bodySmall).muted(), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    // A hidden label takes neither height nor spacing in the layout, so a title without a subtitle
    // leaves no gap below it.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The texts take all spare width, which puts the trailing widget at the right end.
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignTop);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
}

PersonHeader::Look PersonHeader::row(qreal avatar, int gap, int nameWeight)
{
    Look look;
    look.avatar = avatar;
    look.gap = gap;
    look.nameStyle = &TextTheme::titleSmall;
    look.nameWeight = nameWeight;
    return look;
}

Text::Look PersonHeader::nameLook(const Look &look)
{
    // nameStyle points to a member of the text theme and is resolved against the theme in use when
    // the label is made. A nameWeight of 0 keeps the weight of that style.
    Text::Look text = Text::style(ThemeX::t().*look.nameStyle).elide().named(QStringLiteral("qv_person_name"));
    if (look.nameWeight > 0)
        text.weight(look.nameWeight);
    return text;
}

PersonHeader::PersonHeader(const QString &name, const QString &line, QWidget *parent)
    : PersonHeader(name, line, Look(), parent)
{
}

PersonHeader::PersonHeader(const QString &name, const QString &line, const Look &look, QWidget *parent)
    : QWidget(parent), m_avatar(new Avatar(name, look.avatar, look.highlighted, this)),
      m_name(new TextLabel(name, nameLook(look), this)),
      m_line(new TextLabel(line, Text::style(ThemeX::t().*look.lineStyle).secondary().elide().named(QStringLiteral("qv_person_line")), this)),
      m_row(new QHBoxLayout(this)), m_texts(new QVBoxLayout)
{
    setObjectName(QStringLiteral("qv_person_header"));
    setAccessibleName(name);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(look.gap);
    m_row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    m_texts->setContentsMargins(0, 0, 0, 0);
    m_texts->setSpacing(look.lineGap);
    // This stretch and the one after the line share the spare height equally, which centres the
    // texts beside the avatar.
    m_texts->addStretch(1);
    m_texts->addWidget(m_name);
    m_line->setVisible(!line.isEmpty());
    m_texts->addWidget(m_line);
    m_texts->addStretch(1);
    m_row->addLayout(m_texts, 1);
}

void PersonHeader::setName(const QString &name)
{
    // The name lives in three places, the initials, the label and the accessible name, and they
    // must change together.
    m_avatar->setName(name);
    m_name->setText(name);
    setAccessibleName(name);
}

void PersonHeader::setLine(const QString &line)
{
    m_line->setText(line);
    m_line->setVisible(!line.isEmpty());
}

void PersonHeader::addTrailing(QWidget *widget, Qt::Alignment alignment)
{
    // Successive widgets line up from left to right after the texts, in the order of the calls.
    widget->setParent(this);
    m_row->addWidget(widget, 0, alignment);
}

// The count includes the stretches. With stretch, name, line and stretch it is 4, so the first
// widget goes to index 3 and the next to 4, below it.
void PersonHeader::addBelow(QWidget *widget, Qt::Alignment alignment)
{
    widget->setParent(this);
    // Before the closing stretch, so the texts stay centred as one block.
    m_texts->insertWidget(m_texts->count() - 1, widget, 0, alignment);
}

SectionHeader *sectionHeading(const QString &title, const QString &subtitle, const QString &name)
{
    auto *header = new SectionHeader(title, subtitle);
    header->setObjectName(name);
    return header;
}

// ---------------------------------------------------------------------------------------
// StatTile

class StatTile::FigureLine : public QWidget {
public:
    // One line with a large figure and a small unit after it. The height is fixed by the figure's
    // font, while the width may shrink and the texts are then elided.
    explicit FigureLine(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

    void set(const QString &value, const QString &unit)
    {
        m_value = value;
        m_unit = unit;
        updateGeometry();
        update();
    }

    static QFont figureFont()
    {
        QFont f(QStringLiteral("Manrope"));
        f.setPointSizeF(25 * 0.75);
        f.setWeight(QFont::Medium);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
        return f;
    }

    static QFont unitFont()
    {
        QFont f(QStringLiteral("Manrope"));
        f.setPointSizeF(13 * 0.75);
        return f;
    }

    // The figure's part and the unit's part as they fit in `width`.
    QPair<QString, QString> shown(int width) const
    {
        const QFontMetrics fig(figureFont());
        // The space before the unit is part of the unit's text, so it is measured and drawn in the
        // smaller font and disappears along with the unit.
        const QString unit = m_unit.isEmpty() ? QString() : QStringLiteral(" ") + m_unit;
        const int figureWidth = fig.horizontalAdvance(m_value);
        // The figure has priority. In a width of 100, a figure of 70 leaves 30 for the unit, while
        // a figure of 120 is elided to 100 and the unit is dropped.
        if (figureWidth > width)
            return {fig.elidedText(m_value, Qt::ElideRight, width), QString()};
        if (unit.isEmpty())
            return {m_value, QString()};
        return {m_value, QFontMetrics(unitFont()).elidedText(unit, Qt::ElideRight, width - figureWidth)};
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fig(figureFont());
        const QString unit = m_unit.isEmpty() ? QString() : QStringLiteral(" ") + m_unit;
        return {fig.horizontalAdvance(m_value) + QFontMetrics(unitFont()).horizontalAdvance(unit) + 1, fig.height()};
    }

    // A minimum width of 0 lets a narrow column squeeze the line, so a long figure is elided
    // instead of widening the tile.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(figureFont()).height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const auto [figure, unit] = shown(width());
        const QFontMetrics fig(figureFont());
        // Both parts are drawn on the baseline of the larger font, so the small unit stands on the
        // same line as the figure.
        const int baseline = fig.ascent();
        p.setFont(figureFont());
        p.setPen(ThemeX::c().text);
        p.drawText(QPoint(0, baseline), figure);
        if (!unit.isEmpty()) {
            p.setFont(unitFont());
            p.setPen(ThemeX::c().textMuted);
            p.drawText(QPoint(fig.horizontalAdvance(figure), baseline), unit);
        }
    }

private:
    QString m_value;
    QString m_unit;
};

// The base class starts without a child because the body is built in here; setChild() at the end
// hands it over, and from then on the card owns it.
StatTile::StatTile(const QString &label, const QString &value, std::optional<char32_t> icon, const QString &caption,
                   const QString &unit, QWidget *parent)
    : AppCard(nullptr, parent)
{
    setPadding(14);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    m_label = new TextLabel(label, Text::style(ThemeX::t().bodySmall).secondary().elide(), body);
    // The label takes the spare width and is elided when short of room, which keeps the icon at
    // the right edge.
    top->addWidget(m_label, 1);
    if (icon) {
        QLabel *glyph = Icons::label(*icon, 20, body);
        Text::setRole(glyph, Text::Role::muted);
        top->addWidget(glyph, 0, Qt::AlignVCenter);
    }
    column->addLayout(top);
    column->addSpacing(6);
    m_figure = new FigureLine(body);
    m_figure->set(value, unit);
    column->addWidget(m_figure);
    column->addSpacing(2);
    m_caption = new TextLabel(caption, Text::style(ThemeX::t().bodySmall).muted().elide(), body);
    m_caption->setVisible(!caption.isEmpty());
    column->addWidget(m_caption);
    // In a grid row the tile may be taller than its content; the content stays at the top.
    column->addStretch(1);
    setChild(body);
}

void StatTile::setValue(const QString &value, const QString &unit) { m_figure->set(value, unit); }

void StatTile::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

// Gives the texts as they fit the present width, so a long figure comes back already elided.
QPair<QString, QString> StatTile::shownFigure() const { return m_figure->shown(m_figure->width()); }

// ---------------------------------------------------------------------------------------
// Avatar

Avatar::Avatar(const QString &name, qreal size, bool highlighted, QWidget *parent)
    : QWidget(parent), m_initials(Fmt::initials(name)), m_size(size), m_highlighted(highlighted)
{
    // The side is rounded to whole pixels, 39.5 to 40, just as sizeHint() does it, so the two
    // agree.
    const int side = int(std::lround(size));
    setFixedSize(side, side);
}

void Avatar::setName(const QString &name)
{
    // Only the initials are kept, not the name. The size does not depend on them, so a repaint is
    // enough.
    m_initials = Fmt::initials(name);
    update();
}

void Avatar::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

QSize Avatar::sizeHint() const
{
    const int side = int(std::lround(m_size));
    return {side, side};
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors &c = ThemeX::c();
    p.setPen(Qt::NoPen);
    // Fill and initials switch together: a highlighted avatar uses the two fixed brand colours
    // whatever the theme, any other takes both from the theme.
    p.setBrush(m_highlighted ? Brand::yellow : c.fill);
    p.drawEllipse(QRectF(rect()));
    QFont f(QStringLiteral("Manrope"));
    f.setPointSizeF(fontPixelSize() * 0.75);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(m_highlighted ? Brand::ink : c.text);
    p.drawText(rect(), Qt::AlignCenter, m_initials);
}

// ---------------------------------------------------------------------------------------
// KvRow

KvRow::KvRow(const QString &name, const QString &value, bool bold, QWidget *parent)
    : QWidget(parent),
      m_name(new TextLabel(name, Text::style(ThemeX::t().bodyMedium).muted().aligned(Qt::AlignLeft | Qt::AlignTop), this)),
      m_value(new TextLabel(value, Text::style(ThemeX::t().bodyMedium).weight(bold ? 700 : 500).aligned(Qt::AlignRight | Qt::AlignTop),
                          this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    // Equal halves whatever the texts' own widths; both wrap inside their half.
    QSizePolicy half(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A newly made policy lacks this flag. The layout needs it to ask the labels how tall their
    // wrapped text is at the given width; at 216 wide, with the 16 between them, that is 100 each.
    half.setHeightForWidth(true);
    for (QLabel *label : {m_name, m_value})
        label->setSizePolicy(half);
    row->addWidget(m_name, 1, Qt::AlignTop);
    row->addWidget(m_value, 1, Qt::AlignTop);
}

void KvRow::setValue(const QString &value) { m_value->setText(value); }

// ---------------------------------------------------------------------------------------
// MenuRow

MenuRow::MenuRow(char32_t icon, const QString &title, QWidget *parent) : InkWell(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(title);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 13, 16, 13);
    // The gaps are separate items instead, because the one after the badge has to change its size.
    m_row->setSpacing(0);

    m_icon = Icons::label(icon, 24, this);
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_row->addSpacing(14);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    m_title = new TextLabel(title, Text::style(ThemeX::t().titleSmall), this);
    m_subtitle = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).muted(), this);
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_row->addLayout(texts, 1);

    m_badge = new CountBadge(this);
    m_badge->hide();
    m_row->addWidget(m_badge, 0, Qt::AlignVCenter);
    // An empty spacer that refresh() finds at the place right after the badge and resizes; nothing
    // may be put between the two.
    m_row->addSpacing(0);

    m_chevron = Icons::label(Icons::chevronRight, 18, this);
    Text::setRole(m_chevron, Text::Role::muted);
    m_row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Must come after every part is made, since it touches the icon, the title, the badge, the
    // spacer and the chevron.
    refresh();
}

void MenuRow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void MenuRow::setTap(std::function<void()> onTap)
{
    // The chevron depends on whether the row can be tapped, so the handler is set before refresh()
    // asks.
    setOnTap(std::move(onTap));
    refresh();
}

void MenuRow::setTrailing(QWidget *trailing)
{
    delete m_trailing;
    m_trailing = trailing;
    // Placed before the chevron, so it follows the badge and its gap. The row owns the widget and
    // deletes it when another replaces it.
    if (trailing)
        m_row->insertWidget(m_row->indexOf(m_chevron), trailing, 0, Qt::AlignVCenter);
    refresh();
}

void MenuRow::setBadge(int badge)
{
    m_badge->setText(QString::number(badge));
    // Zero and negative counts hide the badge, and refresh() then closes the gap behind it.
    m_badge->setVisible(badge >= 1);
    refresh();
}

void MenuRow::setDanger(bool danger)
{
    m_danger = danger;
    refresh();
}

// Works out the colours, the gap and the chevron from the present state, so setters may be called
// in any order.
void MenuRow::refresh()
{
    const Text::Role role = m_danger ? Text::Role::bad : Text::Role::normal;
    Text::setRole(m_icon, role);
    Text::setRole(m_title, role);
    // 6 of space after the count, whatever follows it.
    const int badgeIndex = m_row->indexOf(m_badge);
    // isVisibleTo() asks whether the badge would show once the row does. isVisible() is false
    // until the window is on screen, and a row set up before that would get no gap.
    if (QSpacerItem *gap = m_row->itemAt(badgeIndex + 1)->spacerItem())
        gap->changeSize(m_badge->isVisibleTo(this) ? 6 : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // The chevron marks a row that can be tapped, and gives way to a trailing widget.
    m_chevron->setVisible(!m_trailing && isTappable());
    // Resizing a spacer does not tell the layout; without this call the old gap would stay.
    m_row->invalidate();
}

void MenuRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPainterPath shape;
    // Paints only the ink, so whatever lies behind the row, such as the card of a MenuGroup, shows
    // through.
    shape.addRect(QRectF(rect()));
    paintInk(p, shape, ThemeX::c().text);
}

// ---------------------------------------------------------------------------------------
// MenuGroup

MenuGroup::MenuGroup(const QString &title, const QList<QWidget *> &rows, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Text::Look look = Text::style(ThemeX::t().labelSmall).muted().noWrap();
    look.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    m_title = new TextLabel(title.toUpper(), look, this);
    m_title->setContentsMargins(4, 0, 0, 0);
    column->addWidget(m_title);
    column->addSpacing(8);

    // The card's body and m_column have to exist before the loop below, because addRow() adds to
    // them.
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_card = new AppCard(body, this);
    // The rows bring their own margins; without padding their ink reaches the edges of the card.
    m_card->setPadding(0);
    column->addWidget(m_card);
    for (QWidget *row : rows)
        addRow(row);
}

void MenuGroup::addRow(QWidget *row)
{
    // A divider goes before each row except the first, so three rows get two and none trails at
    // the end. m_rows is counted apart because m_column holds the dividers as well: after two rows
    // it has three items.
    if (m_rows > 0) {
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(kDividerIndent, 0, 0, 0);
        auto *divider = new QFrame(holder);
        divider->setProperty("divider", QStringLiteral("true"));
        divider->setFixedHeight(1);
        line->addWidget(divider);
        m_column->addWidget(holder);
    }
    m_column->addWidget(row);
    ++m_rows;
}
