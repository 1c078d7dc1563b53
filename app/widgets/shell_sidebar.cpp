#include "widgets/shell_sidebar.h"

#include "widgets/adaptive_shell.h"
#include "widgets/cards.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/shell_buttons.h"
#include "widgets/text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

// One line in a fixed colour, cut with an ellipsis (a QLabel cannot elide).
namespace {

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(245, 243, 239, 0.14); border: none;"));
    return line;
}

// The logo as drawn: the name at 26 px high, collapsed the mark in a 34 px square. Made on
// the UI thread or ahead on a worker (prefetchLogo), so only QImage.
QImage sidebarLogo(bool extended, qreal ratio)
{
    const QImage file = Icons::readAsset(extended ? QStringLiteral(":/assets/images/logo_on_dark.png")
                                                  : QStringLiteral(":/assets/images/mark.png"),
                                         "png");
    if (file.isNull())
        return {};
    // The raster pixmap's own form, which the picture was scaled in when it was a QPixmap.
    const QImage full = file.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (extended)
        return full.scaledToHeight(int(std::lround(26 * ratio)), Qt::SmoothTransformation);
    return full.scaled(QSize(34, 34) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString sidebarLogoKey(bool extended, qreal ratio)
{
    return QStringLiteral("sidebar-logo/%1@%2").arg(extended ? QStringLiteral("extended") : QStringLiteral("rail")).arg(ratio);
}

} // namespace

ShellSidebar::ShellSidebar(const QList<ShellItem> &items, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_logo = new QLabel(this);
    m_logo->setAccessibleName(QStringLiteral("Quorvane"));
    m_logoBox = new QVBoxLayout;
    m_logoBox->addWidget(m_logo);
    column->addLayout(m_logoBox);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setSpacing(2);
    // In place and clear before the tiles come: handed over or given a sheet once filled, the
    // whole list was styled again.
    scroll->setWidget(list);
    clearScrollBackground(scroll);
    for (const ShellItem &item : items) {
        if (item.section) {
            auto *heading = new TextLabel(item.section->toUpper(), Text::px(11, 600).ink(ShellInk::dimmed(0.45)).elide(), list);
            heading->setContentsMargins(12, 0, 0, 0);
            QFrame *line = rule(list);
            m_list->addSpacing(12);
            m_list->addWidget(heading);
            m_list->addWidget(line);
            m_list->addSpacing(4);
            m_sections.append({heading, line});
        }
        auto *tile = new NavTile(item, list);
        const QString id = item.id;
        connect(tile, &QAbstractButton::clicked, this, [this, id] { emit selected(id); });
        m_list->addWidget(tile);
        m_tiles.insert(item.id, tile);
    }
    m_list->addStretch(1);
    column->addWidget(scroll, 1);

    column->addWidget(rule(this));

    m_footer = new QHBoxLayout;
    m_footer->setSpacing(10);
    m_avatar = new Avatar(QString(), 36, false, this);
    m_footer->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = new TextLabel(QString(), Text::px(14, 600).ink(ShellInk::light).elide(), this);
    m_role = new TextLabel(QString(), Text::px(12.5, 400).ink(ShellInk::dimmed()).elide(), this);
    texts->addWidget(m_name);
    texts->addWidget(m_role);
    m_texts = new QWidget(this);
    m_texts->setLayout(texts);
    texts->setContentsMargins(0, 0, 0, 0);
    m_texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_footer->addWidget(m_texts, 1);
    // Its owner gives it the question and the sign-out; while that runs it shows the spinner.
    m_signOut = new BusyButton(Icons::glyph(Icons::logout), {}, std::nullopt, true, this);
    m_signOut->setProperty("kind", QStringLiteral("icon"));
    m_signOut->setSpinnerColor(ShellInk::light);
    // The icon button's own square; a busy button's minimum is sized for a label.
    m_signOut->setFixedSize(40, 40);
    m_signOut->setToolTip(QStringLiteral("Sign out"));
    m_signOut->setAccessibleName(QStringLiteral("Sign out"));
    m_signOut->setCursor(Qt::PointingHandCursor);
    // The sidebar is ink in both themes: the look's light icon colours and ring.
    m_signOut->setProperty("tone", QStringLiteral("onInk"));
    m_footer->addWidget(m_signOut, 0, Qt::AlignVCenter);
    column->addLayout(m_footer);
    // The picture waits for the shell's first build, which sets the form the window's width
    // asks for: the rail needs no logo, the extended form no mark.
    setForm(true);
}

void ShellSidebar::prefetchLogo(const QWidget *window)
{
    const int width = window->width();
    if (width < AdaptiveShell::kWideWidth)
        return;
    const bool extended = width >= AdaptiveShell::kExtendedWidth;
    const qreal ratio = window->devicePixelRatioF();
    Icons::prefetch(sidebarLogoKey(extended, ratio), [extended, ratio] { return sidebarLogo(extended, ratio); });
}

void ShellSidebar::setExtended(bool extended)
{
    setForm(extended);
    // The shell asks on every build of its layout; the picture, scaled from the full-size
    // file, is made again only when its form or the pixel ratio changed.
    const qreal ratio = devicePixelRatioF();
    if (m_logo->pixmap().isNull() || m_logoExtended != extended || m_logoRatio != ratio) {
        std::optional<QImage> ahead = Icons::takePrefetched(sidebarLogoKey(extended, ratio));
        // One made ahead for the other form (the window was resized meanwhile) is not kept.
        Icons::dropPrefetched(sidebarLogoKey(!extended, ratio));
        QPixmap picture = QPixmap::fromImage(ahead ? *std::move(ahead) : sidebarLogo(extended, ratio));
        picture.setDevicePixelRatio(ratio);
        m_logo->setPixmap(picture);
        m_logoExtended = extended;
        m_logoRatio = ratio;
    }
}

void ShellSidebar::setForm(bool extended)
{
    m_extended = extended;
    setFixedWidth(extended ? AdaptiveShell::kSidebarWidth : AdaptiveShell::kRailWidth);
    if (extended) {
        m_logoBox->setContentsMargins(22, 24, 20, 20);
        m_logoBox->setAlignment(m_logo, Qt::AlignLeft | Qt::AlignVCenter);
        m_list->setContentsMargins(12, 4, 12, 12);
        m_footer->setContentsMargins(16, 14, 10, 16);
        m_footer->setAlignment(m_signOut, Qt::AlignVCenter);
    } else {
        m_logoBox->setContentsMargins(0, 20, 0, 16);
        m_logoBox->setAlignment(m_logo, Qt::AlignHCenter | Qt::AlignVCenter);
        m_list->setContentsMargins(12, 4, 12, 12);
        m_footer->setContentsMargins(0, 14, 0, 16);
        m_footer->setAlignment(m_signOut, Qt::AlignCenter);
    }
    m_avatar->setVisible(extended);
    m_texts->setVisible(extended);
    for (const auto &[heading, line] : m_sections) {
        heading->setVisible(extended);
        line->setVisible(!extended);
    }
    for (NavTile *tile : m_tiles)
        tile->setExtended(extended);
}

void ShellSidebar::setCurrent(const QString &id)
{
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        it.value()->setSelected(it.key() == id);
}

void ShellSidebar::setUser(const QString &name, const QString &role)
{
    m_avatar->setName(name);
    m_name->setText(name);
    m_role->setText(role);
}

void ShellSidebar::setBadge(const QString &id, int badge)
{
    if (NavTile *t = tile(id))
        t->setBadge(badge);
}

QString ShellSidebar::name() const { return m_name->text(); }

QString ShellSidebar::role() const { return m_role->text(); }

void ShellSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ShellInk::ink);
}
