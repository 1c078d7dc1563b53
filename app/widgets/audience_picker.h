#pragma once
#include "core/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string_view>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// Who something is for: everyone, some departments, some roles or some people. The four kinds
// are segmented tabs; under the chosen kind, its choices. Every change the user makes is
// reported as the kind and the chosen values (names, or person ids as decimal text); nothing is
// reported when it is first shown. A tap on a kind, the shown one included, empties the choice.
//   auto *who = new AudiencePicker({QStringLiteral("Who it is for"), departments, designations,
//                                   people, stored.kind, stored.values}, parent);
//   who->setOnChanged([this](const QString &kind, const QStringList &values) { ... });
class AudiencePicker : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QString &kind, const QStringList &values)>;

    struct Options {
        QString label;
        QStringList departments;
        QStringList designations;
        // Records read for `id`, `name`, `designation` and `department`.
        QList<JsonValue> people;
        // The kind to start with; anything but the four keys starts as "all".
        QString audience;
        // Chosen at first; duplicates are dropped, the order is kept.
        QStringList values;
        // The line under "Everyone"; empty gives the kit's own.
        QString allNote;
    };

    explicit AudiencePicker(Options options, QWidget *parent = nullptr);

    void setOnChanged(OnChanged onChanged) { m_onChanged = std::move(onChanged); }

    QString audience() const { return m_audience; }
    QStringList chosen() const { return m_chosen; }
    QLineEdit *search() const { return m_search; }
    // The count line ("2 chosen"); hidden while nothing of a kind is chosen.
    QLabel *countLine() const { return m_count; }

    // The four keys and their tab labels, in tab order.
    static const QList<QPair<QString, QString>> &kinds();
    // `audience` when it is one of the four keys, else "all".
    static QString kindOf(const QString &audience);
    // The people to list for a search text: those with a usable id (a whole number above 0)
    // whose name or department contains the trimmed text in any case, in their order.
    static QList<JsonValue> matches(const QList<JsonValue> &people, const QString &search);
    // A person's id as the picker chooses it; empty when the record has no usable id.
    static QString idOf(const JsonValue &person);
    // The names of the entries under `key` of the service's lists (departments, designations)
    // that have people: the choices worth offering.
    static QStringList namesWithPeople(const JsonValue &org, std::string_view key);
    // The line under "Everyone" unless a form gives its own.
    static QString defaultAllNote() { return QStringLiteral("Every active employee."); }

signals:
    // A kind was tapped (the shown one included), after the choice was emptied; forms that
    // keep a message about the audience clear it here.
    void kindChosen(const QString &kind);

private:
    void selectKind(const QString &kind);
    void toggle(const QString &value, bool on);
    void buildBody();
    void buildPeopleRows();
    void updateCount();
    void changed();

    Options m_options;
    OnChanged m_onChanged;
    QString m_audience;
    QStringList m_chosen; // insertion-ordered, no duplicates
    QWidget *m_tabs = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    QWidget *m_body = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_rows = nullptr;
    QLabel *m_count = nullptr;
};
