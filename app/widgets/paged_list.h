#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <QPersistentModelIndex>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EmptyState;
class ErrorRetry;
class QListView;
class RowPainter;
class QStackedLayout;

// Rows of a paged list: one JSON record each. DisplayRole and AccessibleTextRole are the text
// function's (empty without one); RowRole gives the row's index, to read row(i).
class JsonRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int RowRole = Qt::UserRole + 1;
    using TextOf = std::function<QString(const JsonValue &)>;

    explicit JsonRowsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const JsonValue &row(int i) const { return m_rows.at(std::size_t(i)); }
    const std::vector<JsonValue> &rows() const { return m_rows; }
    void setText(TextOf text) { m_text = std::move(text); }
    void append(std::vector<JsonValue> rows);
    // Replaces row i's record (a mark made in place); the row is measured and painted again.
    void setRow(int i, JsonValue row);
    void clear();

private:
    std::vector<JsonValue> m_rows;
    TextOf m_text;
};

// What the list asks its loader for: the page after those held.
struct PageRequest {
    int generation = 0; // the list's load generation the request belongs to
    int page = 1;       // 1-based
    int perPage = 30;
    qsizetype offset = 0; // rows held
    JsonValue last;       // the last row held (null on the first page), for `before` cursors
};

// A list that loads page by page. reload() starts a new load generation: the rows go and the
// first page is asked for; a reply of an older generation is dropped. The next page is asked
// for when the view comes within 300 px of its end and no load runs, and checked again after
// each page, so a list shorter than the view keeps paging while more exist. A first page
// failing shows the failure view (its "Try again" reloads); a later page failing leaves the
// rows as they are, with no message, and the next scroll tries again. No rows at all shows the
// empty state.
//   PageLoad load = [api](PageRequest r) { return loadNotifications(api, r); }; // a coroutine function
//   auto *list = new PagedList(load, 30, this);
//   list->model()->setText([](const JsonValue &n) { return Json::s(n, "title"); });
//   list->setEmpty(Icons::notifications, QStringLiteral("Nothing yet"));
//   list->setKey([](const JsonValue &n) { return Json::s(n, "id"); });
//   list->setRowPainter(std::make_unique<NotificationPainter>(), [this](int row) { openRow(row); });
class PagedList : public QWidget {
    Q_OBJECT
public:
    using PageLoad = std::function<QCoro::Task<ReplyPage>(PageRequest)>;
    using KeyOf = std::function<QString(const JsonValue &)>;
    using OpenRow = std::function<void(int row)>;
    enum class State { loading, rows, empty, error };

    static constexpr int kNearEnd = 300;

    PagedList(PageLoad load, int perPage = 30, QWidget *parent = nullptr);

    JsonRowsModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    EmptyState *emptyState() const { return m_empty; }
    ErrorRetry *errorView() const { return m_failure; }
    // Rows whose key is already held are dropped (an offset list shifting under new rows).
    void setKey(KeyOf key) { m_key = std::move(key); }
    void setEmpty(char32_t icon, const QString &title, const QString &message = QString());
    // Rows painted by `painter`, as wide as the view, instead of the model's text. A left click on
    // a row, or Enter, Return or Space on the current one, runs `open` with its index.
    void setRowPainter(std::unique_ptr<RowPainter> painter, OpenRow open = {});
    // Taken by the next reload.
    void setLoad(PageLoad load) { m_load = std::move(load); }

    State state() const { return m_state; }
    int generation() const { return m_generation; }
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    int pagesLoaded() const { return m_page; }

    // A new generation from the first page; completes when that page has been handled.
    QCoro::Task<> reload();
    // The same, but the rows shown stay until the first page answers and are then replaced by
    // it; a failure leaves them and their paging as they were. Without rows it is reload().
    QCoro::Task<> refresh();
    // Asks for the next page when the view is near its end and nothing is loading.
    void checkNearEnd();
    // The rows held changed in a way a page still on its way would not know of (all marked
    // read): that page is dropped and asked for again from the rows held.
    void restartPaging();

signals:
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> loadPage(int generation, bool replace = false);
    void setState(State state);
    void openRow(const QModelIndex &index);
    void queueLayout();

    PageLoad m_load;
    int m_perPage;
    JsonRowsModel *m_model;
    QListView *m_view;
    EmptyState *m_empty;
    ErrorRetry *m_failure;
    QWidget *m_spinner;
    QStackedLayout *m_stack;
    KeyOf m_key;
    OpenRow m_open;
    bool m_painted = false;
    bool m_layoutQueued = false;
    QPersistentModelIndex m_pressed;
    State m_state = State::loading;
    int m_generation = 0;
    int m_page = 0;
    bool m_loading = false;
    bool m_hasMore = true;
    bool m_pageFailed = false;
};
