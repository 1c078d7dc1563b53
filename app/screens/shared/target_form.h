#pragma once
#include "core/json_value.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <optional>

class AppContext;
class AudiencePicker;
class BusyButton;
class FormField;
class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

// What the targets screen hands the form: the kind ("work" or "reach"), the target being
// edited (null for a new one) and the lists the form offers.
struct TargetFormInput {
    QString title;
    QString kind;
    JsonValue target;
    QStringList platforms;
    QStringList departments;
    QStringList designations;
    QList<JsonValue> people;
};

// Opens the administrators' target form in a form sheet; true when the target was saved or
// removed.
QCoro::Task<bool> showTargetForm(QWidget *context, AppContext &ctx, TargetFormInput input);

// The form itself, as the sheet shows it. `messages` is where the outcome is told: the widget
// under the sheet, so the message outlives the sheet.
class TargetForm : public QWidget {
    Q_OBJECT
public:
    enum class Slot { date, from, to };

    TargetForm(AppContext &ctx, TargetFormInput input, QWidget *messages, QWidget *parent = nullptr);

    bool isReach() const { return m_input.kind == QLatin1String("reach"); }
    bool isEditing() const { return !m_input.target.is_null(); }

    // A whole number typed with commas or blanks between the digits ("12,400", "12 400");
    // nothing for anything else, a number beyond 64 bits included.
    static std::optional<qint64> readWhole(const QString &text);

    // What the save sends, from the form as it stands.
    JsonValue body() const;
    // The message of the first check that fails, or nothing.
    std::optional<QString> check() const;

    QCoro::Task<> submit();
    QCoro::Task<> remove();

    // A day chosen for one of the timeline's dates (what the date picker does on OK).
    void setDay(Slot slot, QDate day);
    QDate day(Slot slot) const;
    QString period() const { return m_period; }
    void setPeriod(const QString &period);

    std::optional<QString> error() const { return m_error; }

    FormField *titleField() const { return m_title; }
    FormField *detailsField() const { return m_details; }
    FormField *platformField() const { return m_platform; }
    FormField *currentField() const { return m_current; }
    FormField *goalField() const { return m_goal; }
    QList<QAbstractButton *> platformChips() const { return m_chips; }
    QList<QPushButton *> dateButtons() const { return m_dateButtons; }
    AudiencePicker *audiencePicker() const { return m_picker; }
    QCheckBox *notifyBox() const { return m_notify; }
    QLabel *errorLabel() const { return m_errorLabel; }
    BusyButton *saveButton() const { return m_save; }
    QPushButton *removeButton() const { return m_remove; }

private:
    qint64 targetId() const;
    void setError(const QString &message);
    void buildDates();
    void updateChips();
    QCoro::Task<> pick(Slot slot);

    AppContext &m_ctx;
    TargetFormInput m_input;
    QPointer<QWidget> m_messages;

    QString m_period = QStringLiteral("week");
    QDate m_date;
    QDate m_from;
    QDate m_to;
    QString m_audience = QStringLiteral("all");
    QStringList m_values;
    std::optional<QString> m_error;

    FormField *m_title = nullptr;
    FormField *m_details = nullptr;
    FormField *m_platform = nullptr;
    FormField *m_current = nullptr;
    FormField *m_goal = nullptr;
    QList<QAbstractButton *> m_chips;
    QWidget *m_periodTabs = nullptr;
    QHBoxLayout *m_datesRow = nullptr;
    QList<QPushButton *> m_dateButtons;
    AudiencePicker *m_picker = nullptr;
    QCheckBox *m_notify = nullptr;
    QLabel *m_errorLabel = nullptr;
    BusyButton *m_save = nullptr;
    QPushButton *m_remove = nullptr;
};
