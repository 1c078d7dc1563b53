#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class AppContext;

// Corrects one attendance day (a DayRecord holding `user_id` and `work_date`) in a form
// sheet: completes true once the day was saved, false when the sheet closed without saving.
// Callers reload what they show on true.
QCoro::Task<bool> editDay(QWidget *context, AppContext &ctx, JsonValue day);

// Everyone's attendance days over a recent period, narrowed by a status filter and paged in.
class AttendanceLogScreen : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceLogScreen(AppContext &ctx, QString filter = {}, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
    QString m_filter;
};
