#include "widgets/theme.h"

#include "widgets/icons.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResource>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#include <future>
#endif

namespace {

constexpr const char *kFontFamily = "Manrope";

QColor argb(QRgb value) { return QColor::fromRgba(value); }

TextStyle font(qreal px, const QColor &color, int weight = 400, qreal letterSpacing = 0,
               qreal lineHeight = 1.35)
{
    TextStyle s;
    s.font = QFont(QString::fromLatin1(kFontFamily));
    // Sizes are logical pixels and often fractional; points at 0.75 keep the fraction.
    s.font.setPointSizeF(px * 0.75);
    s.font.setWeight(QFont::Weight(weight));
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    s.color = color;
    s.pixelSize = px;
    s.weight = weight;
    s.letterSpacing = letterSpacing;
    s.lineHeight = lineHeight;
    return s;
}

TextTheme textTheme(const AppColors &c)
{
    TextTheme t;
    // These three keep the base design's sizes and line heights.
    t.displayLarge = font(57, c.text, 400, -0.25, 64.0 / 57.0);
    t.displayMedium = font(45, c.text, 400, 0, 52.0 / 45.0);
    t.headlineLarge = font(32, c.text, 400, 0, 40.0 / 32.0);

    t.displaySmall = font(34, c.text, 500, -1.0);
    t.headlineMedium = font(26, c.text, 600, -0.6);
    t.headlineSmall = font(22, c.text, 600, -0.4);
    t.titleLarge = font(19, c.text, 600, -0.3);
    t.titleMedium = font(15.5, c.text, 600, -0.1);
    t.titleSmall = font(14, c.text, 500);
    t.bodyLarge = font(15, c.text, 400);
    t.bodyMedium = font(14, c.text, 400);
    t.bodySmall = font(12.5, c.textMuted, 400);
    t.labelLarge = font(14.5, c.text, 600);
    t.labelMedium = font(12.5, c.text, 500);
    t.labelSmall = font(11.5, c.text, 500);
    return t;
}

QPalette palette(const AppColors &c)
{
    QPalette p;
    const auto both = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::All, role, color);
    };
    both(QPalette::Window, c.background);
    both(QPalette::WindowText, c.text);
    both(QPalette::Base, c.surface);
    both(QPalette::AlternateBase, c.surfaceAlt);
    both(QPalette::ToolTipBase, c.text);
    both(QPalette::ToolTipText, c.inverseText);
    both(QPalette::PlaceholderText, c.textMuted);
    both(QPalette::Text, c.text);
    both(QPalette::Button, c.surface);
    both(QPalette::ButtonText, c.text);
    both(QPalette::BrightText, Brand::white);
    both(QPalette::Light, c.surface);
    both(QPalette::Midlight, c.border);
    both(QPalette::Mid, c.outline);
    both(QPalette::Dark, c.outline);
    both(QPalette::Shadow, c.outline);
    both(QPalette::Highlight, Brand::yellow);
    both(QPalette::HighlightedText, Brand::ink);
    both(QPalette::Link, c.info);
    both(QPalette::LinkVisited, c.info);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.textMuted);
    p.setColor(QPalette::Disabled, QPalette::Button, c.fill);
    return p;
}

// `over` laid on `base` at `amount` (a state layer: hover, press).
QColor blend(const QColor &base, const QColor &over, qreal amount)
{
    return QColor::fromRgbF(float(base.redF() + (over.redF() - base.redF()) * amount),
                            float(base.greenF() + (over.greenF() - base.greenF()) * amount),
                            float(base.blueF() + (over.blueF() - base.blueF()) * amount));
}

// Placeholders are {name}; the sheet has no other braces inside values.
const char *const kStyleSheet = R"(
QPushButton {
    background: transparent; color: {text};
    border: 1px solid {outline}; border-radius: 12px;
    min-width: 62px; min-height: 48px; padding: 0 20px;
    font-family: "Manrope"; font-size: 15px; font-weight: 600;
    outline: none; /* the ring below marks the focus; no platform focus rectangle inside it */
}
QPushButton:hover { background: {hover}; }
QPushButton:pressed { background: {pressed}; }
QPushButton:disabled { color: {textMuted}; border-color: {border}; }
QPushButton[kind="primary"] { background: {yellow}; color: {ink}; border: none; min-height: 50px; min-width: 64px; }
QPushButton[kind="primary"]:hover { background: {yellowHover}; }
QPushButton[kind="primary"]:pressed { background: {yellowPressed}; }
QPushButton[kind="primary"]:disabled { background: {fill}; color: {textMuted}; }
QPushButton[kind="danger"] { background: {bad}; color: {white}; border: none; min-height: 50px; min-width: 64px; }
QPushButton[kind="danger"]:hover { background: {badHover}; }
QPushButton[kind="danger"]:pressed { background: {badPressed}; }
QPushButton[kind="danger"]:disabled { background: {fill}; color: {textMuted}; }
QPushButton[kind="text"] {
    background: transparent; border: none; min-height: 40px; min-width: 48px; padding: 0 12px;
    font-size: 14px; font-weight: 600;
}
QPushButton[kind="text"]:hover { background: {hover}; }
QPushButton[kind="text"]:pressed { background: {pressed}; }
QPushButton[kind="text"][tone="bad"] { color: {bad}; }
QPushButton[kind="icon"] {
    background: transparent; border: none; border-radius: 20px;
    min-width: 40px; min-height: 40px; padding: 0;
    font-family: "Material Icons"; font-size: 24px; font-weight: 400;
}
QPushButton[kind="icon"]:hover { background: {hover}; }
QPushButton[kind="icon"]:pressed { background: {pressed}; }
/* The keyboard's place: a 2 px ring on every kind, ink on the yellow and red ones. The
   smaller padding and height keep the button's size, so nothing moves when focus does. */
QPushButton:focus { border: 2px solid {text}; padding: 0 19px; min-height: 46px; }
QPushButton[kind="primary"]:focus { border: 2px solid {ink}; padding: 0 18px; min-height: 46px; }
QPushButton[kind="danger"]:focus { border: 2px solid {ink}; padding: 0 18px; min-height: 46px; }
QPushButton[kind="text"]:focus { border: 2px solid {text}; padding: 0 10px; min-height: 36px; }
QPushButton[kind="icon"]:focus { border: 2px solid {text}; padding: 0; min-width: 36px; min-height: 36px; }
/* Buttons on the fixed ink surfaces (the today card, the sidebar): light in both themes. */
QPushButton[kind="onInk"] {
    color: {light}; background: transparent; border: 1px solid {onInkLine}; border-radius: 12px; padding: 0 16px;
}
QPushButton[kind="onInk"]:hover { background: {onInkHover}; }
QPushButton[kind="onInk"]:pressed { background: {onInkPressed}; }
QPushButton[kind="onInk"]:disabled { color: {onInkMuted}; border-color: {onInkFaint}; }
QPushButton[kind="onInk"]:focus { border: 2px solid {light}; padding: 0 15px; }
QPushButton[kind="icon"][tone="onInk"] { color: {onInkIcon}; }
QPushButton[kind="icon"][tone="onInk"]:hover { background: {onInkHover}; }
QPushButton[kind="icon"][tone="onInk"]:pressed { background: {onInkPressed}; }
QPushButton[kind="icon"][tone="onInk"]:disabled { color: {onInkMuted}; }
QPushButton[kind="icon"][tone="onInk"]:focus { border: 2px solid {light}; }
QPushButton[kind="primary"][tone="onInk"]:focus { border: 2px solid {light}; }
/* A press area laid over a picture: nothing of its own but the ring. */
QPushButton[kind="bare"] {
    background: transparent; border: none; border-radius: 12px; padding: 0; min-width: 0; min-height: 0;
}
QPushButton[kind="bare"]:focus { border: 2px solid {text}; padding: 0; min-width: 0; min-height: 0; }
/* A large choice tile with content of its own; yellow when it adds. */
QPushButton[kind="tile"] { background: {surfaceAlt}; border: 1px solid {border}; border-radius: 14px; }
QPushButton[kind="tile"][tone="yellow"] { background: {yellowSoft}; border: 1px solid {yellow}; }
QPushButton[kind="tile"]:hover { background: {hover}; }
QPushButton[kind="tile"][tone="yellow"]:hover { background: {yellowSofter}; }
QPushButton[kind="tile"]:focus, QPushButton[kind="tile"][tone="yellow"]:focus { border: 2px solid {text}; }

QLineEdit, QPlainTextEdit, QTextEdit {
    background: {surface}; color: {text};
    border: 1px solid {outline}; border-radius: 10px; padding: 14px;
    selection-background-color: {yellow}; selection-color: {ink};
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus {
    border: 2px solid {text}; padding: 13px;
}
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"] { border-color: {bad}; }
QLineEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus, QTextEdit[error="true"]:focus {
    border: 2px solid {bad};
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled {
    color: {textMuted}; background: {surfaceAlt};
}
/* Drawn by AppStyle; only their height is set here (their size hint ignores the style). */
QAbstractSpinBox { min-height: 44px; }
/* Drop-down lists (AppStyle makes them plain lists, so these rules reach their rows), menus
   and the date picker's month bar in the program's look rather than the platform's. */
QComboBox QAbstractItemView {
    background: {surface}; color: {text}; border: 1px solid {outline}; padding: 4px 0; outline: none;
    selection-background-color: {fill}; selection-color: {text};
}
QComboBox QAbstractItemView::item { min-height: 40px; padding: 0 14px; border: none; }
QComboBox QAbstractItemView::item:hover { background: {hover}; }
QComboBox QAbstractItemView::item:selected { background: {fill}; color: {text}; }
QMenu { background: {surface}; color: {text}; border: 1px solid {outline}; padding: 6px 0; }
QMenu::item { padding: 10px 24px 10px 16px; background: transparent; }
QMenu::item:selected { background: {fill}; color: {text}; }
QMenu::item:disabled { color: {textMuted}; }
QMenu::icon { padding-left: 12px; }
QMenu::separator { height: 1px; background: {border}; margin: 6px 0; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: {surface}; }
QCalendarWidget QToolButton {
    color: {text}; background: transparent; border: none; border-radius: 10px;
    padding: 6px 10px; font-family: "Manrope"; font-size: 15px; font-weight: 600;
}
QCalendarWidget QToolButton:hover { background: {hover}; }
QCalendarWidget QToolButton:pressed { background: {pressed}; }
QCalendarWidget QToolButton:focus { border: 2px solid {text}; padding: 4px 8px; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }
QCalendarWidget QAbstractItemView {
    background: {surface}; color: {text}; selection-background-color: {yellow}; selection-color: {ink};
}

QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: {outline}; border-radius: 3px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: {textMuted}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QFrame[card="true"] { background: {surface}; border: 1px solid {border}; border-radius: 16px; }
QFrame[card="alt"] { background: {surfaceAlt}; border: 1px solid {border}; border-radius: 16px; }
QFrame[overlay="dialog"] { background: {surface}; border: none; border-radius: 20px; }
QFrame[overlay="sheet"] {
    background: {surface}; border: none;
    border-top-left-radius: 22px; border-top-right-radius: 22px;
}
QFrame[overlay="snack"] { background: {text}; border: none; border-radius: 12px; }
QFrame[overlay="snack"] QLabel { color: {inverseText}; }
QFrame[divider="true"] { background: {border}; border: none; min-height: 1px; max-height: 1px; }

QLabel[textColor="secondary"] { color: {textSecondary}; }
QLabel[textColor="muted"] { color: {textMuted}; }
QLabel[textColor="good"] { color: {good}; }
QLabel[textColor="warn"] { color: {warn}; }
QLabel[textColor="bad"] { color: {bad}; }
QLabel[textColor="info"] { color: {info}; }

QProgressBar { background: {fill}; border: none; border-radius: 3px; text-align: center; color: {text}; }
QProgressBar::chunk { background: {accent}; border-radius: 3px; }
QToolTip { background: {text}; color: {inverseText}; border: none; padding: 6px 8px; }
)";

// The text each placeholder of the sheet stands for in one look.
QList<std::pair<QLatin1String, QString>> sheetValues(const AppColors &c)
{
    const QColor light = QColor::fromRgba(0xFFF5F3EF);
    QList<std::pair<QLatin1String, QString>> values;
    const auto rgb = [&values](const char *name, const QColor &color) {
        values.append({QLatin1String(name), color.name(QColor::HexRgb)});
    };
    const auto argb = [&values](const char *name, const QColor &color, qreal alpha) {
        values.append({QLatin1String(name), cssColor(color, alpha)});
    };
    rgb("background", c.background);
    rgb("surfaceAlt", c.surfaceAlt);
    rgb("surface", c.surface);
    rgb("fill", c.fill);
    rgb("textSecondary", c.textSecondary);
    rgb("textMuted", c.textMuted);
    rgb("text", c.text);
    rgb("border", c.border);
    rgb("outline", c.outline);
    rgb("inverseText", c.inverseText);
    rgb("accent", c.accent);
    rgb("good", c.good);
    rgb("warn", c.warn);
    rgb("bad", c.bad);
    rgb("info", c.info);
    rgb("yellowHover", blend(Brand::yellow, Brand::ink, 0.08));
    rgb("yellowPressed", blend(Brand::yellow, Brand::ink, 0.12));
    rgb("yellow", Brand::yellow);
    rgb("badHover", blend(c.bad, Brand::ink, 0.08));
    rgb("badPressed", blend(c.bad, Brand::ink, 0.12));
    rgb("white", Brand::white);
    rgb("ink", Brand::ink);
    rgb("hover", blend(c.background, c.text, 0.06));
    rgb("pressed", blend(c.background, c.text, 0.10));
    argb("onInkLine", Brand::white, 0.3);
    argb("onInkHover", Brand::white, 0.08);
    argb("onInkPressed", Brand::white, 0.14);
    argb("onInkMuted", light, 0.4);
    argb("onInkFaint", Brand::white, 0.12);
    argb("onInkIcon", light, 0.62);
    argb("yellowSofter", Brand::yellow, 0.24);
    argb("yellowSoft", Brand::yellow, 0.16);
    rgb("light", light);
    return values;
}

// The theme ThemeX answers with; light until something applies another.
Brightness g_applied = Brightness::light;
bool g_appliedToApp = false;

// Both looks in one application sheet, each rule's subject narrowed to the widgets that carry
// that look's name (`[qvLook="dark"]`; the app's style gives every widget the name of the look
// in force as it polishes it). Setting an application sheet re-polishes every widget of the
// process, pages long hidden included, which took seconds on a shell with every page visited;
// with the sheet set once, a switch renames and re-polishes only the widgets on screen, and
// the others as they show. Every rule gains the same one attribute, so their order of
// precedence stays as written.
constexpr const char *kLookProperty = "qvLook";

QString lookName(Brightness brightness)
{
    return brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// One rule of the sheet: its selectors as written and its body, braces included.
struct SheetRule {
    QStringList selectors;
    QString body;
};

// The rules of kStyleSheet in order, comments dropped. A body's placeholders are the only
// braces inside it.
QList<SheetRule> sheetRules()
{
    QString sheet = QString::fromUtf8(kStyleSheet);
    for (qsizetype open = sheet.indexOf(QLatin1String("/*")); open >= 0; open = sheet.indexOf(QLatin1String("/*"), open)) {
        const qsizetype close = sheet.indexOf(QLatin1String("*/"), open + 2);
        sheet.remove(open, close < 0 ? sheet.size() - open : close + 2 - open);
    }
    QList<SheetRule> rules;
    qsizetype at = 0;
    while (true) {
        const qsizetype open = sheet.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        qsizetype close = open + 1;
        while (close < sheet.size() && sheet.at(close) != QLatin1Char('}')) {
            if (sheet.at(close) == QLatin1Char('{'))
                close = sheet.indexOf(QLatin1Char('}'), close);
            if (close < 0)
                return rules;
            ++close;
        }
        if (close >= sheet.size())
            break;
        SheetRule rule;
        for (const QString &selector : sheet.mid(at, open - at).split(QLatin1Char(',')))
            rule.selectors << selector.simplified();
        rule.body = sheet.mid(open, close - open + 1);
        rules << rule;
        at = close + 1;
    }
    return rules;
}

// `selectors` with `mark` after the type of each one's subject (the last compound).
QString markedSelectors(const QStringList &selectors, const QString &mark)
{
    const auto nameChar = [](QChar c, bool first) {
        return c == QLatin1Char('_') || (c.isLetter() && c.unicode() < 128)
               || (!first && c.unicode() < 128 && c.isDigit());
    };
    QString out;
    for (const QString &selector : selectors) {
        const qsizetype subject = selector.lastIndexOf(QLatin1Char(' ')) + 1;
        // The subject's type: `*` or a name, possibly none.
        qsizetype end = subject;
        if (end < selector.size() && selector.at(end) == QLatin1Char('*'))
            ++end;
        else
            while (end < selector.size() && nameChar(selector.at(end), end == subject))
                ++end;
        if (!out.isEmpty())
            out += QLatin1Char(',');
        out += QStringView(selector).first(end);
        out += mark;
        out += QStringView(selector).mid(end);
    }
    return out;
}

// `body` with each placeholder replaced by its value in `values`.
QString filledBody(const QString &body, const QList<std::pair<QLatin1String, QString>> &values)
{
    QString out;
    out.reserve(body.size() + 64);
    qsizetype at = 0;
    qsizetype from = 1; // past the body's own brace
    while (true) {
        const qsizetype open = body.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : body.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        out += QStringView(body).mid(at, open - at);
        const QStringView name = QStringView(body).mid(open + 1, close - open - 1);
        const auto value = std::find_if(values.cbegin(), values.cend(),
                                        [name](const auto &entry) { return entry.first == name; });
        if (value != values.cend())
            out += value->second;
        else
            out += QStringView(body).mid(open, close - open + 1);
        at = from = close + 1;
    }
    out += QStringView(body).mid(at);
    return out;
}

// `body` (braces included) without the blanks the parser would read as tokens of their own:
// those inside a value stay, they separate its parts ("1px solid {outline}", "0 20px").
QString compactBody(const QString &body)
{
    const auto separator = [](QChar c) {
        return c == QLatin1Char(';') || c == QLatin1Char(':') || c == QLatin1Char(',');
    };
    QString out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (!c.isSpace()) {
            out += c;
            continue;
        }
        qsizetype next = i;
        while (next < body.size() && body.at(next).isSpace())
            ++next;
        // Kept only between two parts of a value: not after the opening brace, not before
        // the closing one.
        if (out.size() > 1 && !separator(out.back()) && next < body.size() - 1 && !separator(body.at(next)))
            out += QLatin1Char(' ');
        i = next - 1;
    }
    return out;
}

// Both looks in one sheet. A rule that reads the same in both (no colour, or only the
// brand's) is written once, for any widget that carries a look's name (`[qvLook]`, of the same
// specificity as `[qvLook="dark"]`); the others are written for each look, next to each
// other. So the rules a widget of either look matches, and their order, are those of the
// sheet as written, in one pass over the rules (fewer for the parser to read, and no
// replacing over the whole text once per colour and look).
QString bothLooksSheet()
{
    const auto light = sheetValues(AppColors::light());
    const auto dark = sheetValues(AppColors::dark());
    const QString any = QStringLiteral("[%1]").arg(QLatin1String(kLookProperty));
    const QString lightMark = QStringLiteral("[%1=\"%2\"]").arg(QLatin1String(kLookProperty), lookName(Brightness::light));
    const QString darkMark = QStringLiteral("[%1=\"%2\"]").arg(QLatin1String(kLookProperty), lookName(Brightness::dark));
    QString out;
    for (const SheetRule &rule : sheetRules()) {
        // No value of a placeholder holds a blank.
        const QString body = compactBody(rule.body);
        const QString lightBody = filledBody(body, light);
        const QString darkBody = filledBody(body, dark);
        if (lightBody == darkBody) {
            out += markedSelectors(rule.selectors, any) + lightBody + QLatin1Char('\n');
            continue;
        }
        out += markedSelectors(rule.selectors, lightMark) + lightBody + QLatin1Char('\n');
        out += markedSelectors(rule.selectors, darkMark) + darkBody + QLatin1Char('\n');
    }
    // Held for the run, as the application's sheet.
    out.squeeze();
    return out;
}

// Each look is built the first time it is asked for (the application sheet holds both).
const ThemeData &themeFor(Brightness brightness)
{
    if (brightness == Brightness::dark) {
        static const ThemeData dark = buildTheme(Brightness::dark);
        return dark;
    }
    static const ThemeData light = buildTheme(Brightness::light);
    return light;
}

// Fusion, plus combo and spin boxes drawn like the text inputs (outline, radius 10, focus and
// error borders, padding 14). The style sheet leaves those two alone: once it styles one, its
// arrows get bevelled buttons that no rule removes without also removing the arrows.
// A control that steps its value by the wheel (a drop-down, a spin box, a date or time field,
// a slider; not a scroll bar) takes the wheel only while it has the focus. Without it the
// wheel goes on to the control's parents, so a scrolling form scrolls on when the pointer
// passes over a field instead of changing what is in it.
bool stepsByWheel(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget));
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

    // One for the application, made with the look.
    static WheelGuard *instance()
    {
        static QPointer<WheelGuard> guard;
        if (!guard)
            guard = new WheelGuard(QCoreApplication::instance());
        return guard;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel && watched->isWidgetType() && !static_cast<QWidget *>(watched)->hasFocus()) {
            // Handled here, yet not accepted: the application hands it on to the parents.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Return and Enter press a focused button everywhere, as Space does. Qt's push button takes
// them only as a dialog's default candidate, and the other buttons (cards, rows, chips,
// switches) never; a page is no dialog. Check boxes and radio buttons keep Qt's rule. A held
// key presses once: a repeat would send the same form twice.
bool pressesOnEnter(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) && !qobject_cast<const QCheckBox *>(widget)
           && !qobject_cast<const QRadioButton *>(widget);
}

class EnterPresses : public QObject {
public:
    using QObject::QObject;

    static EnterPresses *instance()
    {
        static QPointer<EnterPresses> filter;
        if (!filter)
            filter = new EnterPresses(QCoreApplication::instance());
        return filter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        auto *button = static_cast<QAbstractButton *>(watched);
        // A dialog's own default button handles the key itself.
        if (const auto *push = qobject_cast<QPushButton *>(button); push && push->autoDefault())
            return QObject::eventFilter(watched, event);
        if (!key->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
};

class AppStyle : public QProxyStyle {
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void polish(QWidget *widget) override
    {
        // Before the style sheet picks the widget's rules (it polishes with this style first).
        const QString look = lookName(g_applied);
        if (widget->property(kLookProperty).toString() != look)
            widget->setProperty(kLookProperty, look);
        QProxyStyle::polish(widget);
        if (pressesOnEnter(widget))
            widget->installEventFilter(EnterPresses::instance());
        // A scroll area (a page, a sheet's body) is no control: Tab passes it, where it would
        // stop without a ring; a click still gives it the keys that scroll it.
        if (qobject_cast<QScrollArea *>(widget) && widget->focusPolicy() == Qt::StrongFocus)
            widget->setFocusPolicy(Qt::ClickFocus);
        if (!stepsByWheel(widget))
            return;
        // The wheel passing over it must not give it the focus either.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(WheelGuard::instance());
    }

    void unpolish(QWidget *widget) override
    {
        if (pressesOnEnter(widget))
            widget->removeEventFilter(EnterPresses::instance());
        if (stepsByWheel(widget))
            widget->removeEventFilter(WheelGuard::instance());
        QProxyStyle::unpolish(widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // A drop-down opens a plain list under it, whose rows the style sheet draws; Fusion's
        // menu-like popup draws them as menu items of its own.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        if (control != CC_ComboBox && control != CC_SpinBox) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const AppColors &c = ThemeX::c();
        const bool enabled = option->state & State_Enabled;
        const bool focused = option->state & State_HasFocus;
        const bool error = widget && widget->property("error").toString() == QLatin1String("true");
        const qreal width = focused ? 2 : 1;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(error ? c.bad : focused ? c.text : c.outline, width));
        painter->setBrush(enabled ? c.surface : c.surfaceAlt);
        const QRectF frame = QRectF(option->rect).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter->drawRoundedRect(frame, 10, 10);
        painter->setPen(enabled ? c.textSecondary : c.textMuted);
        if (control == CC_ComboBox) {
            painter->setFont(Icons::font(22));
            painter->drawText(subControlRect(control, option, SC_ComboBoxArrow, widget), Qt::AlignCenter,
                              Icons::glyph(Icons::expandMore));
        } else if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
                   spin && spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
            painter->setFont(Icons::font(18));
            const auto arrow = [&](SubControl sub, QAbstractSpinBox::StepEnabledFlag step, char32_t icon) {
                painter->setPen(enabled && (spin->stepEnabled & step) ? c.textSecondary : c.faint);
                painter->drawText(subControlRect(control, option, sub, widget), Qt::AlignCenter, Icons::glyph(icon));
            };
            arrow(SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, Icons::expandLess);
            arrow(SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, Icons::expandMore);
        }
        painter->restore();
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl sub, const QWidget *widget) const override
    {
        if (control != CC_ComboBox && control != CC_SpinBox)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect r = option->rect;
        const QRect buttons(r.right() - kButtons - 6, r.top() + 1, kButtons, r.height() - 2);
        const QRect field = r.adjusted(kPad, 2, -(kButtons + 8), -2);
        // Sub-control values repeat across controls, so each control has its own test.
        if (control == CC_ComboBox) {
            if (sub == SC_ComboBoxArrow)
                return buttons;
            return sub == SC_ComboBoxEditField ? field : r;
        }
        // The two steps sit close together around the middle.
        const int half = qMin(buttons.height() / 2, 16);
        const int middle = buttons.center().y();
        if (sub == SC_SpinBoxUp)
            return QRect(buttons.left(), middle - half + 1, buttons.width(), half);
        if (sub == SC_SpinBoxDown)
            return QRect(buttons.left(), middle + 1, buttons.width(), half);
        return sub == SC_SpinBoxEditField ? field : r;
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        if (type != CT_ComboBox && type != CT_SpinBox)
            return QProxyStyle::sizeFromContents(type, option, contents, widget);
        // 14 of padding and the 1 px outline around the text, as the text inputs have.
        return {contents.width() + kPad + kButtons + 8,
                qMax(contents.height(), option->fontMetrics.height()) + 2 * kPad};
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (element != CE_ComboBoxLabel || !combo || combo->editable) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
        painter->save();
        painter->setPen(option->state & State_Enabled ? ThemeX::c().text : ThemeX::c().textMuted);
        painter->drawText(field, Qt::AlignLeft | Qt::AlignVCenter,
                          combo->fontMetrics.elidedText(combo->currentText, Qt::ElideRight, field.width()));
        painter->restore();
    }

private:
    static constexpr int kPad = 15;
    static constexpr int kButtons = 24;
};

} // namespace

const AppColors &AppColors::light()
{
    static const AppColors colors{
        Brightness::light,
        argb(0xFFF5F3EF), // background
        argb(0xFFFFFFFF), // surface
        argb(0xFFF9F8F5), // surfaceAlt
        argb(0xFFF1EEE8), // fill
        argb(0xFF08090B), // text
        argb(0xFF4E5057), // textSecondary
        argb(0xFF6C6E75), // textMuted
        argb(0xFFE7E4DD), // border
        argb(0xFFD5D1C8), // outline
        argb(0xFFF5F3EF), // inverseText
        {argb(0xFFD19A00), argb(0xFF2F6FDE), argb(0xFFC2410C), argb(0xFF0F9D8A), argb(0xFF8B5CF6)},
        argb(0xFF08090B), // accent
        argb(0xFF1A7F4B), argb(0xFFE6F4EC), // good
        argb(0xFF9A5B00), argb(0xFFFBF0DC), // warn
        argb(0xFFC0292B), argb(0xFFFBE9E9), // bad
        argb(0xFF1F5FC4), argb(0xFFE7EFFB), // info
        argb(0xFF6C6E75), argb(0xFFEFEDE8), // mute
        argb(0xFFA9A69E), // faint
    };
    return colors;
}

const AppColors &AppColors::dark()
{
    static const AppColors colors{
        Brightness::dark,
        argb(0xFF08090B), // background
        argb(0xFF121317), // surface
        argb(0xFF181A1F), // surfaceAlt
        argb(0xFF1D1F25), // fill
        argb(0xFFF5F3EF), // text
        argb(0xFFB4B5B7), // textSecondary
        argb(0xFF8E9096), // textMuted
        argb(0xFF23252B), // border
        argb(0xFF34363D), // outline
        argb(0xFF08090B), // inverseText
        {argb(0xFFB58B00), argb(0xFF3F7FE8), argb(0xFFD9561F), argb(0xFF109A85), argb(0xFF8E6AEA)},
        argb(0xFFFFC900), // accent
        argb(0xFF52C98A), argb(0xFF12261C), // good
        argb(0xFFEDB04F), argb(0xFF2A2110), // warn
        argb(0xFFF27B7B), argb(0xFF2C1516), // bad
        argb(0xFF79A9F5), argb(0xFF14213A), // info
        argb(0xFF9A9CA2), argb(0xFF1E2025), // mute
        argb(0xFF5E6066), // faint
    };
    return colors;
}

const AppColors &AppColors::of(Brightness brightness)
{
    return brightness == Brightness::dark ? dark() : light();
}

ThemeData buildTheme(Brightness brightness)
{
    ThemeData theme;
    theme.brightness = brightness;
    theme.colors = &AppColors::of(brightness);
    theme.text = textTheme(*theme.colors);
    theme.palette = palette(*theme.colors);
    return theme;
}

namespace {

// What the program's start runs ahead on threads of their own; each is waited for once, by
// the first that needs it.
struct StartJobs {
    std::future<void> systemFonts; // Linux
    std::future<bool> appFonts;    // Linux
    std::future<QString> sheet;
};

StartJobs &startJobs()
{
    static StartJobs jobs;
    return jobs;
}

template <typename T, typename Job>
void startOnce(std::future<T> &slot, Job job)
{
    if (!slot.valid())
        slot = std::async(std::launch::async, std::move(job));
}

} // namespace

void prefetchSystemFonts()
{
#ifdef Q_OS_LINUX
    startOnce(startJobs().systemFonts, [] { FcInit(); });
#endif
}

namespace {

bool addAppFonts()
{
#ifdef Q_OS_LINUX
    // Qt's own first use of fontconfig then finds it ready; two threads filling it at once
    // would each do the whole work.
    if (startJobs().systemFonts.valid())
        startJobs().systemFonts.get();
#endif
    // The system's faces first: a face added before them is shadowed by a system copy of its
    // family (the icon font's .woff2, decompressed at every start), one added after takes its
    // place. Filling the list costs nothing extra, the first font match does it.
    QFontDatabase::families();
    bool all = true;
    for (const char *file : {"Manrope-Regular.ttf", "Manrope-Medium.ttf", "Manrope-SemiBold.ttf", "Manrope-Bold.ttf",
                             "Manrope-ExtraBold.ttf", "MaterialIcons-Regular.ttf"}) {
        const QString path = QStringLiteral(":/fonts/") + QLatin1String(file);
        // The faces are stored uncompressed in the library, so they are handed over in place;
        // the file route would copy every face to the heap for the whole run.
        const QResource resource(path);
        const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                           ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                 reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())))
                           : QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            qDebug().noquote() << "Theme: font could not be loaded:" << path;
            all = false;
        }
    }
    return all;
}

} // namespace

void prefetchStyleSheet() { startOnce(startJobs().sheet, &bothLooksSheet); }

void prefetchAppFonts()
{
#ifdef Q_OS_LINUX
    if (qGuiApp)
        startOnce(startJobs().appFonts, &addAppFonts);
#endif
}

bool registerAppFonts()
{
    static const bool loaded = [] {
#ifdef Q_OS_LINUX
        if (startJobs().appFonts.valid())
            return startJobs().appFonts.get();
#endif
        return addAppFonts();
    }();
    return loaded;
}

namespace {

const QString &bothLooks()
{
    static const QString sheet = startJobs().sheet.valid() ? startJobs().sheet.get() : bothLooksSheet();
    return sheet;
}

// A widget named for another look is polished again: the style sheet drops its old rules and
// picks the ones of the look in force (the app's style renames it first).
void catchUp(QWidget *widget, const QString &look)
{
    if (widget->testAttribute(Qt::WA_WState_Polished) && widget->property(kLookProperty).toString() != look) {
        widget->style()->polish(widget);
        widget->update();
    }
}

// What is on screen now, top-level windows even hidden (they may be grabbed unshown). A hidden
// child and all below it wait for their showing (LookCatchUp), which every widget that turns
// visible gets.
void catchUpShown(QWidget *widget, const QString &look)
{
    catchUp(widget, look);
    for (QObject *child : widget->children()) {
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow()
            && !static_cast<QWidget *>(child)->isHidden())
            catchUpShown(static_cast<QWidget *>(child), look);
    }
}

class LookCatchUp : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            catchUp(static_cast<QWidget *>(watched), lookName(g_applied));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void applyTheme(Brightness brightness)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (brightness == g_applied && (g_appliedToApp || !app))
        return;
    g_applied = brightness;
    if (!app)
        return;
    const ThemeData &theme = themeFor(brightness);
    if (!g_appliedToApp) {
        // Fusion draws from the palette on every system, so both brightnesses look the same
        // on Linux and Windows.
        QApplication::setStyle(new AppStyle);
        QApplication::setFont(theme.text.bodyMedium.font);
    }
    QApplication::setPalette(theme.palette);
    if (!g_appliedToApp) {
        app->setStyleSheet(bothLooks());
        app->installEventFilter(new LookCatchUp(app));
        // Last: nothing above measures text, and the faces may still be coming in on the
        // thread prefetchAppFonts() started.
        registerAppFonts();
        g_appliedToApp = true;
        return;
    }
    const QString look = lookName(brightness);
    for (QWidget *window : QApplication::topLevelWidgets())
        catchUpShown(window, look);
}

void repolish(QWidget *widget)
{
    if (!widget)
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString cssColor(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color.name(QColor::HexArgb);
}

const AppColors &ThemeX::c() { return AppColors::of(g_applied); }
const TextTheme &ThemeX::t() { return themeFor(g_applied).text; }
Brightness ThemeX::brightness() { return g_applied; }
