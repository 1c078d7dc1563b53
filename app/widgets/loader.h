#pragma once
#include "core/api_types.h"
#include "core/json_value.h"

#include <QColor>
#include <QDate>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QStackedLayout;
class QTimer;

// A turning arc: the loader's and the busy button's progress spinner.
class Spinner : public QWidget {
    Q_OBJECT
public:
    // An invalid `color` follows the theme's progress colour.
    explicit Spinner(int size, qreal stroke, QColor color = QColor(), QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QColor color() const { return m_color; }
    void setColor(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    qreal m_stroke;
    QColor m_color;
    QTimer *m_timer;
    QElapsedTimer m_clock;
};

// A centred column: an icon, a title, an optional message and an optional action.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(char32_t icon, const QString &title, const QString &message = QString(),
               QWidget *action = nullptr, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString title() const;
    QString message() const;

private:
    QLabel *m_title;
    QLabel *m_message;
};

// The failure view: "Couldn't load this", the message and an outlined "Try again".
class ErrorRetry : public EmptyState {
    Q_OBJECT
public:
    ErrorRetry(const QString &message, std::function<void()> onRetry, QWidget *parent = nullptr);
    QPushButton *retryButton() const { return m_retry; }

private:
    QPushButton *m_retry;
};

// The button that starts a server action: disabled, with a spinner in place of its label, for
// as long as the action runs; presses while busy are ignored. Without an action it is disabled.
// An action's failure is not shown here (actions run their calls through guard()): the button
// becomes enabled again and the error goes on to press()'s caller, which for a click is the
// detached runner that writes it as a debug line.
//
// A question (setQuestion) is asked before each run, for actions that are confirmed first:
// while it is open the button is disabled without the spinner, and the action runs only when
// it answers true.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;
    using Question = std::function<QCoro::Task<bool>()>;

    explicit BusyButton(const QString &label, Action onPressed = {},
                        std::optional<char32_t> icon = std::nullopt, bool outlined = false,
                        QWidget *parent = nullptr);

    void setOnPressed(Action onPressed);
    void setQuestion(Question question) { m_question = std::move(question); }
    void setLabel(const QString &label);
    // The spinner's colour, for a button on a dark ground.
    void setSpinnerColor(QColor color);
    bool isBusy() const { return m_busy; }
    bool isAsking() const { return m_asking; }
    // What a click does; completes when the action has ended.
    QCoro::Task<> press();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void busyChanged(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setBusy(bool busy);
    void refresh();

    Action m_onPressed;
    Question m_question;
    std::optional<char32_t> m_icon;
    bool m_busy = false;
    bool m_asking = false;
    Spinner *m_spinner;
};

// What a loader knows: the last data (null: none), the ApiException of the last failed load,
// whether the first data is still being fetched, and a count of loads started.
struct LoaderState {
    JsonValue data;
    std::optional<ApiException> error;
    bool loading = true;
    int generation = 0;
};

// Loads one piece of data and shows it: a spinner until the first data comes, the failure view
// with "Try again" while there is none, else the content that `builder` makes, with refresh by
// F5, by refresh() (a page header's button) and by scrolling on past the top of the content's
// scroll area, with the refresh indicator turning while it runs.
// Data is a JsonValue; a load that completes with null has brought nothing. The first load is
// queued by the constructor (loadNow() starts it at once; a reload() before it takes its
// place, so a filter set at once is asked for in one request). Only the newest load changes
// anything, and nothing does once the loader is gone. New data rebuilds the content, or with an
// update function set, is handed to the content already shown, which keeps its scroll position
// and input.
class Loader : public QWidget {
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<JsonValue>()>;
    using Builder = std::function<QWidget *(const JsonValue &data, Loader *loader)>;
    using Update = std::function<void(QWidget *content, const JsonValue &data)>;

    // Scrolling this far (in wheel units, 120 a notch) on past the top starts a refresh.
    static constexpr int kPullDistance = 240;

    Loader(Load load, Builder builder, QWidget *parent = nullptr);

    // Taken by the next reload, not run by itself.
    void setLoad(Load load) { m_load = std::move(load); }
    // Used by the next rebuild.
    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    void setUpdate(Update update) { m_update = std::move(update); }
    // What it shows belongs to the day it was loaded on (today's marks, "days left", ranges
    // ending today): shown again on a later day in India, it loads again, so a page kept open
    // for days is never a day behind once the user looks at it.
    void setDayBound(bool dayBound) { m_dayBound = dayBound; }
    // India's date when the last load started; invalid before the first.
    QDate loadedOn() const { return m_loadedOn; }

    const LoaderState &state() const { return m_state; }
    QWidget *content() const { return m_content; }
    bool isRefreshing() const { return m_refreshing > 0; }
    // A load is on its way: the first, a refresh, or any other reload.
    bool isLoading() const { return m_inFlight > 0; }

    // Starts a load; completes when its answer has been taken or dropped. An ApiException is
    // shown (as the failure view, or as a message over data already shown). Any other error
    // reaches the caller; when no data is shown the failure view replaces the spinner first.
    QCoro::Task<> reload();
    // reload() with the refresh indicator, started without waiting; ignored while one runs.
    void refresh();
    // The first load started now, not once the event loop turns: for the page a start opens on,
    // whose request is then on its way while the window lays the page out and paints it. Only
    // once its owner has set up what the load reads. Nothing when a load has started already.
    void loadNow();

signals:
    void stateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> runRefresh();
    void rebuild(bool newData);
    void watchScrolling(QWidget *content);
    void placeIndicator();

    Load m_load;
    Builder m_builder;
    Update m_update;
    LoaderState m_state;
    QStackedLayout *m_stack;
    QWidget *m_spinnerPage;
    ErrorRetry *m_failure;
    QPointer<QWidget> m_content;
    QPointer<QAbstractScrollArea> m_scroll;
    QWidget *m_indicator;
    int m_refreshing = 0;
    int m_inFlight = 0;
    int m_pulled = 0;
    bool m_dayBound = false;
    QDate m_loadedOn;
};

// `loader`'s reload when it is still there: a page's refresh action, which may fire after the
// loader was replaced.
//   page->setRefresh([this] { return reloadOf(m_loader); });
QCoro::Task<> reloadOf(QPointer<Loader> loader);
