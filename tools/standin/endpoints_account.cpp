// Sign-in, sign-out, password change, the user record, the push token and the unread count.
#include "input_checks.h"
#include "ist_time.h"
#include "standin_service.h"

#include <limits>

namespace {


int unreadCount(const StandinState &state, int userId)
{
    int n = 0;
    for (const JsonValue &item : state.list("notifications"))
        if (sj::integer(item, "user_id") == userId && !sj::flag(item, "read"))
            ++n;
    return n;
}

// A notification's moment for ordering, as milliseconds (before every valid one when
// unreadable). Read without a QDateTime: an administrator's list runs to a hundred thousand
// alerts in a large company, and a QDateTime apiece was most of its cost.
qint64 momentKey(const JsonValue &item)
{
    const JsonValue *value = sj::find(item, "created_at");
    const std::optional<qint64> seconds =
        value && value->is_string() ? Ist::isoSeconds(value->get_ref<const std::string &>()) : std::nullopt;
    return seconds ? *seconds * 1000 : std::numeric_limits<qint64>::min();
}

} // namespace

void StandinService::addAccountRoutes()
{
    m_router.add("POST", "/auth/login", Access::Public, [this](ApiCall &call) -> JsonValue {
        JsonValue *user = m_state.userByLogin(sj::text(call.body, "email"));
        // The same answer for an unknown login and a wrong password.
        if (!user || !StandinState::checkPassword(*user, sj::text(call.body, "password")))
            throw ApiError{401, QStringLiteral("invalid_credentials"),
                           QStringLiteral("Wrong e-mail, code or password.")};
        if (!sj::flag(*user, "is_active"))
            throw ApiError{403, QStringLiteral("account_inactive"),
                           QStringLiteral("This account is switched off. Ask your admin.")};
        const int id = static_cast<int>(sj::integer(*user, "id"));
        const QString token = m_state.issueToken(id, sj::text(call.body, "device"), now());
        return {{"token", sj::str(token)}, {"user", StandinState::userRecord(*user)}};
    });

    m_router.add("POST", "/auth/change-password", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue &user = me(call);
        const QString current = sj::text(call.body, "current_password");
        const QString next = sj::text(call.body, "new_password");
        if (!StandinState::checkPassword(user, current))
            throw ApiError{422, QStringLiteral("wrong_password"), QStringLiteral("Your current password is not right.")};
        if (next.size() < 8)
            throw ApiError{422, QStringLiteral("weak_password"),
                           QStringLiteral("Choose a password of at least 8 characters.")};
        if (next == current)
            throw ApiError{422, QStringLiteral("same_password"),
                           QStringLiteral("Choose a password that differs from the current one.")};
        user["password"] = StandinState::hashPassword(next);
        user["must_change_password"] = false;
        // Other devices sign in again with the new password.
        m_state.revokeOtherTokens(call.userId, call.tokenHash);
        return StandinState::userRecord(user);
    });

    m_router.add("POST", "/auth/logout", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue &user = me(call);
        const QString pushToken = sj::text(call.body, "fcm_token");
        if (!pushToken.isEmpty() && user["fcm_tokens"].is_array()) {
            JsonValue &tokens = user["fcm_tokens"];
            for (auto it = tokens.begin(); it != tokens.end();)
                it = sj::text(*it) == pushToken ? tokens.erase(it) : it + 1;
        }
        m_state.revokeToken(call.tokenHash);
        return sj::object();
    });

    m_router.add("GET", "/me", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        return {{"user", StandinState::userRecord(me(call))}, {"company_name", m_state.company().value("name", "")}};
    });

    m_router.add("PUT", "/me", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue &user = me(call);
        if (const JsonValue *push = sj::find(call.body, "push_enabled")) {
            if (!push->is_boolean())
                throw invalid(QStringLiteral("push_enabled must be true or false."));
            user["push_enabled"] = *push;
        }
        if (const JsonValue *name = sj::find(call.body, "name")) {
            const QString text = sj::text(*name).trimmed();
            if (!name->is_string() || text.isEmpty() || text.size() > 100)
                throw invalid(QStringLiteral("Give a name of 1 to 100 characters."));
            Checks::checkText(text, QStringLiteral("The name"), 100);
            user["name"] = sj::str(text);
        }
        if (const JsonValue *phone = sj::find(call.body, "phone")) {
            if (!phone->is_string() || sj::text(*phone).size() > 20)
                throw invalid(QStringLiteral("Give a phone number of at most 20 characters."));
            Checks::checkText(sj::text(*phone), QStringLiteral("The phone number"), 20);
            user["phone"] = *phone;
        }
        return StandinState::userRecord(user);
    });

    m_router.add("POST", "/me/fcm-token", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        JsonValue &user = me(call);
        const QString token = sj::text(call.body, "token");
        if (token.isEmpty() || token.size() > 4096)
            throw invalid(QStringLiteral("A push token is required."));
        JsonValue &tokens = user["fcm_tokens"];
        if (!tokens.is_array())
            tokens = sj::array();
        if (std::find(tokens.begin(), tokens.end(), JsonValue(sj::str(token))) == tokens.end())
            tokens.push_back(sj::str(token));
        return sj::object();
    });

    const auto deletionStatus = [](const JsonValue &user) -> JsonValue {
        return {{"request", user.value("deletion_request", JsonValue())},
                {"days", StandinState::kDeletionDays},
                {"removed", {"Your profile and sign-in", "Your photos and notes", "Your desktop activity minutes"}},
                {"kept", {"Attendance and work records, without your name, for the company's books"}}};
    };

    m_router.add("GET", "/me/deletion", Access::SignedIn,
                 [this, deletionStatus](ApiCall &call) -> JsonValue { return deletionStatus(me(call)); });

    m_router.add("POST", "/me/deletion", Access::SignedIn, [this, deletionStatus](ApiCall &call) -> JsonValue {
        JsonValue &user = me(call);
        if (!StandinState::checkPassword(user, sj::text(call.body, "password")))
            throw ApiError{422, QStringLiteral("wrong_password"), QStringLiteral("Your password is not right.")};
        if (sj::has(user, "deletion_request"))
            throw ApiError{409, QStringLiteral("already_requested"), QStringLiteral("You have already asked for this.")};
        const QString reason = Checks::text(call.body, "reason", QStringLiteral("The reason"), 500, Checks::Lines::many);
        const QDateTime at = now();
        user["deletion_request"] = {{"requested_at", sj::str(Ist::iso(at))},
                                    {"due_by", sj::str(Ist::dateOf(at).addDays(StandinState::kDeletionDays).toString(QStringLiteral("d MMMM yyyy")))},
                                    {"reason", sj::str(reason)}};
        m_state.notifyAdmins(QStringLiteral("deletion_request"),
                             QStringLiteral("%1 asked to delete their account").arg(sj::text(user, "name")),
                             reason, {{"type", "deletion_request"}}, at);
        return deletionStatus(user);
    });

    m_router.add("DELETE", "/me/deletion", Access::SignedIn, [this, deletionStatus](ApiCall &call) -> JsonValue {
        JsonValue &user = me(call);
        if (!sj::has(user, "deletion_request"))
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("There is no request to cancel.")};
        user.erase("deletion_request");
        return deletionStatus(user);
    });

    m_router.add("GET", "/notifications/unread-count", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        return {{"unread", unreadCount(m_state, call.userId)}};
    });

    m_router.add("GET", "/notifications", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        int limit = 30;
        long long before = 0;
        for (const auto &[key, value] : call.request.queryItems()) {
            if (key == QLatin1String("limit"))
                limit = std::clamp(value.toInt(), 1, 100);
            else if (key == QLatin1String("before"))
                before = value.toLongLong();
        }
        // Newest first; `before` names the last notification of the previous page.
        // Each moment read once, not at every comparison: an administrator's list runs to a
        // hundred thousand alerts in a large company.
        struct Keyed {
            qint64 at;
            long long id;
            const JsonValue *item;
        };
        QList<Keyed> keyed;
        for (const JsonValue &item : m_state.list("notifications"))
            if (sj::integer(item, "user_id") == call.userId)
                keyed.append({momentKey(item), sj::integer(item, "id"), &item});
        std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            return a.at != b.at ? a.at > b.at : a.id > b.id;
        });
        QList<const JsonValue *> mine;
        mine.reserve(keyed.size());
        for (const Keyed &k : keyed)
            mine.append(k.item);
        if (before > 0) {
            const auto cursor = std::find_if(mine.begin(), mine.end(),
                                             [&](const JsonValue *item) { return sj::integer(*item, "id") == before; });
            mine.erase(mine.begin(), cursor == mine.end() ? cursor : cursor + 1);
        }
        JsonValue items = sj::array();
        for (const JsonValue *item : mine.mid(0, limit)) {
            JsonValue shown = *item;
            shown.erase("user_id");
            items.push_back(std::move(shown));
        }
        return {{"items", items}, {"unread", unreadCount(m_state, call.userId)}};
    });

    m_router.add("POST", "/notifications/:id/read", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        bool ok = false;
        const long long id = call.params.value(QStringLiteral("id")).toLongLong(&ok);
        JsonValue *found = nullptr;
        for (JsonValue &item : m_state.list("notifications"))
            if (ok && sj::integer(item, "id") == id && sj::integer(item, "user_id") == call.userId)
                found = &item;
        if (!found)
            throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("That notification does not exist.")};
        (*found)["read"] = true;
        return {{"unread", unreadCount(m_state, call.userId)}};
    });

    m_router.add("POST", "/notifications/read-all", Access::SignedIn, [this](ApiCall &call) -> JsonValue {
        for (JsonValue &item : m_state.list("notifications"))
            if (sj::integer(item, "user_id") == call.userId)
                item["read"] = true;
        return {{"unread", 0}};
    });
}
