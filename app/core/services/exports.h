#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <utility>

class Api;
class QDate;
class QUrl;

// The CSV exports the web service writes: of one employee or of everybody, over a period.
// A value over the app's `Api`, which must outlive it.
class ExportsService {
public:
    explicit ExportsService(Api &api) : m_api(&api) {}

    // Has the file written (`userId`: that employee's, else everybody's) for `from`..`to`
    // ("yyyy-MM-dd"; `from` empty for all time) and gives its link as the reply names it;
    // none when the reply names no link.
    QCoro::Task<std::optional<QString>> create(std::optional<qint64> userId, QString from, QString to) const;

    // The `from` and `to` of a period key ("month", "last_month", "30", "all") on `today`;
    // none for another key.
    static std::optional<std::pair<QString, QString>> range(const QString &key, const QDate &today);
    // Whether a link may go to the browser: https, or http to this computer only.
    static bool isOpenable(const QUrl &link);

private:
    Api *m_api;
};
