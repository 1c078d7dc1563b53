#pragma once
#include <QWidget>

class AppContext;

// Placeholder page until the real screen replaces it. `forced`: the account holds a
// temporary password and nothing else opens until it is changed.
class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    ChangePasswordScreen(AppContext &ctx, bool forced, QWidget *parent = nullptr);
    bool forced() const { return m_forced; }

private:
    bool m_forced;
};
