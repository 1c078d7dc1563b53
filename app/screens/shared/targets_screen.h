#pragma once
#include "core/json_value.h"
#include "screens/shared/target_form.h"
#include "widgets/floating_button.h"
#include "widgets/selectors.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class AppContext;
class Loader;
class Page;

// The company's work and reach targets; administrators also set, change and remove them.
// `highlightId` marks that target and moves to its tab once.
class TargetsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TargetsScreen(AppContext &ctx, std::optional<qint64> highlightId = std::nullopt, QWidget *parent = nullptr);

    // What opens the form once its lists are loaded (showTargetForm unless replaced).
    using FormOpener = std::function<QCoro::Task<bool>(QWidget *context, AppContext &ctx, TargetFormInput input)>;
    void setFormOpener(FormOpener opener) { m_openForm = std::move(opener); }

    // "work" or "reach".
    QString kind() const { return m_kind; }
    QStringList platforms() const { return m_platforms; }
    Loader *loader() const { return m_loader; }
    SegTabs<QString> *tabs() const { return m_tabs; }
    Page *page() const { return m_page; }
    // Null for those who are not administrators.
    FloatingButton *addButton() const { return m_add; }

    // Loads the lists the form offers and opens it for `target` (null: a new one); reloads
    // the list when the form saved or removed something.
    QCoro::Task<> edit(QStringList platforms, JsonValue target);

signals:
    void kindChanged(const QString &kind);

private:
    QWidget *build(const JsonValue &reply);
    void take(const JsonValue &reply);
    void fill();
    void selectKind(const QString &kind);
    void placeButton();

    AppContext &m_ctx;
    std::optional<qint64> m_highlightId;
    QString m_kind = QStringLiteral("work");
    bool m_jumped = false;
    QStringList m_platforms;
    FormOpener m_openForm;
    Page *m_page = nullptr;
    SegTabs<QString> *m_tabs = nullptr;
    Loader *m_loader = nullptr;
    QPointer<QWidget> m_groups;
    QPointer<FloatingButton> m_add;
};
