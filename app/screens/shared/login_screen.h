#pragma once
#include <QWidget>

class AppContext;

// Placeholder page until the real screen replaces it.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(AppContext &ctx, QWidget *parent = nullptr);
};
