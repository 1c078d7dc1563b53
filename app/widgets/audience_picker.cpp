/*
 * Lets the user pick a kind of audience and then the departments, roles or people within it.
 * m_audience and m_chosen hold the answer, and the widgets are built from them. Choosing a kind
 * empties m_chosen and rebuilds the body; a tapped chip or person goes through toggle(), which
 * edits m_chosen, refreshes the count and calls the callback. People are ticked by id, departments
 * and roles by name, and the search field only rebuilds the rows, so ticks outlive a search.
 */
#include "widgets/audience_picker.h"

#include "core/json.h"
#include "widgets/cards.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/selectors.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kListMaxHeight = 240;

// One person of the list: the tick, the name and a line of role and department; a click
// anywhere on the row ticks.
class PersonRow : public QWidget {
public:
    PersonRow(const JsonValue &person, bool ticked, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("qv_audience_person"));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(10);
        m_box = new QCheckBox(this);
        m_box->setChecked(ticked);
        m_box->setAccessibleName(Json::s(person, "name"));
        row->addWidget(m_box, 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(0);
        lines->addWidget(new TextLabel(Json::s(person, "name"), Text::style(ThemeX::t().bodyMedium).elide(), this));
        QStringList about;
        // Role first, then department; an empty one is skipped, so the separator stands only
        // between two real parts.
        for (const char *key : {"designation", "department"})
            if (const QString part = Json::s(person, key); !part.isEmpty())
                about << part;
        if (!about.isEmpty())
            lines->addWidget(new TextLabel(about.join(QStringLiteral(" \u00B7 ")), Text::style(ThemeX::t().bodySmall).secondary().elide(), this));
        row->addLayout(lines, 1);
    }

    QCheckBox *box() const { return m_box; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the row does nothing, so a press can be abandoned by dragging away.
        // click() makes the box emit toggled(), the same signal a click on the box itself gives,
        // so both take one path.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_box->click();
    }

private:
    QCheckBox *m_box;
};

} // namespace

const QList<QPair<QString, QString>> &AudiencePicker::kinds()
{
    static const QList<QPair<QString, QString>> k = {
        {QStringLiteral("all"), QStringLiteral("Everyone")},
        {QStringLiteral("departments"), QStringLiteral("Departments")},
        {QStringLiteral("designations"), QStringLiteral("Roles")},
        {QStringLiteral("people"), QStringLiteral("People")},
    };
    return k;
}

QString AudiencePicker::kindOf(const QString &audience)
{
    for (const auto &kind : kinds())
        if (kind.first == audience)
            return audience;
    return QStringLiteral("all");
}

QString AudiencePicker::idOf(const JsonValue &person)
{
    // Every record without a readable id would read as 0 and be ticked as one.
    const qint64 id = Json::i(person, "id");
    // Ids start at 1: 42 gives "42", while 0 and negative numbers give an empty string, which
    // matches() uses to drop the record.
    return id >= 1 ? QString::number(id) : QString();
}

QStringList AudiencePicker::namesWithPeople(const JsonValue &org, std::string_view key)
{
    QStringList names;
    for (const JsonValue &entry : Json::list(org, key))
        if (Json::i(entry, "people") > 0)
            names << Json::s(entry, "name");
    return names;
}

QList<JsonValue> AudiencePicker::matches(const QList<JsonValue> &people, const QString &search)
{
    // Both sides are lowercased, so " Ann " finds a person called Joanna and everybody in
    // Planning. A blank search keeps everyone with a usable id.
    const QString q = search.trimmed().toLower();
    QList<JsonValue> out;
    for (const JsonValue &person : people) {
        if (idOf(person).isEmpty())
            continue;
        if (q.isEmpty() || Json::s(person, "name").toLower().contains(q) ||
            Json::s(person, "department").toLower().contains(q))
            out.append(person);
    }
    return out;
}

AudiencePicker::AudiencePicker(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("qv_audience_picker"));
    // An unknown kind becomes "all" before the tabs and the body are built from it. Repeated
    // values keep their first place: HR, IT, HR becomes HR, IT.
    m_audience = kindOf(m_options.audience);
    for (const QString &value : m_options.values)
        if (!m_chosen.contains(value))
            m_chosen.append(value);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new TextLabel(m_options.label, Text::style(ThemeX::t().labelLarge), this));

    auto *tabs = new SegTabs<QString>(kinds(), m_audience, [this](QString kind) { selectKind(kind); }, this);
    tabs->setObjectName(QStringLiteral("qv_audience_tabs"));
    m_tabs = tabs;
    column->addWidget(tabs);

    // A layout of its own keeps the body's place between the tabs and the count line when
    // buildBody() swaps the widget.
    m_bodyColumn = new QVBoxLayout;
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyColumn);

    m_count = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).secondary().named(QStringLiteral("qv_audience_count")), this);
    column->addWidget(m_count);

    buildBody();
    updateCount();
}

void AudiencePicker::selectKind(const QString &kind)
{
    // The choice must be emptied before buildBody(), because the new chips and rows take their
    // ticks from m_chosen. The callback runs before kindChosen(), so listeners to the signal find
    // it already told.
    m_audience = kindOf(kind);
    m_chosen.clear();
    // m_tabs is declared as a plain QWidget; the cast holds because the constructor stores nothing
    // but a SegTabs<QString> in it.
    static_cast<SegTabs<QString> *>(m_tabs)->setSelected(m_audience);
    buildBody();
    updateCount();
    changed();
    emit kindChosen(m_audience);
}

void AudiencePicker::toggle(const QString &value, bool on)
{
    // Turning on a value that is already chosen adds nothing, which keeps m_chosen free of
    // duplicates; a new one goes to the end.
    if (on && !m_chosen.contains(value))
        m_chosen.append(value);
    else if (!on)
        m_chosen.removeAll(value);
    updateCount();
    changed();
}

void AudiencePicker::buildBody()
{
    // The old body lives until the event loop deletes it, so it is hidden at once to keep it from
    // showing beside the new one.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // The search field belonged to the old body. Clearing the pointer makes search() answer null
    // for every kind but people.
    m_search = nullptr;
    m_rows = nullptr;
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("qv_audience_body"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto small = [this](const QString &text) {
        return new TextLabel(text, Text::style(ThemeX::t().bodySmall).named(QStringLiteral("qv_audience_note")), m_body);
    };

    if (m_audience == QLatin1String("all")) {
        column->addWidget(small(m_options.allNote.isEmpty() ? defaultAllNote() : m_options.allNote));
    } else if (m_audience == QLatin1String("people")) {
        m_search = new QLineEdit(m_body);
        m_search->setObjectName(QStringLiteral("qv_audience_search"));
        m_search->setPlaceholderText(QStringLiteral("Search people"));
        m_search->setAccessibleName(QStringLiteral("Search people"));
        m_search->setClearButtonEnabled(true);
        m_search->addAction(Icons::icon(Icons::search, ThemeX::c().textMuted, 20), QLineEdit::LeadingPosition);
        connect(m_search, &QLineEdit::textChanged, this, [this] { buildPeopleRows(); });
        column->addWidget(m_search);
        auto *scroll = new QScrollArea(m_body);
        scroll->setObjectName(QStringLiteral("qv_audience_people"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The rows follow the width of the area, so long names are elided instead of running off
        // the side, where there is no scroll bar.
        scroll->setWidgetResizable(true);
        clearScrollBackground(scroll);
        column->addWidget(scroll);
        // Comes last because it looks up the scroll area inside m_body and reads the text of
        // m_search; both must exist by now.
        buildPeopleRows();
    } else {
        const QStringList &names =
            m_audience == QLatin1String("departments") ? m_options.departments : m_options.designations;
        if (names.isEmpty()) {
            column->addWidget(small(QStringLiteral("Nothing to choose yet. Add them under Departments & roles.")));
        } else {
            auto *chips = new QWidget(m_body);
            chips->setObjectName(QStringLiteral("qv_audience_chips"));
            auto *flow = new FlowLayout(chips, FlowLayout::left, 6, 6);
            for (const QString &name : names) {
                auto *chip = new ChoiceChip(name, chips);
                chip->setChecked(m_chosen.contains(name));
                // The tap handler flips the chip itself and then hands its new state to toggle(),
                // so chip and m_chosen stay in step.
                chip->setOnTap([this, chip, name] {
                    chip->setChecked(!chip->isChecked());
                    toggle(name, chip->isChecked());
                });
                flow->addWidget(chip);
            }
            column->addWidget(chips);
        }
    }
    m_bodyColumn->addWidget(m_body);
}

void AudiencePicker::buildPeopleRows()
{
    // Looked up under the current m_body, so an old body still waiting for deletion is not found.
    // For the other kinds there is no such area and nothing happens.
    auto *scroll = m_body ? m_body->findChild<QScrollArea *>(QStringLiteral("qv_audience_people")) : nullptr;
    if (!scroll || !m_search)
        return;
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("qv_audience_rows"));
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QList<JsonValue> shown = matches(m_options.people, m_search->text());
    for (const JsonValue &person : shown) {
        const QString id = idOf(person);
        auto *row = new PersonRow(person, m_chosen.contains(id), rows);
        // Connected after the row has set its first tick, so building the list reports no change.
        // The id is captured by value because the person record is not kept.
        connect(row->box(), &QCheckBox::toggled, this, [this, id](bool on) { toggle(id, on); });
        column->addWidget(row);
    }
    if (shown.isEmpty())
        column->addWidget(new TextLabel(QStringLiteral("Nobody found"),
                                      Text::style(ThemeX::t().bodySmall).named(QStringLiteral("qv_audience_note")), rows));
    // Takes up spare height, so a short list stays at the top of the area.
    column->addStretch(1);
    // The scroll area owns its widget and deletes the previous one here, with its rows and their
    // connections. The layout has to be on the widget before this call.
    scroll->setWidget(rows);
    clearScrollBackground(scroll);
    m_rows = rows;
    // The area is as tall as its rows up to the limit: rows of 120 give 120, rows of 600 give 240
    // and scroll.
    scroll->setFixedHeight(qMin(kListMaxHeight, rows->sizeHint().height()));
}

void AudiencePicker::updateCount()
{
    // The test for "all" is needed besides the empty one, since values given at the start are kept
    // for that kind too.
    const bool shown = m_audience != QLatin1String("all") && !m_chosen.isEmpty();
    m_count->setText(QString::number(m_chosen.size()) + QStringLiteral(" chosen"));
    m_count->setVisible(shown);
}

void AudiencePicker::changed()
{
    if (m_onChanged)
        m_onChanged(m_audience, m_chosen);
}
