#pragma once
#include "widgets/theme.h"

#include <QStringList>
#include <QWidget>

class QPainter;

// Text that wraps over at most `maxLines` lines, the last cut with an ellipsis when more would
// follow; in a theme text style and colour read when painting. Its height follows its width.
//   auto *body = new ClampedText(message, &TextTheme::bodyMedium, &AppColors::textSecondary, 3);
class ClampedText : public QWidget {
    Q_OBJECT
public:
    ClampedText(const QString &text, TextStyle TextTheme::*style, QColor AppColors::*color, int maxLines,
                QWidget *parent = nullptr);
    QString text() const { return m_text; }
    // The lines as drawn at `width`.
    QStringList linesFor(int width) const;
    // The same for any text, font and limit, for text painted without the widget.
    static QStringList lines(const QString &text, const QFont &font, int width, int maxLines);
    // The height those lines take, and the lines drawn from the top of `box`.
    static int heightOf(const QStringList &lines, const QFont &font);
    static void paintLines(QPainter &painter, const QRect &box, const QStringList &lines, const QFont &font,
                           const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont shownFont() const;

    QString m_text;
    TextStyle TextTheme::*m_style;
    QColor AppColors::*m_color;
    int m_maxLines;
};
