#pragma once
#include <QWidget>

class AppContext;

// The announcements sent or scheduled to everyone, departments, roles or chosen people, with
// how many read them; new ones are composed in a sheet.
class AnnouncementsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementsScreen(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &m_ctx;
};
