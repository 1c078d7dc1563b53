#pragma once
#include <QWidget>

class AppContext;

// How the company's rules apply to the employee: hours, lateness, the office rule and, for
// those who count content, the score and the points.
class RulesScreen : public QWidget {
    Q_OBJECT
public:
    explicit RulesScreen(AppContext &ctx, QWidget *parent = nullptr);
};
