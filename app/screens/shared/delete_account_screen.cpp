/*
 * Loads the state of account deletion and draws it as cards: an open request with a cancel button,
 * or else a form to ask for one, with the explanation in both cases. The loader hands its result
 * to build(), and ask() and cancel() reload after a success, so the cards follow the service and
 * are not patched by hand. What the user enters is mirrored in members as it changes, because the
 * form's widgets are replaced on a rebuild. Both coroutines test that the page still exists after
 * each wait.
 */
#include "screens/shared/delete_account_screen.h"

#include "core/deletion_request.h"
#include "core/services/services.h"
#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/tasks.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/legal_links.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"
#include "widgets/text_editor.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kDeletionReasonLimit = 500;
constexpr int kStepGap = 14;
// ask() and cancel() both hand this name to Action::run together with the page, so the two
// requests run under the same busy key.
const char *const kDeletionBusy = "qv_deletion_busy";

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    return new TextLabel(text, Text::style(ThemeX::t().titleMedium), parent);
}

// One line of the explanation: the icon in its colour beside the text.
QWidget *effectLine(char32_t icon, Text::Role role, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("qv_deletion_line"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    QLabel *glyph = Icons::label(icon, 20, row);
    Text::setRole(glyph, role);
    // Top alignment keeps the icon beside the first line when the text wraps; the text takes the
    // rest of the width through its stretch of 1.
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addWidget(new TextLabel(text, Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_deletion_line_text")), row), 1);
    return row;
}

// Lists the service's own "removed" and "kept" entries, one line each, so the wording of both
// lists comes from the loaded status. With no entries a section is just its heading.
QWidget *explanationCard(const JsonValue &status, int days)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(QStringLiteral("What is deleted"), {}, nullptr, body));
    column->addSpacing(6);
    for (const QString &entry : Json::strings(status, "removed"))
        column->addWidget(effectLine(Icons::deleteIcon, Text::Role::bad, entry, body));
    column->addSpacing(14);
    column->addWidget(new SectionHeader(QStringLiteral("What is kept"), {}, nullptr, body));
    column->addSpacing(6);
    for (const QString &entry : Json::strings(status, "kept"))
        column->addWidget(effectLine(Icons::checkCircle, Text::Role::muted, entry, body));
    column->addSpacing(14);
    column->addWidget(new TextLabel(QStringLiteral("It is deleted within ") + Fmt::countText(days, u"day", u"days") + QStringLiteral(" of asking, and cannot be undone."),
                                  Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_deletion_days")),
                                  body));
    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_deletion_explained"));
    return card;
}

} // namespace

DeleteAccountScreen::DeleteAccountScreen(AppContext &ctx, QWidget *parent)
    : Page(QStringLiteral("Delete my account"), parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_delete_account"));
    header()->addBackButton();
    // The service is copied into the lambda, so a load does not reach through the page to find it.
    // The second function turns each loaded status into a new set of widgets.
    m_loader = new Loader([service = ctx.services->account] { return service.deletionStatus(); },
                          [this](const JsonValue &status, Loader *) { return build(status); });
    m_loader->setObjectName(QStringLiteral("qv_deletion_loader"));
    setBody(m_loader);
    // A refresh goes through the same loader, so it ends in build() as the first load does.
    setRefresh([this] { return reloadOf(m_loader); });
}

DeleteAccountScreen::~DeleteAccountScreen()
{
    // The typed texts do not outlive the page.
    if (m_passwordField)
        m_passwordField->edit()->clear();
    // Overwrites the characters before letting go of them, as clear() alone only releases the
    // storage.
    m_password.fill(QChar(0));
    m_password.clear();
    m_reason.clear();
}

// Called for each loaded status and makes all widgets afresh. Nothing here may rely on widgets of
// an earlier call; whatever has to survive belongs in the members that requestCard() reads back.
QWidget *DeleteAccountScreen::build(const JsonValue &status)
{
    // Kept in a member because ask() names the same number of days in its question, long after
    // this status is gone. It replaces the initial 30.
    m_days = DeletionRequest::days(status);
    auto *list = new PageList(nullptr, 620, 28);
    list->setObjectName(QStringLiteral("qv_deletion_list"));
    // This pointer alone decides between the two cards: non-null gives the pending card with its
    // cancel button, null gives the request form further down. They never appear together. It is
    // used only during this call and is not captured by the button's action.
    const JsonValue *request = Json::mapOrNull(status, "request");

    if (request) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *title = new QHBoxLayout;
        title->setSpacing(10);
        QLabel *icon = Icons::label(Icons::warning, 22, body);
        Text::setRole(icon, Text::Role::bad);
        title->addWidget(icon, 0, Qt::AlignVCenter);
        title->addWidget(titleLabel(QStringLiteral("Your account will be deleted"), body), 1);
        column->addLayout(title);
        column->addSpacing(10);
        column->addWidget(new TextLabel(DeletionRequest::pendingText(*request),
                                      Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_deletion_pending_text")), body));
        column->addSpacing(14);
        auto *cancelButton = new BusyButton(QStringLiteral("Cancel the request"), [this] { return cancel(); }, std::nullopt,
                                            true, body);
        cancelButton->setObjectName(QStringLiteral("qv_deletion_cancel"));
        column->addWidget(cancelButton);
        auto *card = new AppCard(body);
        card->setObjectName(QStringLiteral("qv_deletion_pending"));
        card->setBorderRole(&AppColors::bad);
        list->addWidget(card);
        list->addSpacing(kStepGap);
    }

    list->addWidget(explanationCard(status, m_days));
    if (!request) {
        list->addSpacing(kStepGap);
        list->addWidget(requestCard());
    }
    list->addSpacing(8);

    auto *privacy = new QPushButton(QStringLiteral("How your data is used: privacy policy"));
    privacy->setObjectName(QStringLiteral("qv_deletion_privacy"));
    privacy->setProperty("kind", QStringLiteral("text"));
    privacy->setCursor(Qt::PointingHandCursor);
    AppContext *context = &m_ctx;
    connect(privacy, &QPushButton::clicked, this, [this, context] {
        startDetached(Legal::open(this, *context, QString::fromLatin1(Legal::kPrivacyPage)));
    });
    // A row with a stretch on either side keeps the button at its own width in the middle of the
    // list.
    auto *centre = new QWidget;
    auto *centred = new QHBoxLayout(centre);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    centred->addWidget(privacy);
    centred->addStretch(1);
    list->addWidget(centre);
    return list;
}

// Each input is first filled from its member and only then connected to write back to it.
// Restoring a value therefore does not run the handler that stores it.
QWidget *DeleteAccountScreen::requestCard()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleLabel(QStringLiteral("Ask to delete my account"), body));
    column->addSpacing(14);

    auto *reason = new FormField(QStringLiteral("Reason (optional)"), FormField::multiLine, body);
    reason->setObjectName(QStringLiteral("qv_deletion_reason"));
    reason->setLimit(kDeletionReasonLimit, false);
    reason->setLines(2, 2);
    // The reason is stored as typed, blanks included; trimming waits until ask() sends it, so a
    // rebuild gives back exactly what was in the field.
    reason->setText(m_reason);
    connect(reason, &FormField::edited, this, [this](const QString &text) { m_reason = text; });
    column->addWidget(reason);
    column->addSpacing(14);

    auto *password = new FormField(QStringLiteral("Your password"), FormField::password, body);
    password->setObjectName(QStringLiteral("qv_deletion_password"));
    password->setHelp(QStringLiteral("To make sure it is you."));
    password->addVisibilityToggle();
    password->edit()->setText(m_password);
    // The field is expected to start hidden, so one trigger brings back a visible password. It
    // comes before the connection below, which would otherwise write m_obscured during the
    // restore.
    if (!m_obscured)
        password->visibilityToggle()->trigger();
    connect(password, &FormField::edited, this, [this](const QString &text) { m_password = text; });
    connect(password->visibilityToggle(), &QAction::triggered, this,
            [this, password] { m_obscured = password->isTextHidden(); });
    // Lets ask() and the destructor reach the field of the latest form; being a QPointer, it turns
    // null when a rebuild deletes that field.
    m_passwordField = password;
    column->addWidget(password);
    column->addSpacing(10);

    auto *understood = new QCheckBox(QStringLiteral("I understand my account will be deleted for good."), body);
    understood->setObjectName(QStringLiteral("qv_deletion_understood"));
    understood->setChecked(m_understood);
    column->addWidget(understood);
    column->addSpacing(14);

    auto *askButton = new BusyButton(QStringLiteral("Ask to delete my account"), {}, std::nullopt, false, body);
    askButton->setObjectName(QStringLiteral("qv_deletion_ask"));
    askButton->setProperty("kind", QStringLiteral("danger"));
    // Without an action the button is disabled: it has one only while the box is ticked.
    const auto gate = [this, askButton] {
        // Swaps the button's action each time the box changes: ticked gives one that calls ask(),
        // unticked an empty one.
        askButton->setOnPressed(m_understood ? BusyButton::Action([this] { return ask(); }) : BusyButton::Action());
    };
    connect(understood, &QCheckBox::toggled, this, [this, gate](bool on) {
        m_understood = on;
        gate();
    });
    // Needed once by hand, since setChecked() above ran before toggled was connected. After a
    // reload with the box ticked, m_understood is still true and the new button has to start with
    // its action.
    gate();
    // Goes through the button, so submitting from the field is bound by the tick in the same way
    // as a press.
    connect(password, &FormField::submitted, askButton, [askButton] { askButton->click(); });
    column->addWidget(askButton);

    auto *card = new AppCard(body);
    card->setObjectName(QStringLiteral("qv_deletion_request"));
    return card;
}

// Runs in order: password present, question confirmed, request sent, password cleared, status
// reloaded. A stop at any of the first three leaves the typed values in place for another try.
QCoro::Task<> DeleteAccountScreen::ask()
{
    const auto self = watch(this);
    // Blanks are a password too: it goes exactly as typed.
    if (m_password.isEmpty()) {
        showMessage(this, QStringLiteral("Enter your password to confirm."), true);
        co_return;
    }
    auto question = confirmDialog(
        this, QStringLiteral("Delete your account?"),
        QStringLiteral("An admin will delete it within ") + Fmt::countText(m_days, u"day", u"days")
            + QStringLiteral(". After that you cannot sign in, and it cannot be brought back."),
        QStringLiteral("Ask to delete"), true);
    const bool confirmed = co_await std::move(question);
    // The page may have been destroyed while the question was open, so the watch is tested before
    // anything that uses this.
    if (!alive(self) || !confirmed || !isMounted(this))
        co_return;

    // The reload that follows shows what the service keeps.
    const std::function<QCoro::Task<>()> send = [service = m_ctx.services->account, password = m_password,
                                                 reason = m_reason.trimmed()] {
        // The captures are copies taken after the confirmation, so clearing the members later does
        // not change what is sent. Only the reason is trimmed: "  moving  " goes out as "moving".
        return service.requestDeletion(password, reason);
    };
    auto run = Action::run(this, Action::Busy{this, kDeletionBusy}, send, QStringLiteral("Request sent"));
    const bool sent = co_await std::move(run);
    if (!alive(self) || !sent)
        co_return;
    // Both the member and the field are emptied before the reload, because requestCard() would put
    // a remaining m_password into any new form. After a failed request this is not reached, and
    // the password stays for a retry.
    m_password.clear();
    if (m_passwordField)
        m_passwordField->edit()->clear();
    startDetached(m_loader->reload(), QStringLiteral("Load failed: "));
}

// Needs neither the password nor a question. On success the reload shows the state the service now
// reports; on failure the pending card stays as it was.
QCoro::Task<> DeleteAccountScreen::cancel()
{
    const auto self = watch(this);
    const std::function<QCoro::Task<>()> withdraw = [service = m_ctx.services->account] { return service.withdrawDeletion(); };
    auto run = Action::run(this, Action::Busy{this, kDeletionBusy}, withdraw, QStringLiteral("Request cancelled. Your account stays."));
    const bool done = co_await std::move(run);
    // m_loader belongs to the page, so it may be touched only after the watch has passed.
    if (!alive(self) || !done)
        co_return;
    startDetached(m_loader->reload(), QStringLiteral("Load failed: "));
}
