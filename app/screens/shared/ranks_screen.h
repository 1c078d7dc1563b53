#pragma once
#include "core/json_value.h"
#include "widgets/loader.h"
#include "widgets/selectors.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class AppContext;
class ChoiceField;
class Page;
class QVBoxLayout;

// The team's performance ranking for a period; employees also see their own score card.
// With `onOpenProfile` (administrators) a row's detail offers to open that person's profile.
class RanksScreen : public QWidget {
    Q_OBJECT
public:
    using ProfileOpener = std::function<void(qint64 userId)>;
    explicit RanksScreen(AppContext &ctx, ProfileOpener onOpenProfile = {}, QWidget *parent = nullptr);
    // What "Open profile" calls; empty on the employees' page.
    const ProfileOpener &profileOpener() const { return m_onOpenProfile; }

    // "week", "month", "quarter" or "year".
    QString period() const { return m_period; }
    // None: all departments.
    std::optional<QString> department() const { return m_department; }
    QStringList departments() const { return m_departments; }

    Page *page() const { return m_page; }
    SegTabs<QString> *tabs() const { return m_tabs; }
    // Shown only to administrators once there are department names.
    ChoiceField *departmentField() const { return m_departmentField; }
    // The loader of the period and department chosen; a change of either makes a new one.
    Loader *loader() const { return m_loader; }

    // The score breakdown of one row in a sheet.
    QCoro::Task<> showDetail(JsonValue row, JsonValue weights);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectPeriod(const QString &period);
    void selectDepartment(const QString &key);
    void placeLoader();
    QWidget *build(const JsonValue &data);
    QWidget *boardPart(const JsonValue &board, const JsonValue &weights);
    QCoro::Task<> loadDepartments();

    AppContext &m_ctx;
    ProfileOpener m_onOpenProfile;
    bool m_admin = false;
    QString m_period = QStringLiteral("month");
    std::optional<QString> m_department;
    QStringList m_departments;
    bool m_askedDepartments = false;

    Page *m_page = nullptr;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_controls = nullptr;
    SegTabs<QString> *m_tabs = nullptr;
    ChoiceField *m_departmentField = nullptr;
    QPointer<Loader> m_loader;
};
