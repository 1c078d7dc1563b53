#pragma once
#include "core/json_value.h"
#include "widgets/popup_menu.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppContext;
class Loader;
class Page;
class QPushButton;

// One employee's profile, days and performance, opened with the employee's user id.
class EmployeeDetailScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeDetailScreen(AppContext &ctx, qint64 userId, QWidget *parent = nullptr);

    qint64 userId() const { return m_userId; }

    // The e-mail ending the web service gives a deleted account. The preference of this key
    // overrides it; it must match the service's.
    static constexpr const char *kDeletedSuffixKey = "deleted_account_suffix";
    static constexpr const char *kDeletedSuffix = "@deleted.invalid";
    static QString deletedSuffix(const AppContext &ctx);

    // The menu for `user`: edit and download always; reset unless the account is deleted;
    // activate or deactivate and delete unless it is also the viewer's own.
    static QList<MenuEntry> menuFor(const JsonValue &user, qint64 ownId, const QString &deletedSuffix);

    Page *page() const { return m_page; }
    Loader *loader() const { return m_loader; }
    QPushButton *menuButton() const { return m_menu; }
    // The period of the data shown.
    int days() const { return m_days; }
    const std::optional<JsonValue> &user() const { return m_user; }

    // The menu's actions on the record as loaded; each completes when it has ended.
    QCoro::Task<> act(QString key);
    QCoro::Task<> edit();
    QCoro::Task<> download();
    QCoro::Task<> reset();
    QCoro::Task<> toggle();
    QCoro::Task<> deleteAccount();

private:
    QCoro::Task<> changePeriod(int days);
    QWidget *build(const JsonValue &data);
    QWidget *deletionCard(const JsonValue &request);
    QWidget *headerCard(const JsonValue &data);
    QWidget *recentDays(const JsonValue &recent);
    QCoro::Task<> editDayOf(JsonValue day);
    void openMenu();
    void reload();
    bool isOwn(const JsonValue &user) const;
    bool isDeleted(const JsonValue &user) const;
    // The record's id when it can name the account in a request.
    std::optional<JsonValue> accountId() const;

    AppContext &m_ctx;
    qint64 m_userId;
    int m_days = 30;  // of the data shown
    int m_asked = 30; // of the newest load
    std::optional<JsonValue> m_user;
    Page *m_page;
    Loader *m_loader;
    QPushButton *m_menu;
};
