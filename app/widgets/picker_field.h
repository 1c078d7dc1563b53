#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;

// Form fields that do not take typing, laid out like FormField (the label above the input, the
// input at the same height and border). PickerField shows a value that a picker chooses:
// a click, Space or Enter on it reports opened(), and the owner opens the picker and sets the
// value it gave.
//   auto *day = new PickerField(QStringLiteral("Day"), Icons::calendarToday);
//   day->setValue(Fmt::dayLong(date));
//   connect(day, &PickerField::opened, form, [form] { startDetached(pickDay(form)); });
class PickerField : public QWidget {
    Q_OBJECT
public:
    PickerField(const QString &label, char32_t icon, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const;
    QLineEdit *box() const { return m_box; }
    QLabel *label() const { return m_label; }

signals:
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintIcon();

    QLabel *m_label;
    QLineEdit *m_box;
    QAction *m_icon;
    char32_t m_glyph;
};

// A drop-down of keyed choices under its label. Choices that arrive later: setBusy(true) shows
// a small spinner in place of the drop-down until setOptions(); a failed load sets the error
// line and shows the retry button (addButton) inside the field.
//   auto *type = new ChoiceField(QStringLiteral("Type"), {{"casual", "Casual"}, {"sick", "Sick"}}, "casual");
//   connect(type, &ChoiceField::chosen, form, [form](const QString &key) { ... });
class ChoiceField : public QWidget {
    Q_OBJECT
public:
    using Options = QList<QPair<QString, QString>>;

    ChoiceField(const QString &label, const Options &options, const QString &selected, QWidget *parent = nullptr);

    // The chosen option's key; empty when nothing is chosen.
    QString key() const;
    void setKey(const QString &key);
    QComboBox *combo() const { return m_combo; }

    void setOptions(const Options &options, const QString &selected);
    // The spinner instead of the drop-down.
    void setBusy(bool busy);
    bool isBusy() const;
    // The muted line under the field; empty hides it.
    void setHelp(const QString &help);
    QLabel *helpLabel() const { return m_help; }
    // The danger line under the field, in place of the help; nullopt clears it.
    void setError(const std::optional<QString> &message);
    std::optional<QString> error() const { return m_error; }
    QLabel *errorLabel() const { return m_errorLabel; }
    // A text button at the drop-down's end (hidden until the owner shows it).
    QPushButton *addButton(const QString &label, const QString &objectName = QString());

signals:
    // The user chose an option (its key).
    void chosen(const QString &key);

private:
    void updateFoot();

    QComboBox *m_combo;
    QWidget *m_row = nullptr;
    Spinner *m_spinner = nullptr;
    QLabel *m_help = nullptr;
    QLabel *m_errorLabel = nullptr;
    std::optional<QString> m_error;
};
