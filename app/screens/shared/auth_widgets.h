#pragma once
#include <QString>
#include <QWidget>
#include <optional>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The pieces the sign-in and password screens share: a labelled text field with its check
// message, and a page's top bar.

// A label above a text input, an optional help line under it, and the field's check message,
// which takes the help line's place while it is set.
class AuthField : public QWidget {
    Q_OBJECT
public:
    AuthField(const QString &label, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setHelp(const QString &help);

    // Shown until replaced or cleared; nullopt clears it.
    void setError(const std::optional<QString> &message);
    std::optional<QString> error() const { return m_error; }
    QLabel *errorLabel() const { return m_errorLabel; }

    // A trailing button on the input that shows and hides the text, with tooltips "Show
    // password" and "Hide password".
    void addVisibilityToggle();
    QAction *visibilityToggle() const { return m_toggle; }
    bool isTextHidden() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateToggle();

    QLabel *m_label;
    QLineEdit *m_edit;
    QLabel *m_help;
    QLabel *m_errorLabel;
    QAction *m_toggle = nullptr;
    std::optional<QString> m_error;
};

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
