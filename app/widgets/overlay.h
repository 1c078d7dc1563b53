#pragma once
#include "core/json_value.h"
#include "widgets/navigator.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

// Modal surfaces inside the window: a barrier over a host widget that takes every click
// outside its panel, and the panel itself, a centred dialog or a sheet at the host's bottom.
// A click on the barrier and Escape close it without a result. Return that no control inside
// used presses the focused button, or else the panel's one primary button (kind "primary")
// when it has exactly one. Dialogs open on the outermost
// navigator (the window's root), sheets on the nearest one, and both are registered there, so
// pop() from inside the content closes the overlay with a value and popToFirst() closes it.
// Nothing here runs a nested event loop: the result is a Task, or the finished() signal.
class Overlay : public QWidget {
    Q_OBJECT
public:
    enum class Placement { Centred, Bottom };

    struct Layout {
        Placement placement = Placement::Centred;
        int maxWidth = 560;         // centred only
        int minWidth = 0;           // centred only
        bool shrinkWidth = false;   // centred: as narrow as the content, within min and max
        int insetH = 24;            // centred: space kept from the host's sides
        int insetV = 24;            // centred: space kept from the host's top and bottom
        qreal maxHeightFactor = 1;  // of the window's height
        // The panel's height for a width, and (with shrinkWidth) its natural width; unset,
        // the panel's own height-for-width and size hint answer.
        std::function<int(int)> naturalHeight;
        std::function<int()> naturalWidth;
    };

    // Opens `panel` over the whole of `host` and registers with `navigator` (may be null).
    // The overlay owns the panel.
    static Overlay *open(QWidget *host, Navigator *navigator, QWidget *panel, Layout layout);

    // The overlay holding `widget`, or null.
    static Overlay *of(const QWidget *widget);

    // Completes with the value the overlay closed with; null when it closed without one or
    // was deleted.
    QCoro::Task<JsonValue> result() const { return m_result.wait(); }
    // Leaves at once (deleted later); only the first close counts.
    void close(JsonValue result = nullptr);
    bool isClosed() const { return m_closed; }

    QWidget *panel() const { return m_panel; }
    // Fits the panel again whenever `widget` (inside it, e.g. a scrolled body) changes size.
    void watchLayoutOf(QWidget *widget);
    // Sheets: pulling the panel down by this many pixels, or by a third of its height, closes it.
    static constexpr int kDragCloseDistance = 120;

    ~Overlay() override;

signals:
    void finished(const JsonValue &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Overlay(QWidget *host, QWidget *panel, Layout layout);
    void relayout();
    int contentHeight(int width) const;
    void onFocusChanged(QWidget *old, QWidget *now);

    QWidget *m_host;
    QWidget *m_panel;
    Layout m_layout;
    PendingResult m_result;
    QPointer<QWidget> m_previousFocus;
    QList<QPointer<QObject>> m_watched;
    bool m_closed = false;
    // Pulling a sheet down.
    bool m_dragging = false;
    int m_dragStartY = 0;
    int m_dragOffset = 0;
};

struct SheetOptions {
    bool isScrollControlled = false; // small windows: may grow to the full height
    bool showDragHandle = false;     // small windows: the handle above the content
    bool useSafeArea = false;        // no system insets on the desktop; kept for callers
};

// Scrolling content for showSheet: as tall as its content for a width (so the overlay fits
// the panel to it), scrolling once the panel reaches its height limit; no frame, no fill.
//   return new SheetScroll(column);
class SheetScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit SheetScroll(QWidget *content, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
};

// Makes the content of a dialog or sheet; it is placed in the panel right after.
using ContentBuilder = std::function<QWidget *()>;

// The sheet's content closes it with a value through Navigator::of(content)->pop(value) (or
// Overlay::of(content)->close(value)); every other way out gives null.
// Large windows (ResponsiveContext::isLargeScreen): a dialog on the window's navigator,
// 24 from every edge, corner radius 18, at most 560 wide and 0.88 of the window high, the
// content 20 below its top and a close button in its top right corner; the options have no
// effect there. Small windows: a sheet at the bottom of the nearest navigator, at most 0.5625
// of the window high unless scroll-controlled.
QCoro::Task<JsonValue> showSheet(QWidget *context, ContentBuilder builder,
                                 SheetOptions options = {});

// A titled form. Large windows: the dialog above, at most 0.9 of the window high, its content
// scrolling, the title row with the close button and the form 12 below. Small windows: a
// scroll-controlled sheet with the drag handle, the title and the form 16 below, scrolling.
QCoro::Task<JsonValue> showFormSheet(QWidget *context, ContentBuilder builder,
                                     const QString &title);
// Retitles the form sheet holding `form`, for a title that names what the form is changing
// (a date picked in it); does nothing outside a form sheet.
void setFormSheetTitle(const QWidget *form, const QString &title);
// The title the form sheet holding `form` shows; none outside a form sheet.
std::optional<QString> formSheetTitle(const QWidget *form);

// Asks a yes-or-no question in a dialog above the whole window: "Cancel" gives false, the
// confirm label true, and a click outside or Escape false. `danger` draws the confirm label in
// the theme's danger colour.
QCoro::Task<bool> confirmDialog(QWidget *context, const QString &title, const QString &message,
                                const QString &confirmLabel, bool danger = false);

// One line of text asked for in a dialog above the whole window, the field focused at once.
// The confirm label and Return give the text exactly as typed; "Cancel", a click outside and
// Escape give none. Build the question as a named local before awaiting:
//   AskText ask;
//   ask.title = QStringLiteral("Rename department");
//   ask.label = QStringLiteral("Name");
//   ask.text = current;
//   ask.limit = 80;
//   ask.counter = true;
//   ask.confirmLabel = QStringLiteral("Save");
//   auto asking = askText(this, ask);
//   const std::optional<QString> name = co_await std::move(asking);
struct AskText {
    QString title;
    QString label;
    QString hint;
    QString text;
    int limit = 0; // 0: no limit
    bool counter = false;
    // Asks a soft keyboard to start every word with a capital; typed text is never changed.
    bool capitalizeWords = false;
    QString confirmLabel = QStringLiteral("OK");
    bool danger = false;
};
QCoro::Task<std::optional<QString>> askText(QWidget *context, AskText ask);

// True while a dialog or sheet is open in `window` (keys such as F5 then belong to it).
bool overlayOpenIn(const QWidget *window);
