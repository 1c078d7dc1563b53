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
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

bool reportSent(const JsonValue &day)
{
    return !Json::s(day, "summary").trimmed().isEmpty() || !Json::list(day, "files").isEmpty();
}

QString pieces(qint64 n) { return Fmt::countText(n, u"piece", u"pieces"); }

// The card's one row: the texts, the pills and the figure at the end. Pills and figure always
// keep their full width, and the texts' one-line parts (the title, the date, the times) are
// never wrapped: when the row cannot hold all of them side by side, as in a narrow grid cell,
// the pills move under the texts instead of being cut.
class DayRowLayout : public QLayout {
public:
    static constexpr int kPillsGap = 8;
    static constexpr int kFigureGap = 10;
    static constexpr int kUnderGap = 6;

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

    // Whether everything fits on one row at `width`.
    bool fitsOneRow(int width) const { return width >= oneRowWidth(); }

    void addItem(QLayoutItem *) override {}
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= m_items.size())
            return nullptr;
        QLayoutItem *item = m_items.at(index);
        m_items[index] = nullptr;
        return item;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return {oneRowWidth(), heightForWidth(oneRowWidth())}; }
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

    int figureRoom() const { return figure() ? kFigureGap + hint(figure()).width() : 0; }
    int linesWidth() const
    {
        int widest = 0;
        for (const QWidget *line : m_lines)
            widest = std::max(widest, line->sizeHint().width());
        return widest;
    }
    int oneRowWidth() const { return linesWidth() + kPillsGap + hint(pills()).width() + figureRoom(); }

    int place(const QRect &rect, bool apply) const
    {
        const int width = rect.width();
        const QSize pillsSize = hint(pills());
        const QSize figureSize = hint(figure());
        const bool oneRow = fitsOneRow(width);
        const int textsWidth = std::max(0, width - figureRoom() - (oneRow ? kPillsGap + pillsSize.width() : 0));
        const int textsHeight = texts()->hasHeightForWidth() ? texts()->heightForWidth(textsWidth) : hint(texts()).height();
        const int column = oneRow ? textsHeight : textsHeight + kUnderGap + pillsSize.height();
        const int height = std::max({column, oneRow ? pillsSize.height() : 0, figureSize.height()});
        if (apply) {
            const int x = rect.x();
            const int y = rect.y();
            const int textsTop = y + (height - column) / 2;
            texts()->setGeometry(QRect(x, textsTop, textsWidth, textsHeight));
            if (oneRow)
                pills()->setGeometry(QRect(QPoint(x + textsWidth + kPillsGap, y + (height - pillsSize.height()) / 2), pillsSize));
            else
                pills()->setGeometry(QRect(QPoint(x, textsTop + textsHeight + kUnderGap), pillsSize));
            if (figure())
                figure()->setGeometry(QRect(QPoint(x + width - figureSize.width(), y + (height - figureSize.height()) / 2),
                                            figureSize));
        }
        return height;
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
    return photoThumb(url, 76, QStringLiteral("qv_day_photo"), QStringLiteral("Open photo ") + QString::number(index + 1),
                      std::move(onOpen), parent);
}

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

DayCard::DayCard(AppContext &ctx, JsonValue day, std::optional<QString> title, std::function<void()> onEdit,
                 QWidget *parent)
    : AppCard(nullptr, parent), m_ctx(ctx), m_day(std::move(day)), m_onEdit(std::move(onEdit))
{
    setObjectName(QStringLiteral("qv_day_card"));
    setPadding(14);
    auto *body = new QWidget(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    body->setSizePolicy(policy);

    const JsonValue &d = m_day;
    const bool worked = Record::has(d, "check_in");
    const bool reportDay = isReportDay(m_ctx, d);

    auto *textsBox = new QWidget(body);
    QSizePolicy textsPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    textsPolicy.setHeightForWidth(true);
    textsBox->setSizePolicy(textsPolicy);
    auto *texts = new QVBoxLayout(textsBox);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    // The parts that read on one line only; the row makes room for them.
    QList<QWidget *> lines;
    const QString date = Fmt::dayMedium(Json::s(d, "work_date"));
    lines << new TextLabel(title.value_or(date), Text::style(ThemeX::t().titleSmall).weight(700).noWrap().named(QStringLiteral("qv_day_title")),
                         textsBox);
    texts->addWidget(lines.last());
    if (title) {
        lines << new TextLabel(date, Text::caption().noWrap().named(QStringLiteral("qv_day_date")), textsBox);
        texts->addWidget(lines.last());
    }
    if (worked) {
        const QString out = Record::has(d, "check_out") ? Fmt::time(Json::s(d, "check_out")) : QStringLiteral("now");
        lines << new TextLabel(Fmt::time(Json::s(d, "check_in")) + QStringLiteral(" to ") + out + QStringLiteral(" \u00B7 ")
                                 + Fmt::duration(Record::number(d, "worked_minutes")),
                             Text::caption().noWrap().named(QStringLiteral("qv_day_times")), textsBox);
        texts->addWidget(lines.last());
    } else if (const auto reason = Json::sOrNull(d, "reason")) {
        texts->addWidget(new TextLabel(*reason, Text::caption().named(QStringLiteral("qv_day_reason")), textsBox));
    }
    if (const JsonValue *extra = Json::mapOrNull(d, "extra_time")) {
        QString line = QStringLiteral("+ ") + Fmt::duration(Record::number(*extra, "minutes")) + QStringLiteral(" extra time");
        if (Json::i(*extra, "total_content") >= 1)
            line += QStringLiteral(" \u00B7 ") + pieces(Json::i(*extra, "total_content"));
        texts->addWidget(
            new TextLabel(line, Text::style(ThemeX::t().bodySmall).info().named(QStringLiteral("qv_day_extra")), textsBox));
    }

    auto *pills = new QWidget(body);
    pills->setObjectName(QStringLiteral("qv_day_pills"));
    auto *pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(6);
    if (worked) {
        if (const auto place = placePill(d)) {
            auto *pill = new Pill(*place, pills);
            pill->setObjectName(QStringLiteral("qv_day_place"));
            pillRow->addWidget(pill, 0, Qt::AlignVCenter);
        }
    }
    auto *status = new Pill(Pill::status(Json::s(d, "status")), pills);
    status->setObjectName(QStringLiteral("qv_day_status"));
    pillRow->addWidget(status, 0, Qt::AlignVCenter);

    QWidget *figure = nullptr;
    if (worked) {
        figure = new QWidget(body);
        figure->setObjectName(QStringLiteral("qv_day_figure"));
        auto *right = new QVBoxLayout(figure);
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(0);
        if (reportDay) {
            const bool sent = reportSent(d);
            QLabel *icon = Icons::label(sent ? Icons::description : Icons::warning, 22, figure);
            icon->setObjectName(QStringLiteral("qv_day_report_icon"));
            Text::setRole(icon, sent ? Text::Role::normal : Text::Role::warn);
            right->addWidget(icon, 0, Qt::AlignRight);
            const qsizetype photos = Json::list(d, "files").size();
            const QString word = !sent        ? QStringLiteral("No report")
                                 : photos == 0 ? QStringLiteral("Report")
                                               : QString::number(photos) + (photos == 1 ? QStringLiteral(" photo")
                                                                                        : QStringLiteral(" photos"));
            right->addWidget(new TextLabel(word, Text::style(ThemeX::t().bodySmall).secondary().noWrap().named(
                                                   QStringLiteral("qv_day_report"))
                                                   .aligned(Qt::AlignRight),
                                         figure),
                             0, Qt::AlignRight);
        } else {
            right->addWidget(new TextLabel(QString::number(Json::i(d, "total_content")),
                                         Text::style(ThemeX::t().titleLarge).weight(700).noWrap().named(
                                             QStringLiteral("qv_day_pieces")),
                                         figure),
                             0, Qt::AlignRight);
            right->addWidget(new TextLabel(Fmt::countNoun(double(Json::i(d, "total_content")), u"piece", u"pieces"),
                                         Text::caption().noWrap(), figure),
                             0, Qt::AlignRight);
        }
    }
    new DayRowLayout(body, textsBox, lines, pills, figure);
    setChild(body);

    setOnTap([this] {
        startDetached(showDayDetails(this, m_ctx, m_day, {}, m_onEdit), QStringLiteral("Day details: "));
    });
}
