#pragma once
#include "core/json_value.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <optional>
#include <string>

class AppContext;
class AppCard;
class BusyButton;
class ChoiceChip;
class FormField;
class KvRow;
class Page;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ToggleSwitch;

// "Company rules": the company's rule set edited in place on one page of cards, saved with
// "Save changes", and the routers the desktop clients report, decided one at a time.
// Every control is built with the page; a switch that is off hides the controls that depend
// on it. A text field counts as shown (and so goes into the save) once its condition has held
// since the last load, in the order the conditions first held.
class AdminSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminSettingsScreen(AppContext &ctx, QWidget *parent = nullptr);

    enum class Kind { text, email, time, minutes, number, decimal, toggle, days };

    // The PUT body of "Save changes" for what is held and shown now.
    JsonValue saveBody() const;

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> decideNetwork(JsonValue item, QString status);

    const std::optional<JsonValue> &settings() const { return m_settings; }
    const JsonValue &push() const { return m_push; }
    const JsonValue &networks() const { return m_networks; }
    const std::optional<QString> &error() const { return m_error; }
    bool isDirty() const { return m_dirty; }
    // Keys whose text field has shown since the last load, in that order.
    const QStringList &shownKeys() const { return m_shown; }

    Page *page() const { return m_page; }
    // The controls of a key (null where the kind has none).
    ToggleSwitch *toggle(const QString &key) const;
    QPushButton *timeButton(const QString &key) const;
    FormField *field(const QString &key) const;
    // The row or field of a key, whose visibility follows its condition.
    QWidget *control(const QString &key) const;
    ChoiceChip *dayChip(int day) const;
    AppCard *card(const QString &title) const;
    QLabel *weightsLabel() const { return m_weights; }
    QWidget *bottomBar() const { return m_bar; }
    QPushButton *undoButton() const { return m_undo; }
    BusyButton *saveButton() const { return m_save; }
    QWidget *networkRows() const { return m_networkRows; }

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Control {
        QString key;
        Kind kind;
        QStringList when; // switches that must hold true
        QWidget *row = nullptr;
        ToggleSwitch *toggle = nullptr;
        QPushButton *timeButton = nullptr;
        FormField *field = nullptr;
        QString note;
    };

    void build();
    QWidget *makeControl(Control &control, const QString &label);
    void apply(JsonValue reply);
    void redraw();
    void refill();
    void fillNetworks();
    void recolourIcons();
    void setDirty();
    void setHeld(const QString &key, JsonValue value);
    bool holds(const QStringList &when) const;
    QCoro::Task<> chooseTime(QString key);
    void pressDay(int day);
    QStringList weightTexts() const;

    AppContext &m_ctx;
    Page *m_page;
    QStackedWidget *m_stack;
    QWidget *m_spinner;
    QWidget *m_failure = nullptr;
    QWidget *m_content;
    QList<Control> m_controls;
    QHash<QString, qsizetype> m_index;
    QList<QPair<QString, AppCard *>> m_cards;
    QList<QPair<int, ChoiceChip *>> m_chips;
    QLabel *m_weights = nullptr;
    QWidget *m_networkRows = nullptr;
    QVBoxLayout *m_networkColumn = nullptr;
    KvRow *m_pushStatus = nullptr;
    KvRow *m_pushProject = nullptr;
    KvRow *m_pushDevices = nullptr;
    QWidget *m_bar;
    QPushButton *m_undo;
    BusyButton *m_save;

    std::optional<JsonValue> m_settings;
    JsonValue m_push;
    JsonValue m_networks = JsonValue::array();
    std::optional<QString> m_error;
    QStringList m_shown;
    bool m_dirty = false;
};
