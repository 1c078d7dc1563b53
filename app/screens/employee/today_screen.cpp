#include "screens/employee/today_screen.h"

#include "screens/employee/day_banner.h"
#include "screens/employee/extra_card.h"
#include "screens/employee/hero_card.h"
#include "screens/employee/not_coming_card.h"
#include "screens/employee/report_card.h"
#include "screens/shared/notifications_screen.h"

#include "core/services/services.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/format.h"
#include "widgets/icons.h"
#include "core/session.h"
#include "core/tasks.h"
#include "core/timer_align.h"
#include "widgets/theme.h"
#include "widgets/bell_button.h"
#include "core/json.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/periodic_reload.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/page_header.h"
#include "widgets/text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kSingleWidth = 620;
constexpr int kTodayWidth = 1240;
constexpr int kLeftWidth = 420;
constexpr int kSplitWidth = 940;
constexpr int kStackedWidth = 640;

QWidget *gap(int height, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setFixedHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

// The cards alone: at most 620 wide and centred while the page is wide, else full width.
class SingleLayout : public WidthLayout {
public:
    SingleLayout(QWidget *parent, std::function<bool()> wide) : WidthLayout(parent), m_wide(std::move(wide)) {}

    void addChild(QWidget *widget)
    {
        addChildWidget(widget);
        m_items.append(new QWidgetItem(widget));
        invalidate();
    }

protected:
    int arrange(const QRect &rect, bool apply) const override
    {
        int y = rect.y();
        for (QLayoutItem *item : visibleItems()) {
            const int w = m_wide() ? std::min(kSingleWidth, rect.width()) : rect.width();
            const int h = itemHeight(item, w);
            if (apply)
                item->setGeometry(QRect(rect.x() + (rect.width() - w) / 2, y, w, h));
            y += h;
        }
        return y - rect.y();
    }

private:
    std::function<bool()> m_wide;
};

// The last values of a screen that is going, sent once the save in flight (if any) is
// answered, and only while a token is still held.
QCoro::Task<> sendLeftover(WorkService service, WorkAutosave::Leftover left)
{
    if (left.after)
        co_await left.after->wait();
    if (!service.signedIn())
        co_return;
    auto save = service.save(left.target.extra, left.target.body);
    co_await std::move(save);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Life

TodayCardSet makeTodayCards()
{
    TodayCardSet cards;
    cards[size_t(TodaySlot::hero)] = [](TodayScreen &s) -> TodayCard * { return new HeroCard(s); };
    cards[size_t(TodaySlot::extra)] = [](TodayScreen &s) -> TodayCard * { return new ExtraCard(s); };
    cards[size_t(TodaySlot::notComing)] = [](TodayScreen &s) -> TodayCard * { return new NotComingCard(s); };
    cards[size_t(TodaySlot::work)] = [](TodayScreen &s) -> TodayCard * { return new WorkCard(s); };
    cards[size_t(TodaySlot::report)] = [](TodayScreen &s) -> TodayCard * { return new ReportCard(s); };
    return cards;
}

TodayScreen::TodayScreen(AppContext &ctx, QWidget *parent) : TodayScreen(ctx, Timings{}, parent) {}

TodayScreen::TodayScreen(AppContext &ctx, Timings timings, QWidget *parent)
    : TodayScreen(ctx, timings, makeTodayCards(), parent)
{
}

TodayScreen::TodayScreen(AppContext &ctx, Timings timings, TodayCardSet cards, QWidget *parent)
    : QWidget(parent),
      m_ctx(ctx),
      m_timings(timings),
      m_cardSet(std::move(cards)),
      m_state(ctx),
      m_ticker(new QTimer(this)),
      m_form(new WorkForm(this)),
      m_autosave(new WorkAutosave(ctx.services->work, this))
{
    setObjectName(QStringLiteral("qv_today_screen"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: greeting and date, refresh and the bell.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("qv_today_header"));
    auto *headerRow = new QHBoxLayout(header);
    m_headerRow = headerRow;
    headerRow->setContentsMargins(16, 12, 4, 8);
    headerRow->setSpacing(4);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    m_title = new TextLabel(QString(), Text::style(ThemeX::t().titleLarge).noWrap().named(QStringLiteral("qv_today_title")),
                          header);
    titles->addWidget(m_title);
    m_date = new TextLabel(QString(),
                         Text::style(ThemeX::t().bodySmall).secondary().noWrap().named(QStringLiteral("qv_today_date")),
                         header);
    m_date->hide();
    titles->addWidget(m_date);
    headerRow->addLayout(titles, 1);
    auto *refresh = new QPushButton(Icons::glyph(Icons::refresh), header);
    refresh->setObjectName(QStringLiteral("qv_today_refresh"));
    refresh->setProperty("kind", QStringLiteral("icon"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setCursor(Qt::PointingHandCursor);
    headerRow->addWidget(refresh, 0, Qt::AlignVCenter);
    headerRow->addWidget(new BellButton(ctx, &NotificationsScreen::make, header), 0, Qt::AlignVCenter);
    headerRow->addSpacing(4);
    column->addWidget(header);

    // The body: the loader's spinner and failure view until the first day, then the page.
    m_page = new PageList(nullptr, kTodayWidth, 28);
    m_page->setObjectName(QStringLiteral("qv_today_page"));
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->setSpacing(0);
    m_single = new QWidget(holder);
    auto *single = new SingleLayout(m_single, [this] { return m_page->width() >= PageList::kWideWidth; });
    holderColumn->addWidget(m_single);
    m_page->addWidget(holder);

    m_cardsColumn = new QWidget;
    m_cardsColumn->setObjectName(QStringLiteral("qv_today_cards"));
    m_cardsLayout = new QVBoxLayout(m_cardsColumn);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(0);
    m_banners = new DayBanners(m_cardsColumn);
    m_cardsLayout->addWidget(m_banners);
    // Card slots and their gaps are filled in order by ensureCard(); the tail gap separates
    // the column from what stands below it in the stacked two-column form.
    for (size_t i = 0; i < m_gaps.size(); ++i) {
        m_gaps[i] = gap(12, m_cardsColumn);
        m_gaps[i]->hide();
    }
    auto *tail = gap(2, m_cardsColumn);
    tail->setObjectName(QStringLiteral("qv_today_tail"));
    tail->hide();
    m_cardsLayout->addWidget(tail);
    single->addChild(m_cardsColumn);

    m_workColumn = new QWidget(holder);
    m_workColumn->setObjectName(QStringLiteral("qv_today_work"));
    m_workLayout = new QVBoxLayout(m_workColumn);
    m_workLayout->setContentsMargins(0, 0, 0, 0);
    m_workLayout->setSpacing(0);
    m_workColumn->hide();

    // The loader hands over only the newest load's reply; the state drops it when stale.
    m_loader = new Loader([this] { return m_state.fetch(); },
                          [this](const JsonValue &day, Loader *loader) {
                              // Under the loader before the day fills it: filled first, its
                              // cards were styled again as the loader took the page in.
                              if (m_page->parentWidget() != loader)
                                  m_page->setParent(loader);
                              m_state.apply(day);
                              return static_cast<QWidget *>(m_page);
                          },
                          this);
    m_loader->setUpdate([this](QWidget *, const JsonValue &day) { m_state.apply(day); });
    // Shown on a later day (the window back from the tray, another page left), today's day.
    m_loader->setDayBound(true);
    connect(&m_state, &TodayState::loaded, this, &TodayScreen::syncForm);
    connect(&m_state, &TodayState::changed, this, &TodayScreen::dayChanged);
    column->addWidget(m_loader, 1);

    // The day's work.
    m_autosave->setDelay(m_timings.autosave);
    m_autosave->target = [this] { return WorkAutosave::Target{sessionIsExtra(), workPayload()}; };
    m_autosave->apply = [this](bool extraSession, JsonValue reply) { m_state.setSaved(extraSession, std::move(reply)); };
    m_autosave->failed = [this](const QString &message) { showMessage(this, message, true); };
    connect(m_autosave, &WorkAutosave::stateChanged, this, [this] {
        refreshCards();
        emit changed();
    });
    connect(m_form, &WorkForm::changed, this, [this] {
        refreshCards();
        emit changed();
    });
    connect(m_form, &WorkForm::edited, this, &TodayScreen::queueSave);

    // Reloads: the refresh button (F5 and scrolling on past the top are the loader's), the
    // periodic timer and every attendance announcement. The loader queues the first load.
    connect(refresh, &QPushButton::clicked, this, &TodayScreen::refresh);

    connect(m_ctx.session.get(), &Session::changed, this, &TodayScreen::updateHeader);

    // Started when the screen shows (showEvent); nobody sees the clocks of a hidden screen.
    m_ticker->setInterval(m_timings.tick);
    connect(m_ticker, &QTimer::timeout, this, &TodayScreen::onTick);
    m_reloads = new PeriodicReload(m_loader, m_timings.reload, QStringLiteral("Today: "), this);
    m_reloads->setDue([this] {
        return isMounted(this) && m_lifecycle == AppLifecycle::State::resumed && !m_autosave->isBusy();
    });
    m_reloads->start();
    connect(&attendanceChanged(), &AttendanceChanged::changed, this,
            [this] { startDetached(load(), QStringLiteral("Today: ")); });
    // Quit and sign-out send the unsaved values while the token is still valid.
    m_ctx.pendingWork.add(this, [this] { return flushPendingSave(); });

    updateHeader();
    // The page a restored session opens on: the day is asked for before the shell around it
    // is first laid out and painted.
    m_loader->loadNow();
}

TodayScreen::~TodayScreen()
{
    m_ticker->stop();
    disconnect(&attendanceChanged(), nullptr, this, nullptr);
    // The screen goes while signed in (a change of role or of work mode): values not yet
    // saved (waiting, or failed) are sent on their own, with the token that is still valid,
    // after the answer of a save still in flight.
    if (std::optional<WorkAutosave::Leftover> left = m_autosave->takeUnsaved()) {
        const WorkService service = m_ctx.services->work;
        if (m_ctx.session->state() == SessionState::signedIn && service.signedIn())
            startDetached(sendLeftover(service, std::move(*left)), QStringLiteral("Work not saved: "));
    }
    m_autosave->cancelTimer();
    // The cards go while the state they read is still here.
    // Without a day the page was never handed to the loader.
    if (!m_page->parent())
        delete m_page;
    m_page = nullptr;
    delete m_loader;
    m_loader = nullptr;
    delete m_autosave;
    m_autosave = nullptr;
}

// ---------------------------------------------------------------------------------------
// The day

const std::optional<ApiException> &TodayScreen::error() const { return m_loader->state().error; }

QCoro::Task<> TodayScreen::load() { co_await m_loader->reload(); }

void TodayScreen::refresh() { m_loader->refresh(); }

// ---------------------------------------------------------------------------------------
// The day's work

void TodayScreen::syncForm()
{
    const std::optional<QString> key = m_state.sessionKey();
    // Unsaved values belong to the session they were typed for; once another (or none) is
    // shown they are dropped, so they never go into a record they were not meant for.
    if (m_autosave->holdsUnsaved() && key != m_form->formKey())
        m_autosave->reset();
    m_form->sync(session(), key, m_autosave->holdsUnsaved(), WorkForm::isFocused());
}

JsonValue TodayScreen::workPayload() const { return m_form->payload(isReport()); }

void TodayScreen::queueSave() { m_autosave->queueSave(); }

QCoro::Task<> TodayScreen::flushSave() { co_await m_autosave->flushSave(); }

QCoro::Task<> TodayScreen::flushPendingSave() { co_await m_autosave->flushPending(); }

void TodayScreen::setUploading(bool uploading)
{
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    refreshCards();
    emit changed();
}

// ---------------------------------------------------------------------------------------
// Life

void TodayScreen::setLifecycle(AppLifecycle::State state)
{
    m_lifecycle = state;
    if (state == AppLifecycle::State::resumed)
        startDetached(load(), QStringLiteral("Today: "));
    else if (state == AppLifecycle::State::paused)
        startDetached(m_autosave->flushUnsaved(), QStringLiteral("Autosave: "));
}

void TodayScreen::followLifecycle(AppLifecycle *lifecycle)
{
    if (m_lifecycleSource)
        disconnect(m_lifecycleSource, nullptr, this, nullptr);
    m_lifecycleSource = lifecycle;
    if (!lifecycle)
        return;
    m_lifecycle = lifecycle->state();
    connect(lifecycle, &AppLifecycle::changed, this, &TodayScreen::setLifecycle);
}

void TodayScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_lifecycleSource) {
        auto *own = new AppLifecycle(this);
        own->watch(window());
        followLifecycle(own);
    }
    // The clocks stood still while hidden: right at once, then on whole seconds, where the
    // activity sampling polls too (one wake-up for both).
    if (!m_ticker->isActive()) {
        onTick();
        startAligned(m_ticker);
    }
}

void TodayScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_ticker->stop();
}

void TodayScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The title stands where every page header's does.
    const int left = PageHeader::titleInset(width());
    const QMargins m = m_headerRow->contentsMargins();
    if (m.left() != left)
        m_headerRow->setContentsMargins(left, m.top(), m.right(), m.bottom());
}

void TodayScreen::onTick()
{
    if (!(officeRunning() || extraOpen()) || !isMounted(this))
        return;
    for (TodayCard *c : m_cards) {
        if (c && !c->isHidden())
            c->tick();
    }
}

// ---------------------------------------------------------------------------------------
// What shows

void TodayScreen::dayChanged()
{
    updateHeader();
    m_banners->setItems(m_state.banners());
    updateCards();
    refreshCards();
    emit changed();
}

void TodayScreen::updateHeader()
{
    const JsonValue *today = m_state.today();
    const QDateTime moment = today ? Fmt::ist(Json::s(*today, "server_now")) : Fmt::nowIst();
    m_title->setText(Fmt::greeting(moment) + QStringLiteral(", ") + m_ctx.session->firstName());
    if (today) {
        m_date->setText(Fmt::dayLong(Json::s(*today, "date")));
        m_date->show();
    } else {
        m_date->hide();
    }
}

QList<QWidget *> TodayScreen::banners() const { return m_banners->banners(); }

QString TodayScreen::bodyState() const
{
    const LoaderState &state = m_loader->state();
    if (!state.data.is_null())
        return QStringLiteral("content");
    return state.loading ? QStringLiteral("spinner") : QStringLiteral("error");
}

ErrorRetry *TodayScreen::errorView() const { return m_loader->findChild<ErrorRetry *>(); }

TodayCard *TodayScreen::ensureCard(TodaySlot slot)
{
    TodayCard *&card = m_cards[size_t(slot)];
    if (card)
        return card;
    const TodayCardFactory &make = m_cardSet[size_t(slot)];
    if (!make)
        return nullptr;
    card = make(*this);
    card->setObjectName(QStringLiteral("qv_today_card_%1").arg(int(slot)));
    switch (slot) {
    case TodaySlot::hero:
    case TodaySlot::extra:
    case TodaySlot::notComing: {
        // Slot order in the column: banners, hero, gap, extra, gap, not coming, gap, tail.
        const int rank = int(slot);
        int at = 1;
        for (int i = 0; i < rank; ++i)
            at += m_cards[size_t(i)] ? 2 : 0;
        m_cardsLayout->insertWidget(at, card);
        m_cardsLayout->insertWidget(at + 1, m_gaps[size_t(rank)]);
        break;
    }
    case TodaySlot::work:
    case TodaySlot::report:
        m_workLayout->addWidget(card);
        break;
    }
    card->hide();
    return card;
}

void TodayScreen::updateCards()
{
    const std::array<std::pair<TodaySlot, bool>, 3> column{{
        {TodaySlot::hero, showOfficeCard()},
        {TodaySlot::extra, showExtraCard()},
        {TodaySlot::notComing, showNotComing()},
    }};
    for (const auto &[slot, shown] : column) {
        TodayCard *card = shown ? ensureCard(slot) : m_cards[size_t(slot)];
        if (card)
            card->setVisible(shown);
        m_gaps[size_t(slot)]->setVisible(shown && card);
    }
    const bool running = session() != nullptr;
    const bool report = isReport();
    for (const auto &[slot, shown] : {std::pair{TodaySlot::work, running && !report},
                                      std::pair{TodaySlot::report, running && report}}) {
        TodayCard *card = shown ? ensureCard(slot) : m_cards[size_t(slot)];
        if (card)
            card->setVisible(shown);
    }
    placeColumns(running);
}

void TodayScreen::placeColumns(bool twoPane)
{
    if (twoPane == (m_pane != nullptr))
        return;
    QWidget *tail = m_cardsColumn->findChild<QWidget *>(QStringLiteral("qv_today_tail"));
    QWidget *holder = m_single->parentWidget();
    if (twoPane) {
        m_pane = new TwoPane(kLeftWidth, kSplitWidth, 20, kStackedWidth, holder);
        m_pane->setObjectName(QStringLiteral("qv_today_pane"));
        m_pane->addLeft(m_cardsColumn);
        m_pane->addRight(m_workColumn);
        m_cardsColumn->show();
        m_workColumn->show();
        tail->show();
        holder->layout()->addWidget(m_pane);
        m_single->hide();
        m_pane->show();
    } else {
        tail->hide();
        m_workColumn->hide();
        m_workColumn->setParent(holder);
        static_cast<SingleLayout *>(m_single->layout())->addChild(m_cardsColumn);
        m_cardsColumn->show();
        m_single->show();
        delete m_pane;
        m_pane = nullptr;
    }
}

void TodayScreen::refreshCards()
{
    for (TodayCard *c : m_cards) {
        if (c && !c->isHidden())
            c->refresh();
    }
}
