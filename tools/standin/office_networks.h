#pragma once
// The routers the desktop clients report, one entry per router in the state's
// `office_networks`: learned from the X-App-Network header of every signed-in request,
// confirmed as the office's by the phones of two people standing at the office while their
// computers use it, or decided by an administrator.
#include "standin_state.h"

#include <QByteArray>
#include <QStringList>

namespace OfficeNetworks {

// The MACs an X-App-Network value names, lower case, ":"-joined, in order and without repeats.
QStringList macsOf(const QByteArray &networkHeader);
// Brings entries of the older shape (a name and a comma-separated `macs`) to one per router.
void normalise(StandinState &state);
// Notes what one signed-in request tells: the routers its computer uses, and, for a phone
// sending a position within the office radius, a confirmation of the routers its owner's
// computers use. True when the state changed.
bool learn(StandinState &state, int userId, const QByteArray &networkHeader, bool fromPhone, const JsonValue &body);
// Whether learn would change anything, without changing it: readers beside each other skip
// taking the writer's lock when it would not.
bool wouldLearn(const StandinState &state, int userId, const QByteArray &networkHeader, bool fromPhone,
                const JsonValue &body);
// The entries as the administrators' page lists them, `this_computer` from the caller's header.
JsonValue items(const StandinState &state, const QByteArray &networkHeader);
// Whether any router counts as the office's.
bool anyOffice(const StandinState &state);
// A MAC as the entries keep it: lower case, ":"-separated.
QString normalMac(QString mac);
// The great-circle distance between two positions, in metres.
double metresBetween(double lat1, double lng1, double lat2, double lng2);

} // namespace OfficeNetworks
