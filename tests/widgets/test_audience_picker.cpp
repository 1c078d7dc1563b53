// The audience picker: the kind it starts with, what a tap on a kind clears and reports, chosen
// values that are not offered, the people search and the people it cannot choose; with
// QV_RENDER_DIR set the pictures of each kind are kept.
#include <QtTest>

#include "support/drain.h"
#include "support/renders.h"

#include "core/json_value.h"
#include "widgets/audience_picker.h"
#include "widgets/cards.h"
#include "widgets/layout.h"
#include "widgets/selectors.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using Report = QPair<QString, QStringList>;

// A null id leaves the key out altogether. A record that has the key with a null value must be
// given it afterwards.
JsonValue person(const JsonValue &id, const char *name, const char *designation, const char *department)
{
    JsonValue p = JsonValue::object();
    if (!id.is_null())
        p["id"] = id;
    p["name"] = name;
    p["designation"] = designation;
    p["department"] = department;
    return p;
}

// Meera's id is text and the others are numbers, so both forms go through the picker, which
// reports ids as text either way. The order counts too: a later test clicks the second box and
// expects id 3.
QList<JsonValue> team()
{
    return {person(2, "Vikram Nair", "Content Designer", "Marketing"),
            person("3", "Meera Pillai", "Video Editor", "Marketing"),
            person(4, "Rahul Menon", "Field Executive", "Operations"),
            person(5, "Sana Iqbal", "Marketing Copywriter", "Design")};
}

// The picker belongs to the test's window. The reports stay empty until listen() is called.
struct Picked {
    AudiencePicker *picker = nullptr;
    QList<Report> reports;
};

// isVisibleTo(picker) looks only at widgets hidden below the picker, so the answer does not depend
// on the window being on screen, and a ticked chip that is hidden inside the picker is left out.
QStringList chipsChecked(const AudiencePicker *picker)
{
    QStringList out;
    for (const auto *chip : picker->findChildren<ChoiceChip *>())
        if (chip->isChecked() && chip->isVisibleTo(picker))
            out << chip->text();
    return out;
}

// Hidden boxes are not filtered out here: a row that the search merely hid would still be listed
// and fail the comparison.
QStringList listedNames(const AudiencePicker *picker)
{
    QStringList out;
    for (const auto *box : picker->findChildren<QCheckBox *>())
        out << box->accessibleName();
    return out;
}

// A missing label and a label without text both give an empty string, so callers can't tell them
// apart.
QString note(const AudiencePicker *picker)
{
    const auto *label = picker->findChild<QLabel *>(QStringLiteral("qv_audience_note"));
    return label ? label->text() : QString();
}

// The tabs must exist, as the lookup is not checked; a picker without them would crash the test
// here.
QAbstractButton *tab(const AudiencePicker *picker, int index)
{
    return picker->findChild<SegTabsBase *>(QStringLiteral("qv_audience_tabs"))->segment(index);
}

// The tabs stand in the order of kinds(), so this position is also the tab's index. The comparison
// is exact, and -1 means the kind is unknown, which is no valid index for tab().
int kindIndex(const QString &kind)
{
    const auto &kinds = AudiencePicker::kinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds.at(i).first == kind)
            return i;
    return -1;
}

} // namespace

// The window is a member so that a picker outlives the test body and cleanup() can delete it at
// one known point, also when a check fails and leaves the test early.
class AudiencePickerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // Opening a second picker replaces m_window and deletes the first with it, so a test must not
    // go on using an earlier Picked. The default people are built anew for every call.
    Picked open(const QString &audience, const QStringList &values, QStringList departments = {"Marketing", "Operations", "Design"},
                QList<JsonValue> people = team())
    {
        m_window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(m_window.get());
        Picked out;
        // These go by position: label, departments, designations, people, kind, chosen values, and
        // last an empty group.
        out.picker = new AudiencePicker({QStringLiteral("Who it is for"), departments,
                                         {QStringLiteral("Content Designer"), QStringLiteral("Video Editor")},
                                         people, audience, values, {}},
                                        m_window.get());
        column->addWidget(out.picker);
        column->addStretch(1);
        m_window->resize(640, 600);
        m_window->show();
        return out;
    }

    // The callback keeps a reference to p, so p must be the test's own variable, not a temporary,
    // and must exist for as long as the picker can report. Called after open(), it records nothing
    // from the construction.
    void listen(Picked &p)
    {
        p.picker->setOnChanged([&p](const QString &kind, const QStringList &values) { p.reports.append({kind, values}); });
    }

private slots:
    // Runs after every data row. The window goes first, so that work its deletion leaves behind is
    // drained before the next row, and the light theme returns because half of the render rows
    // switch to dark.
    void cleanup()
    {
        m_window.reset();
        drainDeferredWork();
        applyTheme(Brightness::light);
    }

    // An unknown kind shows as everyone and tells the owner nothing until the user acts.
    void invalidInitialKind_data()
    {
        QTest::addColumn<QString>("audience");
        QTest::newRow("unknown") << "teams";
        // The kind "people" exists in lower case only, so this row shows that the match is
        // case-sensitive.
        QTest::newRow("other case") << "People";
        QTest::newRow("empty") << "";
    }
    void invalidInitialKind()
    {
        QFETCH(QString, audience);
        Picked p = open(audience, {QStringLiteral("Marketing")});
        listen(p);
        QCOMPARE(p.picker->audience(), QStringLiteral("all"));
        QCOMPARE(tab(p.picker, 0)->isChecked(), true);
        QCOMPARE(note(p.picker), QStringLiteral("Every active employee."));
        // The count line must be hidden although "Marketing" was passed in: with everyone as the
        // audience there is nothing to count.
        QVERIFY(!p.picker->countLine()->isVisibleTo(p.picker));
        QVERIFY(p.reports.isEmpty());
    }

    // A tap on a kind, the shown one included, empties the choice and reports the kind alone.
    void tapOnAKind_data()
    {
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("tapped");
        QTest::newRow("the shown kind again") << "departments" << QStringList{"Marketing", "Design"} << "departments";
        // A name handed in along with "all" must not turn up as a ticked chip once its own kind is
        // opened.
        QTest::newRow("leftovers of everyone") << "all" << QStringList{"Marketing"} << "departments";
        QTest::newRow("people to roles") << "people" << QStringList{"2"} << "designations";
        QTest::newRow("back to everyone") << "designations" << QStringList{"Video Editor"} << "all";
    }
    void tapOnAKind()
    {
        QFETCH(QString, audience);
        QFETCH(QStringList, values);
        QFETCH(QString, tapped);
        Picked p = open(audience, values);
        listen(p);
        tab(p.picker, kindIndex(tapped))->click();
        // The whole list is compared, so a second report for the same tap would fail as well.
        QCOMPARE(p.reports, (QList<Report>{{tapped, {}}}));
        QCOMPARE(p.picker->chosen(), QStringList());
        QVERIFY(!p.picker->countLine()->isVisibleTo(p.picker));
        QCOMPARE(chipsChecked(p.picker), QStringList());
        QVERIFY(tab(p.picker, kindIndex(tapped))->isChecked());
    }

    // A chosen name that is not offered still counts and is reported with the next change.
    void chosenValueNotOffered()
    {
        // Three values go in and two are counted: the second "Marketing" is a duplicate, while
        // "Sales" counts although it has no chip.
        Picked p = open(QStringLiteral("departments"), {"Marketing", "Sales", "Marketing"});
        listen(p);
        QCOMPARE(chipsChecked(p.picker), QStringList{"Marketing"});
        QCOMPARE(p.picker->countLine()->text(), QStringLiteral("2 chosen"));
        QVERIFY(p.picker->countLine()->isVisibleTo(p.picker));
        for (auto *chip : p.picker->findChildren<ChoiceChip *>())
            if (chip->text() == QLatin1String("Design"))
                chip->click();
        // A new pick goes to the end and the values already chosen keep their order.
        QCOMPARE(p.reports, (QList<Report>{{"departments", {"Marketing", "Sales", "Design"}}}));
        for (auto *chip : p.picker->findChildren<ChoiceChip *>())
            if (chip->text() == QLatin1String("Marketing"))
                chip->click();
        // Unticking "Marketing" removes it entirely, with no second copy left over. "Sales" and
        // "Design" remain, so the count is 2 again.
        QCOMPARE(p.reports.last(), (Report{"departments", {"Sales", "Design"}}));
        QCOMPARE(p.picker->countLine()->text(), QStringLiteral("2 chosen"));
    }

    // A form's own line under "Everyone", and the tap on a kind told apart from a tick, so a
    // form can clear its message on a new audience only.
    void ownAllLineAndKindTaps()
    {
        m_window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(m_window.get());
        AudiencePicker::Options options;
        options.label = QStringLiteral("Send to");
        options.departments = {QStringLiteral("Marketing"), QStringLiteral("Design")};
        options.allNote = QStringLiteral("Every active employee will get it.");
        auto *picker = new AudiencePicker(options, m_window.get());
        column->addWidget(picker);
        m_window->show();
        QCOMPARE(note(picker), QStringLiteral("Every active employee will get it."));
        QSignalSpy kinds(picker, &AudiencePicker::kindChosen);
        tab(picker, kindIndex(QStringLiteral("departments")))->click();
        // Runs the events the tap has queued, so the chips are looked up in the state the user
        // would see.
        QCoreApplication::processEvents();
        for (auto *chip : picker->findChildren<ChoiceChip *>())
            if (chip->text() == QLatin1String("Design") && chip->isVisibleTo(picker))
                chip->click();
        QCOMPARE(picker->chosen(), QStringList{"Design"});
        tab(picker, kindIndex(QStringLiteral("departments")))->click();
        // Two taps on the tab and one tick of a chip happened; a count of 3 would mean the tick
        // was taken for a new kind.
        QCOMPARE(kinds.count(), 2);
        QCOMPARE(kinds.at(1).at(0).toString(), QStringLiteral("departments"));
        QVERIFY(picker->chosen().isEmpty());
    }

    // Only the departments are empty, the two roles are still offered, so the line depends on the
    // list of the kind being shown.
    void nothingToChoose()
    {
        Picked p = open(QStringLiteral("departments"), {}, {});
        QCOMPARE(note(p.picker), QStringLiteral("Nothing to choose yet. Add them under Departments & roles."));
    }

    // Name or department, any case, blanks around ignored; the role is not searched.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty lists everyone") << "" << QStringList{"Vikram Nair", "Meera Pillai", "Rahul Menon", "Sana Iqbal"};
        // Trimmed and compared without case, "MARKET" is found in the department "Marketing" of
        // the first two. Sana is a "Marketing Copywriter" in Design and stays out.
        QTest::newRow("department in capitals, blanks around") << "  MARKET  " << QStringList{"Vikram Nair", "Meera Pillai"};
        QTest::newRow("part of a name") << "men" << QStringList{"Rahul Menon"};
        QTest::newRow("role alone does not match") << "editor" << QStringList{};
        QTest::newRow("department of one") << "design" << QStringList{"Sana Iqbal"};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        Picked p = open(QStringLiteral("people"), {});
        listen(p);
        p.picker->search()->setText(text);
        // Read straight after setText(), with no event loop between, so the filter must work at
        // once and the boxes of people it drops must already be gone from the picker.
        QCOMPARE(listedNames(p.picker), listed);
        QCOMPARE(note(p.picker), listed.isEmpty() ? QStringLiteral("Nobody found") : QString());
        QVERIFY(p.reports.isEmpty());
    }

    // Chosen people stay chosen while the search hides them; the count still shows them.
    void chosenPeopleSurviveTheSearch()
    {
        Picked p = open(QStringLiteral("people"), {});
        listen(p);
        // Clicks the two who are not named, Vikram and Meera. The list of boxes is taken once,
        // before the first click, so a click must not rebuild the rows.
        for (auto *box : p.picker->findChildren<QCheckBox *>())
            if (box->accessibleName() != QLatin1String("Rahul Menon") && box->accessibleName() != QLatin1String("Sana Iqbal"))
                box->click();
        QCOMPARE(p.reports.last(), (Report{"people", {"2", "3"}}));
        p.picker->search()->setText(QStringLiteral("operations"));
        QCOMPARE(listedNames(p.picker), QStringList{"Rahul Menon"});
        // Neither of the two chosen is in Operations, so the count can't come from the boxes on
        // show.
        QCOMPARE(p.picker->countLine()->text(), QStringLiteral("2 chosen"));
        p.picker->search()->clear();
        for (auto *box : p.picker->findChildren<QCheckBox *>())
            QCOMPARE(box->isChecked(), box->accessibleName() == QLatin1String("Vikram Nair") ||
                                           box->accessibleName() == QLatin1String("Meera Pillai"));
    }

    // Only a person with an id above 0 can be chosen: one without would be sent as "0" and
    // every other such record would show ticked with it.
    void peopleWithoutAValidIdAreNotListed()
    {
        QList<JsonValue> people = team();
        people << person(nullptr, "No Id", "", "Marketing") << person("abc", "Text Id", "", "Marketing")
               << person(0, "Zero Id", "", "Marketing") << person(-4, "Negative Id", "", "Marketing")
               << person(JsonValue(), "Null Id", "", "Marketing");
        // person() left the key out for a null id. Setting it here makes the last record differ
        // from "No Id": the key is there and its value is null.
        people.last()["id"] = nullptr;
        // "0" is chosen from the start, so a record whose bad id was read as 0 would show up
        // ticked.
        Picked p = open(QStringLiteral("people"), {"0"}, {}, people);
        listen(p);
        QCOMPARE(listedNames(p.picker), (QStringList{"Vikram Nair", "Meera Pillai", "Rahul Menon", "Sana Iqbal"}));
        for (auto *box : p.picker->findChildren<QCheckBox *>())
            QVERIFY(!box->isChecked());
        p.picker->findChildren<QCheckBox *>().at(1)->click();
        // The second box is Meera, id 3. The "0" given at the start has no row to untick it and is
        // reported along with her, like any value that is not offered.
        QCOMPARE(p.reports, (QList<Report>{{"people", {"0", "3"}}}));
    }

    void renders_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("kind");
        // Three kinds in two sizes and two themes give 12 rows.
        for (const char *kind : {"all", "departments", "people"}) {
            for (const auto &[name, size] : {std::pair{"wide", QSize(1280, 820)}, std::pair{"narrow", QSize(420, 800)}})
                for (bool dark : {false, true})
                    QTest::addRow("%s %s %s", kind, name, dark ? "dark" : "light") << size << dark << QString::fromLatin1(kind);
        }
    }
    void renders()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, kind);
        applyTheme(dark ? Brightness::dark : Brightness::light);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *page = new PageList(&window, 560);
        QList<JsonValue> people = team();
        // Ids 6 to 13 add eight people with long texts, so the narrow window has to fit them and
        // the list has 12 rows.
        for (int i = 6; i < 14; ++i)
            people << person(i, "Karthik Subramanian Iyer", "Senior Motion Graphics Designer", "Brand and Campaigns");
        // One set of chosen values serves all kinds: two match departments, "3" matches Meera
        // among the people, and "all" ignores them.
        auto *picker = new AudiencePicker({QStringLiteral("Who it is for"), {"Marketing", "Operations", "Design", "Brand and Campaigns"},
                                           {"Content Designer", "Video Editor"}, people, kind, {"Marketing", "3", "Design"}, {}});
        page->addWidget(picker);
        column->addWidget(page);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // In the 1280 wide window too the picker must keep to the width given to PageList.
        QVERIFY(picker->width() <= 560);
        QVERIFY(Renders::keep(window.grab().toImage(), QStringLiteral("audience-") + kind, size, dark));
    }
};

QTEST_MAIN(AudiencePickerTest)
#include "test_audience_picker.moc"
