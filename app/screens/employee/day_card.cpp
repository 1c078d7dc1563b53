/*
 * Shows a work day in three forms: DayCard builds it from widgets, DayCardPaint draws the same
 * card straight onto a painter, and showDayDetails() opens a sheet with the full record. Both card
 * forms read the day through DayFace and lay it out with placeDayRow(), so their texts, looks and
 * pill positions come from one place. DayCard does this once, when constructed; DayCardPaint works
 * it out again on each height() and paint() call and keeps nothing. A tap on DayCard opens the
 * sheet, where isReportDay() decides between a report and piece counts, as it does on the card.
 */
#include "screens/employee/day_card.h"

#include "core/app_context.h"
#include "core/content_types.h"
#include "core/format.h"
#include "core/json.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/employee/card_parts.h"
#include "core/record.h"
#include "widgets/cards.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/net_image.h"
#include "widgets/overlay.h"
#include "widgets/photo_viewer.h"
#include "widgets/pills.h"
#include "widgets/responsive.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

bool hasReport(const JsonValue &day)
{
    return !Json::s(day, "summary").trimmed().isEmpty() || !Json::list(day, "files").isEmpty();
}

QString pieces(qint64 n) { return Fmt::countText(n, u"piece", u"pieces"); }

constexpr int kCardPadding = 14;

// What a card shows of its day, for the card's widgets and its painted form alike.
struct DayFace {
    QString title;
    std::optional<QString> date;   // under a title other than the date
    std::optional<QString> times;  // a worked day's
    std::optional<QString> reason; // a day not worked, with one
    std::optional<QString> extra;
    std::optional<PillSpec> place;
    PillSpec status;
    enum class Figure { none, pieces, report } figure = Figure::none;
    QString figureText; // the pieces, or what the report holds
    QString figureUnit; // "pieces" under the pieces
    bool reportSent = false;

    // A check_in is what makes a day worked. A worked day gets times, perhaps a place pill, and a
    // figure; another day gets its reason, if it has one, and keeps Figure::none. Extra time does
    // not depend on that split, so a day without check_in can still show it.
    DayFace(const AppContext &ctx, const JsonValue &d, const std::optional<QString> &givenTitle)
    {
        const bool worked = Record::has(d, "check_in");
        const QString day = Fmt::dayMedium(Json::s(d, "work_date"));
        title = givenTitle.value_or(day);
        // The date moves to its own line so that a card with a title of its own still tells which
        // day it is; without one the date is the title and is not repeated.
        if (givenTitle)
            date = day;
        if (worked) {
            const QString out = Record::has(d, "check_out") ? Fmt::time(Json::s(d, "check_out")) : QStringLiteral("now");
            times = Fmt::time(Json::s(d, "check_in")) + QStringLiteral(" to ") + out + QStringLiteral(" \u00B7 ")
                    + Fmt::duration(Record::number(d, "worked_minutes"));
        } else {
            reason = Json::sOrNull(d, "reason");
        }
        if (const JsonValue *e = Json::mapOrNull(d, "extra_time")) {
            extra = QStringLiteral("+ ") + Fmt::duration(Record::number(*e, "minutes")) + QStringLiteral(" extra time");
            if (Json::i(*e, "total_content") >= 1)
                *extra += QStringLiteral(" \u00B7 ") + pieces(Json::i(*e, "total_content"));
        }
        if (worked)
            place = placePill(d);
        status = Pill::status(Json::s(d, "status"));
        if (!worked)
            return;
        if (isReportDay(ctx, d)) {
            figure = Figure::report;
            reportSent = hasReport(d);
            const qsizetype photos = Json::list(d, "files").size();
            // Files outrank the summary here: a summary without files gives "Report", one file "1
            // photo" and three files "3 photos", with or without text.
            figureText = !reportSent   ? QStringLiteral("No report")
                         : photos == 0 ? QStringLiteral("Report")
                                       : QString::number(photos) + (photos == 1 ? QStringLiteral(" photo")
                                                                                : QStringLiteral(" photos"));
        } else {
            figure = Figure::pieces;
            figureText = QString::number(Json::i(d, "total_content"));
            figureUnit = Fmt::countNoun(double(Json::i(d, "total_content")), u"piece", u"pieces");
        }
    }

    // DayCard and PaintedFace both take their gaps, icon size and looks from here. A value written
    // into one of them instead would make the painted card differ in height or wrapping from the
    // widget card.
    static constexpr int kLineGap = 2;
    static constexpr int kPillGap = 6;
    static constexpr int kReportIcon = 22;

    static Text::Look titleLook() { return Text::style(ThemeX::t().titleSmall).weight(700).noWrap(); }
    static Text::Look lineLook() { return Text::caption().noWrap(); }
    static Text::Look reasonLook() { return Text::caption(); }
    static Text::Look extraLook() { return Text::style(ThemeX::t().bodySmall).info(); }
    static Text::Look piecesLook() { return Text::style(ThemeX::t().titleLarge).weight(700).noWrap(); }
    static Text::Look unitLook() { return Text::caption().noWrap(); }
    static Text::Look reportLook() { return Text::style(ThemeX::t().bodySmall).secondary().noWrap().aligned(Qt::AlignRight); }
};

// Where the row's parts lie in `rect`, for the parts' sizes: see DayRowLayout. `textsHeight`
// gives the texts' height for a width.
struct DayRowPlace {
    static constexpr int kPillsGap = 8;
    static constexpr int kFigureGap = 10;
    static constexpr int kUnderGap = 6;
    QRect texts, pills, figure;
    int height = 0;
};

DayRowPlace placeDayRow(const QRect &rect, int linesWidth, QSize pills, std::optional<QSize> figure,
                        const std::function<int(int)> &textsHeight)
{
    DayRowPlace at;
    const int width = rect.width();
    const int figureRoom = figure ? DayRowPlace::kFigureGap + figure->width() : 0;
    const bool oneRow = width >= linesWidth + DayRowPlace::kPillsGap + pills.width() + figureRoom;
    const int textsWidth = std::max(0, width - figureRoom - (oneRow ? DayRowPlace::kPillsGap + pills.width() : 0));
    const int textsH = textsHeight(textsWidth);
    const int column = oneRow ? textsH : textsH + DayRowPlace::kUnderGap + pills.height();
    const QSize figureSize = figure.value_or(QSize());
    // With texts 40 high, pills 24 and a figure 30, one row is 40 high and the stacked form 40 + 6
    // + 24 = 70. A missing figure gives QSize(), whose height of -1 cannot win the max.
    at.height = std::max({column, oneRow ? pills.height() : 0, figureSize.height()});
    const int x = rect.x();
    const int y = rect.y();
    const int textsTop = y + (at.height - column) / 2;
    at.texts = QRect(x, textsTop, textsWidth, textsH);
    if (oneRow)
        at.pills = QRect(QPoint(x + textsWidth + DayRowPlace::kPillsGap, y + (at.height - pills.height()) / 2), pills);
    else
        at.pills = QRect(QPoint(x, textsTop + textsH + DayRowPlace::kUnderGap), pills);
    if (figure)
        at.figure = QRect(QPoint(x + width - figureSize.width(), y + (at.height - figureSize.height()) / 2), figureSize);
    return at;
}

// The card's one row: the texts, the pills and the figure at the end. Pills and figure always
// keep their full width, and the texts' one-line parts (the title, the date, the times) are
// never wrapped: when the row cannot hold all of them side by side, as in a narrow grid cell,
// the pills move under the texts instead of being cut.
class DayRowLayout : public QLayout {
public:
    // The three slots keep fixed positions (texts, pills, figure), and a missing figure is stored
    // as null so the accessors can index without searching. `lines` are the labels inside `texts`
    // that must not be cut; they are measured here but laid out by the texts box's own layout.
    DayRowLayout(QWidget *parent, QWidget *texts, QList<QWidget *> lines, QWidget *pills, QWidget *figure)
        : QLayout(parent), m_lines(std::move(lines))
    {
        setContentsMargins(0, 0, 0, 0);
        for (QWidget *w : {texts, pills, figure}) {
            QWidgetItem *item = w ? new QWidgetItem(w) : nullptr;
            m_items << item;
            if (w)
                addChildWidget(w);
        }
    }
    ~DayRowLayout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem *) override {}
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }
    // Empties the slot instead of removing it, so the other parts keep their index. The caller
    // then owns the item, and qDeleteAll() passes over the null.
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= m_items.size())
            return nullptr;
        QLayoutItem *item = m_items.at(index);
        m_items[index] = nullptr;
        return item;
    }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same placement that setGeometry() applies, so the height promised for a
    // width is the height used.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return {oneRowWidth(), heightForWidth(oneRowWidth())}; }
    // Zero lets a grid cell narrow the card below its one-row width; placeDayRow() then stacks the
    // pills.
    QSize minimumSize() const override { return {0, 0}; }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    QLayoutItem *texts() const { return m_items.at(0); }
    QLayoutItem *pills() const { return m_items.at(1); }
    QLayoutItem *figure() const { return m_items.at(2); }
    static QSize hint(const QLayoutItem *item) { return item && !item->isEmpty() ? item->sizeHint() : QSize(); }

    int figureRoom() const { return figure() ? DayRowPlace::kFigureGap + hint(figure()).width() : 0; }
    int linesWidth() const
    {
        int widest = 0;
        for (const QWidget *line : m_lines)
            widest = std::max(widest, line->sizeHint().width());
        return widest;
    }
    int oneRowWidth() const { return linesWidth() + DayRowPlace::kPillsGap + hint(pills()).width() + figureRoom(); }

    int place(const QRect &rect, bool apply) const
    {
        const std::optional<QSize> figureSize = figure() ? std::optional(hint(figure())) : std::nullopt;
        const auto textsHeight = [this](int width) {
            return texts()->hasHeightForWidth() ? texts()->heightForWidth(width) : hint(texts()).height();
        };
        const DayRowPlace at = placeDayRow(rect, linesWidth(), hint(pills()), figureSize, textsHeight);
        if (apply) {
            texts()->setGeometry(at.texts);
            pills()->setGeometry(at.pills);
            if (figure())
                figure()->setGeometry(at.figure);
        }
        return at.height;
    }

    QList<QLayoutItem *> m_items;
    QList<QWidget *> m_lines;
};

// A label in small type above a block of text as stored.
QWidget *textBlock(const QString &label, const QString &text, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("qv_day_block"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(new TextLabel(label, Text::caption(), block));
    column->addWidget(new TextLabel(text, Text::style(ThemeX::t().bodyMedium).selectable(), block));
    return block;
}

// One photo of the day: the image cropped into a 76 px square, and a tap that opens it.
QWidget *thumbnail(const QString &url, int index, std::function<void()> onOpen, QWidget *parent)
{
    // The label counts from 1 while the index counts from 0: index 0 reads "Open photo 1".
    return photoThumb(url, 76, QStringLiteral("qv_day_photo"), QStringLiteral("Open photo ") + QString::number(index + 1),
                      std::move(onOpen), parent);
}

// Builds the sheet's content top down, adding a row where the record has something to say.
// `reportDay` swaps the piece counts for the report's wording, `dialog` leaves room for the close
// button, and a set `onEdit` brings in the person's name, if there is one, and the edit button.
// `footer` may be empty, and may return null for no block.
QWidget *buildSheet(const JsonValue &day, bool reportDay, const QStringList &photos, bool dialog,
                    const std::function<QWidget *()> &footer, const std::function<void()> &onEdit)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(8);

    // An administrator's sheet (one that can edit the day) names whose day it is.
    const QString person = onEdit ? Json::s(day, "employee_name") : QString();
    if (!person.isEmpty()) {
        auto *header = new PersonHeader(person, QString(), content);
        // Clear of the dialog's close button in its top right corner.
        header->setContentsMargins(0, 0, dialog ? 36 : 0, 4);
        column->addWidget(header);
    }
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    // The dialog's close button sits in its top right corner.
    heading->setContentsMargins(0, 0, dialog && person.isEmpty() ? 36 : 0, 4);
    heading->addWidget(new TextLabel(Fmt::dayLong(Json::s(day, "work_date")),
                                   Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_day_heading")), content),
                       1);
    heading->addWidget(new Pill(Pill::status(Json::s(day, "status")), content), 0, Qt::AlignVCenter);
    column->addLayout(heading);

    const bool worked = Record::has(day, "check_in");
    const auto row = [&](const QString &name, const QString &value, bool bold = false) {
        column->addWidget(new KvRow(name, value, bold, content));
    };
    if (worked) {
        row(QStringLiteral("Check-in"), Fmt::time(Json::s(day, "check_in")));
        row(QStringLiteral("Check-out"), Record::has(day, "check_out") ? Fmt::time(Json::s(day, "check_out"))
                                                                       : QStringLiteral("Still working"));
        row(QStringLiteral("Worked"), Fmt::duration(Record::number(day, "worked_minutes")), true);
        if (const JsonValue *extra = Json::mapOrNull(day, "extra_time")) {
            QString value = Fmt::duration(Record::number(*extra, "minutes"));
            if (Json::i(*extra, "total_content") >= 1)
                value += QStringLiteral(" \u00B7 ") + pieces(Json::i(*extra, "total_content"));
            row(QStringLiteral("Extra time / WFH"), value);
        }
        if (const auto where = Json::sOrNull(day, "work_location"))
            row(QStringLiteral("Checked in"), placeText(Json::obj(day, "check_in_place"), where).value_or(QString()));
        const QString source = Json::s(day, "checkout_source");
        // The place of leaving is shown for a check-out made by the employee; for "auto" or
        // "admin" a "Closed by" row tells who ended the day instead.
        if (Record::has(day, "check_out") && source == QLatin1String("employee")) {
            if (const auto where = Json::sOrNull(day, "check_out_location"))
                row(QStringLiteral("Checked out"), placeText(Json::obj(day, "check_out_place"), where).value_or(QString()));
        }
        if (Record::number(day, "break_minutes") > 0)
            row(QStringLiteral("Breaks"), Fmt::duration(Record::number(day, "break_minutes")));
        if (Record::number(day, "overtime_minutes") > 0)
            row(QStringLiteral("Extra time"), Fmt::duration(Record::number(day, "overtime_minutes")));
        if (Record::number(day, "extra_minutes") > 0)
            row(QStringLiteral("Approved from outside"), Fmt::duration(Record::number(day, "extra_minutes")));
        if (Record::isTrue(day, "is_late"))
            row(QStringLiteral("Late by"), Fmt::duration(Record::number(day, "late_minutes")));
        if (source == QLatin1String("auto"))
            row(QStringLiteral("Closed by"), QStringLiteral("Automatic check-out"));
        else if (source == QLatin1String("admin"))
            row(QStringLiteral("Closed by"), QStringLiteral("Admin"));

        if (!reportDay) {
            const JsonValue &counts = Json::obj(day, "counts");
            column->addWidget(CardParts::divider(content));
            // labels() is read at the index of keys(), so the two lists must run in the same order
            // and labels() must not be shorter.
            const QStringList &keys = ContentTypes::keys();
            for (qsizetype i = 0; i < keys.size(); ++i)
                row(ContentTypes::labels().at(i), QString::number(Json::i(counts, keys.at(i).toStdString())));
            if (Record::number(counts, "promotions") > 0)
                column->addWidget(new TextLabel(QStringLiteral("Promotions: ") + ContentTypes::promoText(counts), Text::caption(), content));
            column->addWidget(CardParts::divider(content));
            // The record's own figure, not a sum of the rows above.
            row(QStringLiteral("Sub total"), QString::number(Json::i(day, "total_content")), true);
        }
    } else if (Record::number(day, "extra_minutes") > 0) {
        row(QStringLiteral("Extra time from outside"), Fmt::duration(Record::number(day, "extra_minutes")), true);
    }

    if (const auto reason = Json::sOrNull(day, "reason"))
        column->addWidget(textBlock(QStringLiteral("Reason"), *reason, content));
    const QString summary = Json::s(day, "summary");
    if (!summary.trimmed().isEmpty())
        column->addWidget(textBlock(reportDay ? QStringLiteral("Report") : QStringLiteral("Work summary"), summary, content));
    // Needs a worked day, so a holiday or an absence gets no remark about a missing report. One
    // photo is enough to drop the line even with no summary.
    if (reportDay && worked && summary.trimmed().isEmpty() && photos.isEmpty())
        column->addWidget(new TextLabel(QStringLiteral("No report was written this day."),
                                      Text::style(ThemeX::t().bodySmall).warn().named(QStringLiteral("qv_day_no_report")),
                                      content));
    if (!photos.isEmpty()) {
        column->addWidget(new TextLabel(QStringLiteral("Report photos"), Text::caption(), content));
        auto *tiles = new QWidget(content);
        auto *flow = new FlowLayout(tiles, FlowLayout::left, 8, 8);
        for (qsizetype i = 0; i < photos.size(); ++i) {
            const int index = int(i);
            // The thumbnails' callbacks hold the sheet weakly, so a call after it is destroyed
            // does nothing. Each passes the full photo list with its own index, which tells the
            // viewer which photo was tapped.
            QPointer<QWidget> sheet(content);
            auto open = [sheet, photos, index] {
                if (sheet)
                    startDetached(showPhotos(sheet, photos, index), QStringLiteral("Photos: "));
            };
            flow->addWidget(thumbnail(photos.at(i), index, open, tiles));
        }
        column->addWidget(tiles);
    }
    if (const auto notes = Json::sOrNull(day, "notes"))
        column->addWidget(textBlock(QStringLiteral("Notes"), *notes, content));
    if (footer) {
        column->addSpacing(6);
        if (QWidget *block = footer())
            column->addWidget(block);
    }
    if (onEdit) {
        column->addSpacing(6);
        auto *edit = new QPushButton(Icons::icon(Icons::edit, ThemeX::c().text, 18), QStringLiteral("Edit this day"), content);
        edit->setObjectName(QStringLiteral("qv_day_edit"));
        edit->setCursor(Qt::PointingHandCursor);
        // The handler copies onEdit to a local before closing the overlay. Closing may destroy the
        // button, and with it this lambda and its captures; the local lives on the stack until
        // run() returns.
        QObject::connect(edit, &QPushButton::clicked, edit, [edit, onEdit] {
            // Closed first: the action may open a form of its own.
            const std::function<void()> run = onEdit;
            if (Overlay *overlay = Overlay::of(edit))
                overlay->close();
            run();
        });
        column->addWidget(edit, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    auto *sheet = new SheetScroll(content);
    sheet->setObjectName(QStringLiteral("qv_day_sheet"));
    return sheet;
}

} // namespace

// The day's own work_mode wins, so a day that carries one keeps its form after the user's mode
// changes. The session's user is asked when the day has none, and with neither the empty optional
// compares unequal to "report", which makes it a piece-count day.
bool isReportDay(const AppContext &ctx, const JsonValue &day)
{
    std::optional<QString> mode = Json::sOrNull(day, "work_mode");
    if (!mode) {
        // The user's record as it is now; the card does not follow later changes of it.
        const std::optional<JsonValue> &user = ctx.session->user();
        if (user)
            mode = Json::sOrNull(*user, "work_mode");
    }
    return mode == QLatin1String("report");
}

// Files without a url are skipped, so positions in the result are photo numbers, not positions in
// the day's files: of three files with the second lacking a url, the third becomes index 1.
QStringList dayPhotoUrls(const JsonValue &day)
{
    QStringList urls;
    for (const JsonValue &file : Json::list(day, "files")) {
        const QString url = Json::s(file, "url");
        if (!url.isEmpty())
            urls.append(url);
    }
    return urls;
}

// `day`, `footer` and `onEdit` are taken by value because the coroutine can outlive the call that
// started it. The report mode, photo list and dialog form are settled before the sheet opens and
// copied into the builder, so the sheet does not follow later changes of the session or the window
// size. The task ends when the sheet's own task does; a null context ends it at once.
QCoro::Task<> showDayDetails(QWidget *context, AppContext &ctx, JsonValue day, std::function<QWidget *()> footer,
                             std::function<void()> onEdit)
{
    if (!context)
        co_return;
    const bool reportDay = isReportDay(ctx, day);
    const QStringList photos = dayPhotoUrls(day);
    const bool dialog = ResponsiveContext::isLargeScreen(context);
    const ContentBuilder build = [day, reportDay, photos, dialog, footer, onEdit]() -> QWidget * {
        return buildSheet(day, reportDay, photos, dialog, footer, onEdit);
    };
    SheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.useSafeArea = true;
    auto sheet = showSheet(context, build, options);
    co_await std::move(sheet);
}

// Reads the day into a DayFace and builds the row's parts from it: texts, pills and, for a worked
// day, a figure. The face is a local and is dropped afterwards; m_day is kept for the tap, which
// needs the full record.
DayCard::DayCard(AppContext &ctx, JsonValue day, std::optional<QString> title, std::function<void()> onEdit,
                 QWidget *parent)
    : AppCard(nullptr, parent), m_ctx(ctx), m_day(std::move(day)), m_onEdit(std::move(onEdit))
{
    setObjectName(QStringLiteral("qv_day_card"));
    setPadding(kCardPadding);
    auto *body = new QWidget(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    body->setSizePolicy(policy);
    const DayFace face(m_ctx, m_day, title);

    auto *textsBox = new QWidget(body);
    QSizePolicy textsPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    textsPolicy.setHeightForWidth(true);
    textsBox->setSizePolicy(textsPolicy);
    auto *texts = new QVBoxLayout(textsBox);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(DayFace::kLineGap);
    // The parts that read on one line only; the row makes room for them.
    QList<QWidget *> lines;
    lines << new TextLabel(face.title, DayFace::titleLook().named(QStringLiteral("qv_day_title")), textsBox);
    texts->addWidget(lines.last());
    if (face.date) {
        lines << new TextLabel(*face.date, DayFace::lineLook().named(QStringLiteral("qv_day_date")), textsBox);
        texts->addWidget(lines.last());
    }
    if (face.times) {
        lines << new TextLabel(*face.times, DayFace::lineLook().named(QStringLiteral("qv_day_times")), textsBox);
        texts->addWidget(lines.last());
    } else if (face.reason) {
        // Left out of `lines` because it may wrap. Counting a long reason would push the pills
        // below the texts on cards where they fit beside it.
        texts->addWidget(new TextLabel(*face.reason, DayFace::reasonLook().named(QStringLiteral("qv_day_reason")), textsBox));
    }
    if (face.extra)
        texts->addWidget(new TextLabel(*face.extra, DayFace::extraLook().named(QStringLiteral("qv_day_extra")), textsBox));

    auto *pills = new QWidget(body);
    pills->setObjectName(QStringLiteral("qv_day_pills"));
    auto *pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(DayFace::kPillGap);
    if (face.place) {
        auto *pill = new Pill(*face.place, pills);
        pill->setObjectName(QStringLiteral("qv_day_place"));
        pillRow->addWidget(pill, 0, Qt::AlignVCenter);
    }
    auto *status = new Pill(face.status, pills);
    status->setObjectName(QStringLiteral("qv_day_status"));
    pillRow->addWidget(status, 0, Qt::AlignVCenter);

    QWidget *figure = nullptr;
    if (face.figure != DayFace::Figure::none) {
        figure = new QWidget(body);
        figure->setObjectName(QStringLiteral("qv_day_figure"));
        auto *right = new QVBoxLayout(figure);
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(0);
        if (face.figure == DayFace::Figure::report) {
            QLabel *icon = Icons::label(face.reportSent ? Icons::description : Icons::warning, DayFace::kReportIcon, figure);
            icon->setObjectName(QStringLiteral("qv_day_report_icon"));
            Text::setRole(icon, face.reportSent ? Text::Role::normal : Text::Role::warn);
            right->addWidget(icon, 0, Qt::AlignRight);
            right->addWidget(new TextLabel(face.figureText, DayFace::reportLook().named(QStringLiteral("qv_day_report")), figure),
                             0, Qt::AlignRight);
        } else {
            right->addWidget(new TextLabel(face.figureText, DayFace::piecesLook().named(QStringLiteral("qv_day_pieces")), figure),
                             0, Qt::AlignRight);
            right->addWidget(new TextLabel(face.figureUnit, DayFace::unitLook(), figure), 0, Qt::AlignRight);
        }
    }
    // Given a parent widget, a QLayout installs itself there and is owned by it, so the pointer is
    // not kept. It comes last since it takes the finished parts.
    new DayRowLayout(body, textsBox, lines, pills, figure);
    setChild(body);

    setOnTap([this] {
        // The empty braces mean no footer. m_onEdit goes along even when empty; buildSheet() then
        // leaves out the name and the edit button.
        startDetached(showDayDetails(this, m_ctx, m_day, {}, m_onEdit), QStringLiteral("Day details: "));
    });
}

namespace {

struct FaceLine {
    QString text;
    Text::Look look;
    bool oneLine; // counts for the row's one-row width
};

// The texts of the card's column, top down, as the card lays them out.
QList<FaceLine> faceLines(const DayFace &face)
{
    // Mirrors the order, looks and conditions in DayCard's constructor. A line added to one needs
    // adding to the other, or DayCardPaint::height() no longer matches the widget card.
    QList<FaceLine> lines;
    lines.append({face.title, DayFace::titleLook(), true});
    if (face.date)
        lines.append({*face.date, DayFace::lineLook(), true});
    if (face.times)
        lines.append({*face.times, DayFace::lineLook(), true});
    else if (face.reason)
        lines.append({*face.reason, DayFace::reasonLook(), false});
    if (face.extra)
        lines.append({*face.extra, DayFace::extraLook(), false});
    return lines;
}

QList<PillSpec> facePills(const DayFace &face)
{
    // Place first, status last, as in the widget row. The status is appended unconditionally, so
    // the list holds one or two pills and the gap count size() - 1 is never negative.
    QList<PillSpec> pills;
    if (face.place)
        pills.append(*face.place);
    pills.append(face.status);
    return pills;
}

// The icon is a glyph of the icon font, so it can be measured and drawn as text like the line
// beneath it; the warning role marks a report not sent.
Text::Look reportIconLook(const DayFace &face)
{
    Text::Look look;
    look.font = Icons::font(DayFace::kReportIcon);
    look.role = face.reportSent ? Text::Role::normal : Text::Role::warn;
    look.wraps = false;
    look.align = Qt::AlignCenter;
    return look;
}

// The figure's two lines, top down, each right-aligned at its own size.
struct FigureText {
    QString text;
    Text::Look look;
    std::optional<QSize> fixed; // the icon's label has a fixed square

    QSize size() const { return fixed.value_or(PaintedText::size(text, look)); }
};

QList<FigureText> figureLines(const DayFace &face)
{
    if (face.figure == DayFace::Figure::report)
        return {{Icons::glyph(face.reportSent ? Icons::description : Icons::warning), reportIconLook(face),
                 QSize(DayFace::kReportIcon, DayFace::kReportIcon)},
                {face.figureText, DayFace::reportLook(), std::nullopt}};
    if (face.figure == DayFace::Figure::pieces)
        return {{face.figureText, DayFace::piecesLook(), std::nullopt}, {face.figureUnit, DayFace::unitLook(), std::nullopt}};
    return {};
}

// The card's body placed in `body`.
struct PaintedFace {
    // Must stay declared ahead of `lines` and `pills`: members are initialised in declaration
    // order, and both are built from the face.
    DayFace face;
    QList<FaceLine> lines;
    QList<PillSpec> pills;
    // Set to zero explicitly, since a default QSize is -1 by -1 and would spoil the sums.
    QSize pillsSize{0, 0};
    std::optional<QSize> figureSize;
    DayRowPlace at;

    PaintedFace(const AppContext &ctx, const JsonValue &day, const std::optional<QString> &title, const QRect &body)
        : face(ctx, day, title), lines(faceLines(face)), pills(facePills(face))
    {
        // Widths add up and the tallest pill sets the height, as in the widget card's QHBoxLayout:
        // pills 60 and 50 wide with one 6 pixel gap make 116.
        for (const PillSpec &p : pills) {
            const QSize size = pillSize(p);
            pillsSize = QSize(pillsSize.width() + size.width(), std::max(pillsSize.height(), size.height()));
        }
        pillsSize.rwidth() += DayFace::kPillGap * int(pills.size() - 1);
        const QList<FigureText> figure = figureLines(face);
        if (!figure.isEmpty()) {
            QSize size(0, 0);
            // The lines are stacked, so here the widest counts and the heights add up: a 22 by 22
            // icon over a text of 50 by 14 gives 50 by 36.
            for (const FigureText &l : figure) {
                const QSize line = l.size();
                size = QSize(std::max(size.width(), line.width()), size.height() + line.height());
            }
            figureSize = size;
        }
        int widest = 0;
        for (const FaceLine &l : lines)
            if (l.oneLine)
                widest = std::max(widest, PaintedText::size(l.text, l.look).width());
        at = placeDayRow(body, widest, pillsSize, figureSize, [this](int width) { return textsHeight(width); });
    }

    // Three lines of 16, 14 and 14 with two gaps of 2 make 48. The title is always a line, so the
    // gap count starts at 0.
    int textsHeight(int width) const
    {
        int height = 0;
        for (const FaceLine &l : lines)
            height += PaintedText::height(l.text, l.look, width);
        return height + DayFace::kLineGap * int(lines.size() - 1);
    }

    void paint(QPainter &p) const
    {
        int y = at.texts.top();
        for (const FaceLine &l : lines) {
            const int height = PaintedText::height(l.text, l.look, at.texts.width());
            PaintedText::draw(p, QRect(at.texts.left(), y, at.texts.width(), height), l.text, l.look);
            y += height + DayFace::kLineGap;
        }
        int x = at.pills.left();
        for (const PillSpec &spec : pills) {
            const QSize size = pillSize(spec);
            paintPill(p, QRectF(QRect(QPoint(x, at.pills.top() + (at.pills.height() - size.height()) / 2), size)), spec);
            x += size.width() + DayFace::kPillGap;
        }
        y = at.figure.top();
        for (const FigureText &l : figureLines(face)) {
            const QSize size = l.size();
            PaintedText::draw(p, QRect(QPoint(at.figure.right() + 1 - size.width(), y), size), l.text, l.look);
            y += size.height();
        }
    }
};

QRect bodyOf(const QRect &card) { return card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding); }

} // namespace

// Measures by building the full face in a card of no height, which works because placeDayRow()
// ignores the height. A width of 300 leaves a body of 272; a row 48 high then gives 48 + 28 = 76.
// Call it with the same day, title and width as paint(), or the drawn row and the reserved height
// part ways.
int DayCardPaint::height(const AppContext &ctx, const JsonValue &day, const std::optional<QString> &title, int width)
{
    const PaintedFace face(ctx, day, title, bodyOf(QRect(0, 0, width, 0)));
    return face.at.height + 2 * kCardPadding;
}

void DayCardPaint::paint(QPainter &p, const QRect &rect, const AppContext &ctx, const JsonValue &day,
                         const std::optional<QString> &title, RowState state)
{
    const AppColors &c = ThemeX::c();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inwards puts the centre of the 1 pixel border on pixel middles, so its straight
    // edges cover whole pixels instead of being smeared over two.
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), AppCard::kRadius, AppCard::kRadius);
    p.fillPath(shape, c.surface);
    // Painted over the surface and before the border and texts, so the row's state tints the card
    // without covering either.
    paintRowInk(p, shape, c.text, state);
    p.setPen(QPen(c.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
    PaintedFace(ctx, day, title, bodyOf(rect)).paint(p);
}
