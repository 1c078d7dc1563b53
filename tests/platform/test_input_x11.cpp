// Runs under xvfb-run: a real X server, driven through XTest.
#include "platform/input.h"

#include <QtTest/QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// Points the source at another display (or none) while it is made.
class DisplayVariable {
public:
    explicit DisplayVariable(const QByteArray &value)
        : saved_(qgetenv("DISPLAY")), had_(qEnvironmentVariableIsSet("DISPLAY"))
    {
        if (value.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", value);
    }
    ~DisplayVariable()
    {
        if (had_)
            qputenv("DISPLAY", saved_);
        else
            qunsetenv("DISPLAY");
    }

private:
    QByteArray saved_;
    bool had_;
};

} // namespace

class TestInputX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        driver = XOpenDisplay(nullptr);
        QVERIFY2(driver, "no X display: run under xvfb-run");
        int event = 0, error = 0, major = 0, minor = 0;
        QVERIFY(XTestQueryExtension(driver, &event, &error, &major, &minor));
    }
    void cleanupTestCase()
    {
        if (driver)
            XCloseDisplay(driver);
    }

    void noDisplay_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("no server there") << QByteArray(":4711");
    }
    void noDisplay()
    {
        QFETCH(QByteArray, display);
        std::unique_ptr<platform::InputSource> source;
        {
            DisplayVariable variable(display);
            source = std::make_unique<platform::InputSource>();
        }
        QVERIFY(!source->available());
        source->request();
        QVERIFY(!source->pointer().ok);
        QVERIFY(!source->idle().ok);
    }

    void pointerAndIdle()
    {
        platform::InputSource source;
        QVERIFY(source.available());
        moveTo(10, 10);
        const platform::IdleReading first = source.idle();
        QVERIFY(first.ok);

        // No input: the idle time grows and the last-input tick stays put through many reads.
        QSet<quint32> ticks;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     const platform::IdleReading now = source.idle();
                                     ticks.insert(now.lastInputTick);
                                     return now.ok && now.idleMs >= first.idleMs + 150;
                                 }()),
                                 10000);
        QCOMPARE(ticks, QSet<quint32>{first.lastInputTick});
        const platform::IdleReading rested = source.idle();

        moveTo(321, 234);
        const platform::PointerReading moved = source.pointer();
        QVERIFY(moved.ok);
        QCOMPARE(moved.x, 321);
        QCOMPARE(moved.y, 234);
        QCOMPARE(moved.buttons, 0u);
        const platform::IdleReading afterMove = source.idle();
        QVERIFY(afterMove.ok);
        QVERIFY(afterMove.lastInputTick != rested.lastInputTick);
        QVERIFY2(afterMove.idleMs < rested.idleMs, qPrintable(QString::number(afterMove.idleMs)));
        QCOMPARE(source.idle().lastInputTick, afterMove.lastInputTick);
    }

    void answersForTheRequest()
    {
        // The server answers a request when it gets to it, so another client's move just
        // after a request may come before or after the answer; what holds is that a reading
        // answers the last request sent and that an unread answer is dropped.
        platform::InputSource source;
        moveTo(40, 40);
        source.request();
        const platform::IdleReading before = source.idle();
        QVERIFY(before.ok);
        QCOMPARE(source.pointer().x, 40);
        // Far enough from that move for the next one to be told apart from it.
        QTRY_VERIFY_WITH_TIMEOUT(source.idle().idleMs >= 200, 10000);

        source.request();
        moveTo(60, 60);
        source.request();
        const platform::PointerReading asked = source.pointer();
        QVERIFY(asked.ok);
        QCOMPARE(asked.x, 60);
        QVERIFY(source.idle().lastInputTick != before.lastInputTick);
        // Answers are read once: with no request open, the next reading asks itself.
        moveTo(70, 70);
        QCOMPARE(source.pointer().x, 70);
    }

    void buttons_data()
    {
        QTest::addColumn<uint>("xButton");
        QTest::addColumn<uint>("bit");
        QTest::newRow("left") << 1u << uint(platform::LeftButton);
        QTest::newRow("middle") << 2u << uint(platform::MiddleButton);
        QTest::newRow("right") << 3u << uint(platform::RightButton);
    }
    void buttons()
    {
        QFETCH(uint, xButton);
        QFETCH(uint, bit);
        platform::InputSource source;
        XTestFakeButtonEvent(driver, xButton, True, CurrentTime);
        XSync(driver, False);
        const platform::PointerReading down = source.pointer();
        XTestFakeButtonEvent(driver, xButton, False, CurrentTime);
        XSync(driver, False);
        QVERIFY(down.ok);
        QCOMPARE(down.buttons, bit);
        QCOMPARE(source.pointer().buttons, 0u);
    }

    void serverGoesAway()
    {
        // A display server of its own, which the test then ends: the readings stop, the
        // process does not (Xlib's default is to exit).
        QProcess server;
        server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
        QVERIFY(server.waitForStarted());
        QByteArray number;
        while (!number.contains('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        QVERIFY2(number.contains('\n'), "Xvfb gave no display number");

        std::unique_ptr<platform::InputSource> source;
        {
            DisplayVariable variable(":" + number.trimmed());
            source = std::make_unique<platform::InputSource>();
        }
        QVERIFY(source->available());
        QVERIFY(source->pointer().ok);
        QVERIFY(source->idle().ok);

        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        QVERIFY(!source->pointer().ok);
        source->request();
        QVERIFY(!source->available());
        QVERIFY(!source->idle().ok);
        QVERIFY(!source->pointer().ok);
    }

private:
    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(driver, -1, x, y, CurrentTime);
        XSync(driver, False);
    }

    Display *driver = nullptr;
};

QTEST_GUILESS_MAIN(TestInputX11)
#include "test_input_x11.moc"
