#pragma once
#include "core/json_value.h"

#include <QPointer>
#include <QWidget>
#include <QCoro/QCoroTask>

class AppContext;
class Loader;
class Page;
class QVBoxLayout;

// The administrators' first page: who is in, what waits for a decision, the period's figures.
// Its data is the overview's three replies in one map (AdminReviewService::overview).
class OverviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit OverviewScreen(AppContext &ctx, QWidget *parent = nullptr);

    // The pages the overview leads to.
    enum class Link { dailyReview, requests, reviewLog };
    // The page pushed for `link`; the requests review is still the kit's page that says it
    // is not there yet.
    static QWidget *linkedPage(AppContext &ctx, Link link);

    int days() const { return m_days; }
    // The loader of the period shown; a change of period makes a new one.
    Loader *loader() const { return m_loader; }
    Page *page() const { return m_page; }

private:
    void updateHeader();
    void selectDays(int days);
    void placeLoader();
    QWidget *build(const JsonValue &data);
    QCoro::Task<> open(Link link, bool reloadAfter);

    AppContext &m_ctx;
    int m_days = 30;
    Page *m_page;
    QVBoxLayout *m_column;
    QPointer<Loader> m_loader;
};
