#pragma once
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QCoro/QCoroTask>

class NetImage;
class QLabel;
class QPushButton;

// One photo of the viewer: the network image fitted whole inside the page, zoomed from 1 (the
// fitted size) to 5 times about the pointer by the wheel, and panned by dragging while zoomed.
// The photo never gets smaller than the fitted size, and the pan never shows more background
// beside a zoomed photo than the fitted one had.
class PhotoPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMinZoom = 1;
    static constexpr qreal kMaxZoom = 5;
    // One wheel notch (120 units) zooms by this factor.
    static constexpr qreal kNotch = 1.25;

    explicit PhotoPage(const QString &url, QWidget *parent = nullptr);

    NetImage *image() const { return m_image; }
    qreal zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    // Zooms to `zoom` (held to 1..5) keeping the photo's point under `anchor` (page
    // coordinates) in place.
    void zoomTo(qreal zoom, QPointF anchor);
    void resetZoom();
    // Where the photo is drawn now.
    QRect photoRect() const;

signals:
    // A drag across an unzoomed photo: -1 to go back, +1 to go on.
    void swiped(int direction);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QSizeF fitted() const;
    QPointF clampedPan(QPointF pan) const;
    void place();

    NetImage *m_image;
    qreal m_zoom = 1;
    QPointF m_pan;
    bool m_dragging = false;
    QPointF m_dragFrom;
    QPointF m_panFrom;
};

// The photos of one report or session, one page at a time on black, with a black bar holding
// the close button and the title ("Photo", or "Photo 3 of 5"). Left and Right page, as do the
// arrows at the sides and a drag across an unzoomed photo; Escape closes the overlay it sits in.
class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    // `urls` is never empty and `initial` within it when made by showPhotos.
    PhotoViewer(QStringList urls, int initial, QWidget *parent = nullptr);

    int index() const { return m_index; }
    int count() const { return int(m_pages.size()); }
    QString title() const;
    static QString titleFor(int index, int count);
    // Shows the page `index` (held to the list), its zoom reset.
    void setIndex(int index);
    PhotoPage *page(int index) const { return m_pages.value(index); }
    PhotoPage *currentPage() const { return page(m_index); }

    QLabel *titleLabel() const { return m_title; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }

signals:
    void indexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeArrows();

    QList<PhotoPage *> m_pages;
    QWidget *m_stage;
    QLabel *m_title;
    QPushButton *m_close;
    QPushButton *m_previous;
    QPushButton *m_next;
    int m_index = 0;
};

// What a tap on one of the caller's addresses opens: the addresses without the empty ones, and
// the index of the tapped one among them. The tap counts in the caller's list, so the index
// moves with the dropped addresses; a tapped empty address opens the next photo, and a tap
// beyond either end opens the first or the last.
struct PhotoStart {
    QStringList urls;
    int index = 0;
};
PhotoStart photoStart(const QStringList &urls, int tapped);

// Opens the viewer over the whole window (above any open sheet or dialog, which stay open
// beneath it) at the photo tapped, `index` counted in `urls`. Completes when the viewer has
// closed, or at once when no address is left to show.
QCoro::Task<> showPhotos(QWidget *context, QStringList urls, int index);
