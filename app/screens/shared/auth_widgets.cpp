#include "screens/shared/auth_widgets.h"

#include "widgets/icons.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

AuthTopBar::AuthTopBar(const QString &title, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("qv_top_bar"));
    setFixedHeight(56);
    m_row->setContentsMargins(16, 0, 8, 0);
    m_row->setSpacing(4);
    Text::Look look = Text::style(ThemeX::t().titleLarge).weight(600).noWrap().named(QStringLiteral("qv_top_bar_title"));
    look.font.setPointSizeF(20 * 0.75);
    look.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_title = Text::label(title, look, this);
    m_row->addWidget(m_title, 1);
}

QPushButton *AuthTopBar::addBackButton()
{
    auto *back = new QPushButton(Icons::glyph(Icons::arrowBack), this);
    back->setObjectName(QStringLiteral("qv_top_bar_back"));
    back->setProperty("kind", QStringLiteral("icon"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    m_row->setContentsMargins(4, 0, 8, 0);
    m_row->insertWidget(0, back);
    m_row->insertSpacing(1, 4);
    return back;
}

QPushButton *AuthTopBar::addAction(const QString &text)
{
    auto *action = new QPushButton(text, this);
    action->setProperty("kind", QStringLiteral("text"));
    action->setCursor(Qt::PointingHandCursor);
    m_row->addWidget(action);
    return action;
}
