// The Windows gateway reader: the adapter records made from GetAdaptersAddresses' list, and
// a real read under this system giving a well-formed report.
#include "check.h"

#include "platform/gateways.h"
#include "platform/win32/gateways_win32.h"

#include <regex>

using platform::GatewayAdapter;

namespace {

struct FakeAddress {
    sockaddr_in6 storage{};
    FakeAddress(int family, const char *text)
    {
        if (family == AF_INET) {
            auto *in = reinterpret_cast<sockaddr_in *>(&storage);
            in->sin_family = AF_INET;
            inet_pton(AF_INET, text, &in->sin_addr);
        } else {
            storage.sin6_family = AF_INET6;
            inet_pton(AF_INET6, text, &storage.sin6_addr);
        }
    }
    SOCKET_ADDRESS socketAddress()
    {
        return SOCKET_ADDRESS{reinterpret_cast<sockaddr *>(&storage), int(sizeof(storage))};
    }
};

std::uint32_t ipv4(const char *text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

} // namespace

TEST_CASE(adapter_records_from_the_system_list)
{
    FakeAddress v4Gateway(AF_INET, "192.168.1.1"), v6Gateway(AF_INET6, "fe80::1"), laterV4(AF_INET, "10.0.0.1"),
        unicast(AF_INET, "192.168.1.20");

    IP_ADAPTER_GATEWAY_ADDRESS_LH gatewayA{}, gatewayB1{}, gatewayB2{};
    gatewayA.Address = v4Gateway.socketAddress();
    gatewayB1.Address = v6Gateway.socketAddress();
    gatewayB2.Address = laterV4.socketAddress();
    gatewayB1.Next = &gatewayB2;
    IP_ADAPTER_UNICAST_ADDRESS_LH unicastA{};
    unicastA.Address = unicast.socketAddress();

    std::wstring descriptionA = L"Intel(R) Ethernet Caf\u00e9", nameA = L"Ethernet";
    std::wstring descriptionB = L"Wi-Fi adapter", nameB = L"Wi-Fi";
    IP_ADAPTER_ADDRESSES a{}, b{}, c{};
    a.Description = descriptionA.data();
    a.FriendlyName = nameA.data();
    a.OperStatus = IfOperStatusUp;
    a.IfType = 6;
    a.FirstGatewayAddress = &gatewayA;
    a.FirstUnicastAddress = &unicastA;
    a.Next = &b;
    b.Description = descriptionB.data();
    b.FriendlyName = nameB.data();
    b.OperStatus = IfOperStatusUp;
    b.IfType = 71;
    b.FirstGatewayAddress = &gatewayB1; // not IPv4: no gateway, although the second one is
    b.Next = &c;
    c.OperStatus = IfOperStatusDown; // no names, no addresses
    c.IfType = 24;

    const std::vector<GatewayAdapter> adapters = platform::win32::adaptersFrom(&a);
    CHECK_EQ(adapters.size(), std::size_t(3));
    if (adapters.size() != 3)
        return;
    CHECK_EQ(adapters[0].description, std::string("Intel(R) Ethernet Caf\xc3\xa9"));
    CHECK_EQ(adapters[0].name, std::string("Ethernet"));
    CHECK(adapters[0].up);
    CHECK(adapters[0].kind == platform::AdapterKind::Ethernet);
    CHECK_EQ(adapters[0].gateway, ipv4("192.168.1.1"));
    CHECK_EQ(adapters[0].source, ipv4("192.168.1.20"));

    CHECK(adapters[1].kind == platform::AdapterKind::Wireless);
    CHECK_EQ(adapters[1].gateway, std::uint32_t(0));
    // No unicast address: the resolution is asked with source 0.
    CHECK_EQ(adapters[1].source, std::uint32_t(0));

    CHECK(!adapters[2].up);
    CHECK(adapters[2].kind == platform::AdapterKind::Loopback);
    CHECK_EQ(adapters[2].description, std::string());
    CHECK_EQ(adapters[2].name, std::string());

    // Only the first adapter counts, and only it is resolved.
    int asked = 0;
    const auto macs = platform::selectRouterMacs(adapters, [&](const GatewayAdapter &adapter) {
        ++asked;
        return adapter.gateway == ipv4("192.168.1.1") ? std::vector<std::uint8_t>{0x0c, 0x80, 0x63, 0x1a, 0x2b, 0x3c}
                                                      : std::vector<std::uint8_t>{};
    });
    CHECK_EQ(macs, std::vector<std::string>{"0c:80:63:1a:2b:3c"});
    CHECK_EQ(asked, 1);

    CHECK_EQ(platform::win32::ipv4Of(nullptr), std::uint32_t(0));
    SOCKET_ADDRESS empty{};
    CHECK_EQ(platform::win32::ipv4Of(&empty), std::uint32_t(0));
}

TEST_CASE(the_real_read_gives_a_well_formed_report)
{
    const std::vector<std::string> macs = platform::readRouters();
    CHECK(macs.size() <= platform::maxRouters);
    const std::regex form("[0-9a-f]{2}(:[0-9a-f]{2}){5}");
    for (const std::string &mac : macs) {
        qvtest::Row label(mac);
        CHECK(std::regex_match(mac, form));
        CHECK(mac != "00:00:00:00:00:00");
    }
    const std::string value = platform::joinRouterMacs(macs);
    CHECK(value.size() <= 71);
    CHECK(value.find(' ') == std::string::npos);
    std::printf("     (gateways here: \"%s\")\n", value.c_str());
}
