/*
 * Builds the blocks of a settings page: the profile card, the theme tabs, the push switch, the
 * account menu and the sheet that explains location use. The profile card and the push switch hold
 * no copy of the user; both read the session's record again whenever Session::changed fires. Taps
 * start coroutines that run detached from the widget, so what these need after a wait is held
 * through guarded pointers or by value and checked again before use. The theme tabs follow their
 * own controller in the same way.
 */
#include "screens/shared/settings_rows.h"

#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/push.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/shared/change_password_screen.h"
#include "screens/shared/delete_account_screen.h"
#include "widgets/action.h"
#include "widgets/icons.h"
#include "widgets/legal_links.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void pushPage(QWidget *from, QWidget *page)
{
    openPageDetached(from, page, QStringLiteral("Settings page: "));
}

// Both pointers are guarded because the question can stay open for any length of time, while the
// widget or the session may be destroyed. The context is needed only to open the dialog; the
// session is tested after the answer, and without a yes or without a session nothing is logged
// out.
QCoro::Task<> signOut(QPointer<QWidget> context, QPointer<Session> session)
{
    auto question = confirmDialog(context, QStringLiteral("Sign out?"),
                                  QStringLiteral("You will need your password to sign back in."),
                                  QStringLiteral("Sign out"), true);
    const bool confirmed = co_await std::move(question);
    if (!confirmed || !session)
        co_return;
    co_await session->logout();
}

// Takes its arguments by value, so the coroutine keeps its own copies and depends neither on the
// row that started it nor on the caller's variables.
QCoro::Task<> updatePush(QPointer<Session> session, JsonValue fields)
{
    if (!session)
        co_return;
    auto update = session->updateProfile(std::move(fields));
    co_await std::move(update);
}

} // namespace

// ---- ProfileHeader ----

QString ProfileHeader::roleLine(const JsonValue &user)
{
    // Empty parts are left out before joining, so no separator stands alone: designation
    // "Designer" with no department gives just "Designer". The order of the keys is the order on
    // screen.
    QStringList parts;
    for (const char *key : {"designation", "department"})
        if (const QString part = Json::s(user, key); !part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Unlike roleLine, this writes the separator whatever the two values are, including when one is
// empty.
QString ProfileHeader::idLine(const JsonValue &user)
{
    return Json::s(user, "employee_code") + QStringLiteral(" \u00B7 ") + Json::s(user, "email");
}

ProfileHeader::ProfileHeader(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PersonHeader::Look look;
    look.avatar = 56;
    look.highlighted = true;
    look.gap = 14;
    look.nameStyle = &TextTheme::titleLarge;
    look.lineStyle = &TextTheme::bodyMedium;
    // The texts start empty, since refresh() fills them at the end of the constructor. It writes
    // to both m_person and m_id, so these must exist before it is called or connected.
    m_person = new PersonHeader(QString(), QString(), look);
    m_person->nameLine()->setObjectName(QStringLiteral("qv_profile_name"));
    m_person->line()->setObjectName(QStringLiteral("qv_profile_role"));
    m_id = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).muted().elide().named(QStringLiteral("qv_profile_id")));
    m_person->addBelow(m_id);

    auto *card = new AppCard(m_person, this);
    card->setPadding(16);
    outer->addWidget(card);

    // With this header as the receiver, Qt drops the connection when the header is destroyed. The
    // direct call that follows is needed because the signal reports only later changes.
    connect(ctx.session.get(), &Session::changed, this, &ProfileHeader::refresh);
    refresh();
}

void ProfileHeader::refresh()
{
    // Without a signed-in user an empty object stands in, so the line builders get an object to
    // read in either case. The name comes from the session itself, not from this record.
    const JsonValue user = m_ctx.session->user().value_or(JsonValue::object());
    m_person->setName(m_ctx.session->name());
    m_person->setLine(roleLine(user));
    m_id->setText(idLine(user));
}

// ---- ThemeRow ----

ThemeRow::ThemeRow(AppContext &ctx, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_theme_row"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto *title = new QHBoxLayout;
    title->setContentsMargins(2, 0, 0, 0);
    title->setSpacing(14);
    title->addWidget(Icons::label(Icons::brightnessMedium, 24, this), 0, Qt::AlignVCenter);
    title->addWidget(new TextLabel(QStringLiteral("Appearance"), Text::style(ThemeX::t().titleSmall), this), 1);
    column->addLayout(title);

    // The controller may be null. The tabs then start on System, and choosing another one stores
    // nothing. With a controller, its changed signal moves the selection too, so a mode set
    // elsewhere shows up here.
    ThemeController *theme = ctx.theme();
    const SegTabs<ThemeMode>::Options options{{ThemeMode::system, QStringLiteral("System")},
                                              {ThemeMode::light, QStringLiteral("Light")},
                                              {ThemeMode::dark, QStringLiteral("Dark")}};
    // Also the mode in force is set again: the controller stores it, the screen stays.
    m_tabs = new SegTabs<ThemeMode>(options, theme ? theme->mode() : ThemeMode::system, [theme](ThemeMode mode) {
        if (theme)
            startDetached(theme->set(mode), QStringLiteral("Theme: "));
    }, this);
    m_tabs->setObjectName(QStringLiteral("qv_theme_tabs"));
    column->addWidget(m_tabs);
    if (theme)
        connect(theme, &ThemeController::changed, this, [this, theme] { m_tabs->setSelected(theme->mode()); });
}

// ---- PushRow ----

PushRow::PushRow(AppContext &ctx, QWidget *parent)
    : MenuRow(Icons::notifications, QStringLiteral("Push notifications"), parent), m_ctx(ctx),
      m_switch(new ToggleSwitch)
{
    setObjectName(QStringLiteral("qv_push_row"));
    // Chosen once, when the row is built; refresh() updates only the switch, so a later change of
    // ready() does not alter this text.
    setSubtitle(ctx.push->ready() ? QStringLiteral("Alerts on this phone")
                                  : QStringLiteral("Only in the app until Firebase is set up"));
    m_switch->setObjectName(QStringLiteral("qv_push_switch"));
    m_switch->setAccessibleName(QStringLiteral("Push notifications"));
    setTrailing(m_switch);
    // The switch shows the record: a click asks the service, and the reply's record moves it.
    connect(m_switch, &ToggleSwitch::requested, this,
            [this](bool on) { startDetached(request(on), QStringLiteral("Push setting: ")); });
    connect(ctx.session.get(), &Session::changed, this, &PushRow::refresh);
    refresh();
}

// The tests run left to right, so the value is read only once the record is known to be an object
// with that key. No user, another kind of value or a missing key all show the switch as off.
void PushRow::refresh()
{
    const std::optional<JsonValue> &user = m_ctx.session->user();
    const bool on = user && user->is_object() && user->contains("push_enabled") && user->at("push_enabled") == JsonValue(true);
    m_switch->setOn(on);
}

QCoro::Task<> PushRow::request(bool on)
{
    // Taken before the wait, because the row can be destroyed while the update runs. After it,
    // neither m_ctx nor m_switch may be touched until alive(self) has confirmed that the row still
    // exists.
    const auto self = watch(this);
    JsonValue fields = JsonValue::object();
    fields["push_enabled"] = on;
    const QPointer<Session> session = m_ctx.session.get();
    // The job captures the session and the fields but not the row. The lambda is no coroutine
    // itself: it hands copies to updatePush, whose frame owns them, so the captures need not
    // outlive the call.
    const std::function<QCoro::Task<>()> job = [session, fields] { return updatePush(session, fields); };
    auto run = Action::run(this, Action::Busy{this, "qv_push_busy"}, job);
    co_await std::move(run);
    if (!alive(self))
        co_return;
    // Sets the switch from the record once more after the run, so it matches the stored value even
    // if the record did not change.
    refresh();
}

// ---- AccountRows ----

AccountRows::AccountRows(AppContext &ctx, QWidget *parent) : MenuGroup(QStringLiteral("Account"), {}, parent)
{
    setObjectName(QStringLiteral("qv_account_rows"));
    // The taps run long after this constructor has returned and keep only the address, so the
    // context has to outlive these rows.
    AppContext *context = &ctx;
    // Adds a row to the group and returns it, which lets the calls below chain a subtitle or the
    // danger look onto it. Rows appear in the order of these calls.
    const auto row = [this](char32_t icon, const QString &title, const char *name, std::function<void()> tap) {
        auto *item = new MenuRow(icon, title);
        item->setObjectName(QString::fromLatin1(name));
        item->setTap(std::move(tap));
        addRow(item);
        return item;
    };
    // The page is created inside the tap, so each tap opens a new one and nothing is built for a
    // menu that is only looked at.
    row(Icons::lock, QStringLiteral("Change password"), "qv_account_password",
        [this, context] { pushPage(this, new ChangePasswordScreen(*context, false)); });
    row(Icons::info, QStringLiteral("Privacy policy"), "qv_account_privacy", [this, context] {
        startDetached(Legal::open(this, *context, QString::fromLatin1(Legal::kPrivacyPage)));
    });
    row(Icons::gavel, QStringLiteral("Terms of service"), "qv_account_terms", [this, context] {
        startDetached(Legal::open(this, *context, QString::fromLatin1(Legal::kTermsPage)));
    });
    row(Icons::deleteIcon, QStringLiteral("Delete my account"), "qv_account_delete",
        [this, context] { pushPage(this, new DeleteAccountScreen(*context)); })
        ->setSubtitle(QStringLiteral("Ask for your account and data to be deleted"));
    // Guarded because the tap may come after the session is gone; signOut then receives a null
    // pointer and does not call logout.
    QPointer<Session> session = ctx.session.get();
    row(Icons::logout, QStringLiteral("Sign out"), "qv_account_sign_out",
        [this, session] { startDetached(signOut(this, session), QStringLiteral("Sign out: ")); })
        ->setDanger(true);
}

// ---- the location sheet ----

namespace {

// One block of the location sheet: an icon beside a heading and its explanation.
struct Point {
    char32_t icon;
    QString title;
    QString text;
};

QWidget *pointBlock(const Point &point, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("qv_location_point"));
    auto *row = new QHBoxLayout(block);
    // The bottom margin of 14 is the gap between blocks, as the sheet's column has no spacing of
    // its own.
    row->setContentsMargins(0, 0, 0, 14);
    row->setSpacing(14);
    QLabel *icon = Icons::label(point.icon, 22, block);
    Text::setRole(icon, Text::Role::secondary);
    // Aligned to the top so that the icon stays beside the heading when the explanation wraps over
    // several lines.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(new TextLabel(point.title, Text::style(ThemeX::t().titleSmall).named(QStringLiteral("qv_point_title")), block));
    texts->addWidget(new TextLabel(point.text, Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_point_text")), block));
    row->addLayout(texts, 1);
    return block;
}

// Builds the whole sheet content. The minutes enter only the "How often" text; the other
// explanations are fixed strings that tell users when checks happen and what is saved, so a change
// in location behaviour does not reach them by itself.
QWidget *locationSheet(int minutes)
{
    const QList<Point> points{
        {Icons::schedule, QStringLiteral("When"),
         QStringLiteral("When you check in, check out, resume after a break or start work from home. While you are "
                        "checked in, the phone also checks every few minutes whether you are still at the office, so "
                        "office time pauses if you leave.")},
        {Icons::update, QStringLiteral("How often"),
         QStringLiteral("About every ") + Fmt::countText(minutes, u"minute", u"minutes")
             + QStringLiteral(", and only while you are checked in. Never before check-in or after check-out. "
                              "Android shows a notification the whole time it is checking.")},
        {Icons::place, QStringLiteral("What is saved"),
         QStringLiteral("Only \"at the office\" or \"away\", and how far from the office (for example 2.4 km). Your exact "
                        "location is never saved, and there is no map or route of where you go.")},
        {Icons::visibility, QStringLiteral("Who sees it"),
         QStringLiteral("You and your admins: for example \"At office since 10:05 AM\" or \"Out of office \u00B7 2.4 km\".")},
        {Icons::computer, QStringLiteral("On a computer"),
         QStringLiteral("The Windows app only checks whether the computer is on the office network (the office router). "
                        "It never reads your location.")},
    };

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("qv_location_sheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 4, 20, 20);
    // With zero spacing, each gap is set explicitly. Above the OK button it is 20: 14 from the
    // last block's bottom margin plus the 6 added after the loop.
    column->setSpacing(0);
    column->addWidget(new TextLabel(QStringLiteral("How your location is used"),
                                  Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_location_title")), content));
    column->addSpacing(6);
    column->addWidget(new TextLabel(QStringLiteral("Only to know whether you are at the office. It is not live tracking."),
                                  Text::style(ThemeX::t().bodyMedium).secondary(), content));
    column->addSpacing(18);
    for (const Point &point : points)
        column->addWidget(pointBlock(point, content));
    column->addSpacing(6);
    auto *ok = new QPushButton(QStringLiteral("OK"), content);
    ok->setObjectName(QStringLiteral("qv_location_ok"));
    ok->setProperty("kind", QStringLiteral("primary"));
    ok->setCursor(Qt::PointingHandCursor);
    // The overlay is looked up at the click, since the content is not yet in one while it is being
    // built. If none is found, the click does nothing.
    QObject::connect(ok, &QPushButton::clicked, ok, [ok] {
        if (Overlay *overlay = Overlay::of(ok))
            overlay->close();
    });
    column->addWidget(ok);
    return new SheetScroll(content);
}

} // namespace

QCoro::Task<> showLocationPrivacy(QWidget *context, int minutes)
{
    // Anything below 1 is shown as 5, so the sheet never speaks of zero or negative minutes: 0
    // becomes 5, while 1 and 15 stay as they are.
    const int shown = minutes < 1 ? 5 : minutes;
    SheetOptions options;
    options.isScrollControlled = true;
    // The builder captures the number by value, so it does not depend on this frame. The task
    // finishes only when the one from showSheet does.
    auto sheet = showSheet(context, [shown] { return locationSheet(shown); }, options);
    co_await std::move(sheet);
}
