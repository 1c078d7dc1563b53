#include "screens/shared/change_password_screen.h"

#include "core/app_context.h"
#include "core/session.h"
#include "core/tasks.h"
#include "core/theme.h"
#include "screens/shared/auth_widgets.h"
#include "widgets/guard.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

AuthField *hiddenField(const QString &label, QWidget *parent)
{
    auto *field = new AuthField(label, parent);
    field->edit()->setEchoMode(QLineEdit::Password);
    return field;
}

} // namespace

ChangePasswordScreen::ChangePasswordScreen(AppContext &ctx, bool forced, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_forced(forced)
{
    setObjectName(QStringLiteral("qv_change_password"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_bar = new AuthTopBar(forced ? QStringLiteral("Choose a new password") : QStringLiteral("Change password"), this);
    if (forced) {
        m_signOut = m_bar->addAction(QStringLiteral("Sign out"));
        m_signOut->setObjectName(QStringLiteral("qv_change_password_sign_out"));
        Session *session = ctx.session.get();
        connect(m_signOut, &QPushButton::clicked, this,
                [session] { startDetached(session->logout(), QStringLiteral("Sign out: ")); });
    } else {
        m_bar->addBackButton();
    }
    page->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->addWidget(scroll, 1);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("qv_change_password_body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    scroll->setWidget(body);

    if (forced) {
        auto *intro = new QLabel(QStringLiteral("Your account has a temporary password. Choose your own to continue."), body);
        intro->setFont(ThemeX::t().bodyMedium.font);
        intro->setProperty("textColor", QStringLiteral("secondary"));
        intro->setWordWrap(true);
        intro->setTextFormat(Qt::PlainText);
        column->addWidget(intro);
        column->addSpacing(20);
    }

    m_current = hiddenField(forced ? QStringLiteral("Temporary password") : QStringLiteral("Current password"), body);
    m_current->setObjectName(QStringLiteral("qv_password_current"));
    column->addWidget(m_current);
    column->addSpacing(14);
    m_new = hiddenField(QStringLiteral("New password"), body);
    m_new->setObjectName(QStringLiteral("qv_password_new"));
    m_new->setHelp(QStringLiteral("At least 8 characters"));
    column->addWidget(m_new);
    column->addSpacing(14);
    m_confirm = hiddenField(QStringLiteral("Confirm new password"), body);
    m_confirm->setObjectName(QStringLiteral("qv_password_confirm"));
    column->addWidget(m_confirm);
    column->addSpacing(22);

    m_save = new BusyButton(QStringLiteral("Save password"), [this] { return submit(); }, std::nullopt, false, body);
    m_save->setObjectName(QStringLiteral("qv_password_save"));
    column->addWidget(m_save);
    column->addStretch(1);

    connect(m_current->edit(), &QLineEdit::returnPressed, m_new->edit(), [this] { m_new->edit()->setFocus(); });
    connect(m_new->edit(), &QLineEdit::returnPressed, m_confirm->edit(), [this] { m_confirm->edit()->setFocus(); });
    connect(m_confirm->edit(), &QLineEdit::returnPressed, m_save, [this] { m_save->click(); });
}

ChangePasswordScreen::~ChangePasswordScreen()
{
    // The typed passwords do not outlive the page.
    for (AuthField *field : {m_current, m_new, m_confirm})
        field->edit()->clear();
}

bool ChangePasswordScreen::validate()
{
    // None of the texts is trimmed: a password is exactly what was typed.
    const QString current = m_current->text();
    const QString next = m_new->text();
    const bool currentOk = !current.isEmpty();
    const bool nextOk = next.size() >= kMinLength;
    const bool confirmOk = m_confirm->text() == next;
    m_current->setError(currentOk ? std::nullopt : std::optional<QString>(QStringLiteral("Enter this password")));
    m_new->setError(nextOk ? std::nullopt : std::optional<QString>(QStringLiteral("Use at least 8 characters")));
    m_confirm->setError(confirmOk ? std::nullopt : std::optional<QString>(QStringLiteral("The passwords do not match")));
    return currentOk && nextOk && confirmOk;
}

QCoro::Task<> ChangePasswordScreen::submit()
{
    if (!validate())
        co_return;
    const QPointer<ChangePasswordScreen> self(this);
    Session *session = m_ctx.session.get();
    const QString current = m_current->text();
    const QString next = m_new->text();
    // Started before the co_await: g++ 12 destroys a lambda temporary inside a co_await
    // expression twice, which would release the captured texts once too often.
    auto change = guard(
        this, [session, current, next] { return session->changePassword(current, next); },
        QStringLiteral("Password changed"));
    const bool done = co_await std::move(change);
    if (!self || !isMounted(self) || !done || m_forced)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}
