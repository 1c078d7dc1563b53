/*
 * Draws the choice controls: segmented tabs, and chips in a sideways scrolling row. Both
 * containers work the same way: a click on a child emits activated with its index, and the new
 * selection shows once setSelectedIndex is called. Tabs fade between selections through
 * SelectableButton's level, while chips switch at once. The row also keeps two edge buttons in
 * step with its hidden scroll bar, which holds the scroll position for arrows, wheel and fades
 * alike.
 */
#include "widgets/selectors.h"

#include "widgets/theme.h"
#include "widgets/ink.h"
#include "widgets/selectable_button.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>

namespace {

QFont optionFont(bool selected)
{
    QFont f(QStringLiteral("Manrope"));
    // 13 * 0.75 is 9.75 points, which equals 13 pixels at 96 dots per inch.
    f.setPointSizeF(13 * 0.75);
    f.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    return f;
}

// One segment: its fill fades in and out over 150 ms as it becomes (un)selected.
class Segment : public SelectableButton {
public:
    Segment(const QString &label, QWidget *parent) : SelectableButton(label, 150, parent)
    {
        // Ignored drops the label's width from the layout, so with equal stretch in makeBox the
        // segments come out equally wide whatever their texts.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setSizePolicy(policy);
    }

    void setSelected(bool selected, bool animate)
    {
        // A segment already in the wanted state is skipped only once its fade has ended. During a
        // fade the call goes through, so a request without animation can still make the level jump
        // to its end.
        if (selected == isChecked() && !isFading())
            return;
        moveSelection(selected, animate);
    }

    QSize sizeHint() const override
    {
        // Measured in the heavier, selected font, so the hint stays the same when the selection
        // moves. The 16 added to the height matches the 8 pixel insets above and below the text in
        // paintEvent.
        const QFontMetrics fm(optionFont(true));
        return {fm.horizontalAdvance(text()) + 16, fm.height() + 16};
    }
    // With no least width a segment can shrink with its box; paintEvent then elides the label.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = ThemeX::c();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal shade = level();
        if (shade > 0) {
            QColor fill = c.text;
            // The level scales the fill's own alpha, and the label colour below mixes by the same
            // level, so text and background cross over together. The font weight follows the
            // checked state instead and changes at once.
            fill.setAlphaF(fill.alphaF() * shade);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()), 9, 9);
        }
        const bool selected = isChecked();
        p.setFont(optionFont(selected));
        p.setPen(mixColors(c.textSecondary, c.inverseText, shade));
        const QRect text = rect().adjusted(6, 8, -6, -8);
        p.drawText(text, Qt::AlignCenter, QFontMetrics(p.font()).elidedText(this->text(), Qt::ElideRight, text.width()));
        // The ring has to stand out from the fill, so it changes colour once the fill is more than
        // half in.
        if (hasFocus())
            paintFocusRing(p, QRectF(rect()), 9, shade > 0.5 ? c.inverseText : c.text);
    }
};

// The box behind the segments: surface, 1 px border, radius 12, 3 inside.
class SegBox : public QWidget {
public:
    SegBox() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = ThemeX::c();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.surface);
        // A 1 pixel pen straddles its path; the half pixel inset puts the border on whole pixels
        // and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The layout must hold Segments alone, in label order: SegTabsBase reads them back from it by
// position and casts them without a check.
QWidget *makeBox(const QStringList &labels)
{
    auto *box = new SegBox;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    for (const QString &label : labels)
        row->addWidget(new Segment(label, box), 1);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------------------
// ChoiceChip

ChoiceChip::ChoiceChip(const QString &label, QWidget *parent) : InkWell(parent)
{
    setText(label);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChoiceChip::sizeHint() const
{
    // Both states are measured and painted in the unselected font, so selecting a chip does not
    // move its neighbours. The 28 is the 14 pixel inset on each side, and the 2 leaves room for
    // the border.
    const QFontMetrics fm(optionFont(false));
    return {fm.horizontalAdvance(text()) + 28 + 2, FilterRowBase::kHeight};
}

void ChoiceChip::paintEvent(QPaintEvent *)
{
    const AppColors &c = ThemeX::c();
    const bool selected = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(shape, selected ? c.text : c.surface);
    // The ink goes over the fill but under the outline and text, so a press effect does not cover
    // them.
    paintInk(p, shape, selected ? c.inverseText : c.text);
    p.setPen(QPen(selected ? c.text : c.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.setFont(optionFont(false));
    p.setPen(selected ? c.inverseText : c.textSecondary);
    p.drawText(rect().adjusted(14, 0, -14, 0), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------
// RemovableChip

namespace {
constexpr int kRemoveSide = 26;
constexpr int kChipPadLeft = 14;
constexpr int kChipPadRight = 6;
} // namespace

// A click on the cross calls `onRemove` and does nothing else: the chip stays until its owner
// takes it away. An empty callback is allowed.
RemovableChip::RemovableChip(const QString &label, std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent), m_label(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    auto *remove = new QPushButton(Icons::glyph(Icons::close), this);
    remove->setObjectName(QStringLiteral("qv_chip_remove"));
    remove->setProperty("kind", QStringLiteral("icon"));
    remove->setFixedSize(kRemoveSide, kRemoveSide);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setToolTip(QStringLiteral("Remove ") + label);
    remove->setAccessibleName(QStringLiteral("Remove ") + label);
    connect(remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
    m_remove = remove;
}

QSize RemovableChip::sizeHint() const
{
    const QFontMetrics fm(optionFont(true));
    // The parts besides the label add up to 14 + 6 + 26 + 6 = 52, so a label 60 wide gives a chip
    // of 112. paintEvent reserves the same 52, which lets the label fit uncut at this width.
    return {kChipPadLeft + fm.horizontalAdvance(m_label) + 6 + kRemoveSide + kChipPadRight, FilterRowBase::kHeight};
}

void RemovableChip::resizeEvent(QResizeEvent *)
{
    // The button is in no layout, so each resize puts it back at the right inset, centred in the
    // height.
    m_remove->move(width() - kChipPadRight - kRemoveSide, (height() - kRemoveSide) / 2);
}

void RemovableChip::paintEvent(QPaintEvent *)
{
    const AppColors &c = ThemeX::c();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(shape, c.surface);
    p.setPen(QPen(c.text, 1));
    p.drawPath(shape);
    p.setFont(optionFont(true));
    // The right inset of 6 + 26 + 6 = 38 keeps the text clear of the remove button, with a 6 pixel
    // gap; a narrower chip elides its label.
    const QRect text = rect().adjusted(kChipPadLeft, 0, -(kChipPadRight + kRemoveSide + 6), 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(m_label, Qt::ElideRight, text.width()));
}

// ---------------------------------------------------------------------------------------
// SegTabsBase

SegTabsBase::SegTabsBase(const QStringList &labels, int selected, QWidget *parent)
    : HeaderControl(makeBox(labels), kOptionWidth * int(labels.size()), parent), m_selected(-1)
{
    // makeBox ran while the base class was being constructed, before m_segments existed, so the
    // segments are collected from its layout here.
    QLayout *row = box()->layout();
    for (int i = 0; i < row->count(); ++i)
        m_segments.append(static_cast<QAbstractButton *>(row->itemAt(i)->widget()));
    // A click reports the index and leaves the selection alone, since a SelectableButton does not
    // toggle itself.
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        connect(m_segments.at(i), &QAbstractButton::clicked, this, [this, i] { emit activated(int(i)); });
    // The first selection appears without a fade. An index that matches no segment, such as -1,
    // leaves them all unselected.
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        static_cast<Segment *>(m_segments.at(i))->setSelected(i == selected, false);
    m_selected = selected;
}

void SegTabsBase::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    // Every segment is told, and those already settled in the right state return early, so
    // normally two of them fade. While the tabs are hidden the change is immediate.
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        static_cast<Segment *>(m_segments.at(i))->setSelected(i == index, isVisible());
}

// An index out of range gives null.
QAbstractButton *SegTabsBase::segment(int index) const { return m_segments.value(index); }

// ---------------------------------------------------------------------------------------
// FilterRowBase

namespace {

// The cut edge of a chip row: the page's background fading in towards the edge, with an
// arrow; a click scrolls the row most of its width that way.
class EdgeFade : public QAbstractButton {
public:
    EdgeFade(bool end, QWidget *parent) : QAbstractButton(parent), m_end(end)
    {
        setObjectName(end ? QStringLiteral("qv_chips_fade_end") : QStringLiteral("qv_chips_fade_start"));
        setCursor(Qt::PointingHandCursor);
        // The chips are reached by Tab, and the row scrolls to the focused one.
        setFocusPolicy(Qt::NoFocus);
        // Stays hidden until updateFades finds something to scroll to on this side.
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = ThemeX::c();
        QPainter p(this);
        QColor clear = c.background;
        clear.setAlpha(0);
        // The gradient runs from the inner side to the cut edge, mirrored for the start. It is
        // fully opaque from 55% on, so chips vanish before the edge where the arrow is drawn.
        QLinearGradient fade(m_end ? QPointF(0, 0) : QPointF(width(), 0), m_end ? QPointF(width(), 0) : QPointF(0, 0));
        fade.setColorAt(0, clear);
        fade.setColorAt(0.55, c.background);
        fade.setColorAt(1, c.background);
        p.fillRect(rect(), fade);
        p.setFont(Icons::font(20));
        p.setPen(underMouse() ? c.text : c.textSecondary);
        const QRect box = m_end ? QRect(width() - 22, 0, 22, height()) : QRect(0, 0, 22, height());
        p.drawText(box, Qt::AlignCenter, Icons::glyph(m_end ? Icons::chevronRight : Icons::chevronLeft));
    }
    void enterEvent(QEnterEvent *event) override
    {
        // The arrow's colour depends on underMouse(), so entering and leaving each need a repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    bool m_end;
};

} // namespace

// The fades are children of the scroll area, not of the strip, so they stay at the edges while the
// chips move beneath them.
FilterRowBase::FilterRowBase(const QStringList &labels, int selected, QWidget *parent)
    : QScrollArea(parent), m_selected(selected), m_startFade(new EdgeFade(false, this)), m_endFade(new EdgeFade(true, this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip fills the view when the chips fit. When they need more, it keeps its minimum width
    // and the hidden scroll bar gets a range.
    setWidgetResizable(true);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto *chip = new ChoiceChip(labels.at(i), strip);
        chip->setChecked(i == selected);
        chip->setOnTap([this, i] { emit activated(int(i)); });
        row->addWidget(chip);
        row->addSpacing(6);
        m_chips.append(chip);
    }
    // Takes up the spare width, so that few chips stay together at the start.
    row->addStretch(1);
    setWidget(strip);
    clearScrollBackground(this);

    QScrollBar *bar = horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &FilterRowBase::updateFades);
    // The range can change while the value stays put, for example when the view widens, and the
    // fades depend on both.
    connect(bar, &QScrollBar::rangeChanged, this, &FilterRowBase::updateFades);
    // A view 300 wide scrolls by 200, which keeps some chips in sight as a reference. The bar
    // holds the value to its range, so the last step may be shorter.
    const auto step = [this, bar](int direction) {
        bar->setValue(bar->value() + direction * std::max(1, viewport()->width() * 2 / 3));
    };
    connect(m_startFade, &QAbstractButton::clicked, this, [step] { step(-1); });
    connect(m_endFade, &QAbstractButton::clicked, this, [step] { step(1); });
}

void FilterRowBase::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateFades();
}

void FilterRowBase::updateFades()
{
    const QScrollBar *bar = horizontalScrollBar();
    const QRect view = viewport()->geometry();
    // At most a third of the view each, so both fades together leave the middle third free in a
    // narrow row.
    const int width = std::min(kFadeWidth, view.width() / 3);
    m_startFade->setGeometry(view.left(), view.top(), width, view.height());
    // QRect's right() is the last pixel inside, hence the + 1: in a view from 0 to 299 a fade 30
    // wide starts at 270.
    m_endFade->setGeometry(view.right() + 1 - width, view.top(), width, view.height());
    // Each fade shows only while there is something left to scroll on its side. When all chips
    // fit, minimum and maximum are equal and both are hidden.
    m_startFade->setVisible(bar->value() > bar->minimum());
    m_endFade->setVisible(bar->value() < bar->maximum());
    m_startFade->raise();
    m_endFade->raise();
}

void FilterRowBase::setSelectedIndex(int index)
{
    m_selected = index;
    // Runs even for an unchanged index, which sets every chip's state again; an index that matches
    // none clears them all. The scroll position is left as it is.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setChecked(i == index);
}

QAbstractButton *FilterRowBase::chip(int index) const { return m_chips.value(index); }

void FilterRowBase::wheelEvent(QWheelEvent *event)
{
    // A vertical wheel moves the row sideways; it has nothing to scroll up or down.
    QScrollBar *bar = horizontalScrollBar();
    const QPoint delta = event->angleDelta();
    // A sideways movement takes precedence over a vertical one when an event carries both.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    if (bar->maximum() <= 0 || step == 0) {
        // An ignored event goes on to the parent, so a page around a row that fits can still
        // scroll.
        event->ignore();
        return;
    }
    // One usual wheel notch of 120 moves the row 60 pixels. Turning the wheel down gives a
    // negative delta, and subtracting it moves towards the end.
    bar->setValue(bar->value() - step / 2);
    event->accept();
}
