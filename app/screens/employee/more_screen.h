#pragma once
#include "core/json_value.h"
#include "widgets/cards.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class AppContext;
class Page;
class ToggleSwitch;

// The employee's menu: the profile card, the work pages that are not in the bottom bar, this
// computer's start-with-the-system switch, the settings and the account.
class MoreScreen : public QWidget {
    Q_OBJECT
public:
    explicit MoreScreen(AppContext &ctx, QWidget *parent = nullptr);

    Page *page() const { return m_page; }
    MenuRow *notificationsRow() const { return m_notifications; }
    MenuRow *rulesRow() const { return m_rules; }

private:
    AppContext &m_ctx;
    Page *m_page;
    MenuRow *m_notifications = nullptr;
    MenuRow *m_rules = nullptr;
};

// Whether the app starts when the user signs in to this computer. The switch stays disabled
// until the first answer; a change moves it at once. Changes reach the system one at a time in
// the order they were made (the desktop shell queues them); when the last one still on its way
// ends, the switch shows what the system holds, with the refusal's text when that last one
// was refused.
class StartWithWindowsRow : public MenuRow {
    Q_OBJECT
public:
    explicit StartWithWindowsRow(AppContext &ctx, QWidget *parent = nullptr);

    ToggleSwitch *toggle() const { return m_switch; }
    // Nothing until the first answer.
    std::optional<bool> isOn() const { return m_on; }

private:
    QCoro::Task<> query();
    QCoro::Task<> set(bool on);
    void show(std::optional<bool> on);

    AppContext &m_ctx;
    ToggleSwitch *m_switch;
    std::optional<bool> m_on;
    // What the system holds after the changes that have ended, and how many are on their way.
    bool m_held = false;
    int m_changing = 0;
};
