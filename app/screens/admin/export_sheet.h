#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class AppContext;
class QWidget;

// The CSV export: asks for a period, has the web service write the file of one employee
// (with `userId`) or of everybody, and opens its link in the browser. Completes when the
// export has ended.
QCoro::Task<> downloadEmployeesCsv(QWidget *context, AppContext &ctx, std::optional<qint64> userId = std::nullopt,
                                   QString name = {});

