#include "platform/gateways.h"
#include "platform/linux/gateways_linux.h"

#include <QtTest/QtTest>

#include <cstdio>
#include <cstring>

using platform::AdapterKind;
using platform::GatewayAdapter;

namespace {

std::uint32_t ipv4(const char *dotted)
{
    std::uint32_t value = 0;
    unsigned char bytes[4];
    int a, b, c, d;
    std::sscanf(dotted, "%d.%d.%d.%d", &a, &b, &c, &d);
    bytes[0] = static_cast<unsigned char>(a);
    bytes[1] = static_cast<unsigned char>(b);
    bytes[2] = static_cast<unsigned char>(c);
    bytes[3] = static_cast<unsigned char>(d);
    std::memcpy(&value, bytes, 4);
    return value;
}

GatewayAdapter adapter(const std::string &name, std::uint32_t gateway, AdapterKind kind = AdapterKind::Ethernet)
{
    GatewayAdapter a;
    a.name = name;
    a.up = true;
    a.kind = kind;
    a.gateway = gateway;
    return a;
}

QStringList toList(const std::vector<std::string> &items)
{
    QStringList list;
    for (const std::string &item : items)
        list << QString::fromStdString(item);
    return list;
}

// A /proc and /sys tree in a temporary folder.
class Tree {
public:
    QString root() const { return dir.path(); }
    void file(const QString &path, const QByteArray &content)
    {
        const QString full = dir.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // type: ARPHRD number; hardware: a device link as a real NIC has; wireless: an 802.11 one.
    void iface(const QString &name, int type, const char *operstate, bool hardware, bool wireless = false)
    {
        const QString base = "sys/class/net/" + name;
        file(base + "/type", QByteArray::number(type) + "\n");
        file(base + "/operstate", QByteArray(operstate) + "\n");
        if (hardware)
            QDir().mkpath(dir.filePath(base + "/device"));
        if (wireless)
            QDir().mkpath(dir.filePath(base + "/wireless"));
    }

private:
    QTemporaryDir dir;
};

const QByteArray routeHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT          \n";
const QByteArray arpHeader = "IP address       HW type     Flags       HW address            Mask     Device\n";

QByteArray routeLine(const char *iface, const char *dest, const char *gw, const char *flags, const char *metric,
                     const char *mask)
{
    return QByteArray(iface) + "\t" + dest + "\t" + gw + "\t" + flags + "\t0\t0\t" + metric + "\t" + mask +
           "\t0\t0\t0          \n";
}

QByteArray arpLine(const char *ip, const char *flags, const char *mac, const char *dev)
{
    return QByteArray(ip).leftJustified(17, ' ') + "0x1         " + QByteArray(flags).leftJustified(12, ' ') +
           QByteArray(mac).leftJustified(22, ' ') + "*        " + dev + "\n";
}

// A laptop on wi-fi and a docking station's wire, plus everything that must not be reported.
void buildLaptop(Tree &tree)
{
    tree.iface("wlan0", 1, "up", true, true);
    tree.iface("eth0", 1, "up", true);
    tree.iface("eth1", 1, "down", true);
    tree.iface("docker0", 1, "up", false);
    tree.iface("lo", 772, "unknown", false);
    tree.iface("tun0", 65534, "unknown", false);
    tree.iface("eth3", 1, "up", true);
    tree.iface("eth4", 1, "up", true);
    tree.iface("eth5", 1, "up", true);
    tree.iface("usb0", 1, "up", true);
    tree.file("proc/net/route",
              routeHeader +
                  routeLine("wlan0", "00000000", "0100000A", "0003", "600", "00000000") + // 10.0.0.1
                  routeLine("eth0", "00000000", "0101A8C0", "0003", "100", "00000000") +  // 192.168.1.1
                  routeLine("eth0", "00000000", "FE01A8C0", "0003", "200", "00000000") +  // second: ignored
                  routeLine("eth0", "0001A8C0", "00000000", "0001", "100", "00FFFFFF") +  // on-link
                  routeLine("eth1", "00000000", "010010AC", "0003", "100", "00000000") +  // down
                  routeLine("docker0", "00000000", "010011AC", "0003", "100", "00000000") +
                  routeLine("lo", "00000000", "0100007F", "0003", "0", "00000000") +
                  routeLine("tun0", "00000000", "0100080A", "0003", "50", "00000000") +
                  routeLine("eth2", "0000000A", "0101000A", "0003", "0", "000000FF") +    // not default
                  routeLine("eth3", "00000000", "00000000", "0001", "0", "00000000") +    // no gateway
                  routeLine("eth4", "00000000", "0105A8C0", "0003", "0", "00000000") +    // ARP incomplete
                  routeLine("eth5", "00000000", "0106A8C0", "0003", "0", "00000000") +    // malformed MAC
                  routeLine("usb0", "00000000", "0107A8C0", "0003", "0", "00000000") +    // ARP on eth0
                  routeLine("../x", "00000000", "0108A8C0", "0003", "0", "00000000") +
                  "garbage line\n");
    tree.file("proc/net/arp",
              arpHeader + arpLine("192.168.1.1", "0x2", "0c:80:63:1a:2b:3c", "eth0") +
                  arpLine("192.168.1.254", "0x2", "aa:aa:aa:aa:aa:aa", "eth0") +
                  arpLine("10.0.0.1", "0x6", "A4:2B:B0:00:11:22", "wlan0") +
                  arpLine("172.16.0.1", "0x2", "11:11:11:11:11:11", "eth1") +
                  arpLine("172.17.0.1", "0x2", "22:22:22:22:22:22", "docker0") +
                  arpLine("127.0.0.1", "0x2", "33:33:33:33:33:33", "lo") +
                  arpLine("10.8.0.1", "0x2", "44:44:44:44:44:44", "tun0") +
                  arpLine("192.168.5.1", "0x0", "55:55:55:55:55:55", "eth4") +
                  arpLine("192.168.6.1", "0x2", "66:66:66:66:66", "eth5") +
                  arpLine("192.168.7.1", "0x2", "77:77:77:77:77:77", "eth0"));
}

} // namespace

class TestGateways : public QObject {
    Q_OBJECT

private slots:
    void adapterFilter_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("gateway");
        QTest::addColumn<bool>("counts");

        const uint gw = ipv4("192.168.1.1");
        const int eth = int(AdapterKind::Ethernet), wifi = int(AdapterKind::Wireless);
        QTest::newRow("wired") << "Intel(R) Ethernet Connection" << "Ethernet" << true << eth << gw << true;
        QTest::newRow("wireless") << "Wi-Fi 6 AX201" << "Wi-Fi" << true << wifi << gw << true;
        QTest::newRow("down") << "Intel(R) Ethernet" << "Ethernet" << false << eth << gw << false;
        QTest::newRow("loopback kind") << "" << "lo" << true << int(AdapterKind::Loopback) << gw << false;
        QTest::newRow("virtual kind") << "" << "br0" << true << int(AdapterKind::Virtual) << gw << false;
        QTest::newRow("other kind") << "" << "ppp0" << true << int(AdapterKind::Other) << gw << false;
        QTest::newRow("no gateway") << "Intel(R) Ethernet" << "Ethernet" << true << eth << 0u << false;
        // Each word of the list, anywhere in description or name, any case.
        const char *words[] = {"virtual",  "vpn",         "tap-",       "tap ",          "tun",       "tunnel",
                               "wireguard", "tailscale",  "zerotier",   "hyper-v",       "vmware",    "virtualbox",
                               "vbox",     "fortinet",    "forticlient", "anyconnect",   "cisco",     "globalprotect",
                               "pangp",    "openvpn",     "nordlynx",   "proton",        "wintun",    "loopback",
                               "bluetooth"};
        for (const char *word : words) {
            const QString w = QString::fromLatin1(word);
            QTest::addRow("description %s", word) << "Acme " + w.toUpper() + " Adapter" << "Ethernet 2" << true
                                                  << eth << gw << false;
            QTest::addRow("name %s", word) << "Acme Adapter" << "My" + w + "net" << true << wifi << gw << false;
        }
        QTest::newRow("inside a word") << "Fortunately fine" << "Ethernet" << true << eth << gw << false; // "tun"
        // "tap " spans description and name: the two are matched as one text.
        QTest::newRow("across the blank") << "Acme TAP" << "x" << true << eth << gw << false;
        QTest::newRow("tap alone") << "Tapestry NIC" << "eth" << true << eth << gw << true;
    }
    void adapterFilter()
    {
        QFETCH(QString, description);
        QFETCH(QString, name);
        QFETCH(bool, up);
        QFETCH(int, kind);
        QFETCH(uint, gateway);
        QFETCH(bool, counts);
        GatewayAdapter a;
        a.description = description.toStdString();
        a.name = name.toStdString();
        a.up = up;
        a.kind = AdapterKind(kind);
        a.gateway = gateway;
        QCOMPARE(platform::adapterCounts(a), counts);
    }

    void orderDuplicatesAndCap()
    {
        // Two adapters share a router; one adapter does not count: neither takes a place of
        // the four, and the order is the adapters' order, not the addresses'.
        std::vector<GatewayAdapter> adapters = {
            adapter("a", ipv4("10.0.0.6")), adapter("b", ipv4("10.0.0.1")), adapter("c", ipv4("10.0.0.1")),
            adapter("d", ipv4("10.0.0.9"), AdapterKind::Virtual), adapter("e", ipv4("10.0.0.3")),
            adapter("f", ipv4("10.0.0.4")), adapter("g", ipv4("10.0.0.5")),
        };
        std::vector<std::string> asked;
        const auto resolve = [&](const GatewayAdapter &a) {
            asked.push_back(a.name);
            const std::uint8_t last = reinterpret_cast<const std::uint8_t *>(&a.gateway)[3];
            return std::vector<std::uint8_t>{0x0c, 0x80, 0x63, 0xAB, 0x00, last};
        };
        const auto macs = platform::selectRouterMacs(adapters, resolve);
        QCOMPARE(toList(macs), QStringList({"0c:80:63:ab:00:06", "0c:80:63:ab:00:01", "0c:80:63:ab:00:03",
                                            "0c:80:63:ab:00:04"}));
        // Every counting adapter is looked at (the cut comes last); the virtual one never is.
        QCOMPARE(asked, (std::vector<std::string>{"a", "b", "c", "e", "f", "g"}));
        QCOMPARE(platform::joinRouterMacs(macs),
                 std::string("0c:80:63:ab:00:06,0c:80:63:ab:00:01,0c:80:63:ab:00:03,0c:80:63:ab:00:04"));
        QCOMPARE(platform::joinRouterMacs({}), std::string());
    }

    void resolvedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mac"); // empty: dropped
        QTest::newRow("six") << QByteArray::fromHex("0c80631a2b3c") << "0c:80:63:1a:2b:3c";
        QTest::newRow("high bytes") << QByteArray::fromHex("FFEEDDCCBBAA") << "ff:ee:dd:cc:bb:aa";
        QTest::newRow("unresolved") << QByteArray() << "";
        QTest::newRow("five") << QByteArray::fromHex("0c80631a2b") << "";
        QTest::newRow("seven") << QByteArray::fromHex("0c80631a2b3c4d") << "";
        QTest::newRow("all zero") << QByteArray(6, '\0') << "";
    }
    void resolvedBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mac);
        const auto resolve = [&](const GatewayAdapter &) {
            return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        };
        const auto macs = platform::selectRouterMacs({adapter("eth0", ipv4("10.0.0.1"))}, resolve);
        QCOMPARE(toList(macs), mac.isEmpty() ? QStringList() : QStringList{mac});
    }

    void linuxInterfaces()
    {
        Tree tree;
        buildLaptop(tree);
        const auto adapters = platform::linuxnet::readGatewayAdapters(tree.root().toStdString());
        QStringList seen;
        for (const GatewayAdapter &a : adapters) {
            const auto *g = reinterpret_cast<const unsigned char *>(&a.gateway);
            seen << QString("%1 %2 %3 %4.%5.%6.%7")
                        .arg(QString::fromStdString(a.name))
                        .arg(a.up ? "up" : "down")
                        .arg(int(a.kind))
                        .arg(g[0])
                        .arg(g[1])
                        .arg(g[2])
                        .arg(g[3]);
        }
        const QString eth = QString::number(int(AdapterKind::Ethernet));
        const QString wifi = QString::number(int(AdapterKind::Wireless));
        QCOMPARE(seen, QStringList({
                           "wlan0 up " + wifi + " 10.0.0.1",
                           "eth0 up " + eth + " 192.168.1.1",
                           "eth1 down " + eth + " 172.16.0.1",
                           "docker0 up " + QString::number(int(AdapterKind::Virtual)) + " 172.17.0.1",
                           "lo down " + QString::number(int(AdapterKind::Loopback)) + " 127.0.0.1",
                           "tun0 down " + QString::number(int(AdapterKind::Other)) + " 10.8.0.1",
                           "eth4 up " + eth + " 192.168.5.1",
                           "eth5 up " + eth + " 192.168.6.1",
                           "usb0 up " + eth + " 192.168.7.1",
                       }));
    }

    void linuxRouters()
    {
        Tree tree;
        buildLaptop(tree);
        QCOMPARE(toList(platform::linuxnet::readRoutersAt(tree.root().toStdString())),
                 QStringList({"a4:2b:b0:00:11:22", "0c:80:63:1a:2b:3c"}));
    }

    void linuxNothingToReport_data()
    {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QByteArray>("arp");
        const QByteArray defaultRoute = routeHeader + routeLine("eth0", "00000000", "0101A8C0", "0003", "0", "00000000");
        const QByteArray arp = arpHeader + arpLine("192.168.1.1", "0x2", "0c:80:63:1a:2b:3c", "eth0");
        QTest::newRow("no route table") << QByteArray() << arp;
        QTest::newRow("no default route")
            << routeHeader + routeLine("eth0", "0001A8C0", "00000000", "0001", "0", "00FFFFFF") << arp;
        QTest::newRow("no neighbour table") << defaultRoute << QByteArray();
        QTest::newRow("gateway not yet resolved") << defaultRoute << arpHeader;
    }
    void linuxNothingToReport()
    {
        QFETCH(QByteArray, route);
        QFETCH(QByteArray, arp);
        Tree tree;
        tree.iface("eth0", 1, "up", true);
        if (!route.isEmpty())
            tree.file("proc/net/route", route);
        if (!arp.isEmpty())
            tree.file("proc/net/arp", arp);
        QCOMPARE(toList(platform::linuxnet::readRoutersAt(tree.root().toStdString())), QStringList());
    }

    void thisComputer()
    {
        // Whatever this machine's network is, the real files read into well-formed addresses.
        const auto macs = platform::readRouters();
        QVERIFY(macs.size() <= platform::maxRouters);
        static const QRegularExpression form("^[0-9a-f]{2}(:[0-9a-f]{2}){5}$");
        for (const std::string &mac : macs)
            QVERIFY2(form.match(QString::fromStdString(mac)).hasMatch(), mac.c_str());
    }
};

QTEST_GUILESS_MAIN(TestGateways)
#include "test_gateways.moc"
