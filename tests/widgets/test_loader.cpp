#include <QtTest>

#include "core/api.h"
#include "widgets/icons.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/periodic_reload.h"
#include "support/settle.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStackedLayout>
#include <deque>
#include <stdexcept>
#include <QCoro/QCoroTimer>

namespace {

// Loads whose answers the test gives one by one, in any order.
struct Loads {
    struct Pending {
        PendingResult ready;
        std::function<JsonValue()> give;
    };
    std::deque<std::shared_ptr<Pending>> started;

    Loader::Load operation()
    {
        return [this] { return next(this); };
    }
    static QCoro::Task<JsonValue> next(Loads *loads)
    {
        auto pending = std::make_shared<Pending>();
        loads->started.push_back(pending);
        co_await pending->ready.wait();
        co_return pending->give();
    }
    void answer(int index, std::function<JsonValue()> give)
    {
        started.at(size_t(index))->give = std::move(give);
        started.at(size_t(index))->ready.complete();
    }
    void answer(int index, JsonValue value)
    {
        answer(index, [value] { return value; });
    }
};

// A button action that counts its runs and then waits for the gate.
QCoro::Task<> gated(std::shared_ptr<PendingResult> gate, int *runs)
{
    if (runs)
        ++*runs;
    co_await gate->wait();
}

// Content: a list whose rows are the data's "rows", so scrolling can be tried.
QWidget *buildList(const JsonValue &data, Loader *)
{
    auto *list = new QListWidget;
    list->setObjectName("content");
    for (const auto &row : data.value("rows", JsonValue::array()))
        list->addItem(QString::fromStdString(row.get<std::string>()));
    return list;
}

JsonValue rows(std::initializer_list<const char *> names)
{
    JsonValue r = JsonValue::array();
    for (const char *n : names)
        r.push_back(n);
    return JsonValue{{"rows", r}};
}

QString firstRow(Loader &loader)
{
    auto *list = qobject_cast<QListWidget *>(loader.content());
    return list && list->count() ? list->item(0)->text() : QString();
}

bool showsSpinner(Loader &loader)
{
    auto *stack = qobject_cast<QStackedLayout *>(loader.layout());
    return stack->currentWidget()->findChild<Spinner *>() != nullptr
           && !loader.findChild<ErrorRetry *>()->isVisibleTo(&loader);
}

ErrorRetry *failureView(Loader &loader)
{
    auto *view = loader.findChild<ErrorRetry *>();
    auto *stack = qobject_cast<QStackedLayout *>(loader.layout());
    return stack->currentWidget() == view ? view : nullptr;
}

// A window with a message host around the loader.
struct Screen {
    Navigator root;
    Loads loads;
    QPointer<Loader> loader;
    Screen()
    {
        MessageHost::install(&root);
        loader = new Loader(loads.operation(), buildList);
        root.push(loader);
        root.resize(400, 600);
        root.show();
        MessageHost::find(&root)->setDisplayTime(std::chrono::hours(1));
    }
    ~Screen() = default;
    MessageHost *messages() { return MessageHost::find(&root); }
};

void saveShot(QWidget &widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_RENDER_DIR");
    if (dir.isEmpty())
        return;
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
    widget.grab().save(dir + "/" + name + ".png");
}

// Lets every queued resumption run, to show that nothing more happens.
void settle()
{
    for (int k = 0; k < 10; ++k)
        QCoreApplication::processEvents();
}

} // namespace

class LoaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyTheme(Brightness::light); }
    void firstLoadQueuedThenContent();
    void firstLoadStartedAtOnce();
    void newestLoadWins();
    void periodicReloadWaitsForAnyLoad();
    void failureViewAndTryAgain();
    void firstLoadFailingOtherwise();
    void refreshKeepsContentOnError();
    void pullPastTheTopRefreshes();
    void loaderGoneDuringLoad();
    void updateInPlaceKeepsContent();
    void busyButton();
    void busyButtonWithoutAction();
    void iconBusyButtonKeepsItsSize();
    void busyButtonFailure();
    void emptyStateParts();
};

void LoaderTest::firstLoadQueuedThenContent()
{
    Screen s;
    // Not run inside the constructor, but right after it.
    QVERIFY(s.loads.started.empty());
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    QVERIFY(showsSpinner(*s.loader));
    QVERIFY(s.loader->state().loading);
    s.loads.answer(0, rows({"a", "b"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("a"));
    QVERIFY(!s.loader->state().loading);
    QCOMPARE(s.loader->state().generation, 1);
}

void LoaderTest::firstLoadStartedAtOnce()
{
    Navigator root;
    Loads loads;
    auto *loader = new Loader(loads.operation(), buildList);
    loader->loadNow();
    // Sent before the event loop turns, and only once: the queued first load finds it begun.
    QCOMPARE(loads.started.size(), size_t(1));
    loader->loadNow();
    root.push(loader);
    root.show();
    settle();
    QCOMPARE(loads.started.size(), size_t(1));
    loads.answer(0, rows({"a"}));
    QTRY_COMPARE(firstRow(*loader), QStringLiteral("a"));
    QCOMPARE(loader->state().generation, 1);

    // A reload before the queued first load (a filter set right after the making) takes its
    // place: one request, not the same one twice.
    Loads filtered;
    auto *other = new Loader(filtered.operation(), buildList);
    startDetached(other->reload());
    root.push(other);
    settle();
    QCOMPARE(filtered.started.size(), size_t(1));
}

void LoaderTest::newestLoadWins()
{
    Screen s;
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    s.loads.answer(0, rows({"first"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("first"));

    // Two reloads; the older answers last and is dropped, as is its error.
    startDetached(s.loader->reload());
    startDetached(s.loader->reload());
    QCOMPARE(s.loads.started.size(), size_t(3));
    s.loads.answer(2, rows({"newest"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("newest"));
    s.loads.answer(1, rows({"older"}));
    settle();
    QCOMPARE(firstRow(*s.loader), QStringLiteral("newest"));
    QCOMPARE(s.loader->state().data, rows({"newest"}));

    startDetached(s.loader->reload());
    startDetached(s.loader->reload());
    s.loads.answer(4, rows({"latest"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("latest"));
    s.loads.answer(3, []() -> JsonValue { throw ApiException("x", "Old failure"); });
    settle();
    QVERIFY(!s.messages()->bar());
    QVERIFY(!s.loader->state().error);
}

// A tick while a reload the user asked for is on its way sends nothing: its answer would be
// dropped for the tick's. The beat goes on once that reload has ended.
void LoaderTest::periodicReloadWaitsForAnyLoad()
{
    using namespace std::chrono_literals;
    Screen s;
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    s.loads.answer(0, rows({"first"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("first"));

    PeriodicReload periodic(s.loader, 30ms, QStringLiteral("reload"), s.loader);
    periodic.start();
    s.loader->refresh();
    QVERIFY(s.loader->isLoading());
    Settle::nothingMoreAfter(60ms);
    QCOMPARE(s.loads.started.size(), size_t(2));
    s.loads.answer(1, rows({"refreshed"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("refreshed"));
    QTRY_COMPARE(s.loads.started.size(), size_t(3));
}

void LoaderTest::failureViewAndTryAgain()
{
    Screen s;
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    s.loads.answer(0, []() -> JsonValue { throw ApiException("timeout", "The server took too long"); });
    QTRY_VERIFY(failureView(*s.loader));
    ErrorRetry *view = failureView(*s.loader);
    QCOMPARE(view->title(), QStringLiteral("Couldn't load this"));
    QCOMPARE(view->message(), QStringLiteral("The server took too long"));
    QCOMPARE(view->retryButton()->text(), QStringLiteral("Try again"));
    QVERIFY(!s.messages()->bar()); // no data was shown: the view says it
    saveShot(s.root, "loader_failure");

    // "Try again" brings the spinner back, then here a load that brings nothing.
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    QCOMPARE(s.loads.started.size(), size_t(2));
    QVERIFY(showsSpinner(*s.loader));
    s.loads.answer(1, JsonValue());
    QTRY_VERIFY(failureView(*s.loader));
    QCOMPARE(failureView(*s.loader)->message(), QStringLiteral("Something went wrong."));

    QTest::mouseClick(failureView(*s.loader)->retryButton(), Qt::LeftButton);
    s.loads.answer(2, rows({"back"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("back"));

    // A later load that brings nothing replaces the content with the failure view.
    startDetached(s.loader->reload());
    s.loads.answer(3, JsonValue());
    QTRY_VERIFY(failureView(*s.loader));
    QVERIFY(!s.loader->content());
}

void LoaderTest::firstLoadFailingOtherwise()
{
    // An error that is not the service's: the failure view, not a spinner for good, and a
    // debug line.
    Screen s;
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    QTest::ignoreMessage(QtDebugMsg, "Load failed: Exception: TLS handshake failed");
    s.loads.answer(0, []() -> JsonValue { throw std::runtime_error("TLS handshake failed"); });
    QTRY_VERIFY(failureView(*s.loader));
    QCOMPARE(failureView(*s.loader)->message(), QStringLiteral("Something went wrong."));

    // With data shown, such an error changes nothing and reaches the caller.
    QTest::mouseClick(failureView(*s.loader)->retryButton(), Qt::LeftButton);
    s.loads.answer(1, rows({"shown"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("shown"));
    bool caught = false;
    auto caller = [](Loader *loader, bool *caught) -> QCoro::Task<> {
        try {
            co_await loader->reload();
        } catch (const std::runtime_error &) {
            *caught = true;
        }
    };
    caller(s.loader, &caught);
    s.loads.answer(2, []() -> JsonValue { throw std::runtime_error("reset"); });
    QTRY_VERIFY(caught);
    QCOMPARE(firstRow(*s.loader), QStringLiteral("shown"));
    QVERIFY(!s.messages()->bar());
}

void LoaderTest::refreshKeepsContentOnError()
{
    Screen s;
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    s.loads.answer(0, rows({"kept"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("kept"));

    s.loader->refresh();
    auto *indicator = s.loader->findChild<QWidget *>("qv_refresh_indicator");
    QVERIFY(s.loader->isRefreshing());
    QVERIFY(indicator->isVisible());
    saveShot(s.root, "loader_refreshing");
    s.loader->refresh(); // ignored while one runs
    QCOMPARE(s.loads.started.size(), size_t(2));

    s.loads.answer(1, []() -> JsonValue { throw ApiException("x", "No connection"); });
    QTRY_VERIFY(!s.loader->isRefreshing());
    QVERIFY(!indicator->isVisible());
    QCOMPARE(firstRow(*s.loader), QStringLiteral("kept"));
    QCOMPARE(s.messages()->text(), QStringLiteral("No connection"));
    QVERIFY(s.messages()->isError());
}

void LoaderTest::pullPastTheTopRefreshes()
{
    Screen s;
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    JsonValue many = JsonValue{{"rows", JsonValue::array()}};
    for (int k = 0; k < 200; ++k)
        many["rows"].push_back("row " + std::to_string(k));
    s.loads.answer(0, many);
    QTRY_VERIFY(s.loader->content());
    auto *list = qobject_cast<QListWidget *>(s.loader->content());
    QWidget *viewport = list->viewport();
    auto wheel = [viewport](int dy) {
        QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };

    // Scrolled down, wheeling up only scrolls.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    wheel(120);
    wheel(120);
    QCOMPARE(s.loads.started.size(), size_t(1));

    // At the top, going on past it refreshes once the pull is long enough.
    list->verticalScrollBar()->setValue(0);
    wheel(120);
    QCOMPARE(s.loads.started.size(), size_t(1));
    wheel(120);
    QCOMPARE(s.loads.started.size(), size_t(2));
    QVERIFY(s.loader->isRefreshing());
    s.loads.answer(1, rows({"pulled"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("pulled"));
    QTRY_VERIFY(!s.loader->isRefreshing());

    // F5 runs the same refresh.
    s.root.window()->activateWindow();
    QTest::keyClick(s.loader->content(), Qt::Key_F5);
    QTRY_COMPARE(s.loads.started.size(), size_t(3));
    s.loads.answer(2, rows({"f5"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("f5"));
}

void LoaderTest::loaderGoneDuringLoad()
{
    for (bool fails : {false, true}) {
        Screen s;
        QTRY_COMPARE(s.loads.started.size(), size_t(1));
        delete s.loader;
        if (fails)
            s.loads.answer(0, []() -> JsonValue { throw ApiException("x", "Late failure"); });
        else
            s.loads.answer(0, rows({"late"}));
        settle();
        QVERIFY(!s.messages()->bar());
    }

    // A loader on a popped page: its late data and errors are dropped too.
    Screen s;
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    s.loads.answer(0, rows({"shown"}));
    QTRY_VERIFY(s.loader->content());
    auto *page = new Loader(s.loads.operation(), buildList);
    s.root.push(page);
    QTRY_COMPARE(s.loads.started.size(), size_t(2));
    s.root.pop();
    s.loads.answer(1, []() -> JsonValue { throw ApiException("x", "Late failure"); });
    settle();
    QVERIFY(!s.messages()->bar());
}

void LoaderTest::updateInPlaceKeepsContent()
{
    Screen s;
    s.loader->setUpdate([](QWidget *content, const JsonValue &data) {
        auto *list = qobject_cast<QListWidget *>(content);
        list->item(0)->setText(QString::fromStdString(data["rows"][0].get<std::string>()));
    });
    QTRY_COMPARE(s.loads.started.size(), size_t(1));
    s.loads.answer(0, rows({"one"}));
    QTRY_VERIFY(s.loader->content());
    QWidget *content = s.loader->content();
    startDetached(s.loader->reload());
    s.loads.answer(1, rows({"two"}));
    QTRY_COMPARE(firstRow(*s.loader), QStringLiteral("two"));
    QCOMPARE(s.loader->content(), content);
}

void LoaderTest::busyButton()
{
    int runs = 0;
    auto gate = std::make_shared<PendingResult>();
    BusyButton button("Check in", [&runs, gate] { return gated(gate, &runs); }, Icons::login);
    button.resize(button.sizeHint());
    button.show();
    QVERIFY(button.isEnabled());

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QVERIFY(button.isBusy());
    QVERIFY(!button.isEnabled());
    QVERIFY(button.findChild<Spinner *>()->isVisible());
    saveShot(button, "busy_button_busy");
    QTest::mouseClick(&button, Qt::LeftButton);
    startDetached(button.press()); // presses while busy are ignored, however they come
    QCOMPARE(runs, 1);

    gate->complete();
    QTRY_VERIFY(!button.isBusy());
    QVERIFY(button.isEnabled());
    QVERIFY(!button.findChild<Spinner *>()->isVisible());
    saveShot(button, "busy_button_idle");
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 2);
}

void LoaderTest::busyButtonWithoutAction()
{
    BusyButton button("Save", {}, std::nullopt, true);
    button.show();
    QVERIFY(!button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(!button.isBusy());
    button.setOnPressed([]() -> QCoro::Task<> { co_return; });
    QVERIFY(button.isEnabled());
}

void LoaderTest::iconBusyButtonKeepsItsSize()
{
    // One glyph of the icon font is not cut down to "W…" (letters that font lacks).
    BusyButton button(Icons::glyph(Icons::logout), {}, std::nullopt, true);
    button.setProperty("kind", QStringLiteral("icon"));
    button.ensurePolished();
    QCOMPARE(button.minimumSizeHint(), button.sizeHint());
    BusyButton labelled(QStringLiteral("Start work from home"), {});
    QVERIFY(labelled.minimumSizeHint().width() < labelled.sizeHint().width());
}

void LoaderTest::busyButtonFailure()
{
    // The failure is not shown by the button; it is enabled again and the error is logged.
    BusyButton button("Send", []() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("boom");
    });
    button.show();
    QTest::ignoreMessage(QtDebugMsg, "Unhandled error: Exception: boom");
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(button.isBusy());
    QTRY_VERIFY(!button.isBusy());
    QVERIFY(button.isEnabled());

    // A button deleted while busy simply goes.
    auto gate = std::make_shared<PendingResult>();
    auto *doomed = new BusyButton("Go", [gate] { return gated(gate, nullptr); });
    QTest::mouseClick(doomed, Qt::LeftButton);
    delete doomed;
    gate->complete();
    settle();
}

void LoaderTest::emptyStateParts()
{
    EmptyState bare(Icons::info, "Nothing here");
    QCOMPARE(bare.title(), QStringLiteral("Nothing here"));
    const auto labels = bare.findChildren<QLabel *>();
    QCOMPARE(std::count_if(labels.begin(), labels.end(),
                           [&](QLabel *l) { return l->isVisibleTo(&bare); }),
             2); // the icon and the title
    QVERIFY(bare.findChildren<QPushButton *>().isEmpty());

    EmptyState full(Icons::info, "Nothing here", "Add one", new QPushButton("Add"));
    QCOMPARE(full.message(), QStringLiteral("Add one"));
    QCOMPARE(full.findChildren<QPushButton *>().size(), 1);
}

QTEST_MAIN(LoaderTest)
#include "test_loader.moc"
