#include "screens/admin/team_screen.h"

#include "core/api_types.h"
#include "core/app_context.h"
#include "core/services/services.h"
#include "core/json.h"
#include "core/people.h"
#include "core/tasks.h"
#include "screens/admin/employee_detail_screen.h"
#include "screens/shared/notifications_screen.h"
#include "widgets/cards.h"
#include "widgets/filter_bar.h"
#include "widgets/floating_button.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/lazy_card_grid.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/selectors.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "widgets/action.h"
#include "widgets/form_field.h"
#include "widgets/picker_field.h"
#include "widgets/pickers.h"
#include "widgets/button_row.h"
#include "core/format.h"
#include "screens/admin/export_sheet.h"

#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

namespace {

constexpr int kTeamWidth = 1200;
constexpr char32_t kAdminIcon = 0xEF3D;    // "admin_panel_settings"

} // namespace

TeamScreen::TeamScreen(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_addEmployee(&TeamScreen::openEmployeeForm),
      m_downloadCsv([](QWidget *context, AppContext &c) {
          startDetached(downloadEmployeesCsv(context, c), QStringLiteral("Team: "));
      })
{
    setObjectName(QStringLiteral("qv_team_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_page = new Page(QStringLiteral("Team"), this);
    m_page->setObjectName(QStringLiteral("qv_team_page"));
    m_download = m_page->header()->addIconAction(Icons::download, QStringLiteral("Download CSV"));
    m_download->setObjectName(QStringLiteral("qv_team_download"));
    connect(m_download, &QPushButton::clicked, this, [this] { m_downloadCsv(this, m_ctx); });
    m_page->setRefresh([this] { return reloadOf(m_loader); });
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
    column->addWidget(new ListAlignedRow(m_filters, kTeamWidth));

    const TeamService team = ctx.services->team;
    m_loader = new Loader([team] { return team.list(); }, [this](const JsonValue &reply, Loader *) { return build(reply); });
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

std::optional<PillSpec> TeamScreen::pillFor(const JsonValue &person)
{
    if (!People::isActive(person))
        return Pill::status(QStringLiteral("cancelled"), QStringLiteral("Inactive"));
    if (Json::s(person, "role") == QLatin1String("admin"))
        return PillSpec{QStringLiteral("Admin"), Tone::mute, kAdminIcon, 150};
    if (const std::optional<QString> status = Json::sOrNull(person, "today_status"))
        return Pill::status(*status);
    return std::nullopt;
}

QWidget *TeamScreen::build(const JsonValue &reply)
{
    // Room at the end for the floating button.
    auto *list = new PageList(nullptr, kTeamWidth, 96);
    list->setObjectName(QStringLiteral("qv_team_list"));
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("qv_team_people"));
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_head = Box::column(m_list, 0);
    column->addWidget(m_head);
    // One grid for the page's life: a filter replaces its cards, which it deletes in slices
    // (thousands in a large company).
    m_grid = new LazyCardGrid(340, 8, 3, m_list);
    m_grid->setObjectName(QStringLiteral("qv_team_grid"));
    column->addWidget(m_grid);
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
    QVBoxLayout *column = Box::columnOf(m_head);
    clearLayout(column);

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
        if (People::matches(person, m_query, m_department))
            shown << person;

    if (shown.isEmpty()) {
        column->addSpacing(60);
        auto *empty = new EmptyState(Icons::group, QStringLiteral("Nobody found"));
        empty->setObjectName(QStringLiteral("qv_team_empty"));
        column->addWidget(empty);
    }
    // Made as the page comes to them.
    m_grid->setCards(int(shown.size()), [this, shown](int index) { return card(shown.at(index)); });
}

void TeamScreen::chooseDepartment(std::optional<QString> department)
{
    m_department = std::move(department);
    fill();
}

QWidget *TeamScreen::card(const JsonValue &person)
{
    const QString name = Json::s(person, "name");
    auto *row = new PersonHeader(name, People::detailLine(person), PersonHeader::row(40));
    row->nameLine()->setObjectName(QStringLiteral("qv_team_name"));
    row->line()->setObjectName(QStringLiteral("qv_team_detail"));
    if (const std::optional<PillSpec> spec = pillFor(person)) {
        auto *pill = new Pill(*spec);
        pill->setObjectName(QStringLiteral("qv_team_pill"));
        row->addTrailing(pill);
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

QCoro::Task<JsonValue> TeamScreen::openEmployeeForm(QWidget *context, AppContext &ctx)
{
    const ContentBuilder build = [&ctx]() -> QWidget * { return new EmployeeForm(ctx); };
    auto sheet = showFormSheet(context, build, QStringLiteral("Add employee"));
    co_return co_await std::move(sheet);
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
    const JsonValue &user = Json::obj(result, "user");
    const QString password = Json::s(result, "temporary_password");
    // Sign-in details with a blank password would hand out an account nobody can enter.
    if (password.isEmpty()) {
        showMessage(this, QStringLiteral("The account was created without a password. Reset its password to get one."), true);
        co_return;
    }
    auto details = showCredentials(this, m_ctx, Json::s(user, "email"), Json::s(user, "name"), password);
    co_await std::move(details);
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

// ---------------------------------------------------------------------------------------
// The employee form

namespace {

constexpr const char *kEmployeeSaveBusy = "qv_employee_save_busy";
constexpr const char *kNoLists = "Add them under More > Departments & roles";

QCoro::Task<> submitEmployeeForm(QPointer<EmployeeForm> form)
{
    if (form)
        co_await form->submit();
}

QCoro::Task<> loadFormLists(QPointer<EmployeeForm> form)
{
    if (form)
        co_await form->loadLists();
}

QCoro::Task<> pickJoined(QPointer<EmployeeForm> form)
{
    if (!form)
        co_return;
    const QDate current = form->joined().value_or(Fmt::nowIst().date());
    auto picking = pickDate(form, current, QDate(2000, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!alive(form) || !chosen)
        co_return;
    form->setJoined(*chosen);
}

std::optional<QString> heldText(const JsonValue &record, const char *key) { return Json::sOrNull(record, key); }

} // namespace

EmployeeForm::EmployeeForm(AppContext &ctx, std::optional<JsonValue> employee, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_employee(std::move(employee))
{
    setObjectName(QStringLiteral("qv_employee_form"));
    const JsonValue u = m_employee.value_or(JsonValue::object());
    m_department = heldText(u, "department");
    m_designation = heldText(u, "designation");
    m_role = heldText(u, "role").value_or(QStringLiteral("employee"));
    m_workMode = Json::s(u, "work_mode") == QLatin1String("report") ? QStringLiteral("report") : QStringLiteral("content");
    // An edited record without a joining date keeps none until one is picked: a made-up
    // date would be saved as if it were known.
    if (isEditing()) {
        const QDate stored = QDate::fromString(Json::s(u, "joined_on").left(10), QStringLiteral("yyyy-MM-dd"));
        if (stored.isValid())
            m_joined = stored;
    } else {
        m_joined = Fmt::nowIst().date();
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    const auto field = [this, column](const QString &label, const char *name, const QString &text) {
        auto *f = new FormField(label, FormField::line, this);
        f->setObjectName(QString::fromLatin1(name));
        f->setText(text);
        column->addWidget(f);
        return f;
    };
    m_name = field(QStringLiteral("Full name"), "qv_employee_name", Json::s(u, "name"));
    m_name->setCheck(&People::checkName);
    m_email = field(QStringLiteral("Email"), "qv_employee_email", Json::s(u, "email"));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_email->setCheck(&People::checkEmail);
    m_phone = field(QStringLiteral("Phone (optional)"), "qv_employee_phone", Json::s(u, "phone"));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    m_departmentField = picker(QStringLiteral("Department"), QStringLiteral("qv_employee_department"), &m_department);
    column->addWidget(m_departmentField);
    m_designationField = picker(QStringLiteral("Designation"), QStringLiteral("qv_employee_designation"), &m_designation);
    column->addWidget(m_designationField);

    if (isEditing()) {
        m_code = field(QStringLiteral("Employee code"), "qv_employee_code", Json::s(u, "employee_code"));
        m_code->setCheck(&People::checkCode);
    }

    m_joinedField = new PickerField(QStringLiteral("Joining date"), Icons::calendarToday, this);
    m_joinedField->setObjectName(QStringLiteral("qv_employee_joined"));
    const auto self = watch(this);
    connect(m_joinedField, &PickerField::opened, this,
            [self] { startDetached(pickJoined(self), QStringLiteral("Joining date: ")); });
    column->addWidget(m_joinedField);
    setJoined(m_joined.value_or(QDate()));

    m_accessField = new ChoiceField(QStringLiteral("Access"),
                                    {{QStringLiteral("employee"), QStringLiteral("Employee")},
                                     {QStringLiteral("admin"), QStringLiteral("Admin")}},
                                    m_role == QLatin1String("admin") ? QStringLiteral("admin") : QStringLiteral("employee"), this);
    m_accessField->setObjectName(QStringLiteral("qv_employee_access"));
    connect(m_accessField, &ChoiceField::chosen, this, [this](const QString &key) { m_role = key; });
    column->addWidget(m_accessField);

    m_workField = new ChoiceField(QStringLiteral("Daily work"),
                                  {{QStringLiteral("content"), QStringLiteral("Content counts")},
                                   {QStringLiteral("report"), QStringLiteral("Written report")}},
                                  m_workMode, this);
    m_workField->setObjectName(QStringLiteral("qv_employee_work_mode"));
    m_workField->setHelp(QStringLiteral("Written report: for interns and management. They write a report and can add "
                                        "photos, instead of content counts. They are not scored or ranked."));
    connect(m_workField, &ChoiceField::chosen, this, [this](const QString &key) { m_workMode = key; });
    column->addWidget(m_workField);

    m_idle = field(QStringLiteral("Idle after (minutes)"), "qv_employee_idle", Json::s(u, "idle_minutes"));
    m_idle->setPlaceholder(QStringLiteral("Company default"));
    m_idle->setHelp(QStringLiteral("No keyboard or mouse use for this long counts as idle on the Windows app. Leave "
                                   "empty for the company default."));
    m_idle->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_idle->setCheck(&People::checkIdle);

    m_save = new BusyButton(isEditing() ? QStringLiteral("Save") : QStringLiteral("Create account"),
                            [self] { return submitEmployeeForm(self); }, std::nullopt, false, this);
    m_save->setObjectName(QStringLiteral("qv_employee_save"));
    column->addSpacing(4);
    column->addWidget(m_save);
    showLists();
}

ChoiceField *EmployeeForm::picker(const QString &label, const QString &name, std::optional<QString> *held)
{
    auto *f = new ChoiceField(label, People::pickerOptions({}, *held), held->value_or(QString()), this);
    f->setObjectName(name);
    connect(f, &ChoiceField::chosen, this, [held](const QString &key) {
        *held = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    });
    QPushButton *retry = f->addButton(QStringLiteral("Try again"), name + QStringLiteral("_retry"));
    const auto self = watch(this);
    connect(retry, &QPushButton::clicked, this,
            [self] { startDetached(loadFormLists(self), QStringLiteral("Employee form: ")); });
    m_retry.append(retry);
    return f;
}

void EmployeeForm::showLists()
{
    const QList<QPair<ChoiceField *, std::pair<const std::optional<QStringList> *, std::optional<QString>>>> pickers{
        {m_departmentField, {&m_departments, m_department}}, {m_designationField, {&m_designations, m_designation}}};
    for (const auto &[f, state] : pickers) {
        const auto &[names, held] = state;
        const bool loaded = names->has_value();
        f->setBusy(!loaded && !m_listsError);
        f->setOptions(People::pickerOptions(names->value_or(QStringList()), held), held.value_or(QString()));
        f->combo()->setEnabled(loaded);
        f->setError(loaded ? std::nullopt : m_listsError);
        f->setHelp(loaded && (*names)->isEmpty() ? QString::fromLatin1(kNoLists) : QString());
    }
    for (QPushButton *retry : std::as_const(m_retry))
        retry->setVisible(m_listsError.has_value());
}

void EmployeeForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_listsAsked)
        return;
    m_listsAsked = true;
    startDetached(loadFormLists(watch(this)), QStringLiteral("Employee form: "));
}

QCoro::Task<> EmployeeForm::loadLists()
{
    const auto self = watch(this);
    m_listsAsked = true;
    for (QPushButton *retry : std::as_const(m_retry))
        retry->setEnabled(false);
    OrgLists &org = m_ctx.services->org;
    JsonValue reply;
    std::optional<QString> failure;
    try {
        auto request = org.lists();
        reply = co_await std::move(request);
    } catch (const ApiException &e) {
        failure = e.message;
    }
    if (!alive(self))
        co_return;
    for (QPushButton *retry : std::as_const(m_retry))
        retry->setEnabled(true);
    if (failure) {
        m_listsError = failure;
    } else {
        m_departments = OrgLists::names(reply, "departments");
        m_designations = OrgLists::names(reply, "designations");
        m_listsError.reset();
    }
    showLists();
}

void EmployeeForm::setJoined(QDate day)
{
    if (day.isValid())
        m_joined = day;
    m_joinedField->setValue(m_joined ? Fmt::dayMedium(m_joined->toString(QStringLiteral("yyyy-MM-dd")))
                                     : QStringLiteral("Not set"));
}

bool EmployeeForm::validate()
{
    if (m_code)
        return FormField::validateAll({m_name, m_email, m_phone, m_code, m_idle});
    return FormField::validateAll({m_name, m_email, m_phone, m_idle});
}

JsonValue EmployeeForm::body() const
{
    const auto text = [](const QString &t) { return t.toStdString(); };
    JsonValue out = JsonValue::object();
    out["name"] = text(m_name->text().trimmed());
    out["email"] = text(m_email->text().trimmed());
    out["phone"] = text(m_phone->text().trimmed());
    out["department"] = text(m_department.value_or(QString()));
    out["designation"] = text(m_designation.value_or(QString()));
    out["role"] = text(m_role);
    out["work_mode"] = text(m_workMode);
    out["idle_minutes"] = text(m_idle->text().trimmed());
    if (m_joined)
        out["joined_on"] = text(m_joined->toString(QStringLiteral("yyyy-MM-dd")));
    if (m_code)
        out["employee_code"] = text(m_code->text().trimmed());
    return out;
}

QCoro::Task<> EmployeeForm::submit()
{
    if (!validate())
        co_return;
    const auto self = watch(this);
    const bool editing = isEditing();
    const JsonValue id = editing ? JsonValue(Json::i(*m_employee, "id")) : JsonValue();
    // Unshaped replies: only an object closes the form.
    const Action::Job send = [team = m_ctx.services->team, editing, id, b = body()]() {
        return editing ? team.update(id, b) : team.create(b);
    };
    // A new account says nothing here: the sign-in details follow.
    auto run = Action::run(this, Action::Busy{this, kEmployeeSaveBusy}, send, editing ? QStringLiteral("Profile saved") : QString());
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!alive(self) || !reply || !reply->is_object())
        co_return;
    if (Overlay *o = Overlay::of(this))
        o->close(*reply);
}

// ---------------------------------------------------------------------------------------
// The sign-in details

QCoro::Task<> showCredentials(QWidget *context, AppContext &, QString email, QString name, QString password)
{
    if (!context)
        co_return;
    const QPointer<QWidget> opener(context);
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("qv_credentials"));
    panel->setProperty("overlay", QStringLiteral("dialog"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    column->addWidget(new TextLabel(QStringLiteral("Sign-in details for ") + name,
                                  Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_credentials_title")), panel));
    column->addSpacing(12);
    column->addWidget(new TextLabel(
        QStringLiteral("Share these now. The password is shown only once, and they will choose their own at first sign-in."),
        Text::style(ThemeX::t().bodyMedium).secondary(), panel));
    const auto entry = [panel, column](const QString &label, const QString &value, Text::Look look) {
        column->addSpacing(16);
        column->addWidget(new TextLabel(label, Text::style(ThemeX::t().bodySmall).muted().noWrap(), panel));
        column->addSpacing(4);
        column->addWidget(new TextLabel(value, look.selectable(), panel));
    };
    entry(QStringLiteral("Email"), email, Text::style(ThemeX::t().bodyLarge).named(QStringLiteral("qv_credentials_email")));
    entry(QStringLiteral("Temporary password"), password,
          Text::px(22, 600).named(QStringLiteral("qv_credentials_password")));
    column->addSpacing(24);

    auto *buttons = new ButtonRow(panel);
    QPushButton *copy = buttons->add(QStringLiteral("Copy"), ButtonRow::text, QStringLiteral("qv_credentials_copy"));
    buttons->addClose(QStringLiteral("Done"), JsonValue(), ButtonRow::primary, QStringLiteral("qv_credentials_done"));
    column->addWidget(buttons);
    const QString both = QStringLiteral("Email: ") + email + QLatin1Char('\n') + QStringLiteral("Temporary password: ") + password;
    QObject::connect(copy, &QPushButton::clicked, copy, [opener, both] {
        QGuiApplication::clipboard()->setText(both);
        if (opener)
            showMessage(opener, QStringLiteral("Copied"));
    });

    Overlay::Layout layout;
    layout.maxWidth = 460;
    layout.minWidth = 280;
    layout.insetH = 40;
    Navigator *nav = Navigator::outermost(context);
    QWidget *host = nav ? static_cast<QWidget *>(nav) : context->window();
    Overlay *overlay = Overlay::open(host, nav, panel, std::move(layout));
    co_await overlay->result();
}
