#pragma once
#include <QWidget>

class AppContext;

// Placeholder page until the real screen replaces it.
class EmployeeShell : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeShell(AppContext &ctx, QWidget *parent = nullptr);
};
