#include "core/admin_days.h"

#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "core/record.h"

#include <QDateTime>
#include <QStringList>

namespace DayCorrection {

const QList<Count> &countFields()
{
    static const QList<Count> fields = [] {
        QList<Count> out;
        const QStringList &keys = ContentTypes::keys();
        const QStringList &labels = ContentTypes::labels();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (keys.at(i) != QLatin1String("promotions")) {
                out.append({keys.at(i), labels.at(i)});
                continue;
            }
            for (const QString &promo : ContentTypes::promoKeys())
                out.append({promo, QStringLiteral("Promotions: ") + ContentTypes::promoLabel(promo).toLower()});
        }
        return out;
    }();
    return fields;
}

const QList<Mode> &modes()
{
    static const QList<Mode> list = {
        {QStringLiteral("auto"), QStringLiteral("Worked: status from the hours"),
         QStringLiteral("Present, half day or short day is worked out from the check-in and check-out times.")},
        {QStringLiteral("present"), QStringLiteral("Present"),
         QStringLiteral("Counts as a full present day, whatever the hours. Times are optional.")},
        {QStringLiteral("half_day"), QStringLiteral("Half day"),
         QStringLiteral("Counts as a half day, whatever the hours. Times are optional.")},
        {QStringLiteral("absent"), QStringLiteral("Absent"), QStringLiteral("Counts as absent. Times and work are cleared.")},
        {QStringLiteral("leave"), QStringLiteral("On leave"), QStringLiteral("Counts as leave. It does not lower their score.")},
    };
    return list;
}

std::optional<QTime> parseTime(const JsonValue &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    const QTime wall = moment.toUTC().addSecs(Fmt::kIstOffsetSecs).time();
    return QTime(wall.hour(), wall.minute());
}

JsonValue hm(const std::optional<QTime> &time)
{
    if (!time || !time->isValid())
        return nullptr;
    return time->toString(QStringLiteral("HH:mm")).toStdString();
}

qint64 countValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : -1;
}

} // namespace DayCorrection

namespace AttendanceLog {

const QList<QPair<QString, QString>> &statusOptions()
{
    static const QList<QPair<QString, QString>> options = {
        {QString(), QStringLiteral("All")},
        {QStringLiteral("absent"), QStringLiteral("Absent")},
        {QStringLiteral("half"), QStringLiteral("Half days")},
        {QStringLiteral("late"), QStringLiteral("Late")},
        {QStringLiteral("overtime"), QStringLiteral("Extra time")},
        {QStringLiteral("leave"), QStringLiteral("Leave")},
        {QStringLiteral("review"), QStringLiteral("Needs review")},
    };
    return options;
}

} // namespace AttendanceLog

namespace MonthRegister {

QString tooltip(const QString &date, const QString &code, const std::optional<QString> &status,
                                 const QString &in, const QString &out, qint64 worked, bool late, qint64 extra)
{
    QStringList lines;
    if (!date.isEmpty())
        lines << Fmt::dayMedium(date);
    if (status && !status->isEmpty())
        lines << Fmt::status(*status);
    else if (code == QLatin1String("O"))
        lines << QStringLiteral("Weekly off");
    else if (code == QLatin1String("X"))
        lines << QStringLiteral("Holiday");
    else if (code == QLatin1String("-"))
        lines << QStringLiteral("Nothing recorded");
    if (!in.isEmpty())
        lines << in + QStringLiteral(" to ") + (out.isEmpty() ? QStringLiteral("\u2026") : out);
    if (worked > 0)
        lines << QStringLiteral("Worked ") + Fmt::duration(double(worked));
    if (late)
        lines << QStringLiteral("Late");
    if (extra > 0)
        lines << QStringLiteral("+") + Fmt::duration(double(extra)) + QStringLiteral(" extra");
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

QString tooltip(const JsonValue &cell)
{
    return tooltip(Json::s(cell, "date"), Json::s(cell, "code"), Json::sOrNull(cell, "status"), Json::s(cell, "in"),
                      Json::s(cell, "out"), Json::i(cell, "worked"), Json::b(cell, "late"), Json::i(cell, "extra"));
}

QString hours(const JsonValue &summary, const char *key)
{
    const JsonValue minutes = Json::n(summary, key);
    return Fmt::hours(minutes.is_number() ? minutes.get<double>() : 0.0);
}

} // namespace MonthRegister

namespace LiveFilter {

QList<QPair<QString, QString>> chips(const JsonValue &live)
{
    const JsonValue &s = Json::obj(live, "summary");
    const auto label = [](const char *text, qint64 count) { return QString::fromLatin1(text) + QString::number(count); };
    QList<QPair<QString, QString>> out;
    out.append({QStringLiteral("all"), label("All ", Json::i(s, "total"))});
    out.append({QStringLiteral("working"), label("Working ", Json::i(s, "working") + Json::i(s, "on_break"))});
    if (Record::isTrue(live, "live_location")) {
        out.append({QStringLiteral("office"), label("At office ", Json::i(s, "at_office"))});
        out.append({QStringLiteral("away"), label("Out of office ", Json::i(s, "away"))});
    }
    out.append({QStringLiteral("extra"), label("Extra / WFH ", Json::i(s, "extra"))});
    out.append({QStringLiteral("done"), label("Done ", Json::i(s, "done"))});
    out.append({QStringLiteral("not_in"), label("Not in ", Json::i(s, "not_in"))});
    out.append({QStringLiteral("absent"), label("Absent ", Json::i(s, "absent"))});
    out.append({QStringLiteral("leave"), label("Leave ", Json::i(s, "leave"))});
    return out;
}

bool matches(const JsonValue &person, const QString &filter)
{
    const QString state = Json::s(person, "state");
    if (filter == QLatin1String("all"))
        return true;
    if (filter == QLatin1String("working"))
        return state == QLatin1String("working") || state == QLatin1String("on_break");
    if (filter == QLatin1String("office") || filter == QLatin1String("away")) {
        const JsonValue *presence = Json::mapOrNull(person, "presence");
        return presence && Json::s(*presence, "state") == filter;
    }
    return state == filter;
}

} // namespace LiveFilter
