/*
 * Keeps the state's list of routers and decides which of them are the office's. learn does the
 * writing: sightingOf reduces a request to routers and a position verdict, normalise brings the
 * list to one shape, and entries then gain users and confirmers until "learning" turns to
 * "office". wouldLearn walks the same steps on a const state, so a change to what learn writes
 * needs the matching test there. Routers are compared in the form normalMac gives.
 */
#include "office_networks.h"

#include <QtMath>
#include <cmath>
#include <optional>

namespace OfficeNetworks {

namespace {

// Counted in different people, as confirmed_by takes each user id once: two phones of one person
// make one confirmation.
constexpr int kPhonesNeeded = 2;

bool holds(const JsonValue &ids, int id)
{
    if (!ids.is_array())
        return false;
    for (const JsonValue &v : ids)
        if (v.is_number_integer() && v.get<int>() == id)
            return true;
    return false;
}

// Keeps the list free of repeats and returns true only for a new id, which learn carries into its
// own result. A field just created by operator[] is null and becomes an array here first.
bool addId(JsonValue &ids, int id)
{
    if (!ids.is_array())
        ids = sj::array();
    if (holds(ids, id))
        return false;
    ids.push_back(id);
    return true;
}

JsonValue entry(const QString &mac, const JsonValue &label, const char *status)
{
    return {{"mac", sj::str(mac)}, {"label", label},          {"status", status},
            {"learned", false},    {"confirmed_by", sj::array()}, {"user_ids", sj::array()}};
}

bool phoneAtOffice(const StandinState &state, const JsonValue &body)
{
    const JsonValue *lat = sj::find(body, "lat");
    const JsonValue *lng = sj::find(body, "lng");
    if (!lat || !lng || !lat->is_number() || !lng->is_number())
        return false;
    const JsonValue &c = state.company();
    if (!sj::has(c, "office_lat") || !sj::has(c, "office_lng"))
        return false;
    const double metres =
        metresBetween(lat->get<double>(), lng->get<double>(), sj::number(c, "office_lat"), sj::number(c, "office_lng"));
    // The limit is the sum of both settings, itself included: a radius_m of 100 and an
    // accuracy_credit_m of 50 accept a phone 150 m away but not one 151 m away.
    return metres <= sj::number(c, "radius_m") + sj::number(c, "accuracy_credit_m");
}

} // namespace

QStringList macsOf(const QByteArray &networkHeader)
{
    QStringList out;
    for (const QString &mac : QString::fromLatin1(networkHeader).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString m = normalMac(mac);
        if (!m.isEmpty() && !out.contains(m))
            out.append(m);
    }
    return out;
}

void normalise(StandinState &state)
{
    JsonValue &list = state.list("office_networks");
    bool older = false;
    for (const JsonValue &net : list)
        older = older || sj::find(net, "macs");
    if (!older)
        return;
    JsonValue out = sj::array();
    for (const JsonValue &net : list) {
        if (!sj::find(net, "macs")) {
            out.push_back(net);
            continue;
        }
        // One older entry can become several: the name "HQ" with macs "a,b" gives two entries
        // labelled "HQ". They start as "office", without users or confirmers, and skip the
        // learning stage.
        const JsonValue label = sj::has(net, "name") ? net["name"] : JsonValue();
        for (const QString &mac : macsOf(sj::text(net, "macs").toLatin1()))
            out.push_back(entry(mac, label, "office"));
    }
    list = std::move(out);
}

namespace {

// What a request tells of where its sender is: the routers it names and, from a phone, whether
// it stands at the office. Nothing when it tells nothing to learn from.
struct Sighting {
    QStringList macs;
    bool atOffice = false;
};

std::optional<Sighting> sightingOf(const StandinState &state, int userId, const QByteArray &networkHeader, bool fromPhone,
                                   const JsonValue &body)
{
    if (userId <= 0)
        return std::nullopt;
    // The position is looked at for phones only. A phone at the office that names no routers still
    // passes the next check, since it can confirm routers recorded for its owner earlier.
    Sighting seen{macsOf(networkHeader), fromPhone && phoneAtOffice(state, body)};
    if (seen.macs.isEmpty() && !seen.atOffice)
        return std::nullopt;
    return seen;
}

} // namespace

bool learn(StandinState &state, int userId, const QByteArray &networkHeader, bool fromPhone, const JsonValue &body)
{
    const std::optional<Sighting> seen = sightingOf(state, userId, networkHeader, fromPhone, body);
    if (!seen)
        return false;
    const auto &[macs, atOffice] = *seen;
    normalise(state);
    JsonValue &list = state.list("office_networks");
    bool changed = false;
    for (const QString &mac : macs) {
        JsonValue *found = nullptr;
        // Without a break, the last of two entries for one router is used, as in wouldLearn. The
        // pointer serves this router only, since a later push_back may move the entries.
        for (JsonValue &net : list)
            if (normalMac(sj::text(net, "mac")) == mac)
                found = &net;
        if (!found) {
            list.push_back(entry(mac, JsonValue(), "learning"));
            found = &list.back();
            changed = true;
        }
        // addId stands first because || would skip it once changed is true, leaving the user
        // unrecorded.
        changed = addId((*found)["user_ids"], userId) || changed;
    }
    if (atOffice) {
        // Runs after the user was added above, so routers named by this very request can be
        // confirmed too. With users 7 and 9 on one router, the phone of 7 leaves one confirmer and
        // the status "learning"; the phone of 9 makes it two and the router becomes "office",
        // after which this loop passes it by.
        for (JsonValue &net : list) {
            if (sj::text(net, "status") != QLatin1String("learning") || !holds(net.value("user_ids", sj::array()), userId))
                continue;
            if (!addId(net["confirmed_by"], userId))
                continue;
            changed = true;
            if (int(net["confirmed_by"].size()) >= kPhonesNeeded) {
                net["status"] = "office";
                net["learned"] = true;
            }
        }
    }
    return changed;
}

bool wouldLearn(const StandinState &state, int userId, const QByteArray &networkHeader, bool fromPhone,
                const JsonValue &body)
{
    const std::optional<Sighting> seen = sightingOf(state, userId, networkHeader, fromPhone, body);
    if (!seen)
        return false;
    const auto &[macs, atOffice] = *seen;
    const JsonValue &list = state.list("office_networks");
    if (!list.is_array())
        return true;
    for (const JsonValue &net : list)
        if (sj::find(net, "macs"))
            return true; // normalise would rewrite the list
    for (const QString &mac : macs) {
        const JsonValue *found = nullptr;
        for (const JsonValue &net : list)
            if (normalMac(sj::text(net, "mac")) == mac)
                found = &net;
        if (!found || !holds(found->value("user_ids", JsonValue()), userId))
            return true;
    }
    // Reached only when every router of the request already lists the user, so the entries stand
    // as learn's first loop would leave them.
    if (atOffice)
        for (const JsonValue &net : list)
            if (sj::text(net, "status") == QLatin1String("learning") && holds(net.value("user_ids", sj::array()), userId)
                && !holds(net.value("confirmed_by", JsonValue()), userId))
                return true;
    return false;
}

JsonValue items(const StandinState &state, const QByteArray &networkHeader)
{
    const QStringList mine = macsOf(networkHeader);
    JsonValue out = sj::array();
    for (const JsonValue &net : state.list("office_networks")) {
        const QString mac = normalMac(sj::text(net, "mac"));
        JsonValue names = sj::array();
        const JsonValue ids = net.value("user_ids", sj::array());
        // Ids that lead to no user are left out, so `people` can be lower than the number of
        // user_ids.
        for (const JsonValue &id : ids)
            if (const JsonValue *user = id.is_number_integer() ? state.user(id.get<int>()) : nullptr)
                names.push_back(user->value("name", std::string()));
        out.push_back({{"mac", sj::str(mac)},
                       {"label", sj::has(net, "label") ? net["label"] : JsonValue()},
                       {"this_computer", mine.contains(mac)},
                       {"status", net.value("status", std::string("learning"))},
                       {"learned", sj::flag(net, "learned")},
                       {"confirmed", net.value("confirmed_by", sj::array()).size()},
                       {"people", names.size()},
                       {"names", std::move(names)}});
    }
    return out;
}

bool anyOffice(const StandinState &state)
{
    // An entry still holding `macs` counts at once, as normalise would give its routers the status
    // "office".
    for (const JsonValue &net : state.list("office_networks"))
        if (sj::find(net, "macs") || sj::text(net, "status") == QLatin1String("office"))
            return true;
    return false;
}

QString normalMac(QString mac) { return mac.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char(':')); }

double metresBetween(double lat1, double lng1, double lat2, double lng2)
{
    // The haversine formula on a sphere of the Earth's mean radius: one degree of latitude comes
    // to about 111,195 m.
    const double r = 6371000.0;
    const double dLat = qDegreesToRadians(lat2 - lat1);
    const double dLng = qDegreesToRadians(lng2 - lng1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(qDegreesToRadians(lat1)) * std::cos(qDegreesToRadians(lat2)) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * r * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

} // namespace OfficeNetworks
