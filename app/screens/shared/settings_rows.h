#pragma once
#include "core/json_value.h"
#include "core/theme.h"
#include "widgets/cards.h"
#include "widgets/selectors.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppContext;
class ToggleSwitch;

// The pieces both menus (the employees' and the administrators' More pages) are made of. They
// keep nothing of their own: each reads the shared objects and redraws when they change.

// The signed-in user's card: avatar, name, designation and department, code and e-mail.
class ProfileHeader : public QWidget {
    Q_OBJECT
public:
    explicit ProfileHeader(AppContext &ctx, QWidget *parent = nullptr);

    // "designation · department" of those present and not empty; "" when neither is.
    static QString roleLine(const JsonValue &user);
    // "employee_code · email", each "" when missing.
    static QString idLine(const JsonValue &user);

private:
    void refresh();

    AppContext &m_ctx;
    PersonHeader *m_person;
    TextLabel *m_id;
};

// "Appearance": System, Light or Dark.
class ThemeRow : public QWidget {
    Q_OBJECT
public:
    explicit ThemeRow(AppContext &ctx, QWidget *parent = nullptr);

private:
    SegTabs<ThemeMode> *m_tabs;
};

// The push-notification switch; it follows the user record.
class PushRow : public MenuRow {
    Q_OBJECT
public:
    explicit PushRow(AppContext &ctx, QWidget *parent = nullptr);

    ToggleSwitch *toggle() const { return m_switch; }

private:
    void refresh();
    QCoro::Task<> request(bool on);

    AppContext &m_ctx;
    ToggleSwitch *m_switch;
};

// The "Account" group: password, legal pages, account deletion, sign-out.
class AccountRows : public MenuGroup {
    Q_OBJECT
public:
    explicit AccountRows(AppContext &ctx, QWidget *parent = nullptr);
};

// How the office presence check uses location; `minutes` below 1 reads as 5. Completes when
// the sheet closes.
QCoro::Task<> showLocationPrivacy(QWidget *context, int minutes = 5);
