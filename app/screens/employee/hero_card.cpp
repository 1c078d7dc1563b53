#include "screens/employee/hero_card.h"

#include "core/format.h"
#include "widgets/clock_text.h"
#include "widgets/icons.h"
#include "core/tasks.h"
#include "widgets/stat_pair.h"
#include "widgets/theme.h"
#include "screens/employee/attendance_actions.h"
#include "screens/employee/card_parts.h"
#include "screens/employee/checkout_sheet.h"
#include "core/day_records.h"
#include "screens/employee/today_screen.h"
#include "core/json.h"
#include "widgets/flow_layout.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kInk = QColor::fromRgba(0xFF08090B);
const QColor kLight = QColor::fromRgba(0xFFF5F3EF);
const QColor kYellow = QColor::fromRgba(0xFFFFC900);

// Text on the hero's dark surface: a fixed colour at `alpha`, the same in both themes.
Text::Look heroText(qreal px, int weight, qreal alpha = 1.0, QColor color = kLight)
{
    color.setAlphaF(alpha);
    return Text::px(px, weight).ink(color);
}

// A fully rounded pill in white at 10 %: icon and one line of text.
class Chip : public QWidget {
public:
    Chip(char32_t icon, const QString &text, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 5, 12, 5);
        row->setSpacing(6);
        QLabel *g = Icons::label(icon, 15, this);
        g->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(kLight)));
        row->addWidget(g);
        QLabel *t = new TextLabel(text, heroText(12.5, 500), this);
        t->setWordWrap(false);
        t->setMaximumWidth(260);
        t->setText(t->fontMetrics().elidedText(text, Qt::ElideRight, 260));
        row->addWidget(t);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 26));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// A stat: label over value, one equal share of its row.
QWidget *heroStat(const QString &name, const QString &value, QWidget *parent)
{
    return new StatPair(new TextLabel(name, heroText(12.5, 400, 0.65)), new TextLabel(value, heroText(17, 600)), StatPair::labelFirst, 2,
                        parent);
}

QString status(const JsonValue &a) { return Json::s(a, "status"); }

QCoro::Task<> checkInIfThere(QPointer<TodayScreen> screen)
{
    if (screen)
        co_await AttendanceActions::checkIn(*screen);
}

QCoro::Task<> checkOutIfThere(QPointer<TodayScreen> screen)
{
    if (screen)
        co_await CheckOut::run(*screen);
}

} // namespace

// The 188 × 188 ring: a track in white at 12 %, the fill in brand yellow with round caps.
// The clock inside it changes every second and repaints what lies under it; the ring comes
// from a picture drawn only when the arc's length changes, since its antialiased stroke goes
// through the raster engine's parallel fill, which wakes a pool of threads at every paint.
class ProgressRing : public QWidget {
public:
    explicit ProgressRing(QWidget *parent) : QWidget(parent) { setFixedSize(188, 188); }
    void setValue(double v)
    {
        v = std::clamp(v, 0.0, 1.0);
        if (v == m_value)
            return;
        m_value = v;
        if (span(v) != m_drawnSpan)
            update();
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        const int wanted = span(m_value);
        if (m_picture.isNull() || m_drawnSpan != wanted || m_picture.devicePixelRatio() != ratio) {
            m_picture = QPixmap(size() * ratio);
            m_picture.setDevicePixelRatio(ratio);
            m_picture.fill(Qt::transparent);
            QPainter p(&m_picture);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
            p.setPen(QPen(QColor(255, 255, 255, 31), 4));
            p.drawEllipse(r);
            if (wanted != 0) {
                QPen fill(kYellow, 4);
                fill.setCapStyle(Qt::RoundCap);
                p.setPen(fill);
                p.drawArc(r, 90 * 16, wanted);
            }
            m_drawnSpan = wanted;
        }
        QPainter(this).drawPixmap(0, 0, m_picture);
    }

private:
    // The arc as the painter takes it (sixteenths of a degree, clockwise from the top), in
    // whole degrees: about 1.6 px of the ring, so an eight-hour day redraws it every 80 s
    // rather than every few seconds. A value above 0 always shows at least a dot.
    static int span(double v) { return v > 0 ? -16 * std::max(1, int(v * 360)) : 0; }

    double m_value = 0;
    int m_drawnSpan = 0;
    QPixmap m_picture;
};

HeroCard::HeroCard(TodayScreen &screen, QWidget *parent) : KeyedTodayCard(screen, parent)
{
    setObjectName(QStringLiteral("qv_hero_card"));
    setAttribute(Qt::WA_StyledBackground, false);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(20, 20, 20, 20);
    m_outer->setSpacing(0);
}

void HeroCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = ThemeX::brightness() == Brightness::dark ? QColor(255, 255, 255, 31) : kInk;
    p.setPen(QPen(border, 1));
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

void HeroCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    TodayCard::changeEvent(event);
}

QString HeroCard::structureKey() const
{
    const JsonValue *today = screen().today();
    const JsonValue *a = screen().attendance();
    JsonValue key = JsonValue::object();
    key["a"] = a ? *a : JsonValue();
    if (today) {
        for (const char *k : {"rules", "window", "day_type", "date"})
            key[k] = today->is_object() && today->contains(k) ? (*today)[k] : JsonValue();
        key["check"] = screen().locationOn();
    }
    key["blocked"] = screen().locationOn() && !screen().pcAtOffice();
    return QString::fromStdString(key.dump());
}

void HeroCard::rebuild(const QString &key)
{
    m_key = key;
    delete m_content;
    m_content = new QWidget(this);
    m_title = m_line = m_target = nullptr;
    m_clock = nullptr;
    m_targetExtra.reset();
    m_ring = nullptr;
    m_chips.clear();
    m_notes.clear();
    m_stats.clear();
    m_checkIn = m_checkOut = nullptr;
    m_break = m_correction = nullptr;
    const JsonValue *a = screen().attendance();
    if (a && status(*a) == QLatin1String("checked_in"))
        buildWorking();
    else if (a && DayRecords::present(*a, "check_in"))
        buildClosed();
    else
        buildNotStarted();
    m_outer->addWidget(m_content);
    m_content->show();
    placeInTabOrder(m_content);
}

void HeroCard::buildNotStarted()
{
    m_face = Face::notStarted;
    const JsonValue &today = *screen().today();
    const JsonValue *a = screen().attendance();
    const JsonValue &window = Json::obj(today, "window");
    const JsonValue &rules = Json::obj(today, "rules");
    const bool open = DayRecords::flag(window, "open");
    const bool workday = DayRecords::is(today, "day_type", "workday");
    const bool checkInOff = !workday && !DayRecords::flag(rules, "allow_offday_checkin");
    QString title, line;
    char32_t icon = Icons::login;
    if (a && status(*a) == QLatin1String("absent")) {
        title = open ? QStringLiteral("Not coming in today") : QStringLiteral("Marked absent");
        if (DayRecords::present(*a, "reason"))
            line = Json::s(*a, "reason");
        else
            line = open ? QStringLiteral("If you are here, you can still check in.")
                        : QStringLiteral("Check-in is closed for today.");
        icon = Icons::eventBusy;
    } else if (a && status(*a) == QLatin1String("leave")) {
        title = QStringLiteral("You are on leave");
        line = QStringLiteral("If you are working anyway, you can still check in.");
        icon = Icons::leave;
    } else if (checkInOff) {
        title = QStringLiteral("Not a working day");
        line = QStringLiteral("Check-in is turned off today.");
        icon = Icons::beachAccess;
    } else if (open && !workday) {
        title = QStringLiteral("Working today?");
        line = QStringLiteral("It is a day off, so every hour you work today counts as extra time.");
        icon = Icons::moreTime;
    } else if (open) {
        title = QStringLiteral("Ready to start?");
        if (DayRecords::present(rules, "late_after"))
            line = QStringLiteral("Check in by ") + Json::s(rules, "late_after") + QStringLiteral(" to be on time.");
        else
            line = QStringLiteral("Check-in closes at ") + Fmt::time(Json::s(window, "closes_at")) + QStringLiteral(" IST.");
        if (screen().locationOn())
            line += QStringLiteral(" Check in at the office to count as Office.");
        icon = Icons::work;
    } else {
        title = QStringLiteral("Check-in is closed");
        line = QStringLiteral("Open from ") + Fmt::time(Json::s(window, "opens_at")) + QStringLiteral(" to ") +
               Fmt::time(Json::s(window, "closes_at")) + QStringLiteral(" IST.");
        icon = Icons::lock;
    }
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    QLabel *g = Icons::label(icon, 40, m_content);
    g->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(kYellow)));
    column->addWidget(g, 0, Qt::AlignHCenter);
    m_title = new TextLabel(title, heroText(24, 600), m_content);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_line = new TextLabel(line, heroText(14, 400, 0.7), m_content);
    m_line->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_line);
    if (open && !checkInOff) {
        column->addSpacing(8);
        m_checkIn = new BusyButton(QStringLiteral("Check in"), {}, Icons::login, false, m_content);
        // An ink ring would not show on the ink card: the look's light one.
        m_checkIn->setProperty("tone", QStringLiteral("onInk"));
        m_checkIn->setObjectName(QStringLiteral("qv_hero_check_in"));
        QPointer<TodayScreen> s(&screen());
        m_checkIn->setOnPressed([s] { return checkInIfThere(s); });
        column->addWidget(m_checkIn);
    }
}

void HeroCard::buildWorking()
{
    m_face = Face::working;
    const JsonValue &a = *screen().attendance();
    const bool onBreak = DayRecords::flag(a, "on_break");
    const bool blocked = screen().locationOn() && !screen().pcAtOffice();
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_ring = new ProgressRing(m_content);
    auto *inside = new QVBoxLayout(m_ring);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(2);
    inside->addStretch(1);
    m_title = new TextLabel(onBreak ? QStringLiteral("On a break") : QStringLiteral("Working"), heroText(13, 500, 0.7), m_ring);
    m_title->setAlignment(Qt::AlignHCenter);
    inside->addWidget(m_title);
    m_clock = new ClockText(heroText(34, 500).centred().named(QStringLiteral("qv_hero_clock")), m_ring);
    inside->addWidget(m_clock);
    m_target = new TextLabel(QString(), heroText(13, 400, 0.7), m_ring);
    m_target->setAlignment(Qt::AlignHCenter);
    inside->addWidget(m_target);
    inside->addStretch(1);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);

    auto *chips = new QWidget(m_content);
    auto *chipFlow = new FlowLayout(chips, FlowLayout::centred, 8, 6);
    const auto chip = [&](char32_t icon, const QString &text) {
        chipFlow->addWidget(new Chip(icon, text, chips));
        m_chips.append(text);
    };
    chip(Icons::login, QStringLiteral("In at ") + Fmt::time(Json::s(a, "check_in")));
    if (DayRecords::is(a, "work_location", "office"))
        chip(Icons::office, QStringLiteral("Office"));
    if (DayRecords::is(a, "work_location", "home"))
        chip(Icons::home, QStringLiteral("Work from home"));
    if (Json::i(a, "break_minutes") > 0)
        chip(Icons::onBreak, Fmt::duration(double(Json::i(a, "break_minutes"))) + QStringLiteral(" break"));
    if (DayRecords::flag(a, "is_late"))
        chip(Icons::late, QStringLiteral("Late ") + Fmt::duration(double(Json::i(a, "late_minutes"))));
    column->addWidget(chips);

    auto *notes = new QVBoxLayout;
    notes->setSpacing(6);
    const auto note = [&](const QString &text, qreal px, qreal alpha, QColor color) {
        QLabel *l = new TextLabel(text, heroText(px, 400, alpha, color), m_content);
        l->setAlignment(Qt::AlignHCenter);
        notes->addWidget(l);
        m_notes.append(text);
    };
    if (onBreak && DayRecords::is(a, "on_break_source", "left_office"))
        note(QStringLiteral("You left the office at ") + Fmt::time(Json::s(a, "on_break_since")) +
                 QStringLiteral(", so office time is paused. Resume it when you are back at the office."),
             12.5, 1.0, kYellow);
    else if (onBreak && blocked)
        note(QStringLiteral("Resume from your phone, at the office."), 12.5, 0.7, kLight);
    if (DayRecords::flag(a, "is_late") && DayRecords::present(a, "late_after"))
        note(QStringLiteral("On time means checking in by ") + Json::s(a, "late_after") +
                 QStringLiteral(". Ask your admin if this was not your fault."),
             12, 0.6, kLight);
    if (notes->count())
        column->addLayout(notes);
    else
        delete notes;
    // Any spare height goes above the buttons, not between the lines.
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_break = new QPushButton(m_content);
    m_break->setObjectName(QStringLiteral("qv_hero_break"));
    m_break->setMinimumHeight(44);
    m_break->setCursor(Qt::PointingHandCursor);
    m_break->setText(onBreak ? QStringLiteral("Resume") : QStringLiteral("Break"));
    m_break->setIcon(Icons::icon(onBreak ? Icons::playArrow : Icons::onBreak, kLight, 22));
    m_break->setIconSize(QSize(22, 22));
    m_break->setProperty("kind", QStringLiteral("onInk"));
    m_break->setFont(ThemeX::t().labelLarge.font);
    QPointer<TodayScreen> s(&screen());
    const auto self = watch(this);
    connect(m_break, &QPushButton::clicked, this, [s, self] {
        if (!s || AttendanceActions::breakRunning(*s))
            return;
        startDetached(
            [](QPointer<TodayScreen> screen, QPointer<HeroCard> card) -> QCoro::Task<> {
                auto task = AttendanceActions::toggleBreak(*screen);
                if (card)
                    card->updateBreakButton();
                co_await std::move(task);
                if (card)
                    card->refresh();
            }(s, self),
            QStringLiteral("Break: "));
    });
    m_break->setEnabled(!onBreak || !blocked);
    buttons->addWidget(m_break, 1);
    m_checkOut = new BusyButton(QStringLiteral("Check out"), {}, Icons::logout, false, m_content);
    m_checkOut->setProperty("tone", QStringLiteral("onInk"));
    m_checkOut->setObjectName(QStringLiteral("qv_hero_check_out"));
    m_checkOutAction = [s] { return checkOutIfThere(s); };
    m_checkOut->setOnPressed(m_checkOutAction);
    buttons->addWidget(m_checkOut, 1);
    column->addLayout(buttons);
    updateBreakButton();
}

void HeroCard::updateBreakButton()
{
    if (!m_break)
        return;
    const JsonValue *a = screen().attendance();
    const bool onBreak = a && DayRecords::flag(*a, "on_break");
    const bool blocked = screen().locationOn() && !screen().pcAtOffice();
    m_break->setEnabled((!onBreak || !blocked) && !AttendanceActions::breakRunning(screen()));
    // While a check-out runs (this button may have been rebuilt since) there is no action.
    if (m_checkOut && !m_checkOut->isBusy())
        m_checkOut->setOnPressed(CheckOut::running(screen()) ? BusyButton::Action() : m_checkOutAction);
}

void HeroCard::buildClosed()
{
    m_face = Face::closed;
    const JsonValue &today = *screen().today();
    const JsonValue &a = *screen().attendance();
    const JsonValue &rules = Json::obj(today, "rules");
    const bool autoClosed = DayRecords::is(a, "checkout_source", "auto");
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    QLabel *g = Icons::label(Icons::taskAlt, 34, m_content);
    g->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(kYellow)));
    header->addWidget(g);
    m_title = new TextLabel(autoClosed ? QStringLiteral("Closed automatically") : QStringLiteral("Day complete"), heroText(21, 600), m_content);
    header->addWidget(m_title, 1);
    const QString statusLabel = Json::s(a, "status_label");
    auto *statusChip = new Chip(Icons::checkCircle, statusLabel, m_content);
    header->addWidget(statusChip, 0, Qt::AlignVCenter);
    m_chips.append(statusLabel);
    column->addLayout(header);

    const auto statRow = [&](const QList<QPair<QString, QString>> &items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (const auto &[name, value] : items) {
            row->addWidget(heroStat(name, value, m_content), 1);
            m_stats.append(name + QStringLiteral(": ") + value);
        }
        for (qsizetype i = items.size(); i < 3; ++i)
            row->addWidget(new QWidget(m_content), 1);
        column->addLayout(row);
    };
    statRow({{QStringLiteral("Worked"), Fmt::duration(double(Json::i(a, "worked_minutes")))},
             {QStringLiteral("In"), Fmt::time(Json::s(a, "check_in"))},
             {QStringLiteral("Out"), Fmt::time(Json::s(a, "check_out"))}});

    const auto leftChip = [&](char32_t icon, const QString &text) {
        auto *row = new QHBoxLayout;
        row->addWidget(new Chip(icon, text, m_content));
        row->addStretch(1);
        column->addLayout(row);
        m_chips.append(text);
    };
    if (DayRecords::is(a, "work_location", "office"))
        leftChip(Icons::office, QStringLiteral("At the office"));
    else if (DayRecords::is(a, "work_location", "home"))
        leftChip(Icons::home, QStringLiteral("Worked from home"));

    const qint64 overtime = Json::i(a, "overtime_minutes");
    const qint64 breaks = Json::i(a, "break_minutes");
    if (overtime > 0 || breaks > 0) {
        QList<QPair<QString, QString>> items;
        if (overtime > 0)
            items.append({QStringLiteral("Extra time"), Fmt::duration(double(overtime))});
        if (breaks > 0)
            items.append({QStringLiteral("Break"), Fmt::duration(double(breaks))});
        statRow(items);
    }

    const auto note = [&](const QString &text, qreal px) {
        QLabel *l = new TextLabel(text, heroText(px, 400, 0.7), m_content);
        column->addWidget(l);
        m_notes.append(text);
    };
    const QString why = DayRecord::statusWhy(a, rules);
    if (!why.isEmpty())
        note(why, 13);
    if (Json::i(a, "extra_minutes") > 0)
        note(QStringLiteral("Includes ") + Fmt::duration(double(Json::i(a, "extra_minutes"))) +
                 QStringLiteral(" of approved extra time from outside the office."),
             13);
    if (DayRecords::is(a, "checkout_source", "admin"))
        note(QStringLiteral("An admin checked you out."), 13);
    if (autoClosed) {
        note(QStringLiteral("You did not check out, so the day closed on its own. If you left earlier, send a correction."),
             13);
        m_correction = new QPushButton(QStringLiteral("Send a correction"), m_content);
        m_correction->setObjectName(QStringLiteral("qv_hero_correction"));
        m_correction->setMinimumHeight(40);
        m_correction->setProperty("kind", QStringLiteral("onInk"));
        const QString date = Json::s(today, "date");
        connect(m_correction, &QPushButton::clicked, this,
                [this, date] { TodayPages::openRequests(this, screen().context(), date, false); });
        column->addWidget(m_correction, 0, Qt::AlignLeft);
    }
}

void HeroCard::tick()
{
    if (m_stale)
        return;
    if (m_face != Face::working || !m_clock)
        return;
    const qint64 seconds = screen().workedSeconds();
    const JsonValue *today = screen().today();
    const qint64 standard = today ? Json::i(Json::obj(*today, "rules"), "standard_minutes") : 0;
    m_clock->setText(Fmt::clock(seconds));
    m_ring->setValue(standard > 0 ? double(seconds) / double(standard * 60) : 1.0);
    const qint64 over = seconds / 60 - standard;
    const bool extra = over >= 1;
    if (extra)
        m_target->setText(QStringLiteral("+") + Fmt::duration(double(over)) + QStringLiteral(" extra"));
    else
        m_target->setText(QStringLiteral("of ") + Fmt::duration(double(standard)));
    // Setting a style sheet polishes the label again even when it is the same one.
    if (m_targetExtra != extra) {
        m_targetExtra = extra;
        m_target->setStyleSheet(
            extra ? QStringLiteral("color: %1; background: transparent; font-weight: 600;").arg(cssColor(kYellow))
                  : QStringLiteral("color: %1; background: transparent;").arg(cssColor(kLight, 0.7)));
    }
    updateBreakButton();
}

QString HeroCard::title() const { return m_title ? m_title->text() : QString(); }
QString HeroCard::line() const { return m_line ? m_line->text() : QString(); }
QStringList HeroCard::chips() const { return m_chips; }
QStringList HeroCard::notes() const { return m_notes; }
QStringList HeroCard::stats() const { return m_stats; }
QString HeroCard::clockText() const { return m_clock ? m_clock->text() : QString(); }
QString HeroCard::targetText() const { return m_target ? m_target->text() : QString(); }
double HeroCard::progress() const { return m_ring ? m_ring->value() : 0; }
