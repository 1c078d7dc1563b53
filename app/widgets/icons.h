#pragma once
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QList>
#include <functional>
#include <optional>

class QColor;
class QLabel;
class QPushButton;
class QWidget;

// Icons are glyphs of the embedded Material Icons font, chosen by meaning. Show one in a QLabel
// with setFont(Icons::font(px)) and setText(Icons::glyph(Icons::home)), as the text of a
// QPushButton[kind="icon"], or as a QIcon from Icons::icon().
namespace Icons {

inline constexpr const char *kFontFamily = "Material Icons";

// Code points of the icon font, named by the icon's meaning (the font's own ligature names).
inline constexpr char32_t accessTime = 0xE192;
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t addPhotoAlternate = 0xE43E;
inline constexpr char32_t alarm = 0xE855;
inline constexpr char32_t apartment = 0xEA40;
inline constexpr char32_t arrowBack = 0xE5C4;
inline constexpr char32_t arrowDownward = 0xE5DB;
inline constexpr char32_t arrowForward = 0xE5C8;
inline constexpr char32_t arrowUpward = 0xE5D8;
inline constexpr char32_t article = 0xEF42;
inline constexpr char32_t assignment = 0xE85D;
inline constexpr char32_t beachAccess = 0xEB3E;
inline constexpr char32_t block = 0xE14B;
inline constexpr char32_t bolt = 0xEA0B;
inline constexpr char32_t brightnessMedium = 0xE1AE;
inline constexpr char32_t business = 0xE0AF;
inline constexpr char32_t calendarMonth = 0xEBCC;
inline constexpr char32_t calendarToday = 0xE935;
inline constexpr char32_t cancel = 0xE5C9;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t checkCircle = 0xE86C;
inline constexpr char32_t chevronLeft = 0xE5CB;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t dateRange = 0xE916;
inline constexpr char32_t expandMore = 0xE5CF;
inline constexpr char32_t expandLess = 0xE5CE;
inline constexpr char32_t circle = 0xEF4A;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t cloudOff = 0xE2C1;
inline constexpr char32_t coffee = 0xEFEF;
inline constexpr char32_t computer = 0xE30A;
inline constexpr char32_t darkMode = 0xE51C;
inline constexpr char32_t deleteIcon = 0xE872;
inline constexpr char32_t description = 0xE873;
inline constexpr char32_t doNotDisturbOn = 0xE644;
inline constexpr char32_t done = 0xE876;
inline constexpr char32_t download = 0xF090;
inline constexpr char32_t edit = 0xE3C9;
inline constexpr char32_t email = 0xE0BE;
inline constexpr char32_t emojiEvents = 0xEA23;
inline constexpr char32_t error = 0xE000;
inline constexpr char32_t errorOutline = 0xE001;
inline constexpr char32_t event = 0xE878;
inline constexpr char32_t eventAvailable = 0xE614;
inline constexpr char32_t eventBusy = 0xE615;
inline constexpr char32_t freeBreakfast = 0xEB44;
inline constexpr char32_t gavel = 0xE90E;
inline constexpr char32_t group = 0xE7EF;
inline constexpr char32_t helpOutline = 0xE8FD;
inline constexpr char32_t highlightOff = 0xE888;
inline constexpr char32_t history = 0xE889;
inline constexpr char32_t home = 0xE88A;
inline constexpr char32_t hourglassEmpty = 0xE88B;
inline constexpr char32_t info = 0xE88E;
inline constexpr char32_t laptop = 0xE31E;
inline constexpr char32_t leaderboard = 0xF20C;
inline constexpr char32_t lightMode = 0xE518;
inline constexpr char32_t locationOff = 0xE0C7;
inline constexpr char32_t locationOn = 0xE0C8;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t login = 0xEA77;
inline constexpr char32_t logout = 0xE9BA;
inline constexpr char32_t menu = 0xE5D2;
inline constexpr char32_t moreHoriz = 0xE5D3;
inline constexpr char32_t moreTime = 0xEA5D;
inline constexpr char32_t moreVert = 0xE5D4;
inline constexpr char32_t notifications = 0xE7F4;
inline constexpr char32_t pause = 0xE034;
inline constexpr char32_t pendingActions = 0xF1BB;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t photo = 0xE410;
inline constexpr char32_t photoCamera = 0xE412;
inline constexpr char32_t place = 0xE55F;
inline constexpr char32_t playArrow = 0xE037;
inline constexpr char32_t publicIcon = 0xE80B;
inline constexpr char32_t radioButtonUnchecked = 0xE836;
inline constexpr char32_t refresh = 0xE5D5;
inline constexpr char32_t remove = 0xE15B;
inline constexpr char32_t reportProblem = 0xE8B2;
inline constexpr char32_t rule = 0xF1C2;
inline constexpr char32_t schedule = 0xE8B5;
inline constexpr char32_t search = 0xE8B6;
inline constexpr char32_t send = 0xE163;
inline constexpr char32_t settingsBrightness = 0xE8BD;
inline constexpr char32_t star = 0xE838;
inline constexpr char32_t stop = 0xE047;
inline constexpr char32_t sync = 0xE627;
inline constexpr char32_t taskAlt = 0xE2E6;
inline constexpr char32_t timelapse = 0xE422;
inline constexpr char32_t timer = 0xE425;
inline constexpr char32_t trackChanges = 0xE8E1;
inline constexpr char32_t trendingUp = 0xE8E5;
inline constexpr char32_t update = 0xE923;
inline constexpr char32_t visibility = 0xE8F4;
inline constexpr char32_t visibilityOff = 0xE8F5;
inline constexpr char32_t warning = 0xE002;
inline constexpr char32_t wifiOff = 0xE648;
inline constexpr char32_t work = 0xE8F9;
inline constexpr char32_t wrongLocation = 0xEF78;

// What the app shows for its states, by meaning.
inline constexpr char32_t working = work;
inline constexpr char32_t onBreak = coffee;
inline constexpr char32_t notIn = schedule;
inline constexpr char32_t halfDay = timelapse;
inline constexpr char32_t extraTime = moreTime;
inline constexpr char32_t late = alarm;
inline constexpr char32_t scheduled = event;
inline constexpr char32_t absent = cancel;
inline constexpr char32_t leave = beachAccess;
inline constexpr char32_t pending = hourglassEmpty;
inline constexpr char32_t cancelled = block;
inline constexpr char32_t neutral = radioButtonUnchecked;
inline constexpr char32_t office = business;
inline constexpr char32_t position = place;

// The glyph as text.
QString glyph(char32_t codePoint);
// By the font's ligature name ("check_circle"); empty for a name not in the table above.
QString glyph(const QString &name);
// Every named code point, for lookups and checks.
struct Named {
    const char *name;
    char32_t codePoint;
};
QList<Named> all();

// The icon font at `px` logical pixels.
QFont font(qreal px);
// A centred label `px` square showing the glyph in the label's text colour.
QLabel *label(char32_t codePoint, qreal px, QWidget *parent = nullptr);
// A QPushButton[kind="icon"] showing the glyph, `tooltip` also its accessible name, with the
// pointing hand.
QPushButton *button(char32_t codePoint, const QString &tooltip, QWidget *parent = nullptr);
// The glyph drawn in `color`, `px` square, sharp on high-density screens.
QIcon icon(char32_t codePoint, const QColor &color, int px = 24);

// The program's own pictures, read in the format they are known to have. Left to guess,
// Qt opens every image-format plug-in (and the libraries behind them) to sniff the file,
// which costs the start-up a tenth of a second. Null when the file cannot be read.
QImage readAsset(const QString &path, const char *format);
// Every size an icon file holds (ICO), as one icon.
QIcon readIconAsset(const QString &path, const char *format);
// The two halves of readIconAsset: the decode, which may run on any thread, and the icon,
// made on the UI thread.
QList<QImage> decodeAsset(const QString &path, const char *format);
QIcon iconOf(const QList<QImage> &images);

// A picture made on a worker ahead of its first use, held under `key` until taken: the key
// names what `make` gives (the file and the size drawn), so a use that needs another picture
// asks under another key and never gets this one. A key already held is not started again.
void prefetch(const QString &key, std::function<QImage()> make);
// The picture held under `key`, waited for and given up; none when no prefetch holds it.
std::optional<QImage> takePrefetched(const QString &key);
// Forgets a picture never taken.
void dropPrefetched(const QString &key);

} // namespace Icons
