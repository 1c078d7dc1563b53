#pragma once
#include "core/activity_day.h"
#include "core/json_value.h"
#include "widgets/pills.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class AppContext;
class Loader;
class Page;
class QPushButton;
class QVBoxLayout;
struct AppColors;

// The pill of a person's desktop activity right now (`now`: an activity record or null):
// nothing without a record or during a break.
std::optional<PillSpec> activityNowPill(const JsonValue &now);

// The colour of an activity state ("active", "idle", "break", "none" or anything else) in
// `colors` (the applied theme's by default).
QColor activityColor(const QString &state, const AppColors &colors);
QColor activityColor(const QString &state);

// A bar of a day's stretches side by side, each as wide as its share of the minutes, with
// round ends. It has no clock axis: stretches are expected to follow one another, gaps
// coming as "none".
class TimelineBar : public QWidget {
    Q_OBJECT
public:
    struct Part {
        QString state;
        qint64 minutes = 0;
        QString from;
        QString to;
    };

    TimelineBar(const QList<JsonValue> &segments, int height, QWidget *parent = nullptr);

    // The stretches that take part (minutes above 0), in order.
    const QList<Part> &parts() const { return m_parts; }
    // Left and right edge of each part at `width`, in parts() order.
    QList<QPair<qreal, qreal>> spans(qreal width) const;
    // The tooltip of the part under x (empty off the bar or without parts).
    QString tooltipAt(int x) const;
    // Hour rows' parts carry no clock times; they show the state and its minutes instead.
    void setMinuteTips(bool on) { m_minuteTips = on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Part> m_parts;
    int m_height;
    bool m_minuteTips = false;
};

// The colour key of the four states, flowing onto more lines when narrow.
class ActivityLegend : public QWidget {
    Q_OBJECT
public:
    explicit ActivityLegend(QWidget *parent = nullptr);
};

// The day switcher above both activity screens: previous day, the day (opens the date
// picker over the last 180 days), next day (only up to today).
class DayPicker : public QWidget {
    Q_OBJECT
public:
    DayPicker(QString date, std::function<void(QString)> onChanged, QWidget *parent = nullptr);

    QPushButton *previousButton() const { return m_previous; }
    QPushButton *dayButton() const { return m_day; }
    QPushButton *nextButton() const { return m_next; }
    // "Today" and the forward step for the day it is now.
    void refreshDay();

private:
    QCoro::Task<> choose();

    QString m_date;
    std::function<void(QString)> m_onChanged;
    QPushButton *m_previous;
    QPushButton *m_day;
    QPushButton *m_next;
};

// One person's day from GET /admin/activity/:id: the figures, the timeline, hour by hour,
// the idle spells and the computers seen.
class ActivityDayView : public QWidget {
    Q_OBJECT
public:
    explicit ActivityDayView(const JsonValue &data, QWidget *parent = nullptr);
};

// What both activity screens are: a page with a back button over a day picker and the day's
// loader. Every change of day makes a new picker and a new loader, so a reply for a day no
// longer shown has nowhere to land.
class ActivityDayFrame : public QWidget {
    Q_OBJECT
public:
    QString date() const { return m_date; }
    void setDate(const QString &date);
    Loader *loader() const { return m_loader; }
    DayPicker *dayPicker() const { return m_picker; }

protected:
    ActivityDayFrame(AppContext &ctx, const QString &title, QString date, QWidget *parent);
    // The loader of `date`; called for the first day and on every change.
    virtual Loader *makeLoader(const QString &date) = 0;
    // Calls makeLoader, so the derived screen calls it once its own fields are set.
    void place();
    void showEvent(QShowEvent *event) override;

    AppContext &m_ctx;

private:
    QString m_date;
    Page *m_page;
    QVBoxLayout *m_column;
    QPointer<DayPicker> m_picker;
    QPointer<Loader> m_loader;
};

// Everyone's desktop activity on one day.
class ActivityScreen : public ActivityDayFrame {
    Q_OBJECT
public:
    explicit ActivityScreen(AppContext &ctx, QWidget *parent = nullptr);

protected:
    Loader *makeLoader(const QString &date) override;
};

// One person's desktop activity on one day, hour by hour. `date` is "yyyy-MM-dd".
class ActivityDayScreen : public ActivityDayFrame {
    Q_OBJECT
public:
    ActivityDayScreen(AppContext &ctx, qint64 userId, QString name, QString date, QWidget *parent = nullptr);

    qint64 userId() const { return m_userId; }
    QString name() const { return m_name; }

protected:
    Loader *makeLoader(const QString &date) override;

private:
    qint64 m_userId;
    QString m_name;
};
