#pragma once
#include "core/json_value.h"
#include "widgets/cards.h"
#include "widgets/painted_rows.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppContext;
class QPainter;
class QWidget;

// One attendance day (a DayRecord) as a compact card, and its details sheet. Both only read
// the record; a caller that wants fresh figures builds new cards.
//   auto *card = new DayCard(ctx, day);                        // the employee's own lists
//   auto *row = new DayCard(ctx, day, name, [=] { edit(day); }); // the admin's log

// Whether the day shows as a written report with photos rather than content counts: the
// record's own `work_mode` when it has one (not null), else the signed-in user's.
bool isReportDay(const AppContext &ctx, const JsonValue &day);

// The photo addresses of a day record: every `files` entry's `url`, in order, empty ones left out.
QStringList dayPhotoUrls(const JsonValue &day);

// Opens the day's details as a sheet (scroll-controlled on small windows); completes when it
// closes. `footer` makes a block placed after the notes; `onEdit` adds "Edit this day", which
// closes the sheet and then runs it.
QCoro::Task<> showDayDetails(QWidget *context, AppContext &ctx, JsonValue day,
                             std::function<QWidget *()> footer = {}, std::function<void()> onEdit = {});

// The card painted instead of made, for the rows of a long list (the administrator's log): the
// same look in `rect`, with the card's hover shade, keyboard ring and press.
namespace DayCardPaint {
int height(const AppContext &ctx, const JsonValue &day, const std::optional<QString> &title, int width);
void paint(QPainter &painter, const QRect &rect, const AppContext &ctx, const JsonValue &day,
           const std::optional<QString> &title, RowState state);
} // namespace DayCardPaint

// The card; a tap opens showDayDetails with the card's record and edit action.
class DayCard : public AppCard {
    Q_OBJECT
public:
    DayCard(AppContext &ctx, JsonValue day, std::optional<QString> title = std::nullopt,
            std::function<void()> onEdit = {}, QWidget *parent = nullptr);

    const JsonValue &day() const { return m_day; }

private:
    AppContext &m_ctx;
    JsonValue m_day;
    std::function<void()> m_onEdit;
};
