#include "screens/shared/brand_mark.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A press that wanders further than this is a drag, not a hold.
constexpr int kSlop = 18;

// Read from the file's header: the picture is decoded only at the size a mark draws it and
// kept by that mark, not at full size for the whole run.
QSize logoSize(const QString &path)
{
    static QSize light, dark;
    QSize &size = path.endsWith(QLatin1String("on_dark.png")) ? dark : light;
    if (!size.isValid()) {
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        size = reader.size();
    }
    return size;
}

// The full-size logo while any mark lives: the splash's mark and the sign-in screen's that
// replaces it draw from one decode, and the last mark gone takes it along.
struct SharedLogo {
    QString path;
    QImage image;
    int marks = 0;
    // The file of a decode started ahead of the first mark's paint (prefetchLogo).
    QString pendingPath;
};

SharedLogo &sharedLogo()
{
    static SharedLogo logo;
    return logo;
}

} // namespace

BrandMark::~BrandMark()
{
    SharedLogo &logo = sharedLogo();
    if (--logo.marks == 0) {
        logo.image = QImage();
        logo.path.clear();
        Icons::dropPrefetched(logo.pendingPath);
        logo.pendingPath.clear();
    }
}

void BrandMark::prefetchLogo()
{
    SharedLogo &logo = sharedLogo();
    const QString path = imagePath();
    if (logo.path == path || logo.pendingPath == path)
        return;
    Icons::dropPrefetched(logo.pendingPath);
    logo.pendingPath = path;
    Icons::prefetch(path, [path] { return Icons::readAsset(path, "png"); });
}

BrandMark::BrandMark(double size, QWidget *parent) : QWidget(parent), m_size(size), m_hold(new QTimer(this))
{
    ++sharedLogo().marks;
    setObjectName(QStringLiteral("qv_brand_mark"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_hold->setSingleShot(true);
    m_hold->setInterval(kDefaultHoldTime);
    connect(m_hold, &QTimer::timeout, this, &BrandMark::longPressed);
}

QString BrandMark::imagePath()
{
    return ThemeX::brightness() == Brightness::dark ? QStringLiteral(":/assets/images/logo_on_dark.png")
                                                    : QStringLiteral(":/assets/images/logo_on_light.png");
}

QSize BrandMark::sizeHint() const
{
    const QSize source = logoSize(imagePath());
    const int width = int(std::lround(m_size));
    if (!source.isValid() || source.width() == 0)
        return {width, width / 4};
    return {width, int(std::lround(m_size * source.height() / source.width()))};
}

void BrandMark::setHoldTime(std::chrono::milliseconds time) { m_hold->setInterval(time); }

void BrandMark::paintEvent(QPaintEvent *)
{
    const QString path = imagePath();
    const QSize hint = sizeHint();
    const qreal ratio = devicePixelRatioF();
    if (m_picturePath != path || m_picture.deviceIndependentSize().toSize() != hint
        || m_picture.devicePixelRatio() != ratio) {
        SharedLogo &logo = sharedLogo();
        if (logo.path != path) {
            // Waits for a decode started ahead, or makes it here when it has not begun.
            std::optional<QImage> ahead = logo.pendingPath == path ? Icons::takePrefetched(path) : std::nullopt;
            logo.image = ahead ? *std::move(ahead) : Icons::readAsset(path, "png");
            logo.path = path;
            Icons::dropPrefetched(logo.pendingPath);
            logo.pendingPath.clear();
        }
        const QImage &full = logo.image;
        m_picture = full.isNull() ? QPixmap()
                                  : QPixmap::fromImage(full.scaled(hint * ratio, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation));
        m_picture.setDevicePixelRatio(ratio);
        m_picturePath = path;
    }
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(QPoint(0, (height() - hint.height()) / 2), m_picture);
}

void BrandMark::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position().toPoint();
        m_hold->start();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void BrandMark::mouseMoveEvent(QMouseEvent *event)
{
    if (m_hold->isActive() && (event->position().toPoint() - m_pressAt).manhattanLength() > kSlop)
        m_hold->stop();
    QWidget::mouseMoveEvent(event);
}

void BrandMark::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_hold->stop();
    QWidget::mouseReleaseEvent(event);
}

void BrandMark::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void BrandMark::hideEvent(QHideEvent *event)
{
    m_hold->stop();
    QWidget::hideEvent(event);
}

BrandColumn::BrandColumn(QWidget *owner, const QString &name) : scroll(new QScrollArea(owner))
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *body = new QWidget;
    body->setObjectName(name + QStringLiteral("_body"));
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(24, 0, 24, 40);
    rows->setSpacing(0);
    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    rows->addStretch(1);
    rows->addLayout(centre);
    rows->addStretch(1);

    column = new QWidget(body);
    column->setObjectName(name + QStringLiteral("_column"));
    column->setMaximumWidth(kWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addStretch(1);
    centre->addWidget(column, 1000);
    centre->addStretch(1);
    scroll->setWidget(body);

    form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    mark = new BrandMark(kMarkSize, column);
    form->addWidget(mark, 0, Qt::AlignLeft);
    form->addSpacing(kMarkGap);
}
