#pragma once
#include <QWidget>

class AppContext;

// Placeholder page until the real screen replaces it.
class AdminShell : public QWidget {
    Q_OBJECT
public:
    explicit AdminShell(AppContext &ctx, QWidget *parent = nullptr);
};
