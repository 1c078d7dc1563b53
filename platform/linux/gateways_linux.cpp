#include "platform/linux/gateways_linux.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace platform::linuxnet {

namespace {

constexpr unsigned long routeFlagGateway = 0x2; // RTF_GATEWAY
constexpr unsigned long arpFlagComplete = 0x2;  // ATF_COM
constexpr int hardwareEther = 1;                // ARPHRD_ETHER
constexpr int hardwareLoopback = 772;           // ARPHRD_LOOPBACK

std::string joinPath(const std::string &root, const std::string &rest)
{
    std::string base = root;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + rest;
}

bool exists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string firstLine(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const auto end = line.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// A whole field of hexadecimal digits, as the routing table prints them.
bool parseHex(const std::string &text, unsigned long &value)
{
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return true;
}

// The routing table prints each address as the host-order reading of the stored network-order
// word, so the word's bytes in memory are the address bytes in order.
std::string dottedQuad(std::uint32_t address)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &address, 4);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) +
           "." + std::to_string(bytes[3]);
}

bool parseMac(const std::string &text, std::vector<std::uint8_t> &bytes)
{
    if (text.size() != 17)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < 17; i += 3) {
        if (i + 2 < 17 && text[i + 2] != ':')
            return false;
        unsigned long byte;
        if (!parseHex(text.substr(i, 2), byte))
            return false;
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return true;
}

// Kernel interface names never hold a slash; anything else in the table is not followed
// into the file system.
bool plausibleInterfaceName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void describeInterface(const std::string &root, GatewayAdapter &adapter)
{
    const std::string dir = joinPath(root, "/sys/class/net/" + adapter.name);
    adapter.up = firstLine(dir + "/operstate") == "up";
    const std::string typeText = firstLine(dir + "/type");
    int type = -1;
    try {
        std::size_t used = 0;
        type = std::stoi(typeText, &used);
        if (used != typeText.size())
            type = -1;
    } catch (...) {
        type = -1;
    }
    if (type == hardwareLoopback) {
        adapter.kind = AdapterKind::Loopback;
    } else if (type != hardwareEther) {
        adapter.kind = AdapterKind::Other; // tun, wireguard, ppp, sit...
    } else if (!exists(dir + "/device")) {
        // Bridges, veth pairs, tap and the adapters of container and VM hosts have no
        // hardware behind them.
        adapter.kind = AdapterKind::Virtual;
    } else if (exists(dir + "/wireless") || exists(dir + "/phy80211")) {
        adapter.kind = AdapterKind::Wireless;
    } else {
        adapter.kind = AdapterKind::Ethernet;
    }
}

struct ArpEntry {
    std::string ip;
    std::string device;
    std::vector<std::uint8_t> mac;
};

} // namespace

std::vector<GatewayAdapter> readGatewayAdapters(const std::string &root)
{
    std::vector<GatewayAdapter> adapters;
    std::ifstream in(joinPath(root, "/proc/net/route"));
    std::string line;
    std::getline(in, line); // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        unsigned long dest = 0, gw = 0, fl = 0, msk = 0;
        if (!parseHex(destination, dest) || !parseHex(gateway, gw) || !parseHex(flags, fl) ||
            !parseHex(mask, msk))
            continue;
        if (dest != 0 || msk != 0 || !(fl & routeFlagGateway) || !plausibleInterfaceName(iface))
            continue;
        // Only the first default gateway of an interface is tried.
        if (std::any_of(adapters.begin(), adapters.end(),
                        [&](const GatewayAdapter &a) { return a.name == iface; }))
            continue;
        GatewayAdapter adapter;
        adapter.name = iface;
        adapter.gateway = static_cast<std::uint32_t>(gw);
        describeInterface(root, adapter);
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

MacResolver arpResolver(const std::string &root)
{
    std::vector<ArpEntry> entries;
    std::ifstream in(joinPath(root, "/proc/net/arp"));
    std::string line;
    std::getline(in, line); // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string ip, hwType, flags, mac, mask, device;
        if (!(fields >> ip >> hwType >> flags >> mac >> mask >> device))
            continue;
        unsigned long fl = 0;
        const std::string flagDigits = flags.rfind("0x", 0) == 0 ? flags.substr(2) : flags;
        if (!parseHex(flagDigits, fl) || !(fl & arpFlagComplete))
            continue;
        ArpEntry entry{ip, device, {}};
        if (!parseMac(mac, entry.mac))
            continue;
        entries.push_back(std::move(entry));
    }
    return [entries = std::move(entries)](const GatewayAdapter &adapter) {
        const std::string ip = dottedQuad(adapter.gateway);
        for (const ArpEntry &entry : entries) {
            if (entry.ip == ip && entry.device == adapter.name)
                return entry.mac;
        }
        return std::vector<std::uint8_t>{};
    };
}

std::vector<std::string> readRoutersAt(const std::string &root)
{
    return selectRouterMacs(readGatewayAdapters(root), arpResolver(root));
}

} // namespace platform::linuxnet

namespace platform {

std::vector<std::string> readRouters() { return linuxnet::readRoutersAt("/"); }

} // namespace platform
