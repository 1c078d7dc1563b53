// One employee's page, the account actions and the CSV exports.
#include "ist_time.h"
#include "scores.h"
#include "standin_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The record GET /admin/employees lists, with every key present.
JsonValue employeeRecord(const StandinState &state, const JsonValue &user, const QDate &today)
{
    // Starts from the general user record, removes what the list does not show, and fills missing
    // keys with null so that each row has the same shape.
    JsonValue record = StandinState::userRecord(user);
    record.erase("must_change_password");
    record.erase("push_enabled");
    for (const char *key : {"id", "name", "email", "phone", "employee_code", "department", "designation", "role",
                            "work_mode", "idle_minutes", "joined_on", "is_active"})
        if (!record.contains(key))
            record[key] = nullptr;
    const std::optional<JsonValue> day = state.day(int(sj::integer(user, "id")), today);
    // Null when nothing is stored for today; this does not work out whether the person is absent.
    record["today_status"] = day ? day->value("status", JsonValue()) : JsonValue();
    // The detail route adds the deletion request back beside the user, from the stored record.
    record.erase("deletion_request");
    return record;
}

// Finds the user named by the :id in the path. An id that is not a number ends in the same 404 as
// an unknown one. The result refers to the stored user, so what a caller writes through it changes
// the state directly.
JsonValue &employee(StandinState &state, const ApiCall &call)
{
    bool ok = false;
    const int id = call.params.value(QStringLiteral("id")).toInt(&ok);
    JsonValue *user = ok ? state.user(id) : nullptr;
    if (!user)
        throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("There is no such employee.")};
    return *user;
}

// One person's figures over the days from `from` to `to` (never past today).
struct Figures {
    JsonValue kpis;
    // Has one row for each day walked, also for days without any work, whereas `days` holds only
    // those for which a record came back.
    JsonValue trend = sj::array();
    QList<JsonValue> days; // the day records, oldest first
    // shortDays are also part of half_days in kpis, so the two must not be added together; the
    // export subtracts them.
    long long office = 0, home = 0, full = 0, shortDays = 0;
};

// Goes day by day, adding the extra sessions and the attendance record into one set of counts per
// day, from which both the trend row and the totals are taken. The employee page and both exports
// use it, so a change here shows in all three.
Figures figures(const DayRules::View &view, int userId, const QDate &from, const QDate &to)
{
    Figures f;
    const QDate today = Ist::dateOf(view.now);
    long long attended = 0, reported = 0, content = 0, worked = 0, overtime = 0, half = 0, late = 0, absent = 0, leave = 0;
    // An end in the future is cut at today, and an invalid start gives no days at all instead of
    // looping.
    for (QDate d = from; d.isValid() && d <= to && d <= today; d = d.addDays(1)) {
        // Starting from normalised zeros gives each key a number to add to; addCounts normalises
        // its input as well, so both sides use the same keys.
        JsonValue counts = DayRules::normalCounts(sj::object());
        const auto addCounts = [&counts](const JsonValue &c) {
            const JsonValue normal = DayRules::normalCounts(c);
            for (const auto &[key, value] : normal.items())
                counts[key] = counts[key].get<long long>() + value.get<long long>();
        };
        bool fromHome = false;
        for (const JsonValue *s : view.state.extrasOn(userId, d)) {
            // Each session is cut to whole minutes on its own: two sessions of 90 seconds give 1 +
            // 1 = 2 minutes, not 3.
            overtime += DayRules::extraSeconds(*s, view.now) / 60;
            addCounts(s->value("counts", sj::object()));
            fromHome = fromHome || sj::text(*s, "kind") == QLatin1String("wfh");
        }
        const JsonValue rec = DayRules::recordOn(view, userId, d);
        if (rec.is_object()) {
            f.days.append(rec);
            const QString status = sj::text(rec, "status");
            // A short day counts as a half day here and is then counted once more on its own.
            half += status == QLatin1String("half_day") || status == QLatin1String("short_day");
            f.shortDays += status == QLatin1String("short_day");
            f.full += status == QLatin1String("present");
            absent += status == QLatin1String("absent");
            leave += status == QLatin1String("leave");
            // Hours, lateness, reports and the record's own content count only with a check-in.
            // What was done in extra sessions has been added already and does not depend on it.
            if (sj::has(rec, "check_in")) {
                ++attended;
                ++f.office;
                late += sj::flag(rec, "is_late");
                worked += sj::integer(rec, "worked_minutes");
                overtime += sj::integer(rec, "overtime_minutes");
                addCounts(rec.value("counts", sj::object()));
                reported += !sj::text(rec, "summary").trimmed().isEmpty() || !rec.value("files", sj::array()).empty();
            }
        }
        // A day at home is one with a wfh session and no check-in, so no day counts as both office
        // and home.
        f.home += fromHome && !(rec.is_object() && sj::has(rec, "check_in"));
        JsonValue row = {{"date", sj::str(Ist::dateText(d))}};
        long long total = 0;
        for (const char *key : DayRules::kContentKeys) {
            row[key] = sj::integer(counts, key);
            total += sj::integer(counts, key);
        }
        row["total"] = total;
        content += total;
        f.trend.push_back(row);
    }
    // Leave and days worked only from home are in neither number, so they do not lower the rate:
    // 18 days attended and 2 absent give 100 * 18 / 20 = 90. With nothing to count, the rate is 0.
    const long long counted = attended + absent;
    f.kpis = {{"attended_days", attended},
              {"attendance_rate", sj::rounded(counted > 0 ? 100.0 * double(attended) / double(counted) : 0, 1)},
              {"reported_days", reported},
              {"total_content", content},
              {"content_per_day", sj::rounded(attended > 0 ? double(content) / double(attended) : 0, 1)},
              {"worked_minutes", worked},
              {"avg_worked_minutes", sj::rounded(attended > 0 ? double(worked) / double(attended) : 0, 0)},
              {"overtime_minutes", overtime},
              {"half_days", half},
              {"late_days", late},
              {"absent_days", absent},
              {"leave_days", leave}};
    return f;
}

// Fills in the missing ends and checks their order. The default start does not move with `to`: a
// caller giving only a `to` that lies before `earliest` gets the "before from" error and has to
// send `from` as well.
QPair<QDate, QDate> range(const QString &fromText, const QString &toText, const QDate &today, const QDate &earliest)
{
    const QDate to = toText.isEmpty() ? today : Ist::parseDate(toText);
    const QDate from = fromText.isEmpty() ? earliest : Ist::parseDate(fromText);
    if (!from.isValid() || !to.isValid())
        throw invalid(QStringLiteral("from and to must be dates (yyyy-MM-dd)."));
    if (to < from)
        throw invalid(QStringLiteral("to cannot be before from."));
    return {from, to};
}

// Scans all stored days and returns an invalid date when none can be read, which the caller has to
// handle.
QDate earliestDay(const StandinState &state)
{
    // Dates in their one valid form sort as text, so only a text earlier than the best so far
    // is read.
    QDate earliest;
    // Views text held by the store without copying it, so the store must not change during the
    // scan.
    std::string_view best;
    const DayStore &days = state.days();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const std::optional<std::string_view> date = days.text(i, DayStore::WorkDate);
        if (!date)
            continue;
        if (earliest.isValid() && *date >= best)
            continue;
        // `best` moves only when the text parses. A malformed date that happens to sort first is
        // thus passed over and does not block the real ones after it.
        if (const QDate parsed = Ist::parseDate(QString::fromUtf8(date->data(), qsizetype(date->size()))); parsed.isValid()) {
            earliest = parsed;
            best = *date;
        }
    }
    return earliest;
}

QString randomText(int length)
{
    // No look-alikes (0/O, 1/l/I), so a password read off the screen is typed right.
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString out;
    // system() draws from the operating system's random source and not from a seeded sequence.
    // bounded excludes its upper limit, so the index stays within the alphabet.
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return out;
}

// Makes one CSV cell. The apostrophe has to go in before the quoting, so that it ends up inside
// the quotes: =A1,"x" becomes '=A1,"x" and then "'=A1,""x""". A plain negative number such as -5
// gets the apostrophe too.
QString cell(const QString &text)
{
    // A leading formula sign would run in a spreadsheet.
    QString value = text;
    if (!value.isEmpty() && QStringLiteral("=+-@").contains(value.front()))
        value.prepend(QLatin1Char('\''));
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return value;
}

// Escapes each cell and ends the row, so callers pass raw text; a cell escaped beforehand would
// get its quotes doubled.
QString line(const QStringList &cells)
{
    QStringList out;
    for (const QString &c : cells)
        out << cell(c);
    return out.join(QLatin1Char(',')) + QLatin1Char('\n');
}

// Missing and null give an empty cell. Strings are taken out directly because dump() would leave
// JSON quotes around them; numbers and booleans go through dump().
QString value(const JsonValue &record, const char *key)
{
    const JsonValue *v = sj::find(record, key);
    if (!v || v->is_null())
        return {};
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    return QString::fromStdString(v->dump());
}

// Gives one decimal with a point: 450 minutes become 7.5.
QString hours(long long minutes) { return QString::number(double(minutes) / 60.0, 'f', 1); }

} // namespace

void StandinService::addAdminEmployeeDetailRoutes()
{
    m_router.add("GET", "/admin/employees/:id", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const JsonValue &user = employee(m_state, call);
        const int id = int(sj::integer(user, "id"));
        const DayRules::View v = view();
        const QDate today = Ist::dateOf(v.now);
        const auto [from, to] = range(call.query("from"), call.query("to"), today, today.addDays(-29));
        if (from.daysTo(to) > 366)
            throw invalid(QStringLiteral("A range can be at most a year."));
        const Figures f = figures(v, id, from, to);
        // The performance part always covers the month, whatever from and to the caller chose for
        // the analytics.
        JsonValue performance = Scores::performance(v, id, QStringLiteral("month")).value_or(sj::object());
        const JsonValue *mine = sj::find(performance, "me");
        // Copies the flag out of `me` to the top level, with false when the performance has no
        // such entry, so the key is there in any case.
        performance["ranked"] = mine && mine->is_object() ? JsonValue(sj::flag(*mine, "ranked")) : JsonValue(false);
        JsonValue out = {{"user", employeeRecord(m_state, user, today)},
                         {"analytics", {{"kpis", f.kpis}, {"trend", f.trend}}},
                         {"performance", performance}};
        // employeeRecord has taken this key out of the user, so it is read from the stored record
        // and put at the top level.
        if (sj::has(user, "deletion_request"))
            out["deletion_request"] = user["deletion_request"];
        return out;
    });

    m_router.add("POST", "/admin/employees/:id/reset-password", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        JsonValue &user = employee(m_state, call);
        if (sj::flag(user, "deleted"))
            throw invalid(QStringLiteral("This account was deleted."));
        const QString password = randomText(10);
        // The readable password goes into this reply and nowhere else; the account keeps just what
        // hashPassword returns. If the administrator loses it, the way on is another reset.
        user["password"] = StandinState::hashPassword(password);
        // Marks the password as temporary on the account.
        user["must_change_password"] = true;
        m_state.revokeOtherTokens(int(sj::integer(user, "id")), QString());
        return {{"temporary_password", sj::str(password)}};
    });

    m_router.add("POST", "/admin/employees/:id/active", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        JsonValue &user = employee(m_state, call);
        const JsonValue *active = sj::find(call.body, "active");
        // Only a JSON boolean is taken. A missing value must not pass for false, or an empty body
        // would deactivate the account.
        if (!active || !active->is_boolean())
            throw invalid(QStringLiteral("active must be true or false."));
        const int id = int(sj::integer(user, "id"));
        // Stops administrators from locking themselves out. It looks at the id alone, so sending
        // true for one's own account is refused too.
        if (id == call.userId)
            throw invalid(QStringLiteral("You cannot deactivate your own account."));
        if (sj::flag(user, "deleted"))
            throw invalid(QStringLiteral("This account was deleted."));
        user["is_active"] = active->get<bool>();
        // Tokens are revoked only when the account is switched off. Switching it on again brings
        // none back, so the person has to sign in anew.
        if (!active->get<bool>())
            m_state.revokeOtherTokens(id, QString());
        return {{"user", employeeRecord(m_state, user, Ist::dateOf(now()))}};
    });

    m_router.add("POST", "/admin/employees/:id/delete-account", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const JsonValue &user = employee(m_state, call);
        // The id is copied out first, because eraseAccount changes the user that the reference
        // points to.
        const int id = int(sj::integer(user, "id"));
        if (id == call.userId)
            throw invalid(QStringLiteral("You cannot delete your own account. Ask another administrator."));
        if (sj::flag(user, "deleted"))
            throw invalid(QStringLiteral("This account was already deleted."));
        // eraseAccount returns the names of the person's stored uploads; their contents are
        // removed here, from memory when there is no upload folder and from disk otherwise.
        for (const QString &stored : m_state.eraseAccount(id)) {
            // On disk an empty name is skipped, because QDir::filePath would turn it into the path
            // of the folder itself.
            if (m_uploadDir.isEmpty())
                m_uploads.remove(stored);
            else if (!stored.isEmpty())
                QFile::remove(QDir(m_uploadDir).filePath(stored));
        }
        return sj::object();
    });

    m_router.add("POST", "/admin/exports", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        requireAdmin(me(call));
        const QString kind = sj::text(call.body, "kind");
        if (kind != QLatin1String("employee") && kind != QLatin1String("employees"))
            throw invalid(QStringLiteral("kind must be employee or employees."));
        const DayRules::View v = view();
        const QDate today = Ist::dateOf(v.now);
        // With no `from` the export goes back to the first stored day, or covers just today when
        // there is none. The one-year limit of the employee page does not apply here.
        const QDate earliest = earliestDay(m_state).isValid() ? earliestDay(m_state) : today;
        const auto [from, to] = range(sj::text(call.body, "from"), sj::text(call.body, "to"), today, earliest);

        QString csv;
        if (kind == QLatin1String("employees")) {
            // Computed once for the whole range and then searched for each person, as ranks only
            // make sense across everyone.
            const JsonValue board = Scores::board(v, {from, to, QString()}, QString());
            // The order of these headings must match the order of the cells written for each
            // person below; nothing checks it.
            csv += line({"Name", "Code", "E-mail", "Department", "Designation", "Days worked", "Full days", "Half days",
                         "Short days", "Absences", "Leave", "Office days", "Home days", "Hours", "Extra hours", "Content",
                         "Reports", "Score", "Rank"});
            for (const JsonValue &u : m_state.list("users")) {
                // Deactivated employees stay in the export; administrators and deleted accounts do
                // not.
                if (StandinState::isAdmin(u) || sj::flag(u, "deleted"))
                    continue;
                const int id = int(sj::integer(u, "id"));
                const Figures f = figures(v, id, from, to);
                QString score, rank;
                for (const JsonValue &r : board)
                    if (sj::integer(r, "user_id") == id && sj::flag(r, "ranked")) {
                        score = value(r, "score");
                        rank = value(r, "rank");
                    }
                const JsonValue &k = f.kpis;
                csv += line({value(u, "name"), value(u, "employee_code"), value(u, "email"), value(u, "department"),
                             value(u, "designation"), value(k, "attended_days"), QString::number(f.full),
                             QString::number(sj::integer(k, "half_days") - f.shortDays), QString::number(f.shortDays),
                             value(k, "absent_days"), value(k, "leave_days"), QString::number(f.office),
                             QString::number(f.home), hours(sj::integer(k, "worked_minutes")),
                             hours(sj::integer(k, "overtime_minutes")), value(k, "total_content"), value(k, "reported_days"),
                             score, rank});
            }
        } else {
            const JsonValue *user = m_state.user(int(sj::integer(call.body, "user_id")));
            if (!user)
                throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("There is no such employee.")};
            const int id = int(sj::integer(*user, "id"));
            const Figures f = figures(v, id, from, to);
            // The single-person export puts several tables in one file, each with a title or
            // heading row and an empty line before the next.
            csv += line({"Profile"});
            for (const char *key : {"name", "employee_code", "email", "phone", "department", "designation", "work_mode", "joined_on"})
                csv += line({QString::fromLatin1(key), value(*user, key)});
            csv += line({"From", Ist::dateText(from)}) + line({"To", Ist::dateText(to)});
            csv += QLatin1Char('\n') + line({"Totals"});
            for (const auto &[key, figure] : f.kpis.items())
                csv += line({QString::fromStdString(key), QString::fromStdString(figure.dump())});
            csv += QLatin1Char('\n') + line({"Date", "Status", "Check-in", "Check-out", "Place", "Hours", "Extra hours",
                                              "Static", "Carousel", "Reels", "Promo", "Case", "Total", "Report"});
            for (const JsonValue &day : f.days) {
                const JsonValue &counts = day.value("counts", sj::object());
                QStringList row{value(day, "work_date"), value(day, "status_label"), value(day, "check_in"),
                                value(day, "check_out"), sj::has(day, "check_in") ? QStringLiteral("Office") : QStringLiteral("Home"),
                                hours(sj::integer(day, "worked_minutes")), hours(sj::integer(day, "overtime_minutes"))};
                // The keys have to run in the same order as the headings from Static to Case
                // above, since the cells are matched to them by position alone.
                for (const char *key : DayRules::kContentKeys)
                    row << QString::number(sj::integer(counts, key));
                row << value(day, "total_content") << value(day, "summary");
                csv += line(row);
            }
            // The first heading names the section, so each row below starts with an empty cell to
            // stay in line. The leaves are not cut to from and to; all of this person's are
            // listed, and so are the corrections after them.
            csv += QLatin1Char('\n') + line({"Leave", "From", "To", "Type", "Status", "Reason"});
            for (const JsonValue &l : std::as_const(m_state).list("leaves"))
                if (sj::integer(l, "user_id") == id)
                    csv += line({QString(), value(l, "from_date"), value(l, "to_date"), value(l, "leave_type"),
                                 value(l, "status"), value(l, "reason")});
            csv += QLatin1Char('\n') + line({"Corrections", "Date", "Check-in", "Check-out", "Status", "Reason"});
            for (const JsonValue &c : m_state.list("corrections"))
                if (sj::integer(c, "user_id") == id)
                    csv += line({QString(), value(c, "work_date"), value(c, "check_in"), value(c, "check_out"),
                                 value(c, "status"), value(c, "reason")});
        }

        // Two 64-bit numbers in hexadecimal give at most 32 digits, fewer when a number has
        // leading zeros. serveExport accepts exactly this form, so the two must change together.
        const QString name = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                                 + QByteArray::number(QRandomGenerator::system()->generate64(), 16))
                             + QStringLiteral(".csv");
        const QString dir = exportDir();
        // QSaveFile writes to a temporary file and puts it under its real name on commit, so a
        // failed write leaves no partial export to download.
        QSaveFile file(QDir(dir).filePath(name));
        const QByteArray bytes = csv.toUtf8();
        // The order matters: an empty folder name stops the chain first, and the folder has to
        // exist before the file is opened. Each failure ends in the same error.
        if (dir.isEmpty() || !QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
            || !file.commit())
            throw ApiError{500, QStringLiteral("storage_failed"), QStringLiteral("The file could not be written.")};
        return {{"url", sj::str(QStringLiteral("http://127.0.0.1:%1/exports/%2").arg(port()).arg(name))}};
    });
}

QString StandinService::exportDir()
{
    // A data file called state.json gives a folder state-exports beside it, where exports outlast
    // a restart. completeBaseName drops just the last suffix, so a.b.json gives a.b-exports.
    if (!m_config.dataFile.isEmpty()) {
        const QFileInfo info(m_config.dataFile);
        return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("-exports"));
    }
    // Without a data file the exports go to a temporary folder, made on first use and kept in the
    // member. QTemporaryDir deletes it when it is destroyed, so replacing the member would take
    // earlier exports with it.
    if (!m_exportTemp)
        m_exportTemp = std::make_unique<QTemporaryDir>();
    // An empty result means that no folder could be made; the export route turns this into its
    // storage error.
    return m_exportTemp->isValid() ? m_exportTemp->path() : QString();
}

void StandinService::serveExport(const QByteArray &name, HttpResponder &responder)
{
    // Only names this service made, so no path can leave the folder.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{1,32}\\.csv$"));
    const QString stored = QString::fromLatin1(name);
    QFile file;
    if (form.match(stored).hasMatch())
        file.setFileName(QDir(exportDir()).filePath(stored));
    // A name of the wrong form leaves the file name empty, and gets the same 404 as an export that
    // does not exist.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        responder.respond(404, "Not found\n", "text/plain; charset=utf-8");
        return;
    }
    // no-store keeps browsers and proxies from holding on to a copy of the personal data in the
    // export.
    responder.respond(200, file.readAll(), "text/csv; charset=utf-8",
                      {{"Cache-Control", "no-store"}, {"Content-Disposition", "attachment; filename=\"" + name + "\""}});
}
