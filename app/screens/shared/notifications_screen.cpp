/*
 * Shows the user's notifications as a painted, paged list and opens the one tapped. PagedList asks
 * loadPage for its pages, NotificationPainter measures and draws the rows from one shared layout,
 * and openRow marks a row read, posts that through markRead, then pushes the linked screen or
 * falls back to showDetails. The inbox count is written in three places: a loaded page, the answer
 * to a single mark, and readAll. Coroutines that need the screen or the inbox after a reply hold a
 * guarded pointer and test it, because the screen can close while the request runs.
 */
#include "screens/shared/notifications_screen.h"

#include "core/services/services.h"
#include "core/app_context.h"
#include "core/format.h"
#include "core/json.h"
#include "core/session.h"
#include "core/tasks.h"
#include "screens/shared/notification_links.h"
#include "core/record.h"
#include "widgets/action.h"
#include "widgets/text.h"
#include "widgets/icon_disc.h"
#include "widgets/icons.h"
#include "widgets/ink.h"
#include "widgets/layout.h"
#include "widgets/navigator.h"
#include "widgets/net_image.h"
#include "widgets/overlay.h"
#include "widgets/paged_list.h"
#include "widgets/painted_rows.h"
#include "widgets/responsive.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kDisc = 38;
// The x where placeNotification starts the text: kPadX + kDisc + kDiscGap, 16 + 38 + 12 = 66. It
// is written out as a number, so a change to one of the three has to be carried over here.
constexpr int kDividerIndent = 66;

// The id as the service sent it (a number or a text), for paths and `before`.
QString imageOf(const JsonValue &n) { return Json::sOrNull(n, "image_url").value_or(QString()); }

constexpr int kImageSide = 56;
constexpr int kImageGap = 10;
constexpr int kDiscGap = 12;

// Measuring and painting both take the look from here. The weight affects where a title wraps, so
// a look changed on one side alone would no longer fit the height reserved for it.
Text::Look noteTitleLook(bool unread) { return Text::style(ThemeX::t().titleSmall).weight(unread ? 600 : 500); }
Text::Look noteAgoLook() { return Text::style(ThemeX::t().bodySmall).muted(); }
const TextStyle &noteBodyStyle() { return ThemeX::t().bodyMedium; }
constexpr int kBodyLines = 3;

// Where the parts of one notification lie in its row, from the row's top left: the icon on
// its disc, then the title, at most three lines of the body and how long ago, beside them the
// picture when there is one.
struct NotePlace {
    // `image` stays a null rectangle when the notification has no picture, and paint goes by that.
    QRect disc, title, body, ago, image;
    QStringList bodyLines;
    int height = 0;
};

// Serves both height and paint, so the row's size and its contents cannot drift apart. In a row
// 400 wide the text starts at 66 and is 318 wide; with a picture it gives up another 10 + 56 and
// is 252 wide.
NotePlace placeNotification(const JsonValue &n, int width)
{
    NotePlace at;
    const bool unread = !NotificationsScreen::isRead(n);
    const bool image = !imageOf(n).isEmpty();
    const int x = kPadX + kDisc + kDiscGap;
    // A row narrower than its fixed parts would give a negative width, so the column stops at 0.
    const int column = std::max(0, width - x - kPadX - (image ? kImageGap + kImageSide : 0));
    at.disc = QRect(kPadX, kPadY, kDisc, kDisc);
    const int titleHeight = PaintedText::height(Json::s(n, "title"), noteTitleLook(unread), column);
    at.title = QRect(x, kPadY, column, titleHeight);
    at.bodyLines = TextLabel::clampedLines(Json::s(n, "body"), noteBodyStyle().font, column, kBodyLines);
    // QRect::bottom() is the last pixel inside the rectangle, hence the + 1 before the gap of 2. A
    // title 20 high starting at 12 has its bottom at 31, so the body starts at 34.
    at.body = QRect(x, at.title.bottom() + 1 + 2, column, TextLabel::linesHeight(at.bodyLines, noteBodyStyle().font));
    const int agoHeight = PaintedText::height(Fmt::ago(Json::s(n, "created_at")), noteAgoLook(), column);
    at.ago = QRect(x, at.body.top() + at.body.height() + 4, column, agoHeight);
    if (image)
        at.image = QRect(x + column + kImageGap, kPadY, kImageSide, kImageSide);
    // The tallest of disc, text and picture decides. `ago` is in row coordinates, so the top
    // padding is taken off first. With text 50 high and a picture, the picture's 56 wins and the
    // row is 12 + 56 + 12 = 80 high.
    const int content = std::max({kDisc, at.ago.bottom() + 1 - kPadY, image ? kImageSide : 0});
    at.height = kPadY + content + kPadY;
    return at;
}

// Paints each notification of the list. An unread row lies on `surface`; every row after the
// first has the divider above it, indented past the icon. Pictures come from NetImages kept
// hidden under `owner`, one per address, which load and cache them as a shown one would; a
// row draws a grab of one (rendering it straight into the list's painter misplaces it).
class NotificationPainter : public RowPainter {
public:
    NotificationPainter(QWidget *owner, std::function<void()> onLoaded) : m_owner(owner), m_onLoaded(std::move(onLoaded))
    {
    }

    int height(const JsonValue &n, int, int width) const override { return placeNotification(n, width).height; }

    void paint(QPainter &p, const QRect &rect, const JsonValue &n, int index, RowState state) const override
    {
        const AppColors &c = ThemeX::c();
        const bool unread = !NotificationsScreen::isRead(n);
        if (unread)
            p.fillRect(rect, c.surface);
        // The line lies inside the row's own top padding, which is why height() can ignore the
        // index.
        if (index > 0)
            p.fillRect(QRect(rect.left() + kDividerIndent, rect.top(), rect.width() - kDividerIndent, 1), c.border);
        QPainterPath shape;
        shape.addRect(QRectF(rect));
        // Drawn over the unread fill and the divider but before the icon and the text, so the ink
        // never covers them.
        paintRowInk(p, shape, c.text, state);

        // Laid out again with the width being painted; the rectangles start at the row's own
        // corner and are moved by `o` to where the list draws the row.
        const NotePlace at = placeNotification(n, rect.width());
        const QPoint o = rect.topLeft();
        IconDisc::paint(p, QRectF(at.disc.translated(o)), notificationIcon(Json::s(n, "type")), 21, unread);
        PaintedText::draw(p, at.title.translated(o), Json::s(n, "title"), noteTitleLook(unread));
        TextLabel::paintLines(p, at.body.translated(o), at.bodyLines, noteBodyStyle().font, c.textSecondary);
        PaintedText::draw(p, at.ago.translated(o), Fmt::ago(Json::s(n, "created_at")), noteAgoLook());
        if (!at.image.isNull())
            p.drawPixmap(at.image.translated(o), picture(imageOf(n))->grab());
    }

private:
    NetImage *picture(const QString &url) const
    {
        // operator[] adds a null entry for an address not seen before, and the reference lets the
        // new NetImage fill that entry. A picture is therefore first made when a row that shows it
        // is painted, not when its page arrives.
        NetImage *&image = m_pictures[url];
        if (!image) {
            image = new NetImage(url, kImageSide, kImageSide, NetImage::Fit::cover, 10, m_owner);
            image->setObjectName(QStringLiteral("qv_notification_image"));
            image->hide();
            // The callback is copied and m_owner is the context, so the connection does not depend
            // on the painter and ends when the owner is destroyed.
            QObject::connect(image, &NetImage::stateChanged, m_owner, [onLoaded = m_onLoaded] { onLoaded(); });
        }
        return image;
    }

    QWidget *m_owner;
    std::function<void()> m_onLoaded;
    // Mutable because paint is const yet fills it. The images are children of m_owner, which
    // deletes them; entries stay for the painter's life, so the map grows by one for each
    // different address painted.
    mutable QHash<QString, NetImage *> m_pictures;
};

// The sheet's column, scrolling once it is taller than the sheet may grow.
class DetailSheet : public QScrollArea {
public:
    explicit DetailSheet(QWidget *content)
    {
        setObjectName(QStringLiteral("qv_notification_sheet"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(content);
        clearScrollBackground(this);
        // hasHeightForWidth alone is not enough: a layout asks the widget's size policy whether
        // its height follows from its width.
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Needs content that has a layout, as buildDetails makes it. In a window 800 high the
        // limit is 680: content 500 high gets its 500, content 900 high gets 680 and scrolls.
        const int full = widget()->layout()->totalHeightForWidth(width);
        const QWidget *top = window();
        return top ? std::min(full, int(top->height() * 0.85)) : full;
    }
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
};

// Labels and picture are children of `content`, and the scroll area takes `content` over, so
// whoever receives the sheet has a single widget to own.
QWidget *buildDetails(const JsonValue &n, bool dialog)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(0);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    // The dialog's close button sits in its top right corner.
    heading->setContentsMargins(0, 0, dialog ? 36 : 0, 0);
    QLabel *icon = Icons::label(notificationIcon(Json::s(n, "type")), 22, content);
    Text::setRole(icon, Text::Role::secondary);
    heading->addWidget(icon);
    heading->addWidget(new TextLabel(Fmt::ago(Json::s(n, "created_at")),
                                   Text::style(ThemeX::t().bodySmall).muted().named(QStringLiteral("qv_sheet_ago")),
                                   content),
                       1);
    column->addLayout(heading);
    column->addSpacing(10);
    column->addWidget(new TextLabel(Json::s(n, "title"),
                                  Text::style(ThemeX::t().titleLarge).named(QStringLiteral("qv_sheet_title")), content));
    column->addSpacing(8);
    column->addWidget(new TextLabel(Json::s(n, "body"),
                                  Text::style(ThemeX::t().bodyLarge).secondary().selectable().named(QStringLiteral("qv_sheet_body")),
                                  content));
    const QString image = imageOf(n);
    if (!image.isEmpty()) {
        column->addSpacing(16);
        // No fixed sides and Fit::contain, unlike the row's 56 by 56 with Fit::cover: the sheet is
        // where the picture can be seen uncropped.
        auto *picture = new NetImage(image, std::nullopt, std::nullopt, NetImage::Fit::contain, 12, content);
        picture->setObjectName(QStringLiteral("qv_sheet_image"));
        column->addWidget(picture);
    }
    return new DetailSheet(content);
}

QCoro::Task<> pushOn(QPointer<Navigator> nav, QWidget *page)
{
    // The page arrives without an owner. With no navigator left to take it, nothing else would
    // delete it.
    if (!nav) {
        delete page;
        co_return;
    }
    auto shown = nav->push(page);
    co_await std::move(shown);
}

// Takes the service by value so that the copy lives in the coroutine for as long as the request
// does. The reply itself is dropped; `true` only gives readAll a value by which to tell that the
// job finished.
QCoro::Task<JsonValue> postReadAll(NotificationsService service)
{
    auto post = service.markAllRead();
    co_await std::move(post);
    co_return JsonValue(true);
}

} // namespace

NotificationsScreen::NotificationsScreen(AppContext &ctx, QWidget *parent)
    : Page(QStringLiteral("Notifications"), parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("qv_notifications"));
    header()->addBackButton();
    m_markAll = header()->addAction(QStringLiteral("Mark all read"));
    m_markAll->setObjectName(QStringLiteral("qv_mark_all_read"));
    m_markAll->setProperty("kind", QStringLiteral("text"));
    m_markAll->hide();
    connect(m_markAll, &QPushButton::clicked, this, [this] { startDetached(readAll(), QStringLiteral("Mark all read: ")); });

    // The loader holds a guarded pointer instead of `this`. A page requested after the screen is
    // gone finds the pointer empty in loadPage and answers with an empty page.
    const auto screen = watch(this);
    m_list = new PagedList([screen](PageRequest request) { return loadPage(screen, std::move(request)); }, kPerPage);
    m_list->setObjectName(QStringLiteral("qv_notification_list"));
    m_list->setEmpty(Icons::notifications, QStringLiteral("You're all caught up"),
                     QStringLiteral("New alerts will appear here."));
    // Read out as the row shows it: what happened and how long ago.
    m_list->model()->setText([](const JsonValue &n) { return Json::s(n, "title") + QStringLiteral(", ") + Fmt::ago(Json::s(n, "created_at")); });
    QWidget *viewport = m_list->view()->viewport();
    // A repaint is enough when a picture loads: placeNotification reserves its space from the
    // address alone, so row heights do not change.
    m_list->setRowPainter(std::make_unique<NotificationPainter>(this, [viewport] { viewport->update(); }),
                          [this](int row) { openRow(row); });
    m_list->view()->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // New rows, a changed row and a reset can each change whether an unread row is left, so the
    // button is worked out again after all three.
    const auto follow = [this] { updateMarkAll(); };
    connect(m_list->model(), &QAbstractItemModel::rowsInserted, this, follow);
    connect(m_list->model(), &QAbstractItemModel::dataChanged, this, follow);
    connect(m_list->model(), &QAbstractItemModel::modelReset, this, follow);

    setBody(new ResponsiveCenter(m_list, 860, 8));
    // The rows stay until the first page answers, and stay when it fails.
    setRefresh([list = m_list] { return list->refresh(); });
}

QWidget *NotificationsScreen::make(AppContext &ctx) { return new NotificationsScreen(ctx); }

QWidget *NotificationsScreen::pageFor(AppContext &ctx, const JsonValue &data)
{
    if (QWidget *screen = notificationScreen(ctx, data, ctx.session->isAdmin()))
        return screen;
    return new NotificationsScreen(ctx);
}

bool NotificationsScreen::isRead(const JsonValue &notification) { return Record::isTrue(notification, "read"); }

QCoro::Task<ReplyPage> NotificationsScreen::loadPage(QPointer<NotificationsScreen> screen, PageRequest request)
{
    // The first page has no row before it and sends null; later ones send the id of the last row
    // along with the page number and the offset.
    const JsonValue before = request.last.is_null() ? JsonValue() : Record::id(request.last);
    if (!screen)
        co_return ReplyPage();
    auto get = screen->m_ctx.services->notifications.list(request.page, request.perPage, request.offset, before);
    NotificationsService::Page reply = co_await std::move(get);
    // A reply to an earlier generation still returns its page but must not touch the count.
    // Otherwise a page asked for before "Mark all read" could put the old number back after
    // readAll has set it to 0.
    if (alive(screen) && request.generation == screen->m_list->generation())
        screen->m_ctx.inbox->set(int(reply.unread));
    co_return std::move(reply.page);
}

void NotificationsScreen::openRow(int row)
{
    // A row number that no longer fits the model is ignored.
    if (row < 0 || row >= m_list->model()->rowCount())
        return;
    JsonValue n = m_list->model()->row(row);
    if (!isRead(n)) {
        const JsonValue id = Record::id(n);
        // `n` is a copy, so the change reaches the list only through setRow. It is made before the
        // service answers: the row changes at once, and a second tap finds it read and posts
        // nothing.
        n["read"] = true;
        m_list->model()->setRow(row, n);
        startDetached(markRead(watch(this), id), QStringLiteral("Mark read: "));
    }
    const JsonValue link = notificationLinkData(n);
    QWidget *screen = notificationScreen(m_ctx, link, m_ctx.session->isAdmin());
    if (screen) {
        startDetached(pushOn(Navigator::of(this), screen), QStringLiteral("Open notification: "));
        return;
    }
    startDetached(showDetails(this, n), QStringLiteral("Notification sheet: "));
}

QCoro::Task<> NotificationsScreen::markRead(QPointer<NotificationsScreen> screen, JsonValue id)
{
    if (!screen)
        co_return;
    const NotificationsService service = screen->m_ctx.services->notifications;
    // Guarded on its own, apart from the screen. Opening a notification may well be followed by
    // leaving the list, and the count from the reply is still wanted then.
    QPointer<Inbox> inbox = screen->m_ctx.inbox.get();
    try {
        // An id that names no notification sends nothing and fails like a refusal.
        auto post = service.markRead(std::move(id));
        const qint64 unread = co_await std::move(post);
        if (inbox)
            inbox->set(int(unread));
    } catch (const ApiException &) {
        // The row stays read; the count waits for the next load or poll.
    }
}

QCoro::Task<> NotificationsScreen::readAll()
{
    const auto self = watch(this);
    const Action::Job job = [service = m_ctx.services->notifications]() { return postReadAll(service); };
    auto run = Action::run(this, Action::Busy{this, "qv_notifications_read_all"}, job);
    const std::optional<JsonValue> done = co_await std::move(run);
    // No result means the job did not go through; rows and count are then left as they were.
    if (!alive(self) || !done)
        co_return;
    m_ctx.inbox->set(0);
    JsonRowsModel *model = m_list->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        // Rows already read are passed over, so the model reports changes only for rows that did
        // change.
        if (isRead(model->row(i)))
            continue;
        JsonValue n = model->row(i);
        n["read"] = true;
        model->setRow(i, n);
    }
    // A page still on its way was read before everything was marked.
    m_list->restartPaging();
}

// Takes the notification by value because openRow returns while the sheet is still open. Whether
// it is a dialog is settled once, before the sheet is built, and buildDetails uses it to keep the
// heading clear of the close button.
QCoro::Task<> NotificationsScreen::showDetails(QWidget *context, JsonValue notification)
{
    const bool dialog = ResponsiveContext::isLargeScreen(context);
    const ContentBuilder build = [notification, dialog]() { return buildDetails(notification, dialog); };
    SheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    auto sheet = showSheet(context, build, options);
    co_await std::move(sheet);
}

void NotificationsScreen::updateMarkAll()
{
    // Looks only at the rows loaded so far: an unread notification on a later page brings the
    // button up when that page arrives. An empty list hides it.
    bool unread = false;
    for (const JsonValue &n : m_list->model()->rows())
        unread = unread || !isRead(n);
    m_markAll->setVisible(unread);
}
