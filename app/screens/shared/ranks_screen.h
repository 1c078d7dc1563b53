#pragma once
#include <QWidget>
#include <functional>

class AppContext;

// The team's performance ranking for a period; employees also see their own score card.
// With `onOpenProfile` (administrators) a row's detail offers to open that person's profile.
class RanksScreen : public QWidget {
    Q_OBJECT
public:
    using ProfileOpener = std::function<void(qint64 userId)>;
    explicit RanksScreen(AppContext &ctx, ProfileOpener onOpenProfile = {}, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
    ProfileOpener m_onOpenProfile;
};
