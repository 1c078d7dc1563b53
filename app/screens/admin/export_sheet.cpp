#include "screens/admin/export_sheet.h"

#include "core/api.h"
#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/tasks.h"
#include "widgets/action.h"
#include "widgets/cards.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QDate>
#include <QDateTime>
#include <QHostAddress>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QWidget *sheetContent(bool onePerson, const QString &name)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("qv_export_sheet"));
    auto *column = new QVBoxLayout(content);
    // The panel leaves the insets to its content.
    column->setContentsMargins(24, 0, 24, 16);
    column->setSpacing(8);
    column->addWidget(Text::label(onePerson ? QStringLiteral("Download ") + name : QStringLiteral("Download all employees"),
                                  Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_export_title")), content));
    column->addWidget(Text::label(onePerson ? QStringLiteral("Profile, totals, every day (times, Office or home, content, reports), leave and corrections.")
                                            : QStringLiteral("One row per person: profile, days worked, full, half and short days, absences, "
                                                             "leave, office and home days, hours, extra time, content, reports, score and rank."),
                                  Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_export_line")), content));
    column->addSpacing(4);
    const QList<std::pair<QString, QString>> rows{{QStringLiteral("month"), QStringLiteral("This month")},
                                                  {QStringLiteral("last_month"), QStringLiteral("Last month")},
                                                  {QStringLiteral("30"), QStringLiteral("Last 30 days")},
                                                  {QStringLiteral("all"), QStringLiteral("All time")}};
    for (const auto &[key, label] : rows) {
        auto *row = new MenuRow(Icons::download, label, content);
        row->setObjectName(QStringLiteral("qv_export_") + key);
        const QString chosen = key;
        row->setTap([row, chosen] {
            if (Navigator *navigator = Navigator::of(row))
                navigator->pop(JsonValue(chosen.toStdString()));
        });
        column->addWidget(row);
    }
    return content;
}

QCoro::Task<JsonValue> postExport(Api *api, JsonValue body)
{
    auto request = api->post(QStringLiteral("/admin/exports"), std::move(body));
    JsonValue reply = co_await std::move(request);
    co_return reply;
}

} // namespace

std::optional<std::pair<QString, QString>> exportRange(const QString &key, const QDate &today)
{
    if (key == QLatin1String("month"))
        return std::pair{dateText(QDate(today.year(), today.month(), 1)), dateText(today)};
    if (key == QLatin1String("last_month")) {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return std::pair{dateText(first), dateText(first.addMonths(1).addDays(-1))};
    }
    if (key == QLatin1String("30"))
        return std::pair{dateText(today.addDays(-29)), dateText(today)};
    if (key == QLatin1String("all"))
        return std::pair{QString(), dateText(today)};
    return std::nullopt;
}

bool isExportLink(const QUrl &link)
{
    if (!link.isValid() || link.host().isEmpty())
        return false;
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Plain http only to this computer (the stand-in); a file from elsewhere could be read
    // or changed on its way.
    const QString host = link.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && (address == QHostAddress(QHostAddress::LocalHost) || address == QHostAddress(QHostAddress::LocalHostIPv6));
}

QCoro::Task<> downloadEmployeesCsv(QWidget *context, AppContext &ctx, std::optional<qint64> userId, QString name)
{
    const auto self = watch(context);
    const bool onePerson = userId.has_value();
    const ContentBuilder build = [onePerson, name]() -> QWidget * { return sheetContent(onePerson, name); };
    auto sheet = showSheet(context, build);
    const JsonValue chosen = co_await std::move(sheet);
    if (!alive(self) || !chosen.is_string())
        co_return;
    const auto range = exportRange(QString::fromStdString(chosen.get<std::string>()), Fmt::nowIst().date());
    if (!range)
        co_return;

    JsonValue body = JsonValue::object();
    body["kind"] = onePerson ? "employee" : "employees";
    if (onePerson)
        body["user_id"] = *userId;
    body["from"] = range->first.toStdString();
    body["to"] = range->second.toStdString();
    Api *api = ctx.api.get();
    const auto send = [api, body] { return postExport(api, body); };
    auto sending = Action::run(context, Action::unmarked, send);
    const std::optional<JsonValue> reply = co_await std::move(sending);
    if (!alive(self) || !reply)
        co_return;
    const JsonValue *url = reply->is_object() && reply->contains("url") ? &reply->at("url") : nullptr;
    if (!url || !url->is_string() || url->get<std::string>().empty())
        co_return;
    const QUrl link(QString::fromStdString(url->get<std::string>()));
    const bool opened = isExportLink(link) && ctx.openLink && ctx.openLink(link);
    showMessage(context, opened ? QStringLiteral("Downloading in your browser")
                                : QStringLiteral("Could not open the browser to download the file"));
}
