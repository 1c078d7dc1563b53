#pragma once
#include "core/json_value.h"
#include "widgets/selectors.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>

class AppContext;
class FloatingButton;
class Loader;
class Page;
class PageList;
class QVBoxLayout;
struct RequestPage;

// The employee's leave requests and time corrections, with a form for each. `date`
// ("yyyy-MM-dd") opens the corrections tab and the correction form for that day; otherwise
// `leave` opens the leave form at once. Requests are decided elsewhere; a decision comes back
// as a row's status and note, and only a pending leave request can be taken back here.
class RequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit RequestsScreen(AppContext &ctx, const QString &date = QString(), bool leave = false,
                            QWidget *parent = nullptr);

    // The screen on a tab ("leave" or "correction"), with no form open: where a notification
    // about a request leads.
    static RequestsScreen *onTab(AppContext &ctx, const QString &tab);

    // The date and leave flag the screen was opened with.
    QString date() const { return m_date; }
    bool leave() const { return m_leave; }

    // "leave" or "correction".
    QString tab() const { return m_tab; }
    void selectTab(const QString &tab);
    SegTabs<QString> *tabs() const { return m_tabs; }
    Loader *loader() const { return m_loader; }
    FloatingButton *addButton() const { return m_add; }
    Page *page() const { return m_page; }

    // The forms; each reloads the list when its request went out, also when the form was
    // closed while it was being sent, whose refusal then still shows on the page. No date: today.
    QCoro::Task<> newLeave();
    QCoro::Task<> newCorrection(QString date = QString());

    // RequestTexts::dayCount, for the administrators' requests page.
    static QString dayCount(qint64 days);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildList(const JsonValue &data);
    void fillList(PageList *list, const JsonValue &data);
    QWidget *leaveCard(const JsonValue &row);
    QWidget *correctionCard(const JsonValue &row);
    QCoro::Task<> cancelLeave(QPointer<QWidget> row, JsonValue id);
    QCoro::Task<> reloadList();
    RequestPage requestPage();
    // Sets the tab and the load for it without loading; false when it is the tab shown or no tab.
    bool applyTab(const QString &tab);

    AppContext &m_ctx;
    const QString m_date;
    const bool m_leave;
    QString m_tab = QStringLiteral("leave");
    bool m_opened = false;
    Page *m_page = nullptr;
    SegTabs<QString> *m_tabs = nullptr;
    QPointer<Loader> m_loader;
    FloatingButton *m_add = nullptr;
};
