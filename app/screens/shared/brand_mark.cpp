#include "screens/shared/brand_mark.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {

// A press that wanders further than this is a drag, not a hold.
constexpr int kSlop = 18;

const QImage &image(const QString &path)
{
    static const QImage light = Icons::readAsset(QStringLiteral(":/assets/images/logo_on_light.png"), "png");
    static const QImage dark = Icons::readAsset(QStringLiteral(":/assets/images/logo_on_dark.png"), "png");
    return path.endsWith(QLatin1String("on_dark.png")) ? dark : light;
}

} // namespace

BrandMark::BrandMark(double size, QWidget *parent) : QWidget(parent), m_size(size), m_hold(new QTimer(this))
{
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
    const QImage &img = image(imagePath());
    const int width = int(std::lround(m_size));
    if (img.isNull() || img.width() == 0)
        return {width, width / 4};
    return {width, int(std::lround(m_size * img.height() / img.width()))};
}

void BrandMark::setHoldTime(std::chrono::milliseconds time) { m_hold->setInterval(time); }

void BrandMark::paintEvent(QPaintEvent *)
{
    const QImage &img = image(imagePath());
    if (img.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize hint = sizeHint();
    p.drawImage(QRect(QPoint(0, (height() - hint.height()) / 2), hint), img);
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
