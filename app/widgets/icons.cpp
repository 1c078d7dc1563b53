/*
 * Turns icon code points into text, fonts, labels, buttons and QIcons, and reads picture files in
 * a stated format. A glyph shows as an icon only in the font from font(), so the helpers here set
 * the two together or leave the font to the button's style. Pictures can also be made ahead:
 * prefetch() starts a worker and files its future under a key, and takePrefetched() or
 * dropPrefetched() removes it. That table has no lock.
 */
#include "widgets/icons.h"

#include <QColor>
#include <cmath>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QHash>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace Icons {

namespace {
// Searched from the top by glyph(name) and copied out by all(). The names differ from the
// constants where C++ reserves the word, as with "delete" and deleteIcon. A new constant can be
// found by name only once it has a row here.
const Named kNamed[] = {
    {"access_time", accessTime},
    {"add", add},
    {"add_photo_alternate", addPhotoAlternate},
    {"alarm", alarm},
    {"apartment", apartment},
    {"arrow_back", arrowBack},
    {"arrow_downward", arrowDownward},
    {"arrow_forward", arrowForward},
    {"arrow_upward", arrowUpward},
    {"article", article},
    {"assignment", assignment},
    {"beach_access", beachAccess},
    {"block", block},
    {"bolt", bolt},
    {"brightness_medium", brightnessMedium},
    {"business", business},
    {"calendar_month", calendarMonth},
    {"calendar_today", calendarToday},
    {"cancel", cancel},
    {"check", check},
    {"check_circle", checkCircle},
    {"chevron_left", chevronLeft},
    {"chevron_right", chevronRight},
    {"date_range", dateRange},
    {"expand_more", expandMore},
    {"expand_less", expandLess},
    {"circle", circle},
    {"close", close},
    {"cloud_off", cloudOff},
    {"coffee", coffee},
    {"computer", computer},
    {"dark_mode", darkMode},
    {"delete", deleteIcon},
    {"description", description},
    {"do_not_disturb_on", doNotDisturbOn},
    {"done", done},
    {"download", download},
    {"edit", edit},
    {"email", email},
    {"emoji_events", emojiEvents},
    {"error", error},
    {"error_outline", errorOutline},
    {"event", event},
    {"event_available", eventAvailable},
    {"event_busy", eventBusy},
    {"free_breakfast", freeBreakfast},
    {"gavel", gavel},
    {"group", group},
    {"help_outline", helpOutline},
    {"highlight_off", highlightOff},
    {"history", history},
    {"home", home},
    {"hourglass_empty", hourglassEmpty},
    {"info", info},
    {"laptop", laptop},
    {"leaderboard", leaderboard},
    {"light_mode", lightMode},
    {"location_off", locationOff},
    {"location_on", locationOn},
    {"lock", lock},
    {"login", login},
    {"logout", logout},
    {"menu", menu},
    {"more_horiz", moreHoriz},
    {"more_time", moreTime},
    {"more_vert", moreVert},
    {"notifications", notifications},
    {"pause", pause},
    {"pending_actions", pendingActions},
    {"person", person},
    {"photo", photo},
    {"photo_camera", photoCamera},
    {"place", place},
    {"play_arrow", playArrow},
    {"public", publicIcon},
    {"radio_button_unchecked", radioButtonUnchecked},
    {"refresh", refresh},
    {"remove", remove},
    {"report_problem", reportProblem},
    {"rule", rule},
    {"schedule", schedule},
    {"search", search},
    {"send", send},
    {"settings_brightness", settingsBrightness},
    {"star", star},
    {"stop", stop},
    {"sync", sync},
    {"task_alt", taskAlt},
    {"timelapse", timelapse},
    {"timer", timer},
    {"track_changes", trackChanges},
    {"trending_up", trendingUp},
    {"update", update},
    {"visibility", visibility},
    {"visibility_off", visibilityOff},
    {"warning", warning},
    {"wifi_off", wifiOff},
    {"work", work},
    {"wrong_location", wrongLocation},
};
} // namespace

QString glyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

QString glyph(const QString &name)
{
    for (const Named &n : kNamed) {
        if (name == QLatin1String(n.name))
            return glyph(n.codePoint);
    }
    return QString();
}

QList<Named> all() { return QList<Named>(std::begin(kNamed), std::end(kNamed)); }

QFont font(qreal px)
{
    QFont f(QString::fromLatin1(kFontFamily));
    // A point is 1/72 inch and a pixel 1/96 inch at 96 dpi, so 24 px becomes 18 pt. Point sizes
    // may be fractions; setPixelSize() takes whole pixels only.
    f.setPointSizeF(px * 0.75);
    f.setWeight(QFont::Normal);
    // Keeps Qt from filling in a glyph this font lacks from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QLabel *label(char32_t codePoint, qreal px, QWidget *parent)
{
    auto *label = new QLabel(glyph(codePoint), parent);
    label->setFont(font(px));
    label->setAlignment(Qt::AlignCenter);
    // Rounded up so that a fractional size still has room: 20.5 px gives a 21 px square.
    label->setFixedSize(int(std::ceil(px)), int(std::ceil(px)));
    return label;
}

QPushButton *button(char32_t codePoint, const QString &tooltip, QWidget *parent)
{
    auto *b = new QPushButton(glyph(codePoint), parent);
    b->setProperty("kind", QStringLiteral("icon"));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QIcon icon(char32_t codePoint, const QColor &color, int px)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // At a ratio of 2, a 24 px icon gets 48 x 48 device pixels; with the ratio set on the pixmap,
    // the drawing below still uses coordinates from 0 to 24.
    QPixmap pixmap(QSize(px, px) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(px));
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, px, px), Qt::AlignCenter, glyph(codePoint));
    painter.end();
    return QIcon(pixmap);
}

QImage readAsset(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    // Only the handler for `format` is tried, so a file in another format gives a null image.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QList<QImage> decodeAsset(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    QList<QImage> images;
    // The first image is current as soon as the file is opened, so it is read before any jump. One
    // that fails to decode is left out and the rest are still tried; the list is empty when none
    // can be read.
    do {
        QImage image = reader.read();
        if (!image.isNull())
            images.append(std::move(image));
    } while (reader.jumpToNextImage());
    return images;
}

QIcon iconOf(const QList<QImage> &images)
{
    QIcon icon;
    for (const QImage &image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

namespace {
// Read and written on the UI thread only; the workers only fill the futures.
QHash<QString, QFuture<QImage>> &prefetched()
{
    static QHash<QString, QFuture<QImage>> held;
    return held;
}
} // namespace

// `make` runs on a thread of Qt's global pool, perhaps after the caller has returned, so it must
// own what it captures and keep away from widgets and QPixmap.
void prefetch(const QString &key, std::function<QImage()> make)
{
    auto &held = prefetched();
    if (!held.contains(key))
        held.insert(key, QtConcurrent::run(std::move(make)));
}

std::optional<QImage> takePrefetched(const QString &key)
{
    auto &held = prefetched();
    const auto it = held.find(key);
    if (it == held.end())
        return std::nullopt;
    // Copied before the erase, which destroys the entry `it` points at; both copies share one
    // result.
    const QFuture<QImage> pending = *it;
    held.erase(it);
    // Blocks the calling thread until the worker is done. The entry is already gone, so a second
    // take of the key gives nullopt.
    return pending.result();
}

// The worker is not stopped: a `make` already running finishes, and its picture is freed with the
// last reference to it.
void dropPrefetched(const QString &key) { prefetched().remove(key); }

QIcon readIconAsset(const QString &path, const char *format) { return iconOf(decodeAsset(path, format)); }

} // namespace Icons
