#include "widgets/page_header.h"

#include "core/tasks.h"
#include "widgets/bell_button.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

int PageHeader::titleInset(int width)
{
    // The content's inset of a page that fills its width: wider pages centre their content,
    // but the header keeps one place for the title on every page.
    return width >= PageList::kWideWidth ? 24 : 16;
}

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("qv_page_header"));
    m_row->setContentsMargins(16, 12, kEndGap, 8);
    m_row->setSpacing(4);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    m_title = new TextLabel(title, Text::style(ThemeX::t().titleLarge).noWrap().named(QStringLiteral("qv_page_title")),
                          this);
    titles->addWidget(m_title);
    m_subtitle = new TextLabel(
        subtitle, Text::style(ThemeX::t().bodySmall).secondary().noWrap().named(QStringLiteral("qv_page_subtitle")),
        this);
    m_subtitle->setVisible(!subtitle.isEmpty());
    titles->addWidget(m_subtitle);
    m_row->addLayout(titles, 1);
}

void PageHeader::setTitle(const QString &title) { m_title->setText(title); }

void PageHeader::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QPushButton *PageHeader::addBackButton()
{
    if (m_back)
        return m_back;
    m_back = Icons::button(Icons::arrowBack, QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("qv_page_back"));
    m_back->hide();
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    m_row->insertWidget(0, m_back, 0, Qt::AlignVCenter);
    m_row->insertSpacing(1, 4);
    updateInsets();
    return m_back;
}

int PageHeader::actionIndex() const
{
    for (QWidget *tail : {static_cast<QWidget *>(m_refresh), m_bell})
        if (tail)
            return m_row->indexOf(tail);
    return m_row->count();
}

QPushButton *PageHeader::addAction(const QString &text)
{
    auto *action = new QPushButton(text, this);
    action->setProperty("kind", QStringLiteral("text"));
    action->setCursor(Qt::PointingHandCursor);
    m_row->insertWidget(actionIndex(), action, 0, Qt::AlignVCenter);
    return action;
}

QPushButton *PageHeader::addIconAction(char32_t icon, const QString &tooltip)
{
    QPushButton *button = Icons::button(icon, tooltip, this);
    m_row->insertWidget(actionIndex(), button, 0, Qt::AlignVCenter);
    return button;
}

QPushButton *PageHeader::addRefreshButton()
{
    if (m_refresh)
        return m_refresh;
    m_refresh = Icons::button(Icons::refresh, QStringLiteral("Refresh"), this);
    m_row->insertWidget(m_bell ? m_row->indexOf(m_bell) : m_row->count(), m_refresh, 0, Qt::AlignVCenter);
    m_refresh->setObjectName(QStringLiteral("qv_page_refresh"));
    // The indicator takes the button's place, so the row keeps its width.
    m_spinner = new Spinner(20, 2, QColor(), this);
    m_spinner->setObjectName(QStringLiteral("qv_page_refreshing"));
    m_spinner->setFixedSize(m_refresh->sizeHint());
    m_spinner->hide();
    m_row->insertWidget(m_row->indexOf(m_refresh) + 1, m_spinner, 0, Qt::AlignVCenter);
    return m_refresh;
}

void PageHeader::setRefreshing(bool refreshing)
{
    if (!m_refresh)
        return;
    m_refresh->setVisible(!refreshing);
    m_spinner->setVisible(refreshing);
}

void PageHeader::addBell(AppContext &ctx, std::function<QWidget *(AppContext &)> page)
{
    if (m_bell)
        return;
    m_bell = new BellButton(ctx, std::move(page), this);
    m_row->addWidget(m_bell, 0, Qt::AlignVCenter);
}

void PageHeader::addWidget(QWidget *widget) { m_row->insertWidget(actionIndex(), widget, 0, Qt::AlignVCenter); }

void PageHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every page pushed above a first page has a way back, whether or not it asked for one;
    // a first page (a shell's page, the gate) never shows one.
    const Navigator *nav = Navigator::of(this);
    const bool back = nav && nav->isPushed(this);
    if (back && !m_back)
        addBackButton();
    if (m_back)
        m_back->setVisible(back);
    updateInsets();
}

void PageHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateInsets();
}

void PageHeader::updateInsets()
{
    // Without a shown arrow the title keeps the inset of headers that never had one (less
    // the 4 px gap kept after the arrow's place).
    const bool arrow = m_back && !m_back->isHidden();
    const int left = arrow ? 4 : titleInset(width()) - (m_back ? 4 : 0);
    const QMargins m = m_row->contentsMargins();
    if (m.left() != left)
        m_row->setContentsMargins(left, m.top(), m.right(), m.bottom());
}

// ---------------------------------------------------------------------------------------

Page::Page(const QString &title, QWidget *parent)
    : QWidget(parent), m_header(new PageHeader(title)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    place();
}

void Page::setBody(QWidget *body)
{
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    place();
}

void Page::setMaxWidth(int maxWidth)
{
    m_maxWidth = maxWidth;
    place();
}

void Page::place()
{
    // Take the pieces out of the old frames, then frame them again for the current limit.
    m_header->setParent(this);
    if (m_body)
        m_body->setParent(this);
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *frame = item->widget(); frame && frame != m_header && frame != m_body)
            frame->deleteLater();
        delete item;
    }
    const auto framed = [this](QWidget *w) -> QWidget * {
        return m_maxWidth > 0 ? new ResponsiveCenter(w, m_maxWidth, 0, this) : w;
    };
    // The header spans the page, so its title stands where every other page's does.
    m_column->addWidget(m_header);
    if (m_body)
        m_column->addWidget(framed(m_body), 1);
    else
        m_column->addStretch(1);
    m_header->show();
    if (m_body)
        m_body->show();
}

void Page::setRefresh(Refresh refresh)
{
    const bool first = !m_refresh;
    m_refresh = std::move(refresh);
    if (!first)
        return;
    QPushButton *button = m_header->addRefreshButton();
    connect(button, &QPushButton::clicked, this, [this] { startDetached(this->refresh(), QStringLiteral("Refresh: ")); });
    // As the loader's: the shown page of the window, not while a dialog or sheet is open.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    const auto onF5 = [this] {
        if (isVisible() && !overlayOpenIn(window()))
            startDetached(this->refresh(), QStringLiteral("Refresh: "));
    };
    connect(f5, &QShortcut::activated, this, onF5);
    connect(f5, &QShortcut::activatedAmbiguously, this, onF5);
}

QCoro::Task<> Page::refresh()
{
    if (m_refreshing || !m_refresh)
        co_return;
    const auto self = watch(this);
    m_refreshing = true;
    m_header->setRefreshing(true);
    std::exception_ptr failure;
    try {
        auto run = m_refresh();
        co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive(self)) {
        m_refreshing = false;
        m_header->setRefreshing(false);
    }
    if (failure)
        std::rethrow_exception(failure);
}
