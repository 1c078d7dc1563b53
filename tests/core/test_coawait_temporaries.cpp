#include <QtTest>

#include "core/json_value.h"
#include "core/tasks.h"
#include "widgets/navigator.h"

#include <QPointer>
#include <QWidget>
#include <coroutine>
#include <functional>

// What g++ 12 gets wrong with temporaries in the full-expression of a co_await, counted with
// a type that owns nothing, so a second destruction shows up in the tally instead of
// corrupting memory. The rows marked faulty are the forms the tree must not use; on g++ 12
// they fail as expected, and an unexpected pass means the compiler no longer does it.

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
constexpr bool kGxx12 = true;
#else
constexpr bool kGxx12 = false;
#endif

namespace {

int made = 0;
int gone = 0;

struct Tally {
    Tally() { ++made; }
    Tally(const Tally &) { ++made; }
    Tally(Tally &&) noexcept { ++made; }
    Tally &operator=(const Tally &) = default;
    ~Tally() { ++gone; }
};

void to_json(JsonValue &j, const Tally &) { j = 7; }

// Suspends until the test resumes it, so temporaries must live in the coroutine's frame.
std::coroutine_handle<> pending;

struct Gate {
    Gate() = default;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { pending = h; }
    void await_resume() const noexcept {}
};

// An aggregate: braced initialisation is aggregate initialisation.
struct AggregateAwaiter {
    Tally tally;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { pending = h; }
    void await_resume() const noexcept {}
};

struct ReadyAggregateAwaiter {
    Tally tally;
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) noexcept {}
    void await_resume() const noexcept {}
};

struct ConstructedAwaiter {
    ConstructedAwaiter() {}
    Tally tally;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { pending = h; }
    void await_resume() const noexcept {}
};

struct Pod {
    Tally tally;
};

QCoro::Task<> takePod(Pod pod)
{
    co_await Gate();
    (void)pod;
}

QCoro::Task<> takeTally(Tally tally)
{
    co_await Gate();
    (void)tally;
}

Gate gateAfter(const Pod &) { return Gate(); }

QCoro::Task<> runFunction(std::function<void()> fn)
{
    co_await Gate();
    fn();
}

template <class F>
QCoro::Task<> runCallable(F fn)
{
    co_await Gate();
    fn();
}

QCoro::Task<> takeJson(JsonValue body)
{
    co_await Gate();
    (void)body;
}

// --- the forms, one coroutine each ----------------------------------------------------------

QCoro::Task<> aggregateAwaiterTemporary() { co_await AggregateAwaiter{}; }
QCoro::Task<> readyAggregateAwaiterTemporary() { co_await ReadyAggregateAwaiter{}; }
QCoro::Task<> constructedAwaiterTemporary() { co_await ConstructedAwaiter(); }
QCoro::Task<> aggregateAwaiterNamed()
{
    AggregateAwaiter awaiter{};
    co_await awaiter;
}

QCoro::Task<> bracedAggregateToCoroutine() { co_await takePod(Pod{}); }
QCoro::Task<> bracedAggregateToFunction() { co_await gateAfter(Pod{}); }
QCoro::Task<> valueInitialisedAggregateToCoroutine() { co_await takePod(Pod()); }
QCoro::Task<> constructedArgumentToCoroutine() { co_await takeTally(Tally{}); }
QCoro::Task<> namedAggregateToCoroutine()
{
    Pod pod;
    co_await takePod(std::move(pod));
}

QCoro::Task<> capturingCoroutineLambdaInOperand()
{
    co_await [tally = Tally()]() -> QCoro::Task<> { co_await Gate(); }();
}
QCoro::Task<> capturingLambdaInOperand()
{
    co_await [tally = Tally()]() { return Gate(); }();
}
QCoro::Task<> lambdaToStdFunctionArgument() { co_await runFunction([tally = Tally()] {}); }
QCoro::Task<> lambdaToTemplateArgument() { co_await runCallable([tally = Tally()] {}); }
QCoro::Task<> stdFunctionNamed()
{
    std::function<void()> fn = [tally = Tally()] {};
    co_await runFunction(std::move(fn));
}
QCoro::Task<> taskWithLambdaNamed()
{
    auto task = runCallable([tally = Tally()] {});
    co_await std::move(task);
}

// A braced JSON initialiser inside the operand does not compile at all on g++ 12 (see the
// probe below); these are the forms that do.
QCoro::Task<> jsonBodyNamed()
{
    JsonValue body = {{"a", 1}, {"b", Tally()}};
    co_await takeJson(std::move(body));
}
QCoro::Task<> jsonTaskNamed()
{
    auto task = takeJson({{"a", 1}, {"b", Tally()}});
    co_await std::move(task);
}

struct Form {
    const char *name;
    QCoro::Task<> (*body)();
    bool faultyOnGxx12;
};

const Form kForms[] = {
    {"awaiter: braced aggregate temporary", aggregateAwaiterTemporary, true},
    {"awaiter: braced aggregate temporary, ready at once", readyAggregateAwaiterTemporary, true},
    {"awaiter: temporary with a constructor", constructedAwaiterTemporary, false},
    {"awaiter: named aggregate", aggregateAwaiterNamed, false},
    {"argument: braced aggregate to a coroutine", bracedAggregateToCoroutine, true},
    {"argument: braced aggregate to a plain function", bracedAggregateToFunction, true},
    {"argument: value-initialised aggregate", valueInitialisedAggregateToCoroutine, false},
    {"argument: type with a constructor", constructedArgumentToCoroutine, false},
    {"argument: named aggregate moved in", namedAggregateToCoroutine, false},
    {"lambda: capturing coroutine lambda called in the operand", capturingCoroutineLambdaInOperand, true},
    {"lambda: capturing plain lambda called in the operand", capturingLambdaInOperand, true},
    {"lambda: converted to std::function as a coroutine argument", lambdaToStdFunctionArgument, true},
    {"lambda: by value to a template coroutine", lambdaToTemplateArgument, true},
    {"lambda: std::function named, then moved in", stdFunctionNamed, false},
    {"lambda: task named, then co_await std::move(task)", taskWithLambdaNamed, false},
    {"json: braced body named, then moved in", jsonBodyNamed, false},
    {"json: task named, then co_await std::move(task)", jsonTaskNamed, false},
};

// Runs `body` to its end, resuming each suspension by hand.
bool runToEnd(QCoro::Task<> (*body)())
{
    QCoro::Task<> task = body();
    for (int i = 0; i < 10 && pending; ++i)
        std::exchange(pending, {}).resume();
    return task.isReady();
}

class Watched : public QObject {
public:
    int touched = 0;
};

QCoro::Task<> touchAfterAwait(Watched *object)
{
    const auto self = watch(object);
    co_await Gate();
    if (!alive(self))
        co_return;
    ++self->touched;
}

} // namespace

class CoawaitTemporariesTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        made = gone = 0;
        pending = {};
    }

    void destroyedOnce_data()
    {
        QTest::addColumn<int>("form");
        for (int i = 0; i < int(std::size(kForms)); ++i)
            QTest::newRow(kForms[i].name) << i;
    }
    void destroyedOnce()
    {
        QFETCH(int, form);
        QVERIFY(runToEnd(kForms[form].body));
        QVERIFY(made > 0);
        const bool faulty = kGxx12 && kForms[form].faultyOnGxx12;
        if (faulty)
            QEXPECT_FAIL("", "g++ 12 destroys an aggregate-initialised temporary (braced aggregate or "
                             "closure) in a co_await's full-expression twice", Continue);
        QCOMPARE(gone, made);
        // What it does instead: exactly one destruction too many.
        if (faulty)
            QCOMPARE(gone, made + 1);
    }

    // Faults that cannot sit in this suite, probed when the build is configured.
    void probedFaults_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("fault");
        QTest::newRow("braced list in the operand") << QByteArrayLiteral("QV_PROBE_BRACED_LIST_COMPILES")
            << QStringLiteral("g++ 12 rejects a braced list (a braced JSON initialiser, std::vector{...}) "
                              "anywhere in a co_await's full-expression: \"array used as initializer\"");
        QTest::newRow("await in a condition") << QByteArrayLiteral("QV_PROBE_CONDITION_RUNS")
            << QStringLiteral("g++ 12 lays out the frame wrongly for `if (co_await x)` in a coroutine "
                              "body without a local variable; resuming it crashes");
    }
    void probedFaults()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, fault);
        if (!qEnvironmentVariableIsSet(variable.constData()))
            QSKIP("Run through ctest, which passes the configure-time probes");
        if (kGxx12)
            QEXPECT_FAIL("", qPrintable(fault), Continue);
        QCOMPARE(qgetenv(variable.constData()), QByteArrayLiteral("1"));
    }

    void aliveFollowsAQObject()
    {
        auto *object = new Watched;
        const auto self = watch(object);
        QVERIFY(alive(self));
        delete object;
        QVERIFY(!alive(self));
    }

    void aliveFollowsAWidgetLeavingItsNavigator()
    {
        QWidget page;
        auto *child = new QWidget(&page);
        const auto self = watch(child);
        QVERIFY(alive(self));
        markUnmounted(&page);
        QVERIFY(!alive(self));
        QVERIFY(!self.isNull());
    }

    void aliveFollowsALifeline()
    {
        std::optional<Lifeline::Watch> outliving;
        {
            Lifeline lifeline;
            const auto self = watch(lifeline);
            outliving = self;
            QVERIFY(alive(self));
            lifeline.end();
            QVERIFY(!alive(self));
        }
        QVERIFY(!alive(*outliving));
    }

    // A coroutine resumed after its object was deleted returns without touching it (under
    // AddressSanitizer a touch would be a use after free).
    void coroutineChecksAliveAfterAwait_data()
    {
        QTest::addColumn<bool>("deleteMeanwhile");
        QTest::newRow("still there") << false;
        QTest::newRow("deleted during the await") << true;
    }
    void coroutineChecksAliveAfterAwait()
    {
        QFETCH(bool, deleteMeanwhile);
        auto *object = new Watched;
        QPointer<Watched> probe(object);
        QCoro::Task<> task = touchAfterAwait(object);
        QVERIFY(pending);
        if (deleteMeanwhile)
            delete object;
        std::exchange(pending, {}).resume();
        QVERIFY(task.isReady());
        QCOMPARE(probe.isNull(), deleteMeanwhile);
        if (!deleteMeanwhile) {
            QCOMPARE(object->touched, 1);
            delete object;
        }
    }
};

QTEST_MAIN(CoawaitTemporariesTest)
#include "test_coawait_temporaries.moc"
