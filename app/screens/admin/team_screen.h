#pragma once
#include "core/json_value.h"
#include "widgets/pills.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppContext;
class FilterBar;
class FloatingButton;
class Loader;
class Page;
class QPushButton;

// Creates an employee account (no record) or edits an employee's profile (with their
// record), placed by its opener in showFormSheet ("Add employee" or "Edit profile"). A
// successful save closes the sheet with the reply's data object.
class EmployeeForm : public QWidget {
    Q_OBJECT
public:
    EmployeeForm(AppContext &ctx, std::optional<JsonValue> employee = std::nullopt, QWidget *parent = nullptr);

    const std::optional<JsonValue> &employee() const { return m_employee; }

private:
    AppContext &m_ctx;
    std::optional<JsonValue> m_employee;
};

// The sign-in details dialog, shown once after an account is created or a password reset:
// the e-mail address and the temporary password, with "Copy" and "Done". Completes when it
// closes. Nothing keeps the password.
QCoro::Task<> showCredentials(QWidget *context, AppContext &ctx, QString email, QString name, QString password);

// Everyone on the team as cards, narrowed by a search and a department chip on the loaded
// list (no request); a card opens the person's detail page. The page stays alive offstage in
// the shell, so the search and the chosen department stay too.
class TeamScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeamScreen(AppContext &ctx, QWidget *parent = nullptr);

    // Adding an employee: completes with the form's result (null: nothing was added). Until
    // the employee form exists it says the page is not available and adds nothing.
    using AddEmployee = std::function<QCoro::Task<JsonValue>(QWidget *context, AppContext &ctx)>;
    void setAddEmployee(AddEmployee add) { m_addEmployee = std::move(add); }
    // The CSV export of every employee; until the export exists it says it is not available.
    using DownloadCsv = std::function<void(QWidget *context, AppContext &ctx)>;
    void setDownloadCsv(DownloadCsv download) { m_downloadCsv = std::move(download); }

    Page *page() const { return m_page; }
    Loader *loader() const { return m_loader; }
    FilterBar *filters() const { return m_filters; }
    FloatingButton *addButton() const { return m_add; }
    QPushButton *downloadButton() const { return m_download; }
    // The chosen department; none for all.
    std::optional<QString> department() const { return m_department; }

    // Whether `person` passes: the department exactly when one is chosen, and the lower-cased
    // query (when not empty) within name, e-mail, code, department and designation joined
    // by single blanks, lower-cased.
    static bool passes(const JsonValue &person, const QString &query, const std::optional<QString> &department);
    // The pill at a card's end: "Inactive", "Admin", today's status, or none.
    static std::optional<PillSpec> pillFor(const JsonValue &person);
    // The line under the name: designation, department and code, the empty ones left out.
    static QString detailLine(const JsonValue &person);

    // The add button's action: the form, then a reload once something was added.
    QCoro::Task<> add();
    // Opens the person's detail page and loads the list again when it closes.
    QCoro::Task<> openDetail(qint64 userId);

private:
    QWidget *build(const JsonValue &reply);
    void take(const JsonValue &reply);
    void fill();
    void chooseDepartment(std::optional<QString> department);
    QWidget *card(const JsonValue &person);

    AppContext &m_ctx;
    Page *m_page;
    FilterBar *m_filters;
    Loader *m_loader;
    FloatingButton *m_add;
    QPushButton *m_download;
    QPointer<QWidget> m_list;
    QString m_query;
    std::optional<QString> m_department;
    AddEmployee m_addEmployee;
    DownloadCsv m_downloadCsv;
};
