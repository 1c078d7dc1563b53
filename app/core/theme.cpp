#include "core/theme.h"

#include "core/preferences.h"
#include "core/system_color_scheme.h"

void ThemeController::setLookApplier(LookApplier applier)
{
    m_applyLook = std::move(applier);
    applyLook();
}

ThemeController::ThemeController(Preferences *prefs, ColorSchemeSource *scheme, QObject *parent)
    : QObject(parent), m_prefs(prefs), m_scheme(scheme)
{
    if (!m_scheme)
        m_scheme = ColorSchemeSource::createDefault(this);
    else if (!m_scheme->parent())
        m_scheme->setParent(this);
    connect(m_scheme, &ColorSchemeSource::changed, this, &ThemeController::onSchemeChanged);
    applyLook();
}

Brightness ThemeController::brightness() const
{
    switch (m_mode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    case ThemeMode::system:
        break;
    }
    return m_scheme && m_scheme->scheme() == platform::ColorScheme::dark ? Brightness::dark
                                                                         : Brightness::light;
}

QCoro::Task<> ThemeController::load()
{
    m_mode = modeFromName(m_prefs->getString(QString::fromLatin1(kPreferenceKey)).value_or(QString()));
    applyLook();
    emit changed();
    co_return;
}

QCoro::Task<> ThemeController::set(ThemeMode mode)
{
    m_mode = mode;
    applyLook();
    emit changed();
    m_prefs->setString(QString::fromLatin1(kPreferenceKey), modeName(mode));
    co_return;
}

QString ThemeController::modeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode ThemeController::modeFromName(const QString &name)
{
    for (const ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (name == modeName(mode))
            return mode;
    }
    return ThemeMode::system;
}

void ThemeController::onSchemeChanged()
{
    if (m_mode != ThemeMode::system)
        return;
    const Brightness before = m_shown;
    applyLook();
    if (m_shown != before)
        emit changed();
}

void ThemeController::applyLook()
{
    m_shown = brightness();
    if (m_applyLook)
        m_applyLook(m_shown);
}
