#pragma once
#include "widgets/text.h"

#include <QSize>
#include <QString>
#include <QWidget>

// One line of text that changes in place many times (a running clock), painted as a TextLabel
// with the same look paints it. A QLabel asks its layout again at every new text, which lays
// out the widgets around it and measures their texts anew; this one repaints only its own
// rectangle, and asks the layout only when the text's size hint changes: the hint measures
// every digit as the font's widest, so it moves with the text's form ("9:59" to "10:00"),
// not with each second.
class ClockText : public QWidget {
    Q_OBJECT
public:
    explicit ClockText(const Text::Look &look, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    const Text::Look &look() const { return m_look; }

    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString formOf(const QString &text) const;

    Text::Look m_look;
    QString m_text;
    QString m_form; // the text with every digit the widest
    QChar m_widestDigit;
    QSize m_hint;
};
