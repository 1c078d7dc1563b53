/*
 * Shows a month of attendance as one hand-painted table and opens a day when its cell is tapped.
 * For each month and department a loader fetches the reply, has it turned into ready-to-draw rows
 * on a worker thread, and passes those rows to the builder through a shared ReadAhead.
 * RegisterGrid holds the rows as an immutable Month and does its own scrolling, hit testing and
 * painting, reporting a tap as a person and a day index. RegisterScreen answers the tap with a
 * lookup and an edit form, then reloads. Later replies go into the grid already shown.
 */
#include "screens/admin/register_screen.h"

#include "core/api_types.h"
#include "core/admin_days.h"
#include "core/app_context.h"
#include "core/services/services.h"
#include "core/day_records.h"
#include "core/format.h"
#include "core/json.h"
#include "core/services/services.h"
#include "core/tasks.h"
#include "screens/admin/attendance_log_screen.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/filter_bar.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/month_grid.h"
#include "widgets/page_header.h"
#include "widgets/selectors.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QCoro/QCoroFuture>
#include <limits>
#include <unordered_map>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// The register has no page width: its list only keeps the usual side insets.
constexpr int kNoWidthLimit = 1 << 20;
// Name of the mark that openDay() sets on the screen while a day is being looked up or edited, and
// tests before starting another.
constexpr char kOpeningDay[] = "qv_register_opening_day";

// Summary fields for totals 0 to 4, in the order of the first five heads below. read() puts the
// two hour figures at 5 and 6.
const char *const kCountKeys[] = {"present", "half", "absent", "leave", "late"};
// Painted by total index, so there has to be a head for each of the kTotals columns, in the order
// in which read() fills them.
const char *const kTotalHeads[] = {"P", "H", "A", "L", "Late", "Hours", "Extra"};

struct Code {
    const char *code;
    const char *label;
};
// This list feeds the legend only. The colours are chosen in look(), so a new letter has to be
// added in both places.
const Code kCodes[] = {{"P", "Present"},         {"H", "Half day"},          {"S", "Short day"},         {"A", "Absent"},
                       {"L", "Leave"},           {"W", "Working now"},       {"E", "Worked on day off"},
                       {"F", "Work from home"},  {"O", "Off"},               {"X", "Holiday"},
                       {"-", "No record"}};

// A text field as Json::s reads it, without a QString for the usual case of a string.
std::string plainText(const JsonValue &record, const JsonValue &value, const char *key)
{
    if (value.is_string())
        return value.get_ref<const std::string &>();
    return Json::s(record, key).toStdString();
}

// A whole number as Json::i reads it, without its copy for the usual case of a small one.
qint64 wholeNumber(const JsonValue &record, const JsonValue &value, const char *key)
{
    // An unsigned value above the qint64 maximum would turn negative in the cast, so it is left to
    // Json::i.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value.get<std::uint64_t>());
    // is_number_integer() is true for unsigned values as well. Without the second test, an
    // oversized one refused above would be taken here and wrap round.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    return Json::i(record, key);
}

// The pointer leads into the reply and is valid as long as that array is. It is null when the
// reply is no object or has no "people" array. Its address also serves ReadAhead as the identity
// of a reply.
const JsonValue *peopleOf(const JsonValue &reply)
{
    if (!reply.is_object())
        return nullptr;
    const auto it = reply.find("people");
    return it != reply.end() && it->is_array() ? &*it : nullptr;
}

// Left edge of a totals column, counted from the first day. Column 6 in a month of 30 days starts
// after 30 day widths, 5 count widths and 1 hours width. Passing kTotals, one past the last
// column, gives the right edge of the table.
int totalX(int days, int column)
{
    const int start = days * RegisterGrid::kDayWidth;
    return column < 5 ? start + column * RegisterGrid::kCountWidth
                      : start + 5 * RegisterGrid::kCountWidth + (column - 5) * RegisterGrid::kHoursWidth;
}

int totalWidth(int column) { return column < 5 ? RegisterGrid::kCountWidth : RegisterGrid::kHoursWidth; }

// A name over at most two lines, the second cut with an ellipsis.
QStringList nameLines(const QString &name, const QFont &font, int width)
{
    QTextLayout layout(name, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return {};
    }
    // How much text fits is known only once the line has a width, so the cut is read after this
    // call.
    first.setLineWidth(width);
    layout.endLayout();
    // Only the first line is laid out. Everything from the cut onwards becomes the second line,
    // however long it is, and is shortened by the font metrics.
    const int cut = first.textStart() + first.textLength();
    const QString head = name.left(cut).trimmed();
    const QString rest = name.mid(cut).trimmed();
    // The whole name fits in one line. It is still elided, because wrapping at words does not
    // split a single word that is wider than the column.
    if (rest.isEmpty())
        return {QFontMetrics(font).elidedText(head, Qt::ElideRight, width)};
    return {head, QFontMetrics(font).elidedText(rest, Qt::ElideRight, width)};
}

QWidget *codeLegend(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("qv_register_legend"));
    auto *flow = new FlowLayout(holder, FlowLayout::left, 12, 4);
    for (const Code &code : kCodes) {
        auto *entry = new QWidget(holder);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new TextLabel(QString::fromLatin1(code.code), Text::px(12, 700).noWrap(), entry));
        row->addWidget(new TextLabel(QString::fromLatin1(code.label), Text::style(ThemeX::t().bodySmall).secondary().noWrap(), entry));
        flow->addWidget(entry);
    }
    flow->addWidget(new TextLabel(QStringLiteral("Orange border = late"), Text::style(ThemeX::t().bodySmall).secondary().noWrap(), holder));
    return holder;
}

} // namespace

// ---- RegisterGrid ----

struct RegisterGrid::CodeTexts {
    // One QString for each different code. Cells with the same code share its data, so a large
    // month does not allocate a string per cell.
    std::unordered_map<std::string, QString> shared;
    // The letter of a status, none for one the pages do not know.
    std::unordered_map<std::string, std::optional<QString>> letters;
};

// A reply in the form in which it is drawn. It is filled by read() and afterwards shared as const,
// so it can pass from the worker to the event loop without a lock. A person may have fewer cells
// than there are days, but not more.
struct RegisterGrid::Month {
    std::vector<Day> days;
    std::vector<Person> people;
};

// Uses no widget and no member of a grid, which is what lets the same function run on a worker and
// on the event loop. A reply of the wrong shape gives an empty month.
std::shared_ptr<const RegisterGrid::Month> RegisterGrid::read(const JsonValue &reply)
{
    auto month = std::make_shared<Month>();
    if (reply.is_object()) {
        if (const auto days = reply.find("days"); days != reply.end() && days->is_array()) {
            month->days.reserve(days->size());
            // The header keeps the first letter of the weekday and the number: "Monday" with day 3
            // is drawn as M above 3.
            for (const JsonValue &d : *days)
                month->days.push_back({Json::s(d, "weekday").left(1), QString::number(Json::i(d, "day"))});
        }
    }
    const std::size_t dayCount = month->days.size();
    // Lives for one call, so the texts are shared between the people of a month and two reads on
    // different threads have no cache in common.
    CodeTexts codes;
    if (const JsonValue *people = peopleOf(reply)) {
        month->people.reserve(people->size());
        for (const JsonValue &p : *people) {
            Person &person = month->people.emplace_back();
            person.id = Json::i(p, "user_id");
            person.name = Json::s(p, "name");
            // An entry that is no object, or has no list of cells, keeps its row and simply has no
            // days in it.
            if (const auto cells = p.is_object() ? p.find("cells") : p.end(); p.is_object() && cells != p.end() && cells->is_array()) {
                // Cells beyond the header's days are dropped: 31 cells under 28 days leave 28.
                // With only 10 cells the row ends there, and cell() returns null for the later
                // days.
                const std::size_t n = std::min(dayCount, cells->size());
                person.cells.resize(n);
                for (std::size_t k = 0; k < n; ++k)
                    readCell((*cells)[k], person.cells[k], codes);
            }
            const JsonValue &summary = Json::obj(p, "summary");
            // The totals are turned into text here, so painting has nothing left to format.
            for (int k = 0; k < 5; ++k)
                person.totals[k] = QString::number(Json::i(summary, kCountKeys[k]));
            person.totals[5] = MonthRegister::hours(summary, "worked_minutes");
            person.totals[6] = MonthRegister::hours(summary, "overtime_minutes");
        }
    }
    return month;
}

// Reads the reply on the calling thread; the screen uses the other constructor with rows that are
// already read.
RegisterGrid::RegisterGrid(const JsonValue &reply, OnTap onTap, QWidget *parent) : RegisterGrid(read(reply), std::move(onTap), parent) {}

RegisterGrid::RegisterGrid(std::shared_ptr<const Month> month, OnTap onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_bar(new QScrollBar(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("qv_register_grid"));
    // Without tracking, move events arrive only while a button is held, and the cursor could not
    // change on hovering.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height depends on the width, because a narrow grid needs room for its scroll bar below
    // the rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_bar->setObjectName(QStringLiteral("qv_register_scroll"));
    m_bar->hide();
    // The scroll position is applied when painting and hit testing, so a repaint is all that a new
    // value needs. qOverload picks the update() without arguments.
    connect(m_bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    setMonth(std::move(month));
}

void RegisterGrid::setReply(const JsonValue &reply) { setMonth(read(reply)); }

// Swaps in new rows and keeps the scroll value as far as the new range allows. It is used for the
// first month and for later replies alike.
void RegisterGrid::setMonth(std::shared_ptr<const Month> month)
{
    // A null month becomes an empty one. The accessors and paintEvent() use m_month without a test
    // and rely on this.
    m_month = month ? std::move(month) : std::make_shared<const Month>();
    // The pressed cell was an index into the old rows; a release after the swap could otherwise
    // open another person's day.
    m_pressed = {-1, -1};
    updateGeometry();
    placeBar();
    update();
}

int RegisterGrid::personCount() const { return int(m_month->people.size()); }

int RegisterGrid::dayCount() const { return int(m_month->days.size()); }

// An index out of range gives 0 instead of reading past the rows.
qint64 RegisterGrid::userId(int person) const
{
    return person >= 0 && person < personCount() ? m_month->people[std::size_t(person)].id : 0;
}

QString RegisterGrid::name(int person) const
{
    return person >= 0 && person < personCount() ? m_month->people[std::size_t(person)].name : QString();
}

// Checks against the person's own cells, which may be fewer than the month's days. The pointer
// leads into m_month, so it must not be kept beyond the next setMonth().
const RegisterGrid::Cell *RegisterGrid::cell(int person, int day) const
{
    if (person < 0 || person >= personCount() || day < 0)
        return nullptr;
    const auto &cells = m_month->people[std::size_t(person)].cells;
    return std::size_t(day) < cells.size() ? &cells[std::size_t(day)] : nullptr;
}

void RegisterGrid::readCell(const JsonValue &c, Cell &cell, CodeTexts &codes)
{
    // One pass over the cell's keys; a value of another type than the service sends goes the
    // readers' way.
    std::string code;
    bool hasCode = false;
    if (c.is_object()) {
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string &key = it.key();
            const JsonValue &v = it.value();
            if (key == "date")
                cell.date = plainText(c, v, "date");
            else if (key == "code") {
                code = plainText(c, v, "code");
                hasCode = true;
            } else if (key == "status") {
                // A null and an empty status both count as no status, and the cell then shows its
                // code.
                cell.status = v.is_null() ? std::string() : plainText(c, v, "status");
                cell.hasStatus = !cell.status.empty();
            } else if (key == "in")
                cell.in = plainText(c, v, "in");
            else if (key == "out")
                cell.out = plainText(c, v, "out");
            else if (key == "worked")
                cell.worked = wholeNumber(c, v, "worked");
            else if (key == "extra")
                cell.extra = wholeNumber(c, v, "extra");
            else if (key == "late")
                cell.late = v.is_boolean() ? v.get<bool>() : Json::b(c, "late");
        }
    }
    // A day with a status reads as that status does on every other page (a short day is never
    // drawn as a half day); the code alone decides a tap.
    if (hasCode && !code.empty() && cell.hasStatus) {
        // One lookup finds the letter or adds an empty entry to fill in. An unknown status is
        // remembered too, as nullopt, so it is not looked up again for the next cell.
        auto [it, added] = codes.letters.try_emplace(cell.status);
        if (added) {
            const QString status = QString::fromStdString(cell.status);
            it->second = DayStatus::known(status) ? std::optional<QString>(DayStatus::letter(status)) : std::nullopt;
        }
        // A known status wins over the code: code "H" with a status whose letter is "S" is drawn
        // as S. With a status the pages do not know, the cell falls through and is drawn as H.
        if (it->second) {
            cell.code = *it->second;
            return;
        }
    }
    auto [it, added] = codes.shared.try_emplace(code);
    if (added)
        it->second = QString::fromStdString(code);
    cell.code = it->second;
}

QString RegisterGrid::date(int person, int day) const
{
    const Cell *c = cell(person, day);
    return c ? QString::fromStdString(c->date) : QString();
}

QString RegisterGrid::code(int person, int day) const
{
    const Cell *c = cell(person, day);
    return c ? c->code : QString();
}

bool RegisterGrid::isLate(int person, int day) const
{
    const Cell *c = cell(person, day);
    return c && c->late;
}

// A day without a status is passed on as nullopt and not as an empty string, so the two cases stay
// apart for the text.
QString RegisterGrid::tooltip(int person, int day) const
{
    const Cell *c = cell(person, day);
    if (!c)
        return {};
    return MonthRegister::tooltip(QString::fromStdString(c->date), c->code,
                                  c->hasStatus ? std::optional<QString>(QString::fromStdString(c->status)) : std::nullopt,
                                  QString::fromStdString(c->in), QString::fromStdString(c->out), c->worked, c->late, c->extra);
}

QString RegisterGrid::total(int person, int column) const
{
    if (person < 0 || person >= personCount() || column < 0 || column >= kTotals)
        return {};
    return m_month->people[std::size_t(person)].totals[column];
}

// Place of a cell in the widget's own coordinates. The header takes row 0, so person 0 starts one
// row down, and the scroll value moves the days left. A cell scrolled away can lie under the name
// column.
QRect RegisterGrid::cellRect(int person, int day) const
{
    return {kNameWidth - m_bar->value() + day * kDayWidth, (person + 1) * kRowHeight, kDayWidth, kRowHeight};
}

// Gives the square's colour and the letter's colour. An invalid square colour means that no square
// is filled, as for a day off, a holiday or an unknown letter.
RegisterGrid::Look RegisterGrid::look(const QString &code)
{
    const AppColors &c = ThemeX::c();
    if (code == QLatin1String("P"))
        return {c.goodBg, c.good};
    if (code == QLatin1String("H") || code == QLatin1String("S"))
        return {c.warnBg, c.warn};
    if (code == QLatin1String("A"))
        return {c.badBg, c.bad};
    if (code == QLatin1String("L"))
        return {c.muteBg, c.mute};
    if (code == QLatin1String("W") || code == QLatin1String("F"))
        return {c.infoBg, c.info};
    // These two colours are fixed; the other letters take theirs from the current theme.
    if (code == QLatin1String("E"))
        return {QColor::fromRgba(0xFFFFC900), QColor::fromRgba(0xFF08090B)};
    return {QColor(), c.textMuted};
}

int RegisterGrid::scrollingWidth() const { return totalX(dayCount(), kTotals); }

// Takes the width as an argument because the layout asks heightForWidth() about widths the widget
// does not have yet.
bool RegisterGrid::needsBar(int width) const { return kNameWidth + scrollingWidth() > width; }

// The header and one row per person, so 10 people take 11 rows, plus the bar where the days do not
// fit.
int RegisterGrid::heightForWidth(int width) const
{
    return (personCount() + 1) * kRowHeight + (needsBar(width) ? m_bar->sizeHint().height() : 0);
}

QSize RegisterGrid::sizeHint() const
{
    // At exactly this width everything fits, so the height that goes with it has no scroll bar in
    // it.
    const int width = kNameWidth + scrollingWidth();
    return {width, heightForWidth(width)};
}

QSize RegisterGrid::minimumSizeHint() const
{
    const int width = kNameWidth + 2 * kDayWidth;
    return {width, heightForWidth(width)};
}

void RegisterGrid::placeBar()
{
    const int visible = width() - kNameWidth;
    const bool needed = needsBar(width());
    // The range is the part that does not fit: 1200 pixels of columns in 900 visible ones scroll
    // from 0 to 300. When all fits the range is 0 to 0, which also pulls an earlier scroll value
    // back to 0.
    m_bar->setRange(0, needed ? scrollingWidth() - visible : 0);
    // The widget may be narrower than the name column, which makes the visible width negative; the
    // step stays at 1 or more.
    m_bar->setPageStep(std::max(1, visible));
    m_bar->setSingleStep(kDayWidth);
    m_bar->setGeometry(kNameWidth, (personCount() + 1) * kRowHeight, std::max(0, visible), m_bar->sizeHint().height());
    m_bar->setVisible(needed);
}

void RegisterGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

// Finds the person and day under a point, or {-1, -1} over the header, the names, the totals or
// the space below. A point two and a half rows down gives 2 - 1, so person 1. A row with few cells
// can still be hit beyond its end, so callers go through cell(), which checks that.
std::pair<int, int> RegisterGrid::hit(const QPoint &pos) const
{
    const int person = pos.y() / kRowHeight - 1;
    if (pos.y() < 0 || person < 0 || person >= personCount() || pos.x() < kNameWidth)
        return {-1, -1};
    const int x = pos.x() - kNameWidth + m_bar->value();
    const int day = x / kDayWidth;
    if (day >= dayCount())
        return {-1, -1};
    return {person, day};
}

bool RegisterGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto [person, day] = hit(help->pos());
        const QString text = person >= 0 ? tooltip(person, day) : QString();
        // An empty text takes away a tip still open from another cell. Giving the cell's rectangle
        // lets Qt close the tip when the mouse leaves that cell.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, cellRect(person, day));
        return true;
    }
    return QWidget::event(event);
}

void RegisterGrid::mouseMoveEvent(QMouseEvent *event)
{
    const auto [person, day] = hit(event->position().toPoint());
    // The same test as for a tap on release, so the hand is shown just where a tap has something
    // to open.
    setCursor(person >= 0 && !code(person, day).isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void RegisterGrid::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button clears a press that had begun with the left one. Accepting the event
    // keeps it from going on to the parent widget.
    m_pressed = event->button() == Qt::LeftButton ? hit(event->position().toPoint()) : std::pair{-1, -1};
    event->accept();
}

void RegisterGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const auto pressed = m_pressed;
    // Cleared before the callback runs, so nothing started by the tap finds an old press.
    m_pressed = {-1, -1};
    // Press and release have to fall on the same cell; dragging off it before letting go cancels
    // the tap.
    if (event->button() != Qt::LeftButton || pressed.first < 0 || hit(event->position().toPoint()) != pressed)
        return;
    if (!code(pressed.first, pressed.second).isEmpty() && m_onTap)
        m_onTap(pressed.first, pressed.second);
}

void RegisterGrid::wheelEvent(QWheelEvent *event)
{
    // Sideways wheels (and Shift with an upright one) move the days; the rest scrolls the page.
    const QPoint delta = event->angleDelta();
    const int sideways = delta.x() != 0 ? delta.x() : (event->modifiers() & Qt::ShiftModifier ? delta.y() : 0);
    // An ignored wheel event goes on to the parent, which can then scroll the page. That includes
    // sideways turns when the days already fit.
    if (sideways == 0 || !m_bar->isVisible()) {
        event->ignore();
        return;
    }
    // An ordinary wheel notch is 120 units, so it moves 120 / 40 = 3 days. Multiplying first keeps
    // small touchpad steps from being rounded to nothing too early. The bar itself limits the
    // value to its range.
    m_bar->setValue(m_bar->value() - sideways * kDayWidth / 40);
    event->accept();
}

// Paints in two passes: first the days and totals, clipped and shifted by the scroll value, then
// the names and lines in fixed places. Rows and days outside the area to be repainted are skipped.
void RegisterGrid::paintEvent(QPaintEvent *event)
{
    const AppColors &c = ThemeX::c();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    const int rows = personCount() + 1;
    const int firstRow = std::max(0, dirty.top() / kRowHeight);
    const int lastRow = std::min(rows - 1, dirty.bottom() / kRowHeight);
    const int scroll = m_bar->value();
    const int days = dayCount();

    const QFont text = Text::px(11).font;
    const QFont bold = Text::px(11, 700).font;
    const QFont nameFont = Text::px(11, 500).font;
    const QFont letterFont = Text::px(12, 600).font;

    // The days and totals, clipped to the right of the name column.
    p.save();
    // The clip is set before the translation, while coordinates are still those of the widget. The
    // other way round it would move with the scrolling and let days run under the names.
    p.setClipRect(QRect(kNameWidth, 0, width() - kNameWidth, rows * kRowHeight));
    p.translate(kNameWidth - scroll, 0);
    // With the days scrolled by three day widths, the first visible pixel beside the names belongs
    // to day index 3.
    const int firstDay = std::max(0, (dirty.left() - kNameWidth + scroll) / kDayWidth);
    const int lastDay = std::min(days - 1, (dirty.right() - kNameWidth + scroll) / kDayWidth);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = row * kRowHeight;
        if (row == 0) {
            p.setPen(c.text);
            for (int d = firstDay; d <= lastDay; ++d) {
                const QRect place(d * kDayWidth, top, kDayWidth, kRowHeight);
                p.setFont(text);
                // The weekday sits at the bottom of the upper half and the number at the top of
                // the lower half, so the two lines meet in the middle.
                p.drawText(place.adjusted(0, 4, 0, -kRowHeight / 2), Qt::AlignHCenter | Qt::AlignBottom, m_month->days[std::size_t(d)].weekday);
                p.setFont(bold);
                p.drawText(place.adjusted(0, kRowHeight / 2, 0, -4), Qt::AlignHCenter | Qt::AlignTop, m_month->days[std::size_t(d)].number);
            }
            p.setFont(bold);
            for (int k = 0; k < kTotals; ++k)
                p.drawText(QRect(totalX(days, k), top, totalWidth(k), kRowHeight), Qt::AlignCenter,
                           QString::fromLatin1(kTotalHeads[k]));
            continue;
        }
        const Person &person = m_month->people[std::size_t(row - 1)];
        p.setFont(letterFont);
        // The second condition ends a row that has fewer cells than the header has days.
        for (int d = firstDay; d <= lastDay && std::size_t(d) < person.cells.size(); ++d) {
            const Cell &cell = person.cells[std::size_t(d)];
            const QRectF square(d * kDayWidth + (kDayWidth - kSquare) / 2.0, top + (kRowHeight - kSquare) / 2.0, kSquare, kSquare);
            const Look shown = look(cell.code);
            // A late day gets its border even when its letter has no filled square.
            if (shown.square.isValid() || cell.late) {
                p.setBrush(shown.square.isValid() ? QBrush(shown.square) : Qt::NoBrush);
                p.setPen(cell.late ? QPen(c.warn, 1.2) : Qt::NoPen);
                // A pen is drawn centred on the outline. Moving the outline in by 0.6, half of the
                // 1.2 wide pen, keeps the border inside the square.
                p.drawRoundedRect(cell.late ? square.adjusted(0.6, 0.6, -0.6, -0.6) : square, 7, 7);
            }
            p.setPen(shown.letter);
            p.drawText(square, Qt::AlignCenter, cell.code);
        }
        p.setFont(text);
        p.setPen(c.text);
        for (int k = 0; k < kTotals; ++k)
            p.drawText(QRect(totalX(days, k), top, totalWidth(k), kRowHeight), Qt::AlignCenter, person.totals[k]);
    }
    // Drops the clip and the shift; the name column has to stay in place while the days scroll.
    p.restore();

    // The name column, and the lines between rows and beside the names.
    p.setPen(c.text);
    // 12 pixels before the name and 8 after it are kept free, so a long name is cut before it
    // reaches the line beside it.
    const int nameWidth = kNameWidth - 12 - 8;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect place(12, row * kRowHeight, nameWidth, kRowHeight);
        if (row == 0) {
            p.setFont(bold);
            p.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Name"));
            continue;
        }
        p.setFont(nameFont);
        p.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, nameLines(m_month->people[std::size_t(row - 1)].name, nameFont, nameWidth).join(QLatin1Char('\n')));
    }
    // Smoothing could spread a one-pixel line over two rows of pixels and make it look pale.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(c.border, 1));
    // Stops one row early, so there are lines between rows and none below the last person.
    for (int row = firstRow; row <= lastRow && row < rows - 1; ++row)
        p.drawLine(0, (row + 1) * kRowHeight - 1, width(), (row + 1) * kRowHeight - 1);
    p.drawLine(kNameWidth - 1, 0, kNameWidth - 1, rows * kRowHeight);
}

// ---- RegisterScreen ----

RegisterScreen::RegisterScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_month(currentMonth()), m_editDay(&editDay), m_page(new Page(QStringLiteral("Monthly register"), this))
{
    setObjectName(QStringLiteral("qv_register_screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);
    m_page->setObjectName(QStringLiteral("qv_register_page"));
    QPushButton *refresh = m_page->header()->addRefreshButton();
    connect(refresh, &QPushButton::clicked, this, [this] {
        // The current month may have moved on while the page stood open, so the arrow is checked
        // along with the reload.
        refreshNext();
        if (m_loader)
            m_loader->refresh();
    });
    m_page->header()->addBell(m_ctx, &NotificationsScreen::make);

    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *navHolder = new QWidget(body);
    m_navRow = new QVBoxLayout(navHolder);
    m_navRow->setContentsMargins(0, 4, 0, 4);
    m_column->addWidget(navHolder);
    m_filters = new FilterBar;
    m_filters->setObjectName(QStringLiteral("qv_register_filters"));
    m_filterRow = new ListAlignedRow(m_filters, kNoWidthLimit, body);
    // Stays hidden until loadDepartments() has chips to put in it.
    m_filterRow->hide();
    m_column->addWidget(m_filterRow);
    m_page->setBody(body);
    showMonthNav();
    showContent();
}

// The month is that of nowIst(), not of the machine's own clock zone. It is given as the first of
// the month, so comparing two such dates compares months.
QDate RegisterScreen::currentMonth()
{
    const QDate today = Fmt::nowIst().date();
    return {today.year(), today.month(), 1};
}

// Searches the content shown at the moment, as a loader's content can be replaced. It is null
// before there is content and when nobody is in the register.
RegisterGrid *RegisterScreen::grid() const
{
    QWidget *content = m_loader ? m_loader->content() : nullptr;
    return content ? content->findChild<RegisterGrid *>() : nullptr;
}

void RegisterScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page may have stayed open into another month.
    refreshNext();
    // The flag is set before the request, so a failed one is not repeated when the page is shown
    // again.
    if (!m_departmentsAsked) {
        m_departmentsAsked = true;
        startDetached(loadDepartments(), QStringLiteral("Departments: "));
    }
}

QCoro::Task<> RegisterScreen::loadDepartments()
{
    const auto self = watch(this);
    OrgLists &org = m_ctx.services->org;
    JsonValue reply;
    try {
        auto request = org.lists();
        reply = co_await std::move(request);
    } catch (const ApiException &) {
        // Without departments the chips simply stay away.
        co_return;
    }
    // The screen may have been closed during the request, so this comes before the first use of a
    // member.
    if (!alive(self))
        co_return;
    const QStringList names = OrgLists::names(reply, "departments");
    m_departments = names;
    if (names.isEmpty())
        co_return;
    // "All" comes first with an empty value, which chooseDepartment() reads as no department. Each
    // name is therefore one place further on than in m_departments.
    FilterRow<QString>::Options options{{QString(), QStringLiteral("All")}};
    for (const QString &name : names)
        options.append({name, name});
    m_chips = m_filters->addChips<QString>(options, m_department.value_or(QString()),
                                           [this](QString name) { chooseDepartment(name); });
    m_chips->setObjectName(QStringLiteral("qv_register_departments"));
    m_filterRow->show();
}

void RegisterScreen::showMonthNav()
{
    // The old header goes later: the arrow that asked for the change is inside it.
    if (m_nav) {
        m_navRow->removeWidget(m_nav);
        m_nav->hide();
        m_nav->deleteLater();
    }
    // The target date is used for its direction only; shift() then works out the month and checks
    // it.
    m_nav = new MonthNav(m_month, [this](QDate to) { shift(to < m_month ? -1 : 1); });
    m_nav->setObjectName(QStringLiteral("qv_register_month"));
    // The new header has a new arrow, which has to be switched off again if this is the current
    // month.
    refreshNext();
    m_navRow->addWidget(m_nav);
}

void RegisterScreen::refreshNext()
{
    if (m_nav)
        m_nav->nextButton()->setEnabled(m_month < currentMonth());
}

// Going back has no limit here, but a step past the current month is dropped. In March, a step
// from February leads to March, and one from March does nothing.
void RegisterScreen::shift(int step)
{
    const QDate candidate = m_month.addMonths(step);
    if (candidate > currentMonth())
        return;
    // Both calls below read m_month, so it is set before them.
    m_month = candidate;
    showMonthNav();
    showContent();
}

void RegisterScreen::chooseDepartment(const QString &name)
{
    const std::optional<QString> chosen = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    if (chosen == m_department)
        return;
    m_department = chosen;
    // Index 0 is "All", so the second department, at 1, selects chip 2. A name missing from the
    // list gives -1 + 1 and falls back to "All".
    if (m_chips)
        m_chips->setSelectedIndex(chosen ? int(m_departments.indexOf(*chosen)) + 1 : 0);
    showContent();
}

// Carries the rows from loadMonth(), which fills it, to the builder and the updater of the same
// loader, which empty it through take().
struct RegisterScreen::ReadAhead {
    // The people of the reply they were read from, which the loader moves, never copies.
    const void *source = nullptr;
    std::shared_ptr<const RegisterGrid::Month> month;

    // The rows of `reply`: those read ahead when they are its own, else read now.
    std::shared_ptr<const RegisterGrid::Month> take(const JsonValue &reply)
    {
        // Moving the rows out means they are used once; a second call, even for the same reply,
        // reads it again.
        std::shared_ptr<const RegisterGrid::Month> out = std::move(month);
        // The addresses are compared and never followed, so a source whose reply is gone does no
        // harm. Rows that the worker failed to produce are null and fail the first test.
        const bool own = out && source == static_cast<const void *>(peopleOf(reply));
        source = nullptr;
        return own ? out : RegisterGrid::read(reply);
    }
};

namespace {

// Holds the reply by shared pointer, so it stays in memory until the worker is done, even if the
// waiting coroutine ends earlier.
std::shared_ptr<const RegisterGrid::Month> readRegisterAway(std::shared_ptr<const JsonValue> reply) noexcept
{
    try {
        return RegisterGrid::read(*reply);
    } catch (...) {
        return nullptr; // out of memory: the builder reads it again, where it is reported
    }
}

// The month, and its rows read on a worker: read on the event loop they held it for about
// as long as the whole reply's handling took otherwise.
QCoro::Task<JsonValue> loadMonth(AdminAttendanceService service, QDate month, std::optional<QString> department,
                                 std::shared_ptr<RegisterScreen::ReadAhead> ahead)
{
    auto request = service.monthRegister(month, department);
    JsonValue received = co_await std::move(request);
    const auto reply = std::make_shared<JsonValue>(std::move(received));
    QFuture<std::shared_ptr<const RegisterGrid::Month>> reading = QtConcurrent::run(&readRegisterAway, reply);
    std::shared_ptr<const RegisterGrid::Month> rows = co_await std::move(reading);
    // Taken before the reply is moved on. A move hands over the storage, so the people array keeps
    // its address and take() recognises it; a copy would have another address and be read a second
    // time.
    ahead->source = peopleOf(*reply);
    ahead->month = std::move(rows);
    // The worker has finished by now, so emptying the shared reply takes nothing away from it.
    JsonValue out = std::move(*reply);
    co_return out;
}

} // namespace

void RegisterScreen::showContent()
{
    // A loader of its own for every month and department, so a reply for a pair no longer
    // shown has nowhere to land.
    if (Loader *old = m_loader.data()) {
        m_column->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    const AdminAttendanceService service = m_ctx.services->adminAttendance;
    const QString key = Fmt::monthKey(QDateTime(m_month, QTime(0, 0)));
    const QDate month = m_month;
    const std::optional<QString> department = m_department;
    // A new one for each loader, so a slow load for the month just left cannot put its rows where
    // the new loader's builder looks.
    const auto ahead = std::make_shared<ReadAhead>();
    Loader::Load load = [service, month, department, ahead] { return loadMonth(service, month, department, ahead); };
    Loader::Builder builder = [this, ahead](const JsonValue &reply, Loader *loader) { return buildContent(reply, loader, ahead); };
    m_loader = new Loader(std::move(load), std::move(builder));
    m_loader->setObjectName(QStringLiteral("qv_register_loader"));
    // Today's cell (working now, not yet in) is as of the load: shown again on a later day,
    // the month asks again.
    m_loader->setDayBound(true);
    m_loader->setProperty("month", key);
    m_loader->setProperty("department", m_department.value_or(QString()));
    m_column->addWidget(m_loader, 1);
}

namespace {

QWidget *nobodyInRegister()
{
    return new EmptyState(Icons::group, QStringLiteral("Nobody to show"), QStringLiteral("Add employees, or choose another department."));
}

bool anyoneInRegister(const JsonValue &reply)
{
    const JsonValue *people = peopleOf(reply);
    return people && !people->empty();
}

} // namespace

// Builds the content for a loader's reply and sets how later replies are handled. The named body
// stays in the list while fillContent() changes what is inside it.
QWidget *RegisterScreen::buildContent(const JsonValue &reply, Loader *loader, const std::shared_ptr<ReadAhead> &ahead)
{
    refreshNext();
    if (!anyoneInRegister(reply)) {
        // The message for an empty register has no body that an updater could find, so an updater
        // set earlier is taken away.
        loader->setUpdate({});
        return nobodyInRegister();
    }
    auto *list = new PageList(nullptr, kNoWidthLimit);
    list->setObjectName(QStringLiteral("qv_register_list"));
    QWidget *body = Box::column(nullptr, 0);
    body->setObjectName(QStringLiteral("qv_register_body"));
    list->addWidget(body);
    fillContent(body, reply, ahead);
    // Later replies of this month go into the grid shown, which keeps its sideways place.
    loader->setUpdate([this, ahead](QWidget *content, const JsonValue &data) {
        refreshNext();
        if (auto *shown = content->findChild<QWidget *>(QStringLiteral("qv_register_body")))
            fillContent(shown, data, ahead);
    });
    return list;
}

// Has three outcomes: a grid that is already there gets new rows, a reply without people leaves
// the message alone in the body, and otherwise legend, grid and hint are built.
void RegisterScreen::fillContent(QWidget *body, const JsonValue &reply, const std::shared_ptr<ReadAhead> &ahead)
{
    const bool anyone = anyoneInRegister(reply);
    if (RegisterGrid *grid = body->findChild<RegisterGrid *>(); grid && anyone) {
        grid->setMonth(ahead->take(reply));
        return;
    }
    QVBoxLayout *column = Box::columnOf(body);
    // Also removes the grid when the people are gone, so the next reply with people builds a new
    // one.
    clearLayout(column);
    if (!anyone) {
        column->addWidget(nobodyInRegister());
        return;
    }
    QVBoxLayout *rows = column;
    rows->addWidget(codeLegend(nullptr));
    rows->addSpacing(12);
    // The callback holds a watch on the screen and tests it before use, so a tap does nothing once
    // the screen is gone.
    const auto screen = watch(this);
    auto *grid = new RegisterGrid(ahead->take(reply), [screen](int person, int day) {
        if (alive(screen))
            startDetached(screen->openDay(person, day), QStringLiteral("Register: "));
    });
    auto *card = new AppCard(grid);
    card->setObjectName(QStringLiteral("qv_register_card"));
    card->setPadding(0);
    rows->addWidget(card);
    rows->addSpacing(10);
    rows->addWidget(new TextLabel(QStringLiteral("Tap any day to see or correct it."),
                                Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_register_hint"))));
}

QCoro::Task<> RegisterScreen::openDay(int person, int day)
{
    RegisterGrid *shown = grid();
    if (!shown)
        co_return;
    const QString date = shown->date(person, day);
    // Compares text, which gives the order of dates only while both have the year first and
    // leading zeros. Days after today are not opened.
    if (date.isEmpty() || date > Fmt::ymd(Fmt::nowIst()))
        co_return;
    // One day at a time: a second tap while a lookup or its form is open starts nothing.
    if (Action::Mark::isSet(*this, kOpeningDay))
        co_return;
    // An optional, so the mark can be lifted before the coroutine ends. There is no wait between
    // the test above and setting it, so a second tap cannot slip in between.
    std::optional<Action::Mark> mark;
    mark.emplace(*this, kOpeningDay);
    // The id and name are read before the first wait. A reload could put other rows in the grid
    // meanwhile, and the same index would then mean another person.
    const qint64 userId = shown->userId(person);
    const QString name = shown->name(person);
    const auto self = watch(this);
    const AdminAttendanceService service = m_ctx.services->adminAttendance;
    const Action::Job lookup = [service, userId, date]() { return service.day(userId, date); };
    auto run = Action::run(this, Action::unmarked, lookup);
    const std::optional<JsonValue> reply = co_await std::move(run);
    // No reply means the lookup gave nothing to edit, and no form is opened.
    if (!alive(self) || !reply)
        co_return;
    JsonValue record = *reply;
    // A day never recorded comes without the person's name; the form names whose day it is.
    if (Json::s(record, "employee_name").isEmpty() && record.is_object())
        record["employee_name"] = name.toStdString();
    // Calls the function held in m_editDay, which the constructor sets to editDay. The result says
    // whether something was saved.
    auto edit = m_editDay(this, m_ctx, std::move(record));
    const bool saved = co_await std::move(edit);
    if (!alive(self))
        co_return;
    // Lifted before the reload, so another day can be opened while the register is being fetched.
    mark.reset();
    // A form closed without saving changed nothing here, so the month is not fetched again.
    if (!saved || !m_loader)
        co_return;
    auto again = m_loader->reload();
    co_await std::move(again);
}
