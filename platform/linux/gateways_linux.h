#pragma once
// The Linux gateway reader under a chosen root folder, so that tests can run it on a tree
// of /proc and /sys files of their own. readRouters() is readRoutersAt("/").
#include "platform/gateways.h"

#include <string>
#include <vector>

namespace platform::linuxnet {

// One record per interface that has an IPv4 default route, in the order of the routing
// table (the kernel lists default routes by metric, so the preferred one comes first), with
// the first default gateway of that interface; state and kind from /sys/class/net.
std::vector<GatewayAdapter> readGatewayAdapters(const std::string &root);

// Resolves a gateway from the kernel's neighbour cache (/proc/net/arp): complete entries on
// the adapter's own interface only. Nothing is ever sent to find an address.
MacResolver arpResolver(const std::string &root);

std::vector<std::string> readRoutersAt(const std::string &root);

} // namespace platform::linuxnet
