#include "screens/admin/team_screen.h"

#include "core/api.h"
#include "core/app_context.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/admin/employee_record.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/cards.h"
#include "widgets/filter_bar.h"
#include "widgets/floating_button.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/selectors.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "widgets/unavailable_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

namespace {

constexpr int kListWidth = 1200;
constexpr char32_t kDownloadIcon = 0xF090; // Material Icons "download"
constexpr char32_t kAdminIcon = 0xEF3D;    // "admin_panel_settings"

QCoro::Task<JsonValue> fetchTeam(Api *api)
{
    auto request = api->getMap(QStringLiteral("/admin/employees"));
    JsonValue reply = co_await std::move(request);
    if (!reply.is_object())
        reply = JsonValue::object();
    co_return reply;
}

QCoro::Task<JsonValue> notAvailable(QWidget *context, AppContext &)
{
    showMessage(context, QString::fromLatin1(kUnavailableMessage));
    co_return JsonValue();
}

void clear(QLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

TeamScreen::TeamScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_addEmployee(&notAvailable),
      m_downloadCsv([](QWidget *context, AppContext &) { showMessage(context, QString::fromLatin1(kUnavailableMessage)); })
{
    setObjectName(QStringLiteral("qv_team_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_page = new Page(QStringLiteral("Team"), this);
    m_page->setObjectName(QStringLiteral("qv_team_page"));
    m_download = m_page->header()->addIconAction(kDownloadIcon, QStringLiteral("Download CSV"));
    m_download->setObjectName(QStringLiteral("qv_team_download"));
    connect(m_download, &QPushButton::clicked, this, [this] { m_downloadCsv(this, m_ctx); });
    m_page->header()->addBell(ctx, &NotificationsScreen::make);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_filters = new FilterBar;
    m_filters->addSearch(QStringLiteral("Search name, code or department"));
    // The list is filtered here, not by the service, so every change redraws at once.
    m_filters->setSearchPause(std::chrono::milliseconds(0));
    connect(m_filters, &FilterBar::searchChanged, this, [this](const QString &query) {
        m_query = query.toLower();
        fill();
    });
    column->addWidget(new ListAlignedRow(m_filters, kListWidth));

    Api *api = ctx.api.get();
    m_loader = new Loader([api] { return fetchTeam(api); }, [this](const JsonValue &reply, Loader *) { return build(reply); });
    m_loader->setObjectName(QStringLiteral("qv_team_loader"));
    // New data goes into the list shown, which keeps its scroll position.
    m_loader->setUpdate([this](QWidget *, const JsonValue &reply) { take(reply); });
    column->addWidget(m_loader, 1);
    m_page->setBody(body);
    layout->addWidget(m_page);

    m_add = FloatingButton::extended(Icons::add, QStringLiteral("Add"));
    m_add->setObjectName(QStringLiteral("qv_team_add"));
    m_add->anchorTo(this);
    connect(m_add, &QPushButton::clicked, this, [this] { startDetached(add(), QStringLiteral("Team: ")); });
}

bool TeamScreen::passes(const JsonValue &person, const QString &query, const std::optional<QString> &department)
{
    if (department && Json::s(person, "department") != *department)
        return false;
    if (query.isEmpty())
        return true;
    QStringList fields;
    for (const char *key : {"name", "email", "employee_code", "department", "designation"})
        fields << Json::s(person, key);
    return fields.join(QLatin1Char(' ')).toLower().contains(query);
}

std::optional<PillSpec> TeamScreen::pillFor(const JsonValue &person)
{
    if (!isActiveEmployee(person))
        return Pill::status(QStringLiteral("cancelled"), QStringLiteral("Inactive"));
    if (Json::s(person, "role") == QLatin1String("admin"))
        return PillSpec{QStringLiteral("Admin"), Tone::mute, kAdminIcon, 150};
    if (const std::optional<QString> status = Json::sOrNull(person, "today_status"))
        return Pill::status(*status);
    return std::nullopt;
}

QString TeamScreen::detailLine(const JsonValue &person)
{
    QStringList parts;
    for (const char *key : {"designation", "department", "employee_code"})
        if (const QString part = Json::s(person, key); !part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

QWidget *TeamScreen::build(const JsonValue &reply)
{
    // Room at the end for the floating button.
    auto *list = new PageList(nullptr, kListWidth, 96);
    list->setObjectName(QStringLiteral("qv_team_list"));
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("qv_team_people"));
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    list->addWidget(m_list);
    take(reply);
    return list;
}

void TeamScreen::take(const JsonValue &reply)
{
    // A department that has gone (removed on the departments page while this one stayed
    // alive) would filter by a name no chip shows any more; "All" means all again.
    if (m_department && !Json::strings(reply, "departments").contains(*m_department))
        m_department.reset();
    fill();
}

void TeamScreen::fill()
{
    if (!m_list)
        return;
    const JsonValue &reply = m_loader->state().data;
    auto *column = static_cast<QVBoxLayout *>(m_list->layout());
    clear(column);

    const QStringList departments = Json::strings(reply, "departments");
    if (!departments.isEmpty()) {
        FilterRow<QString>::Options options{{QString(), QStringLiteral("All")}};
        for (const QString &name : departments)
            options.append({name, name});
        // The chip keys are names; "All" is the empty key, which no department is given.
        auto *chips = new FilterRow<QString>(options, m_department.value_or(QString()), [this](QString key) {
            chooseDepartment(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
        });
        chips->setObjectName(QStringLiteral("qv_team_chips"));
        column->addWidget(chips);
        column->addSpacing(12);
    }

    QList<JsonValue> shown;
    for (const JsonValue &person : Json::list(reply, "people"))
        if (passes(person, m_query, m_department))
            shown << person;

    if (shown.isEmpty()) {
        column->addSpacing(60);
        auto *empty = new EmptyState(Icons::group, QStringLiteral("Nobody found"));
        empty->setObjectName(QStringLiteral("qv_team_empty"));
        column->addWidget(empty);
        return;
    }
    auto *grid = new CardGrid(340, 8, 3, m_list);
    grid->setObjectName(QStringLiteral("qv_team_grid"));
    for (const JsonValue &person : shown)
        grid->addWidget(card(person));
    column->addWidget(grid);
}

void TeamScreen::chooseDepartment(std::optional<QString> department)
{
    m_department = std::move(department);
    fill();
}

QWidget *TeamScreen::card(const JsonValue &person)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    const QString name = Json::s(person, "name");
    line->addWidget(new Avatar(name, 40, false, row), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *title = new ElidedLabel(name, &TextTheme::titleSmall, &AppColors::text, row);
    title->setObjectName(QStringLiteral("qv_team_name"));
    texts->addWidget(title);
    auto *detail = new ElidedLabel(detailLine(person), &TextTheme::bodySmall, &AppColors::textSecondary, row);
    detail->setObjectName(QStringLiteral("qv_team_detail"));
    texts->addWidget(detail);
    line->addLayout(texts, 1);

    if (const std::optional<PillSpec> spec = pillFor(person)) {
        auto *pill = new Pill(*spec, row);
        pill->setObjectName(QStringLiteral("qv_team_pill"));
        line->addWidget(pill, 0, Qt::AlignVCenter);
    }

    auto *card = new AppCard(row);
    card->setObjectName(QStringLiteral("qv_team_card"));
    card->setAccessibleName(name);
    const qint64 id = Json::i(person, "id");
    const auto screen = watch(this);
    card->setOnTap([screen, id] {
        if (alive(screen))
            startDetached(screen->openDetail(id), QStringLiteral("Team: "));
    });
    return card;
}

QCoro::Task<> TeamScreen::add()
{
    const auto self = watch(this);
    auto form = m_addEmployee(this, m_ctx);
    const JsonValue result = co_await std::move(form);
    if (!alive(self) || result.is_null() || !isMounted(this))
        co_return;
    // Not awaited: the list comes back while the new sign-in details are being read.
    startDetached(m_loader->reload(), QStringLiteral("Team: "));
}

QCoro::Task<> TeamScreen::openDetail(qint64 userId)
{
    const auto self = watch(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto page = navigator->push(new EmployeeDetailScreen(m_ctx, userId));
    co_await std::move(page);
    if (!alive(self))
        co_return;
    // Whatever happened there (a change, a removal, nothing), the list may be out of date.
    auto again = m_loader->reload();
    co_await std::move(again);
}

EmployeeForm::EmployeeForm(AppContext &ctx, std::optional<JsonValue> employee, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_employee(std::move(employee))
{
}

QCoro::Task<> showCredentials(QWidget *context, AppContext &, QString, QString name, QString)
{
    auto shown = confirmDialog(context, QStringLiteral("Sign-in details for ") + name, QString(), QStringLiteral("Done"));
    co_await std::move(shown);
}
