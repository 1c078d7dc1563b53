/*
 * Checks which states AppLifecycle announces and in what order, first by calling update() with
 * plain flags, then by handing it a real window through watch(). Both tests gather the changed
 * signal in a list, so a skipped, repeated or misplaced state fails even when the final state is
 * right. Going down the order is resumed, inactive, hidden, paused, and coming back passes the
 * same states in reverse.
 */
#include <QtTest>

#include "widgets/app_lifecycle.h"

#include <QWidget>

using State = AppLifecycle::State;
Q_DECLARE_METATYPE(QList<AppLifecycle::State>)

namespace {
struct Look {
    bool shown, minimized, active;
};
} // namespace
Q_DECLARE_METATYPE(Look)

class AppLifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void transitions_data();
    void transitions();
    void followsWindow();
};

void AppLifecycleTest::transitions_data()
{
    QTest::addColumn<Look>("look");
    QTest::addColumn<QList<State>>("announced");
    QTest::newRow("active again") << Look{true, false, true} << QList<State>{};
    QTest::newRow("loses focus") << Look{true, false, false} << QList<State>{State::inactive};
    QTest::newRow("minimised")
        << Look{true, true, false} << QList<State>{State::inactive, State::hidden, State::paused};
    QTest::newRow("hidden to the tray")
        << Look{false, false, false} << QList<State>{State::inactive, State::hidden, State::paused};
}

void AppLifecycleTest::transitions()
{
    QFETCH(Look, look);
    QFETCH(QList<State>, announced);
    AppLifecycle lifecycle;
    QCOMPARE(lifecycle.state(), State::resumed);
    QList<State> seen;
    connect(&lifecycle, &AppLifecycle::changed, this, [&seen](State s) { seen << s; });
    lifecycle.update(look.shown, look.minimized, look.active);
    QCOMPARE(seen, announced);

    // And back: the same states in reverse.
    seen.clear();
    lifecycle.update(true, false, true);
    QList<State> back;
    for (auto it = announced.crbegin(); it != announced.crend(); ++it) {
        // The deepest state is where the way back starts, so it is not announced again, and
        // resumed closes the list: inactive, hidden, paused comes back as hidden, inactive,
        // resumed. An empty list stays empty.
        if (it != announced.crbegin())
            back << *it;
    }
    if (!announced.isEmpty())
        back << State::resumed;
    QCOMPARE(seen, back);
    QCOMPARE(lifecycle.state(), State::resumed);
}

void AppLifecycleTest::followsWindow()
{
    QWidget window;
    AppLifecycle lifecycle;
    lifecycle.watch(&window); // not shown yet: paused, nothing announced
    QCOMPARE(lifecycle.state(), State::paused);
    QList<State> seen;
    // Connected after watch(), so the list holds only what showing the window brings.
    connect(&lifecycle, &AppLifecycle::changed, this, [&seen](State s) { seen << s; });

    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(lifecycle.state(), State::resumed);
    QCOMPARE(seen, (QList<State>{State::hidden, State::inactive, State::resumed}));

    seen.clear();
    window.hide();
    // Compared with no wait, so all three must be announced before hide() returns.
    QCOMPARE(seen, (QList<State>{State::inactive, State::hidden, State::paused}));

    seen.clear();
    window.showMinimized();
    QTest::qWait(0);
    QCOMPARE(lifecycle.state(), State::paused);
}

QTEST_MAIN(AppLifecycleTest)
#include "test_app_lifecycle.moc"
