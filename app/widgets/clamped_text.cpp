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

QStringList ClampedText::linesFor(int width) const
{
    QStringList out;
    if (m_text.isEmpty() || width <= 0)
        return out;
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, shownFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const QFontMetrics fm(shownFont());
    for (int i = 0; i < spans.size() && i < m_maxLines; ++i) {
        const bool cut = i == m_maxLines - 1 && spans.size() > m_maxLines;
        QString line = cut ? text.mid(spans[i].first) : text.mid(spans[i].first, spans[i].second);
        line.replace(QChar::LineSeparator, QLatin1Char(' '));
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
    return {std::min(fm.horizontalAdvance(m_text) + 1, 400), heightForWidth(400)};
}

QSize ClampedText::minimumSizeHint() const { return {0, QFontMetrics(shownFont()).height()}; }

int ClampedText::heightForWidth(int width) const
{
    const QFontMetrics fm(shownFont());
    const int lines = int(linesFor(width).size());
    return lines == 0 ? 0 : (lines - 1) * fm.lineSpacing() + fm.height();
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(shownFont());
    p.setPen(ThemeX::c().*m_color);
    const QFontMetrics fm(shownFont());
    int y = 0;
    for (const QString &line : linesFor(width())) {
        p.drawText(QRect(0, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}
