#pragma once
#include "core/json_value.h"
#include "widgets/pills.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPainterPath;

// Rows of a long list painted over the model instead of a widget each (PagedList::setRowPainter).

// What a row shows of the pointer and the keyboard.
struct RowState {
    bool hovered = false;
    bool pressed = false; // the mouse button held on it
    bool focused = false; // the keyboard's current row of a list with focus
};

// Paints one kind of row. height() may depend only on the record and the width: the list keeps
// each answer until one of them changes.
class RowPainter {
public:
    virtual ~RowPainter() = default;
    virtual int height(const JsonValue &row, int index, int width) const = 0;
    // `rect` is the row's; the painter's state is restored afterwards.
    virtual void paint(QPainter &painter, const QRect &rect, const JsonValue &row, int index, RowState state) const = 0;
};

// A tappable surface's hover shade, keyboard ring and held press inside `shape`, as InkWell
// shows them (the press as its ripple at full spread).
void paintRowInk(QPainter &painter, const QPainterPath &shape, const QColor &ink, RowState state);

// A pill as Pill lays it out and paints it.
QSize pillSize(const PillSpec &spec);
void paintPill(QPainter &painter, const QRectF &box, const PillSpec &spec);

// Plain text measured and drawn as a TextLabel with the same look lays it out, so a painted
// row matches the widget it replaces.
namespace PaintedText {
QColor color(const Text::Look &look, const AppColors &colors = ThemeX::c());
// On one line.
QSize size(const QString &text, const Text::Look &look);
// At `width`, wrapped when the look wraps.
int height(const QString &text, const Text::Look &look, int width);
void draw(QPainter &painter, const QRect &rect, const QString &text, const Text::Look &look);
} // namespace PaintedText
