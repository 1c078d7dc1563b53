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

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("qv_page_header"));
    m_row->setContentsMargins(16, 12, 4, 8);
    m_row->setSpacing(4);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    m_title = Text::label(title, Text::style(ThemeX::t().titleLarge).noWrap().named(QStringLiteral("qv_page_title")),
                          this);
    titles->addWidget(m_title);
    m_subtitle = Text::label(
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
    m_row->setContentsMargins(4, 12, 4, 8);
    m_row->insertWidget(0, m_back, 0, Qt::AlignVCenter);
    m_row->insertSpacing(1, 4);
    return m_back;
}

QPushButton *PageHeader::addAction(const QString &text)
{
    auto *action = new QPushButton(text, this);
    action->setProperty("kind", QStringLiteral("text"));
    action->setCursor(Qt::PointingHandCursor);
    m_row->addWidget(action, 0, Qt::AlignVCenter);
    return action;
}

QPushButton *PageHeader::addIconAction(char32_t icon, const QString &tooltip)
{
    QPushButton *button = Icons::button(icon, tooltip, this);
    m_row->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

QPushButton *PageHeader::addRefreshButton()
{
    if (m_refresh)
        return m_refresh;
    m_refresh = addIconAction(Icons::refresh, QStringLiteral("Refresh"));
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
    m_row->addWidget(new BellButton(ctx, std::move(page), this), 0, Qt::AlignVCenter);
}

void PageHeader::addWidget(QWidget *widget) { m_row->addWidget(widget, 0, Qt::AlignVCenter); }

void PageHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every page pushed above a first page has a way back, whether or not it asked for one;
    // a first page (a shell's page, the gate) never shows one.
    const Navigator *nav = Navigator::of(this);
    const bool back = nav && nav->isPushed(this);
    if (back && !m_back)
        addBackButton();
    if (m_back) {
        m_back->setVisible(back);
        // Without the arrow the title keeps the 16 px inset of headers that never had one
        // (12 here and the 4 px gap after the arrow's place).
        m_row->setContentsMargins(back ? 4 : 12, 12, 4, 8);
    }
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
    m_column->addWidget(framed(m_header));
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
