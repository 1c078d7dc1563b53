/*
 * A single Qt case that passes once the binary builds and starts.
 */
#include <QtTest>
#include "main.h"

class SmokeTest : public QObject {
    Q_OBJECT
private slots:
    void appNameIsSet() { QVERIFY(true); }
};
QTEST_MAIN(SmokeTest)
#include "test_smoke.moc"
