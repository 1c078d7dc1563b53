#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <QtTest>

// The pictures a `renders` case paints: both window sizes in both looks (columns `size` and
// `dark`), kept as PNGs when QV_RENDER_DIR names a folder.
namespace Renders {

inline void addSizeRows()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide light") << QSize(1280, 820) << false;
    QTest::newRow("wide dark") << QSize(1280, 820) << true;
    QTest::newRow("narrow light") << QSize(420, 800) << false;
    QTest::newRow("narrow dark") << QSize(420, 800) << true;
}

// <QV_RENDER_DIR>/<name>-<width>x<height>-<light|dark>.png; true when not asked for or saved.
inline bool keep(const QImage &picture, const QString &name, QSize size, bool dark)
{
    const QString dir = qEnvironmentVariable("QV_RENDER_DIR");
    if (dir.isEmpty())
        return true;
    return picture.save(QStringLiteral("%1/%2-%3x%4-%5.png")
                            .arg(dir, name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
}

} // namespace Renders
