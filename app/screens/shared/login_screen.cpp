/*
 * Builds the sign-in form and runs two coroutines from it: submit() for the sign-in and
 * editServer() for the address dialog behind the brand mark. submit() checks the fields, clears
 * the old refusal, and passes copies of the credentials to the session; a new refusal comes back
 * through a sink into the error box. A successful sign-in needs no step here, since the page is
 * replaced from outside. Both coroutines can outlast the page and hold a watch on it for that
 * reason.
 */
#include "screens/shared/login_screen.h"

#include "core/api_types.h"
#include "core/services/services.h"
#include "core/app_context.h"
#include "widgets/icons.h"
#include "widgets/legal_links.h"
#include "core/session.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "screens/shared/brand_mark.h"
#include "widgets/action.h"
#include "widgets/button_row.h"
#include "widgets/form_field.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/page_header.h"
#include "widgets/text.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {


// The address rule may refuse the address (an ApiException); the one in use stays then.
QCoro::Task<> saveServer(AccountService account, QString address)
{
    // Being a coroutine, this turns an exception from the setter into a failed task, which
    // surfaces where the task is awaited, inside Action::run. The parameters are taken by value so
    // that the coroutine's frame owns them.
    account.setServerAddress(address);
    co_return;
}

} // namespace

LoginScreen::LoginScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_login"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // An empty app bar, so the form sits where the other pages' content starts.
    auto *bar = new PageHeader(QString(), QString(), this);
    bar->setFixedHeight(56);
    page->addWidget(bar);

    const BrandColumn frame(this, QStringLiteral("qv_login"));
    page->addWidget(frame.scroll, 1);
    QWidget *column = frame.column;
    QVBoxLayout *form = frame.form;
    m_mark = frame.mark;

    const TextTheme &t = ThemeX::t();
    auto *heading = new TextLabel(QStringLiteral("Welcome back"), Text::style(t.headlineMedium), column);
    heading->setObjectName(QStringLiteral("qv_login_heading"));
    form->addWidget(heading);
    form->addSpacing(6);
    auto *intro = new TextLabel(QStringLiteral("Sign in with the details from your admin."),
                              Text::style(t.bodyMedium).secondary(), column);
    form->addWidget(intro);
    form->addSpacing(24);

    m_errorBox = new QFrame(column);
    m_errorBox->setObjectName(QStringLiteral("qv_login_error"));
    auto *errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(14, 12, 14, 12);
    errorRow->setSpacing(10);
    m_errorIcon = Icons::label(Icons::warning, 20, m_errorBox);
    Text::setRole(m_errorIcon, Text::Role::bad);
    errorRow->addWidget(m_errorIcon, 0, Qt::AlignTop);
    m_errorLabel = new TextLabel(QString(),
                               Text::style(t.bodyMedium).weight(500).bad().named(QStringLiteral("qv_login_error_text")),
                               m_errorBox);
    errorRow->addWidget(m_errorLabel, 1);
    // The box and the gap below it start hidden, matching the empty m_error; setErrorText() is
    // what shows or hides them later, both together.
    m_errorBox->hide();
    form->addWidget(m_errorBox);
    // The space under the box comes and goes with it.
    m_errorGap = new QWidget(column);
    m_errorGap->setFixedHeight(16);
    m_errorGap->hide();
    form->addWidget(m_errorGap);
    styleErrorBox();

    m_email = new FormField(QStringLiteral("Email or employee code"), FormField::line, column);
    m_email->setObjectName(QStringLiteral("qv_login_email"));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Judges the trimmed text because submit() sends it trimmed: "  " is refused here, while " A12
    // " passes and goes out as "A12".
    m_email->setCheck([](const QString &text) {
        return text.trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("Enter your email or code")) : std::nullopt;
    });
    form->addWidget(m_email);
    form->addSpacing(14);

    m_password = new FormField(QStringLiteral("Password"), FormField::password, column);
    m_password->setObjectName(QStringLiteral("qv_login_password"));
    m_password->addVisibilityToggle();
    // Blanks count as a password: the server decides what it accepts.
    m_password->setCheck([](const QString &text) {
        // Tests the raw text, so a single space passes, in line with submit(), which sends the
        // password untrimmed.
        return text.isEmpty() ? std::optional<QString>(QStringLiteral("Enter your password")) : std::nullopt;
    });
    form->addWidget(m_password);
    form->addSpacing(22);

    m_signIn = new BusyButton(QStringLiteral("Sign in"), [this] { return submit(); }, std::nullopt, false, column);
    m_signIn->setObjectName(QStringLiteral("qv_login_submit"));
    form->addWidget(m_signIn);
    form->addSpacing(20);

    auto *help = new TextLabel(QStringLiteral("No account? Accounts are made by your company. Forgot your password? "
                                          "Ask your admin to reset it."),
                             Text::style(t.bodySmall).muted().centred(), column);
    form->addWidget(help);
    form->addSpacing(6);
    m_legal = new LegalLinks(ctx, column);
    form->addWidget(m_legal);

    // Submitting the first field moves on to the password, and submitting that one clicks the
    // button, so both ways of signing in share the button's action.
    connect(m_email, &FormField::submitted, m_password,
            [this] { m_password->edit()->setFocus(Qt::OtherFocusReason); });
    connect(m_password, &FormField::submitted, m_signIn, [this] { m_signIn->click(); });
    // The coroutine is started detached because a signal handler cannot wait for the dialog; the
    // prefix is for reporting a failure.
    connect(m_mark, &BrandMark::longPressed, this,
            [this] { startDetached(editServer(), QStringLiteral("Server address: ")); });
}

// The field is a child widget and still exists here, as children are deleted later, in QWidget's
// destructor.
LoginScreen::~LoginScreen()
{
    // The typed password does not outlive the page.
    m_password->edit()->clear();
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the event: the screen it replaces is hidden right after this one shows, and
    // hiding moves the focus on.
    QTimer::singleShot(0, this, [this] {
        // Checked again when the timer fires, as the page may have been hidden in between. The
        // list gives the order: with the email filled in, the password is the first empty field.
        if (isVisible())
            FormField::focusFirstEmpty({m_email, m_password});
    });
}

bool LoginScreen::validate() { return FormField::validateAll({m_email, m_password}); }

QCoro::Task<> LoginScreen::submit()
{
    if (!validate())
        co_return;
    // Comes after the checks, so a press that fails them leaves the server's last refusal on show;
    // only a real new attempt removes it.
    setErrorText(std::nullopt);
    const auto self = watch(this);
    Session *session = m_ctx.session.get();
    // Both texts are copied before the wait, so the request does not read from fields that may be
    // destroyed meanwhile.
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    const std::function<QCoro::Task<>()> signIn = [session, email, password] {
        return session->login(email, password, QString::fromLatin1(kDevice));
    };
    // The refusal goes to the box above the fields, not to a message.
    const GuardErrorSink toBox = [self](const ApiException &e) {
        // The refusal can arrive after the page has gone, so the sink carries its own copy of the
        // watch and then does nothing.
        if (self)
            self->setErrorText(e.message);
    };
    auto run = Action::run(this, Action::unmarked, signIn, QString(), toBox);
    // The result is not used and no member is touched after the wait, so no further test of the
    // watch is needed.
    co_await std::move(run);
}

// The one place that changes m_error, so the stored text, the label, the box and the gap stay in
// step. Whether a value is present decides the visibility, not its length: an empty string would
// still show the box.
void LoginScreen::setErrorText(std::optional<QString> text)
{
    m_error = std::move(text);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
    m_errorGap->setVisible(m_error.has_value());
}

// The selector names the object because QLabel is a QFrame too: a plain "QFrame" rule would also
// style the icon and the text inside. The name must match the one set in the constructor.
void LoginScreen::styleErrorBox()
{
    m_errorBox->setStyleSheet(QStringLiteral("QFrame#qv_login_error { background: %1; border: none; border-radius: 10px; }")
                                  .arg(ThemeX::c().badBg.name()));
}

void LoginScreen::changeEvent(QEvent *event)
{
    // The style sheet holds the colour as fixed text, which does not follow the palette, so it has
    // to be written again when the palette changes.
    if (event->type() == QEvent::PaletteChange)
        styleErrorBox();
    QWidget::changeEvent(event);
}

// Shows a dialog and waits for its result. Only a string result leads to a save; any other way of
// closing leaves the address as it is.
QCoro::Task<> LoginScreen::editServer()
{
    const auto self = watch(this);
    const AccountService account = m_ctx.services->account;

    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("qv_server_dialog"));
    panel->setProperty("overlay", QStringLiteral("dialog"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    auto *title = new TextLabel(QStringLiteral("Server address"), Text::style(ThemeX::t().titleLarge), panel);
    column->addWidget(title);
    column->addSpacing(16);
    auto *field = new QLineEdit(account.serverAddress(), panel);
    field->setObjectName(QStringLiteral("qv_server_field"));
    field->setPlaceholderText(QString::fromLatin1(kServerHint));
    field->setAccessibleName(QStringLiteral("Server address"));
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(field);
    column->addSpacing(20);
    auto *buttons = new ButtonRow(panel);
    buttons->addClose(QStringLiteral("Cancel"), false, ButtonRow::text, QStringLiteral("qv_server_cancel"));
    QPushButton *save = buttons->add(QStringLiteral("Save"), ButtonRow::text, QStringLiteral("qv_server_save"));
    column->addWidget(buttons);

    // Save closes with the field's text, so the text is kept before the dialog goes.
    connect(save, &QPushButton::clicked, save, [save, field] {
        // The overlay is looked up at the click, since it does not exist yet when this connection
        // is made. The text travels as UTF-8 in a std::string and is turned back into a QString
        // after the wait.
        if (Overlay *o = Overlay::of(save))
            o->close(field->text().toStdString());
    });

    Overlay::Layout layout;
    layout.placement = Overlay::Placement::Centred;
    layout.maxWidth = 440;
    layout.minWidth = 280;
    layout.insetH = 40;
    Navigator *nav = Navigator::outermost(this);
    // Without a navigator around the page, the top-level window hosts the dialog.
    QWidget *host = nav ? static_cast<QWidget *>(nav) : window();
    Overlay *overlay = Overlay::open(host, nav, panel, layout);
    const JsonValue result = co_await overlay->result();
    // An emptied field still closes with a string, so it passes this test and goes on to the
    // address rule.
    if (!alive(self) || !result.is_string())
        co_return;
    const std::function<QCoro::Task<>()> keep = [account, address = QString::fromStdString(result.get<std::string>())] {
        return saveServer(account, address);
    };
    // Passes no error sink, unlike submit(), so a refused address does not go to the box above the
    // sign-in fields.
    auto run = Action::run(this, Action::unmarked, keep);
    co_await std::move(run);
}
