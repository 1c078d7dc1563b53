/*
 * Checks how the app's look is chosen, stored and drawn. Stored preferences and a desktop colour
 * scheme go into a ThemeController, which settles on a brightness and hands it to applyTheme; the
 * tests then read the result back from ThemeX, the application palette and pixels of rendered
 * widgets. The look is global to the process and the preferences file is shared by the tests, so
 * init() puts both back before each test and data row. The later tests check the fonts and the
 * reading of the desktop portal's setting, at the end against a fake portal served over a session
 * bus.
 */
#include <QtTest>

#include "widgets/icons.h"
#include "core/preferences.h"
#include "core/system_color_scheme.h"
#include "widgets/theme.h"
#include "support/tasks.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

using platform::ColorScheme;

namespace {

using ColorField = QColor AppColors::*;
// Maps the colour names used by the data rows to AppColors members, so one test body can check
// them all. A colour added to AppColors needs an entry here and a row in colourTable_data; the
// chart series colours are handled in colorOf instead.
const QList<std::pair<const char *, ColorField>> kFields = {
    {"background", &AppColors::background},       {"surface", &AppColors::surface},
    {"surfaceAlt", &AppColors::surfaceAlt},       {"fill", &AppColors::fill},
    {"text", &AppColors::text},                   {"textSecondary", &AppColors::textSecondary},
    {"textMuted", &AppColors::textMuted},         {"border", &AppColors::border},
    {"outline", &AppColors::outline},             {"inverseText", &AppColors::inverseText},
    {"accent", &AppColors::accent},               {"good", &AppColors::good},
    {"goodBg", &AppColors::goodBg},               {"warn", &AppColors::warn},
    {"warnBg", &AppColors::warnBg},               {"bad", &AppColors::bad},
    {"badBg", &AppColors::badBg},                 {"info", &AppColors::info},
    {"infoBg", &AppColors::infoBg},               {"mute", &AppColors::mute},
    {"muteBg", &AppColors::muteBg},               {"faint", &AppColors::faint},
};

// A named colour, or chart series colour "chartN".
QRgb colorOf(const AppColors &c, const QString &name)
{
    // The digits after the five letters of "chart" are the index: "chart3" leaves "3" and reads
    // c.chart.at(3). Text that is not a number would convert to 0 and quietly read the first
    // series colour.
    if (name.startsWith(QLatin1String("chart")))
        return c.chart.at(name.mid(5).toInt()).rgba();
    // A linear search is enough for this short list. The member pointer is applied to the
    // AppColors passed in, so the same name works for the light, the dark and the current colours.
    for (const auto &[field, member] : kFields) {
        if (name == QLatin1String(field))
            return (c.*member).rgba();
    }
    // Ends the whole test program, so a mistyped name in a data row cannot pass as some default
    // colour. It also means that no path leaves the function without a value.
    qFatal("unknown colour %s", qPrintable(name));
}

// grab() renders the widget even when it was never shown, so tests can check colours without a
// window. The point is counted in image pixels from the widget's top left corner, which matches
// widget coordinates at a device pixel ratio of 1.
QRgb pixelAt(QWidget *w, QPoint at) { return w->grab().toImage().pixel(at); }

// True when some pixel of the widget is within `tolerance` of `color` on every channel.
bool shows(QWidget *w, const QColor &color, int tolerance = 6)
{
    // The widget is rendered once and the scan works on that image. It is used for text, where the
    // position of a fully coloured pixel depends on the glyphs and cannot be given in advance.
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The tolerance applies to each channel by itself. Ink is (8, 9, 11), so with the
            // default of 6 a pixel of (14, 15, 17) still matches and one of (15, 9, 11) does not.
            // Alpha is not compared.
            if (qAbs(p.red() - color.red()) <= tolerance && qAbs(p.green() - color.green()) <= tolerance
                && qAbs(p.blue() - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

// A stand-in for the desktop portal's Settings object, served on its own bus connection.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // QDBusConnection is a handle: this copy refers to the same connection that the test registers
    // the object on, so signals leave from the sender that owns the service name.
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}
    // Read on every call, so a test can change the answer for the next reader without registering
    // the object again.
    int value = 1; // below 0: the setting is absent

    // Builds the signal message by hand and sends it on the bus. Namespace and key are free, so a
    // test can also announce settings that the reader has to ignore. It does not touch `value`: a
    // Read after it still gives the old answer.
    void emitChange(const QString &nameSpace, const QString &key, uint newValue)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(PortalColorScheme::kPath), QString::fromLatin1(PortalColorScheme::kInterface),
            QStringLiteral("SettingChanged"));
        // The QDBusVariant makes the third argument a D-Bus variant holding an unsigned integer.
        // Without it the message would carry a bare integer and have another signature.
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(newValue));
        m_bus.send(signal);
    }

public slots:
    // The slot's name is the D-Bus method name, so it has to keep its capital letter. It is
    // reachable because the object is registered with ExportAllSlots.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (value < 0 || nameSpace != QLatin1String(PortalColorScheme::kNamespace)
            || key != QLatin1String(PortalColorScheme::kKey)) {
            // Sending the error marks the call as answered, so the empty variant returned after it
            // is discarded and the caller gets only the error.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        // The portal wraps the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(value))));
    }

private:
    QDBusConnection m_bus;
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named like a test with
// _data added fills that test's table, and the test then runs once for each row.
class ThemeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The one file that all tests share. Opening a second Preferences on it is how a test sees
    // what was really stored.
    QString prefsPath() const { return m_dir.filePath(QStringLiteral("preferences.json")); }

private slots:
    // Runs before each data row too, not just before each test function. Without it a mode stored
    // by one row would be loaded by the next, and a test that expects to start in the light look
    // could start in the dark one.
    void init()
    {
        QFile::remove(prefsPath());
        applyTheme(Brightness::light);
    }

    // The stored text is parsed as JSON, which is why strings carry their own quotes: "\"\""
    // stores an empty string, while "" stores no key at all. Only the exact lower-case names
    // count; other case, padding, unknown words and values that are not strings all fall back to
    // system.
    void storedModeLoads_data()
    {
        QTest::addColumn<QString>("stored"); // JSON text of the stored value; empty: missing
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("system") << "\"system\"" << ThemeMode::system;
        QTest::newRow("light") << "\"light\"" << ThemeMode::light;
        QTest::newRow("dark") << "\"dark\"" << ThemeMode::dark;
        QTest::newRow("capital letter") << "\"Dark\"" << ThemeMode::system;
        QTest::newRow("all capitals") << "\"LIGHT\"" << ThemeMode::system;
        QTest::newRow("padded") << "\" dark\"" << ThemeMode::system;
        QTest::newRow("other text") << "\"sepia\"" << ThemeMode::system;
        QTest::newRow("empty text") << "\"\"" << ThemeMode::system;
        QTest::newRow("missing") << "" << ThemeMode::system;
        QTest::newRow("number") << "2" << ThemeMode::system;
        QTest::newRow("boolean") << "true" << ThemeMode::system;
    }

    void storedModeLoads()
    {
        QFETCH(QString, stored);
        QFETCH(ThemeMode, mode);
        {
            // The seeding object is gone before the one under test is made, so the mode can only
            // come from what was stored. The unrelated key is written in each row, so the
            // "missing" row loads a store that has content but no theme_mode.
            Preferences seed(prefsPath());
            seed.setString(QStringLiteral("other"), QStringLiteral("x"));
            if (!stored.isEmpty())
                seed.setValue(QStringLiteral("theme_mode"), JsonValue::parse(stored.toStdString()));
        }
        Preferences prefs(prefsPath());
        // A dark system tells mode system from mode light by brightness. It cannot tell system
        // from dark, as both end up dark, so the mode itself is compared as well.
        ThemeController theme(&prefs, new FixedColorScheme(ColorScheme::dark));
        theme.setLookApplier(&applyTheme);
        // Whatever is stored, the mode is system until load() has run.
        QCOMPARE(theme.mode(), ThemeMode::system);
        QSignalSpy changed(&theme, &ThemeController::changed);
        QVERIFY(finish(theme.load()).ok());
        QCOMPARE(theme.mode(), mode);
        // Loading announces itself once even when the loaded mode is the one already in force, as
        // in the "system" and fallback rows.
        QCOMPARE(changed.count(), 1);
        // Mode system follows the (dark) system; the others force their own brightness.
        QCOMPARE(theme.brightness(), mode == ThemeMode::light ? Brightness::light : Brightness::dark);
        // The brightness has also reached the global look, through the applier set above.
        QCOMPARE(ThemeX::brightness(), theme.brightness());
    }

    // An empty "before" means that nothing is stored. The two "same" rows set the mode that is
    // already in force: they still expect one notification and one write, and the last one puts
    // "system" in a store that had no entry.
    void setNotifiesAndStores_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("stored");
        QTest::newRow("to dark") << "light" << ThemeMode::dark << "dark";
        QTest::newRow("to light") << "dark" << ThemeMode::light << "light";
        QTest::newRow("to system") << "dark" << ThemeMode::system << "system";
        QTest::newRow("same dark") << "dark" << ThemeMode::dark << "dark";
        QTest::newRow("same system, never stored") << "" << ThemeMode::system << "system";
    }

    void setNotifiesAndStores()
    {
        QFETCH(QString, before);
        QFETCH(ThemeMode, mode);
        QFETCH(QString, stored);
        if (!before.isEmpty())
            Preferences(prefsPath()).setString(QStringLiteral("theme_mode"), before);
        Preferences prefs(prefsPath());
        ThemeController theme(&prefs, new FixedColorScheme());
        // Loading comes before the spies are made, so its own notification is not counted as one
        // of set()'s.
        QVERIFY(finish(theme.load()).ok());

        QSignalSpy changed(&theme, &ThemeController::changed);
        QSignalSpy written(&prefs, &Preferences::changed);
        // The mode is in force when listeners hear of it, before it is stored.
        connect(&theme, &ThemeController::changed, this, [&] {
            // A failed QCOMPARE here returns from the lambda only, yet it still marks the test as
            // failed. The lambda captures locals by reference, which holds because the connection
            // ends with `theme`, destroyed before the spy it reads could be used again.
            QCOMPARE(theme.mode(), mode);
            QCOMPARE(written.count(), 0);
        });
        QVERIFY(finish(theme.set(mode)).ok());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(written.count(), 1);
        // On disk, behind the store's prefix, as the mode's name.
        QCOMPARE(Preferences(prefsPath()).getString(QStringLiteral("theme_mode")), stored);
        QFile file(prefsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // For "dark" the bytes looked for are "app.theme_mode":"dark", with no space after the
        // colon, so this pins the compact JSON layout as well as the prefix and the name.
        QVERIFY(file.readAll().contains(QStringLiteral("\"app.theme_mode\":\"%1\"").arg(stored).toUtf8()));
    }

    void systemModeFollowsScheme()
    {
        Preferences prefs(prefsPath());
        // The pointer is kept after the controller has been given the scheme, so that the test can
        // play the part of a desktop whose setting changes.
        auto *scheme = new FixedColorScheme(ColorScheme::unknown);
        ThemeController theme(&prefs, scheme);
        theme.setLookApplier(&applyTheme);
        QVERIFY(finish(theme.load()).ok());
        QCOMPARE(theme.brightness(), Brightness::light); // no preference reads as light
        QSignalSpy changed(&theme, &ThemeController::changed);

        scheme->setScheme(ColorScheme::dark);
        QCOMPARE(theme.brightness(), Brightness::dark);
        QCOMPARE(ThemeX::brightness(), Brightness::dark);
        // Notifications are counted by change of brightness, not by change of scheme: unknown to
        // dark is one and dark to light the second, while light to unknown below adds none.
        QCOMPARE(changed.count(), 1);
        scheme->setScheme(ColorScheme::light);
        QCOMPARE(ThemeX::brightness(), Brightness::light);
        QCOMPARE(changed.count(), 2);
        // Unknown after light is still light: nothing to announce.
        scheme->setScheme(ColorScheme::unknown);
        QCOMPARE(changed.count(), 2);

        // A chosen mode ignores the system.
        QVERIFY(finish(theme.set(ThemeMode::light)).ok());
        // Choosing a mode has announced itself, so the spy is emptied before checking that the
        // system's change stays silent.
        changed.clear();
        scheme->setScheme(ColorScheme::dark);
        QCOMPARE(theme.brightness(), Brightness::light);
        QCOMPARE(ThemeX::brightness(), Brightness::light);
        QCOMPARE(changed.count(), 0);
        // Back to system picks up the system's current choice.
        QVERIFY(finish(theme.set(ThemeMode::system)).ok());
        QCOMPARE(ThemeX::brightness(), Brightness::dark);
    }

    // Each row gives one colour in both looks as 0xAARRGGBB. The expected values are written out
    // here and not taken from AppColors, so an accidental edit of the palette shows up as a
    // failure.
    void colourTable_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<uint>("light");
        QTest::addColumn<uint>("dark");
        // The field name serves twice: as the row's name in the test output and as the key for
        // colorOf. The uint type matches the columns; streaming another type into them would stop
        // the test.
        const auto row = [](const char *field, uint light, uint dark) {
            QTest::newRow(field) << QString::fromLatin1(field) << light << dark;
        };
        row("background", 0xFFF5F3EF, 0xFF08090B);
        row("surface", 0xFFFFFFFF, 0xFF121317);
        row("surfaceAlt", 0xFFF9F8F5, 0xFF181A1F);
        row("fill", 0xFFF1EEE8, 0xFF1D1F25);
        row("text", 0xFF08090B, 0xFFF5F3EF);
        row("textSecondary", 0xFF4E5057, 0xFFB4B5B7);
        row("textMuted", 0xFF6C6E75, 0xFF8E9096);
        row("border", 0xFFE7E4DD, 0xFF23252B);
        row("outline", 0xFFD5D1C8, 0xFF34363D);
        // inverseText equals background in both looks, and text has the same pair swapped round.
        // Whoever changes one of the three has to decide about the others.
        row("inverseText", 0xFFF5F3EF, 0xFF08090B);
        row("chart0", 0xFFD19A00, 0xFFB58B00);
        row("chart1", 0xFF2F6FDE, 0xFF3F7FE8);
        row("chart2", 0xFFC2410C, 0xFFD9561F);
        row("chart3", 0xFF0F9D8A, 0xFF109A85);
        row("chart4", 0xFF8B5CF6, 0xFF8E6AEA);
        // Accent is the brand ink in the light look and the brand yellow in the dark one, the same
        // values as fixedColours checks.
        row("accent", 0xFF08090B, 0xFFFFC900);
        row("good", 0xFF1A7F4B, 0xFF52C98A);
        row("goodBg", 0xFFE6F4EC, 0xFF12261C);
        row("warn", 0xFF9A5B00, 0xFFEDB04F);
        row("warnBg", 0xFFFBF0DC, 0xFF2A2110);
        row("bad", 0xFFC0292B, 0xFFF27B7B);
        row("badBg", 0xFFFBE9E9, 0xFF2C1516);
        row("info", 0xFF1F5FC4, 0xFF79A9F5);
        row("infoBg", 0xFFE7EFFB, 0xFF14213A);
        row("mute", 0xFF6C6E75, 0xFF9A9CA2);
        row("muteBg", 0xFFEFEDE8, 0xFF1E2025);
        row("faint", 0xFFA9A69E, 0xFF5E6066);
    }

    void colourTable()
    {
        QFETCH(QString, field);
        QFETCH(uint, light);
        QFETCH(uint, dark);
        // The two palettes are compared directly first, whatever look is in force. The comparison
        // after applyTheme then shows that ThemeX::c() hands out the palette of the look just
        // applied.
        QCOMPARE(colorOf(AppColors::light(), field), QRgb(light));
        QCOMPARE(colorOf(AppColors::dark(), field), QRgb(dark));
        // What screens read follows the theme applied.
        applyTheme(Brightness::light);
        QCOMPARE(colorOf(ThemeX::c(), field), QRgb(light));
        applyTheme(Brightness::dark);
        QCOMPARE(colorOf(ThemeX::c(), field), QRgb(dark));
    }

    // The brand colours take no brightness, so they are compared once and not per look.
    void fixedColours()
    {
        QCOMPARE(Brand::yellow.rgba(), QRgb(0xFFFFC900));
        QCOMPARE(Brand::ink.rgba(), QRgb(0xFF08090B));
        QCOMPARE(Brand::white.rgba(), QRgb(0xFFFFFFFF));
    }

    // Sizes and spacing are in pixels. Of these styles only bodySmall takes the muted text colour.
    void textStyles_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<bool>("muted");
        QTest::newRow("displaySmall") << "displaySmall" << 34.0 << 500 << -1.0 << false;
        QTest::newRow("headlineMedium") << "headlineMedium" << 26.0 << 600 << -0.6 << false;
        QTest::newRow("headlineSmall") << "headlineSmall" << 22.0 << 600 << -0.4 << false;
        QTest::newRow("titleLarge") << "titleLarge" << 19.0 << 600 << -0.3 << false;
        QTest::newRow("titleMedium") << "titleMedium" << 15.5 << 600 << -0.1 << false;
        QTest::newRow("titleSmall") << "titleSmall" << 14.0 << 500 << 0.0 << false;
        QTest::newRow("bodyLarge") << "bodyLarge" << 15.0 << 400 << 0.0 << false;
        QTest::newRow("bodyMedium") << "bodyMedium" << 14.0 << 400 << 0.0 << false;
        QTest::newRow("bodySmall") << "bodySmall" << 12.5 << 400 << 0.0 << true;
        QTest::newRow("labelLarge") << "labelLarge" << 14.5 << 600 << 0.0 << false;
        QTest::newRow("labelMedium") << "labelMedium" << 12.5 << 500 << 0.0 << false;
        QTest::newRow("labelSmall") << "labelSmall" << 11.5 << 500 << 0.0 << false;
    }

    void textStyles()
    {
        QFETCH(QString, style);
        QFETCH(qreal, size);
        QFETCH(int, weight);
        QFETCH(qreal, spacing);
        QFETCH(bool, muted);
        // Each row's name must have an entry here. For an unknown name value() gives a null member
        // pointer, and applying that is undefined behaviour instead of a readable test failure.
        const QHash<QString, TextStyle TextTheme::*> styles = {
            {"displaySmall", &TextTheme::displaySmall},   {"headlineMedium", &TextTheme::headlineMedium},
            {"headlineSmall", &TextTheme::headlineSmall}, {"titleLarge", &TextTheme::titleLarge},
            {"titleMedium", &TextTheme::titleMedium},     {"titleSmall", &TextTheme::titleSmall},
            {"bodyLarge", &TextTheme::bodyLarge},         {"bodyMedium", &TextTheme::bodyMedium},
            {"bodySmall", &TextTheme::bodySmall},         {"labelLarge", &TextTheme::labelLarge},
            {"labelMedium", &TextTheme::labelMedium},     {"labelSmall", &TextTheme::labelSmall},
        };
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            applyTheme(b);
            // Fetched again after each applyTheme, since the text colours belong to the look in
            // force.
            const TextStyle &s = ThemeX::t().*styles.value(style);
            QCOMPARE(s.font.family(), QStringLiteral("Manrope"));
            QCOMPARE(s.pixelSize, size);
            // A point is 1/72 inch and a pixel 1/96, hence the factor of 0.75: 34 px become 25.5
            // pt and 12.5 px become 9.375 pt.
            QCOMPARE(s.font.pointSizeF(), size * 0.75);
            QCOMPARE(s.weight, weight);
            QCOMPARE(int(s.font.weight()), weight);
            // The style keeps the exact spacing while the font keeps a rounded one. For -0.6 that
            // is 38.4 steps, stored as about 38: -38/64 is -0.59375, which is 0.00625 off and
            // within the 0.015625 allowed below.
            QCOMPARE(s.letterSpacing, spacing);
            // QFont keeps spacing in 1/64 px steps.
            QVERIFY(qAbs(s.font.letterSpacing() - spacing) <= 1.0 / 64);
            QCOMPARE(s.font.letterSpacingType(), QFont::AbsoluteSpacing);
            QCOMPARE(s.lineHeight, 1.35);
            QCOMPARE(s.color, muted ? ThemeX::c().textMuted : ThemeX::c().text);
        }
    }

    void styleSheetFollowsTheChange()
    {
        Preferences prefs(prefsPath());
        ThemeController theme(&prefs, new FixedColorScheme());
        theme.setLookApplier(&applyTheme);
        QVERIFY(finish(theme.set(ThemeMode::light)).ok());
        // One application sheet holds both looks; a switch never sets another.
        const QString sheet = qApp->styleSheet();
        // QColor::name() gives lower-case #rrggbb, so the sheet has to write its colours in that
        // form for this check to find them.
        QVERIFY(sheet.contains(AppColors::light().surface.name()) && sheet.contains(AppColors::dark().surface.name()));
        QCOMPARE(QApplication::palette().color(QPalette::Window), AppColors::light().background);

        // Both frames are made before the switch and kept through it, so the later pixels show
        // that existing widgets are recoloured and not only new ones. The "card" property picks
        // the rule: true for the normal card, "alt" for the other surface.
        QFrame card;
        card.setProperty("card", true);
        card.resize(200, 120);
        QFrame alt;
        alt.setProperty("card", "alt");
        alt.resize(200, 120);
        // (100, 60) is the middle of the 200 by 120 frame and (100, 0) the middle of its top row,
        // where the border is drawn, far from the corners.
        QCOMPARE(pixelAt(&card, {100, 60}), AppColors::light().surface.rgba());
        QCOMPARE(pixelAt(&card, {100, 0}), AppColors::light().border.rgba());
        QCOMPARE(pixelAt(&alt, {100, 60}), AppColors::light().surfaceAlt.rgba());

        QVERIFY(finish(theme.set(ThemeMode::dark)).ok());
        QCOMPARE(qApp->styleSheet(), sheet);
        QCOMPARE(QApplication::palette().color(QPalette::Window), AppColors::dark().background);
        QCOMPARE(pixelAt(&card, {100, 60}), AppColors::dark().surface.rgba());
        QCOMPARE(pixelAt(&card, {100, 0}), AppColors::dark().border.rgba());
        QCOMPARE(pixelAt(&alt, {100, 60}), AppColors::dark().surfaceAlt.rgba());
        QCOMPARE(QApplication::font().family(), QStringLiteral("Manrope"));
    }

    // A switch re-polishes what is on screen at once and the rest as it shows: a page visited
    // before the switch, and a label hidden on the page shown, come back in the new look.
    void switchRecoloursPagesShownLater()
    {
        applyTheme(Brightness::light);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *stack = new QStackedWidget(&window);
        layout->addWidget(stack);
        // The parts of a page that are checked after a switch: the label is visible with its page,
        // while the note stays hidden until the test shows it.
        struct Page {
            QFrame *card;
            QLabel *label;
            QLabel *note;
            QPushButton *button;
        };
        QList<Page> pages;
        for (int i = 0; i < 2; ++i) {
            auto *card = new QFrame;
            card->setProperty("card", true);
            auto *column = new QVBoxLayout(card);
            auto *label = new QLabel(QStringLiteral("Worked today"), card);
            label->setProperty("textColor", "secondary");
            auto *note = new QLabel(QStringLiteral("Saved"), card);
            note->setProperty("textColor", "muted");
            // Hidden explicitly, so it stays hidden when its page is shown. That makes it the case
            // of a widget that missed the switch although its page did not.
            note->hide();
            auto *button = new QPushButton(QStringLiteral("Open"), card);
            // Text in the plain text colour, from the card it stands on.
            auto *plain = new QLabel(QStringLiteral("Today"), card);
            // This label has no textColor property and is not part of Page, so it is looked up by
            // its name later.
            plain->setObjectName(QStringLiteral("plain"));
            column->addWidget(plain);
            column->addWidget(label);
            column->addWidget(note);
            column->addWidget(button);
            stack->addWidget(card);
            pages << Page{card, label, note, button};
        }
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Visits the second page and goes back, so both pages have been shown in the light look
        // before the first switch. A page never shown would take its first styling in the new look
        // and prove nothing.
        stack->setCurrentIndex(1);
        QCoreApplication::processEvents();
        stack->setCurrentIndex(0);
        QCoreApplication::processEvents();

        // Dark comes first because light is in force, so both passes are real changes. Each pass
        // ends on the other page: the first begins on page 0 and ends on page 1, the second goes
        // from 1 back to 0.
        for (const Brightness b : {Brightness::dark, Brightness::light}) {
            applyTheme(b);
            const AppColors &c = AppColors::of(b);
            const Page &shown = pages[stack->currentIndex()];
            // Four pixels above the bottom edge lies in the margin under the last button, so the
            // card's own surface is read and not a child's.
            QCOMPARE(pixelAt(shown.card, {shown.card->width() / 2, shown.card->height() - 4}), c.surface.rgba());
            QCOMPARE(shown.label->palette().color(QPalette::WindowText), c.textSecondary);
            // Showing the note is what brings it up to date, so its colour is read between show()
            // and hide().
            shown.note->show();
            QCOMPARE(shown.note->palette().color(QPalette::WindowText), c.textMuted);
            shown.note->hide();
            // With two pages, 1 minus the index is the other one. No events are processed before
            // the checks that follow, so the page has to be right as soon as it is shown.
            stack->setCurrentIndex(1 - stack->currentIndex());
            const Page &later = pages[stack->currentIndex()];
            QCOMPARE(pixelAt(later.card, {later.card->width() / 2, later.card->height() - 4}), c.surface.rgba());
            QCOMPARE(later.label->palette().color(QPalette::WindowText), c.textSecondary);
            QCOMPARE(later.button->palette().color(QPalette::ButtonText), c.text);
            for (const Page &page : pages) {
                // The page not on screen may still have the old look, as it is only brought up to
                // date when shown, so it is left out here.
                if (page.card->isVisible())
                    QCOMPARE(page.card->findChild<QLabel *>(QStringLiteral("plain"))->palette().color(QPalette::WindowText),
                             c.text);
            }
        }
    }

    // Tab goes from a control to the next one, passing the scroll area between them, where
    // it would stop without showing where it is.
    void scrollAreasAreNoTabStop()
    {
        applyTheme(Brightness::light);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("Before"));
        auto *area = new QScrollArea;
        auto *inside = new QPushButton(QStringLiteral("Inside"));
        area->setWidget(inside);
        layout->addWidget(before);
        layout->addWidget(area);
        window.show();
        window.activateWindow();
        // Keyboard focus exists only in the active window. Without this wait focusWidget() could
        // be null and the comparison would fail for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        // If the scroll area took Tab focus, it would be the focus widget here, as it comes
        // between the two buttons.
        QCOMPARE(QApplication::focusWidget(), inside);
    }

    void disabledPrimaryButton()
    {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            applyTheme(b);
            const AppColors &c = AppColors::of(b);
            QPushButton button(QStringLiteral("Check in"));
            button.setProperty("kind", "primary");
            button.resize(160, 50);
            // (80, 3) is the middle of the width, just inside the top edge and above the text, so
            // it reads the button's fill.
            QCOMPARE(pixelAt(&button, {80, 3}), Brand::yellow.rgba());
            QVERIFY(shows(&button, Brand::ink));
            button.setEnabled(false);
            QCOMPARE(pixelAt(&button, {80, 3}), c.fill.rgba());
            QVERIFY(shows(&button, c.textMuted));
            // The wider tolerance also rules out slightly lightened ink, but it has little room.
            // The dark look's fill is (29, 31, 37), which differs from ink by 21, 22 and 26, so a
            // tolerance of 26 would match the background itself.
            QVERIFY(!shows(&button, Brand::ink, 20));
            QVERIFY(button.minimumSizeHint().height() >= 50);
        }
    }

    // The keyboard's place shows on every kind of button in both looks (ink on the yellow and
    // red ones, light on the ink surfaces), and the ring moves nothing: the size stays.
    void focusRing_data()
    {
        // "text" stands for the text colour of the look being tested, while "ink" and "light" are
        // the same in both looks. The tone can change the ring of a kind: primary has an ink ring
        // by itself and a light one with onInk.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("ring");
        QTest::newRow("outlined") << "" << "" << "text";
        QTest::newRow("primary") << "primary" << "" << "ink";
        QTest::newRow("danger") << "danger" << "" << "ink";
        QTest::newRow("text") << "text" << "" << "text";
        QTest::newRow("icon") << "icon" << "" << "text";
        QTest::newRow("on the today card") << "onInk" << "" << "light";
        QTest::newRow("icon on the sidebar") << "icon" << "onInk" << "light";
        QTest::newRow("yellow on the today card") << "primary" << "onInk" << "light";
        QTest::newRow("over a photo") << "bare" << "" << "text";
        QTest::newRow("tile") << "tile" << "" << "text";
        QTest::newRow("yellow tile") << "tile" << "yellow" << "text";
    }

    void focusRing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tone);
        QFETCH(QString, ring);
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            applyTheme(b);
            const AppColors &c = AppColors::of(b);
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            auto *other = new QPushButton(QStringLiteral("Other"), &window);
            auto *button = new QPushButton(kind == QLatin1String("icon") ? QStringLiteral("x") : QStringLiteral("Start break"), &window);
            // Properties are set before the window is shown, so the style sheet's rules see them
            // when the button is first styled. Set later, they would need a repolish, as in
            // inputBorders. An empty value leaves the property unset, which is the plain button.
            if (!kind.isEmpty())
                button->setProperty("kind", kind);
            if (!tone.isEmpty())
                button->setProperty("tone", tone);
            layout->addWidget(other);
            layout->addWidget(button);
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // Parks the focus on the other button, so that the size and the edge are first read
            // from an unfocused one.
            other->setFocus();
            const QSize size = button->sizeHint();
            const QRgb colour = (ring == QLatin1String("ink")     ? Brand::ink
                                 : ring == QLatin1String("light") ? QColor(0xF5, 0xF3, 0xEF)
                                                                  : c.text)
                                    .rgba();
            const QPoint edge(button->width() / 2, 0);
            // The edge must not have the ring's colour yet; otherwise the match after setFocus()
            // would prove nothing.
            QVERIFY(pixelAt(button, edge) != colour);
            button->setFocus();
            QVERIFY(button->hasFocus());
            QCOMPARE(pixelAt(button, edge), colour);
            QCOMPARE(button->sizeHint(), size);
        }
    }

    // Sizes the sheet gives without a colour, alike in both looks and in either order of
    // switching: the scroll bars' thickness, the text, icon and bare buttons' heights (below
    // the 48 of a plain button, so the kind's own rule applies).
    void sizesInBothLooks_data()
    {
        // "width" selects the side that is measured: the width of a vertical bar, the height of
        // everything else. The scroll bars have to be exactly 10, while the buttons have a range.
        QTest::addColumn<QString>("widget");
        QTest::addColumn<bool>("width");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        QTest::newRow("vertical scroll bar") << "vbar" << true << 10 << 10;
        QTest::newRow("horizontal scroll bar") << "hbar" << false << 10 << 10;
        QTest::newRow("text button") << "text" << false << 40 << 47;
        QTest::newRow("icon button") << "icon" << false << 40 << 47;
        QTest::newRow("bare button over a picture") << "bare" << false << 0 << 39;
    }

    void sizesInBothLooks()
    {
        QFETCH(QString, widget);
        QFETCH(bool, width);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        // init() leaves the light look, so the three passes cover light to dark, dark to light and
        // light to dark again. A size rule lost in one direction of switching shows up.
        for (const Brightness b : {Brightness::dark, Brightness::light, Brightness::dark}) {
            applyTheme(b);
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            QWidget *made = nullptr;
            if (widget == QLatin1String("vbar") || widget == QLatin1String("hbar")) {
                made = new QScrollBar(widget == QLatin1String("vbar") ? Qt::Vertical : Qt::Horizontal, &window);
            } else {
                // The row's widget name is also the value of the kind property. The bare button
                // gets no text, so its height does not come from a line of text.
                auto *button = new QPushButton(widget == QLatin1String("bare") ? QString() : QStringLiteral("x"), &window);
                button->setProperty("kind", widget);
                made = button;
            }
            layout->addWidget(made);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const int size = width ? made->sizeHint().width() : made->sizeHint().height();
            QVERIFY2(size >= atLeast && size <= atMost,
                     qPrintable(QStringLiteral("%1 in the %2 look: %3").arg(widget, b == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(size)));
        }
    }

    // Text fields by the style sheet, combo and spin boxes by the app's style: the same
    // outline, the same error border, the same height.
    void inputBorders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line edit") << "line edit";
        QTest::newRow("combo box") << "combo box";
        QTest::newRow("spin box") << "spin box";
    }

    void inputBorders()
    {
        QFETCH(QString, kind);
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            applyTheme(b);
            const AppColors &c = AppColors::of(b);
            // The fields have no parent, so the pointer frees each one at the end of its pass, and
            // the next look starts with a new field.
            std::unique_ptr<QWidget> field;
            if (kind == QLatin1String("line edit"))
                field = std::make_unique<QLineEdit>(QStringLiteral("Casual"));
            else if (kind == QLatin1String("combo box"))
                field = std::make_unique<QComboBox>();
            else
                field = std::make_unique<QSpinBox>();
            field->resize(200, field->sizeHint().height());
            QVERIFY(field->sizeHint().height() >= 50);
            // The top row in the middle of the width is the outline, and the point 20 pixels below
            // it is inside the field.
            QCOMPARE(pixelAt(field.get(), {100, 0}), c.outline.rgba());
            QCOMPARE(pixelAt(field.get(), {100, 20}), c.surface.rgba());
            field->setProperty("error", true);
            // Changing a property does not by itself make a style look at its rules again; without
            // this call the border could keep the normal outline.
            repolish(field.get());
            QCOMPARE(pixelAt(field.get(), {100, 0}), c.bad.rgba());
        }
    }

    void fontsAndIcons()
    {
        QVERIFY(registerAppFonts());
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(QStringLiteral("Manrope")));
        QVERIFY(families.contains(QString::fromLatin1(Icons::kFontFamily)));
        const QStringList manropeStyles = QFontDatabase::styles(QStringLiteral("Manrope"));
        for (const char *style : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"})
            QVERIFY2(manropeStyles.contains(QLatin1String(style)), style);

        // The face drawn is the embedded one, not a system copy of the family (a .woff2 copy
        // decodes with its own head table: the transformed-font flag set).
        QFile embedded(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        QVERIFY(embedded.open(QIODevice::ReadOnly));
        // The head table holds the font's checksum and flags, so it tells apart two files of the
        // same family. It does not depend on the size of 24 asked for.
        const QByteArray head = QRawFont(embedded.readAll(), 24).fontTable("head");
        // Two empty tables would compare equal, so the next check means something only once this
        // one holds.
        QVERIFY(!head.isEmpty());
        QCOMPARE(QRawFont::fromFont(Icons::font(24)).fontTable("head").toHex(), head.toHex());

        // Every code point the app names exists in the embedded icon font.
        const QFontMetricsF metrics(Icons::font(24));
        for (const Icons::Named &icon : Icons::all())
            QVERIFY2(metrics.inFontUcs4(icon.codePoint), icon.name);
        QCOMPARE(Icons::glyph(QStringLiteral("check_circle")), Icons::glyph(Icons::checkCircle));
        // Exactly one code point is expected, and a name that is not known gives empty text
        // instead of some substitute glyph.
        QCOMPARE(Icons::glyph(QStringLiteral("check_circle")).toUcs4(), QList<uint>{0xE86C});
        QVERIFY(Icons::glyph(QStringLiteral("no_such_icon")).isEmpty());
    }

    void portalValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<ColorScheme>("scheme");
        // Wraps a value the way it arrives over D-Bus. Applied twice it gives a variant within a
        // variant, which is what FakePortal::Read answers.
        const auto wrap = [](const QVariant &v) { return QVariant::fromValue(QDBusVariant(v)); };
        QTest::newRow("0 no preference") << QVariant(uint(0)) << ColorScheme::unknown;
        QTest::newRow("1 dark") << QVariant(uint(1)) << ColorScheme::dark;
        QTest::newRow("2 light") << QVariant(uint(2)) << ColorScheme::light;
        QTest::newRow("3 unknown") << QVariant(uint(3)) << ColorScheme::unknown;
        QTest::newRow("signed 1") << QVariant(int(1)) << ColorScheme::dark;
        QTest::newRow("one variant") << wrap(uint(1)) << ColorScheme::dark;
        QTest::newRow("variant in variant") << wrap(wrap(uint(2))) << ColorScheme::light;
        // QVariant would convert both the text "1" and the real 1.0 to the integer 1, which means
        // dark. These rows require the type to be checked before the value is used.
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << ColorScheme::unknown;
        QTest::newRow("real 1") << QVariant(1.0) << ColorScheme::unknown;
        QTest::newRow("absent") << QVariant() << ColorScheme::unknown;
    }

    void portalValues()
    {
        QFETCH(QVariant, value);
        QFETCH(ColorScheme, scheme);
        QCOMPARE(PortalColorScheme::fromPortalValue(value), scheme);
    }

    void portalWithoutBus()
    {
        // A connection name that was never opened gives a disconnected QDBusConnection. The object
        // must be settled straight from its constructor, since no answer will ever come.
        PortalColorScheme portal(QDBusConnection(QStringLiteral("no-such-connection")));
        QVERIFY(portal.settled());
        QCOMPARE(portal.scheme(), ColorScheme::unknown);
    }

    // Over a private session bus (the suite runs under dbus-run-session).
    void portalOverTheBus()
    {
        QDBusConnection client = QDBusConnection::sessionBus();
        // QSKIP leaves only this test function, so a machine without a session bus still runs the
        // rest.
        if (!client.isConnected())
            QSKIP("no session bus");

        // No portal on the bus: answers unknown. (Whether it has settled by the time the
        // constructor returns depends on how fast the bus answers, so that is not checked.)
        {
            PortalColorScheme portal(client);
            QTRY_VERIFY(portal.settled());
            QCOMPARE(portal.scheme(), ColorScheme::unknown);
        }

        // A second connection of its own makes the calls really travel over the bus. Both ends
        // live in this thread, so the fake can answer only while the event loop runs; the QTRY_
        // macros below run it while they wait.
        QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                               QStringLiteral("fake-portal"));
        FakePortal fake(server);
        // The object is registered before the service name, so whoever sees the name appear finds
        // the object already there.
        QVERIFY(server.registerObject(QString::fromLatin1(PortalColorScheme::kPath), &fake,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QString::fromLatin1(PortalColorScheme::kService)));
        // A failed check returns from the function early, and the guard then still takes the
        // service off the bus. It is declared after `fake`, so it runs before `fake` is destroyed.
        const auto cleanup = qScopeGuard([&] {
            server.unregisterService(QString::fromLatin1(PortalColorScheme::kService));
            server.unregisterObject(QString::fromLatin1(PortalColorScheme::kPath));
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        });

        // The setting is absent: no preference.
        fake.value = -1;
        {
            PortalColorScheme portal(client);
            QTRY_VERIFY(portal.settled());
            QCOMPARE(portal.scheme(), ColorScheme::unknown);
        }

        fake.value = 1;
        auto *portal = new PortalColorScheme(client);
        Preferences prefs(prefsPath());
        ThemeController theme(&prefs, portal);
        theme.setLookApplier(&applyTheme);
        QVERIFY(finish(theme.load()).ok());
        // The spy starts after load(), so the one change counted below is the portal's answer
        // turning the light look dark.
        QSignalSpy changed(&theme, &ThemeController::changed);
        QTRY_COMPARE(portal->scheme(), ColorScheme::dark);
        QCOMPARE(theme.brightness(), Brightness::dark);
        QCOMPARE(ThemeX::brightness(), Brightness::dark);
        QCOMPARE(changed.count(), 1);

        // Changes of other settings are not ours; a setting of 0 is no preference (light).
        QSignalSpy portalChanged(portal, &ColorSchemeSource::changed);
        // The first two carry 2, which means light, so a reader that wrongly took either would go
        // dark, light, unknown and report two changes. One sender's messages arrive in order: once
        // the third has taken effect, the first two have been handled and the count of 1 shows
        // they were ignored.
        fake.emitChange(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 2);
        fake.emitChange(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 2);
        fake.emitChange(QString::fromLatin1(PortalColorScheme::kNamespace),
                        QString::fromLatin1(PortalColorScheme::kKey), 0);
        QTRY_COMPARE(portal->scheme(), ColorScheme::unknown);
        QCOMPARE(portalChanged.count(), 1);
        QCOMPARE(ThemeX::brightness(), Brightness::light);
        // Unknown reads as light, so the controller reports a second change after the one to dark.
        QCOMPARE(changed.count(), 2);

        fake.emitChange(QString::fromLatin1(PortalColorScheme::kNamespace),
                        QString::fromLatin1(PortalColorScheme::kKey), 1);
        QTRY_COMPARE(ThemeX::brightness(), Brightness::dark);
    }
};

// Widgets, palette and style sheet need a QApplication, which this macro creates. The .moc file is
// included after it because the Q_OBJECT classes are declared in this source file and not in a
// header.
QTEST_MAIN(ThemeTest)
#include "test_theme.moc"
