#include "widgets/adaptive_shell.h"

#include "core/app_context.h"
#include "core/icons.h"
#include "core/session.h"
#include "core/tasks.h"
#include "core/theme.h"
#include "widgets/cards.h"
#include "widgets/json.h"
#include "widgets/layout.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/responsive.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The sidebar is dark in both themes.
const QColor kInk = QColor::fromRgba(0xFF08090B);
const QColor kLight = QColor::fromRgba(0xFFF5F3EF);

QColor dimmed(qreal alpha = 0.62)
{
    QColor c = kLight;
    c.setAlphaF(alpha);
    return c;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QFont manrope(qreal px, int weight)
{
    QFont f(QStringLiteral("Manrope"));
    f.setPointSizeF(px * 0.75);
    f.setWeight(QFont::Weight(weight));
    return f;
}

CountBadge::Look pillLook()
{
    CountBadge::Look look;
    look.fontPx = 11.5;
    look.weight = 700;
    look.padH = 7;
    look.padV = 1;
    return look;
}

// A count badge at the top right of an icon whose box is `icon`, kept inside `bounds`.
void paintIconBadge(QPainter &p, const QRectF &icon, const QRectF &bounds, const CountBadge::Look &look, int count)
{
    const QString text = QString::number(count);
    QSizeF size = CountBadge::sizeFor(look, text);
    size.setWidth(std::max(size.width(), size.height()));
    const qreal x = std::min(icon.right() - size.height() / 2, bounds.right() - size.width());
    const qreal y = std::max(bounds.top(), icon.top() - size.height() / 2 + 2);
    CountBadge::paint(p, QRectF(QPointF(x, y), size), look, text);
}

// One line in a fixed colour, cut with an ellipsis.
class FixedLabel : public QWidget {
public:
    FixedLabel(QFont font, QColor color, QWidget *parent) : QWidget(parent), m_font(font), m_color(color)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    void setText(const QString &text)
    {
        m_text = text;
        update();
    }
    void setIndent(int indent)
    {
        m_indent = indent;
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {QFontMetrics(m_font).horizontalAdvance(m_text), QFontMetrics(m_font).height()}; }
    QSize minimumSizeHint() const override { return {0, QFontMetrics(m_font).height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(m_font);
        p.setPen(m_color);
        const QRect box = rect().adjusted(m_indent, 0, 0, 0);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, box.width()));
    }

private:
    int m_indent = 0;
    QFont m_font;
    QColor m_color;
    QString m_text;
};

// A sidebar entry: 40 high, radius 10; selected on the light colour in ink, otherwise
// transparent in the dimmed light colour. The change of background takes 200 ms.
class NavTile : public QAbstractButton {
public:
    NavTile(const ShellItem &item, QWidget *parent)
        : QAbstractButton(parent), m_icon(item.icon), m_label(item.label), m_fade(new QVariantAnimation(this))
    {
        setText(item.label);
        setAccessibleName(item.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
        m_fade->setDuration(200);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_level = v.toReal();
            update();
        });
    }

    void setSelected(bool selected)
    {
        if (selected == isChecked())
            return;
        setChecked(selected);
        m_fade->stop();
        if (!isVisible()) {
            m_level = selected ? 1 : 0;
            update();
            return;
        }
        m_fade->setStartValue(m_level);
        m_fade->setEndValue(selected ? 1.0 : 0.0);
        m_fade->start();
    }

    void setExtended(bool extended)
    {
        m_extended = extended;
        setToolTip(extended ? QString() : m_label);
        update();
    }

    void setBadge(int badge)
    {
        if (badge == m_badge)
            return;
        m_badge = badge;
        update();
    }
    int badge() const { return m_badge; }

protected:
    void nextCheckState() override {}

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip && !m_extended) {
            // Above the tile, so it does not cover the entry below it.
            const QPoint above = mapToGlobal(QPoint(0, 0)) - QPoint(-4, 52);
            QToolTip::showText(above, m_label, this);
            return true;
        }
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QColor bg = kLight;
        bg.setAlphaF(m_level);
        if (underMouse() && !isChecked()) {
            QColor hover = kLight;
            hover.setAlphaF(0.07);
            bg = m_level > 0.07 ? bg : hover;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(r, 10, 10);
        if (hasFocus()) {
            p.setPen(QPen(dimmed(0.4), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        }
        const QColor fg = mix(dimmed(), kInk, m_level);
        if (m_extended) {
            const QRectF icon(12, (height() - 20) / 2.0, 20, 20);
            p.setFont(Icons::font(20));
            p.setPen(fg);
            p.drawText(icon, Qt::AlignCenter, Icons::glyph(m_icon));
            qreal right = width() - 10;
            if (m_badge > 0) {
                const QString text = QString::number(m_badge);
                const QSizeF size = CountBadge::sizeFor(pillLook(), text);
                const QRectF pill(right - size.width(), (height() - size.height()) / 2, size.width(), size.height());
                CountBadge::paint(p, pill, pillLook(), text);
                right = pill.left() - 8;
            }
            const QFont font = manrope(14, isChecked() ? 700 : 500);
            p.setFont(font);
            p.setPen(fg);
            const QRectF label(icon.right() + 12, 0, std::max(0.0, right - icon.right() - 12), height());
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(font).elidedText(m_label, Qt::ElideRight, int(label.width())));
        } else {
            const QRectF icon((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22);
            p.setFont(Icons::font(22));
            p.setPen(fg);
            p.drawText(icon, Qt::AlignCenter, Icons::glyph(m_icon));
            if (m_badge > 0)
                paintIconBadge(p, icon, r, CountBadge::onIcon(), m_badge);
        }
    }

private:
    char32_t m_icon;
    QString m_label;
    QVariantAnimation *m_fade;
    qreal m_level = 0;
    bool m_extended = true;
    int m_badge = 0;
};

// A bottom-bar destination: the icon in a pill when selected, the label below it.
class BarButton : public QAbstractButton {
public:
    BarButton(const ShellItem &item, QWidget *parent) : QAbstractButton(parent), m_icon(item.icon)
    {
        setText(item.label);
        setAccessibleName(item.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }

    void setBadge(int badge)
    {
        if (badge == m_badge)
            return;
        m_badge = badge;
        update();
    }
    int badge() const { return m_badge; }

protected:
    void nextCheckState() override {}

    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = ThemeX::c();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QRectF pill((width() - 56) / 2.0, 10, 56, 30);
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.fill);
            p.drawRoundedRect(pill, 15, 15);
        }
        const QRectF icon(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
        p.setFont(Icons::font(24));
        p.setPen(selected ? c.text : c.textSecondary);
        p.drawText(icon, Qt::AlignCenter, Icons::glyph(m_icon));
        if (m_badge > 0)
            paintIconBadge(p, icon, rect(), CountBadge::onIcon(), m_badge);
        const QFont font = manrope(12, selected ? 700 : 500);
        p.setFont(font);
        p.setPen(selected ? c.text : c.textSecondary);
        const QRectF label(4, pill.bottom() + 4, width() - 8, QFontMetrics(font).height());
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(label.width())));
    }

private:
    char32_t m_icon;
    int m_badge = 0;
};

QPixmap logoPixmap(int height, const QWidget *widget)
{
    const qreal dpr = widget->devicePixelRatioF();
    QPixmap logo(QStringLiteral(":/assets/images/logo_on_dark.png"));
    if (logo.isNull())
        return {};
    QPixmap scaled = logo.scaledToHeight(int(std::lround(height * dpr)), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

QPixmap markPixmap(int side, const QWidget *widget)
{
    const qreal dpr = widget->devicePixelRatioF();
    const QPixmap mark(QStringLiteral(":/assets/images/mark.png"));
    if (mark.isNull())
        return {};
    QPixmap scaled = mark.scaled(QSize(side, side) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Sidebar

class AdaptiveShell::Sidebar : public QWidget {
public:
    Sidebar(AdaptiveShell *shell, const QList<ShellItem> &items) : QWidget(shell)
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
        for (const ShellItem &item : items) {
            if (item.section) {
                auto *heading = new FixedLabel(manrope(11, 600), dimmed(0.45), list);
                heading->setText(item.section->toUpper());
                heading->setIndent(12);
                auto *rule = new QFrame(list);
                rule->setFixedHeight(1);
                rule->setStyleSheet(QStringLiteral("background: rgba(245, 243, 239, 0.14); border: none;"));
                m_list->addSpacing(12);
                m_list->addWidget(heading);
                m_list->addWidget(rule);
                m_list->addSpacing(4);
                m_sections.append({heading, rule});
            }
            auto *tile = new NavTile(item, list);
            const QString id = item.id;
            connect(tile, &QAbstractButton::clicked, shell, [shell, id] { shell->select(id); });
            m_list->addWidget(tile);
            m_tiles.insert(item.id, tile);
        }
        m_list->addStretch(1);
        scroll->setWidget(list);
        clearScrollBackground(scroll);
        column->addWidget(scroll, 1);

        auto *rule = new QFrame(this);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: rgba(245, 243, 239, 0.14); border: none;"));
        column->addWidget(rule);

        m_footer = new QHBoxLayout;
        m_footer->setSpacing(10);
        m_avatar = new Avatar(QString(), 36, false, this);
        m_footer->addWidget(m_avatar, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        m_name = new FixedLabel(manrope(14, 600), kLight, this);
        m_role = new FixedLabel(manrope(12.5, 400), dimmed(), this);
        texts->addWidget(m_name);
        texts->addWidget(m_role);
        m_texts = new QWidget(this);
        m_texts->setLayout(texts);
        texts->setContentsMargins(0, 0, 0, 0);
        m_texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_footer->addWidget(m_texts, 1);
        m_signOut = new QPushButton(Icons::glyph(Icons::logout), this);
        m_signOut->setProperty("kind", QStringLiteral("icon"));
        m_signOut->setToolTip(QStringLiteral("Sign out"));
        m_signOut->setAccessibleName(QStringLiteral("Sign out"));
        m_signOut->setCursor(Qt::PointingHandCursor);
        m_signOut->setStyleSheet(QStringLiteral("QPushButton { color: rgba(245, 243, 239, 0.62); }"
                                                "QPushButton:hover { background: rgba(245, 243, 239, 0.08); }"
                                                "QPushButton:pressed { background: rgba(245, 243, 239, 0.14); }"
                                                "QPushButton:disabled { color: rgba(245, 243, 239, 0.28); }"));
        m_footer->addWidget(m_signOut, 0, Qt::AlignVCenter);
        column->addLayout(m_footer);
        setExtended(true);
    }

    void setExtended(bool extended)
    {
        m_extended = extended;
        setFixedWidth(extended ? kSidebarWidth : kRailWidth);
        if (extended) {
            m_logo->setPixmap(logoPixmap(26, this));
            m_logoBox->setContentsMargins(22, 24, 20, 20);
            m_logoBox->setAlignment(m_logo, Qt::AlignLeft | Qt::AlignVCenter);
            m_list->setContentsMargins(12, 4, 12, 12);
            m_footer->setContentsMargins(16, 14, 10, 16);
            m_footer->setAlignment(m_signOut, Qt::AlignVCenter);
        } else {
            m_logo->setPixmap(markPixmap(34, this));
            m_logoBox->setContentsMargins(0, 20, 0, 16);
            m_logoBox->setAlignment(m_logo, Qt::AlignHCenter | Qt::AlignVCenter);
            m_list->setContentsMargins(12, 4, 12, 12);
            m_footer->setContentsMargins(0, 14, 0, 16);
            m_footer->setAlignment(m_signOut, Qt::AlignCenter);
        }
        m_avatar->setVisible(extended);
        m_texts->setVisible(extended);
        for (const auto &[heading, rule] : m_sections) {
            heading->setVisible(extended);
            rule->setVisible(!extended);
        }
        for (NavTile *tile : m_tiles)
            tile->setExtended(extended);
    }

    void setCurrent(const QString &id)
    {
        for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
            it.value()->setSelected(it.key() == id);
    }

    void setUser(const QString &name, const QString &role)
    {
        m_avatar->setName(name);
        m_name->setText(name);
        m_role->setText(role);
    }

    NavTile *tile(const QString &id) const { return m_tiles.value(id); }
    const QHash<QString, NavTile *> &tiles() const { return m_tiles; }
    QPushButton *signOut() const { return m_signOut; }
    QString name() const { return m_name->text(); }
    QString role() const { return m_role->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), kInk);
    }

private:
    bool m_extended = true;
    QLabel *m_logo;
    QVBoxLayout *m_logoBox;
    QVBoxLayout *m_list;
    QList<QPair<QWidget *, QWidget *>> m_sections;
    QHash<QString, NavTile *> m_tiles;
    QHBoxLayout *m_footer;
    Avatar *m_avatar;
    QWidget *m_texts;
    FixedLabel *m_name;
    FixedLabel *m_role;
    QPushButton *m_signOut;
};

// ---------------------------------------------------------------------------------------
// Bottom bar

class AdaptiveShell::BottomBar : public QWidget {
public:
    static constexpr int kHeight = 72;

    BottomBar(AdaptiveShell *shell, const QList<const ShellItem *> &items) : QWidget(shell)
    {
        setFixedHeight(kHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 1, 8, 4);
        row->setSpacing(0);
        for (const ShellItem *item : items) {
            auto *button = new BarButton(*item, this);
            const QString id = item->id;
            connect(button, &QAbstractButton::clicked, shell, [shell, id] { shell->select(id); });
            row->addWidget(button, 1);
            m_buttons.append(button);
        }
    }

    void setSelectedIndex(int index)
    {
        for (qsizetype i = 0; i < m_buttons.size(); ++i)
            m_buttons.at(i)->setChecked(i == index);
        update();
    }

    BarButton *button(int index) const { return m_buttons.value(index); }
    int count() const { return int(m_buttons.size()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColors &c = ThemeX::c();
        QPainter p(this);
        p.fillRect(rect(), c.surface);
        p.fillRect(QRect(0, 0, width(), 1), c.border);
    }

private:
    QList<BarButton *> m_buttons;
};

// ---------------------------------------------------------------------------------------
// AdaptiveShell

AdaptiveShell::AdaptiveShell(AppContext &ctx, QList<ShellItem> items, QStringList mobileIds, bool nestedNavigators,
                             QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_items(std::move(items)), m_mobileIds(std::move(mobileIds)),
      m_nested(nestedNavigators)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new Sidebar(this, m_items);
    row->addWidget(m_sidebar);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);
    QList<const ShellItem *> barItems;
    for (const QString &id : m_mobileIds)
        barItems.append(&item(id));
    m_bottomBar = new BottomBar(this, barItems);
    column->addWidget(m_bottomBar);
    row->addLayout(column, 1);
    m_sidebar->hide();
    m_bottomBar->hide();

    connect(m_sidebar->signOut(), &QPushButton::clicked, this,
            [this] { startDetached(signOut(), QStringLiteral("Sign out: ")); });
    connect(m_ctx.session.get(), &Session::changed, this, &AdaptiveShell::refreshUser);
    connect(m_ctx.inbox.get(), &Inbox::changed, this, &AdaptiveShell::refreshBadges);
    refreshUser();
    refreshBadges();
}

AdaptiveShell::~AdaptiveShell() = default;

QString AdaptiveShell::currentId() const
{
    if (!m_current)
        m_current = m_items.isEmpty() ? QString() : m_items.first().id;
    return *m_current;
}

const ShellItem &AdaptiveShell::item(const QString &id) const
{
    for (const ShellItem &candidate : m_items)
        if (candidate.id == id)
            return candidate;
    qFatal("AdaptiveShell: no item \"%s\"", qPrintable(id));
}

QWidget *AdaptiveShell::page(const QString &id) const { return m_pages.value(id); }

Navigator *AdaptiveShell::navigator(const QString &id) const { return m_navigators.value(id); }

QWidget *AdaptiveShell::sidebar() const { return m_sidebar; }

QWidget *AdaptiveShell::bottomBar() const { return m_bottomBar; }

QAbstractButton *AdaptiveShell::sidebarTile(const QString &id) const { return m_sidebar->tile(id); }

QAbstractButton *AdaptiveShell::barDestination(const QString &id) const
{
    const qsizetype index = m_mobileIds.indexOf(id);
    return index < 0 ? nullptr : m_bottomBar->button(int(index));
}

int AdaptiveShell::sidebarBadge(const QString &id) const
{
    const NavTile *tile = m_sidebar->tile(id);
    return tile ? tile->badge() : 0;
}

int AdaptiveShell::barBadge(const QString &id) const
{
    const qsizetype index = m_mobileIds.indexOf(id);
    const BarButton *button = index < 0 ? nullptr : m_bottomBar->button(int(index));
    return button ? button->badge() : 0;
}

QString AdaptiveShell::userName() const { return m_sidebar->name(); }

QString AdaptiveShell::roleLine() const { return m_sidebar->role(); }

QPushButton *AdaptiveShell::signOutButton() const { return m_sidebar->signOut(); }

QString AdaptiveShell::roleLineFor(const Session &session)
{
    if (session.isAdmin())
        return QStringLiteral("Administrator");
    if (!session.user())
        return QStringLiteral("Employee");
    return Json::sOrNull(*session.user(), "designation").value_or(QStringLiteral("Employee"));
}

void AdaptiveShell::select(const QString &id)
{
    if (id == currentId()) {
        // The page already shown goes back to its own first screen.
        if (Navigator *nav = m_navigators.value(id))
            nav->popToFirst();
        return;
    }
    m_current = id;
    build();
}

void AdaptiveShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    build();
}

void AdaptiveShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    build();
}

void AdaptiveShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeX::c().background);
}

void AdaptiveShell::build()
{
    const int width = ResponsiveContext::windowWidth(this);
    const bool wide = width >= kWideWidth;
    const bool extended = width >= kExtendedWidth;

    // The narrow layout shows only bar pages; the move is not undone on widening.
    if (!wide && !m_mobileIds.contains(currentId()))
        m_current = m_mobileIds.last();
    const QString current = currentId();
    if (!m_visited.contains(current))
        m_visited.append(current);

    // Layers in the order of the items, whatever the order of the visits.
    int index = 0;
    for (const ShellItem &entry : m_items) {
        if (!m_visited.contains(entry.id))
            continue;
        QWidget *layer = m_pages.value(entry.id);
        if (!layer) {
            layer = makePage(entry);
            m_pages.insert(entry.id, layer);
            m_stack->insertWidget(index, layer);
        }
        ++index;
    }
    if (QWidget *shown = m_pages.value(current); shown && m_stack->currentWidget() != shown)
        m_stack->setCurrentWidget(shown);

    const bool layoutChanged = !m_built || wide != m_wide || extended != m_extended;
    m_built = true;
    m_wide = wide;
    m_extended = extended;
    if (wide)
        m_sidebar->setExtended(extended);
    m_sidebar->setCurrent(current);
    m_sidebar->setVisible(wide);
    const qsizetype barIndex = m_mobileIds.indexOf(current);
    m_bottomBar->setSelectedIndex(int(std::clamp<qsizetype>(barIndex, 0, m_mobileIds.size() - 1)));
    m_bottomBar->setVisible(!wide);
    if (layoutChanged && layout())
        layout()->activate();
}

QWidget *AdaptiveShell::makePage(const ShellItem &entry)
{
    QWidget *page = entry.builder ? entry.builder() : new QWidget;
    if (!m_nested) {
        page->setProperty("shellPage", entry.id);
        return page;
    }
    auto *nav = new Navigator;
    nav->setObjectName(QStringLiteral("page-") + entry.id);
    nav->setProperty("shellPage", entry.id);
    m_navigators.insert(entry.id, nav);
    // The page is the navigator's first page for good; nothing waits for its result.
    startDetached([](QCoro::Task<JsonValue> first) -> QCoro::Task<> { co_await std::move(first); }(nav->push(page)),
                  QStringLiteral("Shell page: "));
    return nav;
}

void AdaptiveShell::refreshUser()
{
    const Session &session = *m_ctx.session;
    m_sidebar->setUser(session.name(), roleLineFor(session));
}

void AdaptiveShell::refreshBadges()
{
    const int count = m_ctx.inbox->count();
    for (const ShellItem &entry : m_items) {
        const int badge = entry.badge ? std::max(0, count) : 0;
        if (NavTile *tile = m_sidebar->tile(entry.id))
            tile->setBadge(badge);
        const qsizetype index = m_mobileIds.indexOf(entry.id);
        if (BarButton *button = index < 0 ? nullptr : m_bottomBar->button(int(index)))
            button->setBadge(badge);
    }
}

QCoro::Task<> AdaptiveShell::signOut()
{
    QPointer<AdaptiveShell> self(this);
    QPointer<QPushButton> button = m_sidebar->signOut();
    // One sign-out at a time: the button stays disabled until this one has ended.
    button->setEnabled(false);
    const bool confirmed = co_await confirmDialog(this, QStringLiteral("Sign out?"),
                                                  QStringLiteral("You will need your password to sign back in."),
                                                  QStringLiteral("Sign out"), true);
    if (!self)
        co_return;
    if (confirmed) {
        // The session outlives every shell; the root gate replaces this one once signed out.
        Session *session = m_ctx.session.get();
        co_await session->logout();
        if (!self)
            co_return;
    }
    if (button)
        button->setEnabled(true);
}
