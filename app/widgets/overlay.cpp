/*
 * Lays dialogs and bottom sheets over the window behind a dimming barrier and returns their answer
 * to an awaiting coroutine. Each show function builds a Panel, describes its placement in a Layout
 * and passes both to Overlay::open(), which registers the overlay with a navigator and moves the
 * keyboard focus into it; the function then awaits result(). Buttons, Escape, a press on the
 * barrier, a drag and the navigator all end in Overlay::close(), where the first call wins. A
 * file-wide list of open overlays decides which one may hold the focus.
 */
#include "widgets/overlay.h"

#include "widgets/icons.h"
#include "widgets/theme.h"
#include "widgets/button_row.h"
#include "widgets/form_field.h"
#include "widgets/messages.h"
#include "widgets/responsive.h"
#include "widgets/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

// Black with alpha 0x8A out of 0xFF, so about 54 percent opaque.
const QColor kBarrier = QColor::fromRgba(0x8A000000);

// Sheet dialogs and form dialogs.
constexpr int kDialogRadius = 18;
// Alert dialogs and bottom sheets, as the theme draws them.
constexpr int kAlertRadius = 20;
constexpr int kSheetRadius = 22;
// The drag handle and the area it sits in.
constexpr int kHandleArea = 48;
constexpr QSize kHandleSize(32, 4);

// Open overlays, oldest first: the newest in a window keeps the keyboard focus.
std::vector<QPointer<Overlay>> &openOverlays()
{
    // The pointers are weak and may be null, so readers test each entry; closing or destroying an
    // overlay also sweeps out the null ones.
    static std::vector<QPointer<Overlay>> list;
    return list;
}

// The surface of a dialog or sheet.
class Panel : public QWidget {
public:
    // With `topCornersOnly` the lower corners stay square, for a sheet that stands on the window's
    // bottom edge. `dragHandle` only draws the handle; the caller has to keep kHandleArea free
    // above the content.
    Panel(int radius, bool topCornersOnly, bool dragHandle)
        : m_radius(radius), m_topOnly(topCornersOnly), m_handle(dragHandle)
    {
        setObjectName(QStringLiteral("qv_overlay_panel"));
    }

    QPushButton *closeButton = nullptr; // kept in the top right corner when set

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath path;
        if (m_topOnly) {
            const qreal d = 2.0 * m_radius;
            path.moveTo(r.left(), r.bottom() + 1);
            path.lineTo(r.left(), r.top() + m_radius);
            // Qt counts angles anticlockwise from three o'clock, so starting at 180 and sweeping
            // -90 runs clockwise from the left edge up to the top edge. The second arc goes on
            // from the top to the right edge.
            path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
            path.lineTo(r.right() + 1 - m_radius, r.top());
            path.arcTo(QRectF(r.right() + 1 - d, r.top(), d, d), 90, -90);
            path.lineTo(r.right() + 1, r.bottom() + 1);
            path.closeSubpath();
        } else {
            path.addRoundedRect(r, m_radius, m_radius);
        }
        p.fillPath(path, ThemeX::c().surface);
        if (m_handle) {
            // Centred in its area: the top is at (48 - 4) / 2 = 22, and in a panel 400 wide the
            // left is at (400 - 32) / 2 = 184.
            const QRectF handle((width() - kHandleSize.width()) / 2.0,
                                (kHandleArea - kHandleSize.height()) / 2.0, kHandleSize.width(),
                                kHandleSize.height());
            p.setPen(Qt::NoPen);
            p.setBrush(ThemeX::c().outline);
            p.drawRoundedRect(handle, 2, 2);
        }
    }

    void resizeEvent(QResizeEvent *) override
    {
        // The button is in no layout, so it has to be placed again on each resize.
        if (closeButton) {
            // 6 from the top and the right edge, above the content.
            const QSize size = closeButton->sizeHint();
            closeButton->setGeometry(width() - 6 - size.width(), 6, size.width(), size.height());
            closeButton->raise();
        }
    }

    void changeEvent(QEvent *event) override
    {
        // Colours are read from the theme while painting, so a repaint is enough to follow a theme
        // change.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            update();
        QWidget::changeEvent(event);
    }

private:
    int m_radius;
    bool m_topOnly;
    bool m_handle;
};

QPushButton *makeCloseButton(QWidget *parent)
{
    auto *button = new QPushButton(Icons::glyph(Icons::close), parent);
    button->setObjectName(QStringLiteral("qv_overlay_close"));
    button->setProperty("kind", QStringLiteral("icon"));
    button->setStyleSheet(QStringLiteral("font-size: 18px;"));
    button->setToolTip(QStringLiteral("Close"));
    button->setAccessibleName(QStringLiteral("Close"));
    button->setCursor(Qt::PointingHandCursor);
    // The overlay is looked up on the click, because the button is built before its panel has been
    // put into one.
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        if (Overlay *overlay = Overlay::of(button))
            overlay->close();
    });
    return button;
}

Text::Look titleLook() { return Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_overlay_title")); }

// Height that `widget` needs at `width`. The widget's own height-for-width comes first, then its
// layout's, since a plain container does not answer for its layout; if neither depends on the
// width, the size hint decides.
int heightFor(const QWidget *widget, int width)
{
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    if (const QLayout *layout = widget->layout(); layout && layout->hasHeightForWidth())
        return layout->totalHeightForWidth(width);
    return widget->sizeHint().height();
}


// Every overlay dims the whole window, the sidebar and the bottom bar included, whichever
// navigator it belongs to: it is laid over the window's own stack.
QWidget *hostFor(QWidget *context)
{
    Navigator *outermost = Navigator::outermost(context);
    // Outside any navigator the overlay covers the context's window instead.
    return outermost ? static_cast<QWidget *>(outermost) : context->window();
}

// A scroll area that shows its widget at the area's width, without frame or background.
QScrollArea *makeScroll(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("qv_overlay_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // setWidget() turns the background on; the panel draws the surface.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

// ---- SheetScroll ----

SheetScroll::SheetScroll(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("qv_sheet_scroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // setWidget() turns the background on; the panel draws the surface.
    content->setAutoFillBackground(false);
    // The content's height is its height for the width: the minimum a column of wrapped
    // labels reports is taller, and would bring a scroll bar with nothing to scroll.
    content->setSizePolicy(content->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QSizePolicy policy = sizePolicy();
    // The flag makes a surrounding layout call heightForWidth(), so the area is offered the height
    // of its content instead of a generic scroll area size.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int SheetScroll::heightForWidth(int width) const { return heightFor(widget(), width); }

// The width of 400 is nominal; the height is the one that fits it, so both halves of the hint
// agree.
QSize SheetScroll::sizeHint() const { return {400, heightForWidth(400)}; }

// ---- Overlay ----

Overlay::Overlay(QWidget *host, QWidget *panel, Layout layout)
    : QWidget(host), m_host(host), m_panel(panel), m_layout(std::move(layout))
{
    setObjectName(QStringLiteral("qv_overlay"));
    setFocusPolicy(Qt::StrongFocus);
    // Makes the overlay the panel's owner: deleting the overlay deletes the panel and its content.
    panel->setParent(this);
    // The host's filter reports resizes to follow; the panel's filter reports layout changes and
    // the mouse events of a drag.
    host->installEventFilter(this);
    panel->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &Overlay::onFocusChanged);
}

Overlay::~Overlay()
{
    // Children are deleted after this body, which moves the focus; nothing of this class may
    // answer that.
    disconnect(qApp, nullptr, this, nullptr);
    m_host->removeEventFilter(this);
    m_panel->removeEventFilter(this);
    for (QObject *w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    std::erase_if(openOverlays(), [this](const QPointer<Overlay> &o) { return !o || o == this; });
    // Reached without close() when the host is deleted, for example. The null result still wakes
    // whoever awaits this overlay.
    if (!m_closed) {
        m_closed = true;
        m_result.complete(nullptr);
    }
}

Overlay *Overlay::open(QWidget *host, Navigator *navigator, QWidget *panel, Layout layout)
{
    auto *overlay = new Overlay(host, panel, std::move(layout));
    // Remembered before anything here moves the focus, so that close() can give it back.
    overlay->m_previousFocus = QApplication::focusWidget();
    // Sized and laid out before show(), so the first paint already has the panel in place.
    overlay->setGeometry(host->rect());
    overlay->relayout();
    overlay->show();
    overlay->raise();
    // Has to precede the focus change below: onFocusChanged() of an older overlay would otherwise
    // find itself the newest in the list and take the focus back.
    openOverlays().push_back(overlay);
    if (navigator) {
        // The navigator can still hold the callback after the overlay has been destroyed, so it
        // captures a weak pointer.
        QPointer<Overlay> guard = overlay;
        navigator->addOverlay(overlay, [guard](JsonValue result) {
            if (guard)
                guard->close(std::move(result));
        });
        // Laid over an outer stack, it still goes with the navigator it belongs to.
        if (navigator != host)
            connect(navigator, &QObject::destroyed, overlay, [overlay] { overlay->close(); });
    }
    if (MessageHost *messages = MessageHost::lookup(host))
        messages->raiseBar();

    // The first control of the content takes the keyboard, or else the overlay itself, so
    // that Escape reaches it.
    QWidget *first = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends at the first widget
    // outside the panel or back at the panel.
    for (QWidget *w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
        if (!panel->isAncestorOf(w))
            break;
        // The close button is passed over so that the content comes first; with it focused, Return
        // would close the dialog.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(panel)
            && w->objectName() != QLatin1String("qv_overlay_close")) {
            first = w;
            break;
        }
    }
    if (first)
        first->setFocus(Qt::PopupFocusReason);
    else
        overlay->setFocus(Qt::PopupFocusReason);
    return overlay;
}

void Overlay::watchLayoutOf(QWidget *widget)
{
    // For content inside a scroll area: its layout requests stop there and do not reach the panel,
    // so the overlay would miss a change in height.
    m_watched.append(widget);
    widget->installEventFilter(this);
}

Overlay *Overlay::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<Overlay *>(const_cast<QWidget *>(w)))
            return overlay;
    }
    return nullptr;
}

void Overlay::close(JsonValue result)
{
    if (m_closed)
        return;
    // Set before anything else, because hiding, focus changes and listeners can lead back here; a
    // second call then returns at once and the first result stands.
    m_closed = true;
    // Off the list before the focus moves, so the overlay underneath counts as the newest and may
    // hold the keyboard.
    std::erase_if(openOverlays(), [this](const QPointer<Overlay> &o) { return !o || o == this; });
    markUnmounted(this);
    // Read before hide(), which itself moves the focus away.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget()) || hasFocus();
    hide();
    // A widget in a page or overlay that has been popped or closed meanwhile is no longer mounted
    // and does not get the focus back.
    if (hadFocus && m_previousFocus && isMounted(m_previousFocus))
        m_previousFocus->setFocus(Qt::PopupFocusReason);
    // Deferred because close() is often called from a child's click handler or from the event
    // filter, which must still return into live objects.
    deleteLater();
    // Coroutines waiting on the result resume later from the event loop, whereas `finished`
    // reaches directly connected slots within this call.
    m_result.complete(result);
    emit finished(result);
}

int Overlay::contentHeight(int width) const
{
    // The callback is needed where the panel holds a scroll area, whose own hint does not give the
    // full height of the content.
    if (m_layout.naturalHeight)
        return m_layout.naturalHeight(width);
    return heightFor(m_panel, width);
}

void Overlay::relayout()
{
    const int w = width();
    const int h = height();
    const int windowHeight = window()->height();
    if (m_layout.placement == Placement::Centred) {
        // The inset applies on both sides: with maxWidth 560 and insetH 24, a window 1000 wide
        // gives 560 and one 400 wide gives 400 - 48 = 352. The outer max() keeps a tiny window
        // from giving a negative width.
        int panelWidth = std::max(0, std::min(m_layout.maxWidth, w - 2 * m_layout.insetH));
        if (m_layout.shrinkWidth) {
            const int natural = m_layout.naturalWidth ? m_layout.naturalWidth()
                                                      : m_panel->sizeHint().width();
            // minWidth raises a narrow panel but yields to the window: at width 300 with insetH 40
            // the limit is 220, even when minWidth is 280.
            panelWidth = std::min(panelWidth, std::max(natural, m_layout.minWidth));
        }
        // The smaller of two limits holds. With factor 0.88, insetV 24 and a height of 1000 for
        // both window and overlay, they are 880 and 952, so 880.
        const int maxHeight = std::max(
            0, std::min(int(m_layout.maxHeightFactor * windowHeight), h - 2 * m_layout.insetV));
        const int panelHeight = std::min(contentHeight(panelWidth), maxHeight);
        m_panel->setGeometry((w - panelWidth) / 2, (h - panelHeight) / 2, panelWidth, panelHeight);
    } else {
        const int maxHeight = std::min(int(m_layout.maxHeightFactor * windowHeight), h);
        const int panelHeight = std::min(contentHeight(w), maxHeight);
        // Stands on the bottom edge, lowered by the drag: with h = 800, a panel of 450 and an
        // offset of 50, its top is at 400.
        m_panel->setGeometry(0, h - panelHeight + m_dragOffset, w, panelHeight);
    }
}

void Overlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBarrier);
}

void Overlay::mousePressEvent(QMouseEvent *event)
{
    // Accepted wherever it lands, so a press does not travel on to the pages below. Presses inside
    // the panel that no control used also arrive here, hence the geometry test.
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void Overlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    // Return that no control inside used (a one-line field, a button): a focused button is
    // pressed, else the one primary action, when there is exactly one.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_closed
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        event->accept();
        QWidget *focus = QApplication::focusWidget();
        auto *button = qobject_cast<QAbstractButton *>(focus);
        // Check boxes and radio buttons do not count as the focused button, so Return on one of
        // them goes on to the primary action instead of toggling it.
        if (button && isAncestorOf(button) && !qobject_cast<QCheckBox *>(button) && !qobject_cast<QRadioButton *>(button)) {
            // A disabled button with the focus ends the handling too; Return does not move on to
            // the primary one.
            if (button->isEnabled())
                button->click();
            return;
        }
        QPushButton *primary = nullptr;
        for (QPushButton *candidate : m_panel->findChildren<QPushButton *>()) {
            // isVisibleTo() asks about visibility relative to the panel, so buttons in a hidden
            // section of the content are left out.
            if (candidate->property("kind").toString() != QLatin1String("primary") || !candidate->isVisibleTo(m_panel))
                continue;
            if (primary)
                return; // more than one: Return does not choose
            primary = candidate;
        }
        if (primary && primary->isEnabled())
            primary->click();
        return;
    }
    // Nothing below the barrier takes keys.
    event->accept();
}

bool Overlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        // The overlay is in no layout of its host, so it copies the new size itself.
        setGeometry(m_host->rect());
        relayout();
    } else if (event->type() == QEvent::LayoutRequest && watched != m_panel
               && m_watched.contains(watched)) {
        relayout();
    } else if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            relayout();
            break;
        case QEvent::MouseButtonPress:
            // Only bottom sheets can be dragged. The press arrives here when no control in the
            // panel has used it, and returning true keeps it from going any further.
            if (m_layout.placement == Placement::Bottom) {
                auto *me = static_cast<QMouseEvent *>(event);
                if (me->button() == Qt::LeftButton) {
                    m_dragging = true;
                    // Measured in screen coordinates, because the panel moves under the pointer
                    // and its local coordinates would shift along with it.
                    m_dragStartY = int(me->globalPosition().y());
                    m_dragOffset = 0;
                    return true;
                }
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging) {
                auto *me = static_cast<QMouseEvent *>(event);
                // Limited to downward movement, so the sheet cannot be pulled above its resting
                // place.
                m_dragOffset = std::max(0, int(me->globalPosition().y()) - m_dragStartY);
                relayout();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                // Kept aside because the offset is reset before the decision; when the sheet stays
                // open, relayout() then puts it back at its resting place.
                const int pulled = m_dragOffset;
                m_dragOffset = 0;
                // A third of the height is enough as well, so a short sheet need not be pulled the
                // full distance: one 240 high closes from 80.
                if (pulled >= kDragCloseDistance || pulled * 3 >= m_panel->height())
                    close();
                else
                    relayout();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Overlay::onFocusChanged(QWidget *, QWidget *now)
{
    // A null `now` means that no widget of the application has the focus; that case, other windows
    // and widgets inside this overlay are left alone.
    if (m_closed || !now || now->window() != window() || isAncestorOf(now) || now == this)
        return;
    // Only the newest open overlay of the window holds the keyboard.
    const auto &list = openOverlays();
    // Every open overlay receives the signal, so each searches from the newest end and only the
    // one that finds itself acts. Its setFocus() calls this again with `now` equal to `this`,
    // which ends it.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it && (*it)->window() == window() && !(*it)->m_closed) {
            if (*it == this)
                setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// ---- Dialogs and sheets ----

namespace {

Overlay::Layout dialogLayout(qreal maxHeightFactor)
{
    Overlay::Layout layout;
    layout.placement = Overlay::Placement::Centred;
    layout.maxWidth = 560;
    layout.insetH = 24;
    layout.insetV = 24;
    layout.maxHeightFactor = maxHeightFactor;
    return layout;
}

} // namespace

QCoro::Task<JsonValue> showSheet(QWidget *context, ContentBuilder builder, SheetOptions options)
{
    if (!context)
        co_return JsonValue();
    // A missing builder or a null result gives an empty sheet. The layout of the panel takes
    // ownership of the content below.
    QWidget *content = builder ? builder() : nullptr;
    if (!content)
        content = new QWidget;
    Overlay *overlay = nullptr;
    // Decided once when opening; a sheet that is already open does not turn into a dialog when the
    // window is resized.
    if (ResponsiveContext::isLargeScreen(context)) {
        auto *panel = new Panel(kDialogRadius, false, false);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 20, 0, 0);
        column->setSpacing(0);
        column->addWidget(content);
        panel->closeButton = makeCloseButton(panel);
        // A dialog belongs to the outermost navigator, so that navigator's pop() closes it. The
        // bottom sheet below registers with the nearest one, although it is laid over the same
        // host.
        Navigator *nav = Navigator::outermost(context);
        overlay = Overlay::open(hostFor(context), nav, panel, dialogLayout(0.88));
    } else {
        auto *panel = new Panel(kSheetRadius, true, options.showDragHandle);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, options.showDragHandle ? kHandleArea : 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(content);
        Overlay::Layout layout;
        layout.placement = Overlay::Placement::Bottom;
        // Without scroll control the sheet is limited to 9/16 of the window height, which is 450
        // of 800.
        layout.maxHeightFactor = options.isScrollControlled ? 1.0 : 9.0 / 16.0;
        Navigator *nav = Navigator::of(context);
        overlay = Overlay::open(hostFor(context), nav, panel, layout);
    }
    co_return co_await overlay->result();
}

namespace {

QLabel *formTitleLabel(const QWidget *form)
{
    // Null until the form has been placed in an open overlay, so a builder that sets the title
    // while still creating its form changes nothing.
    const Overlay *overlay = form ? Overlay::of(form) : nullptr;
    QWidget *body = overlay ? overlay->panel()->findChild<QWidget *>(QStringLiteral("qv_form_body")) : nullptr;
    // Direct children only, so a label of the same name deeper inside the form is not taken for
    // the sheet's title.
    return body ? body->findChild<QLabel *>(QStringLiteral("qv_overlay_title"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void setFormSheetTitle(const QWidget *form, const QString &title)
{
    if (QLabel *label = formTitleLabel(form))
        label->setText(title);
}

std::optional<QString> formSheetTitle(const QWidget *form)
{
    const QLabel *label = formTitleLabel(form);
    return label ? std::optional<QString>(label->text()) : std::nullopt;
}

QCoro::Task<JsonValue> showFormSheet(QWidget *context, ContentBuilder builder,
                                     const QString &title)
{
    if (!context)
        co_return JsonValue();
    QWidget *form = builder ? builder() : nullptr;
    if (!form)
        form = new QWidget;
    const bool large = ResponsiveContext::isLargeScreen(context);

    auto *inner = new QWidget;
    // formTitleLabel() finds the body by this name and expects the title label as its direct
    // child.
    inner->setObjectName(QStringLiteral("qv_form_body"));
    auto *column = new QVBoxLayout(inner);
    column->setSpacing(0);
    Panel *panel = nullptr;
    // Height above the scroll area; it enters both the panel's margins and naturalHeight, which
    // must agree or the form would be cut short or get spare room.
    int top = 0;
    if (large) {
        panel = new Panel(kDialogRadius, false, false);
        column->setContentsMargins(24, 16, 24, 24);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The stretch gives the title the remaining width, which keeps the close button at the
        // right edge.
        row->addWidget(new TextLabel(title, titleLook(), inner), 1);
        row->addWidget(makeCloseButton(inner), 0, Qt::AlignTop);
        column->addLayout(row);
        column->addSpacing(12);
    } else {
        panel = new Panel(kSheetRadius, true, true);
        top = kHandleArea;
        column->setContentsMargins(20, 0, 20, 24);
        column->addWidget(new TextLabel(title, titleLook(), inner));
        column->addSpacing(16);
    }
    column->addWidget(form);

    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, top, 0, 0);
    panelColumn->setSpacing(0);
    panelColumn->addWidget(makeScroll(inner, panel));

    Overlay::Layout layout;
    if (large) {
        layout = dialogLayout(0.9);
    } else {
        layout.placement = Overlay::Placement::Bottom;
        layout.maxHeightFactor = 1.0;
    }
    // The panel is as tall as the form, up to its limit; the form scrolls beyond it.
    layout.naturalHeight = [inner, top](int width) { return top + heightFor(inner, width); };

    Navigator *nav = large ? Navigator::outermost(context) : Navigator::of(context);
    Overlay *overlay = Overlay::open(hostFor(context), nav, panel, std::move(layout));
    // The form sits in a scroll area, so its body is watched directly; the panel then grows or
    // shrinks when the form does.
    overlay->watchLayoutOf(inner);
    co_return co_await overlay->result();
}

QCoro::Task<bool> confirmDialog(QWidget *context, const QString &title, const QString &message,
                                const QString &confirmLabel, bool danger)
{
    if (!context)
        co_return false;
    // The text parameters are references and are read only before the first co_await; after it,
    // the caller's strings may no longer exist.
    auto *panel = new Panel(kAlertRadius, false, false);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    QLabel *titleLabel = new TextLabel(title, titleLook(), panel);
    column->addWidget(titleLabel);
    column->addSpacing(16);

    QLabel *messageLabel = new TextLabel(
        message, Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_confirm_message")), panel);
    column->addWidget(messageLabel);
    column->addSpacing(24);

    auto *buttons = new ButtonRow(panel);
    // The two buttons close with false and true, while Escape, the barrier and a navigator going
    // away leave null.
    buttons->addClose(QStringLiteral("Cancel"), false, ButtonRow::text, QStringLiteral("qv_confirm_cancel"));
    buttons->addClose(confirmLabel, true, danger ? ButtonRow::danger : ButtonRow::text, QStringLiteral("qv_confirm_ok"));
    column->addWidget(buttons);

    Overlay::Layout layout = dialogLayout(1.0);
    layout.insetH = 40;
    layout.minWidth = 280;
    layout.shrinkWidth = true;
    layout.naturalWidth = [titleLabel, messageLabel, buttons] {
        const int text = std::max(QFontMetrics(titleLabel->font()).horizontalAdvance(titleLabel->text()),
                                  QFontMetrics(messageLabel->font()).horizontalAdvance(messageLabel->text()));
        const int actions = buttons->naturalWidth();
        // 48 is the left and right margin of 24 each, with 2 pixels to spare. Text 300 wide over
        // buttons 180 wide gives 48 + 300 + 2 = 350, which relayout() then keeps between minWidth
        // and the limits.
        return 48 + std::max(text, actions) + 2;
    };

    Navigator *nav = Navigator::outermost(context);
    Overlay *overlay = Overlay::open(hostFor(context), nav, panel, std::move(layout));
    const JsonValue result = co_await overlay->result();
    // The type test comes first, so a null from a dismissed dialog counts as a refusal.
    co_return result.is_boolean() && result.get<bool>();
}

QCoro::Task<std::optional<QString>> askText(QWidget *context, AskText ask)
{
    if (!context)
        co_return std::nullopt;
    auto *panel = new Panel(kAlertRadius, false, false);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(new TextLabel(ask.title, titleLook(), panel));
    column->addSpacing(16);

    auto *field = new FormField(ask.label, FormField::line, panel);
    field->setObjectName(QStringLiteral("qv_ask_field"));
    field->setPlaceholder(ask.hint);
    // A limit of zero or less leaves the field without one, and `counter` then has no effect.
    if (ask.limit > 0)
        field->setLimit(ask.limit, ask.counter);
    field->setText(ask.text);
    if (ask.capitalizeWords)
        field->edit()->setInputMethodHints(Qt::ImhPreferUppercase);
    column->addWidget(field);
    column->addSpacing(20);

    auto *buttons = new ButtonRow(panel);
    // Cancel closes with null, which stays distinct from an empty text that was confirmed: that
    // comes back as an empty string, not as nullopt.
    buttons->addClose(QStringLiteral("Cancel"), JsonValue(), ButtonRow::text, QStringLiteral("qv_ask_cancel"));
    QPushButton *ok = buttons->add(ask.confirmLabel, ask.danger ? ButtonRow::danger : ButtonRow::text,
                                   QStringLiteral("qv_ask_ok"));
    column->addWidget(buttons);
    // Shared by the button and by submitting the field; when both fire, close() ignores the
    // second.
    const auto answer = [panel, field] {
        if (Overlay *overlay = Overlay::of(panel))
            overlay->close(JsonValue(field->text().toStdString()));
    };
    QObject::connect(ok, &QPushButton::clicked, panel, answer);
    QObject::connect(field, &FormField::submitted, panel, answer);

    Overlay::Layout layout = dialogLayout(1.0);
    layout.insetH = 40;
    layout.minWidth = 320;
    layout.shrinkWidth = true;
    // A fixed width, as the text typed later is unknown: 400 in a wide window, but 360 - 80 = 280
    // in one 360 wide.
    layout.naturalWidth = [] { return 400; };

    Navigator *nav = Navigator::outermost(context);
    Overlay *overlay = Overlay::open(hostFor(context), nav, panel, std::move(layout));
    // open() has already focused the first control it found; this places the cursor in the edit
    // itself, whatever came first.
    field->edit()->setFocus(Qt::OtherFocusReason);
    const JsonValue result = co_await overlay->result();
    if (!result.is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(result.get<std::string>());
}

bool overlayOpenIn(const QWidget *window)
{
    const auto overlays = window->findChildren<Overlay *>();
    // A closed overlay stays a child of its host until the event loop deletes it, so finding one
    // is not enough. The search covers all levels below `window`, though not `window` itself.
    return std::any_of(overlays.begin(), overlays.end(),
                       [](Overlay *o) { return !o->isClosed() && o->isVisible(); });
}
