#pragma once
#include "core/json_value.h"
#include "widgets/pills.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppContext;
class BusyButton;
class ChoiceField;
class FilterBar;
class FormField;
class PickerField;
class FloatingButton;
class LazyCardGrid;
class Loader;
class Page;
class QPushButton;

// Creates an employee account (no record) or edits an employee's profile (with their
// record), placed by its opener in showFormSheet ("Add employee" or "Edit profile"). A
// successful save closes the sheet with the reply's data object. The department and
// designation names come from the shared org lists when the form first shows.
class EmployeeForm : public QWidget {
    Q_OBJECT
public:
    EmployeeForm(AppContext &ctx, std::optional<JsonValue> employee = std::nullopt, QWidget *parent = nullptr);

    const std::optional<JsonValue> &employee() const { return m_employee; }
    bool isEditing() const { return m_employee.has_value(); }


    // Every field's check (each shows its message); true when all pass.
    bool validate();
    // What the save sends, from the form as it stands: every value a text; no `joined_on`
    // while no joining date is set, `employee_code` only when editing.
    JsonValue body() const;
    QCoro::Task<> submit();
    // The org lists into both pickers; a failure shows in both with "Try again".
    QCoro::Task<> loadLists();

    void setJoined(QDate day);
    std::optional<QDate> joined() const { return m_joined; }
    std::optional<QString> department() const { return m_department; }
    std::optional<QString> designation() const { return m_designation; }
    QString role() const { return m_role; }
    QString workMode() const { return m_workMode; }
    std::optional<QString> listsError() const { return m_listsError; }

    FormField *nameField() const { return m_name; }
    FormField *emailField() const { return m_email; }
    FormField *phoneField() const { return m_phone; }
    FormField *codeField() const { return m_code; }
    FormField *idleField() const { return m_idle; }
    ChoiceField *departmentField() const { return m_departmentField; }
    ChoiceField *designationField() const { return m_designationField; }
    PickerField *joinedField() const { return m_joinedField; }
    ChoiceField *accessField() const { return m_accessField; }
    ChoiceField *workField() const { return m_workField; }
    QList<QPushButton *> retryButtons() const { return m_retry; }
    BusyButton *saveButton() const { return m_save; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showLists();
    ChoiceField *picker(const QString &label, const QString &name, std::optional<QString> *held);

    AppContext &m_ctx;
    std::optional<JsonValue> m_employee;
    std::optional<QString> m_department;
    std::optional<QString> m_designation;
    QString m_role;
    QString m_workMode;
    std::optional<QDate> m_joined;
    std::optional<QStringList> m_departments;
    std::optional<QStringList> m_designations;
    std::optional<QString> m_listsError;
    bool m_listsAsked = false;

    FormField *m_name = nullptr;
    FormField *m_email = nullptr;
    FormField *m_phone = nullptr;
    FormField *m_code = nullptr;
    FormField *m_idle = nullptr;
    ChoiceField *m_departmentField = nullptr;
    ChoiceField *m_designationField = nullptr;
    PickerField *m_joinedField = nullptr;
    ChoiceField *m_accessField = nullptr;
    ChoiceField *m_workField = nullptr;
    QList<QPushButton *> m_retry;
    BusyButton *m_save = nullptr;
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

    // The default of setAddEmployee.
    static QCoro::Task<JsonValue> openEmployeeForm(QWidget *context, AppContext &ctx);
    // Adding an employee: completes with the form's result (null: nothing was added); the
    // employee form in a form sheet unless replaced.
    using AddEmployee = std::function<QCoro::Task<JsonValue>(QWidget *context, AppContext &ctx)>;
    void setAddEmployee(AddEmployee add) { m_addEmployee = std::move(add); }
    // The CSV export of every employee (downloadEmployeesCsv unless replaced).
    using DownloadCsv = std::function<void(QWidget *context, AppContext &ctx)>;
    void setDownloadCsv(DownloadCsv download) { m_downloadCsv = std::move(download); }

    Page *page() const { return m_page; }
    Loader *loader() const { return m_loader; }
    FilterBar *filters() const { return m_filters; }
    FloatingButton *addButton() const { return m_add; }
    QPushButton *downloadButton() const { return m_download; }
    // The chosen department; none for all.
    std::optional<QString> department() const { return m_department; }

    // The pill at a card's end: "Inactive", "Admin", today's status, or none.
    static std::optional<PillSpec> pillFor(const JsonValue &person);

    // The add button's action: the form, then, once something was added, a reload and the
    // new sign-in details.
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
    QWidget *m_head = nullptr;          // the chips or the empty state, remade by each filter
    LazyCardGrid *m_grid = nullptr;
    QString m_query;
    std::optional<QString> m_department;
    AddEmployee m_addEmployee;
    DownloadCsv m_downloadCsv;
};
