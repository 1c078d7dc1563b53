/*
 * Builds a three-field password form that serves two situations, told apart by one constructor
 * flag. Submitting a field moves the focus to the next one, and the last clicks the save button,
 * whose action is submit(). That coroutine runs the field checks, sends copies of the texts
 * through the session and, unless the change is forced, pops the page. The page may be gone when
 * it resumes, so members are read after the wait only once the watch has been tested.
 */
#include "screens/shared/change_password_screen.h"

#include "core/app_context.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/shared/brand_mark.h"
#include "widgets/theme.h"
#include "widgets/page_header.h"
#include "widgets/action.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

ChangePasswordScreen::ChangePasswordScreen(AppContext &ctx, bool forced, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_forced(forced)
{
    setObjectName(QStringLiteral("qv_change_password"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_bar = new PageHeader(forced ? QStringLiteral("Choose a new password") : QStringLiteral("Change password"), QString(), this);
    // The two modes differ in how the user can leave: a forced page gets the sign-out action, the
    // other a back button. m_signOut stays null in the second case, so callers of signOutButton()
    // must expect that.
    if (forced) {
        m_signOut = m_bar->addAction(QStringLiteral("Sign out"));
        m_signOut->setObjectName(QStringLiteral("qv_change_password_sign_out"));
        // The handler captures the session pointer and not the page, because the logout runs
        // detached and may outlast this widget.
        Session *session = ctx.session.get();
        connect(m_signOut, &QPushButton::clicked, this,
                [session] { startDetached(session->logout(), QStringLiteral("Sign out: ")); });
    } else {
        m_bar->addBackButton();
    }
    page->addWidget(m_bar);

    // Laid out as the sign-in it stands in for: a bounded column under the brand mark.
    const BrandColumn frame(this, QStringLiteral("qv_change_password"));
    page->addWidget(frame.scroll, 1);
    QWidget *body = frame.column;
    QVBoxLayout *column = frame.form;

    if (forced) {
        column->addWidget(new TextLabel(QStringLiteral("Your account has a temporary password. Choose your own to continue."),
                                      Text::style(ThemeX::t().bodyMedium).secondary(), body));
        column->addSpacing(20);
    }

    m_current = new FormField(forced ? QStringLiteral("Temporary password") : QStringLiteral("Current password"),
                              FormField::password, body);
    m_current->setObjectName(QStringLiteral("qv_password_current"));
    column->addWidget(m_current);
    column->addSpacing(14);
    m_new = new FormField(QStringLiteral("New password"), FormField::password, body);
    m_new->setObjectName(QStringLiteral("qv_password_new"));
    m_new->setHelp(QStringLiteral("At least 8 characters"));
    column->addWidget(m_new);
    column->addSpacing(14);
    m_confirm = new FormField(QStringLiteral("Confirm new password"), FormField::password, body);
    m_confirm->setObjectName(QStringLiteral("qv_password_confirm"));
    column->addWidget(m_confirm);
    column->addSpacing(22);

    m_save = new BusyButton(QStringLiteral("Save password"), [this] { return submit(); }, std::nullopt, false, body);
    m_save->setObjectName(QStringLiteral("qv_password_save"));
    column->addWidget(m_save);

    // Each target is also the connection's context object, so a handler is dropped together with
    // the widget it would touch. The last step clicks the button instead of calling submit(),
    // which keeps one path for both ways of saving.
    connect(m_current, &FormField::submitted, m_new, [this] { m_new->edit()->setFocus(); });
    connect(m_new, &FormField::submitted, m_confirm, [this] { m_confirm->edit()->setFocus(); });
    connect(m_confirm, &FormField::submitted, m_save, [this] { m_save->click(); });

    // None of the texts is trimmed: a password is exactly what was typed.
    m_current->setCheck([](const QString &text) {
        return text.isEmpty() ? std::optional<QString>(QStringLiteral("Enter this password")) : std::nullopt;
    });
    // size() counts UTF-16 units: seven letters are refused, eight pass, and a character outside
    // the basic plane counts as two. The help text and this message spell the 8 out, so they must
    // change along with kMinLength.
    m_new->setCheck([](const QString &text) {
        return text.size() < kMinLength ? std::optional<QString>(QStringLiteral("Use at least 8 characters")) : std::nullopt;
    });
    // Reads the new password when the check runs, so a later edit of that field is caught by the
    // checks in submit(). With both fields empty this check passes, and the length check on the
    // new password is the one that fails.
    m_confirm->setCheck([this](const QString &text) {
        return text != m_new->text() ? std::optional<QString>(QStringLiteral("The passwords do not match")) : std::nullopt;
    });
}

// The body runs before QWidget's destructor deletes the children, so the three fields still exist
// here.
ChangePasswordScreen::~ChangePasswordScreen()
{
    // The typed passwords do not outlive the page.
    for (FormField *field : {m_current, m_new, m_confirm})
        field->edit()->clear();
}

void ChangePasswordScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the event: the screen it replaces is hidden right after this one shows, and
    // hiding moves the focus on.
    QTimer::singleShot(0, this, [this] {
        // The page may have been hidden again before the timer fires; taking the focus then would
        // pull it from whatever is showing. With the page as its context, the timer does nothing
        // once the page is destroyed.
        if (isVisible())
            FormField::focusFirstEmpty({m_current, m_new, m_confirm});
    });
}

bool ChangePasswordScreen::validate() { return FormField::validateAll({m_current, m_new, m_confirm}); }

QCoro::Task<> ChangePasswordScreen::submit()
{
    if (!validate())
        co_return;
    // Taken before the first co_await, while the page certainly exists.
    const auto self = watch(this);
    Session *session = m_ctx.session.get();
    // The texts are copied out now, so what is sent no longer depends on the fields, which the
    // destructor clears. The copies sit in the lambda, which lives in this coroutine's frame
    // across the wait.
    const QString current = m_current->text();
    const QString next = m_new->text();
    const std::function<QCoro::Task<>()> change = [session, current, next] {
        return session->changePassword(current, next);
    };
    auto run = Action::run(this, Action::unmarked, change, QStringLiteral("Password changed"));
    const bool done = co_await std::move(run);
    // The watch must be tested first, since m_forced is a member and cannot be read on a destroyed
    // page. A forced change that succeeded also ends here, because that page was not pushed and
    // has nothing to pop.
    if (!alive(self) || !done || m_forced)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}
