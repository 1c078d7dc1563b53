/*
 * Lets an administrator work through leave requests, corrections and account deletions, one tab at
 * a time. Choosing a tab replaces the loader; the loader fetches that tab's list and passes it to
 * build, which makes the cards lazily. A card's buttons start decide or deleteAccount, which send
 * the answer and then have the loader fetch the list again. The present tab and its loader are the
 * state shared by these steps, and coroutines check after each wait that the screen still exists.
 */
#include "screens/admin/admin_requests_screen.h"

#include "core/admin_requests.h"
#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/record.h"
#include "core/services/services.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/employee/requests_screen.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/pills.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <optional>

namespace {

// Shared by the page, the row of tabs and the list, so that their edges line up.
constexpr int kReviewWidth = 900;
constexpr int kDecisionNoteLimit = 255;
// These three words are the tabs' keys and also decide what is fetched and which card is made.
const QString kLeaves = QStringLiteral("leaves");
const QString kCorrections = QStringLiteral("corrections");
const QString kDeletions = QStringLiteral("deletions");

// Picks the call for a tab and hands on the service's own task. What is neither deletions nor
// leaves is fetched as corrections; selectTab lets no other key through.
QCoro::Task<JsonValue> fetchTab(AdminRequestsService service, QString tab)
{
    if (tab == kDeletions)
        return service.deletionRequests();
    return service.list(tab == kLeaves ? AdminRequestsService::Kind::leave : AdminRequestsService::Kind::correction);
}

} // namespace

AdminRequestsScreen::AdminRequestsScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_admin_requests_screen"));
    QVBoxLayout *layout = Box::columnLayout(this, 0);
    auto *page = new Page(QStringLiteral("Requests"), this);
    page->setObjectName(QStringLiteral("qv_admin_requests_page"));
    page->setMaxWidth(kReviewWidth);
    page->header()->addBackButton();
    page->header()->addBell(m_ctx, &NotificationsScreen::make);
    // m_loader is read when the refresh happens. A pointer captured here would be the first tab's
    // loader, which a change of tab replaces.
    page->setRefresh([this] { return reloadOf(m_loader); });

    auto *body = new QWidget;
    // Kept as a member because placeLoader adds each new loader to this column, below the tabs.
    m_column = Box::columnLayout(body, 0);
    const SegTabs<QString>::Options options{{kLeaves, QStringLiteral("Leave")},
                                            {kCorrections, QStringLiteral("Corrections")},
                                            {kDeletions, QStringLiteral("Delete account")}};
    m_tabs = new SegTabs<QString>(options, m_tab, [this](QString key) { selectTab(key); });
    m_tabs->setObjectName(QStringLiteral("qv_admin_requests_tabs"));
    m_column->addWidget(new ListAlignedRow(m_tabs, kReviewWidth));
    page->setBody(body);
    layout->addWidget(page);
    // Comes last, as it needs the column made above.
    placeLoader();
}

void AdminRequestsScreen::selectTab(const QString &tab)
{
    // Tapping the present tab does not load it again, and an unknown key changes nothing.
    if (tab == m_tab || (tab != kLeaves && tab != kCorrections && tab != kDeletions))
        return;
    // Set before the two calls below: placeLoader reads it to know what to fetch, and a call back
    // into this method for the same tab would end at the check above.
    m_tab = tab;
    m_tabs->setSelected(tab);
    placeLoader();
}

void AdminRequestsScreen::placeLoader()
{
    // The former tab's loader leaves at once, so a load still running for it is dropped; its
    // cards go a slice at a time.
    retire(m_loader);
    const AdminRequestsService service = m_ctx.services->adminRequests;
    // The fetch works with the tab as it was when the loader was made, even if m_tab changes
    // later.
    const QString tab = m_tab;
    m_loader = new Loader([service, tab] { return fetchTab(service, tab); },
                          [this](const JsonValue &data, Loader *loader) { return build(data, loader); });
    m_loader->setObjectName(QStringLiteral("qv_admin_requests_loader"));
    m_column->addWidget(m_loader, 1);
}

// Turns one reply into the list for the present tab: an empty state, or lazily made cards with a
// hint above them on the deletions tab. The loader is passed down to the cards so that their
// actions can load it again.
QWidget *AdminRequestsScreen::build(const JsonValue &data, Loader *loader)
{
    auto *list = new PageList(nullptr, kReviewWidth, 28);
    list->setObjectName(QStringLiteral("qv_admin_requests_list"));
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("qv_admin_requests_rows"));
    QVBoxLayout *layout = Box::columnLayout(rows, 8);
    const QList<JsonValue> items = asMaps(data);
    const bool deletions = m_tab == kDeletions;
    // Each tab has its own icon for the empty list; the words are shared by leave and corrections,
    // as both are sent from the employees' app.
    if (items.isEmpty()) {
        auto *empty = deletions ? new EmptyState(Icons::person, QStringLiteral("No one asked to delete their account"),
                                                 QStringLiteral("People ask from the app (More, Account) or the account deletion web page."))
                                : new EmptyState(m_tab == kLeaves ? Icons::event : Icons::schedule, QStringLiteral("Nothing here yet"),
                                                 QStringLiteral("Employees send these from their app."));
        empty->setObjectName(QStringLiteral("qv_admin_requests_empty"));
        layout->addSpacing(60);
        layout->addWidget(empty);
    } else {
        if (deletions)
            layout->addWidget(new TextLabel(QStringLiteral("Google Play requires these to be done within 30 days. Attendance and work "
                                                         "records stay, without the name."),
                                          Text::caption().named(QStringLiteral("qv_deletion_hint")), rows));
        // Hundreds in a large company: made as the page comes to them.
        auto *cards = new LazyCardGrid(1, 8, 1);
        cards->setObjectName(QStringLiteral("qv_admin_requests_cards"));
        const auto self = watch(this);
        // Cards are made later than this method runs, so the tab is copied: reading m_tab then
        // could build a card of the wrong type for these items.
        const QString tab = m_tab;
        // The items are captured by value, since `data` is a reference that need not last until a
        // card is asked for.
        cards->setCards(int(items.size()), [self, items, tab, loader](int index) -> QWidget * {
            // With the screen gone there is nothing to build a card with, so the grid gets null.
            if (!self)
                return nullptr;
            const JsonValue &item = items.at(index);
            if (tab == kDeletions)
                return self->deletionCard(item, loader);
            return tab == kLeaves ? self->leaveCard(item, loader) : self->correctionCard(item, loader);
        });
        layout->addWidget(cards);
    }
    list->addWidget(rows);
    return list;
}

// The head shared by leave and correction cards: the employee's name with the status at its end.
// Deletion cards make their own, with the email in place of a status.
QWidget *AdminRequestsScreen::header(const JsonValue &request)
{
    auto *head = new PersonHeader(Json::s(request, "employee_name"), QString(), PersonHeader::row(36, 10, 600));
    head->nameLine()->setObjectName(QStringLiteral("qv_request_name"));
    auto *pill = new Pill(Pill::status(Json::s(request, "status")));
    pill->setObjectName(QStringLiteral("qv_request_status"));
    // The name is cut before the status is.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    head->addTrailing(pill);
    return head;
}

void AdminRequestsScreen::addNote(QVBoxLayout *layout, const JsonValue &request, QWidget *parent)
{
    // An empty or blank note is no note.
    const std::optional<QString> note = Json::sOrNull(request, "decision_note");
    if (!note || note->trimmed().isEmpty())
        return;
    // Trimming serves the test above only; the note itself is shown as it came.
    layout->addWidget(new TextLabel(QStringLiteral("Note: ") + *note, Text::caption().named(QStringLiteral("qv_request_note")), parent));
}

// Builds a card from top to bottom: head, dates, reason, the note if there is one, and the buttons
// while the request is open.
QWidget *AdminRequestsScreen::leaveCard(const JsonValue &leave, Loader *loader)
{
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 8);
    layout->addWidget(header(leave));
    layout->addWidget(new TextLabel(leaveLine(leave), Text::caption().named(QStringLiteral("qv_request_line")), body));
    layout->addWidget(new TextLabel(Json::s(leave, "reason"), Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_request_reason")), body));
    addNote(layout, leave, body);
    // The key is tested before at(), which needs it to be there. A request without a status, or
    // with one other than "pending", gets no buttons.
    if (leave.contains("status") && leave.at("status") == "pending")
        layout->addWidget(actions(leave, AdminRequestsService::Kind::leave, loader));
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_leave_request_card"));
    return card;
}

// Sets the recorded times beside the requested ones, so the change can be judged from the card
// alone.
QWidget *AdminRequestsScreen::correctionCard(const JsonValue &correction, Loader *loader)
{
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 8);
    layout->addWidget(header(correction));
    layout->addWidget(new TextLabel(Fmt::dayLong(Json::s(correction, "work_date")), Text::caption().named(QStringLiteral("qv_request_day")), body));
    auto *current = new KvRow(QStringLiteral("Currently"),
                              Fmt::time(Json::s(correction, "current_check_in")) + QStringLiteral(" to ")
                                  + Fmt::time(Json::s(correction, "current_check_out")),
                              false, body);
    current->setObjectName(QStringLiteral("qv_request_current"));
    layout->addWidget(current);
    // A time that the request leaves out is passed on as a null value, so requestedTime chooses
    // the words for it. The reference captured is used within this method only.
    const auto asked = [&correction](const char *key) {
        return AdminRequests::requestedTime(correction.contains(key) ? correction.at(key) : JsonValue());
    };
    auto *requested = new KvRow(QStringLiteral("Requested"), asked("check_in") + QStringLiteral(" to ") + asked("check_out"), true, body);
    requested->setObjectName(QStringLiteral("qv_request_asked"));
    layout->addWidget(requested);
    layout->addWidget(new TextLabel(Json::s(correction, "reason"), Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_request_reason")), body));
    addNote(layout, correction, body);
    if (correction.contains("status") && correction.at("status") == "pending")
        layout->addWidget(actions(correction, AdminRequestsService::Kind::correction, loader));
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_correction_request_card"));
    return card;
}

// Makes the Reject and Approve pair for one open request. Both lead to decide and differ only in
// the flag they pass.
QWidget *AdminRequestsScreen::actions(const JsonValue &request, AdminRequestsService::Kind kind, Loader *loader)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    // The id goes into the path as the service sent it; one that names nothing offers nothing.
    const JsonValue id = Record::id(request);
    // Weak, because a change of tab can retire the loader while a decision is still under way.
    const QPointer<Loader> where(loader);
    // Both buttons start without a handler; the handlers are set further down, once the id is
    // known to be usable.
    auto *reject = new BusyButton(QStringLiteral("Reject"), {}, std::nullopt, true, row);
    reject->setObjectName(QStringLiteral("qv_request_reject"));
    auto *approve = new BusyButton(QStringLiteral("Approve"), {}, std::nullopt, false, row);
    approve->setObjectName(QStringLiteral("qv_request_approve"));
    if (AdminRequestsService::canAddress(id)) {
        reject->setOnPressed([this, kind, id, where] { return decide(kind, id, false, where); });
        approve->setOnPressed([this, kind, id, where] { return decide(kind, id, true, where); });
    }
    // One decision at a time: the other button waits while one runs.
    connect(reject, &BusyButton::busyChanged, approve, [approve](bool busy) { approve->setEnabled(!busy); });
    connect(approve, &BusyButton::busyChanged, reject, [reject](bool busy) { reject->setEnabled(!busy); });
    layout->addWidget(reject, 1);
    layout->addWidget(approve, 1);
    return row;
}

// Sends one decision. Approving goes straight to the service, while rejecting first asks for a
// note. The id and the loader are held by value, so they last across the waits even if the card
// has gone.
QCoro::Task<> AdminRequestsScreen::decide(AdminRequestsService::Kind kind, JsonValue id, bool approve, QPointer<Loader> loader)
{
    const auto self = watch(this);
    // Stays without a value on approval, which tells the service that no note was given.
    std::optional<QString> note;
    if (!approve) {
        AskText ask;
        ask.title = QStringLiteral("Reject this request?");
        ask.label = QStringLiteral("Note for the employee (optional)");
        ask.limit = kDecisionNoteLimit;
        ask.counter = true;
        ask.confirmLabel = QStringLiteral("Reject");
        ask.danger = true;
        auto asking = askText(this, ask);
        const std::optional<QString> typed = co_await std::move(asking);
        // No value means the question was dismissed, and nothing is sent. A text that is present
        // but empty passes this test, so a request can be rejected without a note.
        if (!alive(self) || !typed)
            co_return;
        note = *typed;
    }
    const AdminRequestsService service = m_ctx.services->adminRequests;
    // The job owns copies of all it needs and does not touch the screen or the card.
    const Action::Send job = [service, kind, id, approve, note] { return service.decide(kind, id, approve, note); };
    auto run = Action::run(this, Action::unmarked, job,
                           approve ? QStringLiteral("Approved. The employee has been notified.")
                                   : QStringLiteral("Rejected. The employee has been notified."));
    co_await std::move(run);
    if (!alive(self))
        co_return;
    // Refused or not, the list shows what the service holds now.
    auto reload = reloadOf(loader);
    co_await std::move(reload);
}

// Builds the card of a person who asked for deletion. The button is there on each card, but gets a
// handler only for an account that may be deleted from here.
QWidget *AdminRequestsScreen::deletionCard(const JsonValue &request, Loader *loader)
{
    auto *body = new QWidget;
    QVBoxLayout *layout = Box::columnLayout(body, 8);
    const QString name = Json::s(request, "name");

    auto *head = new PersonHeader(name, Json::s(request, "email"), PersonHeader::row(36, 10, 600), body);
    head->nameLine()->setObjectName(QStringLiteral("qv_deletion_name"));
    head->line()->setObjectName(QStringLiteral("qv_deletion_email"));
    layout->addWidget(head);

    layout->addWidget(new TextLabel(AdminRequests::askedLine(request), Text::caption().named(QStringLiteral("qv_deletion_asked")), body));
    const QString reason = Json::s(request, "reason");
    // Without this test a missing reason would show as a pair of empty quotation marks.
    if (!reason.isEmpty())
        layout->addWidget(new TextLabel(QStringLiteral("\"") + reason + QStringLiteral("\""),
                                      Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_deletion_reason")), body));

    auto *remove = new BusyButton(QStringLiteral("Delete account"), {}, std::nullopt, false, body);
    remove->setObjectName(QStringLiteral("qv_deletion_delete"));
    const qint64 userId = Json::i(request, "user_id");
    // One's own account is never carried out from here (the service refuses it too), and an id
    // that reads as no account offers nothing.
    const bool own = m_ctx.session && userId == m_ctx.session->userId();
    // If the signed-in user is 7, a request for 12 gets the handler, one for 7 gets the tooltip
    // below in its place, and one for 0 gets neither.
    if (userId > 0 && !own) {
        const QPointer<Loader> where(loader);
        remove->setOnPressed([this, userId, name, where] { return deleteAccount(userId, name, where); });
    }
    if (own)
        remove->setToolTip(QStringLiteral("Another administrator has to delete your account."));
    layout->addWidget(remove, 0, Qt::AlignLeft);

    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_deletion_card"));
    return card;
}

// Asks first and sends only after a clear yes; a dismissed question leaves the account as it is.
// Whatever the request brings, the list is then loaded again, so a card is not taken away here by
// hand.
QCoro::Task<> AdminRequestsScreen::deleteAccount(qint64 userId, QString name, QPointer<Loader> loader)
{
    const auto self = watch(this);
    auto ask = confirmDialog(this, QStringLiteral("Delete ") + name + QStringLiteral("'s account?"),
                             QStringLiteral("Their name, contact details, sign-in, devices, location checks, activity and photos are "
                                            "removed for good. Attendance and work records stay, without the name."),
                             QStringLiteral("Delete account"), true);
    const bool confirmed = co_await std::move(ask);
    // The screen is tested as well as the answer, since it may have closed while the question was
    // open, and the code below uses its context.
    if (!alive(self) || !confirmed)
        co_return;
    const AdminRequestsService service = m_ctx.services->adminRequests;
    const Action::Send job = [service, userId] { return service.deleteAccount(userId); };
    auto run = Action::run(this, Action::unmarked, job, QStringLiteral("Account deleted"));
    co_await std::move(run);
    // Checked again, as the request is a second wait during which the screen can close.
    if (!alive(self))
        co_return;
    auto reload = reloadOf(loader);
    co_await std::move(reload);
}

// Makes the caption of a leave card from three parts: dates, number of days and type. The number
// is the reply's own "days" and is not worked out from the two dates.
QString AdminRequestsScreen::leaveLine(const JsonValue &leave)
{
    const QString from = Json::s(leave, "from_date");
    const QString to = Json::s(leave, "to_date");
    // The dates are compared as text. Equal ones give a single day in the medium form, such as
    // "Mon, 3 Jun"; different ones give a range in the short form, such as "3 Jun to 5 Jun".
    const QString dates = from == to ? Fmt::dayMedium(from) : Fmt::dayShort(from) + QStringLiteral(" to ") + Fmt::dayShort(to);
    const QString dot = QStringLiteral(" \u00B7 ");
    return dates + dot + RequestsScreen::dayCount(Json::i(leave, "days")) + dot + Json::s(leave, "leave_type");
}
