#include "screens/shared/auth_widgets.h"

#include "core/icons.h"
#include "core/theme.h"
#include "widgets/navigator.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AuthField::AuthField(const QString &label, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_edit(new QLineEdit(this)), m_help(new QLabel(this)),
      m_errorLabel(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_label->setFont(ThemeX::t().bodyMedium.font);
    m_label->setProperty("textColor", QStringLiteral("secondary"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setBuddy(m_edit);
    column->addWidget(m_label);
    column->addSpacing(6);

    m_edit->setAccessibleName(label);
    column->addWidget(m_edit);

    for (QLabel *line : {m_help, m_errorLabel}) {
        line->setFont(ThemeX::t().bodySmall.font);
        line->setWordWrap(true);
        line->setTextFormat(Qt::PlainText);
        line->setContentsMargins(14, 5, 14, 0);
        line->hide();
        column->addWidget(line);
    }
    m_help->setProperty("textColor", QStringLiteral("muted"));
    m_errorLabel->setProperty("textColor", QStringLiteral("bad"));
    m_errorLabel->setObjectName(QStringLiteral("qv_field_error"));
}

QString AuthField::text() const { return m_edit->text(); }

void AuthField::setHelp(const QString &help)
{
    m_help->setText(help);
    m_help->setVisible(!help.isEmpty() && !m_error);
}

void AuthField::setError(const std::optional<QString> &message)
{
    m_error = message;
    m_errorLabel->setText(message.value_or(QString()));
    m_errorLabel->setVisible(message.has_value());
    m_help->setVisible(!m_help->text().isEmpty() && !message);
    m_edit->setProperty("error", message ? QStringLiteral("true") : QStringLiteral("false"));
    repolish(m_edit);
}

void AuthField::addVisibilityToggle()
{
    if (m_toggle)
        return;
    m_toggle = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_toggle->setObjectName(QStringLiteral("qv_visibility_toggle"));
    connect(m_toggle, &QAction::triggered, this, [this] {
        m_edit->setEchoMode(isTextHidden() ? QLineEdit::Normal : QLineEdit::Password);
        updateToggle();
    });
    updateToggle();
}

bool AuthField::isTextHidden() const { return m_edit->echoMode() != QLineEdit::Normal; }

void AuthField::updateToggle()
{
    if (!m_toggle)
        return;
    const bool hidden = isTextHidden();
    m_toggle->setIcon(Icons::icon(hidden ? Icons::visibility : Icons::visibilityOff, ThemeX::c().textSecondary, 22));
    const QString tip = hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password");
    m_toggle->setToolTip(tip);
    m_toggle->setText(tip);
}

void AuthField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        updateToggle();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------

AuthTopBar::AuthTopBar(const QString &title, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_title(new QLabel(title, this))
{
    setObjectName(QStringLiteral("qv_top_bar"));
    setFixedHeight(56);
    m_row->setContentsMargins(16, 0, 8, 0);
    m_row->setSpacing(4);
    QFont font = ThemeX::t().titleLarge.font;
    font.setPointSizeF(20 * 0.75);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_title->setFont(font);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("qv_top_bar_title"));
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
