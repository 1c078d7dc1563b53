/*
 * Shows the company rules as cards of switches, time buttons, day chips and text fields, loads
 * their values and saves the changes. Two tables describe the rules and cards; build() turns them
 * into widgets once, and load() then fills these through apply(). Switch, time and weekday values
 * live in m_settings, which redraw() paints from, while typed text lives in its field until
 * saveBody() gathers both. An edit marks the page dirty, which brings up the Undo and Save bar.
 * Network decisions go out on their own, apart from Save. The coroutines check that the screen is
 * still alive after waiting, before they touch it.
 */
#include "screens/admin/admin_settings_screen.h"

#include "core/api_types.h"
#include "core/app_context.h"
#include "core/company_rules.h"
#include "core/services/services.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "core/tasks.h"
#include "screens/shared/score_parts.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/flow_layout.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/page_header.h"
#include "widgets/pickers.h"
#include "widgets/selectors.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Shared by the card list and the button bar, so that both are given the same width to align to.
constexpr int kSettingsWidth = 1100;
constexpr char32_t kRouterIcon = 0xE328; // Material Icons "router"

using SettingKind = AdminSettingsScreen::Kind;

// One rule as the page draws it. build() copies key, kind, note and when into a Control, while
// card and label are used only during building.
struct KeySpec {
    QString key;
    SettingKind kind;
    // build() finds the card's layout by this text, so it must equal a title in cardSpecs() letter
    // for letter.
    const char *card;
    QString label;
    QString note;
    // Keys of switches that must all be on for the row to show. Empty means the row always shows;
    // two keys, as for live_location_minutes, hide it as soon as either is off.
    QStringList when;
};

const QString kLate = QStringLiteral("late_tracking");
const QString kLocation = QStringLiteral("location_check");

// Every rule in the order the page shows it.
const QList<KeySpec> &keySpecs()
{
    // Built at the first call and kept, so the content types and score parts are read once and
    // later calls return the same list.
    static const QList<KeySpec> specs = [] {
        QList<KeySpec> s{
            {"company_name", SettingKind::text, "Company", QStringLiteral("Company name"), {}, {}},
            {"contact_email", SettingKind::email, "Company", QStringLiteral("Contact email (optional)"),
             QStringLiteral("Shown on the privacy, terms and account deletion pages that Google Play links to"), {}},
            {"window_start", SettingKind::time, "Check-in window", QStringLiteral("Check-in opens"), {}, {}},
            {"window_end", SettingKind::time, "Check-in window", QStringLiteral("Closes (automatic check-out)"), {}, {}},
            {"late_tracking", SettingKind::toggle, "Lateness", QStringLiteral("Track late check-ins"),
             QStringLiteral("Off: nobody is ever marked late"), {}},
            {"shift_start", SettingKind::time, "Lateness", QStringLiteral("On time until"), {}, {kLate}},
            {"late_grace_minutes", SettingKind::minutes, "Lateness", QStringLiteral("Grace period"),
             QStringLiteral("Late only after this time plus the grace period. Check-in still works later."), {kLate}},
            {"standard_minutes", SettingKind::minutes, "Working hours", QStringLiteral("Expected day"),
             QStringLiteral("Anything above this is extra time"), {}},
            {"full_day_minutes", SettingKind::minutes, "Working hours", QStringLiteral("Full day from"),
             QStringLiteral("This much or more is a full day (Present)"), {}},
            {"half_day_minutes", SettingKind::minutes, "Working hours", QStringLiteral("Half day from"),
             QStringLiteral("Up to a full day is a half day; below this is a short day"), {}},
            {"overtime_grace_minutes", SettingKind::minutes, "Working hours", QStringLiteral("Extra time alert after"), {}, {}},
            {"weekly_off", SettingKind::days, "Weekly off", {}, {}, {}},
            {"require_early_reason", SettingKind::toggle, "Rules", QStringLiteral("Ask for a reason on early check-out"), {}, {}},
            {"allow_offday_checkin", SettingKind::toggle, "Rules", QStringLiteral("Allow check-in on off days"), {}, {}},
            {"allow_same_day_edit", SettingKind::toggle, "Rules", QStringLiteral("Allow editing work after check-out"),
             QStringLiteral("Until the end of the same day"), {}},
            {"auto_checkout_counts_overtime", SettingKind::toggle, "Rules", QStringLiteral("Extra time on automatic check-outs"),
             QStringLiteral("Off: earned only once an admin confirms the hours"), {}},
            {"notify_early_checkout", SettingKind::toggle, "Alerts", QStringLiteral("Early check-out"), {}, {}},
            {"notify_overtime", SettingKind::toggle, "Alerts", QStringLiteral("Extra time"), {}, {}},
            {"notify_auto_checkout", SettingKind::toggle, "Alerts", QStringLiteral("Automatic check-out"), {}, {}},
            {"notify_absent", SettingKind::toggle, "Alerts", QStringLiteral("Absences"), {}, {}},
            {"notify_checkin", SettingKind::toggle, "Alerts", QStringLiteral("Every check-in"),
             QStringLiteral("Time, Office or Work from home, and whether it was late"), {}},
            {"checkin_reminder_on", SettingKind::toggle, "Alerts", QStringLiteral("Not checked in"),
             QStringLiteral("Asks them to check in, give a reason or ask for leave. Admins get the names"), {}},
            {"checkin_reminder_time", SettingKind::time, "Alerts", QStringLiteral("Send at"), {},
             {QStringLiteral("checkin_reminder_on")}},
            {"checkout_reminder_on", SettingKind::toggle, "Alerts", QStringLiteral("Check-out reminder"), {}, {}},
            {"checkout_reminder_minutes", SettingKind::minutes, "Alerts", QStringLiteral("Remind before closing"), {},
             {QStringLiteral("checkout_reminder_on")}},
            {"daily_review_on", SettingKind::toggle, "Alerts", QStringLiteral("Daily review"),
             QStringLiteral("Admins only: the day's content and reports"), {}},
            {"daily_review_time", SettingKind::time, "Alerts", QStringLiteral("Send at"), {}, {QStringLiteral("daily_review_on")}},
            {"location_check", SettingKind::toggle, "Office location", QStringLiteral("Check where people check in"), {}, {}},
            {"office_lat", SettingKind::decimal, "Office location", QStringLiteral("Latitude"), {}, {kLocation}},
            {"office_lng", SettingKind::decimal, "Office location", QStringLiteral("Longitude"), {}, {kLocation}},
            {"office_radius_m", SettingKind::number, "Office location", QStringLiteral("Radius (metres)"),
             QStringLiteral("How far from that point still counts as the office"), {kLocation}},
            {"live_location", SettingKind::toggle, "Office location", QStringLiteral("Office check while checked in"),
             QStringLiteral("Android phones check every few minutes whether they are at the office, so office time "
                            "pauses when someone leaves and Live today shows who is in. Only office or away (and how "
                            "far) is kept, never the position"),
             {kLocation}},
            {"live_location_minutes", SettingKind::minutes, "Office location", QStringLiteral("Every"),
             QStringLiteral("5 is a good balance with phone battery"), {kLocation, QStringLiteral("live_location")}},
            {"pc_office_checkin", SettingKind::toggle, "Computers at the office",
             QStringLiteral("Computers on the office network can check in"),
             QStringLiteral("Also resume after a break, and show in Live today when the phone is not sharing"), {kLocation}},
            {"office_ips", SettingKind::text, "Computers at the office", QStringLiteral("Office internet addresses (older, optional)"),
             QStringLiteral("Not needed with office networks. A VPN replaces this address, so it only ever confirms the "
                            "office."),
             {kLocation}},
            {"activity_tracking", SettingKind::toggle, "Desktop activity", QStringLiteral("Track desktop activity"), {}, {}},
            {"idle_minutes", SettingKind::minutes, "Desktop activity", QStringLiteral("Idle after"),
             QStringLiteral("Company default. Each person can have their own on their profile"),
             {QStringLiteral("activity_tracking")}},
            {"idle_alert", SettingKind::toggle, "Desktop activity", QStringLiteral("Ask \"Still working?\" when idle"),
             QStringLiteral("Off by default, so employees never see idle times"), {QStringLiteral("activity_tracking")}},
        };
        // One number field per content type, its key being "weight_" plus the type's key. Labels
        // are taken by position, so labels() needs an entry for each entry of keys(), in the same
        // order.
        const QStringList &pointKeys = ContentTypes::keys();
        for (qsizetype i = 0; i < pointKeys.size(); ++i)
            s.append({QStringLiteral("weight_") + pointKeys.at(i), SettingKind::number, "Points per piece",
                      ContentTypes::labels().at(i), {}, {}});
        // Matched to scoreParts() by position, not by key: a part added or moved there needs its
        // note added or moved here, since at() must not be asked for an index past the end.
        static const QStringList scoreNotes{QStringLiteral("Content points, against the best on the team"),
                                            QStringLiteral("Hours worked, against the expected hours"),
                                            QStringLiteral("Present, half day and absent days"),
                                            QStringLiteral("Extra time, against the most on the team"),
                                            QStringLiteral("Days checked in on time")};
        // The key is made from the part's own, so "punctuality" gives "score_punctuality_weight".
        // weightTexts() builds the same pattern to find these fields again, and build() waits for
        // that very key to place the weights line.
        for (std::size_t i = 0; i < scoreParts().size(); ++i) {
            s.append({QStringLiteral("score_%1_weight").arg(QString::fromLatin1(scoreParts()[i].key)), SettingKind::number, "Performance score", scoreParts()[i].label,
                      scoreNotes.at(qsizetype(i)), {}});
        }
        s.append({"leaderboard_visible", SettingKind::toggle, "Performance score", QStringLiteral("Show the leaderboard to employees"),
                  {}, {}});
        return s;
    }();
    return specs;
}

// A card's heading and the line under it. The title also serves as the card's identity: rules are
// sorted into cards by it, and card() looks it up.
struct CardSpec {
    const char *title;
    QString subtitle;
};

// The order here is the order in which cards join the grid. "Push notifications" has no rule in
// keySpecs(); build() gives it three status rows instead.
const QList<CardSpec> &cardSpecs()
{
    static const QList<CardSpec> cards{
        {"Company", {}},
        {"Check-in window", QStringLiteral("All times are IST")},
        {"Lateness", {}},
        {"Working hours", {}},
        {"Weekly off", QStringLiteral("Nobody is marked absent on these days")},
        {"Rules", {}},
        {"Alerts", QStringLiteral("To the employee and admins")},
        {"Office location", QStringLiteral("Within the radius counts as Office; anywhere else as Work from home")},
        {"Computers at the office",
         QStringLiteral("The Windows app knows the office router it is on, by cable or Wi-Fi. A VPN does not change it.")},
        {"Desktop activity", QStringLiteral("Windows app: counts keyboard and mouse use while checked in, never what is typed")},
        {"Points per piece", QStringLiteral("Used for \"Work done\"")},
        {"Performance score", QStringLiteral("How much each part counts. There is no fixed target.")},
        {"Push notifications", {}},
    };
    return cards;
}

// Listed from Monday for the eye, but numbered with Sunday as 0, unlike QDate, where Sunday is 7.
// These numbers are compared with the weekly_off rule and written back to it, so a change here
// changes what is saved.
const QList<QPair<int, QString>> &weekDays()
{
    static const QList<QPair<int, QString>> days{
        {1, QStringLiteral("Mon")}, {2, QStringLiteral("Tue")}, {3, QStringLiteral("Wed")}, {4, QStringLiteral("Thu")},
        {5, QStringLiteral("Fri")}, {6, QStringLiteral("Sat")}, {0, QStringLiteral("Sun")}};
    return days;
}

// A label with its note under it, as the left part of a switch or time row.
QWidget *labelBlock(const QString &label, const QString &note)
{
    // Made without a parent; the row layout it is added to takes it over.
    QWidget *block = Box::column(nullptr, 2);
    block->layout()->addWidget(new TextLabel(label, Text::style(ThemeX::t().bodyLarge)));
    if (!note.isEmpty())
        block->layout()->addWidget(new TextLabel(note, Text::style(ThemeX::t().bodySmall).secondary()));
    return block;
}

} // namespace

AdminSettingsScreen::AdminSettingsScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_settings_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_page = new Page(QStringLiteral("Company rules"), this);
    m_page->header()->addBackButton();

    // Holds the spinner, the content and, after a failed first load, an error page. The spinner is
    // added first, and a QStackedWidget shows its first page until told otherwise.
    m_stack = new QStackedWidget;
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new Spinner(28, 3), 0, Qt::AlignCenter);
    m_spinner = spinnerPage;
    m_stack->addWidget(m_spinner);

    m_content = Box::column(nullptr, 0);
    m_content->setObjectName(QStringLiteral("qv_settings_content"));
    build();
    m_stack->addWidget(m_content);
    m_page->setBody(m_stack);
    layout->addWidget(m_page);
    // Finds the buttons with findChildren(), so it has to wait until the content built above hangs
    // under this widget.
    recolourIcons();
    // Comes last because a QCoro task runs at once up to its first wait: whatever load() reaches,
    // redraw() included, must find the widgets built.
    startDetached(load(), QStringLiteral("Company rules: "));
}

void AdminSettingsScreen::build()
{
    auto *list = new PageList(nullptr, kSettingsWidth);
    list->setObjectName(QStringLiteral("qv_settings_list"));
    auto *grid = new CardGrid(420, 12, 2);
    // Only needed while building: leads from a card's title to the layout its rows go into.
    QHash<QString, QVBoxLayout *> bodies;
    for (const CardSpec &spec : cardSpecs()) {
        QWidget *body = Box::column(nullptr, 12);
        auto *bodyLayout = static_cast<QVBoxLayout *>(body->layout());
        bodyLayout->addWidget(new SectionHeader(QString::fromLatin1(spec.title), spec.subtitle));
        auto *card = new AppCard(body);
        card->setObjectName(QStringLiteral("qv_settings_card"));
        card->setAccessibleName(QString::fromLatin1(spec.title));
        grid->addWidget(card);
        m_cards.append({QString::fromLatin1(spec.title), card});
        bodies.insert(QString::fromLatin1(spec.title), bodyLayout);
    }

    for (const KeySpec &spec : keySpecs()) {
        Control c;
        c.key = spec.key;
        c.kind = spec.kind;
        c.when = spec.when;
        c.note = spec.note;
        // The entry is stored first and filled in place through a reference to the last one. That
        // reference holds only until the next append, which may move the list's storage, so
        // nothing may keep it beyond this pass.
        m_controls.append(c);
        Control &control = m_controls.last();
        // Lookups go by position, so m_controls must not be reordered or shortened once built.
        m_index.insert(control.key, m_controls.size() - 1);
        QVBoxLayout *body = bodies.value(QString::fromLatin1(spec.card));
        if (control.key == QLatin1String("office_ips")) {
            // The networks stand between the check-in switch and the older address field.
            body->addWidget(new TextLabel(QStringLiteral("Office networks"), Text::style(ThemeX::t().titleSmall)));
            body->addWidget(new TextLabel(
                QStringLiteral("Learned when the phones of 2 people are inside the office while their computers are on the "
                               "same router."),
                Text::style(ThemeX::t().bodySmall).secondary()));
            // An empty column for now. fillNetworks() clears and refills it whenever the networks
            // change, and it exists only because the table holds an "office_ips" rule.
            m_networkRows = Box::column(nullptr, 0);
            m_networkRows->setObjectName(QStringLiteral("qv_settings_networks"));
            m_networkColumn = static_cast<QVBoxLayout *>(m_networkRows->layout());
            body->addWidget(m_networkRows);
        }
        body->addWidget(makeControl(control, spec.label));
        // The line about the weights stands under the last score field. redraw() writes to
        // m_weights without asking whether it exists, so this key must stay among the score parts
        // or the line be made elsewhere.
        if (control.key == QLatin1String("score_punctuality_weight")) {
            m_weights = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_settings_weights")));
            body->addWidget(m_weights);
        }
    }

    QVBoxLayout *push = bodies.value(QStringLiteral("Push notifications"));
    // The three rows start empty; redraw() fills them once a reply has brought a push object and
    // hides the whole card otherwise.
    m_pushStatus = new KvRow(QStringLiteral("Status"), QString());
    m_pushProject = new KvRow(QStringLiteral("Firebase project"), QString());
    m_pushDevices = new KvRow(QStringLiteral("Registered devices"), QString());
    for (KvRow *row : {m_pushStatus, m_pushProject, m_pushDevices})
        push->addWidget(row);

    list->addWidget(grid);
    m_content->layout()->addWidget(list);

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 8, 0, 12);
    row->setSpacing(12);
    m_undo = new QPushButton(QStringLiteral("Undo"));
    m_undo->setObjectName(QStringLiteral("qv_settings_undo"));
    // Undo keeps no old copy: it loads the rules again, and apply() then overwrites what was
    // typed. If that load fails, the edits stay.
    connect(m_undo, &QPushButton::clicked, this, [this] { startDetached(load(), QStringLiteral("Company rules: ")); });
    m_save = new BusyButton(QStringLiteral("Save changes"), [this] { return save(); });
    m_save->setObjectName(QStringLiteral("qv_settings_save"));
    row->addWidget(m_undo, 1);
    row->addWidget(m_save, 2);
    m_bar = new ListAlignedRow(buttons, kSettingsWidth);
    m_bar->setObjectName(QStringLiteral("qv_settings_bar"));
    m_content->layout()->addWidget(m_bar);
    // Hidden until something is edited; from then on redraw() shows it according to m_dirty.
    m_bar->hide();
}

// Makes the widgets for one rule and stores them in the Control, of which only the pointer that
// fits the kind is set, plus row for every kind. Handlers capture the key or the widget, never the
// Control itself, because m_controls still grows while this runs.
QWidget *AdminSettingsScreen::makeControl(Control &c, const QString &label)
{
    const QString key = c.key;
    switch (c.kind) {
    case SettingKind::toggle: {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(labelBlock(label, c.note), 1);
        c.toggle = new ToggleSwitch;
        c.toggle->setAccessibleName(label);
        line->addWidget(c.toggle, 0, Qt::AlignVCenter);
        // The new value goes into m_settings first, and redraw() then sets the switch from there.
        // Rows that depend on this key therefore appear or vanish with the same press.
        connect(c.toggle, &ToggleSwitch::requested, this, [this, key](bool on) {
            setHeld(key, JsonValue(on));
            setDirty();
        });
        c.row = row;
        break;
    }
    case SettingKind::time: {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(labelBlock(label, c.note), 1);
        c.timeButton = new QPushButton;
        c.timeButton->setObjectName(QStringLiteral("qv_settings_time"));
        c.timeButton->setAccessibleName(label);
        connect(c.timeButton, &QPushButton::clicked, this,
                [this, key] { startDetached(chooseTime(key), QStringLiteral("Company rules: ")); });
        line->addWidget(c.timeButton, 0, Qt::AlignVCenter);
        c.row = row;
        break;
    }
    case SettingKind::days: {
        auto *row = new QWidget;
        auto *flow = new FlowLayout(row, FlowLayout::left, 8, 8);
        for (const auto &[day, name] : weekDays()) {
            auto *chip = new ChoiceChip(name, row);
            // The chip does not keep the choice: pressDay() changes the weekly_off rule and
            // redraw() checks the chips from it.
            chip->setOnTap([this, day = day] { pressDay(day); });
            flow->addWidget(chip);
            m_chips.append({day, chip});
        }
        c.row = row;
        break;
    }
    // Text, email, decimal, number and minutes all use a text field and differ only in label,
    // keyboard hint and help text.
    default: {
        const bool minutes = c.kind == SettingKind::minutes;
        c.field = new FormField(minutes ? label + QStringLiteral(" (minutes)") : label, FormField::line);
        QLineEdit *edit = c.field->edit();
        // These hints shape the on-screen keyboard and do not check the text. What is typed goes
        // out trimmed, otherwise as it stands.
        switch (c.kind) {
        case SettingKind::email:
            edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
            break;
        case SettingKind::decimal:
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            break;
        case SettingKind::text:
            break;
        default:
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
            break;
        }
        FormField *field = c.field;
        const QString note = c.note;
        // A minutes field gets its help from minutesNote(), which depends on the text, so it is
        // set when refill() writes a value and again at each edit.
        if (!minutes)
            field->setHelp(note);
        // The typed text is not copied into m_settings; it stays in the field until saveBody()
        // reads it. setDirty() still redraws, which keeps the weights line in step with the
        // typing.
        connect(field, &FormField::edited, this, [this, field, minutes, note](const QString &text) {
            if (minutes)
                field->setHelp(CompanyRules::minutesNote(text, note));
            setDirty();
        });
        c.row = field;
        break;
    }
    }
    // Marks the row with its rule's key, so that it can be told apart from rows of the same kind.
    c.row->setProperty("qv_settings_key", key);
    return c.row;
}

// ---- reading ----

// ---- state ----

bool AdminSettingsScreen::holds(const QStringList &when) const
{
    // An empty list passes straight through and counts as met. A missing key, or a value other
    // than JSON true, counts as off, and so does every key before the rules have arrived.
    for (const QString &key : when) {
        const std::string k = key.toStdString();
        if (!m_settings || !m_settings->contains(k) || m_settings->at(k) != JsonValue(true))
            return false;
    }
    return true;
}

void AdminSettingsScreen::setHeld(const QString &key, JsonValue value)
{
    // m_settings is empty until a load succeeds, and an empty optional must not be dereferenced.
    if (!m_settings)
        return;
    (*m_settings)[key.toStdString()] = std::move(value);
    redraw();
}

void AdminSettingsScreen::setDirty()
{
    // Set by any edit, even one that puts the old value back; only a successful load or save
    // clears it.
    m_dirty = true;
    redraw();
}

QStringList AdminSettingsScreen::weightTexts() const
{
    // Reads the fields and not m_settings, so the line under the weights follows what is being
    // typed, before any save.
    QStringList texts;
    for (const ScorePart &part : scoreParts())
        if (FormField *f = field(QStringLiteral("score_%1_weight").arg(QString::fromLatin1(part.key))))
            texts << f->text();
    return texts;
}

// Overwrites what was typed in the text fields, hidden ones included. It belongs to a fresh load
// only: calling it from redraw(), which runs at each edit, would wipe the edit just made.
// m_settings must be set beforehand.
void AdminSettingsScreen::refill()
{
    const JsonValue &rules = *m_settings;
    for (Control &c : m_controls) {
        if (!c.field)
            continue;
        c.field->setText(CompanyRules::fieldText(rules, c.key));
        if (c.kind == SettingKind::minutes)
            c.field->setHelp(CompanyRules::minutesNote(c.field->text(), c.note));
    }
}

// Brings the page in line with m_settings, m_push, m_dirty and m_error. Rules that are held win
// over an error, so a page once loaded is not replaced by the error page. It leaves the fields'
// text alone and can run as often as needed.
void AdminSettingsScreen::redraw()
{
    if (m_settings) {
        m_stack->setCurrentWidget(m_content);
    } else if (m_error) {
        // A failed retry brings a new message, so the earlier error page gives way to a new one.
        // Deletion is put off to the event loop, as the retry may have come from a button on that
        // very page.
        if (m_failure)
            m_failure->deleteLater();
        m_failure = new ErrorRetry(*m_error, [this] { startDetached(load(), QStringLiteral("Company rules: ")); });
        m_failure->setObjectName(QStringLiteral("qv_settings_failure"));
        m_stack->addWidget(m_failure);
        m_stack->setCurrentWidget(m_failure);
        // Without rules there is nothing to paint, and the code below dereferences m_settings.
        return;
    } else {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    const JsonValue &rules = *m_settings;
    for (Control &c : m_controls) {
        const bool shown = holds(c.when);
        c.row->setVisible(shown);
        // Remembers which fields have been on show since the last load, as saveBody() sends only
        // these. A field hidden again stays on the list: switch location_check on and off, and
        // office_lat is still sent.
        if (shown && c.field && !m_shown.contains(c.key))
            m_shown << c.key;
        if (c.toggle)
            c.toggle->setOn(rules.contains(c.key.toStdString()) && rules.at(c.key.toStdString()) == JsonValue(true));
        if (c.timeButton)
            c.timeButton->setText(Pickers::clockText(CompanyRules::readTime(rules, c.key)));
    }
    const QList<int> off = CompanyRules::weeklyOff(rules);
    for (const auto &[day, chip] : m_chips)
        chip->setChecked(off.contains(day));
    // Every rule on this card needs location_check, so the card goes with them and does not stand
    // there with only its heading and networks.
    if (AppCard *networks = card(QStringLiteral("Computers at the office")))
        networks->setVisible(holds({kLocation}));
    if (AppCard *pushCard = card(QStringLiteral("Push notifications")))
        pushCard->setVisible(m_push.is_object());
    if (m_push.is_object()) {
        m_pushStatus->setValue(m_push.value("configured", JsonValue()) == JsonValue(true) ? QStringLiteral("Connected")
                                                                                          : QStringLiteral("Not set up"));
        const std::optional<QString> project = Json::sOrNull(m_push, "project_id");
        m_pushProject->setValue(project ? *project : QStringLiteral("-"));
        m_pushDevices->setValue(Json::s(m_push, "registered_devices"));
    }
    // The second value of the pair says whether the line is to be shown as a problem.
    const QPair<QString, bool> line = CompanyRules::weightsLine(weightTexts());
    m_weights->setText(line.first);
    Text::setRole(m_weights, line.second ? Text::Role::bad : Text::Role::secondary);
    m_bar->setVisible(m_dirty);
}

void AdminSettingsScreen::fillNetworks()
{
    // Rows are made anew rather than updated, so this may be called at any time after build().
    clearLayout(m_networkColumn);
    const QList<JsonValue> items = asMaps(std::as_const(m_networks));
    if (items.isEmpty()) {
        m_networkColumn->addWidget(new TextLabel(
            QStringLiteral("No computer has reported its network yet. This fills in once people use the Windows app 1.5 "
                           "or newer."),
            Text::style(ThemeX::t().bodySmall).muted().named(QStringLiteral("qv_settings_no_networks"))));
        return;
    }
    for (const JsonValue &item : items) {
        auto *row = new MenuRow(kRouterIcon, CompanyRules::networkTitle(item));
        row->setObjectName(QStringLiteral("qv_settings_network"));
        row->setSubtitle(CompanyRules::networkLine(item));
        auto *change = new QPushButton;
        change->setObjectName(QStringLiteral("qv_settings_network_change"));
        change->setProperty("kind", QStringLiteral("icon"));
        change->setToolTip(QStringLiteral("Change"));
        change->setAccessibleName(QStringLiteral("Change"));
        // Owned by its button, so the menu goes when the row is cleared away.
        auto *menu = new QMenu(change);
        menu->setObjectName(QStringLiteral("qv_settings_network_menu"));
        for (const auto &[label, status] : CompanyRules::networkChoices(item)) {
            QAction *action = menu->addAction(label);
            // Captures a copy of the network, since m_networks may be replaced while this row is
            // still on the page.
            connect(action, &QAction::triggered, this, [this, item, status = status] {
                startDetached(decideNetwork(item, status), QStringLiteral("Office network: "));
            });
        }
        // popup() returns at once, where exec() would hold this handler in an event loop of its
        // own. The point is the button's lower left corner in screen coordinates.
        connect(change, &QPushButton::clicked, menu, [change, menu] { menu->popup(change->mapToGlobal(QPoint(0, change->height()))); });
        row->setTrailing(change);
        m_networkColumn->addWidget(row);
    }
    // The new buttons have no picture yet; this gives them one in the current text colour.
    recolourIcons();
}

void AdminSettingsScreen::recolourIcons()
{
    // Icons are pictures in one colour: a switch of brightness paints them again.
    const QColor ink = ThemeX::c().text;
    for (QPushButton *time : findChildren<QPushButton *>(QStringLiteral("qv_settings_time")))
        time->setIcon(Icons::icon(Icons::schedule, ink, 18));
    for (QPushButton *change : findChildren<QPushButton *>(QStringLiteral("qv_settings_network_change")))
        change->setIcon(Icons::icon(Icons::moreVert, ink, 20));
}

void AdminSettingsScreen::changeEvent(QEvent *event)
{
    // A switch between light and dark reaches the widget as one of these events, and the pictures
    // do not follow by themselves.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolourIcons();
    QWidget::changeEvent(event);
}

// Takes a loaded reply as the new truth and drops unsaved edits. The order matters: m_shown is
// emptied before redraw() collects it again, and refill() runs before redraw(), which reads the
// weights from the fields.
void AdminSettingsScreen::apply(JsonValue reply)
{
    const JsonValue *settings = Json::mapOrNull(reply, "settings");
    // A reply without settings gives an empty object, not an empty optional, so the page still
    // opens instead of staying on the spinner.
    m_settings = settings ? *settings : JsonValue::object();
    const JsonValue *push = Json::mapOrNull(reply, "push");
    m_push = push ? *push : JsonValue();
    m_networks = JsonValue::array();
    for (const JsonValue *item : Json::list(reply, "office_networks"))
        m_networks.push_back(*item);
    m_error.reset();
    m_dirty = false;
    m_shown.clear();
    refill();
    fillNetworks();
    redraw();
}

QCoro::Task<> AdminSettingsScreen::load()
{
    // Taken before the first wait: the screen may be closed while the request runs, and self is
    // how the code then finds out without touching a member.
    const auto self = watch(this);
    // A copy in the coroutine's own frame, so the request does not lean on the screen while it is
    // out.
    const CompanyService company = m_ctx.services->company;
    std::optional<ApiException> failure;
    JsonValue reply;
    try {
        auto request = company.settings();
        reply = co_await std::move(request);
    } catch (const ApiException &e) {
        // Kept for later so that one check of alive() covers both outcomes before any member is
        // used.
        failure = e;
    }
    if (!alive(self))
        co_return;
    if (failure) {
        if (m_settings) {
            // The cards stay with what was typed; only the message tells.
            showMessage(this, failure->message, true);
        } else {
            // Stays set while a retry runs, which leaves the error page up until apply() clears it
            // or another failure replaces it.
            m_error = failure->message;
            redraw();
        }
        co_return;
    }
    apply(std::move(reply));
}

// Collects what Save sends: first the held values isHeldInBody() picks from m_settings, then the
// fields. save() also compares two of these bodies to see whether anything was edited meanwhile,
// so it must change nothing.
JsonValue AdminSettingsScreen::saveBody() const
{
    JsonValue body = JsonValue::object();
    if (m_settings) {
        for (const auto &[key, value] : m_settings->items()) {
            if (CompanyRules::isHeldInBody(key, value))
                body[key] = value;
        }
    }
    // Runs second, so a field's text wins over a held value of the same key. Numbers go out as
    // text too: " 15 " typed as the grace period is sent as "15", and an emptied field as "".
    for (const QString &key : m_shown)
        if (FormField *f = field(key))
            body[key.toStdString()] = f->text().trimmed().toStdString();
    return body;
}

QCoro::Task<> AdminSettingsScreen::save()
{
    const auto self = watch(this);
    // Fixed before sending, as it serves twice: as the request and as the measure of what changed
    // while it was under way.
    const JsonValue body = saveBody();
    // Holds copies of the service and the body, so it can run without the screen.
    const Action::Job send = [company = m_ctx.services->company, body]() { return company.saveSettings(body); };
    auto run = Action::run(this, Action::unmarked, send, QStringLiteral("Settings saved"));
    const std::optional<JsonValue> reply = co_await std::move(run);
    // With no reply, m_dirty and the edits stay as they are, and the bar remains for another try.
    if (!alive(self) || !reply)
        co_return;
    // What was changed while the save ran went out with none of it: those edits stay on the
    // page, unsaved, and the service's rules replace only what still reads as sent.
    const bool changedSince = saveBody() != body;
    // A reply without rules keeps the ones shown: the save itself went through.
    if (const JsonValue *settings = Json::mapOrNull(*reply, "settings")) {
        // Starts from the service's rules and puts back only held values that differ from what was
        // sent. If weekly_off went out as [0] and Saturday was pressed during the save, the page
        // holds [0,6] and keeps it; an untouched value takes the service's version.
        JsonValue rules = *settings;
        if (m_settings && rules.is_object()) {
            for (const auto &[key, value] : m_settings->items())
                if (CompanyRules::isHeldInBody(key, value) && (!body.contains(key) || body.at(key) != value))
                    rules[key] = value;
        }
        // The fields are not refilled here, so text typed during the save survives.
        m_settings = std::move(rules);
    }
    // Compared before the reply was merged in, so a value the service itself altered does not
    // count as an unsaved edit.
    m_dirty = changedSince;
    redraw();
}

// Sends one network's new status at once, without waiting for Save and without touching m_settings
// or m_dirty. Both arguments are taken by value because the coroutine outlives the menu action
// that started it.
QCoro::Task<> AdminSettingsScreen::decideNetwork(JsonValue item, QString status)
{
    const auto self = watch(this);
    const Action::Job send = [company = m_ctx.services->company, mac = Json::s(item, "mac"), status,
                              label = Json::sOrNull(item, "label")]() { return company.decideNetwork(mac, status, label); };
    const QString success = status == QLatin1String("office")
                                ? QStringLiteral("Computers on this network now count as at the office")
                                : QStringLiteral("Saved");
    auto run = Action::run(this, Action::unmarked, send, success);
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!alive(self) || !reply)
        co_return;
    // The reply's list replaces the old one whole; fillNetworks() then rebuilds the rows, so rules
    // still being edited are not disturbed.
    m_networks = JsonValue::array();
    for (const JsonValue &entry : Json::list(*reply, "items"))
        m_networks.push_back(entry);
    fillNetworks();
}

QCoro::Task<> AdminSettingsScreen::chooseTime(QString key)
{
    const auto self = watch(this);
    if (!m_settings)
        co_return;
    auto picking = pickTime(this, CompanyRules::readTime(*m_settings, key));
    const std::optional<QTime> chosen = co_await std::move(picking);
    // Nothing chosen leaves the rule as it was. m_settings is read afresh after the wait, since a
    // load may have replaced it while the picker was open.
    if (!alive(self) || !chosen || !m_settings)
        co_return;
    (*m_settings)[key.toStdString()] = chosen->toString(QStringLiteral("HH:mm")).toStdString();
    setDirty();
}

void AdminSettingsScreen::pressDay(int day)
{
    if (!m_settings)
        return;
    // Works from the held rule, so presses add up: with [0] held, pressing 6 gives [0,6], and
    // pressing 0 then gives [6]. A new day goes to the end; the list is not sorted.
    QList<int> days = CompanyRules::weeklyOff(*m_settings);
    if (days.contains(day))
        days.removeOne(day);
    else
        days.append(day);
    // Begun as an array, so that taking away the last day leaves [] and not null.
    JsonValue list = JsonValue::array();
    for (int d : days)
        list.push_back(d);
    (*m_settings)["weekly_off"] = std::move(list);
    setDirty();
}

// ---- lookups ----

ToggleSwitch *AdminSettingsScreen::toggle(const QString &key) const
{
    // Null for an unknown key and also for a known key of another kind, so callers must check. The
    // three lookups below work the same way, except that control() finds a row for every known
    // key.
    return m_index.contains(key) ? m_controls.at(m_index.value(key)).toggle : nullptr;
}

QPushButton *AdminSettingsScreen::timeButton(const QString &key) const
{
    return m_index.contains(key) ? m_controls.at(m_index.value(key)).timeButton : nullptr;
}

FormField *AdminSettingsScreen::field(const QString &key) const
{
    return m_index.contains(key) ? m_controls.at(m_index.value(key)).field : nullptr;
}

QWidget *AdminSettingsScreen::control(const QString &key) const
{
    return m_index.contains(key) ? m_controls.at(m_index.value(key)).row : nullptr;
}

ChoiceChip *AdminSettingsScreen::dayChip(int day) const
{
    // Takes the numbers of weekDays(), so 0 is Sunday; any other number outside 1 to 6 gives null.
    for (const auto &[d, chip] : m_chips)
        if (d == day)
            return chip;
    return nullptr;
}

AppCard *AdminSettingsScreen::card(const QString &title) const
{
    // Matches the exact title from cardSpecs(). A title changed there without its callers gives
    // null here, and redraw() then quietly stops showing or hiding that card.
    for (const auto &[t, c] : m_cards)
        if (t == title)
            return c;
    return nullptr;
}
