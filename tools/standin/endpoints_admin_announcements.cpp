// Announcements: sent at once or when their moment comes by the stand-in's clock, delivered
// as notifications, and counted as read from those notifications.
//
// Who an audience reaches: "all" every active employee (administrators are not among them,
// as with targets); departments, roles and chosen people every active person who has the
// name or the id, administrators included, since the form offers them too.
#include "input_checks.h"
#include "ist_time.h"
#include "standin_service.h"

#include <QHash>

#include <QRegularExpression>
#include <algorithm>

namespace {

// Lets administrators list, create and cancel announcements, and sends the scheduled ones once
// they are due. A request body becomes a checked draft, which is either delivered on creation or
// stored as scheduled for a later pass. Delivery works out the audience afresh, writes a
// notification per person and marks the record sent. Those notifications carry the announcement's
// id, which is how reads are counted later. A record moves from scheduled to sent or cancelled,
// and both passes over due records look at scheduled ones only.
const QStringList kAudiences = {QStringLiteral("all"), QStringLiteral("departments"), QStringLiteral("designations"),
                                QStringLiteral("people")};

// The single test of who is reached, used for checking a draft, counting recipients and
// delivering, so the three agree. An audience that is none of the three named ones is treated as
// "all".
bool announcementReaches(const JsonValue &announcement, const JsonValue &user)
{
    if (!sj::flag(user, "is_active"))
        return false;
    const QString audience = sj::text(announcement, "audience");
    const JsonValue &values = announcement["audience_values"];
    // Compares whole JSON values, so a stored person id must be a number like the user's id;
    // draftFrom converts ids sent as text for this reason.
    const auto has = [&](const JsonValue &v) { return std::find(values.begin(), values.end(), v) != values.end(); };
    if (audience == QLatin1String("departments"))
        return has(user.value("department", JsonValue()));
    if (audience == QLatin1String("designations"))
        return has(user.value("designation", JsonValue()));
    if (audience == QLatin1String("people"))
        return has(user.value("id", JsonValue()));
    return !StandinState::isAdmin(user);
}

// Reflects the users as they are at the time of the call, so the result for a scheduled
// announcement can differ between creation and delivery.
QList<int> recipients(const StandinState &state, const JsonValue &announcement)
{
    QList<int> ids;
    for (const JsonValue &u : state.list("users"))
        if (announcementReaches(announcement, u))
            ids.append(int(sj::integer(u, "id")));
    return ids;
}

// The label is stored with the draft, so later changes to a person's name do not alter it.
QString audienceLabel(const StandinState &state, const QString &audience, const JsonValue &values)
{
    QStringList names;
    for (const JsonValue &v : values) {
        if (audience == QLatin1String("people")) {
            const JsonValue *u = state.user(int(v.get<long long>()));
            // An id without a user still takes a place in the list, which keeps the "and more"
            // number in step with the values.
            names << (u ? sj::text(*u, "name") : QString());
        } else {
            names << sj::text(v);
        }
    }
    if (audience == QLatin1String("departments"))
        return QStringLiteral("Departments: ") + names.join(QStringLiteral(", "));
    if (audience == QLatin1String("designations"))
        return QStringLiteral("Roles: ") + names.join(QStringLiteral(", "));
    if (audience == QLatin1String("people")) {
        // Three people are named in full; from four on, two are named and the rest counted, so
        // five people end in "and 3 more" and the count is never 1.
        if (names.size() <= 3)
            return names.join(QStringLiteral(", "));
        return names.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(names.size() - 2);
    }
    return QStringLiteral("Everyone");
}

// "yyyy-MM-dd HH:mm" in India time, as the form sends it, or a full ISO timestamp.
QDateTime readMoment(const JsonValue &v)
{
    if (!v.is_string())
        return {};
    const QString text = sj::text(v).trimmed();
    static const QRegularExpression plain(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[ T](\\d{2}:\\d{2})$"));
    // Text of this shape is settled here: "2025-02-30 09:30" matches but is no real date, so it
    // gives an invalid moment and is not tried as ISO.
    if (const auto m = plain.match(text); m.hasMatch()) {
        const QDate d = Ist::parseDate(m.captured(1));
        const std::optional<QTime> t = Ist::parseHm(m.captured(2));
        return d.isValid() && t ? Ist::at(d, *t) : QDateTime();
    }
    QString iso = text;
    // A timestamp with seconds or an offset may have a space between date and time; it becomes the
    // T that ISO uses. The size check comes first because at(10) needs an eleventh character.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    return Ist::parseIso(iso);
}

// Checks what the form sent, in the order the form checks it, and gives the stored record
// (without id and status).
JsonValue draftFrom(const JsonValue &body, const StandinState &state)
{
    const QString title = Checks::text(body, "title", QStringLiteral("The title"), 160);
    const QString message = Checks::text(body, "body", QStringLiteral("The message"), 1000, Checks::Lines::many);
    if (title.isEmpty() || message.isEmpty())
        throw invalid(QStringLiteral("Add a title and a message."));
    const QString audience = sj::text(body, "audience");
    if (!kAudiences.contains(audience))
        throw invalid(QStringLiteral("audience must be all, departments, designations or people."));

    JsonValue values = sj::array();
    // For "all" the list stays empty and any values sent along are ignored.
    if (audience != QLatin1String("all")) {
        const JsonValue *sent = sj::find(body, "values");
        if (sent && !sent->is_array())
            throw invalid(QStringLiteral("values must be a list."));
        const char *list = audience == QLatin1String("departments") ? "departments" : "designations";
        for (const JsonValue &v : sent ? *sent : sj::array()) {
            // Ids may come as numbers or as text, so both are brought to text first. Any other
            // type becomes empty text, which the checks below refuse.
            const QString text = v.is_string() ? sj::text(v).trimmed()
                                 : v.is_number_integer() ? QString::number(v.get<long long>())
                                                         : QString();
            if (audience == QLatin1String("people")) {
                bool ok = false;
                const int person = text.toInt(&ok);
                const JsonValue *u = ok ? state.user(person) : nullptr;
                if (!u || !sj::flag(*u, "is_active"))
                    throw invalid(QStringLiteral("Nobody active has the id %1.").arg(text));
                // Duplicates are dropped after conversion, so 7 and "7" are stored once, as the
                // number 7.
                if (std::find(values.begin(), values.end(), JsonValue(person)) == values.end())
                    values.push_back(person);
                continue;
            }
            const auto &known = state.list(list);
            // The empty-text check keeps a value of the wrong type from matching an entry that has
            // no name.
            const bool found = std::any_of(known.begin(), known.end(),
                                           [&](const JsonValue &e) { return !text.isEmpty() && sj::text(e, "name") == text; });
            if (!found)
                throw invalid(audience == QLatin1String("departments")
                                  ? QStringLiteral("There is no department called \"%1\".").arg(text)
                                  : QStringLiteral("There is no role called \"%1\".").arg(text));
            if (std::find(values.begin(), values.end(), JsonValue(sj::str(text))) == values.end())
                values.push_back(sj::str(text));
        }
        if (values.empty())
            throw invalid(QStringLiteral("Choose who should receive this."));
    }

    JsonValue draft = {{"title", sj::str(title)},
                       {"body", sj::str(message)},
                       {"image_url", nullptr},
                       {"audience", sj::str(audience)},
                       {"audience_values", values},
                       {"audience_label", sj::str(audienceLabel(state, audience, values))},
                       {"scheduled_at", nullptr}};
    const JsonValue *when = sj::find(body, "scheduled_at");
    // Missing, null and blank all mean no schedule, and scheduled_at stays null.
    if (when && !when->is_null() && !(when->is_string() && sj::text(*when).trimmed().isEmpty())) {
        const QDateTime moment = readMoment(*when);
        if (!moment.isValid())
            throw invalid(QStringLiteral("scheduled_at must be an India date and time (yyyy-MM-dd HH:mm)."));
        draft["scheduled_at"] = sj::str(Ist::iso(moment));
    }
    // Needs the finished audience in the draft. A department can exist and still have no active
    // members, which the name checks above would not notice.
    if (recipients(state, draft).isEmpty())
        throw invalid(QStringLiteral("Nobody active would receive this."));
    return draft;
}

// One notification per person the audience reaches now.
void deliver(StandinState &state, JsonValue &announcement, const QDateTime &now)
{
    // Worked out again at this moment, so somebody who joined the department after scheduling is
    // included and somebody since made inactive is not.
    const QList<int> ids = recipients(state, announcement);
    for (int id : ids)
        state.notify(id, QStringLiteral("announcement"), sj::text(announcement, "title"), sj::text(announcement, "body"),
                     {{"type", "announcement"}, {"announcement_id", announcement["id"]}}, now);
    // Changing the status is what stops a later pass from sending it again. The count replaces the
    // one estimated at creation.
    announcement["status"] = "sent";
    announcement["sent_at"] = sj::str(Ist::iso(now));
    announcement["recipient_count"] = ids.size();
}

// The reads of every announcement by its id, in one pass over the notifications (a large
// company has a hundred thousand).
QHash<long long, long long> announcementReads(const StandinState &state)
{
    QHash<long long, long long> reads;
    for (const JsonValue &n : state.list("notifications"))
        if (sj::is(n, "type", "announcement") && n.contains("data") && sj::flag(n, "read"))
            ++reads[sj::integer(n["data"], "announcement_id", -1)];
    return reads;
}

// The record as the list shows it, its reads counted from its notifications (`reads`, when
// counted already).
JsonValue shown(const StandinState &state, const JsonValue &a, const QHash<long long, long long> *reads = nullptr)
{
    // Without a ready-made map this goes through all notifications for one record, so a caller
    // showing many should pass one. An id missing from the map reads as 0.
    const long long read = (reads ? *reads : announcementReads(state)).value(sj::integer(a, "id"));
    // Works on a copy, so the stored record keeps created_by and never gains a read_count.
    JsonValue out = a;
    out.erase("created_by");
    out["read_count"] = read;
    return out;
}

// Returns the stored record itself, so a caller's changes are kept; the reference must not be held
// while announcements are added. An id that is not a number ends in the same 404 as an unknown
// one.
JsonValue &announcementAt(StandinState &state, const QString &idText)
{
    bool ok = false;
    const long long id = idText.toLongLong(&ok);
    for (JsonValue &a : state.list("announcements"))
        if (ok && sj::integer(a, "id") == id)
            return a;
    throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("That announcement no longer exists.")};
}

} // namespace

// Uses the same test as sendDueAnnouncements but changes nothing, so a caller can ask first
// whether there is work. The two conditions must be kept alike, or this could report work that the
// sending pass then skips.
bool StandinService::announcementsDue() const
{
    const JsonValue &all = m_state.list("announcements");
    if (!all.is_array())
        return false;
    const QDateTime at = now();
    for (const JsonValue &a : all) {
        if (sj::text(a, "status") != QLatin1String("scheduled"))
            continue;
        const QDateTime due = Ist::parseIso(sj::text(a, "scheduled_at"));
        // A scheduled record whose time cannot be read counts as due; otherwise it would wait
        // forever. A time equal to now is due as well.
        if (!due.isValid() || due <= at)
            return true;
    }
    return false;
}

bool StandinService::sendDueAnnouncements()
{
    JsonValue &all = m_state.list("announcements");
    if (!all.is_array() || all.empty())
        return false;
    // Read once, so everything sent in this pass carries the same sent_at and is judged by the
    // same moment.
    const QDateTime at = now();
    bool sent = false;
    for (JsonValue &a : all) {
        if (sj::text(a, "status") != QLatin1String("scheduled"))
            continue;
        const QDateTime due = Ist::parseIso(sj::text(a, "scheduled_at"));
        if (due.isValid() && due > at)
            continue;
        // The loop variable refers to the stored record, so the new status and count land in the
        // state directly.
        deliver(m_state, a, at);
        sent = true;
    }
    // True when at least one was delivered, which tells the caller that the state has changed.
    return sent;
}

void StandinService::addAdminAnnouncementRoutes()
{
    m_router.add("GET", "/admin/announcements", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        // Pointers are sorted, not records, so nothing is copied until the reply is built and the
        // stored order stays as it is.
        QList<const JsonValue *> rows;
        for (const JsonValue &a : m_state.list("announcements"))
            rows.append(&a);
        // Newest first; ids break ties between records made in the same second.
        std::stable_sort(rows.begin(), rows.end(), [](const JsonValue *x, const JsonValue *y) {
            const QDateTime a = Ist::parseIso(sj::text(*x, "created_at"));
            const QDateTime b = Ist::parseIso(sj::text(*y, "created_at"));
            if (a != b)
                return a > b;
            return sj::integer(*x, "id") > sj::integer(*y, "id");
        });
        JsonValue items = sj::array();
        // Counted once for the whole list and handed to each row.
        const QHash<long long, long long> reads = announcementReads(m_state);
        for (const JsonValue *a : rows)
            items.push_back(shown(m_state, *a, &reads));
        return {{"items", items}};
    });

    m_router.add("POST", "/admin/announcements", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        // Checked before an id is taken, so a refused draft uses up no id and leaves no record.
        JsonValue a = draftFrom(call.body, m_state);
        const QDateTime at = now();
        // The id must be set before deliver, which writes it into every notification; without it
        // the reads could not be matched to this announcement.
        a["id"] = m_state.nextId("announcement");
        a["created_by"] = call.userId;
        a["created_at"] = sj::str(Ist::iso(at));
        a["sent_at"] = nullptr;
        // For a scheduled announcement this is the number reached as of now, shown until delivery
        // replaces it.
        a["recipient_count"] = recipients(m_state, a).size();
        const QDateTime due = Ist::parseIso(sj::text(a, "scheduled_at"));
        // Only a moment still ahead is scheduled. With no time, or one already past, it goes out
        // at once: at 10:00, a draft for 09:30 is sent and one for 10:30 waits.
        if (due.isValid() && due > at)
            a["status"] = "scheduled";
        else
            deliver(m_state, a, at);
        // Stored after the branch above, so the list receives the record with its final status
        // and, if sent, its sent_at.
        m_state.list("announcements").push_back(a);
        return {{"status", a["status"]},
                {"recipient_count", a["recipient_count"]},
                {"announcement", shown(m_state, a)}};
    });

    m_router.add("DELETE", "/admin/announcements/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        JsonValue &a = announcementAt(m_state, call.params.value(QStringLiteral("id")));
        const QString status = sj::text(a, "status");
        // A sent announcement gets its own error code, so a client can tell it from one that was
        // already cancelled.
        if (status == QLatin1String("sent"))
            throw ApiError{409, QStringLiteral("already_sent"), QStringLiteral("It has already been sent.")};
        if (status != QLatin1String("scheduled"))
            throw ApiError{409, QStringLiteral("not_scheduled"), QStringLiteral("It is not waiting to be sent.")};
        // The record stays in the list under its new status. Since the due checks pass over
        // anything not scheduled, this alone keeps it from being sent.
        a["status"] = "cancelled";
        a["cancelled_at"] = sj::str(Ist::iso(now()));
        return {{"announcement", shown(m_state, a)}};
    });
}
