#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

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

// A drop-down of keyed choices under its label.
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

signals:
    // The user chose an option (its key).
    void chosen(const QString &key);

private:
    QComboBox *m_combo;
};
