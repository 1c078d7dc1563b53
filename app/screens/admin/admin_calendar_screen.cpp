/*
 * Shows one month of calendar entries and lets an administrator add and remove them. A month pager
 * fetches a month and passes the reply to buildMonth, which draws the grid, the legend and a card
 * of rows; a tap on a day goes to openDay, whose sheet leads back to the page's add and remove.
 * Clicks reach those coroutines through small free functions that take a weak pointer, and code
 * that resumes after an await checks that its widget still lives before touching it. The entry
 * form holds the values to send and closes its sheet with true on success, which is what add waits
 * for before it loads the month again.
 */
#include "screens/admin/admin_calendar_screen.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/format.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/shared/notifications_screen.h"
#include "core/record.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/flow_layout.h"
#include "widgets/floating_button.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/month_grid.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/picker_field.h"
#include "widgets/pickers.h"
#include "widgets/responsive.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Given to both the pager and the list inside each month, so the two keep one width.
constexpr int kCalendarWidth = 1000;
// Names the busy state of the form's add action; submit passes it on together with the form.
constexpr const char *kAddBusy = "qv_admin_calendar_add_busy";

// Every entry of a day that is a record, in its order.
QList<JsonValue> itemsOf(const JsonValue &day)
{
    QList<JsonValue> items;
    // A list holding an object, a null and a text gives one item. The month's card and the day's
    // sheet both take their rows from here, so they show the same entries.
    for (const JsonValue &item : Json::list(day, "items"))
        if (item.is_object())
            items << item;
    return items;
}

// Bridge from a click to the add coroutine. The parameters are values, so they live in this
// coroutine's frame and stay valid when the lambda that started it, or the sheet that owned that
// lambda, is gone. A screen already destroyed ends it here.
QCoro::Task<> addFor(QPointer<AdminCalendarScreen> screen, QString date)
{
    if (!screen)
        co_return;
    auto adding = screen->add(std::move(date));
    co_await std::move(adding);
}

// Works as addFor does, for a removal: the entry travels as a copy, independent of the row that
// was clicked.
QCoro::Task<> removeFor(QPointer<AdminCalendarScreen> screen, JsonValue item)
{
    if (!screen)
        co_return;
    auto removing = screen->remove(std::move(item));
    co_await std::move(removing);
}

// The submit button runs this and not the member directly, so a form that is already gone is
// noticed before submit is entered.
QCoro::Task<> submitEntryForm(QPointer<CalendarEntryForm> form)
{
    if (!form)
        co_return;
    auto submitting = form->submit();
    co_await std::move(submitting);
}

QCoro::Task<> pickEntryDay(QPointer<CalendarEntryForm> form)
{
    if (!form)
        co_return;
    auto picking = form->pickDay();
    co_await std::move(picking);
}

// A kind that is neither "holiday" nor "working_day", an empty one included, gets the event icon.
// kindRole splits the kinds the same way, so a new kind has to be added to both or its icon and
// colour disagree.
char32_t kindIcon(const QString &kind)
{
    if (kind == QLatin1String("holiday"))
        return Icons::eventBusy;
    if (kind == QLatin1String("working_day"))
        return Icons::work;
    return Icons::event;
}

// Bad, good and info are the same three theme roles that dotColor and the legend use; a change
// here has to be made there too, or the rows no longer match the grid's dots.
Text::Role kindRole(const QString &kind)
{
    if (kind == QLatin1String("holiday"))
        return Text::Role::bad;
    if (kind == QLatin1String("working_day"))
        return Text::Role::good;
    return Text::Role::info;
}

// Makes the bin button in one of two ways: a drawn icon in the theme's "bad" colour for the day's
// sheet, or the glyph as button text for the month's card.
QPushButton *removeButton(QWidget *parent, bool danger)
{
    QPushButton *button = nullptr;
    if (danger) {
        // The sheet is made anew each time it opens, so a fixed colour follows the theme enough.
        button = new QPushButton(parent);
        button->setIcon(Icons::icon(Icons::deleteIcon, ThemeX::c().bad, 22));
        button->setIconSize(QSize(22, 22));
    } else {
        // Here the bin is text and not a picture, so no colour is fixed when the button is made.
        button = new QPushButton(Icons::glyph(Icons::deleteIcon), parent);
    }
    button->setObjectName(QStringLiteral("qv_admin_calendar_remove"));
    button->setProperty("kind", QStringLiteral("icon"));
    button->setToolTip(QStringLiteral("Remove"));
    // The button shows no words, so its name for screen readers has to be set by hand.
    button->setAccessibleName(QStringLiteral("Remove"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// One entry: its kind's icon, the title, the line under it and, when the entry can be
// addressed, the removal button.
QWidget *entryRow(const JsonValue &item, const QString &line, bool dangerButton, std::function<void()> onRemove,
                  QWidget *parent)
{
    const QString kind = Json::s(item, "kind");
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("qv_admin_calendar_item"));
    // On the row this property holds the entry's own kind; on the removal button the property of
    // the same name holds "icon".
    row->setProperty("kind", kind);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel *glyph = Icons::label(kindIcon(kind), 22, row);
    Text::setRole(glyph, kindRole(kind));
    layout->addWidget(glyph, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    auto *texts = Box::column(row, 1);
    Box::columnOf(texts)->addWidget(new TextLabel(Json::s(item, "title"),
                                                Text::style(ThemeX::t().titleSmall).named(QStringLiteral("qv_item_title")), texts));
    Box::columnOf(texts)->addWidget(
        new TextLabel(line, Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_item_line")), texts));
    layout->addWidget(texts, 1);
    // An entry whose id cannot be addressed is still listed, just without a button.
    // AdminCalendarScreen::remove makes the same test again before it asks anything.
    if (CalendarService::canAddress(Record::id(item))) {
        QPushButton *remove = removeButton(row, dangerButton);
        // The row is the connection's context object, so the connection ends when the row is
        // destroyed.
        QObject::connect(remove, &QPushButton::clicked, row, std::move(onRemove));
        layout->addSpacing(8);
        layout->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return row;
}

// Explains the grid's dots. The colours are given as members of AppColors and have to stay the
// ones dotColor returns: bad for a holiday, info for an event, good for a working day.
QWidget *entryLegend(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("qv_admin_calendar_legend"));
    auto *flow = new FlowLayout(holder, FlowLayout::left, 14, 4);
    flow->addWidget(new LegendDot(ChartColor::role(&AppColors::bad), QStringLiteral("Holiday"), holder));
    flow->addWidget(new LegendDot(ChartColor::role(&AppColors::info), QStringLiteral("Event"), holder));
    flow->addWidget(new LegendDot(ChartColor::role(&AppColors::good), QStringLiteral("Working day"), holder));
    return holder;
}

} // namespace

// ---- The page ----

AdminCalendarScreen::AdminCalendarScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_admin_calendar_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *page = new Page(QStringLiteral("Work calendar"), this);
    page->setObjectName(QStringLiteral("qv_admin_calendar_page"));
    page->header()->addBackButton();
    page->header()->addBell(m_ctx, &NotificationsScreen::make);

    // The lambda keeps its own copy of the service and does not capture the screen, so a load does
    // not depend on the screen's members.
    MonthPager::Load load = [calendar = m_ctx.services->calendar](QDate month) { return calendar.entries(month); };
    const auto self = watch(this);
    MonthPager::Builder builder = [self](QDate month, const JsonValue &reply, MonthNav *nav) -> QWidget * {
        // The pager may call this after the screen has gone; it then gets an empty widget, not a
        // null pointer.
        return alive(self) ? self->buildMonth(month, reply, nav) : new QWidget;
    };
    m_months = new MonthPager(std::move(load), std::move(builder), kCalendarWidth);
    m_months->setObjectName(QStringLiteral("qv_admin_calendar_months"));
    // Pulling to refresh goes to the pager, which knows the month on view.
    page->setRefresh([months = m_months] { return months->refresh(); });
    page->setBody(m_months);
    layout->addWidget(page);

    m_add = FloatingButton::round(Icons::add, QStringLiteral("Add to calendar"));
    m_add->setObjectName(QStringLiteral("qv_admin_calendar_add"));
    m_add->anchorTo(this);
    // The floating button opens the form for today, whatever month is shown; the day's sheet opens
    // it for the day that was tapped.
    connect(m_add, &QPushButton::clicked, this,
            [self] { startDetached(addFor(self, CalendarDay::today()), QStringLiteral("Work calendar: ")); });
    // Puts the button back on top of its siblings after each change of month, so that it is not
    // covered.
    connect(m_months, &MonthPager::monthChanged, m_add, &QWidget::raise);
}

// The pager holds the month and its loader. The screen keeps no copy of either, so there is
// nothing to bring in line when the month changes.
QDate AdminCalendarScreen::month() const { return m_months->month(); }

Loader *AdminCalendarScreen::loader() const { return m_months->loader(); }

void AdminCalendarScreen::showMonth(QDate first) { m_months->showMonth(first); }

// Static and without state, so buildMonth can hand it to the grid as a plain function. The palette
// is read at each call, so the answer follows the theme in use at that moment.
QColor AdminCalendarScreen::dotColor(const JsonValue &day)
{
    const AppColors &c = ThemeX::c();
    switch (CalendarDay::entryMark(day)) {
    case CalendarDay::Mark::holiday:
        return c.bad;
    case CalendarDay::Mark::workingDay:
        return c.good;
    case CalendarDay::Mark::event:
        return c.info;
    default:
        // A default QColor is invalid, which stands for "no dot" here; a valid colour would mark
        // days that have no such entry.
        return QColor();
    }
}

// Builds the widget for one loaded month: grid and legend in the left pane, the month's entries in
// the right one. It changes no member, so it can run anew for each reply.
QWidget *AdminCalendarScreen::buildMonth(QDate month, const JsonValue &reply, MonthNav *nav)
{
    const auto self = watch(this);
    const QList<JsonValue> days = Json::list(reply, "days");
    auto *list = new PageList(nullptr, kCalendarWidth, 96);
    list->setObjectName(QStringLiteral("qv_admin_calendar_list"));
    auto *panes = new TwoPane(460, 900, 20);

    auto *left = Box::column(nullptr, 0);
    // The navigation row may be null; then the left column starts with the grid and gets no gap
    // above it.
    if (nav) {
        Box::columnOf(left)->addWidget(nav);
        Box::columnOf(left)->addSpacing(4);
    }
    // The grid can report a tap late, so the screen is checked before openDay is called on it.
    auto *grid = new MonthGrid(month, CalendarDay::today(), days, [self](const JsonValue &day) {
        if (alive(self))
            self->openDay(day);
    }, &AdminCalendarScreen::dotColor);
    grid->setObjectName(QStringLiteral("qv_admin_calendar_grid"));
    auto *gridCard = new AppCard(grid, left);
    gridCard->setPadding(10);
    Box::columnOf(left)->addWidget(gridCard);
    Box::columnOf(left)->addSpacing(10);
    Box::columnOf(left)->addWidget(entryLegend(left));
    Box::columnOf(left)->addSpacing(14);
    panes->addLeft(left);

    // Made without a parent because it is not yet known whether the column will be used: below it
    // either goes into the card or is deleted.
    auto *entries = Box::column(nullptr, 0);
    for (const JsonValue &day : days) {
        const QString date = Json::s(day, "date");
        for (const JsonValue &item : itemsOf(day)) {
            // The rows of the card come from many days, so each line starts with its date. The
            // day's sheet has the date as its heading and uses the line for the description.
            const QString line = Fmt::dayMedium(date) + Text::dot + CalendarDay::kindText(item);
            // The gap goes before each row except the first. Spacings count as layout items too:
            // three rows give row, gap, row, gap, row, a count of 5, and an empty month gives 0.
            if (Box::columnOf(entries)->count() > 0)
                Box::columnOf(entries)->addSpacing(12);
            // The entry is captured by value, since the loop's reference ends long before a click
            // comes.
            Box::columnOf(entries)->addWidget(entryRow(item, line, false, [self, item] {
                startDetached(removeFor(self, item), QStringLiteral("Work calendar: "));
            }, entries));
        }
    }
    auto *card = new AppCard(nullptr);
    card->setObjectName(QStringLiteral("qv_admin_calendar_entries"));
    if (Box::columnOf(entries)->count() > 0) {
        card->setChild(entries);
    } else {
        // The column has no parent that would delete it, so it has to be freed here before the
        // empty state takes its place.
        delete entries;
        auto *empty = new EmptyState(Icons::eventAvailable, QStringLiteral("Nothing scheduled this month"),
                                     QStringLiteral("Tap a day to add a holiday or event."));
        empty->setObjectName(QStringLiteral("qv_admin_calendar_empty"));
        card->setChild(empty);
    }
    panes->addRight(card);
    list->addWidget(panes);
    return list;
}

// Opens the sheet of one day: its heading, its type, its entries with their removal buttons and a
// button to add another. The fields are read out of the day first, so the builder works on its own
// copies and not on the caller's reference.
void AdminCalendarScreen::openDay(const JsonValue &day)
{
    const QString date = Json::s(day, "date");
    const QString dayType = Json::s(day, "day_type");
    const QList<JsonValue> items = itemsOf(day);
    const auto self = watch(this);
    // The dialog of large windows sets its content 20 below its top; a bottom sheet has no room there.
    const int top = ResponsiveContext::isLargeScreen(this) ? 0 : 20;
    ContentBuilder build = [self, date, dayType, items, top]() -> QWidget * {
        auto *content = Box::column(nullptr, 0, QMargins(20, top, 20, 20));
        content->setObjectName(QStringLiteral("qv_admin_calendar_sheet"));
        QVBoxLayout *layout = Box::columnOf(content);
        layout->addWidget(new TextLabel(Fmt::dayLong(date),
                                      Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_admin_calendar_day")), content));
        layout->addSpacing(2);
        // Only "holiday" and "weekly_off" have words of their own; "working", an empty or an
        // unknown type all read as "Working day".
        const QString typeText = dayType == QLatin1String("holiday")      ? QStringLiteral("Holiday")
                                 : dayType == QLatin1String("weekly_off") ? QStringLiteral("Weekly off")
                                                                          : QStringLiteral("Working day");
        layout->addWidget(new TextLabel(typeText,
                                      Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_admin_calendar_type")),
                                      content));
        layout->addSpacing(14);
        // Closed first, then the question or the form opens over the page.
        const auto closeSheet = [content] {
            // Looks up the overlay at the time of the click, and does nothing when the content is
            // not in one.
            if (Overlay *overlay = Overlay::of(content))
                overlay->close();
        };
        for (const JsonValue &item : items) {
            const std::optional<QString> description = Json::sOrNull(item, "description");
            // The description takes the line when the entry has one; otherwise the words for its
            // kind do.
            const QString line = description ? *description : CalendarDay::kindText(item);
            // The removal is started on the screen and not on the sheet, because the sheet is
            // closed just before and cannot carry the question that follows.
            layout->addWidget(entryRow(item, line, true, [self, item, closeSheet] {
                closeSheet();
                startDetached(removeFor(self, item), QStringLiteral("Work calendar: "));
            }, content));
            layout->addSpacing(10);
        }
        layout->addSpacing(6);
        auto *add = new QPushButton(Icons::icon(Icons::add, ThemeX::c().text, 20), QStringLiteral("Add holiday or event"), content);
        add->setObjectName(QStringLiteral("qv_admin_calendar_day_add"));
        add->setCursor(Qt::PointingHandCursor);
        QObject::connect(add, &QPushButton::clicked, content, [self, date, closeSheet] {
            closeSheet();
            startDetached(addFor(self, date), QStringLiteral("Work calendar: "));
        });
        layout->addWidget(add, 0, Qt::AlignLeft);
        return content;
    };
    // The sheet gives no answer that matters here: its buttons start their own work, so the result
    // is dropped.
    startDetached(dropResult(showSheet(this, std::move(build))), QStringLiteral("Work calendar: "));
}

QCoro::Task<> AdminCalendarScreen::add(QString date)
{
    const auto self = watch(this);
    AppContext *ctx = &m_ctx;
    // Captures the context's address and the date by value, so the builder needs nothing from the
    // screen itself.
    const ContentBuilder build = [ctx, date]() -> QWidget * { return new CalendarEntryForm(*ctx, date); };
    const QString title = CalendarEntryForm::titleFor(date);
    auto sheet = showFormSheet(this, build, title);
    const JsonValue result = co_await std::move(sheet);
    // The form closes with true after a successful add. Any other result, such as null or false,
    // leaves the month as it is. The type is tested first because get<bool>() is meant for a
    // boolean value.
    if (!alive(self) || !(result.is_boolean() && result.get<bool>()))
        co_return;
    // The loader is asked for now and not before the sheet opened, so it is the one the pager has
    // at this moment.
    auto again = reloadOf(loader());
    co_await std::move(again);
}

// Runs in a fixed order: check the id, ask, send, load again. The screen is checked after both
// waits, since it can be closed while the question is open or the request is under way.
QCoro::Task<> AdminCalendarScreen::remove(JsonValue item)
{
    const auto self = watch(this);
    const JsonValue id = Record::id(item);
    // An entry that cannot be addressed is never offered for removal; nothing goes out for it.
    if (!CalendarService::canAddress(id))
        co_return;
    const QString title = QStringLiteral("Remove \"") + Json::s(item, "title") + QStringLiteral("\"?");
    auto question = confirmDialog(this, title, QStringLiteral("It will disappear from everyone's calendar."),
                                  QStringLiteral("Remove"), true);
    const bool confirmed = co_await std::move(question);
    if (!confirmed || !alive(self))
        co_return;
    // The job holds copies of the service and the id, so it does not reach into the screen while
    // it runs.
    const std::function<QCoro::Task<>()> drop = [calendar = m_ctx.services->calendar, id]() { return calendar.remove(id); };
    auto run = Action::run(this, Action::unmarked, drop, QStringLiteral("Removed"));
    co_await std::move(run);
    if (!alive(self))
        co_return;
    auto again = reloadOf(loader());
    co_await std::move(again);
}

// ---- The entry form ----

CalendarEntryForm::CalendarEntryForm(AppContext &ctx, QString date, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_date(std::move(date))
{
    setObjectName(QStringLiteral("qv_calendar_entry_form"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    const auto self = watch(this);

    m_dateField = new PickerField(QStringLiteral("Date"), Icons::calendarToday, this);
    m_dateField->setObjectName(QStringLiteral("qv_calendar_entry_date"));
    connect(m_dateField, &PickerField::opened, this,
            [self] { startDetached(pickEntryDay(self), QStringLiteral("Work calendar: ")); });
    layout->addWidget(m_dateField);
    // The field has to exist before this call, which fills it. m_date is passed to its own setter,
    // where the assignment changes nothing. The form is not yet in a sheet during construction, so
    // add gives the first title itself through titleFor.
    setDate(m_date);

    // The keys go out unchanged as "kind" in body(), and kindIcon and kindRole compare against the
    // same words; only the labels beside them are free to change.
    const ChoiceField::Options kinds = {{QStringLiteral("holiday"), QStringLiteral("Holiday (no attendance needed)")},
                                        {QStringLiteral("event"), QStringLiteral("Event (a normal working day)")},
                                        {QStringLiteral("working_day"), QStringLiteral("Working day (overrides an off day)")}};
    m_typeField = new ChoiceField(QStringLiteral("Type"), kinds, m_kind, this);
    m_typeField->setObjectName(QStringLiteral("qv_calendar_entry_type"));
    // No choice counts as "holiday", the value m_kind starts with, so the kind sent is not empty.
    connect(m_typeField, &ChoiceField::chosen, this,
            [this](const QString &key) { m_kind = key.isEmpty() ? QStringLiteral("holiday") : key; });
    layout->addWidget(m_typeField);

    m_title = new FormField(QStringLiteral("Title"), FormField::line, this);
    m_title->setObjectName(QStringLiteral("qv_calendar_entry_title"));
    m_title->setLimit(120);
    layout->addWidget(m_title);

    m_description = new FormField(QStringLiteral("Description (optional)"), FormField::line, this);
    m_description->setObjectName(QStringLiteral("qv_calendar_entry_description"));
    m_description->setLimit(500);
    layout->addWidget(m_description);

    auto *notifyRow = new QWidget(this);
    auto *row = new QHBoxLayout(notifyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new TextLabel(QStringLiteral("Notify all employees"), Text::style(ThemeX::t().bodyLarge), notifyRow), 1);
    m_notifySwitch = new ToggleSwitch(notifyRow);
    m_notifySwitch->setObjectName(QStringLiteral("qv_calendar_entry_notify"));
    m_notifySwitch->setAccessibleName(QStringLiteral("Notify all employees"));
    m_notifySwitch->setOn(m_notify);
    // The switch reports what was asked for, and the handler then sets it. m_notify and the switch
    // are changed together, because body() reads the member and not the switch.
    connect(m_notifySwitch, &ToggleSwitch::requested, this, [this](bool on) {
        m_notify = on;
        m_notifySwitch->setOn(on);
    });
    row->addWidget(m_notifySwitch);
    layout->addWidget(notifyRow);

    m_submit = new BusyButton(QStringLiteral("Add"), [self] { return submitEntryForm(self); }, std::nullopt, false, this);
    m_submit->setObjectName(QStringLiteral("qv_calendar_entry_add"));
    layout->addWidget(m_submit);
}

QString CalendarEntryForm::titleFor(const QString &date) { return QStringLiteral("Add to ") + Fmt::dayMedium(date); }

// Keeps three things in step: the date that is sent, the text in the field and the title of the
// sheet. Assigning m_date alone would leave the other two showing the former day.
void CalendarEntryForm::setDate(const QString &date)
{
    m_date = date;
    m_dateField->setValue(Fmt::dayLong(date));
    setFormSheetTitle(this, titleFor(date));
}

JsonValue CalendarEntryForm::body() const
{
    JsonValue out = JsonValue::object();
    out["day"] = m_date.toStdString();
    out["kind"] = m_kind.toStdString();
    // Typed text goes out without outer blanks: "  Founders day " is sent as "Founders day". A
    // description left empty is still sent, as an empty text.
    out["title"] = m_title->text().trimmed().toStdString();
    out["description"] = m_description->text().trimmed().toStdString();
    out["notify"] = m_notify;
    return out;
}

QCoro::Task<> CalendarEntryForm::submit()
{
    // Tests the trimmed title, as body() sends it, so a title of three blanks is refused here and
    // no request is made.
    if (m_title->text().trimmed().isEmpty()) {
        m_title->setError(QStringLiteral("Give it a title"));
        co_return;
    }
    // Takes away the error of an earlier try before the new one starts.
    m_title->setError(std::nullopt);
    const auto self = watch(this);
    // An action without a value: any success closes the form, also one answered with null,
    // so a second press cannot add the entry twice.
    const std::function<QCoro::Task<>()> send = [calendar = m_ctx.services->calendar, b = body()]() { return calendar.add(b); };
    auto run = Action::run(this, Action::Busy{this, kAddBusy}, send, QStringLiteral("Added to the calendar"));
    const bool added = co_await std::move(run);
    // After a failure the sheet stays open with all that was typed, ready for another try.
    if (!added || !alive(self))
        co_return;
    // The value given here is the result that AdminCalendarScreen::add is waiting for; closing
    // without true would leave the month as it was before.
    if (Overlay *overlay = Overlay::of(self))
        overlay->close(true);
}

QCoro::Task<> CalendarEntryForm::pickDay()
{
    const auto self = watch(this);
    QDate from = QDate::fromString(m_date, Qt::ISODate);
    // A date that cannot be read as ISO falls back to today, so the picker and its range start
    // from a valid day.
    if (!from.isValid())
        from = Fmt::nowIst().date();
    // The range is counted from the form's date, not from today. Picking the last day, 730 ahead,
    // and opening the picker again moves the far end to 1460 days after the first date.
    auto picking = pickDate(this, from, from.addDays(-365), from.addDays(730));
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!alive(self) || !chosen)
        co_return;
    // Stored as ISO text, the form that fromString reads above when the picker is opened again.
    setDate(chosen->toString(Qt::ISODate));
}
