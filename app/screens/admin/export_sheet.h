#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <utility>

class AppContext;
class QDate;
class QUrl;
class QWidget;

// The CSV export: asks for a period, has the web service write the file of one employee
// (with `userId`) or of everybody, and opens its link in the browser. Completes when the
// export has ended.
QCoro::Task<> downloadEmployeesCsv(QWidget *context, AppContext &ctx, std::optional<qint64> userId = std::nullopt,
                                   QString name = {});

// The `from` and `to` ("yyyy-MM-dd"; `from` empty for all time) of a period key of the sheet
// ("month", "last_month", "30", "all") on `today`; none for another key.
std::optional<std::pair<QString, QString>> exportRange(const QString &key, const QDate &today);

// Whether an export link may go to the browser: https, or http to this computer only.
bool isExportLink(const QUrl &link);
