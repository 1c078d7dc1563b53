#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppContext;
class MenuRow;
class Page;

// The administrators' menu: the profile card, every admin page the bottom bar lacks (grouped
// for the menu, not as the sidebar's sections), the settings and the account.
class AdminMoreScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminMoreScreen(AppContext &ctx, QWidget *parent = nullptr);

    Page *page() const { return m_page; }
    // The row that opens entry `id` of the shell; null for pages the menu does not list.
    MenuRow *row(const QString &id) const;

private:
    AppContext &m_ctx;
    Page *m_page;
};
