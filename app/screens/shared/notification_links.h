#pragma once
#include "core/app_context.h"
#include "core/json_value.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The screens notifications lead to, kept on the context by link kind (the notification's
// `type`). Each screen registers its own kinds when it exists; the employees' "target" is
// registered here, the first time the table is reached, unless someone registered it first.
//   NotificationLinks(ctx).registerKind(QStringLiteral("daily_review"),
//       [](AppContext &c, const NotificationLink &l) { return new DailyReviewScreen(c, l.date); });
class NotificationLinks {
public:
    using Factory = std::function<QWidget *(AppContext &, const NotificationLink &)>;

    explicit NotificationLinks(AppContext &ctx);

    // Replaces what the kind opened before.
    void registerKind(const QString &type, Factory factory);
    bool has(const QString &type) const;
    // The kind's screen, or null when nothing is registered for it.
    QWidget *open(const QString &type, const NotificationLink &link) const;

    // NotificationKinds' (core) lists and rules, as the screens reach them.
    static const QStringList &adminKinds();
    static const QStringList &employeeKinds();
    static QString requestTab(const QString &type);

private:
    AppContext &m_ctx;
};

// The screen a notification's link data leads to (NotificationKinds::linkFor, today in
// India), or null: then the notification itself is shown.
QWidget *notificationScreen(AppContext &ctx, const JsonValue &data, bool isAdmin);

// NotificationKinds::linkData.
JsonValue notificationLinkData(const JsonValue &notification);

// The icon of a notification type, a code point of the app's icon font (Material Icons) chosen
// by meaning; types of one event family share one, any other type has the bell.
char32_t notificationIcon(const QString &type);
