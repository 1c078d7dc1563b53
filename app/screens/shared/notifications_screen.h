#pragma once
#include "core/api_types.h"
#include "core/json_value.h"
#include "widgets/page_header.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class AppContext;
class PagedList;
class QPushButton;
struct PageRequest;

// The signed-in user's notifications, newest first, page by page. Opening one marks it read
// and shows the screen it leads to (notificationScreen), else the whole notification in a
// sheet. Keeps the inbox's unread count as the service last gave it.
class NotificationsScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kPerPage = 30;

    explicit NotificationsScreen(AppContext &ctx, QWidget *parent = nullptr);

    // The page a bell opens (BellButton::PageFactory).
    static QWidget *make(AppContext &ctx);
    // What an opened push notification shows: the screen its link data leads to, else this
    // list.
    static QWidget *pageFor(AppContext &ctx, const JsonValue &data);

    PagedList *list() const { return m_list; }
    // "Mark all read": shown only while a notification shown is unread.
    QPushButton *markAllButton() const { return m_markAll; }

    // What a tap on row `row` does: marks it read, then opens its screen or its sheet.
    void openRow(int row);
    QCoro::Task<> readAll();

    // Read only when the value is the JSON true.
    static bool isRead(const JsonValue &notification);
    // The notification in full, in a sheet over `context`.
    static QCoro::Task<> showDetails(QWidget *context, JsonValue notification);

private:
    static QCoro::Task<ReplyPage> loadPage(QPointer<NotificationsScreen> screen, PageRequest request);
    static QCoro::Task<> markRead(QPointer<NotificationsScreen> screen, JsonValue id);
    void updateMarkAll();

    AppContext &m_ctx;
    PagedList *m_list;
    QPushButton *m_markAll;
};
