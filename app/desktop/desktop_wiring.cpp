#include "desktop/desktop_wiring.h"

#include "core/api.h"
#include "core/app_context.h"
#include "core/events.h"
#include "widgets/action.h"
#include "widgets/icons.h"
#include "core/live_location.h"
#include "core/location.h"
#include "core/push.h"
#include "core/session.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "desktop/activity_tracker.h"
#include "desktop/desktop_shell.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace {

// The tracker's stop, run to its end whoever waits for it; `stopped` completes when it has.
QCoro::Task<> stopTracker(QPointer<ActivityTracker> tracker, PendingResult stopped)
{
    try {
        if (tracker)
            co_await tracker->stop();
    } catch (...) {
    }
    stopped.complete();
}

struct DialogAction {
    QString label;
    QString kind; // "text" or "primary"
    JsonValue value;
    QString objectName;
};

// Keeps an overlay open against a click outside its panel and Escape: only its actions end it.
class KeepOpen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true;
        return false;
    }
};

// A dialog above the whole window on the root navigator: an optional icon, the title, the
// body and the actions on the right. Completes with the chosen action's value; null when it
// was dismissed (only when `dismissible`) or went away.
QCoro::Task<JsonValue> showChoiceDialog(Navigator *nav, QString objectName, std::optional<char32_t> icon,
                                        QString title, QWidget *body, std::vector<DialogAction> actions,
                                        bool dismissible)
{
    auto *panel = new QFrame;
    panel->setObjectName(objectName);
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 18px; }")
                             .arg(objectName, ThemeX::c().surface.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    if (icon) {
        auto *mark = new QLabel(Icons::glyph(*icon), panel);
        mark->setFont(Icons::font(30));
        mark->setAlignment(Qt::AlignHCenter);
        column->addWidget(mark);
        column->addSpacing(12);
    }
    column->addWidget(new TextLabel(title, Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_dialog_title")), panel));
    column->addSpacing(16);
    body->setParent(panel);
    column->addWidget(body, 1);
    column->addSpacing(24);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (const DialogAction &action : actions) {
        auto *button = new QPushButton(action.label, panel);
        button->setObjectName(action.objectName);
        button->setProperty("kind", action.kind);
        button->setCursor(Qt::PointingHandCursor);
        const JsonValue value = action.value;
        QObject::connect(button, &QPushButton::clicked, button, [button, value] {
            if (Overlay *o = Overlay::of(button))
                o->close(value);
        });
        row->addWidget(button);
    }
    column->addLayout(row);

    Overlay::Layout layout;
    layout.placement = Overlay::Placement::Centred;
    layout.maxWidth = 560;
    layout.minWidth = 280;
    layout.insetH = 40;
    layout.maxHeightFactor = 0.9;
    Overlay *overlay = Overlay::open(nav, nav, panel, std::move(layout));
    if (!dismissible)
        overlay->installEventFilter(new KeepOpen(overlay));
    co_return co_await overlay->result();
}

JsonValue breakBody()
{
    JsonValue body = JsonValue::object();
    body["reason"] = "Away from the computer";
    return body;
}

// Made outside the coroutines: g++ 12 cannot keep a braced list in a coroutine frame.
std::vector<DialogAction> idleActions()
{
    return {{QStringLiteral("Start a break"), QStringLiteral("text"), "break", QStringLiteral("qv_idle_break")},
            {QStringLiteral("I'm back"), QStringLiteral("primary"), "back", QStringLiteral("qv_idle_back")}};
}

std::vector<DialogAction> disclosureActions()
{
    return {{QStringLiteral("Not now"), QStringLiteral("text"), false, QStringLiteral("qv_disclosure_no")},
            {QStringLiteral("Continue"), QStringLiteral("primary"), true, QStringLiteral("qv_disclosure_yes")}};
}

QCoro::Task<> postBreakStart(Api *api)
{
    co_await api->post(QStringLiteral("/attendance/break/start"), breakBody());
}

QCoro::Task<> startBreak(Api &api, QPointer<ActivityTracker> tracker, QPointer<Navigator> nav)
{
    const auto action = [client = &api] { return postBreakStart(client); };
    auto guarded = Action::run(nav.data(), Action::unmarked, action, QStringLiteral("Break started. Resume it when you are back."));
    const bool started = co_await std::move(guarded);
    if (!started)
        co_return;
    if (tracker)
        co_await tracker->sync();
    announceAttendanceChanged();
}

} // namespace

DesktopWiring::DesktopWiring(AppContext &ctx, ActivityTracker &tracker, DesktopShell &shell, Navigator *root,
                             QObject *parent)
    : QObject(parent), m_ctx(ctx), m_tracker(&tracker), m_shell(shell), m_root(root)
{
    const auto self = watch(this);
    tracker.onTray = [&shell](bool active, QString tooltip) { return shell.setTracking(active, std::move(tooltip)); };
    tracker.onIdle = [self](std::chrono::milliseconds quiet) -> QCoro::Task<> {
        return self ? self->askIfStillWorking(quiet) : []() -> QCoro::Task<> { co_return; }();
    };
    m_attendanceKey.clear();
    connect(&tracker, &ActivityTracker::changed, this, &DesktopWiring::onTrackerChanged);
    shell.beforeQuit = [self]() -> QCoro::Task<> {
        return self ? self->beforeQuit() : []() -> QCoro::Task<> { co_return; }();
    };
    ctx.session->onLogout = [self]() -> QCoro::Task<> {
        return self ? self->signOutFirst() : []() -> QCoro::Task<> { co_return; }();
    };
    shell.confirmQuit = [self]() -> QCoro::Task<bool> {
        return self ? self->confirmQuit() : []() -> QCoro::Task<bool> { co_return true; }();
    };
    shell.onSessionEnd = [self] {
        if (self)
            self->saveForSessionEnd();
    };

    Push &push = *ctx.push;
    Api *api = ctx.api.get();
    ctx.session->registerPush = [&push, api]() { return push.registerWith(*api); };
    ctx.session->pushToken = [&push]() { return push.currentToken(); };
    push.onMessage = [self] {
        if (!self)
            return;
        startDetached(self->m_ctx.inbox->refresh(), QStringLiteral("Inbox: "));
        announceAttendanceChanged();
    };
    push.onOpen = [self](const JsonValue &data) {
        if (!self)
            return;
        startDetached(self->m_ctx.inbox->refresh(), QStringLiteral("Inbox: "));
        Navigator *root = self->m_root;
        const auto &pageFor = self->m_ctx.notificationPage();
        if (root && pageFor)
            openPageDetached(root, pageFor(self->m_ctx, data), QStringLiteral("Notification: "));
    };
}

DesktopWiring::~DesktopWiring() = default;

std::function<QCoro::Task<bool>()> DesktopWiring::locationPrompt()
{
    const auto self = watch(this);
    return [self]() -> QCoro::Task<bool> {
        return self ? self->askLocationDisclosure() : []() -> QCoro::Task<bool> { co_return false; }();
    };
}

bool DesktopWiring::hiddenRequested(const QStringList &args)
{
    return args.contains(QStringLiteral("--hidden"));
}

QString DesktopWiring::idleText(std::chrono::milliseconds quiet)
{
    const qint64 n = std::chrono::duration_cast<std::chrono::minutes>(quiet).count();
    return QStringLiteral("No keyboard or mouse use for %1 minute%2. Time without any activity counts as idle.\n\n"
                          "If you stepped away, start a break so it is not counted as idle.")
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"));
}

void DesktopWiring::onTrackerChanged()
{
    if (!m_tracker)
        return;
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    const QString key = flag(m_tracker->checkedIn()) + QLatin1Char('/') + flag(m_tracker->onBreak());
    const bool changed = !m_attendanceKey.isEmpty() && m_attendanceKey != key;
    m_attendanceKey = key;
    if (changed)
        announceAttendanceChanged();
}

QCoro::Task<> DesktopWiring::askIfStillWorking(std::chrono::milliseconds quiet)
{
    // One prompt at a time: two open prompts could post the break twice.
    if (m_idlePromptOpen)
        co_return;
    m_idlePromptOpen = true;
    const auto self = watch(this);
    struct Closed {
        QPointer<DesktopWiring> wiring;
        ~Closed()
        {
            if (wiring)
                wiring->m_idlePromptOpen = false;
        }
    } closed{self};

    co_await m_shell.attention();
    if (!alive(self))
        co_return;
    QPointer<Navigator> nav = m_root;
    if (!nav)
        co_return;
    auto *body = new TextLabel(idleText(quiet), Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_idle_text")));
    const JsonValue answer = co_await showChoiceDialog(
        nav, QStringLiteral("qv_idle_prompt"), std::nullopt, QStringLiteral("Still working?"), body,
        idleActions(), true);
    if (!alive(self) || !nav || answer != JsonValue("break"))
        co_return;
    co_await startBreak(*m_ctx.api, m_tracker, nav);
}

QCoro::Task<bool> DesktopWiring::confirmQuit()
{
    const auto self = watch(this);
    QPointer<Navigator> nav = m_root;
    if (!m_tracker || !m_tracker->tracking() || !nav)
        co_return true;
    co_await m_shell.show();
    if (!alive(self) || !nav)
        co_return true;
    co_return co_await confirmDialog(
        nav, QStringLiteral("Quit Quorvane?"),
        QStringLiteral("You are checked in. Keep Quorvane running while you work: close the window instead, and it "
                       "stays in the tray."),
        QStringLiteral("Quit"), true);
}

QCoro::Task<> DesktopWiring::beforeQuit()
{
    const auto self = watch(this);
    // The day's work and the last minutes go out while the token is still valid.
    co_await m_ctx.pendingWork.flushAll();
    if (!alive(self))
        co_return;
    co_await stopTrackerWithinLimit();
}

QCoro::Task<> DesktopWiring::signOutFirst()
{
    const auto self = watch(this);
    co_await m_ctx.pendingWork.flushAll();
    if (!alive(self))
        co_return;
    co_await m_ctx.liveLocation->stop();
    if (!alive(self))
        co_return;
    co_await stopTrackerWithinLimit();
}

QCoro::Task<> DesktopWiring::stopTrackerWithinLimit()
{
    if (!m_tracker)
        co_return;
    // The last minutes go out if the service answers in time; past the limit the sign-out or
    // the quit goes on and the stop finishes by itself (or ends with the process): once the
    // token is gone it sends nothing more, and what was not delivered stays stored under the
    // user's key for the next sign-in.
    PendingResult stopped;
    startDetached(stopTracker(m_tracker, stopped), QStringLiteral("Activity tracker: "));
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, [stopped]() mutable { stopped.complete(); });
    limit.start(m_lastUploadLimit);
    auto waiting = stopped.wait();
    co_await std::move(waiting);
}

void DesktopWiring::saveForSessionEnd()
{
    if (!m_tracker)
        return;
    // The process may end before any reply comes, so the queue is stored first. The session's
    // end may still be cancelled, so tracking goes on; an upload is only a bonus.
    m_tracker->saveNow();
    startDetached(m_tracker->sync(), QStringLiteral("Activity tracker: "));
}

QCoro::Task<bool> DesktopWiring::askLocationDisclosure()
{
    QPointer<Navigator> nav = m_root;
    if (!nav)
        co_return false;
    auto *text = new QWidget;
    auto *paragraphs = new QVBoxLayout(text);
    paragraphs->setContentsMargins(0, 0, 0, 0);
    paragraphs->setSpacing(12);
    paragraphs->addWidget(new TextLabel(
        QStringLiteral("Quorvane uses your location to check whether you are at the office: when you check in, check "
                       "out, resume after a break or start work from home, and every few minutes while you are "
                       "checked in, even when the app is closed or not in use. A notification shows while it is "
                       "checking, and it stops when you check out."),
        Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_disclosure_first")), text));
    paragraphs->addWidget(new TextLabel(
        QStringLiteral("Only \"at the office\" or \"away\" (and how far) is saved. Your exact location is never "
                       "saved, and nothing is checked before check-in or after check-out."),
        Text::style(ThemeX::t().bodyMedium).named(QStringLiteral("qv_disclosure_second")), text));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(text);
    scroll->setMinimumHeight(170);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    const JsonValue answer = co_await showChoiceDialog(
        nav, QStringLiteral("qv_disclosure"), Icons::locationOn,
        QStringLiteral("Location is used to check you are at the office"), scroll,
        disclosureActions(), false);
    co_return answer.is_boolean() && answer.get<bool>();
}
