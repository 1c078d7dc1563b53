/*
 * Shows the company's departments or designations, one list at a time, and runs the adding,
 * renaming and removing of entries. One loaded reply holds both lists, so a tab switch refills the
 * same PageList from memory and swaps the floating button. Each write is a coroutine that asks the
 * user, checks that the screen is still there and the answer usable, runs a job through Action,
 * and reloads once a reply has come. Rows and menus hold copies of their entry, because every
 * refill throws the rows away.
 */
#include "screens/admin/org_screen.h"

#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/record.h"
#include "core/org_texts.h"
#include "core/services/services.h"
#include "core/tasks.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/floating_button.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/popup_menu.h"
#include "widgets/selectors.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the page, the tab row and the list, so that their edges line up.
constexpr int kOrgWidth = 820;
constexpr int kNameLimit = 80;

// "department" is the one value tested for; any other string is handled as a designation, here and
// in kindOf.
bool isDepartment(const QString &kind) { return kind == QLatin1String("department"); }

OrgLists::Kind kindOf(const QString &tab) { return isDepartment(tab) ? OrgLists::Kind::department : OrgLists::Kind::designation; }

// One entry of a list: the name on one line, the head count under it and the menu button at
// the end; the whole row is tappable (the card clips its ink at the corners).
class OrgRow : public InkWell {
public:
    OrgRow(const QString &name, const QString &count, QWidget *parent = nullptr) : InkWell(parent)
    {
        setObjectName(QStringLiteral("qv_org_row"));
        setAccessibleName(name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 6, 10);
        row->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        m_name = new TextLabel(name, Text::style(ThemeX::t().titleSmall).elide(), this);
        m_name->setObjectName(QStringLiteral("qv_org_name"));
        texts->addWidget(m_name);
        m_count = new TextLabel(count, Text::style(ThemeX::t().bodySmall).secondary().noWrap().named(QStringLiteral("qv_org_count")), this);
        texts->addWidget(m_count);
        // The texts take all the width the menu button leaves: a long name is elided, and the
        // count stays on one line.
        row->addLayout(texts, 1);
        // A child on top of the tappable row, so a click on it goes to the button and does not
        // also start the row's rename.
        m_menu = new QPushButton(Icons::glyph(Icons::moreVert), this);
        m_menu->setObjectName(QStringLiteral("qv_org_menu"));
        m_menu->setProperty("kind", QStringLiteral("icon"));
        m_menu->setToolTip(QStringLiteral("More"));
        m_menu->setAccessibleName(QStringLiteral("More"));
        m_menu->setCursor(Qt::PointingHandCursor);
        row->addWidget(m_menu, 0, Qt::AlignVCenter);
    }
    QPushButton *menu() const { return m_menu; }

protected:
    // Paints only the ink; the labels and the button are child widgets and draw themselves. The
    // ink is held to the part of the card's shape that this row covers, so a middle row gets a
    // plain rectangle and an end row follows the rounded corners. With an empty card shape the
    // row's own rectangle is used.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPainterPath own;
        own.addRect(QRectF(rect()));
        const QPainterPath card = cardShape(this);
        const QPainterPath shape = card.isEmpty() ? own : card.intersected(own);
        paintInk(p, shape, ThemeX::c().text);
    }

private:
    TextLabel *m_name;
    QLabel *m_count;
    QPushButton *m_menu;
};

// The left margin equals that of OrgRow, so the line starts under the names. The margin needs a
// holder around the rule, since the rule itself fills its whole width.
QWidget *indentedDivider(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(16, 0, 0, 0);
    auto *rule = new QFrame(holder);
    rule->setProperty("divider", QStringLiteral("true"));
    rule->setFixedHeight(1);
    line->addWidget(rule);
    return holder;
}

} // namespace

// The page and the loader have to exist before placeButton runs at the end, because the button is
// anchored to the page. The tabs and the loader share one body, so the tabs stay in place while
// the list scrolls or loads.
OrgScreen::OrgScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_org_screen"));
    auto *outer = Box::columnLayout(this, 0);

    m_page = new Page(QStringLiteral("Departments & roles"), this);
    m_page->setObjectName(QStringLiteral("qv_org_page"));
    m_page->setMaxWidth(kOrgWidth);
    m_page->header()->addBackButton();

    auto *body = new QWidget;
    QVBoxLayout *bodyColumn = Box::columnLayout(body, 0);
    const SegTabs<QString>::Options options{{QStringLiteral("department"), QStringLiteral("Departments")},
                                            {QStringLiteral("designation"), QStringLiteral("Designations")}};
    auto *tabs = new SegTabs<QString>(options, m_tab, [this](QString key) { selectTab(key); });
    tabs->setObjectName(QStringLiteral("qv_org_tabs"));
    // Kept as the base type, so the header needs no template; selectTab casts it back and relies
    // on this being a SegTabs<QString>.
    m_tabs = tabs;
    bodyColumn->addWidget(new ListAlignedRow(tabs, kOrgWidth));

    // Always read anew here (never null: a null load would count as "brought nothing" and
    // keep the spinner); other screens share what this reads.
    OrgLists *org = &m_ctx.services->org;
    m_loader = new Loader([org] { return org->refresh(); },
                          [this](const JsonValue &data, Loader *) { return build(data); });
    m_loader->setObjectName(QStringLiteral("qv_org_loader"));
    // A later reply goes into the list that is already there rather than into a new one.
    m_loader->setUpdate([this](QWidget *content, const JsonValue &data) {
        if (auto *list = qobject_cast<PageList *>(content))
            fill(list, data);
    });
    bodyColumn->addWidget(m_loader, 1);
    m_page->setBody(body);
    // The loader lives inside the page, so it outlasts every refresh the page starts.
    m_page->setRefresh([loader = m_loader] { return loader->reload(); });
    outer->addWidget(m_page);

    placeButton();
}

void OrgScreen::selectTab(const QString &tab)
{
    // Choosing the current tab again would rebuild the rows and the button for nothing. As m_tab
    // is set before setSelected, a repeated callback from the tabs would also end here.
    if (tab == m_tab)
        return;
    m_tab = tab;
    static_cast<SegTabs<QString> *>(m_tabs)->setSelected(tab);
    // From the reply already loaded: a switch asks for nothing.
    if (auto *list = qobject_cast<PageList *>(m_loader->content()))
        fill(list, m_loader->state().data);
    placeButton();
}

// Called at the end of the constructor and after each tab change. The first time m_add is null,
// and deleting a null pointer does nothing.
void OrgScreen::placeButton()
{
    // A new button for the tab's label: the kit's button takes its size once.
    delete m_add.data();
    m_add = FloatingButton::extended(Icons::add, QStringLiteral("Add ") + m_tab);
    m_add->setObjectName(QStringLiteral("qv_org_add"));
    m_add->anchorTo(m_page);
    // Connected anew each time, as the old connection went with the old button. add() reads m_tab
    // as it starts, so it adds to the list named on the label.
    connect(m_add, &QPushButton::clicked, this, [this] { startDetached(add(), QStringLiteral("Departments: ")); });
}

// Makes the frame once and leaves the contents to fill, which finds the holder again by its object
// name "qv_org_rows"; the two names must stay the same.
QWidget *OrgScreen::build(const JsonValue &data)
{
    auto *list = new PageList(nullptr, kOrgWidth, 96);
    list->setObjectName(QStringLiteral("qv_org_list"));
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("qv_org_rows"));
    Box::columnLayout(rows, 0);
    list->addWidget(rows);
    fill(list, data);
    return list;
}

// Clears and rebuilds everything inside the holder for the current tab, while the PageList around
// it stays. It is used for the first reply, for later ones and for tab switches.
void OrgScreen::fill(PageList *list, const JsonValue &data)
{
    auto *rows = list->findChild<QWidget *>(QStringLiteral("qv_org_rows"));
    if (!rows)
        return;
    QLayout *layout = rows->layout();
    clearLayout(layout);

    const QString kind = m_tab;
    const bool departments = isDepartment(kind);
    // The reply's keys are plural while the tab's name is singular, so the key is chosen here
    // rather than taken from `kind`.
    const QList<JsonValue> entries = Json::list(data, departments ? "departments" : "designations");
    if (entries.isEmpty()) {
        auto *empty = new EmptyState(departments ? Icons::apartment : Icons::work,
                                     QStringLiteral("No ") + kind + QStringLiteral("s yet"),
                                     QStringLiteral("Add one, then choose it on each person's profile."));
        empty->setObjectName(QStringLiteral("qv_org_empty"));
        // The holder exists for its top margin, which sets the empty state lower on the page. The
        // return below leaves out the lead text and the card.
        auto *holder = new QWidget;
        Box::columnLayout(holder, 0)->setContentsMargins(0, 60, 0, 0);
        holder->layout()->addWidget(empty);
        layout->addWidget(holder);
        return;
    }

    auto *lead = new TextLabel(departments ? QStringLiteral("Used to group people, filter reports and send announcements to a team.")
                                         : QStringLiteral("The job title shown on each profile. Announcements can go to one role."),
                             Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_org_lead")));
    lead->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(lead);
    // QLayout has no addSpacing; the cast holds because build made this layout with
    // Box::columnLayout.
    static_cast<QVBoxLayout *>(layout)->addSpacing(12);

    auto *cardBody = new QWidget;
    QVBoxLayout *cardColumn = Box::columnLayout(cardBody, 0);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A divider goes before each row but the first, so three entries get two lines and a
        // single entry none.
        if (i > 0)
            cardColumn->addWidget(indentedDivider(cardBody));
        cardColumn->addWidget(rowFor(kind, entries.at(i)));
    }
    auto *card = new AppCard(cardBody);
    card->setObjectName(QStringLiteral("qv_org_card"));
    // Without padding the rows reach the card's edge, which lets their ink fill the card; OrgRow
    // brings its own margins.
    card->setPadding(0);
    layout->addWidget(card);
}

// A tap on the row renames at once, while the button opens the menu. The tap checks `self` before
// use; the button's connection has the screen as its context, so Qt drops it when the screen is
// destroyed.
QWidget *OrgScreen::rowFor(const QString &kind, const JsonValue &entry)
{
    auto *row = new OrgRow(Json::s(entry, "name"), OrgTexts::peopleText(OrgTexts::peopleOf(entry)));
    const auto self = watch(this);
    row->setOnTap([self, kind, entry] {
        if (alive(self))
            startDetached(self->rename(kind, entry), QStringLiteral("Departments: "));
    });
    QPushButton *menu = row->menu();
    connect(menu, &QPushButton::clicked, this, [this, menu, kind, entry] { openMenu(menu, kind, entry); });
    return row;
}

void OrgScreen::openMenu(QWidget *anchor, const QString &kind, const JsonValue &entry)
{
    const auto self = watch(this);
    const QList<MenuEntry> entries{{QStringLiteral("rename"), QStringLiteral("Rename")},
                                   {QStringLiteral("remove"), QStringLiteral("Remove"), true}};
    // The choice comes later, when the screen may be gone, hence the check. The entry is captured
    // by value, so a reload that replaces the row does not affect it.
    openPopupMenu(anchor, entries, [self, kind, entry](const QString &key) {
        if (!alive(self))
            return;
        if (key == QLatin1String("rename"))
            startDetached(self->rename(kind, entry), QStringLiteral("Departments: "));
        else if (key == QLatin1String("remove"))
            startDetached(self->remove(kind, entry), QStringLiteral("Departments: "));
    });
}

// Gives nullopt when the dialog is cancelled and an empty string when blanks alone are confirmed;
// both callers stop in either case. `current` sets the wording: with it "Rename department" and
// "Save", without it "New department" and "Add".
QCoro::Task<std::optional<QString>> OrgScreen::askName(QString kind, std::optional<QString> current)
{
    AskText ask;
    ask.title = (current ? QStringLiteral("Rename ") : QStringLiteral("New ")) + kind;
    ask.label = QStringLiteral("Name");
    ask.hint = isDepartment(kind) ? QStringLiteral("Design") : QStringLiteral("Graphic designer");
    ask.text = current.value_or(QString());
    ask.limit = kNameLimit;
    ask.counter = true;
    ask.capitalizeWords = true;
    ask.confirmLabel = current ? QStringLiteral("Save") : QStringLiteral("Add");
    auto asking = askText(this, ask);
    const std::optional<QString> typed = co_await std::move(asking);
    if (!typed)
        co_return std::nullopt;
    // Trimmed here, so "  Design " becomes "Design" before the callers test it for emptiness or
    // compare it.
    co_return typed->trimmed();
}

// Awaited by add, rename and remove, so those complete only after the list has been read again. It
// uses m_loader, so callers must have checked that the screen is alive.
QCoro::Task<> OrgScreen::reloadAfterWrite()
{
    auto again = m_loader->reload();
    co_await std::move(again);
}

QCoro::Task<> OrgScreen::add()
{
    const auto self = watch(this);
    // Copied before the dialog opens, so a tab change while it is open cannot send the name to the
    // other list.
    const QString kind = m_tab;
    auto asking = askName(kind, std::nullopt);
    const std::optional<QString> name = co_await std::move(asking);
    // alive must come first: isMounted(this) may be asked only of a screen that still exists. The
    // name is tested for null before it is dereferenced.
    if (!alive(self) || !isMounted(this) || !name || name->isEmpty())
        co_return;
    OrgLists *org = &m_ctx.services->org;
    // Captures the service and plain values but not the screen, so the write itself does not
    // depend on it.
    const Action::Job job = [org, k = kindOf(kind), n = *name]() { return org->add(k, n); };
    auto run = Action::run(this, Action::Busy{this, "qv_org_busy"}, job, QStringLiteral("Added ") + *name);
    const std::optional<JsonValue> reply = co_await std::move(run);
    // Without a reply there is nothing new to show, so the list is not read again.
    if (!alive(self) || !reply)
        co_return;
    auto again = reloadAfterWrite();
    co_await std::move(again);
}

QCoro::Task<> OrgScreen::rename(QString kind, JsonValue entry)
{
    const auto self = watch(this);
    const QString current = Json::s(entry, "name");
    // Checked before asking: an entry without a usable id cannot be written.
    const JsonValue id = Record::id(entry);
    if (!OrgLists::canAddress(id))
        co_return;
    auto asking = askName(kind, current);
    const std::optional<QString> name = co_await std::move(asking);
    // The typed name is already trimmed, so the stored one is trimmed for the comparison too:
    // "Design" typed over "Design " counts as unchanged and sends nothing.
    if (!alive(self) || !isMounted(this) || !name || name->isEmpty() || *name == current.trimmed())
        co_return;
    OrgLists *org = &m_ctx.services->org;
    const Action::Job job = [org, k = kindOf(kind), id, n = *name]() { return org->rename(k, id, n); };
    // The message uses the head count of the entry as it was when the row was made, not a figure
    // from the reply.
    auto run = Action::run(this, Action::Busy{this, "qv_org_busy"}, job, OrgTexts::renamedText(OrgTexts::peopleOf(entry)));
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!alive(self) || !reply)
        co_return;
    auto again = reloadAfterWrite();
    co_await std::move(again);
}

QCoro::Task<> OrgScreen::remove(QString kind, JsonValue entry)
{
    const auto self = watch(this);
    const qint64 people = OrgTexts::peopleOf(entry);
    // Judged by the count in the loaded entry, before any question is asked. An entry with one
    // person or more gets a message and no dialog, even if its id could not be used.
    if (people >= 1) {
        showMessage(this, OrgTexts::inUseText(people, kind), true);
        co_return;
    }
    const JsonValue id = Record::id(entry);
    if (!OrgLists::canAddress(id))
        co_return;
    // The text can say that nobody has the entry because the count was tested above; keep that
    // test ahead of the dialog.
    auto asking = confirmDialog(this, QStringLiteral("Remove ") + Json::s(entry, "name") + QStringLiteral("?"),
                                QStringLiteral("Nobody has this ") + kind + QStringLiteral(", so nothing else changes."),
                                QStringLiteral("Remove"), true);
    const bool yes = co_await std::move(asking);
    if (!alive(self) || !isMounted(this) || !yes)
        co_return;
    OrgLists *org = &m_ctx.services->org;
    // The entry is addressed by its id, so the name serves only for the question.
    const Action::Job job = [org, k = kindOf(kind), id]() { return org->remove(k, id); };
    auto run = Action::run(this, Action::Busy{this, "qv_org_busy"}, job, QStringLiteral("Removed"));
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!alive(self) || !reply)
        co_return;
    auto again = reloadAfterWrite();
    co_await std::move(again);
}
