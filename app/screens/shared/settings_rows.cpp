#include "screens/shared/settings_rows.h"

#include "widgets/icons.h"

ProfileHeader::ProfileHeader(AppContext &, QWidget *parent) : QWidget(parent) {}

ThemeRow::ThemeRow(AppContext &, QWidget *parent) : QWidget(parent) {}

PushRow::PushRow(AppContext &, QWidget *parent) : MenuRow(Icons::notifications, QStringLiteral("Push notifications"), parent) {}

AccountRows::AccountRows(AppContext &, QWidget *parent) : MenuGroup(QStringLiteral("Account"), {}, parent) {}

QCoro::Task<> showLocationPrivacy(QWidget *, int) { co_return; }
