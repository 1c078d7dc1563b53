#pragma once
#include "platform/color_scheme.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariant>
#include <QCoro/QCoroTask>

class QDBusVariant;

// Where the theme's "system" mode learns whether the desktop prefers dark. A source answers
// at once (unknown until it knows) and emits changed() whenever its answer changes; tests
// substitute their own.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual platform::ColorScheme scheme() const = 0;

    // The source for this system: the desktop portal on Linux, the platform layer elsewhere.
    static ColorSchemeSource *createDefault(QObject *parent = nullptr);

signals:
    void changed();
};

// A fixed answer (tests, and systems with nothing to ask).
class FixedColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit FixedColorScheme(platform::ColorScheme scheme = platform::ColorScheme::unknown,
                              QObject *parent = nullptr)
        : ColorSchemeSource(parent), m_scheme(scheme) {}
    platform::ColorScheme scheme() const override { return m_scheme; }
    void setScheme(platform::ColorScheme scheme);

private:
    platform::ColorScheme m_scheme;
};

// Asks the platform layer on every query (Windows' personalisation setting).
class PlatformColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    using ColorSchemeSource::ColorSchemeSource;
    platform::ColorScheme scheme() const override;
};

// The freedesktop portal's appearance setting: one asynchronous Read at construction, then
// every SettingChanged. No bus or no portal leaves the answer unknown; nothing here blocks.
class PortalColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.portal.Desktop";
    static constexpr const char *kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *kInterface = "org.freedesktop.portal.Settings";
    static constexpr const char *kNamespace = "org.freedesktop.appearance";
    static constexpr const char *kKey = "color-scheme";

    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

    platform::ColorScheme scheme() const override { return m_scheme; }
    // True once the first Read has answered or failed.
    bool settled() const { return m_settled; }

    // The portal's value (possibly wrapped in D-Bus variants): 1 prefers dark, 2 prefers
    // light; 0, anything else or nothing is no preference.
    static platform::ColorScheme fromPortalValue(const QVariant &value);

signals:
    void settledChanged();

private slots:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QCoro::Task<> readInitial();
    void apply(platform::ColorScheme scheme);

    QDBusConnection m_bus;
    platform::ColorScheme m_scheme = platform::ColorScheme::unknown;
    bool m_settled = false;
    bool m_heardChange = false;
};
