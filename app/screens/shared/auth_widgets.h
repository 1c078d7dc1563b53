#pragma once
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

// The sign-in and password screens' top bar (their fields are the kit's FormField).

// A page's top bar, 56 high on the page's background: an optional back button, the title
// and text actions at the end.
class AuthTopBar : public QWidget {
    Q_OBJECT
public:
    explicit AuthTopBar(const QString &title = QString(), QWidget *parent = nullptr);

    // The back button (tooltip "Back") that pops the nearest navigator.
    QPushButton *addBackButton();
    QPushButton *addAction(const QString &text);
    QLabel *titleLabel() const { return m_title; }

private:
    QHBoxLayout *m_row;
    QLabel *m_title;
};
