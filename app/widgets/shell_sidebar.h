#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

struct ShellItem;
class Avatar;
class BusyButton;
class TextLabel;
class NavTile;
class QLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The shell's dark sidebar: the logo (the mark alone when collapsed), the items with their
// section headings (thin rules when collapsed), and a footer with the user card and the
// sign-out button (the button alone when collapsed).
class ShellSidebar : public QWidget {
    Q_OBJECT
public:
    ShellSidebar(const QList<ShellItem> &items, QWidget *parent);

    // Starts making the logo, on a worker, in the form and at the pixel ratio the window's
    // size asks for (none when it is too narrow for a sidebar); the first sidebar of that
    // form and ratio takes it. For the start-up, before a shell is built.
    static void prefetchLogo(const QWidget *window);

    // Also makes the logo's picture for that form; call it before the sidebar shows.
    void setExtended(bool extended);
    void setCurrent(const QString &id);
    void setUser(const QString &name, const QString &role);
    void setBadge(const QString &id, int badge);

    NavTile *tile(const QString &id) const { return m_tiles.value(id); }
    BusyButton *signOut() const { return m_signOut; }
    QString name() const;
    QString role() const;

signals:
    // A tile was clicked, also the current one's.
    void selected(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Widths, margins and what shows in that form; not the logo.
    void setForm(bool extended);

    bool m_extended = true;
    QLabel *m_logo;
    // What the logo's picture was made for.
    bool m_logoExtended = true;
    qreal m_logoRatio = 0;
    QVBoxLayout *m_logoBox;
    QVBoxLayout *m_list;
    QList<QPair<QWidget *, QWidget *>> m_sections;
    QHash<QString, NavTile *> m_tiles;
    QHBoxLayout *m_footer;
    Avatar *m_avatar;
    QWidget *m_texts;
    TextLabel *m_name;
    TextLabel *m_role;
    BusyButton *m_signOut;
};
