#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>
#include <utility>

class QLabel;
class QWidget;
struct TextStyle;

// The app's one way to make a text label. A look starts from a theme text style or a pixel
// size and weight, and is refined by chaining:
//   Text::label(name, Text::style(ThemeX::t().bodyMedium).secondary(), parent);
//   Text::label(value, Text::px(17, 600).noWrap().selectable(), parent);
// Colours are the style sheet's QLabel[textColor=...] roles, so a theme switch recolours them;
// ink() is for text on a fixed-colour surface (the hero card), where a role would not fit.
namespace Text {

enum class Role { normal, secondary, muted, good, warn, bad, info };

struct Look {
    QFont font;
    Role role = Role::normal;
    QColor fixed;        // invalid: the role decides
    bool wraps = true;
    bool selects = false;
    bool rich = false;   // plain text unless asked
    Qt::Alignment align = {};
    QString objectName;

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
};

// A theme text style's font (size, weight and letter spacing as the theme sets them).
Look style(const TextStyle &textStyle);
// The body font at `px` logical pixels and CSS `weight`.
Look px(qreal px, int weight = 400);
// The small line beside or under a value (a unit, a date, a note): bodySmall, secondary.
Look caption();

// What stands between the parts of one line: "9:30 AM · Office".
inline const QString dot = QStringLiteral(" \u00B7 ");

QLabel *label(const QString &text, const Look &look, QWidget *parent = nullptr);

// Changes the colour role of a label already made (also when shown).
void setRole(QLabel *label, Role role);
// The style sheet's name of a role ("secondary"); empty for normal.
QString roleName(Role role);

} // namespace Text
