#pragma once
#include <QWidget>

class AppContext;

// Placeholder page until the real screen replaces it.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(AppContext &ctx, QWidget *parent = nullptr);
};
