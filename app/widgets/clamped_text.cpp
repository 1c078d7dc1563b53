/*
 * Wraps text with QTextLayout, keeps the lines up to a limit and draws each as a plain string.
 * Measuring and painting both go through lines(), so the height given for a width belongs to the
 * same lines that are painted at that width. The static functions use no widget state; the members
 * supply the text, the limit and the theme lookups, which are repeated at each call.
 */
#include "widgets/clamped_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

ClampedText::ClampedText(const QString &text, TextStyle TextTheme::*style, QColor AppColors::*color, int maxLines,
                         QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style), m_color(color), m_maxLines(std::max(maxLines, 1))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QFont ClampedText::shownFont() const { return (ThemeX::t().*m_style).font; }

QStringList ClampedText::linesFor(int width) const { return lines(m_text, shownFont(), width, m_maxLines); }

QStringList ClampedText::lines(const QString &source, const QFont &font, int width, int maxLines)
{
    QStringList out;
    if (source.isEmpty() || width <= 0)
        return out;
    QString text = source;
    // QTextLayout breaks at a line separator but not at '\n'. The swap is one character for one,
    // so the spans found below are also valid positions in this text.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    // The layout runs to the end of the text even past maxLines, because the number of spans tells
    // whether the last shown line must be cut.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const QFontMetrics fm(font);
    for (int i = 0; i < spans.size() && i < maxLines; ++i) {
        const bool cut = i == maxLines - 1 && spans.size() > maxLines;
        QString line = cut ? text.mid(spans[i].first) : text.mid(spans[i].first, spans[i].second);
        line.replace(QChar::LineSeparator, QLatin1Char(' '));
        // The ellipsis is added before eliding, so a remainder that fits once its breaks are
        // spaces still ends with one: "a\nb" with a limit of 1 gives "a b…".
        if (cut) {
            // The rest of the text on one line, so the ellipsis closes the shown part.
            const QString elided = fm.elidedText(line + QChar(0x2026), Qt::ElideRight, width);
            line = elided;
        }
        out << line.trimmed();
    }
    return out;
}

QSize ClampedText::sizeHint() const
{
    const QFontMetrics fm(shownFont());
    // A text 1000 wide asks for 400 and the height of its wrapped lines; one 150 wide asks for
    // 151.
    return {std::min(fm.horizontalAdvance(m_text) + 1, 400), heightForWidth(400)};
}

QSize ClampedText::minimumSizeHint() const { return {0, QFontMetrics(shownFont()).height()}; }

int ClampedText::heightOf(const QStringList &lines, const QFont &font)
{
    const QFontMetrics fm(font);
    // Mirrors the steps of paintLines(): 3 lines with a spacing of 18 and a height of 16 take 2 *
    // 18 + 16 = 52.
    return lines.isEmpty() ? 0 : int(lines.size() - 1) * fm.lineSpacing() + fm.height();
}

int ClampedText::heightForWidth(int width) const { return heightOf(linesFor(width), shownFont()); }

void ClampedText::paintLines(QPainter &painter, const QRect &box, const QStringList &lines, const QFont &font,
                             const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetrics fm(font);
    int y = box.top();
    for (const QString &line : lines) {
        painter.drawText(QRect(box.left(), y, box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintLines(p, rect(), linesFor(width()), shownFont(), ThemeX::c().*m_color);
}
