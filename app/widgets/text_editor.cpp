#include "widgets/text_editor.h"

#include "widgets/text.h"
#include "widgets/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {

// The first `limit` characters, never half of a character that takes two (an emoji).
QString cutToLimit(QString text, int limit)
{
    if (text.size() <= limit)
        return text;
    text.truncate(limit > 0 && text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit);
    return text;
}

} // namespace

TextEditor::TextEditor(int limit, int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent), m_limit(limit), m_minLines(minLines), m_maxLines(std::max(minLines, maxLines))
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QPlainTextEdit::textChanged, this, &TextEditor::onChanged);
    // The number of lines changes with the width as well as with the text.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    fitHeight();
}

void TextEditor::setLimit(int limit)
{
    m_limit = limit;
    if (toPlainText().size() > m_limit)
        setText(cutToLimit(toPlainText(), m_limit));
    updateCounter();
}

void TextEditor::setLines(int minLines, int maxLines)
{
    m_minLines = minLines;
    m_maxLines = std::max(minLines, maxLines);
    fitHeight();
}

void TextEditor::setText(const QString &text)
{
    if (text == toPlainText())
        return;
    m_setting = true;
    setPlainText(cutToLimit(text, m_limit));
    moveCursor(QTextCursor::End);
    m_setting = false;
    updateCounter();
    fitHeight();
}

QLabel *TextEditor::counter()
{
    if (!m_counter) {
        m_counter = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).muted().noWrap(), parentWidget());
        updateCounter();
    }
    return m_counter;
}

void TextEditor::onChanged()
{
    if (m_setting)
        return;
    QString text = toPlainText();
    if (text.size() > m_limit) {
        const QSignalBlocker block(this);
        text = cutToLimit(text, m_limit);
        setPlainText(text);
        moveCursor(QTextCursor::End);
    }
    updateCounter();
    fitHeight();
    emit edited(text);
}

void TextEditor::updateCounter()
{
    if (m_counter)
        m_counter->setText(QStringLiteral("%1/%2").arg(toPlainText().size()).arg(m_limit));
}

void TextEditor::fitHeight()
{
    // The plain-text layout measures the document's height in lines.
    const QFontMetrics fm(font());
    const int lines = std::clamp(int(std::ceil(document()->size().height())), m_minLines, m_maxLines);
    // Border and padding as the style sheet draws them once laid out; before that, the
    // theme's 1 px border and 14 px padding on each side.
    const int viewportHeight = viewport()->height();
    const int chrome = viewportHeight > 0 && testAttribute(Qt::WA_WState_Visible) ? height() - viewportHeight : 30;
    const int wanted = lines * fm.lineSpacing() + int(2 * document()->documentMargin()) + chrome;
    if (height() != wanted || minimumHeight() != wanted)
        setFixedHeight(wanted);
}

void TextEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void TextEditor::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    fitHeight();
}
