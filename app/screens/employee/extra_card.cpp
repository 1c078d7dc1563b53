#include "screens/employee/extra_card.h"

#include "core/services/services.h"
#include "core/app_context.h"
#include "core/format.h"
#include "widgets/action.h"
#include "widgets/icons.h"
#include "core/session.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "screens/employee/card_parts.h"
#include "core/day_records.h"
#include "screens/employee/today_screen.h"
#include "widgets/cards.h"
#include "widgets/clock_text.h"
#include "core/json.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool afterHours(const TodayScreen &s) { return ExtraSession::isAfterHours(s.extraOpen()); }

// Start and stop share one mark: the card may be rebuilt while either runs (the flush before a
// stop writes the session back), and the new button must not start a second one.
constexpr const char *kExtraBusy = "qv_extra_busy";

QCoro::Task<> startIfThere(QPointer<TodayScreen> screen)
{
    if (screen)
        co_await ExtraTime::start(*screen);
}

QCoro::Task<> stopIfThere(QPointer<TodayScreen> screen)
{
    if (screen)
        co_await ExtraTime::stop(*screen);
}

} // namespace

ExtraCard::ExtraCard(TodayScreen &screen, QWidget *parent) : KeyedTodayCard(screen, parent)
{
    setObjectName(QStringLiteral("qv_extra_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new AppCard(nullptr, this);
    m_card->setPadding(18);
    outer->addWidget(m_card);
}

QString ExtraCard::structureKey() const
{
    JsonValue key = JsonValue::object();
    key["extra"] = screen().extra();
    key["in"] = screen().hasCheckIn();
    const std::optional<QString> note = ExtraTime::placeNote(screen());
    key["note"] = note ? JsonValue(note->toStdString()) : JsonValue();
    key["recheck"] = ExtraTime::canRecheck(screen());
    return QString::fromStdString(key.dump());
}

void ExtraCard::rebuild(const QString &key)
{
    m_key = key;
    m_title = m_subtitle = m_intro = m_note = nullptr;
    m_clock = nullptr;
    m_recheck = nullptr;
    m_start = m_stop = nullptr;
    m_sessionLines.clear();

    TodayScreen &s = screen();
    const JsonValue &extra = s.extra();
    const JsonValue *open = s.extraOpen();
    const bool checkedIn = s.hasCheckIn();
    const bool running = open != nullptr;
    const bool extraKind = running ? afterHours(s) : checkedIn;
    m_card->setBorderColor(running ? std::optional<QColor>(Brand::yellow) : std::nullopt);

    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    QLabel *icon = Icons::label(extraKind ? Icons::moreTime : Icons::home, 26, m_content);
    icon->setProperty("textColor", running ? QVariant() : QVariant(QStringLiteral("secondary")));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new TextLabel((extraKind ? QStringLiteral("Extra time") : QStringLiteral("Work from home")) +
                         (running ? QStringLiteral(" running") : QString()), Text::style(ThemeX::t().titleMedium), m_content);
    titles->addWidget(m_title);
    m_subtitle = new TextLabel(running ? QStringLiteral("Started ") + Fmt::time(Json::s(*open, "started_at")) +
                                      QStringLiteral(" \u00B7 counts as extra time")
                                : QStringLiteral("Counts as extra time, like office work"), Text::style(ThemeX::t().bodySmall).secondary(), m_content);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    QPointer<TodayScreen> sp(&s);
    if (!running) {
        m_intro = new TextLabel(checkedIn ? QStringLiteral("Worked more after checking out? Start extra time, then add what you made.")
                                   : QStringLiteral("Working away from the office? Start here, then add what you made. "
                                                    "Office time is only at the office."), Text::style(ThemeX::t().bodyMedium).secondary(), m_content);
        column->addWidget(m_intro);
        if (const std::optional<QString> note = ExtraTime::placeNote(s)) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            QLabel *info = Icons::label(Icons::info, 16, m_content);
            info->setProperty("textColor", QStringLiteral("muted"));
            row->addWidget(info, 0, Qt::AlignTop);
            m_note = new TextLabel(*note, Text::style(ThemeX::t().bodySmall).secondary(), m_content);
            row->addWidget(m_note, 1);
            if (ExtraTime::canRecheck(s)) {
                m_recheck = new QPushButton(QStringLiteral("Check again"), m_content);
                m_recheck->setObjectName(QStringLiteral("qv_extra_recheck"));
                m_recheck->setProperty("kind", QStringLiteral("text"));
                m_recheck->setCursor(Qt::PointingHandCursor);
                connect(m_recheck, &QPushButton::clicked, this, [sp] {
                    if (sp)
                        startDetached(ExtraTime::recheckNetwork(*sp), QStringLiteral("Office network: "));
                });
                row->addWidget(m_recheck, 0, Qt::AlignVCenter);
            }
            column->addLayout(row);
        }
        if (DayRecords::flag(extra, "can_start")) {
            m_start = new BusyButton(checkedIn ? QStringLiteral("Start extra time") : QStringLiteral("Start work from home"),
                                     {}, Icons::playArrow, false, m_content);
            m_start->setObjectName(QStringLiteral("qv_extra_start"));
            m_start->setOnPressed([sp] { return startIfThere(sp); });
            column->addWidget(m_start);
        }
    } else {
        Text::Look clockLook = Text::style(ThemeX::t().displaySmall).centred().named(QStringLiteral("qv_extra_clock"));
        clockLook.font.setPointSizeF(34 * 0.75);
        clockLook.font.setWeight(QFont::Medium);
        m_clock = new ClockText(clockLook, m_content);
        column->addWidget(m_clock);
        m_stop = new BusyButton(extraKind ? QStringLiteral("Stop extra time") : QStringLiteral("Stop work from home"),
                                {}, Icons::stop, false, m_content);
        m_stop->setObjectName(QStringLiteral("qv_extra_stop"));
        m_stop->setOnPressed([sp] { return stopIfThere(sp); });
        column->addWidget(m_stop);
    }

    const QList<JsonValue> sessions = Json::list(extra, "sessions");
    if (!sessions.isEmpty()) {
        column->addWidget(CardParts::divider(m_content));
        column->addWidget(new TextLabel(QStringLiteral("Today"), Text::style(ThemeX::t().labelLarge).secondary(), m_content));
        for (const JsonValue &session : sessions) {
            const QString left = ExtraSession::timeSpan(session) + QStringLiteral(" \u00B7 ") + Json::s(session, "kind_label");
            QString right = Fmt::duration(double(Json::i(session, "minutes")));
            const qint64 pieces = Json::i(session, "total_content");
            if (pieces > 0)
                right += QStringLiteral("  \u00B7  ") + QString::number(pieces) + QStringLiteral(" pcs");
            auto *row = new QHBoxLayout;
            row->addWidget(new TextLabel(left, Text::style(ThemeX::t().bodyMedium), m_content), 1);
            QLabel *r = new TextLabel(right, Text::style(ThemeX::t().bodyMedium).secondary(), m_content);
            r->setWordWrap(false);
            row->addWidget(r);
            column->addLayout(row);
            m_sessionLines.append(left + QStringLiteral(" | ") + right);
        }
    }
    m_card->setChild(m_content);
}

void ExtraCard::tick()
{
    if (m_stale)
        return;
    if (m_clock)
        m_clock->setText(Fmt::clock(screen().extraSeconds()));
}

QString ExtraCard::title() const { return m_title ? m_title->text() : QString(); }
QString ExtraCard::subtitle() const { return m_subtitle ? m_subtitle->text() : QString(); }
QString ExtraCard::intro() const { return m_intro ? m_intro->text() : QString(); }
QString ExtraCard::note() const { return m_note ? m_note->text() : QString(); }
QString ExtraCard::clockText() const { return m_clock ? m_clock->text() : QString(); }

namespace ExtraTime {

std::optional<QString> placeNote(const TodayScreen &s)
{
    if (!s.locationOn() || s.hasCheckIn() || s.pcAtOffice())
        return std::nullopt;
    const JsonValue &rules = s.officeRules();
    if (!DayRecords::flag(rules, "pc_checkin"))
        return QStringLiteral("Office check-in is from your phone, at the office.");
    if (DayRecords::flag(rules, "office_networks_ready"))
        return QStringLiteral("This computer is not on the office network. At the office? Connect to the office Wi-Fi "
                              "or cable, or check in from your phone.");
    return QStringLiteral("This computer cannot confirm it is at the office yet. Check in from your phone at the "
                          "office; the office network is learned from that.");
}

bool canRecheck(const TodayScreen &s)
{
    return s.locationOn() && DayRecords::flag(s.officeRules(), "pc_checkin") && !s.hasCheckIn();
}

QCoro::Task<> recheckNetwork(TodayScreen &screen)
{
    const auto self = watch(&screen);
    co_await screen.context().officeNetwork()->refresh(true);
    if (!self)
        co_return;
    co_await screen.load();
    if (alive(self) && !self->pcAtOffice())
        showMessage(self, QStringLiteral("This computer is still not on the office network."), true);
}

QCoro::Task<> start(TodayScreen &screen)
{
    if (Action::Mark::isSet(screen, kExtraBusy))
        co_return;
    Action::Mark busy(screen, kExtraBusy);
    const auto self = watch(&screen);
    const AttendanceService service = screen.context().services->attendance;
    const Action::Job send = [service]() { return service.startExtra(); };
    auto run = Action::run(self, Action::unmarked, send);
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!reply || !alive(self))
        co_return;
    self->setExtra(*reply);
    self->syncForm();
    startDetached(self->context().tracker()->sync(false), QStringLiteral("Activity sync: "));
    const JsonValue &open = Json::obj(*reply, "open");
    showMessage(self, DayRecords::is(open, "kind", "after_hours") ? QStringLiteral("Extra time started")
                                                                  : QStringLiteral("Work from home started"));
}

QCoro::Task<> stop(TodayScreen &screen)
{
    if (Action::Mark::isSet(screen, kExtraBusy))
        co_return;
    Action::Mark busy(screen, kExtraBusy);
    const auto self = watch(&screen);
    co_await screen.flushSave();
    if (!alive(self) || !self->extraOpen())
        co_return;
    QString pieces;
    if (!self->isReport()) {
        const qint64 total = self->form().subTotal();
        pieces = QStringLiteral(" \u00B7 ") + QString::number(total) + QStringLiteral(" ") +
                 (total == 1 ? QStringLiteral("piece") : QStringLiteral("pieces"));
    }
    const bool extraKind = afterHours(*self);
    const QString title =
        QStringLiteral("Stop ") + (extraKind ? QStringLiteral("extra time") : QStringLiteral("work from home")) + QStringLiteral("?");
    const QString text = Fmt::duration(double(self->extraSeconds() / 60)) + pieces + QStringLiteral(". It counts as extra time.");
    const QString stopLabel = QStringLiteral("Stop");
    const bool confirmed = co_await confirmDialog(self, title, text, stopLabel);
    if (!confirmed || !alive(self))
        co_return;
    const AttendanceService service = self->context().services->attendance;
    const JsonValue body = self->workPayload();
    const Action::Job send = [service, body]() { return service.stopExtra(body); };
    auto run = Action::run(self, Action::unmarked, send);
    const std::optional<JsonValue> reply = co_await std::move(run);
    if (!reply || !alive(self))
        co_return;
    self->autosave().reset();
    self->setExtra(*reply);
    self->syncForm();
    startDetached(self->context().tracker()->sync(false), QStringLiteral("Activity sync: "));
    startDetached(self->context().inbox->refresh(), QStringLiteral("Unread count: "));
    showMessage(self, QStringLiteral("Stopped. ") + Fmt::duration(double(Json::i(*reply, "minutes"))) +
                          QStringLiteral(" of extra time today."));
}

} // namespace ExtraTime
