/*
 * Fetches an image over the network, caches the decoded result and paints it fitted into a box,
 * with a placeholder until it is there. setUrl() settles empty, unfetchable and cached addresses
 * on the spot and otherwise starts the coroutine load(). Each address change raises m_generation;
 * load() compares its own number after the await and gives up when the two differ, so a late reply
 * cannot replace a newer image. setState() is the one place that changes the state, repaints and
 * notifies.
 */
#include "widgets/net_image.h"

#include "widgets/icons.h"
#include "core/reply_body.h"
#include "core/tasks.h"
#include "widgets/theme.h"

#include <QCache>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QCoro/QCoroNetworkReply>

namespace {

// Decoded images by address; the cost is in KiB.
constexpr int kCacheKiB = 64 * 1024;
// The placeholder's side where the builder gave no size and no image is there yet.
constexpr int kFallbackSide = 48;

QCache<QString, QImage> &cache()
{
    // QCache owns the images and drops the least recently used ones once their summed cost passes
    // the limit, here 65536 KiB or 64 MiB.
    static QCache<QString, QImage> images(kCacheKiB);
    return images;
}

// At least 1, so tiny images still count: 100 x 100 pixels at 4 bytes each are 40000 bytes, which
// cost 39.
int costOf(const QImage &image) { return int(std::max<qsizetype>(1, image.sizeInBytes() / 1024)); }

} // namespace

NetImage::NetImage(const QString &url, std::optional<int> width, std::optional<int> height, Fit fit, qreal radius,
                   QWidget *parent)
    : QWidget(parent), m_width(width), m_height(height), m_fit(fit), m_radius(radius)
{
    QSizePolicy policy(width ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                       height ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Without a fixed height the layout has to ask heightForWidth(), so that the box follows the
    // image's proportions.
    policy.setHeightForWidth(!height);
    setSizePolicy(policy);
    if (width)
        setFixedWidth(*width);
    if (height)
        setFixedHeight(*height);
    setUrl(url);
}

NetImage::~NetImage()
{
    // The load in flight resumes inside abort(); a new generation tells it to stop.
    ++m_generation;
    if (m_reply)
        m_reply->abort();
}

QNetworkAccessManager *NetImage::network()
{
    // Its own manager: nothing of the web-service client's set-up (headers, hooks) reaches it.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        // Gone before the application is: a fetch still out at exit must not reach an event
        // loop whose application no longer exists (the manager's own thread is stopped here).
        qAddPostRoutine([] { delete manager.data(); });
    }
    return manager;
}

bool NetImage::isFetchable(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

void NetImage::clearCache() { cache().clear(); }

void NetImage::setUrl(const QString &url)
{
    // Setting the same address again neither reloads it nor retries a failed one. The empty state
    // passes, which lets the constructor's first call through.
    if (url == m_url && m_state != State::empty)
        return;
    m_url = url;
    // Raised before abort(), which resumes the old load() on the spot; that load then finds its
    // number stale and leaves the widget alone.
    ++m_generation;
    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abort();
    }
    m_image = QImage();
    if (url.isEmpty()) {
        setState(State::empty);
        return;
    }
    if (!isFetchable(url)) {
        setState(State::failed);
        return;
    }
    if (const QImage *cached = cache().object(url)) {
        m_image = *cached;
        setState(State::loaded);
        return;
    }
    setState(State::loading);
    startDetached(load(url, m_generation), QStringLiteral("Image: "));
}

void NetImage::setFit(Fit fit)
{
    m_fit = fit;
    update();
}

void NetImage::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

std::optional<char32_t> NetImage::placeholderIcon() const
{
    switch (m_state) {
    case State::loaded:
        return std::nullopt;
    case State::failed:
        return kBrokenImageIcon;
    case State::empty:
    case State::loading:
        break;
    }
    return kImageIcon;
}

QCoro::Task<> NetImage::load(QString url, quint64 generation)
{
    // The widget can be deleted during the await, so its members may be read again only after
    // alive() has confirmed it.
    const auto self = watch(this);
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = network()->get(request);
    m_reply = reply;
    // An address that sends without end fails like a broken image.
    ReplyBody body(reply, ReplyBody::kImageLimit);
    co_await reply;
    // Scheduled ahead of the checks, so that every exit below releases the reply.
    reply->deleteLater();
    if (!alive(self) || generation != m_generation)
        co_return;
    // Cleared only past the check: for a stale load, m_reply is either null or the reply of a
    // newer one.
    m_reply = nullptr;
    // A reply without an HTTP status, as after a failed connection, reads as 0 and so counts as a
    // failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        image = QImage::fromData(body.take());
    // Data that cannot be decoded also leaves a null image and ends here like a network error.
    if (image.isNull()) {
        setState(State::failed);
        co_return;
    }
    // The cache takes ownership of its copy and deletes it at once if it costs more than the whole
    // limit, so the widget keeps `image` instead of reading it back.
    cache().insert(url, new QImage(image), costOf(image));
    m_image = image;
    setState(State::loaded);
}

void NetImage::setState(State state)
{
    const bool changed = state != m_state;
    m_state = state;
    // Where the height follows the image, gaining or losing one changes the wanted size, and the
    // layout must ask again.
    if (!m_height)
        updateGeometry();
    update();
    // Entering empty or loading is silent; listeners hear of the two outcomes.
    if (changed && (state == State::loaded || state == State::failed))
        emit stateChanged(state);
}

QSize NetImage::sizeHint() const
{
    const int w = m_width.value_or(m_image.isNull() ? kFallbackSide : m_image.width());
    return {w, m_height.value_or(heightForWidth(w))};
}

bool NetImage::hasHeightForWidth() const { return !m_height; }

int NetImage::heightForWidth(int width) const
{
    if (m_height)
        return *m_height;
    if (m_image.isNull() || m_image.width() <= 0)
        return kFallbackSide;
    // An image of 300 x 200 at width 150 gives 150 * 200 / 300 = 100. Computing in double keeps
    // the product from overflowing int.
    return int(std::lround(double(width) * m_image.height() / m_image.width()));
}

void NetImage::paintEvent(QPaintEvent *)
{
    const AppColors &c = ThemeX::c();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, m_radius, m_radius);
        p.setClipPath(clip);
    }
    if (m_state != State::loaded || m_image.isNull()) {
        p.fillRect(box, c.fill);
        p.setFont(Icons::font(22));
        p.setPen(c.textMuted);
        p.drawText(box, Qt::AlignCenter, Icons::glyph(placeholderIcon().value_or(kImageIcon)));
        return;
    }
    const QSizeF source = m_image.size();
    QSizeF drawn = source;
    switch (m_fit) {
    case Fit::fill:
        drawn = box.size();
        break;
    case Fit::cover:
        // Fills the box and lets the excess fall outside: 200 x 100 in a 50 x 50 box becomes 100 x
        // 50, drawn from x = 25 - 50 = -25.
        drawn = source.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case Fit::contain:
        drawn = source.scaled(box.size(), Qt::KeepAspectRatio);
        break;
    case Fit::scaleDown:
        // Shrinks as contain does, but an image that already fits keeps its own size.
        if (source.width() > box.width() || source.height() > box.height())
            drawn = source.scaled(box.size(), Qt::KeepAspectRatio);
        break;
    }
    const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    p.drawImage(target, m_image);
}

QWidget *photoThumb(const QString &url, int side, const QString &objectName, const QString &accessibleName,
                    std::function<void()> onOpen, QWidget *parent, qreal radius)
{
    auto *tile = new QWidget(parent);
    tile->setFixedSize(side, side);
    auto *image = new NetImage(url, side, side, NetImage::Fit::cover, radius, tile);
    image->setGeometry(0, 0, side, side);
    // Created after the image and with the same geometry, so it lies on top and receives the
    // clicks.
    auto *open = new QPushButton(tile);
    open->setObjectName(objectName);
    open->setAccessibleName(accessibleName);
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    open->setProperty("kind", QStringLiteral("bare"));
    open->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; }").arg(radius));
    open->setGeometry(0, 0, side, side);
    // The tile is the connection's context, so `onOpen` is not called once the tile is gone.
    QObject::connect(open, &QPushButton::clicked, tile, std::move(onOpen));
    return tile;
}
