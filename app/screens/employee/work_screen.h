#pragma once
#include "core/json_value.h"
#include "screens/employee/day_card.h"
#include "widgets/loader.h"
#include "widgets/selectors.h"

#include <QDate>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppContext;
class Page;
class QVBoxLayout;

// The employee's look back over a recent period, from one GET /work/history: for those who
// count content, "Your work" by days, weeks or months with a summary, a chart and the days or
// bucket totals; for report writers, "Your reports" over the last 30 days. Only reads.
class WorkScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkScreen(AppContext &ctx, QWidget *parent = nullptr);

    // "day", "week" or "month".
    QString group() const { return m_group; }
    // The loader of the grouping shown; a change of grouping makes a new one.
    Loader *loader() const { return m_loader; }
    // Null for report writers.
    SegTabs<QString> *tabs() const { return m_tabs; }
    Page *page() const { return m_page; }

    // The first and last day the history asks for with `group` when India's date is `today`.
    static QPair<QDate, QDate> range(const QString &group, const QDate &today);

private:
    void build();
    void selectGroup(const QString &group);
    void placeLoader();

    AppContext &m_ctx;
    QVBoxLayout *m_layout;
    bool m_reportWriter = false;
    QString m_group = QStringLiteral("day");
    Page *m_page = nullptr;
    QVBoxLayout *m_column = nullptr;
    SegTabs<QString> *m_tabs = nullptr;
    QPointer<Loader> m_loader;
};
