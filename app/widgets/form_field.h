#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class TextEditor;

// A labelled input of a form: the label above, the input, and under it the help line (or, in
// its place while set, the check or the service's message in the danger colour, the input
// bordered likewise), with the "12/255" counter at the right when asked for. Checks run only
// on submission (validate()); the user's first change to the text clears a shown message.
//   auto *email = new FormField(QStringLiteral("Email"), FormField::line, this);
//   email->setCheck([](const QString &t) { return t.trimmed().isEmpty()
//       ? std::optional<QString>(QStringLiteral("Enter your email")) : std::nullopt; });
//   auto *reason = new FormField(QStringLiteral("Reason"), FormField::multiLine, this);
//   reason->setLimit(255, true);
//   if (!FormField::validateAll({email, reason})) return;
class FormField : public QWidget {
    Q_OBJECT
public:
    enum Kind { line, password, multiLine, number };
    // The check's message, or nothing when the text is fine.
    using Check = std::function<std::optional<QString>(const QString &text)>;

    explicit FormField(const QString &label, Kind kind = line, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The one-line input (null for multiLine).
    QLineEdit *edit() const { return m_edit; }
    // The multi-line input (null otherwise).
    TextEditor *textEditor() const { return m_editor; }
    QWidget *input() const;
    QLabel *label() const { return m_label; }

    QString text() const;
    void setText(const QString &text);
    // A number field's whole number; nothing when empty.
    std::optional<qint64> value() const;
    void setPlaceholder(const QString &placeholder);
    void setHelp(const QString &help);
    // Typing stops at `limit` characters; with `counter` the count shows under the input.
    void setLimit(int limit, bool counter = false);
    // Lines a multi-line field grows between (2 to 4 unless set).
    void setLines(int minLines, int maxLines);

    void setCheck(Check check) { m_check = std::move(check); }
    // Runs the check: shows its message, or clears the one shown; true when the text passes.
    bool validate();
    // validate() on every field (all of them, so each shows its message); true when all pass.
    static bool validateAll(std::initializer_list<FormField *> fields);
    // Gives the first empty field of a form the keyboard (the first field when none is
    // empty), unless one of them has it already. For a form's page when it shows: typing and
    // Tab then start in the form without a click.
    static void focusFirstEmpty(std::initializer_list<FormField *> fields);

    // Shown until replaced, cleared, or the user changes the text; nullopt clears it.
    void setError(const std::optional<QString> &message);
    std::optional<QString> error() const { return m_error; }
    QLabel *errorLabel() const { return m_errorLabel; }

    // A trailing button on a one-line input that shows and hides the text, with tooltips "Show
    // password" and "Hide password".
    void addVisibilityToggle();
    QAction *visibilityToggle() const { return m_toggle; }
    bool isTextHidden() const;

signals:
    // The user changed the text.
    void edited(const QString &text);
    // Return in a one-line input. With no receiver, Return is left to the dialog or sheet
    // around the field.
    void submitted();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateToggle();
    void updateCounter();
    void clearErrorOnEdit();

    Kind m_kind;
    QLabel *m_label;
    QLineEdit *m_edit = nullptr;
    TextEditor *m_editor = nullptr;
    QLabel *m_help;
    QLabel *m_errorLabel;
    QLabel *m_counter = nullptr;
    QHBoxLayout *m_foot;
    QAction *m_toggle = nullptr;
    Check m_check;
    std::optional<QString> m_error;
    int m_limit = 0;
};
