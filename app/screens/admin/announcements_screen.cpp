/*
 * Lists announcements as cards, cancels those still waiting for their moment and composes new ones
 * in a sheet. The loader turns a reply into a fresh set of cards; a card is not updated in place,
 * so a successful cancel or send ends in a reload. Composing fetches the form's choices first,
 * then opens the sheet and waits for a boolean, which the form supplies by closing the overlay
 * around it. The form holds its schedule as an India date and clock, and no schedule means sending
 * at once. The coroutines check a watched pointer before using their widget after a wait, because
 * it can be destroyed meanwhile.
 */
#include "screens/admin/announcements_screen.h"

#include "core/api_types.h"
#include "core/app_context.h"
#include "core/services/services.h"
#include "core/format.h"
#include "core/json.h"
#include "core/record.h"
#include "core/tasks.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/action.h"
#include "widgets/audience_picker.h"
#include "widgets/button_row.h"
#include "widgets/cards.h"
#include "widgets/text.h"
#include "widgets/figures.h"
#include "widgets/floating_button.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/net_image.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/pickers.h"
#include "widgets/pills.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kAnnouncementsWidth = 1200;
constexpr char32_t kCampaignIcon = 0xEF49; // "campaign"
// One mark name per job. The send mark goes on the form; the other two go on the same screen, so
// cancelling and loading the choices need different names to be told apart.
constexpr const char *kSendBusy = "qv_announcement_send_busy";
constexpr const char *kChoicesBusy = "qv_announcement_choices_busy";
constexpr const char *kCancelBusy = "qv_announcement_cancel_busy";

// A free function, not a coroutine lambda: a by-value parameter is copied into the coroutine's
// frame, while a capture lives in the lambda object and is lost with it.
QCoro::Task<> submitAnnouncement(QPointer<AnnouncementForm> form)
{
    if (form)
        co_await form->submit();
}

QCoro::Task<> pickSendMoment(QPointer<AnnouncementForm> form)
{
    if (form)
        co_await form->pickMoment();
}

// The item is passed by value because the card whose button started this may be replaced by a
// reload before the coroutine ends.
QCoro::Task<> cancelFor(QPointer<AnnouncementsScreen> screen, JsonValue item)
{
    if (screen)
        co_await screen->cancel(std::move(item));
}

// Does nothing when the screen is already gone, so a late click is harmless.
QCoro::Task<> composeFor(QPointer<AnnouncementsScreen> screen)
{
    if (screen)
        co_await screen->compose();
}

// Gives the picked date and clock a fixed offset instead of the device's zone. A picked 18:30
// therefore stays 18:30 on a device set to any other zone.
QDateTime indiaMoment(const IndiaMoment &moment)
{
    return QDateTime(moment.date, moment.time, Qt::OffsetFromUTC, Fmt::kIstOffsetSecs);
}

// The schedule row's frame: a 1 px border in the theme's colour with corners of 12, read when
// painting so that a theme switch redraws it.
class ScheduleBox : public QWidget {
public:
    explicit ScheduleBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeX::c().border, 1));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the half-pixel inset keeps the 1 px line on whole
        // pixels and inside the widget. At a width of 200 the path runs from 0.5 to 199.5 and the
        // line covers 0 to 200.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// ---- the page ----


AnnouncementsScreen::AnnouncementsScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_announcements_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_page = new Page(QStringLiteral("Announcements"), this);
    m_page->setObjectName(QStringLiteral("qv_announcements_page"));
    m_page->header()->addBackButton();
    // m_loader is read when a refresh happens, not here, so it may be assigned further down.
    m_page->setRefresh([this] { return reloadOf(m_loader); });
    m_page->header()->addBell(ctx, &NotificationsScreen::make);

    // The fetch captures its own copy of the service and does not reach through the screen or the
    // context.
    const AnnouncementsService announcements = ctx.services->announcements;
    m_loader = new Loader([announcements] { return announcements.list(); },
                          [this](const JsonValue &data, Loader *) { return build(data); });
    m_loader->setObjectName(QStringLiteral("qv_announcements_loader"));
    m_page->setBody(m_loader);
    layout->addWidget(m_page);

    // Anchored to the screen instead of being added to the layout, so it takes no room from the
    // page.
    m_new = FloatingButton::extended(Icons::add, QStringLiteral("New"));
    m_new->setObjectName(QStringLiteral("qv_announcements_new"));
    m_new->anchorTo(this);
    const auto self = watch(this);
    connect(m_new, &QPushButton::clicked, this,
            [self] { startDetached(composeFor(self), QStringLiteral("Announcements: ")); });
}

// Runs for a loaded reply and returns a new widget tree without a parent; an empty reply gives the
// empty state instead of cards.
QWidget *AnnouncementsScreen::build(const JsonValue &data)
{
    auto *list = new PageList(nullptr, kAnnouncementsWidth, 96);
    list->setObjectName(QStringLiteral("qv_announcements_list"));
    const QList<JsonValue> items = asMaps(data);
    if (items.isEmpty()) {
        list->addSpacing(80);
        auto *empty = new EmptyState(kCampaignIcon, QStringLiteral("Nothing sent yet"),
                                     QStringLiteral("Send a message to everyone, some departments or a few people. "
                                                    "To add a picture, use the web panel."));
        empty->setObjectName(QStringLiteral("qv_announcements_empty"));
        list->addWidget(empty);
        return list;
    }
    const auto self = watch(this);
    bool first = true;
    for (const JsonValue &item : items) {
        // The gap goes before each card except the first, so three cards have two gaps and none
        // trails the last.
        if (!first)
            list->addSpacing(8);
        first = false;
        // Holds its own copy of the item, since `data` need not outlive this call.
        std::function<void()> onCancel = [self, item] {
            startDetached(cancelFor(self, item), QStringLiteral("Cancel announcement: "));
        };
        list->addWidget(new AnnouncementCard(item, std::move(onCancel)));
    }
    return list;
}

// Goes through the id check, the question, the request and the reload in that order; any step that
// fails or is declined ends it without touching the list.
QCoro::Task<> AnnouncementsScreen::cancel(JsonValue item)
{
    const auto self = watch(this);
    const JsonValue id = Record::id(item);
    // An item that the service cannot address stops here, before the user is asked about something
    // that could not be carried out.
    if (!AnnouncementsService::canAddress(id))
        co_return;
    // This object lives in the coroutine's frame until the end, so it spans the question, the
    // request and the reload. That is why the run below is given Action::unmarked.
    Action::Mark asking(*this, kCancelBusy);
    // The task is kept in a local so that the temporaries of the call are destroyed before the
    // wait begins.
    auto ask = confirmDialog(this, QStringLiteral("Cancel this announcement?"),
                             QStringLiteral("It has not been sent yet. Nobody will receive it."),
                             QStringLiteral("Cancel it"), true);
    const bool confirmed = co_await std::move(ask);
    // Covers both a refusal and a screen destroyed while the question was open; m_ctx is read
    // right after, so the check must stay ahead of it.
    if (!confirmed || !alive(self))
        co_return;
    // Captures the service and the id by value, so the running request needs nothing from the
    // screen.
    const Action::Job drop = [announcements = m_ctx.services->announcements, id]() { return announcements.cancel(id); };
    auto run = Action::run(this, Action::unmarked, drop, QStringLiteral("Announcement cancelled"));
    const std::optional<JsonValue> cancelled = co_await std::move(run);
    // Without a reply value the cancel did not go through, and the list stays as it is.
    if (!cancelled || !alive(self))
        co_return;
    auto again = m_loader->reload();
    co_await std::move(again);
}

// Waits first for the choices and then for the whole life of the sheet, so the screen is checked
// again after each.
QCoro::Task<> AnnouncementsScreen::compose()
{
    const auto self = watch(this);
    // Both lists of the form, asked for together; the first failure is the one shown.
    const Action::Job job = [services = m_ctx.services.get()]() { return services->team.listWithOrg(services->org); };
    auto run = Action::run(this, Action::Busy{this, kChoicesBusy}, job);
    const std::optional<JsonValue> lists = co_await std::move(run);
    if (!alive(self) || !lists)
        co_return;
    // The combined reply carries the two lists under "org" and "employees"; they are split here
    // and then moved into the form.
    AnnouncementChoices choices = AnnouncementChoices::from(Json::obj(*lists, "org"), Json::obj(*lists, "employees"));
    auto open = showAnnouncementForm(this, m_ctx, std::move(choices));
    const bool sent = co_await std::move(open);
    // A sheet left without sending changes nothing on the service, so no reload is made.
    if (!alive(self) || !sent)
        co_return;
    auto again = m_loader->reload();
    co_await std::move(again);
}

// ---- the card ----

AnnouncementCard::AnnouncementCard(JsonValue item, std::function<void()> onCancel, QWidget *parent)
    : AppCard(nullptr, parent), m_item(std::move(item))
{
    // The card is laid out once from its item. A change of status or read count reaches the user
    // as a new card after a reload.
    setObjectName(QStringLiteral("qv_announcement_card"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Without an address no widget is added at all, so the column leaves no gap where the picture
    // would be.
    if (const QString url = Json::s(m_item, "image_url"); !url.isEmpty()) {
        auto *picture = new NetImage(url, std::nullopt, 140, NetImage::Fit::cover, 12, content);
        picture->setObjectName(QStringLiteral("qv_announcement_image"));
        column->addWidget(picture);
    }

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    // The stretch of 1 gives the title the spare width, and the pill keeps its own size at the top
    // when the title wraps.
    head->addWidget(new TextLabel(Json::s(m_item, "title"),
                                Text::style(ThemeX::t().titleMedium).named(QStringLiteral("qv_announcement_title")), content),
                    1);
    auto *pill = new Pill(Pill::status(Announcement::statusOf(m_item)), content);
    pill->setObjectName(QStringLiteral("qv_announcement_status"));
    head->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *body = new TextLabel(Json::s(m_item, "body"), Text::style(ThemeX::t().bodyMedium).secondary().clamp(4), content);
    body->setObjectName(QStringLiteral("qv_announcement_body"));
    column->addWidget(body);

    auto *meta = new TextLabel(Announcement::metaText(m_item), Text::style(ThemeX::t().bodySmall).muted().clamp(2), content);
    meta->setObjectName(QStringLiteral("qv_announcement_meta"));
    column->addWidget(meta);

    // No share means the whole row is left out, which differs from a share of zero, where the bar
    // and its text are shown.
    if (const std::optional<double> share = Announcement::readShare(m_item)) {
        auto *reads = new QWidget(content);
        reads->setObjectName(QStringLiteral("qv_announcement_reads"));
        auto *row = new QHBoxLayout(reads);
        row->setContentsMargins(0, 2, 0, 0);
        row->setSpacing(10);
        auto *bar = new CapsuleBar(*share, 5, QColor(), reads);
        bar->setObjectName(QStringLiteral("qv_announcement_bar"));
        // The colours are named as members of AppColors, not read now, so the bar can look them up
        // in the theme current at the time.
        bar->setFillRole(&AppColors::accent);
        bar->setTrackRole(&AppColors::fill);
        row->addWidget(bar, 1, Qt::AlignVCenter);
        row->addWidget(new TextLabel(QStringLiteral("Read by ") + Json::s(m_item, "read_count") + QStringLiteral(" of ")
                                       + Json::s(m_item, "recipient_count"),
                                   Text::style(ThemeX::t().bodySmall).secondary().noWrap()
                                       .named(QStringLiteral("qv_announcement_read_text")),
                                   reads));
        column->addWidget(reads);
    }

    // Tests the id just as AnnouncementsScreen::cancel does, so no button is offered that would do
    // nothing. When either test fails m_cancel stays null, and callers of cancelButton() must
    // expect that.
    if (Json::s(m_item, "status") == QLatin1String("scheduled") && AnnouncementsService::canAddress(Record::id(m_item))) {
        auto *foot = new ButtonRow(content);
        m_cancel = foot->add(QStringLiteral("Cancel"), ButtonRow::danger, QStringLiteral("qv_announcement_cancel"));
        // The callback is moved into the connection, so the parameter must not be used after this.
        // An empty function is allowed, hence the test before the call.
        connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
            if (onCancel)
                onCancel();
        });
        column->addWidget(foot);
    }
    setChild(content);
}

// ---- the compose form ----

AnnouncementChoices AnnouncementChoices::from(const JsonValue &org, const JsonValue &employees)
{
    // Departments and designations are reduced to names that have people, so the form does not
    // offer a group that would reach nobody.
    AnnouncementChoices out;
    out.departments = AudiencePicker::namesWithPeople(org, "departments");
    out.designations = AudiencePicker::namesWithPeople(org, "designations");
    for (const JsonValue &person : Json::list(employees, "people"))
        if (Json::b(person, "is_active"))
            out.people << person;
    return out;
}

QTime AnnouncementForm::startTime(const std::optional<IndiaMoment> &schedule, const QDateTime &now)
{
    // Rebuilt from hour and minute so that seconds are dropped.
    if (schedule)
        return QTime(schedule->time.hour(), schedule->time.minute());
    // At 14:20 this gives 15:00, and at exactly 14:00 also 15:00. The modulo turns 23:10 into
    // 00:00, since an hour of 24 would make an invalid QTime.
    return QTime((now.time().hour() + 1) % 24, 0);
}

AnnouncementForm::AnnouncementForm(AppContext &ctx, AnnouncementChoices choices, QWidget *messages, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_choices(std::move(choices)), m_messages(messages)
{
    setObjectName(QStringLiteral("qv_announcement_form"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The audience starts as "all", so a new form passes the audience check without a choice.
    AudiencePicker::Options who;
    who.label = QStringLiteral("Send to");
    who.departments = m_choices.departments;
    who.designations = m_choices.designations;
    who.people = m_choices.people;
    who.audience = QStringLiteral("all");
    who.allNote = QStringLiteral("Every active employee will get it.");
    m_picker = new AudiencePicker(std::move(who), this);
    // An error about the previous kind of audience would be misleading after a switch. setError()
    // uses m_errorLabel, created further down, so the signal must not fire during construction.
    connect(m_picker, &AudiencePicker::kindChosen, this, [this] { setError(std::nullopt); });
    column->addWidget(m_picker);

    m_title = new FormField(QStringLiteral("Title"), FormField::line, this);
    m_title->setObjectName(QStringLiteral("qv_announcement_title_field"));
    // check() looks only for missing text, so length is left to the limits set on these two
    // fields.
    m_title->setLimit(160);
    column->addWidget(m_title);

    m_message = new FormField(QStringLiteral("Message"), FormField::multiLine, this);
    m_message->setObjectName(QStringLiteral("qv_announcement_message_field"));
    m_message->setLines(3, 6);
    m_message->setLimit(1000);
    column->addWidget(m_message);

    auto *box = new ScheduleBox(this);
    box->setObjectName(QStringLiteral("qv_announcement_schedule"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 4, 4, 4);
    row->setSpacing(8);
    auto *clock = new TextLabel(Icons::glyph(Icons::schedule), Text::style(ThemeX::t().bodyMedium).secondary(), box);
    clock->setFont(Icons::font(20));
    row->addWidget(clock, 0, Qt::AlignVCenter);
    m_scheduleText = new TextLabel(QString(), Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_announcement_when")), box);
    row->addWidget(m_scheduleText, 1, Qt::AlignVCenter);
    m_sendNow = new QPushButton(Icons::glyph(Icons::close), box);
    m_sendNow->setObjectName(QStringLiteral("qv_announcement_send_now"));
    m_sendNow->setProperty("kind", QStringLiteral("icon"));
    m_sendNow->setToolTip(QStringLiteral("Send now instead"));
    m_sendNow->setAccessibleName(QStringLiteral("Send now instead"));
    m_sendNow->setCursor(Qt::PointingHandCursor);
    // Clearing the moment is how the form returns to sending at once; there is no separate flag
    // for it.
    connect(m_sendNow, &QPushButton::clicked, this, [this] { setSchedule(std::nullopt); });
    row->addWidget(m_sendNow, 0, Qt::AlignVCenter);
    m_pick = new QPushButton(box);
    m_pick->setObjectName(QStringLiteral("qv_announcement_pick"));
    m_pick->setProperty("kind", QStringLiteral("text"));
    m_pick->setCursor(Qt::PointingHandCursor);
    // One guarded pointer serves both the pick button and the send button, whose jobs can outlast
    // the form.
    const auto self = watch(this);
    connect(m_pick, &QPushButton::clicked, this,
            [self] { startDetached(pickSendMoment(self), QStringLiteral("Announcement moment: ")); });
    row->addWidget(m_pick, 0, Qt::AlignVCenter);
    column->addWidget(box);

    column->addWidget(new TextLabel(QStringLiteral("To add a picture, send it from the web panel."),
                                  Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_announcement_picture_note")),
                                  this));

    // Hidden while there is no error, so the layout reserves no line for it.
    m_errorLabel = new TextLabel(QString(), Text::px(13).bad().named(QStringLiteral("qv_announcement_error")), this);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_send = new BusyButton(QStringLiteral("Send"), [self] { return submitAnnouncement(self); }, std::nullopt, false, this);
    m_send->setObjectName(QStringLiteral("qv_announcement_send"));
    column->addWidget(m_send);
    // Must follow the creation of the labels and buttons above, because it writes to the schedule
    // row and to m_send, which are null before that.
    showSchedule();
}

QString AnnouncementForm::audience() const { return m_picker->audience(); }

QStringList AnnouncementForm::chosen() const { return m_picker->chosen(); }

// Sets the stored error and the label together, so error() reports what is on screen. An empty
// optional clears both.
void AnnouncementForm::setError(const std::optional<QString> &message)
{
    m_error = message;
    m_errorLabel->setText(message.value_or(QString()));
    m_errorLabel->setVisible(message.has_value());
}

// The single way to change m_schedule. An invalid date or time is ignored and the earlier moment
// kept, so a stored moment can be formatted without further checks; an empty optional removes it.
void AnnouncementForm::setSchedule(std::optional<IndiaMoment> moment)
{
    if (moment && (!moment->date.isValid() || !moment->time.isValid()))
        return;
    m_schedule = moment;
    showSchedule();
}

// Brings the text and three buttons in line with m_schedule. "Schedule" labels the pick button
// while no moment is set and the send button once one is, so the word never stands on both.
void AnnouncementForm::showSchedule()
{
    m_scheduleText->setText(m_schedule ? QStringLiteral("Send on ") + Fmt::pattern(indiaMoment(*m_schedule), u"d MMM, h:mm a")
                                             + QStringLiteral(" IST")
                                       : QStringLiteral("Send now"));
    m_sendNow->setVisible(m_schedule.has_value());
    m_pick->setText(m_schedule ? QStringLiteral("Change") : QStringLiteral("Schedule"));
    m_send->setLabel(m_schedule ? QStringLiteral("Schedule") : QStringLiteral("Send"));
}

// Text is trimmed first, so a title of spaces counts as missing. Missing text is reported before a
// missing audience, one message at a time.
std::optional<QString> AnnouncementForm::check() const
{
    if (m_title->text().trimmed().isEmpty() || m_message->text().trimmed().isEmpty())
        return QStringLiteral("Add a title and a message");
    // "all" needs no names; any other audience without a name would address nobody.
    if (audience() != QLatin1String("all") && chosen().isEmpty())
        return QStringLiteral("Choose who should receive this");
    return std::nullopt;
}

// Title and message go out trimmed, just as check() judged them. A picked 9:05 is written as 09:05
// after the date and a space, and "scheduled_at" is left out when sending at once.
JsonValue AnnouncementForm::body() const
{
    JsonValue out = JsonValue::object();
    out["title"] = m_title->text().trimmed().toStdString();
    out["body"] = m_message->text().trimmed().toStdString();
    const QString kind = audience();
    out["audience"] = kind.toStdString();
    JsonValue values = JsonValue::array();
    // "values" is present in either case; for "all" it stays an empty array whatever the picker
    // holds.
    if (kind != QLatin1String("all"))
        for (const QString &v : chosen())
            values.push_back(v.toStdString());
    out["values"] = values;
    // The picked India date and clock, never a local moment: the service reads it as India time.
    if (m_schedule)
        out["scheduled_at"] = (m_schedule->date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                               + m_schedule->time.toString(QStringLiteral("HH:mm")))
                                  .toStdString();
    return out;
}

// The body is built together with the job, before the request starts, so text typed during the
// wait does not alter what is sent.
QCoro::Task<> AnnouncementForm::submit()
{
    // A failed check is shown in the form and nothing is posted.
    if (const std::optional<QString> failed = check()) {
        setError(*failed);
        co_return;
    }
    const auto self = watch(this);
    // Any success closes the form: a reply without data reads as an empty one, so a second
    // press can never send the message twice.
    const Action::Job send = [announcements = m_ctx.services->announcements, b = body()]() { return announcements.send(b); };
    // A failure is told inside the form, where the entries remain for another try. The guard
    // covers a form destroyed before the failure arrives.
    const GuardErrorSink toForm = [self](const ApiException &e) {
        if (alive(self))
            self->setError(e.message);
    };
    // Copied to a local because the member goes with the form, and the outcome may have to be told
    // after that.
    const QPointer<QWidget> messages = m_messages;
    auto run = Action::run(this, Action::Busy{this, kSendBusy}, send, QString(), toForm);
    const std::optional<JsonValue> reply = co_await std::move(run);
    // Nothing of the form is touched on this path, so no check of the guard is needed before
    // leaving.
    if (!reply)
        co_return;
    const QString count = Fmt::countText(Json::i(*reply, "recipient_count"), u"person", u"people");
    // The wording follows the status in the reply, not m_schedule, which may no longer exist at
    // this point.
    const QString told = Json::s(*reply, "status") == QLatin1String("scheduled") ? QStringLiteral("Scheduled for ") + count
                                                                                 : QStringLiteral("Sent to ") + count;
    // Told under the sheet, so the message stays once the sheet has gone.
    QWidget *teller = messages ? messages.data() : (alive(self) ? Navigator::outermost(self) : nullptr);
    // Comes before the test of the form on purpose: a message that went out is reported even if
    // the sheet was closed during the wait.
    if (teller)
        showMessage(teller, told);
    if (!alive(self))
        co_return;
    // The value true travels through showFormSheet to showAnnouncementForm, and makes compose()
    // reload the list.
    if (Overlay *o = Overlay::of(self))
        o->close(true);
}

QCoro::Task<> AnnouncementForm::pickMoment()
{
    const auto self = watch(this);
    // Read once, so the date range and the suggested time start from the same instant. India time
    // decides which day is today, even where the device's date differs.
    const QDateTime now = Fmt::nowIst();
    const QDate today = now.date();
    const QDate last = now.addDays(90).date();
    // Opens on the date already held, or on today, with today and the day ninety days later as
    // bounds.
    auto askDay = pickDate(this, m_schedule ? m_schedule->date : today, today, last);
    const std::optional<QDate> day = co_await std::move(askDay);
    // Leaving the date picker skips the time picker as well.
    if (!alive(self) || !day)
        co_return;
    auto askTime = pickTime(this, startTime(m_schedule, now));
    const std::optional<QTime> at = co_await std::move(askTime);
    if (!alive(self) || !at)
        co_return;
    IndiaMoment picked;
    picked.date = *day;
    // Keeps hour and minute only, which is the precision body() sends.
    picked.time = QTime(at->hour(), at->minute());
    // The form changes only now, with both answers in hand, so a half-made choice leaves the
    // earlier moment intact.
    setSchedule(picked);
}

// The context is captured by reference in the builder and kept by the form, so it must outlive the
// sheet.
QCoro::Task<bool> showAnnouncementForm(QWidget *context, AppContext &ctx, AnnouncementChoices choices)
{
    const QPointer<QWidget> under(context);
    // Each call makes a new form with its own copy of the choices; nothing is moved out of the
    // builder.
    const ContentBuilder build = [&ctx, choices, under]() -> QWidget * {
        return new AnnouncementForm(ctx, choices, under.data());
    };
    auto open = showFormSheet(context, build, QStringLiteral("New announcement"));
    const JsonValue result = co_await std::move(open);
    // The type is tested first, so a sheet closed without a boolean counts as not sent instead of
    // failing in the conversion.
    co_return result.is_boolean() && result.get<bool>();
}
