#pragma once
#include "core/json_value.h"
#include "screens/employee/today_card.h"
#include "screens/employee/work_autosave.h"
#include "widgets/text_editor.h"

#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SectionHeader;

// The day's work as the employee is entering it: five content counts, the promotions split by
// what was promoted, a summary (the written report in report mode) and notes. Invariant kept by
// every fill and every change: the promotions count equals the sum of the split.
class WorkForm : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxCount = 500;

    explicit WorkForm(QObject *parent = nullptr);

    // The five content types in their fixed order, and the four promotion types.
    const JsonValue &counts() const { return m_counts; }
    const JsonValue &promoSplit() const { return m_promoSplit; }
    qint64 count(const QString &type) const;
    qint64 promo(const QString &promoType) const;
    // The five counts added up, promotions counted once.
    qint64 subTotal() const;
    const QString &summary() const { return m_summary; }
    const QString &notes() const { return m_notes; }
    // The session the form was last filled from ("o" or "x" followed by its id).
    const std::optional<QString> &formKey() const { return m_formKey; }

    // The employee's edits; each notifies changed() and then edited().
    // Clamped to 0..500; edited even when the value stays (not for promotions, whose count
    // follows the split).
    void changeCount(const QString &type, qint64 value);
    // One promotion of `promoType` added (+1) or removed (-1); refused (false, nothing
    // edited) when that type would go below 0 or the promotions above 500.
    bool changePromo(const QString &promoType, int delta);
    // The whole split replaced (the four promotion types, missing ones 0); promotions follows.
    void setPromoSplit(const JsonValue &split);
    void editSummary(const QString &text);
    void editNotes(const QString &text);

    // Refills the form from the running session (null: none). `key` names that session.
    // Nothing changes while `holdsUnsaved`; the texts stay when the session is the one the
    // form was filled from and a text field has the focus. A refill is not an edit.
    void sync(const JsonValue *session, const std::optional<QString> &key, bool holdsUnsaved, bool focused);

    // The body that carries the form: in counts mode the counts without promotions, the split,
    // summary and notes; in report mode only summary and notes. Texts go as typed.
    JsonValue payload(bool report) const;

    // Whether a text field of the app has the keyboard focus.
    static bool isFocused();

signals:
    void changed();
    void edited();

private:
    void edit();

    JsonValue m_counts;
    JsonValue m_promoSplit;
    QString m_summary;
    QString m_notes;
    std::optional<QString> m_formKey;
};

// A 44 × 44 step of a count row: the primary (yellow) look when filled and enabled, else an
// outlined square; disabled without an action.
class StepButton : public QAbstractButton {
    Q_OBJECT
public:
    StepButton(char32_t icon, const QString &tooltip, bool filled, QWidget *parent = nullptr);
    void setAction(std::function<void()> action);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t m_icon;
    bool m_filled;
    std::function<void()> m_action;
};

// One count row: icon, label (and subtitle), minus, the value (tap to type it), plus.
class CounterRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(qint64)> onChanged;
        std::function<void()> onTap;
        std::function<void()> onMinus; // replace the steps when set
        std::function<void()> onPlus;
    };

    CounterRow(char32_t icon, const QString &label, QWidget *parent = nullptr);
    void setActions(Actions actions);
    // Updates the value, the subtitle ("" for none) and the steps' enabled states.
    void setValue(qint64 value, const QString &subtitle = QString());
    // Steps without an action stay off whatever the value.
    void setStepsAvailable(bool minus, bool plus);

    qint64 value() const { return m_value; }
    StepButton *minus() const { return m_minus; }
    StepButton *plus() const { return m_plus; }
    QPushButton *valueButton() const { return m_valueButton; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // The digit typed on the focused value that opened the tap's editor, once; empty when a
    // click or Enter opened it.
    QString takeTyped() { return std::exchange(m_typed, QString()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSteps();

    QLabel *m_subtitle;
    StepButton *m_minus;
    QPushButton *m_valueButton;
    StepButton *m_plus;
    Actions m_actions;
    qint64 m_value = 0;
    QString m_typed;
    bool m_minusAvailable = true;
    bool m_plusAvailable = true;
};

// Asks for a typed count (digits only, at most 3) in a dialog titled `title`, starting from
// `current` selected, or from `typed` (what the user began typing) with the cursor after it;
// none when cancelled or left empty.
QCoro::Task<std::optional<int>> askCount(QWidget *context, const QString &title, qint64 current,
                                         QString typed = QString());

// The counts-mode work card of the today screen.
class WorkCard : public TodayCard {
    Q_OBJECT
public:
    explicit WorkCard(TodayScreen &screen, QWidget *parent = nullptr);
    void refresh() override;

    SectionHeader *header() const { return m_header; }
    QLabel *saveIcon() const { return m_saveIcon; }
    CounterRow *row(const QString &type) const;
    QLabel *subTotalLabel() const { return m_subTotal; }
    QLabel *summaryLabel() const { return m_summaryLabel; }
    TextEditor *summaryEdit() const { return m_summary; }
    QLineEdit *notesEdit() const { return m_notes; }

    // The typed-count dialog of one content type, then the count set.
    QCoro::Task<> editCount(QString type, QString typedStart = QString());

private:

    SectionHeader *m_header;
    QLabel *m_saveIcon;
    QList<CounterRow *> m_rows;
    QLabel *m_subTotal;
    QLabel *m_summaryLabel;
    TextEditor *m_summary;
    QLineEdit *m_notes;
    bool m_updating = false;
};

// A card header's save icon in `label`: a check in the good colour after a save, a warning in
// the bad colour after a failure, hidden in the other states.
void showSaveIcon(QLabel *label, SaveState state);
