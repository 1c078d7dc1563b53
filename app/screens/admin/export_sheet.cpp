/*
 * Asks for a period in a sheet, has the exports service make the CSV and hands its link to the
 * browser. The sheet's rows answer with a short key, which ExportsService::range turns into a
 * first and a last day. One coroutine carries this from start to end, and it checks after each
 * wait that the widget it was started from still exists. Ending early for want of a choice, a
 * range or a link shows no message here.
 */
#include "screens/admin/export_sheet.h"

#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/services/services.h"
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
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// `name` is used only for one person: with "Asha" the title reads "Download Asha", while for
// everybody it is ignored.
QWidget *sheetContent(bool onePerson, const QString &name)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("qv_export_sheet"));
    auto *column = new QVBoxLayout(content);
    // The panel leaves the insets to its content.
    column->setContentsMargins(24, 0, 24, 16);
    column->setSpacing(8);
    column->addWidget(new TextLabel(onePerson ? QStringLiteral("Download ") + name : QStringLiteral("Download all employees"),
                                  Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_export_title")), content));
    column->addWidget(new TextLabel(onePerson ? QStringLiteral("Profile, totals, every day (times, Office or home, content, reports), leave and corrections.")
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
        // The tap runs long after the loop has ended, so it holds its own copy of the key, not a
        // reference into `rows`.
        const QString chosen = key;
        row->setTap([row, chosen] {
            // Looked up at the press, because the row is not yet inside a navigator while the
            // content is being built.
            if (Navigator *navigator = Navigator::of(row))
                navigator->pop(JsonValue(chosen.toStdString()));
        });
        column->addWidget(row);
    }
    return content;
}

} // namespace

QCoro::Task<> downloadEmployeesCsv(QWidget *context, AppContext &ctx, std::optional<qint64> userId, QString name)
{
    const auto self = watch(context);
    const bool onePerson = userId.has_value();
    const ContentBuilder build = [onePerson, name]() -> QWidget * { return sheetContent(onePerson, name); };
    auto sheet = showSheet(context, build);
    const JsonValue chosen = co_await std::move(sheet);
    // Only a string is a choice; a sheet that ends with any other value ends the export. The
    // widget is checked first, as it may have gone while the sheet was open.
    if (!alive(self) || !chosen.is_string())
        co_return;
    // The day comes from Fmt::nowIst, not from the computer's own date, so near midnight "This
    // month" does not depend on the local time zone.
    const auto range = ExportsService::range(QString::fromStdString(chosen.get<std::string>()), Fmt::nowIst().date());
    if (!range)
        co_return;

    // The job holds copies of the service, the id and both days, so it needs nothing from the
    // widget while the request runs.
    const auto send = [exports = ctx.services->exports, userId, from = range->first, to = range->second] {
        return exports.create(userId, from, to);
    };
    auto sending = Action::run(context, Action::unmarked, send);
    const std::optional<std::optional<QString>> reply = co_await std::move(sending);
    // The outer optional is empty when the action gave no result, the inner one when its result
    // holds no link. Both must be tested before `**reply` below.
    if (!alive(self) || !reply || !*reply)
        co_return;
    const QUrl link(**reply);
    // The link must pass isOpenable before openLink is tried; a refusal by either gives the second
    // message.
    const bool opened = ExportsService::isOpenable(link) && ctx.openLink(link);
    showMessage(context, opened ? QStringLiteral("Downloading in your browser")
                                : QStringLiteral("Could not open the browser to download the file"));
}
