/*
 * Shows the targets of one kind at a time, grouped by state, and lets administrators open a form
 * to add or change one. Replies from the loader go through take() to fill(), which rebuilds the
 * cards from the loader's stored data, so switching tabs needs no new request. m_kind is shared by
 * the tabs, the cards, the add button and new targets, and selectKind() keeps them in step. A save
 * or removal ends in a reload, which comes back the same way.
 */
#include "screens/shared/targets_screen.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/json.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/shared/notifications_screen.h"
#include "screens/shared/target_card.h"
#include "widgets/action.h"
#include "widgets/audience_picker.h"
#include "widgets/cards.h"
#include "widgets/floating_button.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

namespace {

constexpr int kTargetsWidth = 1200;

// Ties a target's "state" text, matched exactly in fill(), to the heading above its cards.
struct StateGroup {
    const char *state;
    const char *heading;
};
// The order here is the order of the groups on screen.
constexpr std::array<StateGroup, 3> kStateGroups{{{"active", "Running now"}, {"upcoming", "Coming up"}, {"ended", "Ended"}}};

// Any kind other than "reach" gets the plain wording: (true, "reach") gives "Update reach target",
// (false, "work") gives "New target".
QString formTitle(bool editing, const QString &kind)
{
    const bool reach = kind == QLatin1String("reach");
    if (editing)
        return reach ? QStringLiteral("Update reach target") : QStringLiteral("Edit target");
    return reach ? QStringLiteral("New reach target") : QStringLiteral("New target");
}

} // namespace

TargetsScreen::TargetsScreen(AppContext &ctx, std::optional<qint64> highlightId, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_highlightId(highlightId), m_openForm(&showTargetForm)
{
    setObjectName(QStringLiteral("qv_targets_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_page = new Page(QStringLiteral("Targets"), this);
    m_page->setObjectName(QStringLiteral("qv_targets_page"));
    // The lambda reads m_loader when a refresh is asked for, so it does not matter that the loader
    // is created further down.
    m_page->setRefresh([this] { return reloadOf(m_loader); });
    m_page->header()->addBell(ctx, &NotificationsScreen::make);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const SegTabs<QString>::Options options{{QStringLiteral("work"), QStringLiteral("Work targets")},
                                            {QStringLiteral("reach"), QStringLiteral("Reach targets")}};
    m_tabs = new SegTabs<QString>(options, m_kind, [this](QString key) { selectKind(key); });
    m_tabs->setObjectName(QStringLiteral("qv_targets_tabs"));
    column->addWidget(new ListAlignedRow(m_tabs, kTargetsWidth));

    const TargetsService targets = ctx.services->targets;
    m_loader = new Loader([targets] { return targets.list(); },
                          [this](const JsonValue &reply, Loader *) { return build(reply); });
    m_loader->setObjectName(QStringLiteral("qv_targets_loader"));
    // Days left and the running, coming and ended groups are as of the day of the load.
    m_loader->setDayBound(true);
    // New data goes into the list shown, which keeps its scroll position.
    m_loader->setUpdate([this](QWidget *, const JsonValue &reply) { take(reply); });
    column->addWidget(m_loader, 1);
    m_page->setBody(body);
    layout->addWidget(m_page);

    if (ctx.session->isAdmin())
        placeButton();
}

// Makes the frame of the list and leaves the cards to take(). m_groups has to be set before that
// call, as fill() does nothing without it.
QWidget *TargetsScreen::build(const JsonValue &reply)
{
    auto *list = new PageList(nullptr, kTargetsWidth, 96);
    list->setObjectName(QStringLiteral("qv_targets_list"));
    m_groups = new QWidget;
    m_groups->setObjectName(QStringLiteral("qv_targets_groups"));
    auto *column = new QVBoxLayout(m_groups);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    list->addWidget(m_groups);
    take(reply);
    return list;
}

void TargetsScreen::take(const JsonValue &reply)
{
    m_platforms = Json::strings(reply, "platforms");
    if (!m_jumped && m_highlightId) {
        // Set even when the target is not in this reply, so a later reload never pulls the user to
        // another tab.
        m_jumped = true;
        for (const JsonValue &target : Json::list(reply, "targets")) {
            if (Json::i(target, "id") != *m_highlightId)
                continue;
            // With highlight 42 of kind "reach" while "work" is showing, the work list is filled
            // first and the timer then switches to "reach".
            const QString kind = Json::s(target, "kind");
            // After this frame, as the list for the tab first asked for has been laid out.
            if (kind != m_kind)
                QTimer::singleShot(0, this, [this, kind] {
                    if (isMounted(this))
                        selectKind(kind);
                });
            break;
        }
    }
    fill();
}

// Rebuilds all cards for m_kind. It reads the loader's state and takes no reply, so selectKind()
// can call it too; the state must therefore already hold the new reply when take() runs.
void TargetsScreen::fill()
{
    // Null until the first reply has been built, though a tab can be chosen before that; build()
    // then fills the list for the tab chosen.
    if (!m_groups)
        return;
    const JsonValue &reply = m_loader->state().data;
    auto *column = static_cast<QVBoxLayout *>(m_groups->layout());
    clearLayout(column);

    const bool admin = m_ctx.session->isAdmin();
    const bool reachTab = m_kind == QLatin1String("reach");
    QList<JsonValue> kept;
    for (const JsonValue &target : Json::list(reply, "targets"))
        if (Json::s(target, "kind") == m_kind)
            kept << target;

    // Judged per tab: a single work target still leaves the reach tab empty. Those who are not
    // administrators get the same message on both tabs.
    if (kept.isEmpty()) {
        const QString message = !admin ? QStringLiteral("Targets from your admin will appear here.")
                                : reachTab ? QStringLiteral("Set where a platform's reach is today and where it should get to.")
                                           : QStringLiteral("Give everyone, a department, a role or a few people something to aim for.");
        column->addSpacing(60);
        auto *empty = new EmptyState(Icons::trackChanges,
                                     reachTab ? QStringLiteral("No reach targets yet") : QStringLiteral("No targets yet"), message);
        empty->setObjectName(QStringLiteral("qv_targets_empty"));
        column->addWidget(empty);
        return;
    }

    const auto screen = watch(this);
    for (const StateGroup &group : kStateGroups) {
        QList<JsonValue> members;
        for (const JsonValue &target : kept)
            if (Json::s(target, "state") == QLatin1String(group.state))
                members << target;
        if (members.isEmpty())
            continue;
        column->addWidget(new TextLabel(QString::fromLatin1(group.heading),
                                      Text::style(ThemeX::t().titleMedium).named(QStringLiteral("qv_targets_heading")),
                                      m_groups));
        column->addSpacing(10);
        auto *grid = new CardGrid(330, 10, 3, m_groups);
        grid->setObjectName(QStringLiteral("qv_targets_grid"));
        grid->setProperty("state", QString::fromLatin1(group.state));
        for (const JsonValue &target : members) {
            std::function<void()> onTap;
            if (admin)
                onTap = [screen, target] {
                    if (alive(screen))
                        startDetached(screen->edit(screen->platforms(), target), QStringLiteral("Targets: "));
                };
            // Unlike the jump to the tab, the mark is worked out on every fill, so it survives
            // reloads and tab changes.
            const bool highlighted = m_highlightId && Json::i(target, "id") == *m_highlightId;
            grid->addWidget(new TargetCard(target, admin, highlighted, std::move(onTap)));
        }
        column->addWidget(grid);
        column->addSpacing(14);
    }
}

// m_kind changes before the rest, since fill() and placeButton() read it, and a call back from the
// tabs with the same kind would stop at the first check.
void TargetsScreen::selectKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_tabs->setSelected(kind);
    fill();
    if (m_add)
        placeButton();
    emit kindChanged(kind);
}

// Also places the first button: m_add is null then and the delete does nothing. Deleting an old
// button drops its click connection with it.
void TargetsScreen::placeButton()
{
    // A new button for the tab's label: the kit's button takes its size once.
    delete m_add.data();
    m_add = FloatingButton::extended(Icons::add, m_kind == QLatin1String("reach") ? QStringLiteral("New reach target")
                                                                                  : QStringLiteral("New target"));
    m_add->anchorTo(this);
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(edit(m_platforms, JsonValue()), QStringLiteral("Targets: ")); });
}

// Takes its inputs by value because it runs on after the call that started it, when a reference to
// the caller's target could be gone. The screen may also go during a wait, so members are read
// only after an alive() check.
QCoro::Task<> TargetsScreen::edit(QStringList platforms, JsonValue target)
{
    const auto self = watch(this);
    // Both lists the form offers, asked for together; the first failure is the one shown.
    const Action::Job job = [services = m_ctx.services.get()]() { return services->team.listWithOrg(services->org); };
    // The mark sits on the screen, so a press on another card or on the add button while the lists
    // load gets nothing back and ends below. It is cleared before the form opens.
    auto run = Action::run(this, Action::Busy{this, "qv_target_lists_busy"}, job);
    const std::optional<JsonValue> lists = co_await std::move(run);
    if (!alive(self) || !lists)
        co_return;

    const JsonValue &org = Json::obj(*lists, "org");
    TargetFormInput input;
    // A new target takes the kind of the tab showing once the lists have arrived; an existing one
    // keeps its own.
    input.kind = target.is_null() ? m_kind : Json::s(target, "kind");
    input.title = formTitle(!target.is_null(), input.kind);
    input.target = target;
    input.platforms = std::move(platforms);
    input.departments = AudiencePicker::namesWithPeople(org, "departments");
    input.designations = AudiencePicker::namesWithPeople(org, "designations");
    // Inactive people and administrators are left out of those a target can be set for.
    for (const JsonValue &person : Json::list(Json::obj(*lists, "employees"), "people"))
        if (Json::b(person, "is_active") && Json::s(person, "role") != QLatin1String("admin"))
            input.people << person;

    auto form = m_openForm(this, m_ctx, std::move(input));
    const bool saved = co_await std::move(form);
    if (!alive(self) || !saved)
        co_return;
    auto again = m_loader->reload();
    co_await std::move(again);
}
