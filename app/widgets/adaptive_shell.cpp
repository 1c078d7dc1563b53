/*
 * Frames the pages of a role shell and keeps them alive between visits. Choosing another page, a
 * resize and a show all lead to build(), which picks the layout from the window width, makes the
 * current page if it is new and brings it to the front, so build() has to stand being repeated.
 * Session and inbox signals refresh the user card and the badges on a path of their own. A
 * sign-out disables the pages and the ways to change them until the session answers.
 */
#include "widgets/adaptive_shell.h"

#include "core/app_context.h"
#include "core/session.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "core/json.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/responsive.h"
#include "widgets/shell_bottom_bar.h"
#include "widgets/shell_buttons.h"
#include "widgets/shell_sidebar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

AdaptiveShell::AdaptiveShell(AppContext &ctx, QList<ShellItem> items, QStringList mobileIds, bool nestedNavigators,
                             QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_items(std::move(items)), m_mobileIds(std::move(mobileIds)),
      m_nested(nestedNavigators)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new ShellSidebar(m_items, this);
    row->addWidget(m_sidebar);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);
    QList<const ShellItem *> barItems;
    // Pointers into m_items, which is const and so never moves its entries. An id that names no
    // item ends the program in item().
    for (const QString &id : m_mobileIds)
        barItems.append(&item(id));
    m_bottomBar = new ShellBottomBar(barItems, this);
    column->addWidget(m_bottomBar);
    row->addLayout(column, 1);
    // Both stay hidden until the first build() knows the window width.
    m_sidebar->hide();
    m_bottomBar->hide();

    connect(m_sidebar, &ShellSidebar::selected, this, &AdaptiveShell::select);
    connect(m_bottomBar, &ShellBottomBar::selected, this, &AdaptiveShell::select);
    m_sidebar->signOut()->setQuestion([this] { return askToSignOut(); });
    m_sidebar->signOut()->setOnPressed([this] { return signOut(); });
    connect(m_ctx.session.get(), &Session::changed, this, &AdaptiveShell::refreshUser);
    connect(m_ctx.inbox.get(), &Inbox::changed, this, &AdaptiveShell::refreshBadges);
    refreshUser();
    refreshBadges();
}

AdaptiveShell::~AdaptiveShell() = default;

QString AdaptiveShell::currentId() const
{
    // Settled on first use and kept in a mutable field, as this getter is const; select() and
    // build() change it later.
    if (!m_current)
        m_current = m_items.isEmpty() ? QString() : m_items.first().id;
    return *m_current;
}

const ShellItem &AdaptiveShell::item(const QString &id) const
{
    for (const ShellItem &candidate : m_items)
        if (candidate.id == id)
            return candidate;
    qFatal("AdaptiveShell: no item \"%s\"", qPrintable(id));
}

QWidget *AdaptiveShell::page(const QString &id) const { return m_pages.value(id); }

Navigator *AdaptiveShell::navigator(const QString &id) const { return m_navigators.value(id); }

QWidget *AdaptiveShell::sidebar() const { return m_sidebar; }

QWidget *AdaptiveShell::bottomBar() const { return m_bottomBar; }

QAbstractButton *AdaptiveShell::sidebarTile(const QString &id) const { return m_sidebar->tile(id); }

QAbstractButton *AdaptiveShell::barDestination(const QString &id) const { return m_bottomBar->button(id); }

int AdaptiveShell::sidebarBadge(const QString &id) const
{
    const NavTile *tile = m_sidebar->tile(id);
    return tile ? tile->badge() : 0;
}

int AdaptiveShell::barBadge(const QString &id) const
{
    const BarButton *button = m_bottomBar->button(id);
    return button ? button->badge() : 0;
}

QString AdaptiveShell::userName() const { return m_sidebar->name(); }

QString AdaptiveShell::roleLine() const { return m_sidebar->role(); }

BusyButton *AdaptiveShell::signOutButton() const { return m_sidebar->signOut(); }

// The administrator check comes first, so an administrator's designation is not shown.
QString AdaptiveShell::roleLineFor(const Session &session)
{
    if (session.isAdmin())
        return QStringLiteral("Administrator");
    if (!session.user())
        return QStringLiteral("Employee");
    return Json::sOrNull(*session.user(), "designation").value_or(QStringLiteral("Employee"));
}

// The id is not checked against the items. Below the wide width, build() replaces an id that is
// not on the bar with the last bar page.
void AdaptiveShell::select(const QString &id)
{
    if (id == currentId()) {
        // The page already shown goes back to its own first screen.
        if (Navigator *nav = m_navigators.value(id))
            nav->popToFirst();
        return;
    }
    m_current = id;
    build();
}

void AdaptiveShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    build();
}

void AdaptiveShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Messages stand over the pages, clear of the sidebar's account row and the bottom bar.
    if (MessageHost *host = MessageHost::lookup(this))
        host->setArea(m_stack);
    build();
}

void AdaptiveShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeX::c().background);
}

// At 800 the shell is wide but not extended; at 719 it is neither. A repeat with the same page and
// width makes no new page.
void AdaptiveShell::build()
{
    const int width = ResponsiveContext::windowWidth(this);
    const bool wide = width >= kWideWidth;
    const bool extended = width >= kExtendedWidth;

    // The narrow layout shows only bar pages; the move is not undone on widening.
    if (!wide && !m_mobileIds.contains(currentId()))
        m_current = m_mobileIds.last();
    // Read after the move above, so a page the narrow layout passes over is neither counted as
    // visited nor made.
    const QString current = currentId();
    if (!m_visited.contains(current))
        m_visited.append(current);

    // Layers in the order of the items, whatever the order of the visits.
    int index = 0;
    // index counts the visited entries passed so far, which is their place in the stack. With
    // items A, B, C and only C visited, a later visit to A inserts A at 0 and pushes C to 1.
    for (const ShellItem &entry : m_items) {
        if (!m_visited.contains(entry.id))
            continue;
        QWidget *layer = m_pages.value(entry.id);
        if (!layer) {
            layer = makePage(entry);
            m_pages.insert(entry.id, layer);
            m_stack->insertWidget(index, layer);
        }
        ++index;
    }
    if (QWidget *shown = m_pages.value(current); shown && m_stack->currentWidget() != shown)
        m_stack->setCurrentWidget(shown);

    // The first build counts as a change, since the flags start out equal to those of the narrow
    // layout.
    const bool layoutChanged = !m_built || wide != m_wide || extended != m_extended;
    m_built = true;
    m_wide = wide;
    m_extended = extended;
    if (wide)
        m_sidebar->setExtended(extended);
    m_sidebar->setCurrent(current);
    m_sidebar->setVisible(wide);
    // A page without a place on the bar gives -1, which the clamp turns into 0. That happens only
    // while wide, when the bar is hidden.
    const qsizetype barIndex = m_mobileIds.indexOf(current);
    m_bottomBar->setSelectedIndex(int(std::clamp<qsizetype>(barIndex, 0, m_mobileIds.size() - 1)));
    m_bottomBar->setVisible(!wide);
    // Applies the new arrangement at once instead of waiting for the posted layout request.
    if (layoutChanged && layout())
        layout()->activate();
}

// An item without a builder gets a blank widget. With nested navigators the navigator, not the
// page itself, goes into the stack and into m_pages.
QWidget *AdaptiveShell::makePage(const ShellItem &entry)
{
    QWidget *page = entry.builder ? entry.builder() : new QWidget;
    if (!m_nested) {
        page->setProperty("shellPage", entry.id);
        return page;
    }
    auto *nav = new Navigator;
    nav->setObjectName(QStringLiteral("page-") + entry.id);
    nav->setProperty("shellPage", entry.id);
    m_navigators.insert(entry.id, nav);
    // The page is the navigator's first page for good; nothing waits for its result.
    startDetached([](QCoro::Task<JsonValue> first) -> QCoro::Task<> { co_await std::move(first); }(nav->push(page)),
                  QStringLiteral("Shell page: "));
    return nav;
}

void AdaptiveShell::refreshUser()
{
    const Session &session = *m_ctx.session;
    m_sidebar->setUser(session.name(), roleLineFor(session));
}

void AdaptiveShell::refreshBadges()
{
    const int count = m_ctx.inbox->count();
    for (const ShellItem &entry : m_items) {
        // A negative count shows as 0, and an item without the badge flag gets 0 whatever the
        // count.
        const int badge = entry.badge ? std::max(0, count) : 0;
        m_sidebar->setBadge(entry.id, badge);
        m_bottomBar->setBadge(entry.id, badge);
    }
}

QCoro::Task<bool> AdaptiveShell::askToSignOut()
{
    const auto self = watch(this);
    auto question = confirmDialog(this, QStringLiteral("Sign out?"), QStringLiteral("You will need your password to sign back in."),
                                  QStringLiteral("Sign out"), true);
    const bool confirmed = co_await std::move(question);
    // A yes counts as no when the shell went away while the question was open.
    co_return confirmed && alive(self);
}

QCoro::Task<> AdaptiveShell::signOut()
{
    const auto self = watch(this);
    // The sign-out button turns meanwhile (one sign-out at a time); the pages, the sidebar and
    // the bottom bar take nothing new while the last work and minutes go out.
    setTakingActions(false);
    // The session outlives every shell; the root gate replaces this one once signed out.
    Session *session = m_ctx.session.get();
    co_await session->logout();
    // Once the shell is gone no member may be touched. If it still stands after the logout, it
    // takes actions again.
    if (!alive(self))
        co_return;
    setTakingActions(true);
}

void AdaptiveShell::setTakingActions(bool taking)
{
    m_takingActions = taking;
    m_stack->setEnabled(taking);
    m_bottomBar->setEnabled(taking);
    // Done tile by tile, as disabling the whole sidebar would also disable the sign-out button
    // inside it.
    for (const ShellItem &entry : m_items)
        if (QAbstractButton *tile = m_sidebar->tile(entry.id))
            tile->setEnabled(taking);
}
