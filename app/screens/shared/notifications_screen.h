#pragma once
#include <QWidget>

class AppContext;
class QPushButton;

// The signed-in user's notification list as a full page. For now a page that says it is not
// available yet; pushed on a navigator it offers the way back.
class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsScreen(AppContext &ctx, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_back;
};
