/*
 * Opens the date, date-range and time pickers in a window, works them as a user would, and checks
 * what they give back; one last test checks how value controls in a scrolling form treat the
 * wheel. launch() starts a picker and returns an outcome to poll: a test looks up the dialog's
 * widgets, acts on them, waits for finished and reads the result with given(). Where one window
 * hosts several pickers in turn, drainDeferredWork() runs between them, so that the old dialog is
 * gone before the next lookup. Rows named in the _data functions supply inputs and expected
 * results.
 */
#include <QtTest>

#include "support/root_window.h"
#include "support/drain.h"
#include "support/tasks.h"

#include "core/format.h"
#include "widgets/layout.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/picker_field.h"
#include "widgets/pickers.h"
#include "widgets/theme.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

namespace {

// Nothing is cached here: a lookup made after a second picker opens in the same window can find
// that picker's widgets, so take the pointers again after each launch.
struct Window : RootWindow {
    Window() : RootWindow(QSize(1000, 760), true) {}
    QCalendarWidget *calendar() const { return find<QCalendarWidget>("qv_picker_calendar"); }
    QTimeEdit *timeEdit() const { return find<QTimeEdit>("qv_picker_time"); }
    QPushButton *ok() const { return find<QPushButton>("qv_picker_ok"); }
};

// The range most rows share. Rows that need a day outside it count from these two with addDays(),
// so they stay outside if the range moves.
const QDate kFirst(2024, 3, 1);
const QDate kLast(2024, 4, 30);

enum class Way { cancel, escape, outside, popToFirst };

// Needs an open picker, and for Escape also the focus inside it. Three of the ways act on the
// dialog itself; popToFirst removes it from beneath the user through the navigator.
void dismiss(Window &w, Way way)
{
    switch (way) {
    case Way::cancel:
        QTest::mouseClick(w.find<QPushButton>("qv_picker_cancel"), Qt::LeftButton);
        break;
    case Way::escape:
        // The key goes to whatever holds the focus, so callers first wait until that is a widget
        // inside the overlay.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case Way::outside:
        // The point is in the overlay's own coordinates, close to its top left corner and so clear
        // of the panel in the middle.
        QTest::mouseClick(w.window.findChild<Overlay *>(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        break;
    case Way::popToFirst:
        w.root->popToFirst();
        break;
    }
}

// What a finished picker gave: nothing when dismissed.
template <class T>
std::optional<T> given(const Outcome<std::optional<T>> &outcome)
{
    // There are two optionals here: the outer is empty while the task has produced no value, the
    // inner when the picker was dismissed. Both come out as nullopt, so a test that must tell them
    // apart checks finished or ok() as well.
    return outcome.value.value_or(std::nullopt);
}

// One notch down over the middle of `over`, delivered as the window system does: to the
// deepest widget under the pointer, handed on to its parents while none takes it.
void wheelOver(QWidget *over)
{
    // childAt() works in the window's coordinates, so the middle of the control is mapped there
    // first. The widget found may be a part inside the control, such as the line edit of a spin
    // box.
    QWidget *top = over->window();
    const QPoint at = over->mapTo(top, over->rect().center());
    QWidget *under = top->childAt(at);
    if (!under)
        under = top;
    const QPointF local = under->mapFrom(top, at);
    // An angle of -120 is one notch towards the user: it scrolls a page down and steps a value
    // control.
    QWheelEvent event(local, under->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As QtTest sends its own input: sendEvent() would take the spontaneous mark off again.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Qt gives the focus to a widget with a wheel focus policy only when the wheel event is
    // spontaneous. Without the mark, the check that the focus stayed where it was would pass
    // without being put to the test.
    QApplication::instance()->notify(under, &event);
}

} // namespace

// Lets QTest carry a Way in a data column and QFETCH read it back. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class PickersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAppFonts(); }
    // QTest runs this after each data row, also when a check has ended the row early, so a dialog
    // left closing does not reach the next row.
    void cleanup() { drainDeferredWork(); }
    void dateOpensWithinRange_data();
    void dateOpensWithinRange();
    void rangeByTwoClicks_data();
    void rangeByTwoClicks();
    void timeOpensWithinRange_data();
    void timeOpensWithinRange();
    void timeTakesTypedDigits_data();
    void timeTakesTypedDigits();
    void onlySundayIsMarked();
    void dismissedGivesNothing_data();
    void dismissedGivesNothing();
    void wheelNeedsTheFocus_data();
    void wheelNeedsTheFocus();
};

void PickersTest::dateOpensWithinRange_data()
{
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("opensAt");
    QTest::newRow("inside") << QDate(2024, 3, 20) << kFirst << kLast << QDate(2024, 3, 20);
    QTest::newRow("before the first day") << QDate(2023, 12, 31) << kFirst << kLast << kFirst;
    QTest::newRow("after the last day") << QDate(2024, 6, 2) << kFirst << kLast << kLast;
    QTest::newRow("no date: the first day") << QDate() << kFirst << kLast << kFirst;
    // The bounds are put in order before the day is held to them: 9 May lies after both, so it
    // opens at the later one, 30 April, although that was passed as the first.
    QTest::newRow("bounds given in reverse") << QDate(2024, 5, 9) << kLast << kFirst << kLast;
}

// Opened at the given day held to the range, which the calendar keeps; OK, Enter and a
// changed selection give the day chosen.
void PickersTest::dateOpensWithinRange()
{
    QFETCH(QDate, initial);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, opensAt);
    Window w;
    for (const bool byEnter : {false, true}) {
        const auto picking = launch(pickDate(w.home, initial, first, last));
        // Looked up without waiting, so the picker must have built its dialog by the time launch()
        // returns.
        QCalendarWidget *calendar = w.calendar();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), opensAt);
        QCOMPARE(calendar->minimumDate(), std::min(first, last));
        QCOMPARE(calendar->maximumDate(), std::max(first, last));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        // Qt holds the selection inside the bounds too.
        calendar->setSelectedDate(kLast.addDays(40));
        // Forty days after 30 April is 9 June, which the calendar brings back to 30 April.
        QCOMPARE(calendar->selectedDate(), kLast);
        // No row opens at 2 April, so getting it back proves that the changed selection is
        // returned and not the opening day.
        calendar->setSelectedDate(QDate(2024, 4, 2));
        // QCalendarWidget sends activated() on Enter or a double click; emitting it stands in for
        // the key press.
        if (byEnter)
            emit calendar->activated(calendar->selectedDate());
        else
            QTest::mouseClick(w.ok(), Qt::LeftButton);
        QTRY_VERIFY(picking->finished);
        QVERIFY(picking->ok() && given(*picking));
        QCOMPARE(*given(*picking), QDate(2024, 4, 2));
        drainDeferredWork();
    }
}

void PickersTest::rangeByTwoClicks_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<QDate>>("clicks");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const QDate d5(2024, 3, 5), d7(2024, 3, 7), d10(2024, 3, 10), d12(2024, 3, 12);
    QTest::newRow("kept as opened") << d5 << d7 << QList<QDate>{} << d5 << d7;
    QTest::newRow("opened in reverse") << d7 << d5 << QList<QDate>{} << d5 << d7;
    // Each end is held to the range by itself: 21 February becomes 1 March and 9 May becomes 30
    // April.
    QTest::newRow("opened beyond both ends") << kFirst.addDays(-9) << kLast.addDays(9) << QList<QDate>{} << kFirst << kLast;
    QTest::newRow("two clicks") << d5 << d5 << QList<QDate>{d7, d12} << d7 << d12;
    QTest::newRow("two clicks backwards") << d5 << d5 << QList<QDate>{d12, d7} << d7 << d12;
    // The first click drops the range it opened with. OK before a second click ends the range on
    // the day it began, so 5 to 7 March becomes the 10th alone.
    QTest::newRow("one click: one day") << d5 << d7 << QList<QDate>{d10} << d10 << d10;
    // Clicks pair up: the 5th starts, the 10th ends, and the 12th starts a new range that OK
    // closes on the same day.
    QTest::newRow("a third click begins again") << d5 << d7 << QList<QDate>{d5, d10, d12} << d12 << d12;
    // Ignored clicks must not take a turn in the pairing: 27 February is dropped, the 10th starts,
    // 2 May is dropped, and the 12th still ends the range.
    QTest::newRow("a click outside the range counts for nothing")
        << d5 << d7 << QList<QDate>{kFirst.addDays(-3), d10, kLast.addDays(2), d12} << d10 << d12;
}

void PickersTest::rangeByTwoClicks()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<QDate>, clicks);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    Window w;
    const auto picking = launch(pickDateRange(w.home, DateRange{from, to}, kFirst, kLast));
    QCalendarWidget *calendar = w.calendar();
    QVERIFY(calendar);
    // The signal is emitted directly so that a row can also name days outside the bounds. With no
    // clicks the loop does nothing and OK returns the opening range, put in order and held to the
    // bounds.
    for (const QDate &day : clicks)
        emit calendar->clicked(day);
    QTest::mouseClick(w.ok(), Qt::LeftButton);
    QTRY_VERIFY(picking->finished);
    const std::optional<DateRange> range = given(*picking);
    QVERIFY(range);
    QCOMPARE(range->start, start);
    QCOMPARE(range->end, end);
}

void PickersTest::timeOpensWithinRange_data()
{
    QTest::addColumn<QTime>("initial");
    QTest::addColumn<QTime>("earliest");
    QTest::addColumn<QTime>("latest");
    QTest::addColumn<QString>("shown");
    QTest::newRow("afternoon") << QTime(17, 20) << QTime(0, 0) << QTime(23, 59) << "5:20 PM";
    // Hour 0 reads as 12 AM on the twelve-hour clock.
    QTest::newRow("just past midnight") << QTime(0, 5) << QTime(0, 0) << QTime(23, 59) << "12:05 AM";
    QTest::newRow("before the earliest") << QTime(7, 0) << QTime(9, 30) << QTime(18, 0) << "9:30 AM";
    QTest::newRow("after the latest") << QTime(20, 0) << QTime(9, 30) << QTime(18, 0) << "6:00 PM";
    QTest::newRow("no time: the earliest") << QTime() << QTime(9, 30) << QTime(18, 0) << "9:30 AM";
}

// Shown "h:mm AP", held to its range; OK and Enter give the time in the field.
void PickersTest::timeOpensWithinRange()
{
    QFETCH(QTime, initial);
    QFETCH(QTime, earliest);
    QFETCH(QTime, latest);
    QFETCH(QString, shown);
    Window w;
    for (const bool byEnter : {false, true}) {
        const auto picking = launch(pickTime(w.home, initial, earliest, latest));
        QTimeEdit *edit = w.timeEdit();
        QVERIFY(edit);
        QCOMPARE(edit->text(), shown);
        edit->setTime(QTime(23, 59));
        // In the rows that end at 18:00 this turns 23:59 into 18:00; in the others 23:59 is itself
        // the latest time.
        QCOMPARE(edit->time(), latest); // held by the field as well
        // Noon lies inside the range of every row, so it is not altered and must come back as it
        // is.
        edit->setTime(QTime(12, 0));
        if (byEnter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(w.ok(), Qt::LeftButton);
        QTRY_VERIFY(picking->finished);
        QVERIFY(picking->ok() && given(*picking));
        QCOMPARE(*given(*picking), QTime(12, 0));
        drainDeferredWork();
    }
}

void PickersTest::timeTakesTypedDigits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("time");
    QTest::newRow("hour and minutes") << "1045" << QTime(10, 45);
    // No hour on a twelve-hour clock starts with 7 and has a second digit, so the field moves on
    // at once and 15 lands in the minutes. In the row above, a 1 may still become 10, so the hour
    // waits for its second digit.
    QTest::newRow("a one-digit hour goes on to the minutes") << "715" << QTime(7, 15);
}

// The keyboard alone sets the time: the hours take the first digits as the picker opens.
void PickersTest::timeTakesTypedDigits()
{
    QFETCH(QString, typed);
    QFETCH(QTime, time);
    Window w;
    const auto picking = launch(pickTime(w.home, QTime(9, 0)));
    // The test never clicks the field: the picker has to take the focus itself, and keys sent
    // before that would go elsewhere.
    QTRY_VERIFY(QApplication::focusWidget() && Overlay::of(QApplication::focusWidget()));
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(picking->finished);
    // The opening time is 9:00 in the morning and the typed digits leave AM alone, so 715 means
    // 7:15 and not 19:15.
    QCOMPARE(given(*picking), std::optional<QTime>(time));
    drainDeferredWork();
}

void PickersTest::dismissedGivesNothing_data()
{
    QTest::addColumn<int>("picker");
    QTest::addColumn<Way>("way");
    const char *pickers[] = {"date", "range", "time"};
    const std::pair<Way, const char *> ways[] = {
        {Way::cancel, "Cancel"}, {Way::escape, "Escape"}, {Way::outside, "click outside"}, {Way::popToFirst, "popToFirst"}};
    // Three pickers by four ways make twelve rows. The number p selects the branch in the test, so
    // the order of the names must match the branches there.
    for (int p = 0; p < 3; ++p)
        for (const auto &[way, name] : ways)
            QTest::addRow("%s, %s", pickers[p], name) << p << way;
}

// Every way out but OK gives nothing, and the dialog is gone.
void PickersTest::dismissedGivesNothing()
{
    QFETCH(int, picker);
    QFETCH(Way, way);
    Window w;
    // The outcomes differ in type between the branches, so what matters is copied into these two
    // flags and checked once at the end.
    bool gaveNothing = false;
    bool finished = false;
    if (picker == 0) {
        const auto picking = launch(pickDate(w.home, kFirst, kFirst, kLast));
        QTRY_VERIFY(QApplication::focusWidget() && Overlay::of(QApplication::focusWidget()));
        dismiss(w, way);
        QTRY_VERIFY(picking->finished);
        // Dismissal must count as a normal completion: ok() has to hold although no value was
        // chosen.
        finished = picking->ok();
        // The picker opened on a valid day, so an empty result comes from the dismissal and not
        // from having nothing selected.
        gaveNothing = !given(*picking);
    } else if (picker == 1) {
        const auto picking = launch(pickDateRange(w.home, DateRange{kFirst, kLast}, kFirst, kLast));
        QTRY_VERIFY(QApplication::focusWidget() && Overlay::of(QApplication::focusWidget()));
        dismiss(w, way);
        QTRY_VERIFY(picking->finished);
        finished = picking->ok();
        gaveNothing = !given(*picking);
    } else {
        const auto picking = launch(pickTime(w.home, QTime(9, 0)));
        QTRY_VERIFY(QApplication::focusWidget() && Overlay::of(QApplication::focusWidget()));
        dismiss(w, way);
        QTRY_VERIFY(picking->finished);
        finished = picking->ok();
        gaveNothing = !given(*picking);
    }
    QVERIFY(finished);
    QVERIFY(gaveNothing);
    drainDeferredWork();
    // The overlay may be deleted through deferred work, so this is checked after the drain.
    QVERIFY(!w.window.findChild<Overlay *>());
}

// Saturday is a working day: the calendar marks Sunday alone, in the danger colour of the
// theme it opened in, and every other day (the heads included) in the text colour.
void PickersTest::onlySundayIsMarked()
{
    Window w;
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The theme is set before the picker opens because the calendar takes its day colours from
        // the theme at that time.
        applyTheme(brightness);
        const auto picking = launch(pickDate(w.home, QDate(2024, 3, 9), kFirst, kLast));
        QCalendarWidget *calendar = w.calendar();
        QVERIFY(calendar);
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            const QColor expected = day == Qt::Sunday ? ThemeX::c().bad : ThemeX::c().text;
            QCOMPARE(calendar->weekdayTextFormat(Qt::DayOfWeek(day)).foreground().color(), expected);
        }
        QTest::mouseClick(w.ok(), Qt::LeftButton);
        QTRY_VERIFY(picking->finished);
        drainDeferredWork();
    }
    // The theme belongs to the whole application, so the light one is put back for the tests that
    // follow.
    applyTheme(Brightness::light);
}

void PickersTest::wheelNeedsTheFocus_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"choice", "spin", "date", "time", "slider"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// A value control in a scrolling form, as every form has them: the wheel passing over it
// scrolls the form; only once it has the focus does the wheel change its value.
void PickersTest::wheelNeedsTheFocus()
{
    QFETCH(QString, kind);
    // The look is what keeps the wheel from the controls.
    applyTheme(Brightness::light);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *list = new PageList;
    column->addWidget(list);
    // Holds the focus during the first half, so that the control under the wheel is certain not to
    // have it.
    auto *name = new QLineEdit;
    list->addWidget(name);
    QWidget *control = nullptr;
    // Reads the control's current value as a QVariant, which lets the checks below be the same for
    // all five kinds.
    std::function<QVariant()> value;
    if (kind == QLatin1String("choice")) {
        // Starts on the middle of three choices, as the spin box and the slider start at 5 of 0 to
        // 10: a step in either direction then has room to show.
        auto *field = new ChoiceField(QStringLiteral("Role"),
                                      {{QStringLiteral("employee"), QStringLiteral("Employee")},
                                       {QStringLiteral("report"), QStringLiteral("Report writer")},
                                       {QStringLiteral("admin"), QStringLiteral("Administrator")}},
                                      QStringLiteral("report"));
        list->addWidget(field);
        control = field->combo();
        value = [field] { return QVariant(field->key()); };
    } else if (kind == QLatin1String("spin")) {
        auto *spin = new QSpinBox;
        spin->setRange(0, 10);
        spin->setValue(5);
        control = spin;
        value = [spin] { return QVariant(spin->value()); };
    } else if (kind == QLatin1String("date")) {
        auto *date = new QDateEdit(QDate(2024, 3, 15));
        control = date;
        value = [date] { return QVariant(date->date()); };
    } else if (kind == QLatin1String("time")) {
        auto *time = new QTimeEdit(QTime(9, 30));
        control = time;
        value = [time] { return QVariant(time->time()); };
    } else {
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 10);
        slider->setValue(5);
        control = slider;
        value = [slider] { return QVariant(slider->value()); };
    }
    // The combo box already sits inside its ChoiceField; adding it to the list as well would take
    // it out of that field.
    if (kind != QLatin1String("choice"))
        list->addWidget(control);
    auto *rest = new QWidget;
    // Far taller than the 400 pixel window, so the form has somewhere to scroll.
    rest->setFixedHeight(2000);
    list->addWidget(rest);
    window.resize(480, 400);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the focus checks depend on
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    QScrollBar *bar = list->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    const QVariant before = value();

    wheelOver(control);
    QVERIFY(bar->value() > 0);
    // The notch must go past the control to the form: the bar moves, the value stays, and the line
    // edit keeps the focus.
    QCOMPARE(value(), before);
    QVERIFY(name->hasFocus());

    // Back to the top, so that the control is in view again and any scrolling by the second notch
    // would show on the bar.
    bar->setValue(0);
    control->setFocus();
    QTRY_VERIFY(control->hasFocus());
    wheelOver(control);
    // Any change will do, since the direction of a step differs between kinds. The bar must stay
    // at 0: a notch used by the control may not scroll the form as well.
    QVERIFY(value() != before);
    QCOMPARE(bar->value(), 0);
}

QTEST_MAIN(PickersTest)
#include "test_pickers.moc"
