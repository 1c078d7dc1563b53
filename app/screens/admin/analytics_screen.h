#pragma once
#include "core/json_value.h"

#include <QPointer>
#include <QWidget>
#include <QCoro/QCoroTask>

#include "widgets/selectors.h"

class AppContext;
class Loader;
class Page;
class QVBoxLayout;

// Content figures of the company for a period: tiles, charts and one card per employee, from
// one analytics reply. Only reads.
class AnalyticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsScreen(AppContext &ctx, QWidget *parent = nullptr);

    int days() const { return m_days; }
    SegTabs<int> *tabs() const { return m_tabs; }
    // The loader of the period shown; a change of period makes a new one.
    Loader *loader() const { return m_loader; }
    Page *page() const { return m_page; }

private:
    void selectDays(int days);
    void placeLoader();

    AppContext &m_ctx;
    int m_days = 30;
    Page *m_page;
    QVBoxLayout *m_column;
    SegTabs<int> *m_tabs;
    QPointer<Loader> m_loader;
};
