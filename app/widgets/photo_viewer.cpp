/*
 * Shows a list of photos one page at a time over the whole window, with zoom, panning and paging.
 * showPhotos drops the empty addresses through photoStart, opens a PhotoViewer in an overlay and
 * waits until that closes. Arrows, keys and swipes all change page through setIndex, which keeps
 * the stack, the title and the arrows in step. A PhotoPage holds its own zoom and pan, and place()
 * turns them into the geometry of the child image, so a change to either value has to be followed
 * by place().
 */
#include "widgets/photo_viewer.h"

#include "widgets/icons.h"
#include "widgets/net_image.h"
#include "widgets/overlay.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "widgets/window_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarHeight = 56;
// The side of the placeholder box while the photo loads or after it failed.
constexpr int kPlaceholderSide = 96;
// How far a drag across an unzoomed photo must go to turn the page.
constexpr int kSwipeDistance = 60;
// Has to lie above kMinZoom, or a double click on an unzoomed photo would change nothing, and
// zoomTo would cut it at kMaxZoom.
constexpr qreal kDoubleClickZoom = 2.5;

// The bar's and the side arrows' buttons: white on black whatever the theme. They take no
// focus, so the keys stay with the viewer.
QPushButton *lightButton(char32_t icon, const QString &tip, bool disc, QWidget *parent)
{
    auto *button = new QPushButton(Icons::glyph(icon), parent);
    button->setProperty("kind", QStringLiteral("icon"));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // The side arrows sit on the photo itself: a dark disc reads on light and dark photos.
    const QString rest = disc ? QStringLiteral("rgba(0, 0, 0, 0.45)") : QStringLiteral("transparent");
    const QString hover = disc ? QStringLiteral("rgba(0, 0, 0, 0.62)") : QStringLiteral("rgba(255, 255, 255, 0.16)");
    // The arguments fill the markers in number order, and the second one fills both the width and
    // the height. The radius is half the minimum side (24 of 48, 20 of 40), which rounds the
    // button into a circle.
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; min-width: %2px; "
                                         "min-height: %2px; border-radius: %3px; }"
                                         "QPushButton:hover, QPushButton:pressed { background: %4; }")
                              .arg(rest)
                              .arg(disc ? 48 : 40)
                              .arg(disc ? 24 : 20)
                              .arg(hover));
    return button;
}

} // namespace

// ---- PhotoPage ----

PhotoPage::PhotoPage(const QString &url, QWidget *parent) : QWidget(parent)
{
    m_image = new NetImage(url, std::nullopt, std::nullopt, NetImage::Fit::fill, 0, this);
    // Presses, drags and the wheel then reach the page itself, with positions in page coordinates,
    // which zoomTo and the drag arithmetic rely on.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Once the photo loads, fitted() changes from the placeholder square to the real proportions,
    // so the pan limits and the geometry are worked out again.
    connect(m_image, &NetImage::stateChanged, this, [this] {
        m_pan = clampedPan(m_pan);
        place();
    });
    place();
}

// The size at zoom 1. A 4000 x 3000 photo in an 800 x 800 page gives 800 x 600, and a photo
// smaller than the page is enlarged to fit as well. Without a usable image it is the placeholder
// square, cut down to a page smaller than that.
QSizeF PhotoPage::fitted() const
{
    const QImage image = m_image->image();
    if (m_image->state() != NetImage::State::loaded || image.isNull()) {
        const qreal side = std::min<qreal>({kPlaceholderSide, qreal(width()), qreal(height())});
        return {side, side};
    }
    return QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
}

// The pan is the offset of the photo's centre from the page's centre. Rounding goes outwards to
// whole pixels, so the rectangle covers the whole computed area.
QRect PhotoPage::photoRect() const
{
    const QSizeF drawn = fitted() * m_zoom;
    const QPointF centre = QRectF(rect()).center() + m_pan;
    return QRectF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2, drawn.width(), drawn.height())
        .toAlignedRect();
}

// The pan may reach half of what overhangs the page on each axis. A photo fitted to 800 x 600 in
// an 800 x 800 page measures 1600 x 1200 at zoom 2, so x is held to 400 either way and y to 200.
// An axis without overhang gets the limit 0, which centres the photo and keeps the lower bound of
// std::clamp from passing the upper.
QPointF PhotoPage::clampedPan(QPointF pan) const
{
    const QSizeF drawn = fitted() * m_zoom;
    const qreal x = std::max(0.0, (drawn.width() - width()) / 2);
    const qreal y = std::max(0.0, (drawn.height() - height()) / 2);
    return {std::clamp(pan.x(), -x, x), std::clamp(pan.y(), -y, y)};
}

void PhotoPage::zoomTo(qreal zoom, QPointF anchor)
{
    const qreal next = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (next == m_zoom)
        return;
    // The photo's point under the anchor stays under it.
    const QPointF fromCentre = anchor - QRectF(rect()).center();
    // With no pan, zooming from 1 to 2 about a point 100 right of the centre gives 100 - 100 * 2 =
    // -100: the point moves out to 200 and the pan brings it back to 100. The clamp below may
    // still shift it near the photo's edge, and it reads m_zoom, so the new zoom is stored first.
    const QPointF pan = fromCentre - (fromCentre - m_pan) * (next / m_zoom);
    m_zoom = next;
    m_pan = clampedPan(pan);
    setCursor(m_zoom > kMinZoom ? Qt::OpenHandCursor : Qt::ArrowCursor);
    place();
}

void PhotoPage::resetZoom()
{
    m_zoom = kMinZoom;
    m_pan = QPointF();
    unsetCursor();
    place();
}

void PhotoPage::place() { m_image->setGeometry(photoRect()); }

void PhotoPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_pan = clampedPan(m_pan);
    place();
}

void PhotoPage::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A purely sideways scroll has no vertical part and is left to the parent.
    if (delta == 0) {
        event->ignore();
        return;
    }
    // The exponent makes small steps add up: two half notches (60 each) zoom exactly as one full
    // notch, and the same turn back undoes it unless a limit was met.
    zoomTo(m_zoom * std::pow(kNotch, delta / 120.0), event->position());
    event->accept();
}

void PhotoPage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Moves are measured from the press, not from the previous move. A pointer that ran past the
    // pan limit has to come back to it before the photo follows again.
    m_dragging = true;
    m_dragFrom = event->position();
    m_panFrom = m_pan;
    if (m_zoom > kMinZoom)
        setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void PhotoPage::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || m_zoom <= kMinZoom)
        return;
    m_pan = clampedPan(m_panFrom + (event->position() - m_dragFrom));
    place();
}

void PhotoPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    if (m_zoom > kMinZoom) {
        setCursor(Qt::OpenHandCursor);
        return;
    }
    // Only an unzoomed drag gets here, as a zoomed one has already panned. Going 80 left and 30
    // down emits +1, the next photo; 80 left and 90 down is more vertical than sideways and does
    // nothing.
    const QPointF moved = event->position() - m_dragFrom;
    if (std::abs(moved.x()) >= kSwipeDistance && std::abs(moved.x()) > std::abs(moved.y()))
        emit swiped(moved.x() < 0 ? 1 : -1);
}

// Toggles between the fitted size and the closer zoom. It does not set m_dragging, so the release
// that ends the double click is ignored by mouseReleaseEvent.
void PhotoPage::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_zoom > kMinZoom)
        resetZoom();
    else
        zoomTo(kDoubleClickZoom, event->position());
}

// ---- PhotoViewer ----

PhotoViewer::PhotoViewer(QStringList urls, int initial, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_photo_viewer"));

    auto *bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    m_close = lightButton(Icons::close, QStringLiteral("Close"), false, bar);
    m_close->setObjectName(QStringLiteral("qv_photo_close"));
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (Overlay *overlay = Overlay::of(this))
            overlay->close();
    });
    m_title = new TextLabel(QString(), Text::style(ThemeX::t().titleLarge).ink(Brand::white).noWrap()
                                         .named(QStringLiteral("qv_photo_title")), bar);
    barRow->addWidget(m_close, 0, Qt::AlignVCenter);
    barRow->addWidget(m_title, 1, Qt::AlignVCenter);

    m_stage = new QWidget(this);
    m_stage->setObjectName(QStringLiteral("qv_photo_stage"));
    // The stage holds the keyboard inside the overlay: Left and Right come here, the rest
    // (Escape) goes on to the overlay.
    m_stage->setFocusPolicy(Qt::StrongFocus);
    auto *stack = new QStackedLayout(m_stage);
    stack->setContentsMargins(0, 0, 0, 0);
    // Pages enter the stack and m_pages in the same order, so one index serves both.
    for (const QString &url : std::as_const(urls)) {
        auto *page = new PhotoPage(url, m_stage);
        connect(page, &PhotoPage::swiped, this, [this](int direction) { setIndex(m_index + direction); });
        stack->addWidget(page);
        m_pages << page;
    }
    // The arrows are children of the stage but not in its layout, which would treat them as pages.
    // placeArrows positions them by hand, and the event filter below tells it when the stage
    // changes size.
    m_previous = lightButton(Icons::chevronLeft, QStringLiteral("Previous photo"), true, m_stage);
    m_next = lightButton(Icons::chevronRight, QStringLiteral("Next photo"), true, m_stage);
    connect(m_previous, &QPushButton::clicked, this, [this] { setIndex(m_index - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { setIndex(m_index + 1); });
    m_stage->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_stage, 1);

    // No page counts as current yet. With the default 0, setIndex(0) would return early as no
    // change and leave the title empty and the arrows unset.
    m_index = -1;
    setIndex(initial);
}

QString PhotoViewer::titleFor(int index, int count)
{
    if (count <= 1)
        return QStringLiteral("Photo");
    return QStringLiteral("Photo ") + QString::number(index + 1) + QStringLiteral(" of ") + QString::number(count);
}

QString PhotoViewer::title() const { return titleFor(m_index, count()); }

void PhotoViewer::setIndex(int index)
{
    if (m_pages.isEmpty())
        return;
    // Paging past either end is clamped back to the current page and stops at the next check, so
    // the zoom survives a press of Left on the first photo.
    const int next = std::clamp(index, 0, int(m_pages.size()) - 1);
    if (next == m_index)
        return;
    // Has to run before m_index changes, because currentPage() reads it. On the first call the
    // index is -1 and the page null.
    if (PhotoPage *leaving = currentPage())
        leaving->resetZoom();
    m_index = next;
    static_cast<QStackedLayout *>(m_stage->layout())->setCurrentIndex(next);
    m_title->setText(title());
    m_previous->setVisible(m_index > 0);
    m_next->setVisible(m_index < count() - 1);
    // The arrows share their parent with the pages, so they are put on top again after a page
    // change.
    placeArrows();
    emit indexChanged(m_index);
}

void PhotoViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// The stage has the focus and leaves these keys unhandled, so they arrive here as its parent. Left
// and Right are accepted even at the ends of the list, which keeps them from travelling on.
void PhotoViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        setIndex(m_index - 1);
        event->accept();
        return;
    case Qt::Key_Right:
        setIndex(m_index + 1);
        event->accept();
        return;
    default:
        event->ignore();
    }
}

bool PhotoViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stage && event->type() == QEvent::Resize)
        placeArrows();
    return QWidget::eventFilter(watched, event);
}

void PhotoViewer::placeArrows()
{
    // The previous button's size serves both arrows. In a stage of 800 x 600 with 48 pixel
    // buttons, y is 276 and the next arrow starts at x = 736.
    const QSize size = m_previous->sizeHint().expandedTo(QSize(48, 48));
    const int y = (m_stage->height() - size.height()) / 2;
    m_previous->setGeometry(16, y, size.width(), size.height());
    m_next->setGeometry(m_stage->width() - 16 - size.width(), y, size.width(), size.height());
    m_previous->raise();
    m_next->raise();
}

// ---- showPhotos ----

PhotoStart photoStart(const QStringList &urls, int tapped)
{
    // `before` counts the kept addresses ahead of the tapped one, which is its index in the new
    // list. For "a", "", "b", "c" with 2 tapped, only "a" counts, so the index is 1, "b"; tapping
    // the empty one gives 1 too.
    PhotoStart start;
    int before = 0;
    for (int k = 0; k < urls.size(); ++k) {
        if (urls.at(k).isEmpty())
            continue;
        if (k < tapped)
            ++before;
        start.urls << urls.at(k);
    }
    // The empty list is handled apart because std::clamp must not get an upper bound of -1 below
    // its lower bound 0.
    start.index = start.urls.isEmpty() ? 0 : std::clamp(before, 0, int(start.urls.size()) - 1);
    return start;
}

QCoro::Task<> showPhotos(QWidget *context, QStringList urls, int index)
{
    const PhotoStart start = photoStart(urls, index);
    if (!context || start.urls.isEmpty())
        co_return;
    auto *viewer = new PhotoViewer(start.urls, start.index);
    Overlay *overlay = WindowLayer::open(context, viewer, WindowLayer::fullWindow());
    // The overlay's answer is dropped, since the viewer chooses nothing; only the moment of
    // closing matters to the caller.
    auto closed = overlay->result();
    co_await std::move(closed);
}
