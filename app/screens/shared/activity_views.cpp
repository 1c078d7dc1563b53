#include "screens/shared/activity_views.h"

#include "core/format.h"
#include "core/json.h"
#include "widgets/icons.h"
#include "widgets/theme.h"
#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

std::optional<PillSpec> activityNowPill(const JsonValue &now)
{
    if (!now.is_object())
        return std::nullopt;
    const QString state = Json::s(now, "state");
    if (state == QLatin1String("break"))
        return std::nullopt;
    if (state == QLatin1String("active"))
        return PillSpec{QStringLiteral("Active on PC"), Tone::good, Icons::computer};
    if (state == QLatin1String("idle"))
        return PillSpec{QStringLiteral("Idle ") + Fmt::duration(Json::i(now, "quiet_minutes")), Tone::warn,
                        Icons::hourglassEmpty};
    return PillSpec{QStringLiteral("PC app off"), Tone::mute, Icons::cloudOff};
}

QColor activityColor(const QString &state, const AppColors &colors)
{
    if (state == QLatin1String("active"))
        return colors.good;
    if (state == QLatin1String("idle"))
        return colors.warn;
    if (state == QLatin1String("break")) {
        QColor c = colors.info;
        c.setAlphaF(0.55f);
        return c;
    }
    return colors.outline;
}

QColor activityColor(const QString &state)
{
    return activityColor(state, ThemeX::c());
}

ActivityScreen::ActivityScreen(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unavailablePage(Icons::computer, QStringLiteral("Desktop activity")));
}

ActivityDayScreen::ActivityDayScreen(AppContext &ctx, qint64 userId, QString name, QString date, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_userId(userId), m_name(std::move(name)), m_date(std::move(date))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unavailablePage(Icons::computer, m_name));
}
