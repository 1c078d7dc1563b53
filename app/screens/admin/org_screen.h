#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class AppContext;
class FloatingButton;
class Loader;
class Page;
class PageList;
class SegTabsBase;

// The company's departments and designations: added, renamed (carried to everyone who has
// the entry) and removed while nobody has them.
class OrgScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrgScreen(AppContext &ctx, QWidget *parent = nullptr);

    Page *page() const { return m_page; }
    Loader *loader() const { return m_loader; }
    // "department" or "designation": the list shown, also the path segment of the writes.
    QString tab() const { return m_tab; }
    void selectTab(const QString &tab);

    // What a row of `kind` does; each completes when it has ended (and reloaded).
    QCoro::Task<> add();
    QCoro::Task<> rename(QString kind, JsonValue entry);
    QCoro::Task<> remove(QString kind, JsonValue entry);

private:
    QWidget *build(const JsonValue &data);
    void fill(PageList *list, const JsonValue &data);
    QWidget *rowFor(const QString &kind, const JsonValue &entry);
    void openMenu(QWidget *anchor, const QString &kind, const JsonValue &entry);
    void placeButton();
    QCoro::Task<std::optional<QString>> askName(QString kind, std::optional<QString> current);
    QCoro::Task<> reloadAfterWrite();

    AppContext &m_ctx;
    QString m_tab = QStringLiteral("department");
    Page *m_page = nullptr;
    Loader *m_loader = nullptr;
    SegTabsBase *m_tabs = nullptr;
    QPointer<FloatingButton> m_add;
};
