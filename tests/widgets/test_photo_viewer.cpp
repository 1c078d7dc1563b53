#include <QtTest>

#include "support/root_window.h"
#include "support/renders.h"
#include "support/drain.h"
#include "support/tasks.h"
#include "support/test_server.h"
#include "support/wine.h"
#include "support/wire_server.h"

#include "core/reply_body.h"

#include "widgets/navigator.h"
#include "widgets/net_image.h"
#include "widgets/overlay.h"
#include "widgets/photo_viewer.h"
#include "widgets/theme.h"

#include <QBuffer>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

Q_DECLARE_METATYPE(WireServer::Framing)

namespace {

struct Window : RootWindow {
    explicit Window(QSize size) : RootWindow(size, true) {}
    PhotoViewer *viewer() const { return window.findChild<PhotoViewer *>(); }
};

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x2b, 0x6c, 0xb0));
    gradient.setColorAt(1, QColor(0xf6, 0xad, 0x55));
    p.fillRect(image.rect(), gradient);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void wheel(QWidget *target, QPoint at, int notches)
{
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

void drag(QWidget *target, QPoint from, QPoint to)
{
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(target, (from + to) / 2);
    QTest::mouseMove(target, to);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

class PhotoViewerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAppFonts(); }
    void init() { NetImage::clearCache(); }
    void cleanup() { drainDeferredWork(); }
    void startIndex_data();
    void startIndex();
    void titles_data();
    void titles();
    void opensOverTheSheet();
    void paging();
    void zoomAndPan();
    void imageReplyLimit_data();
    void imageReplyLimit();
    void renders_data();
    void renders();
};

void PhotoViewerTest::startIndex_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("tapped");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("index");
    const QStringList ab{"A", "B"};
    QTest::newRow("plain list") << QStringList{"A", "B", "C"} << 1 << QStringList{"A", "B", "C"} << 1;
    QTest::newRow("tap A after an empty address") << QStringList{"", "A", "B"} << 1 << ab << 0;
    QTest::newRow("tap B after an empty address") << QStringList{"", "A", "B"} << 2 << ab << 1;
    QTest::newRow("tapped empty opens the next photo") << QStringList{"A", "", "B"} << 1 << ab << 1;
    QTest::newRow("tapped empty first") << QStringList{"", "A", "B"} << 0 << ab << 0;
    QTest::newRow("tapped empty last: the last photo") << QStringList{"A", "B", ""} << 2 << ab << 1;
    QTest::newRow("beyond the end") << ab << 5 << ab << 1;
    QTest::newRow("negative") << ab << -3 << ab << 0;
    QTest::newRow("nothing") << QStringList{} << 0 << QStringList{} << 0;
    QTest::newRow("only empty addresses") << QStringList{"", ""} << 1 << QStringList{} << 0;
}

// The tap counts in the caller's list; the viewer's index follows the dropped addresses.
void PhotoViewerTest::startIndex()
{
    QFETCH(QStringList, urls);
    QFETCH(int, tapped);
    QFETCH(QStringList, shown);
    QFETCH(int, index);
    const PhotoStart start = photoStart(urls, tapped);
    QCOMPARE(start.urls, shown);
    QCOMPARE(start.index, index);

    // Nothing to show: nothing opens and the task is already complete.
    if (shown.isEmpty()) {
        Window w(QSize(800, 600));
        const auto opened = launch(showPhotos(w.home, urls, tapped));
        QVERIFY(opened->finished);
        QVERIFY(!w.window.findChild<Overlay *>());
    }
}

void PhotoViewerTest::titles_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("title");
    QTest::newRow("single") << 0 << 1 << "Photo";
    QTest::newRow("first of two") << 0 << 2 << "Photo 1 of 2";
    QTest::newRow("third of five") << 2 << 5 << "Photo 3 of 5";
}

void PhotoViewerTest::titles()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(QString, title);
    QCOMPARE(PhotoViewer::titleFor(index, count), title);
    QStringList urls;
    for (int k = 0; k < count; ++k)
        urls << TestServer::closedBase() + QStringLiteral("/p%1.png").arg(k);
    PhotoViewer viewer(urls, index);
    QCOMPARE(viewer.count(), count);
    QCOMPARE(viewer.titleLabel()->text(), title);
}

// Opened from a sheet, the viewer covers the whole window above it; Escape and the close
// button leave the sheet open beneath, and the call completes when the viewer has gone.
void PhotoViewerTest::opensOverTheSheet()
{
    Window w(QSize(1280, 820));
    QPointer<QWidget> inSheet;
    const auto sheet = launch(showSheet(w.home, [&inSheet] {
        auto *content = new QPushButton(QStringLiteral("Photos"));
        inSheet = content;
        return content;
    }));
    QTRY_VERIFY(inSheet && inSheet->isVisible());
    Overlay *sheetOverlay = Overlay::of(inSheet);

    for (const bool byEscape : {true, false}) {
        const QStringList urls{QString(), TestServer::closedBase() + "/a.png", TestServer::closedBase() + "/b.png"};
        const auto viewing = launch(showPhotos(inSheet, urls, 1));
        PhotoViewer *viewer = w.viewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->index(), 0);
        QCOMPARE(viewer->titleLabel()->text(), QStringLiteral("Photo 1 of 2"));
        QCOMPARE(QRect(viewer->mapTo(&w.window, QPoint(0, 0)), viewer->size()), w.window.rect());
        // Above the sheet: the window's topmost widget at the sheet's centre is the viewer's.
        const QPoint centre = sheetOverlay->panel()->mapTo(&w.window, sheetOverlay->panel()->rect().center());
        QVERIFY(viewer->isAncestorOf(w.window.childAt(centre)));
        QTRY_VERIFY(viewer->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(!viewing->finished);

        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(viewing->finished);
        QVERIFY(viewing->ok());
        drainDeferredWork();
        QVERIFY(!w.viewer());
        QVERIFY(!sheet->finished);
        QVERIFY(inSheet && inSheet->isVisible());
    }
    w.root->popToFirst();
    QTRY_VERIFY(sheet->finished);
}

// Left and Right, the side arrows and a drag across the photo page; the title follows and
// the ends hold.
void PhotoViewerTest::paging()
{
    Window w(QSize(900, 700));
    QStringList urls;
    for (int k = 0; k < 3; ++k)
        urls << TestServer::closedBase() + QStringLiteral("/p%1.png").arg(k);
    const auto viewing = launch(showPhotos(w.home, urls, 0));
    PhotoViewer *viewer = w.viewer();
    QVERIFY(viewer);
    QTRY_VERIFY(viewer->isAncestorOf(QApplication::focusWidget()));
    QStringList titles;
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        titles << viewer->titleLabel()->text();
    };
    QVERIFY(!viewer->previousButton()->isVisible());
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QVERIFY(!viewer->nextButton()->isVisible());
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    QCOMPARE(titles, (QStringList{"Photo 2 of 3", "Photo 3 of 3", "Photo 3 of 3", "Photo 2 of 3"}));

    QTest::mouseClick(viewer->previousButton(), Qt::LeftButton);
    QCOMPARE(viewer->index(), 0);
    QTest::mouseClick(viewer->nextButton(), Qt::LeftButton);
    QCOMPARE(viewer->index(), 1);
    PhotoPage *page = viewer->currentPage();
    const QPoint mid = page->rect().center();
    drag(page, mid, mid + QPoint(-120, 10));
    QCOMPARE(viewer->index(), 2);
    drag(viewer->currentPage(), mid, mid + QPoint(120, 0));
    QCOMPARE(viewer->index(), 1);
    // A short or mostly upright drag turns nothing.
    drag(viewer->currentPage(), mid, mid + QPoint(30, 0));
    drag(viewer->currentPage(), mid, mid + QPoint(70, 140));
    QCOMPARE(viewer->index(), 1);
    QCOMPARE(viewer->titleLabel()->text(), QStringLiteral("Photo 2 of 3"));
    w.root->popToFirst();
    QTRY_VERIFY(viewing->finished);
}

// The wheel zooms from the fitted size up to 5 times about the pointer and never below;
// dragging a zoomed photo pans it no further than its edges; a photo that fails shows the
// broken-image mark on its own page only.
void PhotoViewerTest::zoomAndPan()
{
    TestServer server;
    server.on("GET", "/wide.png", TestReply::raw(200, png(QSize(400, 200)), "image/png"));
    PhotoViewer viewer(QStringList{server.base() + "/wide.png", server.base() + "/missing.png"}, 0);
    viewer.resize(800, 656); // the bar takes 56: a page of 800 x 600
    viewer.show();
    PhotoPage *page = viewer.currentPage();
    QTRY_COMPARE(page->image()->state(), NetImage::State::loaded);
    QCOMPARE(page->size(), QSize(800, 600));
    const QRect fitted(0, 100, 800, 400);
    QCOMPARE(page->photoRect(), fitted);

    // The point under the pointer stays under it.
    const QPoint at(200, 300);
    wheel(page, at, 1);
    QCOMPARE(page->zoom(), PhotoPage::kNotch);
    const QRect r = page->photoRect();
    QCOMPARE(r.size(), QSize(1000, 500));
    QVERIFY(qAbs((at.x() - r.x()) / qreal(r.width()) - 0.25) < 0.002);
    QVERIFY(qAbs((at.y() - r.y()) / qreal(r.height()) - 0.5) < 0.002);

    wheel(page, at, 30);
    QCOMPARE(page->zoom(), PhotoPage::kMaxZoom);
    QCOMPARE(page->photoRect().size(), QSize(4000, 2000));
    wheel(page, at, -60);
    QCOMPARE(page->zoom(), PhotoPage::kMinZoom);
    QCOMPARE(page->photoRect(), fitted);
    // Unzoomed, dragging neither pans nor (this short) turns the page.
    drag(page, QPoint(400, 300), QPoint(440, 420));
    QCOMPARE(page->photoRect(), fitted);

    // Zoomed twice: 1600 x 800 on 800 x 600, so at most 400 sideways and 100 up or down.
    page->zoomTo(2, page->rect().center());
    drag(page, QPoint(100, 100), QPoint(1500, 1500));
    QCOMPARE(page->photoRect().topLeft(), QPoint(0, 0));
    drag(page, QPoint(700, 500), QPoint(-900, -900));
    QCOMPARE(page->photoRect().bottomRight(), QPoint(799, 599));
    QCOMPARE(viewer.index(), 0);

    // Leaving the page resets its zoom; the failed photo's page shows its own mark.
    QTest::keyClick(&viewer, Qt::Key_Right);
    QCOMPARE(viewer.index(), 1);
    QCOMPARE(page->zoom(), PhotoPage::kMinZoom);
    QTRY_COMPARE(viewer.currentPage()->image()->state(), NetImage::State::failed);
    QCOMPARE(viewer.currentPage()->image()->placeholderIcon(), std::optional<char32_t>(NetImage::kBrokenImageIcon));
    QCOMPARE(page->image()->state(), NetImage::State::loaded);
    QCOMPARE(viewer.titleLabel()->text(), QStringLiteral("Photo 2 of 2"));
}

void PhotoViewerTest::imageReplyLimit_data()
{
    QTest::addColumn<WireServer::Framing>("framing");
    QTest::addColumn<qint64>("announced"); // Content-Length; -1: the real one
    QTest::addColumn<qint64>("size");      // the photo and filler after it
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("loads");
    const qint64 limit = ReplyBody::kImageLimit;
    using F = WireServer::Framing;
    // What follows the photo's end mark is ignored by the decoder, so it still shows.
    QTest::newRow("a photo of exactly the limit") << F::length << qint64(-1) << limit << true << true;
    QTest::newRow("length announced over the limit") << F::length << limit + 1 << qint64(0) << false << false;
    QTest::newRow("no length, without end") << F::close << qint64(-1) << 3 * limit << false << false;
}

// An address that sends more than any photo fails as a broken image, without waiting for
// the rest or holding it.
void PhotoViewerTest::imageReplyLimit()
{
    QFETCH(WireServer::Framing, framing);
    QFETCH(qint64, announced);
    QFETCH(qint64, size);
    QFETCH(bool, ends);
    QFETCH(bool, loads);
    QCOMPARE(ReplyBody::kImageLimit, qint64(24) << 20);

    WireServer::Reply reply;
    reply.framing = framing;
    reply.body = png(QSize(40, 20));
    reply.filler = qMax(qint64(0), size - reply.body.size());
    reply.announced = announced;
    reply.ends = ends;
    WireServer server(reply);
    QVERIFY(server.isListening());
    NetImage image(server.base() + "/photo.png", 80, 40);
    QTRY_VERIFY_WITH_TIMEOUT(image.state() != NetImage::State::loading, 30000);
    QCOMPARE(image.state(), loads ? NetImage::State::loaded : NetImage::State::failed);
    if (loads) {
        QCOMPARE(image.image().size(), QSize(40, 20));
        return;
    }
    QVERIFY2(server.bodyBytesSent() <= ReplyBody::kImageLimit + WireServer::bufferSlack(),
             qPrintable(QString::number(server.bodyBytesSent())));
    if (!ends && runningUnderWine())
        QSKIP("wine does not tell a server socket whose sends are waiting that its client closed");
    QTRY_COMPARE(server.closedByClient(), 1);
}

void PhotoViewerTest::renders_data()
{
    Renders::addSizeRows();
}

// The viewer over a page, at both sizes in both looks; with QV_RENDER_DIR set the pictures
// are kept.
void PhotoViewerTest::renders()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    applyTheme(dark ? Brightness::dark : Brightness::light);
    TestServer server;
    server.on("GET", "/photo.png", TestReply::raw(200, png(QSize(1200, 800)), "image/png"));
    Window w(size);
    const QStringList urls{server.base() + "/other.png", server.base() + "/photo.png", server.base() + "/third.png"};
    const auto viewing = launch(showPhotos(w.home, urls, 1));
    PhotoViewer *viewer = w.viewer();
    QVERIFY(viewer);
    QTRY_COMPARE(viewer->currentPage()->image()->state(), NetImage::State::loaded);
    QCoreApplication::processEvents();
    // The photo stands whole inside its page, touching two opposite edges.
    const QRect photo = viewer->currentPage()->photoRect();
    QVERIFY(viewer->currentPage()->rect().contains(photo));
    QVERIFY(photo.width() == viewer->currentPage()->width() || photo.height() == viewer->currentPage()->height());
    const QImage picture = w.window.grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(Renders::keep(picture, QStringLiteral("photo-viewer"), size, dark));
    w.root->popToFirst();
    QTRY_VERIFY(viewing->finished);
    applyTheme(Brightness::light);
}

QTEST_MAIN(PhotoViewerTest)
#include "test_photo_viewer.moc"
