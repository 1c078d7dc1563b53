#pragma once
#include "widgets/page_header.h"

class AppContext;

// The signed-in user's notification list as a full page. For now a page that says it is not
// available yet; pushed on a navigator it offers the way back.
class NotificationsScreen : public Page {
    Q_OBJECT
public:
    explicit NotificationsScreen(AppContext &ctx, QWidget *parent = nullptr);

    // The page a bell opens (BellButton::PageFactory).
    static QWidget *make(AppContext &ctx);
};
