/*
 * Opens confirm dialogs, text prompts, sheets and messages over a real window and drives them with
 * clicks, drags and keys. Each opener is started through `launch`, the test then finds the overlay
 * in the widget tree, acts on it, and waits with QTRY for the answer, which arrives through the
 * event loop. Dialogs and sheets sit on a navigator's overlay stack, so popping the navigator
 * closes them just as their own buttons do. Window widths on both sides of 720 select between the
 * centred dialog and the bottom sheet.
 */
#include <QtTest>

#include "support/root_window.h"
#include "support/drain.h"
#include "support/tasks.h"

#include "widgets/ink.h"
#include "widgets/theme.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/responsive.h"
#include "widgets/toggle_switch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

struct Window : RootWindow {
    using RootWindow::RootWindow;
    // Searches the whole tree and gives the first match, which with several overlays open need not
    // be the newest. Null means that none is left, which the tests use to wait for the deletion
    // after a close.
    Overlay *overlay() const { return window.findChild<Overlay *>(); }
};

// Content of a given height; its button closes the sheet with "picked".
QWidget *content(int height)
{
    auto *w = new QWidget;
    w->setObjectName("content");
    // A minimum, so the panel cannot squeeze the content: a height beyond the limit forces the
    // panel to its largest size.
    w->setMinimumHeight(height);
    auto *layout = new QVBoxLayout(w);
    auto *pick = new QPushButton("Pick", w);
    pick->setObjectName("pick");
    layout->addWidget(pick);
    // The navigator is looked up at the click and not here, because the content has no parent yet
    // while it is being built. With an overlay open, this pop closes the overlay and hands it the
    // value.
    QObject::connect(pick, &QPushButton::clicked, pick,
                     [pick] { Navigator::of(pick)->pop(JsonValue("picked")); });
    return w;
}

void saveShot(QWidget &window, const QString &name)
{
    // Without the variable nothing is written and no events are processed, so the pictures don't
    // affect a normal run. The folder must already exist, as saving does not create it.
    const QString dir = qEnvironmentVariable("QV_RENDER_DIR");
    if (dir.isEmpty())
        return;
    // Let pending layout settle (scroll bars are fitted late).
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
    window.grab().save(dir + "/" + name + ".png");
}

// A form: a field, a text button "other" and one primary button "go" (two with `twoPrimaries`),
// each closing with its own name.
QWidget *form(bool twoPrimaries)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    auto *field = new QLineEdit(w);
    field->setObjectName("field");
    layout->addWidget(field);
    QStringList names{"other", "go"};
    if (twoPrimaries)
        names << "go too";
    for (const QString &name : names) {
        auto *button = new QPushButton(name, w);
        button->setObjectName(name);
        // The property marks the buttons that Return in the field may press. With "go" alone there
        // is one candidate; adding "go too" makes the choice ambiguous.
        button->setProperty("kind", name == QLatin1String("other") ? "text" : "primary");
        layout->addWidget(button);
        // Closes through the overlay itself, where `content` goes through the navigator; both ways
        // must deliver the value to whoever opened the sheet.
        QObject::connect(button, &QPushButton::clicked, button,
                         [button, name] { Overlay::of(button)->close(JsonValue(name.toStdString())); });
    }
    return w;
}

} // namespace

class OverlaysTest : public QObject {
    Q_OBJECT
private slots:
    // Runs the deletions left over from one test before the next begins, so that no old widget is
    // still around to receive events.
    void cleanup() { drainDeferredWork(); }
    void initTestCase();
    void confirmAnswers_data();
    void confirmAnswers();
    void askTextAnswers_data();
    void askTextAnswers();
    void sheetLayoutFollowsWidth_data();
    void sheetLayoutFollowsWidth();
    void sheetResults();
    void keysOnASheet_data();
    void keysOnASheet();
    void keysOnAPage_data();
    void keysOnAPage();
    void smallSheetOpensInNearestNavigator();
    void dialogsKeepWithinLimits();
    void popToFirstClosesDialogs();
    void messages();
    void messageWithoutHost();
};

void OverlaysTest::initTestCase()
{
    // Fonts and theme come before any window, since the geometry checks depend on text sizes and
    // the style.
    registerAppFonts();
    applyTheme(Brightness::light);
}

void OverlaysTest::confirmAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("expected");
    QTest::newRow("confirm") << "confirm" << 1280 << true;
    QTest::newRow("cancel") << "cancel" << 1280 << false;
    QTest::newRow("escape") << "escape" << 1280 << false;
    QTest::newRow("outside click") << "outside" << 1280 << false;
    QTest::newRow("click on the dialog itself") << "inside" << 1280 << true; // then confirm
    QTest::newRow("narrow window, confirm") << "confirm" << 420 << true;
    QTest::newRow("narrow window, outside click") << "outside" << 420 << false;
}

void OverlaysTest::confirmAnswers()
{
    QFETCH(QString, how);
    QFETCH(int, width);
    QFETCH(bool, expected);
    Window w(QSize(width, width > 720 ? 820 : 800));
    auto out = launch(confirmDialog(w.home, "Sign out?", "You will need your password to sign back in.",
                                   "Sign out", true));
    Overlay *overlay = w.overlay();
    QVERIFY(overlay);
    // The confirm dialog belongs to the root navigator, although it was asked for from the page
    // `home`.
    QCOMPARE(overlay->parentWidget(), w.root);
    QVERIFY(overlay->isVisible());
    auto *cancel = overlay->findChild<QPushButton *>("qv_confirm_cancel");
    auto *confirm = overlay->findChild<QPushButton *>("qv_confirm_ok");
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(confirm->text(), QStringLiteral("Sign out"));
    QVERIFY(cancel->x() < confirm->x());
    const QRect panel = overlay->panel()->geometry();
    // The panel leaves 40 on each side until it reaches 560: at 420 the upper bound is min(560,
    // 340) = 340, at 1280 it is 560.
    QVERIFY(panel.width() >= 280 && panel.width() <= std::min(560, width - 80));
    QCOMPARE(panel.center().x(), overlay->rect().center().x());
    saveShot(w.window, QString("confirm_%1").arg(width));

    if (how == "confirm") {
        QTest::mouseClick(confirm, Qt::LeftButton);
    } else if (how == "cancel") {
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (how == "escape") {
        // The key goes to whatever has the focus, so this also checks that the dialog took the
        // keyboard when it opened.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (how == "outside") {
        // The panel is centred with at least 40 free on each side, so (5, 5) always lands on the
        // barrier.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    } else {
        // A click on the panel's own background must not pass through to the barrier and dismiss
        // the dialog; the confirm click afterwards shows that it still works.
        QTest::mouseClick(overlay->panel(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!overlay->isClosed());
        QTest::mouseClick(confirm, Qt::LeftButton);
    }
    QTRY_VERIFY(out->value.has_value());
    // Cancel, Escape and an outside click all give false, so the caller cannot tell a refusal from
    // a dismissal.
    QCOMPARE(*out->value, expected);
    // The answer can arrive before the overlay is deleted, hence a second wait.
    QTRY_VERIFY(!w.overlay());
}

void OverlaysTest::askTextAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // "<none>" for no answer
    // Nine characters, so the text fits within the limit of 10 set below and comes back untrimmed.
    QTest::newRow("confirm keeps blanks") << "confirm" << "  Design " << "  Design ";
    QTest::newRow("return") << "return" << "Ops" << "Ops";
    QTest::newRow("confirm with nothing typed") << "confirm" << "" << "";
    QTest::newRow("cancel") << "cancel" << "Ops" << "<none>";
    QTest::newRow("escape") << "escape" << "Ops" << "<none>";
    QTest::newRow("outside click") << "outside" << "Ops" << "<none>";
}

void OverlaysTest::askTextAnswers()
{
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Window w(QSize(1280, 820));
    AskText ask;
    ask.title = QStringLiteral("Rename department");
    ask.label = QStringLiteral("Name");
    ask.text = QStringLiteral("Old");
    ask.limit = 10;
    ask.counter = true;
    ask.confirmLabel = QStringLiteral("Save");
    auto out = launch(askText(w.home, ask));
    Overlay *overlay = w.overlay();
    QVERIFY(overlay);
    auto *edit = overlay->findChild<QLineEdit *>();
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("Old"));
    // The focus may arrive only after the window has handled its events, and the typing below
    // needs it.
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->maxLength(), 10);
    // Removes the "Old" given at the start, so that the answer holds only what is typed here.
    edit->clear();
    QTest::keyClicks(edit, typed);
    auto *ok = overlay->findChild<QPushButton *>("qv_ask_ok");
    QCOMPARE(ok->text(), QStringLiteral("Save"));
    if (how == "confirm")
        QTest::mouseClick(ok, Qt::LeftButton);
    else if (how == "return")
        QTest::keyClick(edit, Qt::Key_Return);
    else if (how == "cancel")
        QTest::mouseClick(overlay->findChild<QPushButton *>("qv_ask_cancel"), Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(edit, Qt::Key_Escape);
    else
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(out->finished);
    QCOMPARE(out->value->value_or(QStringLiteral("<none>")), expected);
    QTRY_VERIFY(!w.overlay());
}

void OverlaysTest::sheetLayoutFollowsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("dialog");
    // 720 is the first width that counts as large, and 719 the last that does not; both kinds of
    // sheet must switch at the same place.
    QTest::newRow("sheet 720") << 720 << false << true;
    QTest::newRow("sheet 719") << 719 << false << false;
    QTest::newRow("form 720") << 720 << true << true;
    QTest::newRow("form 719") << 719 << true << false;
    QTest::newRow("sheet 1280") << 1280 << false << true;
    QTest::newRow("form 420") << 420 << true << false;
}

void OverlaysTest::sheetLayoutFollowsWidth()
{
    QFETCH(int, width);
    QFETCH(bool, form);
    QFETCH(bool, dialog);
    Window w(QSize(width, 800));
    // Checks the breakpoint itself first, so that a wrong breakpoint is not mistaken for a wrong
    // sheet layout.
    QCOMPARE(ResponsiveContext::isLargeScreen(w.home), dialog);
    auto out = form ? launch(showFormSheet(w.home, [] { return content(120); }, "Leave request"))
                    : launch(showSheet(w.home, [] { return content(120); }));
    Overlay *overlay = w.overlay();
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->panel()->isVisible());
    const QRect panel = overlay->panel()->geometry();
    auto *close = overlay->findChild<QPushButton *>("qv_overlay_close");
    if (dialog) {
        // At 720 this is min(560, 672) = 560, and at 1280 it is 560 too. The margin of 48 would
        // only matter below 608, where no dialog row goes.
        QCOMPARE(panel.width(), std::min(560, width - 48));
        QCOMPARE(panel.center().x(), overlay->rect().center().x());
        // At least 24 stays free above and below in the window's height of 800.
        QVERIFY(panel.top() >= 24 && panel.bottom() <= 800 - 24);
        QVERIFY(close);
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
    } else {
        QCOMPARE(panel.width(), width);
        // Both sides use bottom(), which is the last row inside a QRect, so equal values mean that
        // the sheet touches the lower edge.
        QCOMPARE(panel.bottom(), overlay->rect().bottom());
        QVERIFY(!close);
    }
    if (form) {
        auto *title = overlay->findChild<QLabel *>("qv_overlay_title");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Leave request"));
        // The form stands below the title, stretched across the body.
        auto *c = overlay->findChild<QWidget *>("content");
        // Title and content have different parents, so both positions are mapped to the overlay
        // before they are compared.
        QVERIFY(c->mapTo(overlay, QPoint(0, 0)).y() > title->mapTo(overlay, QPoint(0, 0)).y());
    }
    saveShot(w.window, QString("%1_%2").arg(form ? "form" : "sheet").arg(width));
    // Closing without a value must give the opener a JSON null, for sheets and form sheets alike.
    overlay->close();
    QTRY_VERIFY(out->value.has_value());
    QVERIFY(out->value->is_null());
}

void OverlaysTest::sheetResults()
{
    // The content closes with a value through its navigator; the close button and a click
    // above a bottom sheet give none.
    for (int width : {1280, 420}) {
        Window w(QSize(width, 800));
        auto picked = launch(showSheet(w.home, [] { return content(100); }));
        QTest::mouseClick(w.overlay()->findChild<QPushButton *>("pick"), Qt::LeftButton);
        QTRY_VERIFY(picked->value.has_value());
        QCOMPARE(*picked->value, JsonValue("picked"));
        QTRY_VERIFY(!w.overlay());

        auto dismissed = launch(showSheet(w.home, [] { return content(100); }));
        // A dialog is dismissed by its button. A bottom sheet has none, so the click goes to the
        // barrier near the top of the window, well above a panel with content 100 high.
        if (auto *close = w.overlay()->findChild<QPushButton *>("qv_overlay_close"))
            QTest::mouseClick(close, Qt::LeftButton);
        else
            QTest::mouseClick(w.overlay(), Qt::LeftButton, {}, QPoint(width / 2, 10));
        QTRY_VERIFY(dismissed->value.has_value());
        QVERIFY(dismissed->value->is_null());
    }

    // Pulling a bottom sheet down far enough closes it; a short pull does not.
    Window w(QSize(420, 800));
    auto pulled = launch(showSheet(w.home, [] { return content(200); }, {.showDragHandle = true}));
    Overlay *overlay = w.overlay();
    QWidget *panel = overlay->panel();
    const QRect before = panel->geometry();
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(panel, QPoint(20, 40));
    // The pointer went from y 10 to y 40, and the panel follows it by the difference of 30.
    QCOMPARE(panel->geometry().top(), before.top() + 30);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(20, 40));
    // On release after a short pull the panel must be back in its old place at once, without
    // waiting for events.
    QCOMPARE(panel->geometry(), before);
    QVERIFY(!overlay->isClosed());
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(20, 10));
    // The distance counts from the press at y 10, so that offset is added to the threshold to pull
    // the sheet the full way.
    QTest::mouseMove(panel, QPoint(20, 10 + Overlay::kDragCloseDistance));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(20, 10 + Overlay::kDragCloseDistance));
    QTRY_VERIFY(pulled->value.has_value());
    QVERIFY(pulled->value->is_null());
}

void OverlaysTest::keysOnASheet_data()
{
    QTest::addColumn<bool>("twoPrimaries");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result"); // "" none, "open" still open
    QTest::newRow("Return in the field submits") << false << "field" << int(Qt::Key_Return) << "go";
    QTest::newRow("Enter in the field submits") << false << "field" << int(Qt::Key_Enter) << "go";
    // A focused button takes Return for itself, so "other" wins here even though "go" is the
    // primary action.
    QTest::newRow("Return on a button presses it") << false << "other" << int(Qt::Key_Return) << "other";
    QTest::newRow("Space on a button presses it") << false << "other" << int(Qt::Key_Space) << "other";
    QTest::newRow("Escape closes") << false << "field" << int(Qt::Key_Escape) << "";
    QTest::newRow("Escape on a button closes") << false << "go" << int(Qt::Key_Escape) << "";
    QTest::newRow("two primary actions: Return chooses none") << true << "field" << int(Qt::Key_Return) << "open";
}

void OverlaysTest::keysOnASheet()
{
    QFETCH(bool, twoPrimaries);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, result);
    // A dialog on a large window, a bottom sheet on a small one.
    for (int width : {1280, 420}) {
        Window w(QSize(width, 800), true);
        auto shown = launch(showSheet(w.home, [twoPrimaries] { return form(twoPrimaries); }));
        QWidget *target = w.overlay()->findChild<QWidget *>(focus);
        target->setFocus();
        // Without this check, a focus that was never set would look like a fault in the key
        // handling.
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key));
        // Nothing is expected to happen, so there is no result to wait for: events are processed
        // once to let a wrong close show itself, then the overlay is checked.
        if (result == QLatin1String("open")) {
            QCoreApplication::processEvents();
            QVERIFY(!shown->value.has_value());
            QVERIFY(!w.overlay()->isClosed());
            continue;
        }
        QTRY_VERIFY(shown->value.has_value());
        // An empty `result` stands for JSON null, not for an empty string.
        QCOMPARE(*shown->value, result.isEmpty() ? JsonValue() : JsonValue(result.toStdString()));
    }
}

void OverlaysTest::keysOnAPage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<int>("presses");
    // Four kinds of button by three keys make twelve rows, each expecting exactly one click. The
    // two rows after the loop expect none.
    for (const char *kind : {"plain", "primary", "ink", "switch"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Return").arg(kind))) << kind << int(Qt::Key_Return) << false << 1;
        QTest::newRow(qPrintable(QStringLiteral("%1, Enter").arg(kind))) << kind << int(Qt::Key_Enter) << false << 1;
        QTest::newRow(qPrintable(QStringLiteral("%1, Space").arg(kind))) << kind << int(Qt::Key_Space) << false << 1;
    }
    QTest::newRow("a held Return presses once") << "plain" << int(Qt::Key_Return) << true << 0;
    // A plain Qt check box is toggled by Space and leaves Return alone; the page's key handling
    // must not change that.
    QTest::newRow("a check box keeps Qt's rule") << "check" << int(Qt::Key_Return) << false << 0;
}

// On a page, outside any dialog, the keyboard presses the focused control as on a sheet.
void OverlaysTest::keysOnAPage()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(bool, repeat);
    QFETCH(int, presses);
    Window w(QSize(800, 600), true);
    auto *column = new QVBoxLayout(w.home);
    QAbstractButton *button = nullptr;
    if (kind == QLatin1String("ink")) {
        // The empty paint body leaves out all drawing, as only the keys matter here.
        struct Row : InkWell {
            void paintEvent(QPaintEvent *) override {}
        };
        auto *row = new Row;
        // The callback does nothing on purpose: clicks are counted through the `clicked` signal,
        // which all four kinds share with the check box as QAbstractButton.
        row->setOnTap([] {});
        row->setFixedSize(200, 48);
        button = row;
    } else if (kind == QLatin1String("switch")) {
        button = new ToggleSwitch;
    } else if (kind == QLatin1String("check")) {
        button = new QCheckBox(QStringLiteral("Remember"));
    } else {
        button = new QPushButton(QStringLiteral("Go"));
        if (kind == QLatin1String("primary"))
            button->setProperty("kind", "primary");
    }
    column->addWidget(button);
    column->addWidget(new QLineEdit);
    int clicks = 0;
    connect(button, &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
    button->show();
    button->setFocus();
    QCOMPARE(QApplication::focusWidget(), button);
    if (repeat) {
        // keyClick sends a fresh press and release, so a held key has to be built by hand; the
        // last argument marks it as an automatic repeat. sendEvent delivers it before returning,
        // so the event may live on the stack.
        QKeyEvent held(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &held);
    } else {
        // Key_Enter is the key on the numeric keypad, and real presses of it carry the keypad
        // modifier. A handler that accepts only unmodified keys would fail here.
        QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
    QCoreApplication::processEvents();
    // Compares the exact count, so a key handled both by the button and by the page's own rule
    // would show up as 2.
    QCOMPARE(clicks, presses);
}

void OverlaysTest::smallSheetOpensInNearestNavigator()
{
    // On a small window a sheet belongs to the page's own stack, and a dialog to the window's;
    // both dim the whole window, the parts of the shell around the page's stack included.
    Window w(QSize(420, 800));
    auto *shell = new QWidget;
    auto *around = new QVBoxLayout(shell);
    around->setContentsMargins(0, 0, 0, 0);
    auto *inner = new Navigator;
    // The stretch gives the inner navigator all the height that the bar of 72 leaves free.
    around->addWidget(inner, 1);
    auto *bar = new QWidget;
    bar->setFixedHeight(72);
    around->addWidget(bar);
    w.root->push(shell);
    auto *page = new QWidget;
    inner->push(page);
    // Waits for the layout: while the inner navigator is not yet smaller than the window, the
    // check that the overlay covers the whole window would prove nothing.
    QTRY_VERIFY(inner->height() < w.window.height());

    auto sheet = launch(showSheet(page, [] { return content(100); }));
    Overlay *overlay = w.overlay();
    // The overlay is mapped to the window first, because its own coordinates don't say where it
    // stands on screen. The rectangle must take in the bar below the inner navigator.
    QCOMPARE(QRect(overlay->mapTo(&w.window, QPoint()), overlay->size()), w.window.rect());
    QVERIFY(overlay->panel()->geometry().bottom() >= overlay->height() - 1);
    auto confirm = launch(confirmDialog(page, "Title", "Message", "OK"));
    // Both were opened from the same page, yet the sheet is held by the inner navigator and the
    // dialog by the root.
    QVERIFY(inner->hasOverlay() && w.root->hasOverlay());
    for (Overlay *open : w.window.findChildren<Overlay *>())
        QCOMPARE(QRect(open->mapTo(&w.window, QPoint()), open->size()), w.window.rect());
    // The dialog opened last takes the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(confirm->value.has_value());
    // Escape must close only the dialog; the sheet beneath stays open for the pop that follows.
    QVERIFY(!sheet->value.has_value());
    // A pop on the page's stack closes its sheet before any page.
    QVERIFY(inner->pop(JsonValue(3)));
    QTRY_VERIFY(sheet->value.has_value());
    QCOMPARE(*sheet->value, JsonValue(3));
    // The inner page is still there, so the value 3 went to the sheet and did not pop anything
    // else.
    QCOMPARE(inner->depth(), 1);
}

void OverlaysTest::dialogsKeepWithinLimits()
{
    // However tall the content, a sheet dialog keeps to 0.88 and a form dialog to 0.9 of the
    // window's height; a small sheet to nine sixteenths unless scroll-controlled.
    struct Case {
        QSize window;
        bool form;
        SheetOptions options;
        int maxHeight;
        int maxWidth;
    };
    // For a height of 1000, 0.88 gives 880, 0.9 gives 900, and nine sixteenths give 562.5, cut to
    // 562. Scroll-controlled sheets and forms on a small window may use all 1000. The width is
    // capped at 560 in a dialog and fills the 700 of a small window.
    const Case cases[] = {
        {QSize(1600, 1000), false, {}, 880, 560},
        {QSize(1600, 1000), true, {}, 900, 560},
        {QSize(700, 1000), false, {}, 562, 700},
        {QSize(700, 1000), false, {.isScrollControlled = true}, 1000, 700},
        {QSize(700, 1000), true, {}, 1000, 700},
    };
    for (const Case &c : cases) {
        Window w(c.window);
        auto out = c.form ? launch(showFormSheet(w.home, [] { return content(3000); }, "Form"))
                          : launch(showSheet(w.home, [] { return content(3000); }, c.options));
        QWidget *panel = w.overlay()->panel();
        // The height may settle only after the layout has run, so it is waited for; once it is
        // right, the width can be read directly.
        QTRY_COMPARE(panel->height(), c.maxHeight);
        QCOMPARE(panel->width(), c.maxWidth);
        // Closed before the window goes out of scope, so that the launched call ends with a result
        // while its widgets still exist.
        w.overlay()->close();
        QTRY_VERIFY(out->value.has_value());
    }
}

void OverlaysTest::popToFirstClosesDialogs()
{
    Window w(QSize(1280, 820));
    auto page = launch(w.root->push(new QLabel("pushed")));
    // Opened from `home`, which the pushed page now covers; the dialog still lands on the same
    // root navigator.
    auto confirm = launch(confirmDialog(w.home, "Title", "Message", "OK"));
    auto sheet = launch(showFormSheet(w.home, [] { return content(100); }, "Form"));
    w.root->popToFirst();
    // One popToFirst has to complete all three waits: the page, the dialog and the form sheet.
    QTRY_VERIFY(confirm->value && sheet->value && page->value);
    // The confirm dialog turns a close without a value into false, while the sheet passes the null
    // on.
    QCOMPARE(*confirm->value, false);
    QVERIFY(sheet->value->is_null());
    QTRY_VERIFY(!w.overlay());
    QCOMPARE(w.root->depth(), 1);
}

void OverlaysTest::messages()
{
    Window w(QSize(420, 800));
    MessageHost *host = MessageHost::find(w.root);
    QVERIFY(host);
    // Short, so that the wait at the end is quick. The checks in between read the bar right after
    // showing it; a wait added among them could let the bar expire.
    host->setDisplayTime(std::chrono::milliseconds(200));

    showMessage(w.home, "First");
    showMessage(w.home, "Saved", false);
    // They never stack: only the second shows.
    const auto bars = w.window.findChildren<QFrame *>("qv_message_bar");
    // Counts visible bars and not bars found, since a replaced bar may still exist until its
    // deletion is processed.
    QCOMPARE(std::count_if(bars.cbegin(), bars.cend(), [](QFrame *f) { return f->isVisible(); }), 1);
    QCOMPARE(host->text(), QStringLiteral("Saved"));
    auto *icon = host->bar()->findChild<QLabel *>("qv_message_icon");
    // Text and geometry are kept as copies, so they can be compared after a later message has
    // replaced the bar.
    const QString check = icon->text();
    const QRect bar = host->bar()->geometry();
    QVERIFY(bar.bottom() < w.root->height() && bar.bottom() > w.root->height() - 20);
    // right() is the last column inside the bar, hence the extra 1: equal margins on both sides
    // mean that the bar is centred.
    QCOMPARE(bar.left(), w.root->width() - 1 - bar.right());

    // The error flag swaps the icon and nothing else.
    showMessage(w.home, "Something failed", true);
    QVERIFY(host->isError());
    // The icon is looked up again, because the earlier pointer may belong to a bar that has been
    // replaced.
    QVERIFY(host->bar()->findChild<QLabel *>("qv_message_icon")->text() != check);
    QCOMPARE(host->bar()->geometry(), bar);

    // A long text wraps onto more lines; the bar grows upward from the same place.
    showMessage(w.home, "The server address must start with https://, except for a computer "
                        "on this machine, which may use http://");
    QVERIFY(host->bar()->height() > bar.height());
    // The lower edge stays where the short message had it, so the added lines can only have grown
    // upward.
    QCOMPARE(host->bar()->geometry().bottom(), bar.bottom());
    saveShot(w.window, "message_420");

    // A message from inside a dialog shows above its barrier.
    auto out = launch(confirmDialog(w.home, "Title", "Message", "OK"));
    showMessage(w.overlay()->panel(), "Over the dialog");
    // childAt gives the topmost and innermost widget at the point: the bar or a label in it if the
    // bar is in front, but a part of the overlay if the barrier covers it.
    QWidget *top = w.root->childAt(host->bar()->geometry().center());
    QVERIFY(top && (top == host->bar() || host->bar()->isAncestorOf(top)));
    w.overlay()->close();

    // It goes by itself after the display time.
    QTRY_VERIFY(!host->bar());
    QTRY_VERIFY(out->value.has_value());
}

void OverlaysTest::messageWithoutHost()
{
    QWidget loose;
    showMessage(&loose, "Nobody sees this"); // must not crash or create anything
    QVERIFY(loose.findChildren<QWidget *>().isEmpty());
}

QTEST_MAIN(OverlaysTest)
#include "test_overlays.moc"
