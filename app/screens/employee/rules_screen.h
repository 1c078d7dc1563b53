#pragma once
#include "core/json_value.h"

#include <QWidget>

class AppContext;
class Loader;
class Page;

// How the company's rules apply to the employee: hours, lateness, the office rule and, for
// those who count content, the score and the points. The figures come from GET /today and
// GET /performance/me, asked for together; either failing fails the load.
class RulesScreen : public QWidget {
    Q_OBJECT
public:
    explicit RulesScreen(AppContext &ctx, QWidget *parent = nullptr);

    Loader *loader() const { return m_loader; }
    Page *page() const { return m_page; }

    // The page's cards for `data` ([the day, the performance record]); the score and points
    // cards only when `reportWriter` is false.
    static QWidget *body(const JsonValue &data, bool reportWriter);

private:
    Page *m_page;
    Loader *m_loader;
};
