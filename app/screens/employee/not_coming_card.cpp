/*
 * Builds a card of an icon, two lines of text, an action word and a chevron, and words it by the
 * screen's attendance record. The constructor creates the changing labels empty; refresh() fills
 * them with one of two wordings, so the accessors have nothing to read before its first run. A tap
 * starts a detached task that leads into AttendanceActions.
 */
#include "screens/employee/not_coming_card.h"

#include "widgets/icons.h"
#include "widgets/text.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "screens/employee/attendance_actions.h"
#include "screens/employee/card_parts.h"
#include "core/day_records.h"
#include "screens/employee/today_screen.h"
#include "widgets/cards.h"
#include "core/json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

NotComingCard::NotComingCard(TodayScreen &screen, QWidget *parent) : TodayCard(screen, parent)
{
    setObjectName(QStringLiteral("qv_not_coming_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_icon = Icons::label(Icons::eventBusy, 24, body);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const TextTheme &t = ThemeX::t();
    m_title = new TextLabel(QString(), Text::style(t.titleSmall), body);
    texts->addWidget(m_title);
    m_line = new TextLabel(QString(), Text::style(t.bodySmall).secondary(), body);
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    m_action = new TextLabel(QString(), Text::style(t.labelLarge).noWrap(), body);
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    QLabel *chevron = Icons::label(Icons::chevronRight, 20, body);
    Text::setRole(chevron, Text::Role::muted);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    auto *card = new AppCard(body, this);
    card->setOnTap([this] { tap(); });
    outer->addWidget(card);
}

void NotComingCard::tap()
{
    // The task can outlive this call, so the screen travels as a guarded pointer. It is a
    // parameter, not a capture: a coroutine keeps its parameters in its frame, while captures
    // would go with the temporary lambda.
    QPointer<TodayScreen> s(&screen());
    startDetached([](QPointer<TodayScreen> screen) -> QCoro::Task<> {
        if (screen)
            co_await AttendanceActions::notComing(*screen);
    }(s),
                  QStringLiteral("Not coming in: "));
}

void NotComingCard::refresh()
{
    const JsonValue *a = screen().attendance();
    // An absence without a reason still counts as not said: status "absent" with reason "" shows
    // the question.
    const bool said = a && DayRecords::is(*a, "status", "absent") && !Json::s(*a, "reason").isEmpty();
    m_icon->setProperty("textColor", said ? QStringLiteral("good") : QStringLiteral("secondary"));
    // Qt does not reapply a style sheet by itself when a property changes.
    repolish(m_icon);
    m_title->setText(said ? QStringLiteral("Your admin knows you are not coming") : QStringLiteral("Not coming in today?"));
    if (said) {
        // At most two lines, cut with an ellipsis.
        const QString reason = Json::s(*a, "reason");
        // A width of 200 gives 200 * 2 - 20 = 380 pixels for the two lines; the 20 leave room for
        // words that wrap early.
        const int width = std::max(120, m_line->width() > 0 ? m_line->width() : 300);
        const QString shown = m_line->fontMetrics().elidedText(reason, Qt::ElideRight, width * 2 - 20);
        m_line->setText(shown);
        // line() reads the uncut reason from the tool tip, so the other branch has to clear it.
        m_line->setToolTip(reason);
    } else {
        m_line->setText(QStringLiteral("Give a reason or ask for leave"));
        m_line->setToolTip(QString());
    }
    m_action->setText(said ? QStringLiteral("Change") : QStringLiteral("Tell admin"));
}

QString NotComingCard::title() const { return m_title->text(); }
QString NotComingCard::line() const { return m_line->toolTip().isEmpty() ? m_line->text() : m_line->toolTip(); }
QString NotComingCard::action() const { return m_action->text(); }
