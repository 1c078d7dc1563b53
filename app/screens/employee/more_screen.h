#pragma once
#include <QWidget>

class AppContext;

// The employee's menu: the profile card, the work pages that are not in the bottom bar, this
// computer's start-with-the-system switch, the settings and the account.
class MoreScreen : public QWidget {
    Q_OBJECT
public:
    explicit MoreScreen(AppContext &ctx, QWidget *parent = nullptr);
};
