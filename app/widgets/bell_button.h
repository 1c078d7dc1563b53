#pragma once
#include <QPushButton>
#include <QString>
#include <functional>

class AppContext;

// The notification bell of page headers: the bell icon with the unread count of the Inbox on
// a yellow badge (none at 0, "99+" from 100), following every change of the count. A click
// opens the notification list as a full page on the nearest navigator; the list is a screen,
// so whoever makes the bell hands it the way to make the page.
class BellButton : public QPushButton {
    Q_OBJECT
public:
    // Makes the page a click pushes; with none a click does nothing.
    using PageFactory = std::function<QWidget *(AppContext &)>;

    BellButton(AppContext &ctx, PageFactory page, QWidget *parent = nullptr);

    // The badge's text for a count; empty when no badge shows.
    static QString badgeTextFor(int count);
    static QString toolTipFor(int count);
    // What the badge shows now; empty when hidden.
    QString badgeText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void open();

    AppContext &m_ctx;
    PageFactory m_page;
};
