#include "core/system_color_scheme.h"

#include "core/tasks.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDebug>
#include <QPointer>
#include <QCoro/QCoroDBusPendingCall>

using platform::ColorScheme;

ColorSchemeSource *ColorSchemeSource::createDefault(QObject *parent)
{
#ifdef Q_OS_LINUX
    return new PortalColorScheme(QDBusConnection::sessionBus(), parent);
#else
    return new PlatformColorScheme(parent);
#endif
}

void FixedColorScheme::setScheme(ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit changed();
}

ColorScheme PlatformColorScheme::scheme() const { return platform::systemColorScheme(); }

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject *parent)
    : ColorSchemeSource(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        m_settled = true;
        return;
    }
    m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                  QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    startDetached(readInitial(), QStringLiteral("Colour scheme: "));
}

ColorScheme PortalColorScheme::fromPortalValue(const QVariant &value)
{
    QVariant v = value;
    // Read answers a variant inside a variant; SettingChanged carries one level.
    while (v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    switch (v.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return ColorScheme::unknown;
    }
    switch (v.toLongLong()) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return ColorScheme::unknown;
    }
}

QCoro::Task<> PortalColorScheme::readInitial()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(kNamespace) << QString::fromLatin1(kKey);
    const auto self = watch(this);
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!alive(self))
        co_return;
    // A change heard while the Read was on its way is newer than the Read's answer.
    if (!m_heardChange) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            apply(fromPortalValue(reply.arguments().constFirst()));
        else
            qDebug().noquote() << "Colour scheme: no desktop portal answer:" << reply.errorName();
    }
    m_settled = true;
    emit settledChanged();
}

void PortalColorScheme::onSettingChanged(const QString &nameSpace, const QString &key,
                                         const QDBusVariant &value)
{
    if (nameSpace != QLatin1String(kNamespace) || key != QLatin1String(kKey))
        return;
    m_heardChange = true;
    apply(fromPortalValue(QVariant::fromValue(value)));
}

void PortalColorScheme::apply(ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit changed();
}
