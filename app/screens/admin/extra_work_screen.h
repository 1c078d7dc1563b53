#pragma once
#include "core/extra_work.h"
#include "core/json_value.h"
#include "widgets/selectors.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class AppContext;
class Loader;
class QTimer;

// The page's text that needs the kit (the rest of ExtraWork is in core).
namespace ExtraWork {

// Where a session started: "1.5 km from office" from a numeric `start_distance`, else "On the
// computer" for a session started on the computer, else "Location not shared".
QString placeText(const JsonValue &session);

} // namespace ExtraWork

// The extra-time and work-from-home sessions of a period: totals, a summary per person and a
// card per session, ended or removed here. It keeps only its filters; each change loads again.
class ExtraWorkScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExtraWorkScreen(AppContext &ctx, std::optional<QString> date = std::nullopt, QWidget *parent = nullptr);

    // The day it was opened for, "yyyy-MM-dd"; none for the period up to today.
    std::optional<QString> date() const { return m_date; }
    ExtraWork::Filters filters() const;
    Loader *loader() const { return m_loader; }
    SegTabs<int> *periodTabs() const { return m_tabs; }

    void setDays(int days);
    void setKind(const QString &kind);
    void setPerson(std::optional<qint64> userId);

    // The running sessions' durations move on with the app's clock from the figure of the
    // last reply, all on one tick of the page that runs only while it is shown.
    static constexpr int kTickMs = 1000;
    bool isTicking() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Shows a figure for the whole minutes passed since the reply.
    using LiveFigure = std::function<void(qint64 minutesSince)>;

    QWidget *build(const JsonValue &data);
    // A figure of a card made after the build: shown as of now, then kept up by the tick.
    void follow(LiveFigure figure);
    void tick();
    void reload();
    void openPerson(qint64 userId);
    QCoro::Task<> end(JsonValue session);
    QCoro::Task<> remove(JsonValue session);

    AppContext &m_ctx;
    std::optional<QString> m_date;
    int m_days;
    std::optional<qint64> m_userId;
    QString m_kind;
    SegTabs<int> *m_tabs;
    QPointer<Loader> m_loader;
    QTimer *m_tick;
    QList<LiveFigure> m_live;
    qint64 m_builtAtMs = 0; // Clock's monotonic reading when the figures were built
};
