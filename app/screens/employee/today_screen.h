#pragma once
#include "core/api_types.h"
#include "core/json_value.h"
#include "screens/employee/today_card.h"
#include "core/today_state.h"
#include "screens/employee/work_autosave.h"
#include "screens/employee/work_form.h"
#include "widgets/app_lifecycle.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <array>
#include <chrono>
#include <optional>

class AppContext;
class DayBanners;
class ErrorRetry;
class Loader;
class PeriodicReload;
class PageList;
class QHBoxLayout;
class QLabel;
class QTimer;
class QVBoxLayout;
class TwoPane;

// Which card fills each slot (indexed by TodaySlot); a slot without a factory stays empty.
using TodayCardSet = std::array<TodayCardFactory, 5>;
// The app's cards: hero, extra time, not coming in, the work form, the report.
TodayCardSet makeTodayCards();

// The employee's day as the web service sees it, and where the office day, extra time and the
// day's work are run. The screen keeps no state machine of its own: every card reads the last
// day that GET /today returned (the TodayState), and every action writes the service's answer
// back into it. The screen is the view: the header, the loader, the page and its cards.
class TodayScreen : public QWidget {
    Q_OBJECT
public:
    struct Timings {
        std::chrono::milliseconds tick{1000};
        std::chrono::milliseconds reload{30000};
        std::chrono::milliseconds autosave{WorkAutosave::kDelay};
    };

    explicit TodayScreen(AppContext &ctx, QWidget *parent = nullptr);
    TodayScreen(AppContext &ctx, Timings timings, QWidget *parent = nullptr);
    TodayScreen(AppContext &ctx, Timings timings, TodayCardSet cards, QWidget *parent = nullptr);
    // Values not yet saved (waiting for the quiet period, or failed) are sent on their own,
    // after a save still in flight, while the token is held; that answer is not waited for.
    ~TodayScreen() override;

    AppContext &context() const { return m_ctx; }

    // ---- the day ----
    TodayState &state() { return m_state; }
    const TodayState &state() const { return m_state; }
    // The state's readers, for the cards.
    const JsonValue *today() const { return m_state.today(); }
    const std::optional<ApiException> &error() const;
    qint64 clockOffsetMs() const { return m_state.clockOffsetMs(); }
    QDateTime now() const { return m_state.now(); }

    const JsonValue *attendance() const { return m_state.attendance(); }
    const JsonValue &extra() const { return m_state.extra(); }
    const JsonValue *extraOpen() const { return m_state.extraOpen(); }
    bool officeRunning() const { return m_state.officeRunning(); }
    const JsonValue *session() const { return m_state.session(); }
    bool sessionIsExtra() const { return m_state.sessionIsExtra(); }
    bool isReport() const { return m_state.isReport(); }
    bool locationOn() const { return m_state.locationOn(); }
    const JsonValue &officeRules() const { return m_state.officeRules(); }
    bool pcAtOffice() const { return m_state.pcAtOffice(); }
    bool hasCheckIn() const { return m_state.hasCheckIn(); }
    qint64 workedSeconds() const { return m_state.workedSeconds(); }
    qint64 extraSeconds() const { return m_state.extraSeconds(); }
    int maxFiles() const { return m_state.maxFiles(); }

    bool showOfficeCard() const { return m_state.showOfficeCard(); }
    bool showExtraCard() const { return m_state.showExtraCard(); }
    bool showNotComing() const { return m_state.showNotComing(); }

    // Refreshes the day: an office-network read (unforced) and GET /today. An ApiException
    // is kept as error() and, once a day is on screen, shown as a message. Of loads that
    // overlap only the newest started counts.
    QCoro::Task<> load();
    // load() with the refresh indicator (the header's button, F5, scrolling on past the top).
    void refresh();

    // Writes of action replies (see TodayState).
    void setAttendance(JsonValue attendance) { m_state.setAttendance(std::move(attendance)); }
    void setSession(JsonValue session) { m_state.setSession(std::move(session)); }
    void setExtra(JsonValue extra) { m_state.setExtra(std::move(extra)); }
    void setToday(JsonValue today) { m_state.setToday(std::move(today)); }

    // ---- the day's work ----
    WorkForm &form() { return *m_form; }
    const WorkForm &form() const { return *m_form; }
    WorkAutosave &autosave() { return *m_autosave; }
    SaveState saveState() const { return m_autosave->state(); }
    // Refills the form from the running session (not while it holds unsaved values for that
    // same session; unsaved values of another session are dropped).
    void syncForm();
    // The body that carries the form (the autosave, check-out, stopping extra time).
    JsonValue workPayload() const;
    // The autosave's entry points: after every edit, and before check-out / stopping extra time.
    void queueSave();
    QCoro::Task<> flushSave();
    // Sends unsaved values (pending or failed) and waits until the web service has answered
    // every edit so far. For the sign-out and quit paths, while the token is still valid: the
    // screen registers it with the context's pending work.
    QCoro::Task<> flushPendingSave();

    bool uploading() const { return m_uploading; }
    void setUploading(bool uploading);

    // ---- life ----
    // The app's lifecycle: resumed reloads, paused flushes the form; while not resumed the
    // periodic reload is skipped.
    void setLifecycle(AppLifecycle::State state);
    AppLifecycle::State lifecycle() const { return m_lifecycle; }
    // Hears `lifecycle` from now on (its current state is taken without acting on it). Until
    // one is given, the screen follows its own window once it is first shown.
    void followLifecycle(AppLifecycle *lifecycle);

    // ---- what shows ----
    // The card of `slot`, once it has been made; null before.
    TodayCard *card(TodaySlot slot) const { return m_cards[size_t(slot)]; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *dateLabel() const { return m_date; }
    PageList *page() const { return m_page; }
    // The day banners as shown now.
    QList<QWidget *> banners() const;
    // The body's face: "spinner", "error" or "content".
    QString bodyState() const;
    ErrorRetry *errorView() const;
    Loader *loader() const { return m_loader; }
    // Two columns (or their stacked form) while a session runs.
    bool isTwoPane() const { return m_pane != nullptr; }

signals:
    // After every change of the day, the form or its save state.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dayChanged();
    void updateHeader();
    void updateCards();
    void refreshCards();
    void onTick();
    TodayCard *ensureCard(TodaySlot slot);
    void placeColumns(bool twoPane);

    AppContext &m_ctx;
    Timings m_timings;
    const TodayCardSet m_cardSet;

    // Outlives the destructor's body, where the cards go: they read it until then.
    TodayState m_state;
    QTimer *m_ticker;
    WorkForm *m_form;
    WorkAutosave *m_autosave;
    bool m_uploading = false;
    PeriodicReload *m_reloads = nullptr;
    AppLifecycle::State m_lifecycle = AppLifecycle::State::resumed;
    QPointer<AppLifecycle> m_lifecycleSource;

    // The page.
    QHBoxLayout *m_headerRow;
    QLabel *m_title;
    QLabel *m_date;
    Loader *m_loader;
    PageList *m_page;
    DayBanners *m_banners;
    // The cards' column and the work column, moved between the two forms of the page.
    QWidget *m_single;     // no session: the cards alone, at most 620 wide
    QWidget *m_cardsColumn;
    QVBoxLayout *m_cardsLayout;
    QWidget *m_workColumn;
    QVBoxLayout *m_workLayout;
    TwoPane *m_pane = nullptr;
    std::array<TodayCard *, 5> m_cards{};
    std::array<QWidget *, 3> m_gaps{}; // after hero, extra, not-coming
};
