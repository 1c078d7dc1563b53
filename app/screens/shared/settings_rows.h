#pragma once
#include "widgets/cards.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppContext;

// The pieces both menus (the employees' and the administrators' More pages) are made of.

// The signed-in user's card: avatar, name, designation and department, code and e-mail.
class ProfileHeader : public QWidget {
    Q_OBJECT
public:
    explicit ProfileHeader(AppContext &ctx, QWidget *parent = nullptr);
};

// "Appearance": System, Light or Dark.
class ThemeRow : public QWidget {
    Q_OBJECT
public:
    explicit ThemeRow(AppContext &ctx, QWidget *parent = nullptr);
};

// The push-notification switch; it follows the user record.
class PushRow : public MenuRow {
    Q_OBJECT
public:
    explicit PushRow(AppContext &ctx, QWidget *parent = nullptr);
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
