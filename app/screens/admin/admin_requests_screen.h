#pragma once
#include "core/json_value.h"
#include "core/services/admin_requests.h"
#include "widgets/selectors.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>

class AppContext;
class Loader;
class QVBoxLayout;

// Leave and correction requests decided, and account deletions carried out. Each tab has a
// loader of its own, made when the tab is shown, so a late reply of a tab left has nowhere
// to land; every decision or deletion that was sent is followed by a reload, whatever its
// outcome.
class AdminRequestsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminRequestsScreen(AppContext &ctx, QWidget *parent = nullptr);

    // "leaves", "corrections" or "deletions".
    QString tab() const { return m_tab; }
    void selectTab(const QString &tab);
    SegTabs<QString> *tabs() const { return m_tabs; }
    Loader *loader() const { return m_loader; }

    // A leave's line: "Mon, 5 Jan · 1 day · casual", "5 Jan to 6 Jan · 2 days · sick".
    static QString leaveLine(const JsonValue &leave);

private:
    void placeLoader();
    QWidget *build(const JsonValue &data, Loader *loader);
    QWidget *header(const JsonValue &request);
    QWidget *leaveCard(const JsonValue &leave, Loader *loader);
    QWidget *correctionCard(const JsonValue &correction, Loader *loader);
    QWidget *deletionCard(const JsonValue &request, Loader *loader);
    QWidget *actions(const JsonValue &request, AdminRequestsService::Kind kind, Loader *loader);
    void addNote(QVBoxLayout *layout, const JsonValue &request, QWidget *parent);
    QCoro::Task<> decide(AdminRequestsService::Kind kind, JsonValue id, bool approve, QPointer<Loader> loader);
    QCoro::Task<> deleteAccount(qint64 userId, QString name, QPointer<Loader> loader);

    AppContext &m_ctx;
    QString m_tab = QStringLiteral("leaves");
    SegTabs<QString> *m_tabs = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<Loader> m_loader;
};
