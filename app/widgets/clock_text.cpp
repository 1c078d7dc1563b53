#include "widgets/clock_text.h"

#include "widgets/painted_rows.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

ClockText::ClockText(const Text::Look &look, QWidget *parent) : QWidget(parent), m_look(look)
{
    if (!look.objectName.isEmpty())
        setObjectName(look.objectName);
    // A clock is one line whatever the look says.
    m_look.wraps = false;
    const QFontMetricsF fm(m_look.font);
    m_widestDigit = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(m_widestDigit))
            m_widestDigit = QLatin1Char(c);
    m_hint = PaintedText::size(m_form, m_look);
}

QString ClockText::formOf(const QString &text) const
{
    QString form = text;
    for (QChar &c : form)
        if (c.isDigit())
            c = m_widestDigit;
    return form;
}

void ClockText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // Measuring lays the text out; a text of the same form has the same hint.
    QString form = formOf(text);
    if (form != m_form) {
        m_form = std::move(form);
        const QSize hint = PaintedText::size(m_form, m_look);
        if (hint != m_hint) {
            m_hint = hint;
            updateGeometry();
        }
    }
    update();
}

void ClockText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintedText::draw(p, rect(), m_text, m_look);
}

void ClockText::changeEvent(QEvent *event)
{
    // The colour of a role is read when painting: a new look repaints it.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
