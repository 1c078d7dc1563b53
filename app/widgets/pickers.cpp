/*
 * Asks for a date, a date range or a time in an overlay dialog and returns the answer from a
 * coroutine. The three pick functions share one path: put the bounds in order, build the panel,
 * add the control and then the buttons, open the overlay, and await its result. The answer crosses
 * the overlay as text, written by closeWith and parsed after the await. A dismissal brings no
 * text, so the parsing fails and the caller gets nullopt, as it does at once without a context.
 */
#include "widgets/pickers.h"

#include "core/format.h"
#include "widgets/button_row.h"
#include "widgets/icons.h"
#include "widgets/overlay.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "widgets/window_layer.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Results travel through the overlay as text; null is "dismissed".
const QString kDay = QStringLiteral("yyyy-MM-dd");
// Written and read back with this same format, whatever the field displays. It stops at minutes,
// so 14:05:30 comes back as 14:05.
const QString kClock = QStringLiteral("HH:mm");

JsonValue textValue(const QString &text) { return JsonValue(text.toStdString()); }

// Anything but a string, such as the null that Cancel sends, becomes a null text, which no date or
// time format accepts.
QString resultText(const JsonValue &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QDate today() { return Fmt::nowIst().date(); }

QString dayText(QDate day) { return Fmt::dayMedium(day.toString(kDay)); }

// The dialog's surface: the small title, the value in large type, the control, the buttons.
struct PickerPanel {
    QFrame *panel;
    QLabel *value;
    QVBoxLayout *column;
    // Null until addButtons has run, so a handler can be connected to it only after that call.
    QPushButton *ok;
};

PickerPanel makePanel(const char *title)
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("qv_picker"));
    panel->setProperty("overlay", QStringLiteral("dialog"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(0);
    column->addWidget(new TextLabel(QString::fromLatin1(title),
                                  Text::style(ThemeX::t().labelLarge).secondary().named(QStringLiteral("qv_picker_title")),
                                  panel));
    column->addSpacing(8);
    QLabel *value = new TextLabel(QString(), Text::style(ThemeX::t().headlineSmall).noWrap()
                                               .named(QStringLiteral("qv_picker_value")), panel);
    column->addWidget(value);
    column->addSpacing(16);
    // The buttons are left out because the control has to enter the column first, between the
    // value and them.
    return {panel, value, column, nullptr};
}

void addButtons(PickerPanel &picker)
{
    auto *buttons = new ButtonRow(picker.panel);
    // Cancel carries its own null answer, while OK gets its action from each picker, which alone
    // knows how to read its control.
    buttons->addClose(QStringLiteral("Cancel"), JsonValue(), ButtonRow::text, QStringLiteral("qv_picker_cancel"));
    picker.ok = buttons->add(QStringLiteral("OK"), ButtonRow::primary, QStringLiteral("qv_picker_ok"));
    picker.column->addSpacing(12);
    picker.column->addWidget(buttons);
}

Overlay *openPicker(QWidget *context, QFrame *panel)
{
    Overlay::Layout layout;
    layout.placement = Overlay::Placement::Centred;
    layout.maxWidth = 420;
    layout.minWidth = 320;
    layout.shrinkWidth = true;
    layout.insetH = 24;
    layout.insetV = 24;
    // Given as a function, so the panel's size hint is read at each call instead of once here. It
    // holds a plain pointer and must not be called after the panel is gone.
    layout.naturalWidth = [panel] { return panel->sizeHint().width(); };
    return WindowLayer::open(context, panel, std::move(layout));
}

void closeWith(QWidget *inside, const QString &text)
{
    // The overlay is looked up when closing, because the handlers are connected before openPicker
    // creates it. Outside an overlay nothing happens.
    if (Overlay *overlay = Overlay::of(inside))
        overlay->close(textValue(text));
}

// An invalid `first` or `last` leaves that side open, apart from the wide limits of 1900 and 2200
// set below.
QCalendarWidget *makeCalendar(QWidget *parent, QDate first, QDate last)
{
    auto *calendar = new QCalendarWidget(parent);
    calendar->setObjectName(QStringLiteral("qv_picker_calendar"));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setGridVisible(false);
    // Qt's own bounds are wide open; only the given ones apply.
    calendar->setDateRange(first.isValid() ? first : QDate(1900, 1, 1), last.isValid() ? last : QDate(2200, 12, 31));
    calendar->setMinimumSize(300, 260);
    // Saturday is a working day here: only Sunday is marked (Qt marks both by default).
    const AppColors &c = ThemeX::c();
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        QTextCharFormat format;
        format.setForeground(day == Qt::Sunday ? c.bad : c.text);
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), format);
    }
    // The month arrows in the icon font, as every other arrow of the program.
    const std::pair<const char *, char32_t> arrows[] = {{"qt_calendar_prevmonth", Icons::chevronLeft},
                                                        {"qt_calendar_nextmonth", Icons::chevronRight}};
    for (const auto &[name, glyph] : arrows) {
        // The arrows are found by the object names Qt gives them inside the calendar. If a name is
        // not found, that button keeps its own icon.
        if (auto *arrow = calendar->findChild<QToolButton *>(QLatin1String(name))) {
            arrow->setIcon(Icons::icon(glyph, c.text, 24));
            arrow->setIconSize(QSize(24, 24));
        }
    }
    return calendar;
}

// Calls `onKey` for Return and Enter pressed in `widget`, which keeps them from the overlay.
class EnterFilter : public QObject {
public:
    // The filter belongs to `parent` and is destroyed with it. pickTime passes the watched field
    // as parent, so the callback cannot outlive the field it reads.
    EnterFilter(QObject *parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

// An invalid date means no limit on that side, so the two are swapped only when both are valid.
void orderBounds(QDate &first, QDate &last)
{
    if (first.isValid() && last.isValid() && last < first)
        std::swap(first, last);
}

} // namespace

namespace Pickers {

// With bounds from the 10th to the 20th, the 25th becomes the 20th and an invalid value becomes
// the 10th. The fallback is used only when there is no first day, and it is still held to `last`.
// The bounds are put in order here too, since this can be called on its own.
QDate clampDate(QDate value, QDate first, QDate last, QDate fallback)
{
    orderBounds(first, last);
    if (!value.isValid())
        value = first.isValid() ? first : fallback;
    if (first.isValid() && value < first)
        value = first;
    if (last.isValid() && value > last)
        value = last;
    return value;
}

// A missing end makes a range of one day. Each end is clamped on its own and the order is mended
// last: from the 18th to the 12th becomes 12th to 18th, and a range wholly after the last day
// shrinks to that day alone.
DateRange clampRange(DateRange range, QDate first, QDate last, QDate fallback)
{
    DateRange out{clampDate(range.start, first, last, fallback), QDate()};
    out.end = range.end.isValid() ? clampDate(range.end, first, last, fallback) : out.start;
    if (out.end < out.start)
        std::swap(out.start, out.end);
    return out;
}

QString clockText(QTime time)
{
    // The C locale says nothing about the user's habits, so the program's own format is used
    // there; otherwise the system's short format decides.
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? time.toString(QString::fromLatin1(kTimeFormat))
                                           : system.toString(time, QLocale::ShortFormat);
}

} // namespace Pickers

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last)
{
    if (!context)
        co_return std::nullopt;
    // Done before the calendar is built, so that its limits and clampDate work from the same
    // bounds.
    orderBounds(first, last);
    PickerPanel picker = makePanel(Pickers::kDateTitle);
    QCalendarWidget *calendar = makeCalendar(picker.panel, first, last);
    calendar->setSelectedDate(Pickers::clampDate(initial, first, last, today()));
    QLabel *value = picker.value;
    const auto show = [calendar, value] { value->setText(dayText(calendar->selectedDate())); };
    // The starting date was selected before the connection below exists, so the large value is
    // filled once by hand.
    show();
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, value, show);
    picker.column->addWidget(calendar);
    addButtons(picker);
    QObject::connect(picker.ok, &QPushButton::clicked, calendar,
                     [calendar] { closeWith(calendar, calendar->selectedDate().toString(kDay)); });
    // Enter or a double click on a day answers directly, without OK.
    QObject::connect(calendar, &QCalendarWidget::activated, calendar,
                     [calendar](QDate day) { closeWith(calendar, day.toString(kDay)); });

    Overlay *overlay = openPicker(context, picker.panel);
    // The days take the keys (arrows, Enter), not the month buttons above them.
    calendar->setFocus(Qt::PopupFocusReason);
    auto closed = overlay->result();
    const JsonValue result = co_await std::move(closed);
    // Only the text is used from here on, as the dialog's widgets may be gone once the overlay has
    // closed. A dismissal gives an invalid date.
    const QDate day = QDate::fromString(resultText(result), kDay);
    if (!day.isValid())
        co_return std::nullopt;
    co_return day;
}

namespace {

// The range chosen so far on a calendar: one click sets the start, the next the end.
class RangeChooser : public QObject {
public:
    RangeChooser(QCalendarWidget *calendar, QLabel *value, DateRange range)
        : QObject(calendar), m_calendar(calendar), m_value(value), m_range(range)
    {
        connect(calendar, &QCalendarWidget::clicked, this, &RangeChooser::take);
        show();
    }

    // While the end is still to come, the range is the start day alone, so OK after a single click
    // returns one day.
    DateRange range() const { return {m_range.start, m_open ? m_range.start : m_range.end}; }

private:
    void take(QDate day)
    {
        if (day < m_calendar->minimumDate() || day > m_calendar->maximumDate())
            return;
        // A click on the 14th gives 14 to 14 and leaves the range open. A click on the 9th then
        // sets the end, the two are swapped into 9 to 14, and the range is closed. The click after
        // that starts a new range.
        if (m_open) {
            m_range.end = day;
            if (m_range.end < m_range.start)
                std::swap(m_range.start, m_range.end);
            m_open = false;
        } else {
            m_range = {day, day};
            m_open = true;
        }
        show();
    }

    void show()
    {
        const DateRange r = range();
        m_value->setText(r.start == r.end ? dayText(r.start)
                                          : dayText(r.start) + QStringLiteral(" – ") + dayText(r.end));
        // A null date clears the formats of all days. Without this the days of the previous range
        // would stay coloured.
        m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
        QTextCharFormat inside;
        inside.setBackground(ThemeX::c().fill);
        QTextCharFormat end;
        end.setBackground(Brand::yellow);
        end.setForeground(Brand::ink);
        // Both ends are included, and in a range of one day that day gets the end colour. The
        // validity check keeps an invalid start from entering the loop.
        for (QDate d = r.start; d.isValid() && d <= r.end; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, d == r.start || d == r.end ? end : inside);
    }

    QCalendarWidget *m_calendar;
    QLabel *m_value;
    DateRange m_range;
    bool m_open = false; // the start is chosen, the end not yet
};

} // namespace

QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget *context, DateRange initial, QDate first, QDate last)
{
    if (!context)
        co_return std::nullopt;
    orderBounds(first, last);
    PickerPanel picker = makePanel(Pickers::kRangeTitle);
    QCalendarWidget *calendar = makeCalendar(picker.panel, first, last);
    // The chooser takes this as a finished range, so the first click replaces it instead of
    // setting its end.
    const DateRange start = Pickers::clampRange(initial, first, last, today());
    calendar->setSelectedDate(start.start);
    auto *chooser = new RangeChooser(calendar, picker.value, start);
    picker.column->addWidget(calendar);
    addButtons(picker);
    QObject::connect(picker.ok, &QPushButton::clicked, calendar, [calendar, chooser] {
        const DateRange r = chooser->range();
        // Both days travel in one text. The day format contains no slash, so splitting at it gives
        // back exactly two parts.
        closeWith(calendar, r.start.toString(kDay) + QLatin1Char('/') + r.end.toString(kDay));
    });

    Overlay *overlay = openPicker(context, picker.panel);
    calendar->setFocus(Qt::PopupFocusReason);
    auto closed = overlay->result();
    const JsonValue result = co_await std::move(closed);
    const QStringList ends = resultText(result).split(QLatin1Char('/'));
    // A dismissal arrives as a null text, which splits into a single empty part and ends here.
    if (ends.size() != 2)
        co_return std::nullopt;
    DateRange chosen;
    chosen.start = QDate::fromString(ends.at(0), kDay);
    chosen.end = QDate::fromString(ends.at(1), kDay);
    if (!chosen.start.isValid() || !chosen.end.isValid())
        co_return std::nullopt;
    co_return chosen;
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial, QTime earliest, QTime latest)
{
    if (!context)
        co_return std::nullopt;
    if (!earliest.isValid())
        earliest = QTime(0, 0);
    if (!latest.isValid())
        latest = QTime(23, 59);
    // Bounds the wrong way round are swapped, not read as a span over midnight: 22:00 to 06:00
    // becomes 06:00 to 22:00. std::clamp below needs them in order.
    if (latest < earliest)
        std::swap(earliest, latest);
    PickerPanel picker = makePanel(Pickers::kTimeTitle);
    auto *edit = new QTimeEdit(picker.panel);
    edit->setObjectName(QStringLiteral("qv_picker_time"));
    edit->setDisplayFormat(QString::fromLatin1(Pickers::kTimeFormat));
    edit->setTimeRange(earliest, latest);
    // Without a valid initial time the field starts at the earliest one allowed.
    edit->setTime(std::clamp(initial.isValid() ? initial : earliest, earliest, latest));
    // The field is the large value here.
    edit->setFont(Text::style(ThemeX::t().headlineSmall).font);
    picker.value->hide();
    picker.column->addWidget(edit);
    addButtons(picker);
    // OK and Enter share this, so both answer with the same time.
    const auto take = [edit] { closeWith(edit, edit->time().toString(kClock)); };
    QObject::connect(picker.ok, &QPushButton::clicked, edit, take);
    edit->installEventFilter(new EnterFilter(edit, take));

    Overlay *overlay = openPicker(context, picker.panel);
    // Typing starts at the hours (the cursor would sit after AM/PM, where digits go nowhere).
    edit->setSelectedSection(QDateTimeEdit::HourSection);
    auto closed = overlay->result();
    const JsonValue result = co_await std::move(closed);
    // Read with the 24-hour format that `take` wrote, not with the one the field displays.
    const QTime time = QTime::fromString(resultText(result), kClock);
    if (!time.isValid())
        co_return std::nullopt;
    co_return time;
}
