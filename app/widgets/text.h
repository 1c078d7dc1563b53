#pragma once
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <Qt>
#include <algorithm>
#include <array>
#include <utility>

class QPainter;
class QRect;
class QWidget;
struct TextStyle;

// The look of a text: a theme text style or a pixel size and weight, refined by chaining, and
// how it meets a width too narrow for it (wrapping as a label unless told otherwise):
//   new TextLabel(name, Text::style(ThemeX::t().bodyMedium).secondary(), parent);
//   new TextLabel(value, Text::px(17, 600).noWrap().selectable(), parent);
//   new TextLabel(name, Text::style(ThemeX::t().titleSmall).weight(600).elide(), row);
// Colours are the style sheet's QLabel[textColor=...] roles, so a theme switch recolours them;
// ink() is for text on a fixed-colour surface (the hero card), where a role would not fit.
namespace Text {

enum class Role { normal, secondary, muted, good, warn, bad, info };

// What a text does when its width is too small for it.
enum class Fit {
    label,  // a label: wraps (or is clipped when it does not wrap)
    elide,  // one line, cut with an ellipsis at the end
    shrink, // one line, drawn smaller (down to a floor) until it fits
    clamp,  // wraps over at most `lines` lines, the last cut with an ellipsis
};

struct Look {
    QFont font;
    Role role = Role::normal;
    QColor fixed;        // invalid: the role decides
    bool wraps = true;
    bool selects = false;
    bool rich = false;   // plain text unless asked
    Qt::Alignment align = {};
    QString objectName;
    Fit fit = Fit::label;
    int lines = 1;           // clamp: the most lines shown
    qreal smallest = 0.3;    // shrink: the least share of the style's size

    Look &color(Role r) { role = r; return *this; }
    Look &secondary() { return color(Role::secondary); }
    Look &muted() { return color(Role::muted); }
    Look &good() { return color(Role::good); }
    Look &warn() { return color(Role::warn); }
    Look &bad() { return color(Role::bad); }
    Look &info() { return color(Role::info); }
    Look &ink(QColor c) { fixed = c; return *this; }
    Look &weight(int cssWeight);
    Look &noWrap() { wraps = false; return *this; }
    Look &selectable(bool on = true) { selects = on; return *this; }
    Look &richText() { rich = true; return *this; }
    Look &aligned(Qt::Alignment a) { align = a; return *this; }
    Look &centred() { return aligned(Qt::AlignHCenter); }
    Look &named(QString name) { objectName = std::move(name); return *this; }
    Look &elide() { fit = Fit::elide; return *this; }
    Look &shrink(qreal floor = 0.3) { fit = Fit::shrink; smallest = floor; return *this; }
    Look &clamp(int maxLines) { fit = Fit::clamp; lines = std::max(maxLines, 1); return *this; }
};

// A theme text style's font (size, weight and letter spacing as the theme sets them).
Look style(const TextStyle &textStyle);
// The body font at `px` logical pixels and CSS `weight`.
Look px(qreal px, int weight = 400);
// The small line beside or under a value (a unit, a date, a note): bodySmall, secondary.
Look caption();

// What stands between the parts of one line: "9:30 AM · Office".
inline const QString dot = QStringLiteral(" \u00B7 ");

// Changes the colour role of a label already made (also when shown).
void setRole(QLabel *label, Role role);
// The style sheet's name of a role ("secondary"); empty for normal.
QString roleName(Role role);

} // namespace Text

// The app's one text widget, a label in every fit. As a label it is QLabel's own (its heights
// for a width remembered); the other fits draw the text themselves at the look's font, in the
// role's colour read when painting, with their own sizes:
//   elide:  as wide as the whole text, one line high, never narrower than nothing, inside
//           its contents margins;
//   shrink: as wide as the whole text at the style's size, ignoring its width policy;
//   clamp:  its height follows its width, over at most the look's lines.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString &text, const Text::Look &look, QWidget *parent = nullptr);

    Text::Fit fit() const { return m_fit; }
    // As drawn at the current width: the one line (elide, shrink), or the lines (clamp).
    QString shownText() const;
    QStringList linesFor(int width) const;
    // The clamp fit for any text, font and limit, for text painted without the widget (list
    // rows), and the height those lines take and the lines drawn from the top of `box`.
    static QStringList clampedLines(const QString &text, const QFont &font, int width, int maxLines);
    static int linesHeight(const QStringList &lines, const QFont &font);
    static void paintLines(QPainter &painter, const QRect &box, const QStringList &lines, const QFont &font,
                           const QColor &color, Qt::Alignment across = Qt::AlignLeft);
    // shrink: the font's pixel size as drawn at the current width.
    qreal shownPixelSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont shownFont() const;
    QColor shownColor() const;

    Text::Fit m_fit;
    QFont m_font;
    QColor m_ink;
    int m_lines;
    qreal m_smallest;

    // A wrapped label lays its whole text out anew for each height asked for a width, and
    // layouts ask over and over while a page of many cards is laid out; everything the answer
    // depends on is part of the key.
    struct Key {
        int width = -1;
        QString text;
        QFont font;
        QMargins margins;
        int frame = 0, margin = 0, indent = 0;
        Qt::Alignment alignment;
        bool wraps = false;
        Qt::TextFormat format = Qt::PlainText;
        qint64 pixmap = 0;
        bool operator==(const Key &o) const;
    };
    struct Entry {
        Key key;
        int height = -1;
    };
    mutable std::array<Entry, 4> m_heights;
    mutable std::size_t m_nextHeight = 0;
};
