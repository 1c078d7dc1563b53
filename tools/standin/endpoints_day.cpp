// The employee's day: the today map, office attendance, not coming in, extra time, the
// day's work and its report photos.
#include "input_checks.h"
#include "ist_time.h"
#include "office_networks.h"
#include "standin_service.h"

#include <QDir>
#include <QFile>
#include <QtMath>
#include <cmath>
#include <optional>

namespace {


const char *const kFormCountKeys[] = {"static_posts", "carousel_posts", "reels", "case_studies"};
const char *const kFormPromoKeys[] = {"promo_static_posts", "promo_reels", "promo_carousel_posts", "promo_other"};
constexpr qsizetype kMaxPhotoBytes = 20 * 1024 * 1024;

bool isRunning(const JsonValue *day) { return day && sj::text(*day, "status") == QLatin1String("checked_in"); }

long long countValue(const JsonValue &value, const char *key)
{
    return Checks::whole(value, QLatin1String(key), 0, Checks::kMostCount);
}

// The work form as sent: counts (promotions being the sum of its split), summary, notes.
void applyWork(JsonValue &target, const JsonValue &body)
{
    JsonValue counts = DayRules::normalCounts(target.value("counts", sj::object()));
    for (const char *key : kFormCountKeys)
        if (const JsonValue *v = sj::find(body, key))
            counts[key] = countValue(*v, key);
    bool split = false;
    long long promotions = 0;
    for (const char *key : kFormPromoKeys) {
        if (const JsonValue *v = sj::find(body, key)) {
            const long long n = countValue(*v, key);
            split = true;
            promotions += n;
            if (std::string(key) != "promo_other")
                counts[key] = n;
        } else if (std::string(key) != "promo_other") {
            promotions += sj::integer(counts, key);
        }
    }
    if (split)
        counts["promotions"] = promotions;
    if (const JsonValue *v = sj::find(body, "summary")) {
        if (!v->is_string() && !v->is_null())
            throw invalid(QStringLiteral("summary must be text."));
        if (sj::text(*v).size() > 10000)
            throw invalid(QStringLiteral("The report can be at most 10000 characters long."));
        target["summary"] = sj::str(sj::text(*v));
    }
    if (const JsonValue *v = sj::find(body, "notes")) {
        if (!v->is_string() && !v->is_null())
            throw invalid(QStringLiteral("notes must be text."));
        if (sj::text(*v).size() > 2000)
            throw invalid(QStringLiteral("Notes can be at most 2000 characters long."));
        target["notes"] = *v;
    }
    target["counts"] = counts;
}

struct ImageKind {
    QString extension;
    QByteArray contentType;
};

// What the bytes are, whatever the file is called.
std::optional<ImageKind> sniffImage(const QByteArray &b)
{
    if (b.startsWith("\xFF\xD8\xFF"))
        return ImageKind{QStringLiteral("jpg"), "image/jpeg"};
    if (b.startsWith("\x89PNG\r\n\x1A\n"))
        return ImageKind{QStringLiteral("png"), "image/png"};
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return ImageKind{QStringLiteral("gif"), "image/gif"};
    if (b.startsWith("BM") && b.size() > 26)
        return ImageKind{QStringLiteral("bmp"), "image/bmp"};
    if (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return ImageKind{QStringLiteral("webp"), "image/webp"};
    if (b.startsWith(QByteArray("II*\0", 4)) || b.startsWith(QByteArray("MM\0*", 4)))
        return ImageKind{QStringLiteral("tif"), "image/tiff"};
    return std::nullopt;
}

QString windowMessage(const JsonValue &company, const QDateTime &now)
{
    const QDate today = Ist::dateOf(now);
    const QString opens = Ist::clock12(Ist::timeOf(DayRules::windowOpens(company, today)));
    const QString closes = Ist::clock12(Ist::timeOf(DayRules::windowCloses(company, today)));
    if (now < DayRules::windowOpens(company, today))
        return QStringLiteral("Check-in opens at %1 IST.").arg(opens);
    return QStringLiteral("Check-in closed at %1 IST. It is open from %2 to %1.").arg(closes, opens);
}

} // namespace

JsonValue StandinService::todayMap(const ApiCall &call)
{
    const JsonValue &user = me(call);
    const QDateTime at = now();
    const QDate date = Ist::dateOf(at);
    const JsonValue &c = m_state.company();
    const DayRules::View v = view();
    const QTime late = DayRules::lateLimit(c);
    const JsonValue attendance = DayRules::recordOn(v, call.userId, date);
    const JsonValue live = c.value("live_location", sj::object());
    const bool liveOn = sj::flag(live, "enabled");
    return {
        {"server_now", sj::str(Ist::iso(at))},
        {"date", sj::str(Ist::dateText(date))},
        {"day_type", sj::str(DayRules::dayType(m_state, date))},
        {"calendar_items", DayRules::calendarItems(m_state, date)},
        {"window",
         {{"open", DayRules::windowOpen(c, at)},
          {"opens_at", sj::str(Ist::iso(DayRules::windowOpens(c, date)))},
          {"closes_at", sj::str(Ist::iso(DayRules::windowCloses(c, date)))}}},
        {"rules",
         {{"standard_minutes", sj::integer(c, "standard_minutes")},
          {"full_day_minutes", sj::integer(c, "full_day_minutes")},
          {"half_day_minutes", sj::integer(c, "half_day_minutes")},
          {"allow_offday_checkin", sj::flag(c, "allow_offday_checkin")},
          {"late_after", late.isValid() ? JsonValue(sj::str(Ist::clock12(late))) : JsonValue()},
          {"require_early_reason", sj::flag(c, "require_early_reason")}}},
        {"location",
         {{"check", sj::flag(c, "location_check")},
          {"pc_checkin", sj::flag(c, "pc_checkin")},
          {"pc_at_office", DayRules::namesOfficeRouter(m_state, call.request.header("X-App-Network"))},
          {"office_networks_ready", OfficeNetworks::anyOffice(m_state)},
          {"radius_m", sj::integer(c, "radius_m")},
          {"office_lat", sj::number(c, "office_lat")},
          {"office_lng", sj::number(c, "office_lng")},
          {"accuracy_credit_m", sj::number(c, "accuracy_credit_m")}}},
        {"attendance", attendance},
        {"extra", DayRules::extraBlock(v, call.userId, date)},
        {"work_mode", user.value("work_mode", std::string("content"))},
        {"max_files", sj::integer(c, "max_files", 10)},
        {"live_location",
         {{"enabled", liveOn},
          {"sharing", liveOn && sj::text(attendance, "status") == QLatin1String("checked_in")},
          {"interval_minutes", sj::integer(live, "interval_minutes", 15)}}},
    };
}

void StandinService::saveUploads(const ApiCall &call, JsonValue &owner, const char *sessionKind)
{
    QList<HttpPart> photos;
    for (const HttpPart &part : call.request.parts())
        if (part.name == "files[]")
            photos.append(part);
    if (photos.isEmpty())
        throw invalid(QStringLiteral("Choose at least one photo."));
    const int maxFiles = std::max<int>(1, static_cast<int>(sj::integer(m_state.company(), "max_files", 10)));
    JsonValue &ids = owner["files"];
    if (!ids.is_array())
        ids = sj::array();
    if (static_cast<int>(ids.size()) + photos.size() > maxFiles)
        throw ApiError{422, QStringLiteral("too_many_files"),
                       QStringLiteral("You can attach up to %1 photos a day.").arg(maxFiles)};
    QList<ImageKind> kinds;
    for (const HttpPart &part : photos) {
        if (part.body.size() > kMaxPhotoBytes)
            throw ApiError{413, QStringLiteral("file_too_large"), QStringLiteral("Each photo can be at most 20 MB.")};
        const auto kind = sniffImage(part.body);
        if (!kind)
            throw ApiError{422, QStringLiteral("not_an_image"), QStringLiteral("Only photos can be attached.")};
        kinds.append(*kind);
    }
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const int id = m_state.nextId("file");
        const QString stored = storeUpload(id, kinds.at(i).extension, photos.at(i).body);
        m_state.list("files").push_back({{"id", id},
                                         {"user_id", call.userId},
                                         {"session", sessionKind},
                                         {"stored", sj::str(stored)},
                                         {"content_type", kinds.at(i).contentType.toStdString()},
                                         {"size", photos.at(i).body.size()},
                                         {"name", sj::str(QString::fromUtf8(photos.at(i).fileName).left(200))},
                                         {"created_at", sj::str(Ist::iso(now()))}});
        ids.push_back(id);
    }
}

void StandinService::addDayRoutes()
{
    m_router.add("GET", "/today", Access::SignedIn, [this](ApiCall &call) { return todayMap(call); });

    m_router.add("POST", "/attendance/check-in", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        const JsonValue &c = m_state.company();
        const QDateTime at = now();
        const QDate date = Ist::dateOf(at);
        const JsonValue *existing = m_state.day(call.userId, date);
        if (existing && sj::has(*existing, "check_in"))
            throw ApiError{409, QStringLiteral("already_checked_in"), QStringLiteral("You have already checked in today.")};
        if (m_state.openExtra(call.userId))
            throw ApiError{409, QStringLiteral("extra_running"), QStringLiteral("Stop your extra time before checking in.")};
        const QString type = DayRules::dayType(m_state, date);
        if (type != QLatin1String("workday") && !sj::flag(c, "allow_offday_checkin"))
            throw ApiError{422, QStringLiteral("checkin_off"), QStringLiteral("Check-in is turned off today.")};
        if (!DayRules::windowOpen(c, at))
            throw ApiError{422, QStringLiteral("window_closed"), windowMessage(c, at)};
        if (sj::flag(c, "location_check")) {
            if (!sj::flag(c, "pc_checkin"))
                throw ApiError{422, QStringLiteral("pc_checkin_off"),
                               QStringLiteral("Office check-in is done from your phone, at the office.")};
            if (!DayRules::namesOfficeRouter(m_state, call.request.header("X-App-Network")))
                throw ApiError{422, QStringLiteral("not_at_office"),
                               QStringLiteral("This computer is not on the office network. Check in at the office.")};
        }
        JsonValue &day = m_state.ensureDay(call.userId, date);
        day["work_mode"] = user.value("work_mode", std::string("content"));
        const bool late = DayRules::openDay(m_state, day, at);
        const QString name = sj::text(user, "name");
        m_state.notifyAdmins(late ? QStringLiteral("late") : QStringLiteral("checkin"),
                             late ? QStringLiteral("%1 checked in late").arg(name) : QStringLiteral("%1 checked in").arg(name),
                             QStringLiteral("In at %1.").arg(Ist::clock12(Ist::timeOf(at))),
                             {{"type", late ? "late" : "checkin"}, {"date", sj::str(Ist::dateText(date))}}, at);
        return DayRules::dayRecord(view(), day);
    });

    m_router.add("POST", "/attendance/break/start", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue *day = m_state.day(call.userId, Ist::dateOf(now()));
        if (!isRunning(day))
            throw ApiError{409, QStringLiteral("not_checked_in"), QStringLiteral("You are not checked in.")};
        if (DayRules::onBreak(*day))
            throw ApiError{409, QStringLiteral("already_on_break"), QStringLiteral("You are already on a break.")};
        const JsonValue *reason = sj::find(call.body, "reason");
        if (reason && !reason->is_string() && !reason->is_null())
            throw invalid(QStringLiteral("reason must be text."));
        if (sj::text(call.body, "reason").size() > 255)
            throw invalid(QStringLiteral("The reason can be at most 255 characters long."));
        (*day)["breaks"].push_back({{"started_at", sj::str(Ist::iso(now()))},
                                    {"ended_at", nullptr},
                                    {"reason", sj::str(sj::text(call.body, "reason"))},
                                    {"source", "employee"}});
        return DayRules::dayRecord(view(), *day);
    });

    m_router.add("POST", "/attendance/break/end", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue *day = m_state.day(call.userId, Ist::dateOf(now()));
        if (!isRunning(day) || !DayRules::onBreak(*day))
            throw ApiError{409, QStringLiteral("not_on_break"), QStringLiteral("You are not on a break.")};
        const JsonValue &c = m_state.company();
        if (sj::flag(c, "location_check")
            && (!sj::flag(c, "pc_checkin") || !DayRules::namesOfficeRouter(m_state, call.request.header("X-App-Network"))))
            throw ApiError{422, QStringLiteral("not_at_office"),
                           QStringLiteral("Resume at the office: this computer is not on the office network.")};
        (*day)["breaks"].back()["ended_at"] = sj::str(Ist::iso(now()));
        return DayRules::dayRecord(view(), *day);
    });

    m_router.add("POST", "/attendance/check-out", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        const JsonValue &c = m_state.company();
        const QDateTime at = now();
        JsonValue *found = m_state.day(call.userId, Ist::dateOf(at));
        if (!isRunning(found))
            throw ApiError{409, QStringLiteral("not_checked_in"), QStringLiteral("You are not checked in.")};
        // Worked on a copy: a refused check-out changes nothing.
        JsonValue day = *found;
        applyWork(day, call.body);
        const QString reason = sj::text(call.body, "reason").trimmed();
        if (reason.size() > 500)
            throw invalid(QStringLiteral("The reason can be at most 500 characters long."));
        if (sj::text(day, "work_mode") == QLatin1String("report") && sj::text(day, "summary").trimmed().isEmpty()
            && day.value("files", sj::array()).empty())
            throw ApiError{422, QStringLiteral("report_required"),
                           QStringLiteral("Write your report or add a photo of it before you check out.")};
        const QDate date = Ist::parseDate(sj::text(day, "work_date"));
        const QString type = DayRules::dayType(m_state, date);
        const int worked = static_cast<int>(DayRules::workedSeconds(day, at) / 60);
        const bool early = type == QLatin1String("workday") && worked < sj::integer(c, "full_day_minutes");
        if (early && sj::flag(c, "require_early_reason") && reason.isEmpty())
            throw ApiError{422, QStringLiteral("reason_required"), QStringLiteral("Please say why you are leaving early.")};

        const JsonValue *lat = sj::find(call.body, "lat");
        const JsonValue *lng = sj::find(call.body, "lng");
        bool atOffice = DayRules::namesOfficeRouter(m_state, call.request.header("X-App-Network"));
        if (lat && lng && lat->is_number() && lng->is_number()) {
            const double metres = OfficeNetworks::metresBetween(lat->get<double>(), lng->get<double>(), sj::number(c, "office_lat"),
                                                sj::number(c, "office_lng"));
            day["check_out_place"] = {{"distance", std::round(metres)}};
            atOffice = atOffice || metres <= sj::number(c, "radius_m") + sj::number(c, "accuracy_credit_m");
        }
        day["check_out_location"] = atOffice ? "office" : "away";
        if (!reason.isEmpty())
            day["reason"] = sj::str(reason);
        DayRules::closeDay(m_state, day, at, QStringLiteral("employee"));
        *found = day;

        const QString status = sj::text(day, "status");
        const QString name = sj::text(user, "name");
        const JsonValue link = {{"type", "early_checkout"}, {"date", sj::str(Ist::dateText(date))}};
        if (status == QLatin1String("half_day") || status == QLatin1String("short_day")) {
            const QString label = DayRules::statusLabel(status).toLower();
            m_state.notify(call.userId, QStringLiteral("early_checkout"), QStringLiteral("Checked out early"),
                           QStringLiteral("Today counts as a %1.").arg(label), link, at);
            m_state.notifyAdmins(QStringLiteral("early_checkout"), QStringLiteral("%1 checked out early").arg(name),
                                 reason.isEmpty() ? QStringLiteral("Counts as a %1.").arg(label) : reason, link, at);
        }
        const int extra = DayRules::overtimeMinutes(c, type, worked);
        if (extra >= 1) {
            const JsonValue overtime = {{"type", "overtime"}, {"date", sj::str(Ist::dateText(date))}};
            m_state.notify(call.userId, QStringLiteral("overtime"), QStringLiteral("Extra time today"),
                           QStringLiteral("%1 minutes of extra time were counted.").arg(extra), overtime, at);
            m_state.notifyAdmins(QStringLiteral("overtime"), QStringLiteral("%1 worked extra time").arg(name),
                                 QStringLiteral("%1 minutes of extra time.").arg(extra), overtime, at);
        }
        return DayRules::dayRecord(view(), *found);
    });

    m_router.add("POST", "/attendance/absence", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        const QDateTime at = now();
        const QDate date = Ist::dateOf(at);
        const QString reason = sj::text(call.body, "reason").trimmed();
        if (reason.isEmpty())
            throw ApiError{422, QStringLiteral("reason_required"), QStringLiteral("Write a short reason first.")};
        if (reason.size() > 255)
            throw invalid(QStringLiteral("The reason can be at most 255 characters long."));
        const JsonValue *existing = m_state.day(call.userId, date);
        if (existing && sj::has(*existing, "check_in"))
            throw ApiError{409, QStringLiteral("already_checked_in"), QStringLiteral("You have already checked in today.")};
        if (DayRules::dayType(m_state, date) != QLatin1String("workday"))
            throw ApiError{422, QStringLiteral("not_a_workday"), QStringLiteral("Today is not a working day.")};
        if (!DayRules::windowOpen(m_state.company(), at))
            throw ApiError{422, QStringLiteral("window_closed"), windowMessage(m_state.company(), at)};
        JsonValue &day = m_state.ensureDay(call.userId, date);
        day["status"] = "absent";
        day["reason"] = sj::str(reason);
        m_state.notifyAdmins(QStringLiteral("absence_reason"),
                             QStringLiteral("%1 is not coming in").arg(sj::text(user, "name")), reason,
                             {{"type", "absence_reason"}, {"date", sj::str(Ist::dateText(date))}}, at);
        return todayMap(call);
    });

    m_router.add("POST", "/extra/start", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        const QDateTime at = now();
        const QDate date = Ist::dateOf(at);
        const JsonValue *day = m_state.day(call.userId, date);
        if (StandinState::isAdmin(user))
            throw ApiError{403, QStringLiteral("forbidden"), QStringLiteral("Extra time is for employees.")};
        if (isRunning(day))
            throw ApiError{409, QStringLiteral("checked_in"),
                           QStringLiteral("Check out of office time before starting extra time.")};
        if (m_state.openExtra(call.userId))
            throw ApiError{409, QStringLiteral("extra_running"), QStringLiteral("Extra time is already running.")};
        const bool afterHours = day && sj::has(*day, "check_in");
        m_state.list("extra").push_back({{"id", m_state.nextId("extra")},
                                         {"user_id", call.userId},
                                         {"work_date", sj::str(Ist::dateText(date))},
                                         {"work_mode", user.value("work_mode", std::string("content"))},
                                         {"kind", afterHours ? "after_hours" : "wfh"},
                                         {"started_at", sj::str(Ist::iso(at))},
                                         {"ended_at", nullptr},
                                         {"end_source", nullptr},
                                         {"counts", sj::object()},
                                         {"summary", ""},
                                         {"notes", nullptr},
                                         {"files", sj::array()},
                                         {"start_distance", nullptr},
                                         {"device", sj::str(QString::fromUtf8(call.request.header("X-App-Platform")).left(20))}});
        m_state.notifyAdmins(QStringLiteral("extra_start"),
                             QStringLiteral("%1 started %2").arg(sj::text(user, "name"),
                                                                 afterHours ? QStringLiteral("extra time")
                                                                            : QStringLiteral("work from home")),
                             QStringLiteral("Started at %1.").arg(Ist::clock12(Ist::timeOf(at))),
                             {{"type", "extra_start"}, {"date", sj::str(Ist::dateText(date))}}, at);
        return DayRules::extraBlock(view(), call.userId, date);
    });

    m_router.add("POST", "/extra/stop", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        const JsonValue &user = me(call);
        JsonValue *session = m_state.openExtra(call.userId);
        if (!session)
            throw ApiError{409, QStringLiteral("no_session"), QStringLiteral("No extra time is running.")};
        JsonValue updated = *session;
        applyWork(updated, call.body);
        const QDateTime at = now();
        updated["ended_at"] = sj::str(Ist::iso(at));
        updated["end_source"] = "employee";
        *session = updated;
        const QDate date = Ist::parseDate(sj::text(updated, "work_date"));
        m_state.notifyAdmins(QStringLiteral("extra_stop"), QStringLiteral("%1 stopped extra time").arg(sj::text(user, "name")),
                             QStringLiteral("%1 minutes.").arg(DayRules::extraSeconds(updated, at) / 60),
                             {{"type", "extra_stop"}, {"date", sj::str(Ist::dateText(date))}}, at);
        return DayRules::extraBlock(view(), call.userId, Ist::dateOf(at));
    });

    m_router.add("PUT", "/extra/work", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue *session = m_state.openExtra(call.userId);
        if (!session)
            throw ApiError{409, QStringLiteral("no_session"), QStringLiteral("No extra time is running.")};
        JsonValue updated = *session;
        applyWork(updated, call.body);
        *session = updated;
        return DayRules::extraSession(view(), *session);
    });

    m_router.add("PUT", "/work/today", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue *day = m_state.day(call.userId, Ist::dateOf(now()));
        if (!isRunning(day))
            throw ApiError{409, QStringLiteral("not_checked_in"), QStringLiteral("Office time is not running.")};
        JsonValue updated = *day;
        applyWork(updated, call.body);
        *day = updated;
        return DayRules::dayRecord(view(), *day);
    });

    m_router.add("POST", "/work/today/files", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue *day = m_state.day(call.userId, Ist::dateOf(now()));
        if (!isRunning(day))
            throw ApiError{409, QStringLiteral("not_checked_in"), QStringLiteral("Office time is not running.")};
        saveUploads(call, *day, "office");
        return DayRules::dayRecord(view(), *day);
    });

    m_router.add("POST", "/extra/files", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue *session = m_state.openExtra(call.userId);
        if (!session)
            throw ApiError{409, QStringLiteral("no_session"), QStringLiteral("No extra time is running.")};
        saveUploads(call, *session, "extra");
        return DayRules::extraSession(view(), *session);
    });

    const auto removePhoto = [this](ApiCall &call, JsonValue &owner) {
        bool ok = false;
        const int id = call.params.value(QStringLiteral("id")).toInt(&ok);
        JsonValue &ids = owner["files"];
        const auto it = ok && ids.is_array() ? std::find(ids.begin(), ids.end(), JsonValue(id)) : ids.end();
        if (!ok || !ids.is_array() || it == ids.end())
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("That photo is not on this report.")};
        ids.erase(it);
        JsonValue &all = m_state.list("files");
        for (auto f = all.begin(); f != all.end(); ++f) {
            if (sj::integer(*f, "id") == id) {
                const QString stored = sj::text(*f, "stored");
                m_uploads.remove(stored);
                if (!m_uploadDir.isEmpty())
                    QFile::remove(QDir(m_uploadDir).filePath(stored));
                all.erase(f);
                break;
            }
        }
    };

    m_router.add("DELETE", "/work/files/:id", Access::SignedIn, [this, removePhoto](ApiCall &call) -> JsonValue {
        JsonValue *day = m_state.day(call.userId, Ist::dateOf(now()));
        if (!isRunning(day))
            throw ApiError{409, QStringLiteral("not_checked_in"), QStringLiteral("Office time is not running.")};
        removePhoto(call, *day);
        return DayRules::dayRecord(view(), *day);
    });

    m_router.add("DELETE", "/extra/files/:id", Access::SignedIn, [this, removePhoto](ApiCall &call) -> JsonValue {
        JsonValue *session = m_state.openExtra(call.userId);
        if (!session)
            throw ApiError{409, QStringLiteral("no_session"), QStringLiteral("No extra time is running.")};
        removePhoto(call, *session);
        return DayRules::extraSession(view(), *session);
    });
}
