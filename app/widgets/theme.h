#pragma once
#include "core/theme.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <array>

class QWidget;

// The app's look: one design in two brightnesses, applied process-wide as the application
// palette, the application font and ONE application style sheet generated from AppColors.
//
// How screens use it:
// - Colours and text styles: ThemeX::c() and ThemeX::t() give the theme applied right now.
//   Read them when painting or when building a widget; a widget that keeps a colour of its
//   own re-reads it on QEvent::PaletteChange / StyleChange (both arrive on every switch).
// - Standard widgets need nothing: the palette and the style sheet below style them.
// - Variants by dynamic property (set before the widget is shown, or call repolish()):
//     QPushButton               outlined button (text colour, `outline` border, radius 12)
//     QPushButton[kind="primary"]  filled yellow on ink; disabled `fill` with `textMuted`
//     QPushButton[kind="text"]  text button
//     QPushButton[kind="icon"]  borderless round icon button; its text is an icon glyph
//                               (Icons::glyph), drawn in the icon font at 24 px
//     QPushButton[kind="onInk"] outlined light button on the fixed ink surfaces
//     [tone="onInk"] on an icon or primary button there: light icon colours / a light ring
//     QPushButton[kind="bare"]  a press area over a picture: only the focus ring shows
//     QPushButton[kind="tile"]  a choice tile (`surfaceAlt`, radius 14); [tone="yellow"] tinted
//   A button with a style sheet of its own loses the look's focus ring (its own rules outrank
//   the application's): use one of these kinds instead, or give it a `:focus` rule.
//     QLineEdit etc.[error="true"]  error border in `bad`
//     QFrame[card="true"]       card: `surface`, 1 px `border`, radius 16
//     QFrame[card="alt"]        the same on the second surface `surfaceAlt`
//     QFrame[overlay="dialog"]  dialog surface, radius 20
//     QFrame[overlay="sheet"]   bottom-sheet surface, top corners radius 22
//     QFrame[overlay="snack"]   snack bar: `text` background; its QLabels in `inverseText`
//     QFrame[divider="true"]    1 px line in `border`
//     QLabel[textColor="secondary"|"muted"|"good"|"warn"|"bad"|"info"]  label colour
//   Fonts are never set by the style sheet except on buttons, so setFont(ThemeX::t().x.font)
//   on labels holds.

// Colours that do not change with the brightness.
namespace Brand {
inline const QColor yellow = QColor::fromRgba(0xFFFFC900);
inline const QColor ink = QColor::fromRgba(0xFF08090B);
inline const QColor white = QColor::fromRgba(0xFFFFFFFF);
} // namespace Brand

// The app's own named colours; one constant instance per brightness.
struct AppColors {
    Brightness brightness;
    QColor background;    // scaffold and app bar
    QColor surface;       // cards, inputs, dialogs, sheets, navigation bar
    QColor surfaceAlt;    // second surface
    QColor fill;          // muted fill: avatar, progress track, disabled button
    QColor text;          // main text and icons
    QColor textSecondary; // secondary text, input labels
    QColor textMuted;     // muted text, hints, small icons
    QColor border;        // card borders and dividers
    QColor outline;       // input outlines, outlined buttons, drag handle
    QColor inverseText;   // text on the main text colour
    std::array<QColor, 5> chart; // chart series, in this order
    QColor accent;        // progress indicators and chart accent
    QColor good, goodBg;
    QColor warn, warnBg;
    QColor bad, badBg;
    QColor info, infoBg;
    QColor mute, muteBg;
    QColor faint;         // calendar and chart marks

    static const AppColors &light();
    static const AppColors &dark();
    static const AppColors &of(Brightness brightness);
};

struct TextStyle {
    QFont font;          // family "Manrope", size, weight and letter spacing applied
    QColor color;
    qreal pixelSize = 0; // logical pixels
    int weight = 400;    // CSS weight
    qreal letterSpacing = 0;
    qreal lineHeight = 1.35; // multiple of the size
};

struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// Everything one brightness's look consists of.
struct ThemeData {
    Brightness brightness = Brightness::light;
    const AppColors *colors = nullptr;
    TextTheme text;
    QPalette palette;
};

ThemeData buildTheme(Brightness brightness);

// Makes `brightness` the applied theme: ThemeX answers with it, and (when a QApplication
// exists) the application palette is set from it; the font and the one style sheet holding
// both looks are set the first time, and a later switch re-polishes the widgets on screen at
// once and every other one as it shows. Repeating the brightness already applied does nothing. The maker of a ThemeController connects it
// (setLookApplier), so that listeners of ThemeController::changed read the new colours;
// tests may call it too.
void applyTheme(Brightness brightness);

// Registers the embedded Manrope faces and the icon font once per process; false when any
// of them could not be loaded (text then falls back to the system's sans-serif).
bool registerAppFonts();

// Starts reading the system's font configuration and font list (fontconfig, Linux) on a
// thread of its own, for the program's start: it is most of the first text's cost and
// needs nothing of Qt, so it runs beside the application object's and the window's making.
// registerAppFonts() waits for it. Elsewhere it does nothing.
void prefetchSystemFonts();
// Once the application object exists: registers the faces on a thread of their own (Linux),
// beside the window's making and the style sheet's parsing; registerAppFonts() waits for it.
// Qt's font database may be used from any thread.
void prefetchAppFonts();
// Makes the application's style sheet text (it needs the colours only) on a thread of its own,
// from the program's start; the first applyTheme() waits for it.
void prefetchStyleSheet();

// Re-evaluates the style sheet for `widget` after one of its dynamic properties changed.
void repolish(QWidget *widget);

// `color` at `alpha` (0 .. 1) as style sheet text, "#AARRGGBB": for a widget's own sheet on a
// fixed-colour surface.
QString cssColor(QColor color, qreal alpha = 1.0);

// How every screen reads the theme in force.
class ThemeX {
public:
    static const AppColors &c();
    static const TextTheme &t();
    static Brightness brightness();
};

