#pragma once
#include "core/json_value.h"
#include "widgets/pills.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class AppContext;
struct AppColors;

// The pill of a person's desktop activity right now (`now`: an activity record or null):
// nothing without a record or during a break.
std::optional<PillSpec> activityNowPill(const JsonValue &now);

// The colour of an activity state ("active", "idle", "break", "none" or anything else) in
// `colors` (the applied theme's by default).
QColor activityColor(const QString &state, const AppColors &colors);
QColor activityColor(const QString &state);

// Everyone's desktop activity on one day.
class ActivityScreen : public QWidget {
    Q_OBJECT
public:
    explicit ActivityScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};

// One person's desktop activity on one day, hour by hour. `date` is "yyyy-MM-dd".
class ActivityDayScreen : public QWidget {
    Q_OBJECT
public:
    ActivityDayScreen(AppContext &ctx, qint64 userId, QString name, QString date, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
    qint64 m_userId;
    QString m_name;
    QString m_date;
};
