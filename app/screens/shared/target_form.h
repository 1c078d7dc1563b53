#pragma once
#include "core/json_value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

class AppContext;
class QWidget;

// What the targets screen hands the form: the kind ("work" or "reach"), the target being
// edited (null for a new one) and the lists the form offers.
struct TargetFormInput {
    QString title;
    QString kind;
    JsonValue target;
    QStringList platforms;
    QStringList departments;
    QStringList designations;
    QList<JsonValue> people;
};

// Opens the administrators' target form in a form sheet; true when the target was saved or
// removed.
QCoro::Task<bool> showTargetForm(QWidget *context, AppContext &ctx, TargetFormInput input);
