#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>

class AppContext;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Spinner;

// A page's header row: an optional back button, the title with an optional subtitle under
// it, then the page's own actions in the order added, and last the refresh button and the
// bell, in that order whatever the order of the calls, so every page reads the same. The
// title starts where the pages' content does (titleInset); the header is never narrowed to a
// page's width limit, so the title stands at the same place on every page. The back button
// shows whenever the page was pushed above its navigator's first page, made then if nobody
// added it before; it never shows on a first page.
//   auto *header = new PageHeader(QStringLiteral("Requests"), QStringLiteral("This month"));
//   QPushButton *add = header->addIconAction(Icons::add, QStringLiteral("New request"));
//   header->addBell(ctx, &NotificationsScreen::make);
class PageHeader : public QWidget {
    Q_OBJECT
public:
    // The title's distance from the header's left edge for a header `width` wide (without a
    // back arrow): the left inset of the pages' content at that width.
    static int titleInset(int width);
    // Space after the last action.
    static constexpr int kEndGap = 8;

    explicit PageHeader(const QString &title = QString(), const QString &subtitle = QString(),
                        QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

    // Pops the nearest navigator; tooltip "Back". Shown only on a pushed page (see above), so
    // a header needs it only to reach the button before the page shows.
    QPushButton *addBackButton();
    QPushButton *addAction(const QString &text);
    QPushButton *addIconAction(char32_t icon, const QString &tooltip);
    // The refresh button (tooltip "Refresh"); while `setRefreshing(true)` a spinner stands in
    // its place.
    QPushButton *addRefreshButton();
    void setRefreshing(bool refreshing);
    // `page` makes the page the bell opens (BellButton::PageFactory).
    void addBell(AppContext &ctx, std::function<QWidget *(AppContext &)> page);
    void addWidget(QWidget *widget);

    QPushButton *backButton() const { return m_back; }
    QPushButton *refreshButton() const { return m_refresh; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where a page's own action goes: before the refresh button and the bell.
    int actionIndex() const;
    void updateInsets();

    QHBoxLayout *m_row;
    QLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_back = nullptr;
    QPushButton *m_refresh = nullptr;
    Spinner *m_spinner = nullptr;
    QWidget *m_bell = nullptr;
};

// A page: the header over a body; the body no wider than the width limit (centred beyond it),
// and refresh by F5 and the header's refresh button, with the indicator while it runs
// (a second request while one runs is ignored).
//   auto *page = new Page(QStringLiteral("Notifications"));
//   page->header()->addBackButton();
//   page->setBody(list);
//   page->setRefresh([list] { return list->reload(); });
class Page : public QWidget {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<>()>;

    explicit Page(const QString &title = QString(), QWidget *parent = nullptr);

    PageHeader *header() const { return m_header; }
    // Replaces the body (the old one is deleted); it takes the rest of the height.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    // 0: no limit.
    void setMaxWidth(int maxWidth);
    // Adds the header's refresh button (once) and the F5 shortcut.
    void setRefresh(Refresh refresh);

    bool isRefreshing() const { return m_refreshing; }
    // Runs the refresh unless one runs; completes when it has ended.
    QCoro::Task<> refresh();

private:
    void place();

    PageHeader *m_header;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column;
    Refresh m_refresh;
    int m_maxWidth = 0;
    bool m_refreshing = false;
};
