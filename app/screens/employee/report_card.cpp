/*
 * Shows the day's report with its text, photos and notes, and carries out the adding and removing
 * of photos. refresh() copies the form's texts and the session's files into the widgets, and
 * rebuilds the tiles when the files, the limit or the upload state differ from what is shown. Taps
 * on the tiles start detached coroutines in ReportPhotos, which ask the user first and then send
 * one request through Action::run. The session in the reply goes back to the screen with
 * setSession(). The screen can close during any wait, so these coroutines hold a guarded pointer
 * and test it before going on.
 */
#include "screens/employee/report_card.h"

#include "core/api_types.h"
#include "core/services/services.h"
#include "core/app_context.h"
#include "core/format.h"
#include "widgets/action.h"
#include "widgets/icons.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "screens/employee/card_parts.h"
#include "screens/employee/image_picker.h"
#include "screens/employee/today_screen.h"
#include "screens/employee/work_form.h"
#include "widgets/cards.h"
#include "widgets/flow_layout.h"
#include "widgets/ink.h"
#include "core/json.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/net_image.h"
#include "widgets/overlay.h"
#include "widgets/photo_viewer.h"
#include "widgets/text.h"
#include "widgets/text_editor.h"

#include <QAbstractButton>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One photo: the image filling an 88 × 88 square, and a small round remove button on its
// top-right corner.
class PhotoTile : public QWidget {
public:
    PhotoTile(const QString &url, std::function<void()> onOpen, std::function<void()> onRemove, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("qv_photo_tile"));
        setFixedSize(88, 88);
        auto *image = new NetImage(url, 88, 88, NetImage::Fit::cover, 12, this);
        image->setGeometry(0, 0, 88, 88);
        // Covers the whole image to take its clicks. Later siblings stack higher, so it has to be
        // created after the image and before the remove button, which would otherwise be covered.
        auto *open = new QPushButton(this);
        open->setObjectName(QStringLiteral("qv_photo_open"));
        open->setAccessibleName(QStringLiteral("Open photo"));
        open->setFlat(true);
        open->setCursor(Qt::PointingHandCursor);
        open->setProperty("kind", QStringLiteral("bare"));
        open->setGeometry(0, 0, 88, 88);
        connect(open, &QPushButton::clicked, this, std::move(onOpen));
        // The style sheet sets buttons' fonts, so the glyph goes in as an icon.
        auto *remove = new QPushButton(this);
        remove->setIcon(Icons::icon(Icons::close, Qt::white, 14));
        remove->setIconSize(QSize(14, 14));
        remove->setObjectName(QStringLiteral("qv_photo_remove"));
        remove->setAccessibleName(QStringLiteral("Remove photo"));
        remove->setToolTip(QStringLiteral("Remove photo"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(0, 0, 0, 138); border: none; "
                                             "border-radius: 12px; padding: 0; min-height: 0; min-width: 0; }"
                                             // Its own rules outrank the look's ring: white, as it sits on the photo.
                                             "QPushButton:focus { border: 2px solid white; }"));
        // 88 - 2 - 24 = 62, so the button spans 62 to 86 and keeps 2 pixels from the top and right
        // edges. Its radius of 12 is half its side, which makes it round.
        remove->setGeometry(88 - 2 - 24, 2, 24, 24);
        // Without an id the service could not tell which photo to delete.
        remove->setVisible(bool(onRemove));
        // Has to follow setVisible(), since the move can leave onRemove empty. When it was empty
        // from the start, the hidden button gets no clicks that could call it.
        connect(remove, &QPushButton::clicked, this, std::move(onRemove));
    }
};

// The add tile: a camera over "Add", or a spinner while photos are being uploaded.
class AddPhotoTile : public QAbstractButton {
public:
    AddPhotoTile(bool busy, std::function<void()> onTap, QWidget *parent) : QAbstractButton(parent), m_busy(busy)
    {
        setObjectName(QStringLiteral("qv_photo_add"));
        setAccessibleName(QStringLiteral("Add photos"));
        setFixedSize(88, 88);
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Reads onTap before the move below. A tile without an action is disabled just like a busy
        // one.
        setEnabled(!busy && onTap);
        if (onTap)
            connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    }
    bool busy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors &c = ThemeX::c();
        p.setPen(QPen(c.outline, 1));
        p.setBrush(Qt::NoBrush);
        // A pen 1 pixel wide is centred on its path, so the inset of half a pixel puts the line on
        // whole pixels and keeps it inside the tile.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        if (hasFocus())
            paintFocusRing(p, QRectF(rect()), 12);
        if (m_busy) {
            p.setPen(QPen(c.accent, 2));
            // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
            // The arc starts at the top and sweeps 270 degrees, leaving the upper right quarter
            // open; 33 + 22 + 33 = 88 centres it.
            p.drawArc(QRectF(33, 33, 22, 22), 90 * 16, 270 * 16);
            return;
        }
        p.setPen(c.textSecondary);
        p.setFont(Icons::font(26));
        p.drawText(QRect(0, 18, 88, 30), Qt::AlignCenter, Icons::glyph(Icons::photoCamera));
        QFont f = ThemeX::t().bodySmall.font;
        p.setFont(f);
        p.drawText(QRect(0, 52, 88, 20), Qt::AlignCenter, QStringLiteral("Add"));
    }

private:
    bool m_busy;
};

} // namespace

ReportCard::ReportCard(TodayScreen &screen, QWidget *parent) : TodayCard(screen, parent)
{
    setObjectName(QStringLiteral("qv_report_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *card = new AppCard(body, this);
    card->setPadding(16);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_saveIcon = Icons::label(Icons::checkCircle, 20, body);
    m_saveIcon->hide();
    m_header = new SectionHeader(QStringLiteral("Today's report"), QString(), m_saveIcon, body);
    column->addWidget(m_header);
    column->addSpacing(14);

    column->addWidget(new TextLabel(QStringLiteral("Your report"), Text::style(ThemeX::t().labelLarge).secondary().noWrap(), body));
    column->addSpacing(6);
    // Six to sixteen lines, growing with the text.
    m_report = new TextEditor(kReportLimit, 6, 16, body);
    m_report->setObjectName(QStringLiteral("qv_report_text"));
    m_report->setPlaceholderText(
        QStringLiteral("What did you do today? Meetings, tasks finished, progress, problems, plans for tomorrow..."));
    column->addWidget(m_report);
    // The label belongs to the editor, which made it; the card names it and places it under the
    // text.
    m_counter = m_report->counter();
    m_counter->setObjectName(QStringLiteral("qv_report_counter"));
    column->addSpacing(4);
    column->addWidget(m_counter, 0, Qt::AlignRight);
    column->addSpacing(10);

    auto *photosRow = new QHBoxLayout;
    photosRow->addWidget(new TextLabel(QStringLiteral("Photos of your written report"),
                                     Text::style(ThemeX::t().titleSmall).noWrap(), body), 1);
    m_count = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).secondary().noWrap()
                                         .named(QStringLiteral("qv_report_count")), body);
    photosRow->addWidget(m_count);
    column->addLayout(photosRow);
    column->addSpacing(2);
    column->addWidget(new TextLabel(QStringLiteral("Wrote it on paper? Take a clear photo of each page."),
                                  Text::style(ThemeX::t().bodySmall).secondary(), body));
    column->addSpacing(10);
    m_tiles = new QWidget(body);
    m_tileFlow = new FlowLayout(m_tiles, FlowLayout::left, 8, 8);
    m_tiles->setObjectName(QStringLiteral("qv_report_tiles"));
    column->addWidget(m_tiles);
    column->addSpacing(14);

    column->addWidget(new TextLabel(QStringLiteral("Notes (optional)"), Text::style(ThemeX::t().labelLarge).secondary().noWrap(), body));
    column->addSpacing(6);
    m_notes = new QLineEdit(body);
    m_notes->setObjectName(QStringLiteral("qv_report_notes"));
    m_notes->setPlaceholderText(QStringLiteral("Anything your admin should know"));
    m_notes->setMaxLength(kNotesLimit);
    column->addWidget(m_notes);

    // Comes last, when both fields exist. m_updating goes along to tell the texts refresh() writes
    // from what the user types.
    sendEdits(m_report, m_notes, m_updating);
}

void ReportCard::refresh()
{
    // Nothing is built while hidden (the window may be going); showing catches up.
    if (!isVisible()) {
        // showEvent() looks at this mark. It starts out true, so the first showing fills the card
        // even if refresh() was not called before.
        m_stale = true;
        return;
    }
    m_stale = false;
    TodayScreen &s = screen();
    m_header->titleLabel()->setText(s.sessionIsExtra() ? QStringLiteral("Extra time report")
                                                       : QStringLiteral("Today's report"));
    m_header->subtitleLabel()->setText(s.autosave().label());
    m_header->subtitleLabel()->setVisible(true);
    showSaveIcon(m_saveIcon, s.saveState());

    // Raised for as long as the form's own texts are written into the fields, so that they do not
    // count as edits to be sent back to the form.
    m_updating = true;
    // Setting a text that already matches would move the cursor away from where the user is
    // typing, so equal texts are left alone here and in the notes.
    if (m_report->toPlainText() != s.form().summary()) {
        m_report->setText(s.form().summary());
    }
    if (m_notes->text() != s.form().notes())
        m_notes->setText(s.form().notes());
    m_updating = false;

    const JsonValue *session = s.session();
    // Without a session the list is empty, and the count reads 0 of the limit.
    const QList<JsonValue> files = session ? Json::list(*session, "files") : QList<JsonValue>();
    const int max = s.maxFiles();
    m_count->setText(QStringLiteral("%1/%2").arg(files.size()).arg(max));

    JsonValue shown = JsonValue::array();
    for (const JsonValue &f : files)
        shown.push_back(f);
    // The limit goes in as the last element, so a changed limit also counts as a difference: two
    // files with a limit of 5 are kept as [file, file, 5]. As even an empty list yields [5], the
    // first pass differs from the initial null and builds the tiles.
    shown.push_back(max);
    // Leaving unchanged tiles in place saves loading their images again and keeps the focus on
    // them. The texts and the save icon above are brought up to date in either case.
    if (shown == m_shownFiles && s.uploading() == m_shownBusy)
        return;
    m_shownFiles = shown;
    m_shownBusy = s.uploading();
    m_tileFlow->clear();
    QStringList urls;
    for (const JsonValue &f : files)
        urls.append(Json::s(f, "url"));
    // The handlers below run at some later tap, so they test this pointer instead of keeping the
    // reference.
    QPointer<TodayScreen> sp(&s);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const JsonValue file = files[i];
        const int index = int(i);
        // The viewer gets all the addresses and the index of the tapped one. The list is captured
        // by value, as the local one is gone by then.
        auto onOpen = [this, urls, index] { startDetached(showPhotos(this, urls, index), QStringLiteral("Photos: ")); };
        std::function<void()> onRemove;
        // A record without a usable id leaves onRemove empty, and PhotoTile then hides its remove
        // button.
        if (ReportPhotos::photoId(file))
            onRemove = [sp, file] {
                if (sp)
                    startDetached(ReportPhotos::remove(*sp, file), QStringLiteral("Photo: "));
            };
        m_tileFlow->addWidget(new PhotoTile(Json::sOrNull(file, "url").value_or(QString()), onOpen, onRemove, m_tiles));
    }
    // With 3 of 5 photos the add tile follows the third; with 5 of 5 there is none.
    if (files.size() < max) {
        std::function<void()> onTap;
        // During an upload onTap stays empty, so the tile shows its spinner and cannot start a
        // second one.
        if (!s.uploading())
            onTap = [sp] {
                if (sp)
                    startDetached(ReportPhotos::add(*sp), QStringLiteral("Photos: "));
            };
        m_tileFlow->addWidget(new AddPhotoTile(s.uploading(), onTap, m_tiles));
    }
}

void ReportCard::showEvent(QShowEvent *event)
{
    TodayCard::showEvent(event);
    // Qt marks a widget visible before it sends the show event, so refresh() gets past its own
    // visibility check here.
    if (m_stale)
        refresh();
}

int ReportCard::photoTiles() const
{
    return int(m_tiles->findChildren<QWidget *>(QStringLiteral("qv_photo_tile"), Qt::FindDirectChildrenOnly).size());
}

QWidget *ReportCard::addTile() const
{
    return m_tiles->findChild<QWidget *>(QStringLiteral("qv_photo_add"), Qt::FindDirectChildrenOnly);
}

namespace {

// The upload and the removal write the session they answer with while the screen is there.
QCoro::Task<JsonValue> uploadPhotos(WorkService service, bool extra, QList<UploadFile> files, QPointer<TodayScreen> self)
{
    // The service, the files and the pointer are parameters taken by value, so the coroutine's
    // frame keeps them until the reply arrives.
    auto upload = service.uploadPhotos(extra, std::move(files));
    JsonValue reply = co_await std::move(upload);
    // An empty object is not taken as a session, so the current record stays. The reply is
    // returned to the caller whether or not the screen is still there.
    if (alive(self) && reply.is_object() && !reply.empty())
        self->setSession(reply);
    co_return reply;
}

QCoro::Task<JsonValue> deletePhoto(WorkService service, bool extra, qint64 id, QPointer<TodayScreen> self)
{
    auto removal = service.removePhoto(extra, JsonValue(id));
    JsonValue reply = co_await std::move(removal);
    // Here an empty object is taken too and replaces the session's record.
    if (alive(self) && reply.is_object())
        self->setSession(reply);
    co_return reply;
}

} // namespace

namespace ReportPhotos {

QString uploadName(const QString &path)
{
    QString name = path;
    // lastIndexOf() gives -1 for a separator that is absent, so the maximum is the last one of
    // either kind. In "C:\scans/page1.jpg" they are at 2 and 8, and the name starts at 9:
    // "page1.jpg". A path ending in a separator leaves nothing and becomes "report.jpg".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    return name.isEmpty() ? QStringLiteral("report.jpg") : name;
}

namespace {

int fileCount(const TodayScreen &s)
{
    const JsonValue *session = s.session();
    return session ? int(Json::list(*session, "files").size()) : 0;
}

// The source sheet: on this computer, only the gallery.
QCoro::Task<bool> chooseGallery(QWidget *context, int free)
{
    const ContentBuilder build = [free] {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("qv_photo_sources"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(12, 4, 12, 16);
            // A menu row sizes itself to its texts, so the sheet is as wide as they need.
            auto *row = new MenuRow(Icons::photo, QStringLiteral("Choose from gallery"), content);
            row->setObjectName(QStringLiteral("qv_photo_gallery"));
            row->setSubtitle(QStringLiteral("Up to %1 more").arg(free));
            row->subtitleLabel()->setObjectName(QStringLiteral("qv_photo_gallery_limit"));
            row->setTap([row] {
                if (Overlay *o = Overlay::of(row))
                    o->close("gallery");
            });
            column->addWidget(row);
            return content;
        };
    const SheetOptions options{false, false, true};
    const JsonValue choice = co_await showSheet(context, build, options);
    // A sheet closed in another way gives a different value, which counts as not chosen.
    co_return choice == JsonValue("gallery");
}

} // namespace

QCoro::Task<> add(TodayScreen &screen)
{
    const auto self = watch(&screen);
    const int max = screen.maxFiles();
    // With a limit of 5 and 3 attached, 2 are free. The result can be negative if the session
    // already holds more than the limit, hence the test for 0 or less.
    const int free = max - fileCount(screen);
    if (free <= 0) {
        showMessage(self, QStringLiteral("You can attach up to ") + Fmt::countText(max, u"photo", u"photos") + QStringLiteral(" a day."), true);
        co_return;
    }
    const bool chosen = co_await chooseGallery(self, free);
    if (!chosen || !alive(self))
        co_return;
    QStringList paths;
    try {
        // An exception from the picker ends in the message below, while a cancelled choice comes
        // back as an empty list and ends without one.
        QCoro::Task<QStringList> picking = ImagePicker::pick(self->context(), self);
        paths = co_await std::move(picking);
    } catch (...) {
        if (alive(self))
            showMessage(self, QStringLiteral("Could not open the gallery. Check the app permissions."), true);
        co_return;
    }
    if (paths.isEmpty() || !alive(self))
        co_return;
    // The picker is not told the limit, so the surplus is cut here: with 2 free and 4 picked, the
    // first 2 are sent.
    paths = paths.mid(0, free);
    QList<UploadFile> files;
    for (const QString &path : paths) {
        QFile f(path);
        // All the files are read before anything is sent, so one that cannot be opened cancels the
        // whole batch and no part of it is uploaded.
        if (!f.open(QIODevice::ReadOnly)) {
            showMessage(self, QStringLiteral("Could not read ") + uploadName(path), true);
            co_return;
        }
        files.append(UploadFile{uploadName(path), f.readAll()});
    }
    // Cleared however the upload ends, so the add tile never stays disabled.
    struct Uploading {
        QPointer<TodayScreen> s;
        ~Uploading()
        {
            if (s)
                s->setUploading(false);
        }
    } uploading{self};
    // Set after the guard above exists, so each way out from here on, an exception included,
    // clears it again.
    self->setUploading(true);
    // Read after the last question and copied into the job, so the request goes to the kind of
    // session running when the sending began.
    const bool extra = self->sessionIsExtra();
    const QString success =
        files.size() == 1 ? QStringLiteral("Photo added") : QStringLiteral("%1 photos added").arg(files.size());
    const WorkService service = self->context().services->work;
    // A plain lambda that passes its copies to a coroutine as arguments. A coroutine lambda would
    // read its captures from the closure, which must then outlive each wait.
    const Action::Job send = [service, extra, files, self]() { return uploadPhotos(service, extra, files, self); };
    auto run = Action::run(self, Action::unmarked, send, success);
    co_await std::move(run);
}

std::optional<qint64> photoId(const JsonValue &file)
{
    const qint64 id = Json::i(file, "id");
    // 0 and negative numbers count as no id: 7 gives 7, while 0 gives none.
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

QCoro::Task<> remove(TodayScreen &screen, JsonValue file)
{
    // Checked before the dialog, so the user is not asked about a photo that could not be named in
    // the request.
    const std::optional<qint64> id = photoId(file);
    if (!id)
        co_return;
    const auto self = watch(&screen);
    const QString title = QStringLiteral("Remove this photo?");
    const QString text = QStringLiteral("It will be deleted from today's report.");
    const QString removeLabel = QStringLiteral("Remove");
    const bool confirmed = co_await confirmDialog(self, title, text, removeLabel, true);
    // The dialog can stay open for long, so a confirmed answer still needs the screen to be there.
    if (!confirmed || !alive(self))
        co_return;
    const bool extra = self->sessionIsExtra();
    const WorkService service = self->context().services->work;
    // The job carries the number itself, not the optional or the file's record, and uses the same
    // pattern as the upload.
    const Action::Job send = [service, extra, photo = *id, self]() { return deletePhoto(service, extra, photo, self); };
    const QString removed = QStringLiteral("Photo removed");
    auto run = Action::run(self, Action::unmarked, send, removed);
    co_await std::move(run);
}

} // namespace ReportPhotos
