#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>

class ColorSchemeSource;
class Preferences;

// Which brightness the app shows; the look itself (colours, fonts, style sheet) is the UI
// kit's (widgets/theme.h).
enum class Brightness { light, dark };

enum class ThemeMode { system, light, dark };

// The user's choice of system, light or dark, kept as preference `theme_mode`. In mode system
// the look follows the scheme source as it changes. The controller applies the look itself
// (through the applier its maker connects: the kit's applyTheme) whenever the brightness in force
// changes, before it notifies.
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kPreferenceKey = "theme_mode";

    // `prefs` must outlive the controller. A null `scheme` makes the system's default source;
    // a given one is used as is and is not owned unless it has no parent.
    explicit ThemeController(Preferences *prefs, ColorSchemeSource *scheme = nullptr,
                             QObject *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    // The brightness in force: the mode's, or the system's in mode system (light when the
    // system states no preference).
    Brightness brightness() const;

    // Reads the stored mode (unknown texts read as system) and notifies.
    QCoro::Task<> load();
    // Changes the mode at once and notifies (even when it is the mode in force), then stores
    // it; completes once it is stored.
    QCoro::Task<> set(ThemeMode mode);

    static QString modeName(ThemeMode mode);
    // Exact names only; anything else is system.
    static ThemeMode modeFromName(const QString &name);

    // What makes a brightness the applied look (the kit's applyTheme). Core has no Gui, so the
    // maker of the controller connects it; applied at once, then on every change. Without
    // one the controller only tracks the brightness.
    using LookApplier = std::function<void(Brightness)>;
    void setLookApplier(LookApplier applier);

signals:
    void changed();

private:
    void onSchemeChanged();
    void applyLook();

    Preferences *m_prefs;
    QPointer<ColorSchemeSource> m_scheme;
    ThemeMode m_mode = ThemeMode::system;
    Brightness m_shown = Brightness::light;
    LookApplier m_applyLook;
};
