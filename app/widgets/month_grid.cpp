/*
 * Lays out a month of day records as a grid of painted cells and pages from month to month under
 * one lasting header. MonthPager::showMonth() retires the old Loader and makes a new one; when its
 * data arrives the builder may take the header into the content, and the stateChanged handler then
 * calls placeNav() to settle where the header stands. That header must be moved out of the old
 * content before the content is deleted. An arrow click comes back through MonthNav's callback to
 * showMonth(), while catchUp() moves a page that follows today into the new month.
 */
#include "widgets/month_grid.h"

#include "core/format.h"
#include "core/json.h"
#include "widgets/charts.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kColumns = 7;
constexpr qreal kRadius = 10;
constexpr qreal kDotSide = 6;
constexpr qreal kNumberGap = 3;

QFont numberFont(bool selected) { return Text::px(13.5, selected ? 700 : 500).font; }

} // namespace

// ---- MonthDayCell ----

MonthDayCell::MonthDayCell(JsonValue day, bool selected, QColor dot, QWidget *parent)
    : QAbstractButton(parent), m_day(std::move(day)), m_selected(selected), m_dot(dot)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(Fmt::dayLong(date()));
    setText(number());
}

void MonthDayCell::setDot(const QColor &dot)
{
    // The grid sets every dot again on a palette or style change; cells whose colour stays the
    // same skip the repaint.
    if (dot == m_dot)
        return;
    m_dot = dot;
    update();
}

QString MonthDayCell::date() const { return Json::s(m_day, "date"); }

// Any value other than exactly "workday" mutes the day.
bool MonthDayCell::isMuted() const { return Json::s(m_day, "day_type") != QLatin1String("workday"); }

QString MonthDayCell::number() const
{
    bool ok = false;
    // Characters 8 and 9 of "2024-03-07" are "07", which becomes 7 and then "7".
    const int n = date().mid(8, 2).toInt(&ok);
    return ok ? QString::number(n) : QString();
}

void MonthDayCell::paintEvent(QPaintEvent *)
{
    const AppColors &c = ThemeX::c();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool muted = isMuted();
    const qreal pen = m_selected ? 1.4 : 1.0;
    // A stroke is centred on its path, so the box is drawn in by half the pen (0.7 for the
    // selected 1.4) to keep the outline from being clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(m_selected ? c.text : c.border, pen));
    QColor fill = muted ? c.surfaceAlt : c.surface;
    if (m_hovered || isDown()) {
        // Percentages for QColor: hovering darkens by 105 and pressing by 112 on a light theme,
        // while a dark theme lightens by 115 and 122.
        const int step = isDown() ? 112 : 105;
        fill = c.brightness == Brightness::dark ? fill.lighter(step + 10) : fill.darker(step);
    }
    p.setBrush(fill);
    p.drawRoundedRect(box, kRadius, kRadius);
    if (hasFocus()) {
        p.setPen(QPen(c.accent, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1.5, kRadius - 1.5);
    }

    // The number and the dot as one centred column; the dot keeps its place when it has no
    // colour, so every number sits at the same height.
    const QFont font = numberFont(m_selected);
    const qreal line = QFontMetricsF(font).height();
    // With a 44 high cell and a 16 high line, the column takes 16 + 3 + 6 = 25 and starts at 9.5;
    // the dot then starts at 28.5.
    const qreal top = (height() - (line + kNumberGap + kDotSide)) / 2;
    p.setFont(font);
    p.setPen(muted ? c.textMuted : c.text);
    p.drawText(QRectF(0, top, width(), line), Qt::AlignCenter, number());
    if (m_dot.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_dot);
        p.drawEllipse(QRectF((width() - kDotSide) / 2, top + line + kNumberGap, kDotSide, kDotSide));
    }
}

void MonthDayCell::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MonthDayCell::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- MonthGrid ----

MonthGrid::MonthGrid(QDate month, QString selected, QList<JsonValue> days, OnTap onTap, DotColor dotColor,
                     QWidget *parent)
    : QWidget(parent), m_blanks(leadingBlanks(month)), m_dotColor(dotColor)
{
    // Not Fixed: a fixed height would be the hint's, taken at the hint's width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    static const char *const names[kColumns] = {"M", "T", "W", "T", "F", "S", "S"};
    for (const char *name : names) {
        m_weekdays << new TextLabel(QString::fromLatin1(name),
                                  Text::style(ThemeX::t().bodySmall).aligned(Qt::AlignCenter).noWrap(), this);
    }

    for (JsonValue &day : days) {
        if (Json::s(day, "date").size() < 10)
            continue;
        // The whole strings are compared, so a record whose date carries a time after the day
        // never matches a plain "yyyy-MM-dd".
        const bool isSelected = !selected.isEmpty() && Json::s(day, "date") == selected;
        const QColor dot = dotColor ? dotColor(day) : QColor();
        // The record is moved into the cell here, so the selection and the dot colour have to be
        // worked out from it beforehand.
        auto *cell = new MonthDayCell(std::move(day), isSelected, dot, this);
        connect(cell, &QAbstractButton::clicked, this, [cell, onTap] {
            if (onTap)
                onTap(cell->day());
        });
        m_cells << cell;
    }
}

int MonthGrid::leadingBlanks(QDate month)
{
    // Qt counts Monday as 1 and Sunday as 7, so a month beginning on a Wednesday leaves 2 blanks.
    // An invalid month leaves none.
    const QDate first(month.year(), month.month(), 1);
    return first.isValid() ? first.dayOfWeek() - 1 : 0;
}

int MonthGrid::positionOf(const MonthDayCell *cell) const
{
    // The cast is only there because the list holds non-const pointers; the cell is not changed.
    // With 2 blanks the first cell is at position 2, and a cell of another grid gives -1.
    const auto at = m_cells.indexOf(const_cast<MonthDayCell *>(cell));
    return at < 0 ? -1 : m_blanks + int(at);
}

// Six gaps lie between seven columns: a width of 360 gives (360 - 24) / 7 = 48. The division drops
// the remainder, which place() shares out, and a width too small for the gaps gives 0 instead of a
// negative side.
int MonthGrid::cellSide(int width) { return std::max(0, (width - (kColumns - 1) * kGap) / kColumns); }

int MonthGrid::headerHeight() const { return std::ceil(QFontMetricsF(ThemeX::t().bodySmall.font).height()); }

int MonthGrid::heightForWidth(int width) const
{
    // Rounds up to whole rows: 2 blanks and 31 days make (33 + 6) / 7 = 5 rows. At width 360 the
    // cells then take 5 * 48 + 4 * 4 = 256. The side comes from cellSide(), as in place(), so the
    // promised height fits the cells as they are laid out.
    const int rows = (m_blanks + int(m_cells.size()) + kColumns - 1) / kColumns;
    const int side = cellSide(width);
    const int grid = rows > 0 ? rows * side + (rows - 1) * kGap : 0;
    return headerHeight() + kHeaderGap + grid;
}

QSize MonthGrid::sizeHint() const
{
    const int width = kColumns * 48 + (kColumns - 1) * kGap;
    return {width, heightForWidth(width)};
}

QSize MonthGrid::minimumSizeHint() const
{
    const int width = kColumns * 28 + (kColumns - 1) * kGap;
    return {width, heightForWidth(width)};
}

void MonthGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void MonthGrid::place()
{
    // Whole-pixel cells, all the same size, the few pixels left over split at the sides.
    const int side = cellSide(width());
    // At width 363 the cells are 48 wide and use 360, so the grid starts 1 pixel in and the other
    // 2 pixels stay on the right.
    const int offset = (width() - (kColumns * side + (kColumns - 1) * kGap)) / 2;
    const auto left = [side, offset](int column) { return offset + column * (side + kGap); };
    const int header = headerHeight();
    for (int k = 0; k < m_weekdays.size(); ++k)
        m_weekdays[k]->setGeometry(left(k), 0, side, header);
    const int top = header + kHeaderGap;
    for (int k = 0; k < m_cells.size(); ++k) {
        const int position = m_blanks + k;
        // With 2 blanks, the cell at index 7 has position 9, which is column 2 of row 1.
        m_cells[k]->setGeometry(left(position % kColumns), top + (position / kColumns) * (side + kGap), side, side);
    }
}

// ---- MonthNav ----

MonthNav::MonthNav(QDate month, std::function<void(QDate)> onChanged, QWidget *parent)
    : QWidget(parent), m_month(month.year(), month.month(), 1)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *previous = Icons::button(Icons::chevronLeft, QStringLiteral("Previous month"), row);
    auto *next = Icons::button(Icons::chevronRight, QStringLiteral("Next month"), row);
    m_previous = previous;
    m_next = next;
    m_title = new TextLabel(Fmt::month(QDateTime(m_month, QTime(0, 0), Qt::UTC)),
                          Text::style(ThemeX::t().titleMedium).aligned(Qt::AlignCenter).noWrap(), row);
    layout->addWidget(previous);
    layout->addWidget(m_title, 1);
    layout->addWidget(next);
    connect(previous, &QPushButton::clicked, this, [this, onChanged] {
        // m_month is read at the click, so the arrows step from whatever setMonth() last stored.
        // The header does not change its own month here; the callback has to do that. Since the
        // day is always the 1st, addMonths() never has to shorten it: 2024-01-01 goes back to
        // 2023-12-01.
        if (onChanged)
            onChanged(m_month.addMonths(-1));
    });
    connect(next, &QPushButton::clicked, this, [this, onChanged] {
        if (onChanged)
            onChanged(m_month.addMonths(1));
    });

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new HeaderControl(row, kMaxWidth, this));
}

void MonthNav::setMonth(QDate month)
{
    m_month = QDate(month.year(), month.month(), 1);
    m_title->setText(Fmt::month(QDateTime(m_month, QTime(0, 0), Qt::UTC)));
}

// ---- MonthPager ----

MonthPager::MonthPager(Load load, Builder builder, int maxWidth, QWidget *parent)
    : QWidget(parent), m_load(std::move(load)), m_builder(std::move(builder)), m_month(currentMonth())
{
    setObjectName(QStringLiteral("qv_month_pager"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The header's place while no month is shown, lined up with the content's column.
    auto *holder = new QWidget;
    m_slotLayout = new QVBoxLayout(holder);
    m_slotLayout->setContentsMargins(0, 4, 0, 0);
    m_slot = new ListAlignedRow(holder, maxWidth, this);
    m_slot->setObjectName(QStringLiteral("qv_month_header"));
    m_column->addWidget(m_slot);
    // Must exist before the first showMonth(), which sets its month and places it. It is made
    // without a parent and gets one when the slot layout takes it.
    m_nav = new MonthNav(m_month, [this](QDate month) {
        // Set before showMonth(), so whoever hears monthChanged already reads the right flag.
        // Stepping back to today's month turns following on again.
        m_followsToday = QDate(month.year(), month.month(), 1) == currentMonth();
        showMonth(month);
    });
    m_slotLayout->addWidget(m_nav);
    showMonth(m_month);
}

Loader *MonthPager::loader() const { return m_loader.data(); }

QDate MonthPager::currentMonth()
{
    const QDate today = Fmt::nowIst().date();
    return QDate(today.year(), today.month(), 1);
}

void MonthPager::showMonth(QDate month)
{
    m_month = QDate(month.year(), month.month(), 1);
    m_nav->setMonth(m_month);
    // The header comes out of the old month's content before that goes. The old loader goes
    // later (the header's own click may be what is running now) and takes no reply meanwhile.
    if (Loader *old = m_loader.data()) {
        // Must be cleared before placeNav(), which then finds no content and takes the header back
        // into the slot. Left inside the content, the header would be deleted along with the old
        // loader. The old loader's builder and stateChanged handler also compare themselves with
        // m_loader, and from here on they no longer match.
        m_loader = nullptr;
        placeNav();
        markUnmounted(old);
        m_column->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    const Load load = m_load;
    const QDate shown = m_month;
    // The load function and the month are captured by value, so this loader keeps asking for its
    // own month after m_month has moved on. It starts without a builder because the builder needs
    // a pointer to the loader itself; the first load is only queued, so the builder is in place
    // before any data comes.
    auto *loader = new Loader([load, shown] { return load(shown); }, {});
    const QPointer<Loader> made(loader);
    loader->setBuilder([this, made, shown](const JsonValue &data, Loader *) -> QWidget * {
        // Only the month shown gets the header.
        const bool current = made && made == m_loader;
        // The move into the content clears the focus; it is given back once the content shows.
        if (current)
            m_refocus = focusedArrow();
        // A loader that has been replaced gets a null header, so its content cannot pull the
        // header away from the month now shown.
        QWidget *content = m_builder ? m_builder(shown, data, current ? m_nav : nullptr) : nullptr;
        // A missing builder, or one that returns null, still yields an empty widget as content.
        return content ? content : new QWidget;
    });
    loader->setProperty("month", Fmt::monthKey(QDateTime(shown, QTime(0, 0))));
    connect(loader, &Loader::stateChanged, this, [this, made] {
        if (!made || made != m_loader)
            return;
        placeNav();
        if (QWidget *focused = m_refocus.data())
            focused->setFocus();
        m_refocus = nullptr;
    });
    m_loader = loader;
    m_column->addWidget(loader, 1);
    placeNav();
    // Emitted last, when the month, the loader and the header are all in place. It also fires when
    // the same month is shown again; the emission from the constructor comes before anyone can
    // connect.
    emit monthChanged(m_month);
}

void MonthPager::placeNav()
{
    QWidget *content = m_loader ? m_loader->content() : nullptr;
    // The content decides by where it puts the header: one that leaves it out, or no content at
    // all, makes the slot its place.
    const bool inContent = content && content->isAncestorOf(m_nav);
    // The slot layout's parent widget is the holder, so a header already standing there is not
    // moved again.
    if (!inContent && m_nav->parentWidget() != m_slotLayout->parentWidget()) {
        // A move clears the keyboard focus; the arrow that had it keeps it.
        QWidget *focused = focusedArrow();
        m_slotLayout->addWidget(m_nav);
        // Changing a widget's parent hides it, so it has to be shown again.
        m_nav->show();
        if (focused)
            focused->setFocus();
    }
    // Hidden while the content has the header, so that no empty strip stays above the month.
    m_slot->setVisible(!inContent);
}

QWidget *MonthPager::focusedArrow() const
{
    QWidget *focused = QApplication::focusWidget();
    // Only focus within the header counts; focus anywhere else is left alone when the header
    // moves.
    return focused && m_nav->isAncestorOf(focused) ? focused : nullptr;
}

bool MonthPager::catchUp()
{
    // A page opened on 31 January and shown again on 1 February moves to February; one the user
    // has stepped to another month stays where it is.
    if (!m_followsToday || currentMonth() == m_month)
        return false;
    showMonth(currentMonth());
    return true;
}

QCoro::Task<> MonthPager::refresh()
{
    // Moving to a new month makes a new loader with its own queued load, so a reload here would
    // ask twice. In that case the task completes without waiting for the data.
    if (catchUp())
        co_return;
    auto reload = reloadOf(m_loader);
    co_await std::move(reload);
}

// The day is compared only once a load has started: before that loadedOn() is invalid, and the
// queued first load will fetch the data anyway. When catchUp() has replaced the month, its new
// loader needs no refresh either.
void MonthPager::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page kept open for days: today's month, or at least today's marks, again.
    if (catchUp())
        return;
    // (Not the loader's own day rule: the loader hears of the show first, and would load a
    // month that is about to be replaced.)
    if (m_loader && m_loader->loadedOn().isValid() && m_loader->loadedOn() != Fmt::nowIst().date())
        m_loader->refresh();
}

// ---- LegendDot ----

LegendDot::LegendDot(ChartColor color, const QString &label, QWidget *parent) : QWidget(parent), m_color(color)
{
    // Fixed both ways, so a surrounding layout keeps the entry at the size its row asks for
    // instead of stretching it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new Swatch(color, 8, 4, this), 0, Qt::AlignVCenter);
    m_label = new TextLabel(label, Text::style(ThemeX::t().bodySmall).secondary().noWrap(), this);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
}

void MonthGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Cells read their surface and text colours from the theme at each paint, but the dot is a
    // stored colour and would keep the old theme's value. Without a colour function there is
    // nothing to ask, and the dots stay unset.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && m_dotColor)
        for (MonthDayCell *cell : m_cells)
            cell->setDot(m_dotColor(cell->day()));
}
