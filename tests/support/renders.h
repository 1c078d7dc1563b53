#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <QtTest>

// The pictures a `renders` case paints: both window sizes in both looks (columns `size` and
// `dark`), kept as PNGs in the folder QV_RENDER_DIR names. They are for the eye, so they are
// made only when asked for (scripts/pictures); a case that also checks the layout runs always.
namespace Renders {

inline bool asked() { return !qEnvironmentVariableIsEmpty("QV_RENDER_DIR"); }

inline void addSizeRows()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("wide light") << QSize(1280, 820) << false;
    QTest::newRow("wide dark") << QSize(1280, 820) << true;
    QTest::newRow("narrow light") << QSize(420, 800) << false;
    QTest::newRow("narrow dark") << QSize(420, 800) << true;
}

// <QV_RENDER_DIR>/<file>.png; true when not asked for or saved.
inline bool keepAs(const QImage &picture, const QString &file)
{
    const QString dir = qEnvironmentVariable("QV_RENDER_DIR");
    return dir.isEmpty() || picture.save(QStringLiteral("%1/%2.png").arg(dir, file));
}

// <QV_RENDER_DIR>/<name>-<width>x<height>-<light|dark>.png; true when not asked for or saved.
inline bool keep(const QImage &picture, const QString &name, QSize size, bool dark)
{
    return keepAs(picture, QStringLiteral("%1-%2x%3-%4")
                               .arg(name)
                               .arg(size.width())
                               .arg(size.height())
                               .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
}

} // namespace Renders

// First in a `renders_data` whose case only paints: outside a pictures run it is skipped
// whole, before any row sets anything up.
#define QV_PICTURES_ONLY()                                                                       \
    do {                                                                                         \
        if (!Renders::asked())                                                                   \
            QSKIP("pictures are made when asked: scripts/pictures, or QV_RENDER_DIR set");       \
    } while (false)
