/*
 * Shows the states of something loaded asynchronously: a turning arc, an empty or failed view with
 * a retry, a button that is busy while its action runs, and a page that loads JSON and builds its
 * content from it. `Loader` keeps a spinner page, a failure page and the built content in one
 * stack; `reload` fetches and changes the state, and `rebuild` turns that state into the visible
 * page. Its coroutines, like those of `BusyButton`, may resume after the widget has gone, so they
 * check a watched pointer after each await before touching members. Overlapping loads are told
 * apart by a generation number, and only the newest may change the state.
 */
#include "widgets/loader.h"

#include "widgets/icons.h"
#include "widgets/layout.h"
#include "core/format.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <exception>

namespace {

const QColor kInk = QColor::fromRgba(0xFF08090B);
const QColor kYellow = QColor::fromRgba(0xFFFFC900);
const QString kLoadFailed = QStringLiteral("Load failed: ");
const QString kActionFailed = QStringLiteral("Unhandled error: ");

// Label icon and the space after it, in a busy button.
constexpr int kButtonIcon = 22;
constexpr int kButtonIconGap = 8;

// The yellow disc with the ink spinner that shows while a refresh runs.
class RefreshIndicator : public QWidget {
public:
    static constexpr int kSize = 40;
    explicit RefreshIndicator(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("qv_refresh_indicator"));
        // The disc floats over the content, so clicks and wheel turns have to pass through to what
        // lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kSize, kSize);
        auto *spinner = new Spinner(20, 2.5, kInk, this);
        // Centred: (40-20)/2=10 on each side.
        spinner->setGeometry(10, 10, 20, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawEllipse(rect());
    }
};

} // namespace

// ---- Spinner ----

Spinner::Spinner(int size, qreal stroke, QColor color, QWidget *parent)
    : QWidget(parent), m_size(size), m_stroke(stroke), m_color(color), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("qv_spinner"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // About sixty frames a second; the timer runs only between the show and hide events, so a
    // hidden spinner asks for no repaints.
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // The angle comes from this clock and not from counted ticks, so late or dropped frames don't
    // slow the turning.
    m_clock.start();
}

void Spinner::setColor(QColor color)
{
    m_color = color;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid colour stands for the theme's accent, looked up at each paint so that it follows
    // a change of theme.
    QPen pen(m_color.isValid() ? m_color : ThemeX::c().accent, m_stroke);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // The pen is centred on its path, so the path moves in by half the stroke or the edge would be
    // cut off: size 26 with stroke 2 gives a 24 px square at 1,1.
    const qreal inset = m_stroke / 2;
    const QRectF arc(inset, inset, m_size - m_stroke, m_size - m_stroke);
    // The arc turns while it grows and shrinks, as the toolkit's spinner does.
    // Started a quarter turn in, so the first frame already shows an arc.
    const double t = m_clock.elapsed() / 1000.0 + 0.333;
    const double phase = std::fmod(t, 1.333) / 1.333;
    const double rotation = std::fmod(t * 300.0, 360.0);
    // The span runs from 20 degrees at phase 0 to 270 at phase 0.5 and back, without a jump at the
    // wrap. At the first frame the phase is about 0.25, which gives about 145 degrees.
    const double span = 20.0 + 250.0 * (0.5 - 0.5 * std::cos(2 * M_PI * phase));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock; the minus
    // signs make the arc run clockwise.
    p.drawArc(arc, int(-rotation * 16), int(-span * 16));
}

void Spinner::showEvent(QShowEvent *event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

// ---- EmptyState and ErrorRetry ----

EmptyState::EmptyState(char32_t icon, const QString &title, const QString &message,
                       QWidget *action, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_empty_state"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 36, 24, 36);
    column->setSpacing(0);
    // This stretch and the one at the end share the spare height, which keeps the group centred
    // vertically.
    column->addStretch(1);

    QLabel *iconLabel = Icons::label(icon, 42, this);
    iconLabel->setObjectName(QStringLiteral("qv_empty_icon"));
    Text::setRole(iconLabel, Text::Role::muted);
    column->addWidget(iconLabel, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    m_title = new TextLabel(title, Text::style(ThemeX::t().titleSmall).aligned(Qt::AlignCenter)
                                     .named(QStringLiteral("qv_empty_title")), this);
    column->addWidget(m_title);

    m_message = new TextLabel(message, Text::style(ThemeX::t().bodySmall).muted().aligned(Qt::AlignCenter)
                                         .named(QStringLiteral("qv_empty_message")), this);
    m_message->setContentsMargins(0, 3, 0, 0);
    // An empty message is hidden, so its line and top margin take no room; `setMessage` keeps the
    // same rule.
    m_message->setVisible(!message.isEmpty());
    column->addWidget(m_message);

    if (action) {
        column->addSpacing(14);
        // The layout makes the action a child of this widget, so a button passed in without a
        // parent is owned from here on.
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

void EmptyState::setMessage(const QString &message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

QString EmptyState::title() const { return m_title->text(); }
QString EmptyState::message() const { return m_message->text(); }

ErrorRetry::ErrorRetry(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : EmptyState(Icons::cloudOff, QStringLiteral("Couldn't load this"), message,
                 new QPushButton(QStringLiteral("Try again")), parent)
{
    setObjectName(QStringLiteral("qv_error_retry"));
    // The one button of the view: the action handed to the base class.
    m_retry = findChild<QPushButton *>();
    m_retry->setObjectName(QStringLiteral("qv_retry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
}

// ---- BusyButton ----

BusyButton::BusyButton(const QString &label, Action onPressed, std::optional<char32_t> icon,
                       bool outlined, QWidget *parent)
    : QPushButton(label, parent), m_onPressed(std::move(onPressed)), m_icon(icon),
      m_spinner(new Spinner(20, 2, kInk, this))
{
    if (!outlined)
        setProperty("kind", QStringLiteral("primary"));
    setCursor(Qt::PointingHandCursor);
    m_spinner->hide();
    // A click during the question gets past this test but is turned away inside `press`, which
    // also checks `m_asking`.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_busy && m_onPressed)
            startDetached(press(), kActionFailed);
    });
    refresh();
}

void BusyButton::setOnPressed(Action onPressed)
{
    m_onPressed = std::move(onPressed);
    refresh();
}

void BusyButton::setSpinnerColor(QColor color) { m_spinner->setColor(color); }

void BusyButton::setLabel(const QString &label)
{
    setText(label);
    update();
}

// Asks the question if there is one, then runs the action with the button busy. Whichever way
// either step ends, its flag is cleared if the button still exists, and an exception goes on to
// the caller.
QCoro::Task<> BusyButton::press()
{
    if (m_busy || m_asking || !m_onPressed)
        co_return;
    // The frame keeps the action and the question alive even when the button changes them or goes.
    Action action = m_onPressed;
    Question question = m_question;
    const auto self = watch(this);
    if (question) {
        // Asking disables the button without the spinner, since nothing is running yet.
        m_asking = true;
        refresh();
        bool yes = false;
        try {
            auto asking = question();
            yes = co_await std::move(asking);
        } catch (...) {
            if (self) {
                self->m_asking = false;
                self->refresh();
            }
            throw;
        }
        if (self) {
            self->m_asking = false;
            self->refresh();
        }
        // Gone or put away meanwhile: what it would have run goes with it.
        if (!yes || !alive(self))
            co_return;
    }
    // Nothing suspends between the end of the question and this line, so although `refresh` has
    // just enabled the button, no second click can come in between.
    setBusy(true);
    try {
        co_await action();
    } catch (...) {
        if (self)
            self->setBusy(false);
        throw;
    }
    if (self)
        self->setBusy(false);
}

void BusyButton::setBusy(bool busy)
{
    // Keeps `busyChanged` to real changes; it is emitted last, when the button already shows its
    // new state.
    if (m_busy == busy)
        return;
    m_busy = busy;
    refresh();
    // The label gives way to the spinner; a change of enabled repaints on its own.
    update();
    emit busyChanged(busy);
}

void BusyButton::refresh()
{
    // The enabled state is derived here from the flags and the action, so a `setEnabled` from
    // outside lasts only until the next `refresh`.
    setEnabled(!m_busy && !m_asking && m_onPressed);
    m_spinner->setVisible(m_busy);
}

QSize BusyButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    // The icon is drawn by `paintEvent` and is unknown to the base class, so its 22+8=30 px are
    // added by hand.
    if (m_icon)
        size.rwidth() += kButtonIcon + kButtonIconGap;
    return size;
}

QSize BusyButton::minimumSizeHint() const
{
    // The label may be cut with an ellipsis, down to the icon and a few letters. A text no longer
    // than that (an icon button's one glyph) stays whole, and is not measured against letters
    // its font may lack: the icon font would look for them in a system face, loaded for that.
    const QSize full = sizeHint();
    if (text().size() <= 2)
        return full;
    const QFontMetrics fm(font());
    const int label = fm.horizontalAdvance(text());
    // Swaps the label's width for that of a letter and an ellipsis: a full width of 150 with a
    // label of 80 and a short form of 20 gives 90. The result does not go under 64.
    return QSize(std::max(64, full.width() - label + fm.horizontalAdvance(QStringLiteral("W…"))),
                 full.height());
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    QPushButton::resizeEvent(event);
}

void BusyButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString label = option.text;
    // The style draws only the frame and background; text and icon are taken out because they are
    // drawn below, where the label can be shortened to leave room for the icon.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);
    if (m_busy)
        return;

    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QColor color =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const int iconSpace = m_icon ? kButtonIcon + kButtonIconGap : 0;
    const QFontMetrics fm(font());
    const QString shown =
        fm.elidedText(label, Qt::ElideRight, std::max(0, area.width() - iconSpace));
    const int total = iconSpace + fm.horizontalAdvance(shown);
    // Icon and text are centred as one group: in an area 100 wide, 30 for the icon and 50 for the
    // text leave 20, so the group starts 10 in and the text 40 in. A group too wide starts at the
    // left edge.
    int x = area.left() + std::max(0, (area.width() - total) / 2);
    p.setPen(color);
    if (m_icon) {
        p.setFont(Icons::font(kButtonIcon));
        p.drawText(QRect(x, area.center().y() - kButtonIcon / 2, kButtonIcon, kButtonIcon),
                   Qt::AlignCenter, Icons::glyph(*m_icon));
        x += iconSpace;
    }
    p.setFont(font());
    p.drawText(QRect(x, area.top(), area.right() - x + 1, area.height()),
               Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// ---- Loader ----

Loader::Loader(Load load, Builder builder, QWidget *parent)
    : QWidget(parent), m_load(std::move(load)), m_builder(std::move(builder)),
      m_stack(new QStackedLayout(this)), m_spinnerPage(new QWidget(this)),
      m_failure(new ErrorRetry(QString(), [this] { startDetached(reload(), kLoadFailed); }, this)),
      m_indicator(new RefreshIndicator(this))
{
    setObjectName(QStringLiteral("qv_loader"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    auto *centre = new QVBoxLayout(m_spinnerPage);
    centre->addWidget(new Spinner(26, 2, QColor(), m_spinnerPage), 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerPage);
    m_stack->addWidget(m_failure);
    // The indicator is a plain child and not a page of the stack, so it can lie over the content.
    m_indicator->hide();

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    auto onF5 = [this] {
        if (isVisible() && !overlayOpenIn(window()))
            refresh();
    };
    // Qt emits `activatedAmbiguously` instead of `activated` when several shortcuts match the key,
    // as with two loaders in one window, so both signals lead to the same handler.
    connect(f5, &QShortcut::activated, this, onF5);
    connect(f5, &QShortcut::activatedAmbiguously, this, onF5);

    // The first load runs once the loader has been placed, not inside its constructor.
    QTimer::singleShot(0, this, &Loader::loadNow);
}

void Loader::loadNow()
{
    // Generation 0 means that no load has begun; if someone called `reload` before this turn of
    // the event loop, a second request is not sent.
    if (m_state.generation == 0)
        startDetached(reload(), kLoadFailed);
}

// Fetches once and applies the result if no later call has begun meanwhile. Data already shown
// stays up during the fetch and after a failure; the spinner page is for a loader without data.
QCoro::Task<> Loader::reload()
{
    // With loads 1 and 2 under way, the answer to 1 no longer matches the counter and is dropped,
    // even if it arrives last.
    const int generation = ++m_state.generation;
    // Taken at the start, so a load that runs over midnight counts for the day it was asked for.
    m_loadedOn = Fmt::nowIst().date();
    if (m_state.data.is_null()) {
        m_state.loading = true;
        m_state.error.reset();
        rebuild(false);
    }
    const auto self = watch(this);
    // The frame keeps the operation alive even when the loader is given a new one or goes.
    Load load = m_load;
    JsonValue value;
    std::optional<ApiException> apiError;
    std::exception_ptr otherError;
    // Counts every load under way, including those a newer one has replaced.
    ++m_inFlight;
    try {
        value = co_await load();
    } catch (const ApiException &e) {
        apiError = e;
    } catch (...) {
        // Held until after the count is put right and a spinner left without data is replaced,
        // then thrown on.
        otherError = std::current_exception();
    }
    if (alive(self))
        --self->m_inFlight;

    const bool current = alive(self) && generation == self->m_state.generation;
    if (otherError) {
        // Not a failure the service reported: left to the caller. A spinner must not stay for
        // good, so with no data shown the failure view replaces it.
        if (current && self->m_state.data.is_null()) {
            self->m_state.loading = false;
            self->m_state.error.reset();
            self->rebuild(false);
        }
        std::rethrow_exception(otherError);
    }
    // Past this line the loader exists and this load is the newest, so members are used directly.
    if (!current)
        co_return;
    if (apiError) {
        m_state.error = apiError;
        m_state.loading = false;
        rebuild(false);
        // With data on screen the failure page is not shown, so the error appears as a message
        // over the old content.
        if (!m_state.data.is_null())
            showMessage(this, apiError->message, true);
        co_return;
    }
    m_state.data = std::move(value);
    m_state.error.reset();
    m_state.loading = false;
    rebuild(true);
}

void Loader::refresh()
{
    // One refresh at a time: F5 or more pulling during a refresh does nothing. A direct `reload`
    // is not held back by this.
    if (m_refreshing > 0)
        return;
    startDetached(runRefresh(), kLoadFailed);
}

QCoro::Task<> Loader::runRefresh()
{
    const auto self = watch(this);
    // Raised before the await, so the indicator is up for the whole load and a second `refresh`
    // sees the count.
    ++m_refreshing;
    placeIndicator();
    try {
        co_await reload();
    } catch (...) {
        if (self) {
            --self->m_refreshing;
            self->placeIndicator();
        }
        throw;
    }
    if (self) {
        --m_refreshing;
        placeIndicator();
    }
}

// Picks the page for the current state. Content is built or updated only for new data or when
// there is none yet, so a failed refresh leaves the existing widget untouched.
void Loader::rebuild(bool newData)
{
    if (m_state.data.is_null()) {
        if (m_content) {
            m_stack->removeWidget(m_content);
            m_content->hide();
            // Deleted later, because the call may have come from a handler inside this very
            // content.
            m_content->deleteLater();
            m_content = nullptr;
            m_scroll = nullptr;
        }
        if (m_state.loading) {
            m_stack->setCurrentWidget(m_spinnerPage);
        } else {
            // No error is recorded when the load threw something other than an `ApiException` or
            // returned a null value; both get the general text.
            m_failure->setMessage(m_state.error ? m_state.error->message
                                                : QStringLiteral("Something went wrong."));
            m_stack->setCurrentWidget(m_failure);
        }
    } else if (newData || !m_content) {
        // With an update function the same widget takes the new data, so no scroll position has to
        // be carried over.
        if (m_content && m_update) {
            m_update(m_content, m_state.data);
        } else {
            // Read before the builder runs, since `watchScrolling` later points `m_scroll` at the
            // new content.
            const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
            QWidget *old = m_content;
            m_content = m_builder ? m_builder(m_state.data, this) : new QWidget;
            m_stack->addWidget(m_content);
            // The new page becomes current before the old one is removed; otherwise the stack
            // would pick another page, such as the spinner, in between.
            m_stack->setCurrentWidget(m_content);
            placeInTabOrder(m_content);
            if (old) {
                m_stack->removeWidget(old);
                old->hide();
                old->deleteLater();
            }
            watchScrolling(m_content);
            // A rebuilt list opens where the old one was.
            if (m_scroll && scrolled > 0) {
                // The new list has no scroll range until it is laid out, and a value set now would
                // be clamped to the range it has. The timer is tied to the scroll area and dropped
                // with it.
                QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrolled] {
                    if (scroll)
                        scroll->verticalScrollBar()->setValue(scrolled);
                });
            }
        }
        m_stack->setCurrentWidget(m_content);
    }
    // Comes after the page switch, because it asks which page is current and has to raise the disc
    // above newly added content.
    placeIndicator();
    emit stateChanged();
}

void Loader::watchScrolling(QWidget *content)
{
    // A pull begun on the old list does not count towards the new one.
    m_pulled = 0;
    m_scroll = qobject_cast<QAbstractScrollArea *>(content);
    if (!m_scroll)
        m_scroll = content->findChild<QAbstractScrollArea *>();
    // Wheel events arrive at the viewport, not at the scroll area itself, so the filter goes
    // there.
    if (m_scroll)
        m_scroll->viewport()->installEventFilter(this);
}

bool Loader::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        const QScrollBar *bar = m_scroll->verticalScrollBar();
        // Only upward turns made with the list already at its top add to the pull. An ordinary
        // wheel notch is 120, so two give 240, and any downward turn starts again from zero.
        if (dy > 0 && bar->value() <= bar->minimum()) {
            m_pulled += dy;
            if (m_pulled >= kPullDistance) {
                m_pulled = 0;
                refresh();
            }
        } else if (dy < 0) {
            m_pulled = 0;
        }
    }
    // The wheel event is passed on in every case, so the list scrolls as usual.
    return QWidget::eventFilter(watched, event);
}

void Loader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A day-bound page loaded yesterday is fetched again when it is next shown; an invalid date
    // means the first load has not begun.
    if (m_dayBound && m_loadedOn.isValid() && m_loadedOn != Fmt::nowIst().date())
        refresh();
}

void Loader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIndicator();
}

void Loader::placeIndicator()
{
    // On the spinner and failure pages the disc stays hidden even while a refresh runs.
    const bool show = m_refreshing > 0 && m_content && m_stack->currentWidget() == m_content;
    m_indicator->move((width() - m_indicator->width()) / 2, 16);
    m_indicator->setVisible(show);
    if (show)
        m_indicator->raise();
}

// Awaits a reload without the refresh indicator, and passes its exceptions to the caller. The
// pointer is held by value, so a loader deleted beforehand simply ends the task.
QCoro::Task<> reloadOf(QPointer<Loader> loader)
{
    if (!loader)
        co_return;
    auto reload = loader->reload();
    co_await std::move(reload);
}
