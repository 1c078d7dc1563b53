// The client's side of bench/theme: signs in to a stand-in, builds the role's shell in a
// 1280x820 window offscreen, shows every page of it once (each left to load its data), goes
// back to the first page and then switches the theme RUNS times (plus one switch that is not
// printed), dark and light in turn. Each switch is timed from the call that applies the new
// look to the end of the repaint of the window with it, the posted events of the switch
// (layout requests, deferred updates) handled in between. Prints one line:
//   <role> <widgets in the window> <milliseconds of each switch, blank-separated>
#include "core/api.h"
#include "core/app_context.h"
#include "context_setup.h"
#include "core/preferences.h"
#include "core/secure_store.h"
#include "core/session.h"
#include "support/fake_secure_store.h"
#include "screens/admin/admin_shell.h"
#include "screens/employee/employee_shell.h"
#include "widgets/adaptive_shell.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        spin(5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s BASE EMAIL PASSWORD employee|admin RUNS\n", argv[0]);
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    applyTheme(Brightness::light);
    QTemporaryDir dir;
    AppContext ctx(std::make_unique<Preferences>(dir.filePath(QStringLiteral("preferences.json"))),
                   std::make_unique<FakeSecureStore>());
    ContextSetup(ctx).setDesktop(true);
    ctx.api->saveBase(QString::fromUtf8(argv[1]));
    try {
        QCoro::waitFor(ctx.session->login(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QStringLiteral("windows")));
    } catch (const ApiException &e) {
        std::fprintf(stderr, "sign-in refused: %s\n", qPrintable(e.message));
        return 1;
    }
    const bool admin = QByteArray(argv[4]) == "admin";
    const int runs = QByteArray(argv[5]).toInt();

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *nav = new Navigator;
    layout->addWidget(nav);
    MessageHost::install(nav);
    AdaptiveShell *shell = nullptr;
    QStringList ids;
    if (admin) {
        auto *role = new AdminShell(ctx);
        nav->push(role);
        shell = role->shell();
        for (const ShellItem &item : AdminShell::items(ctx))
            ids << item.id;
    } else {
        auto *role = new EmployeeShell(ctx);
        nav->push(role);
        shell = role->shell();
        for (const ShellItem &item : EmployeeShell::itemsFor(ctx, ctx.session->isReportWriter()))
            ids << item.id;
    }
    window.resize(1280, 820);
    window.show();
    if (!waitUntil([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000)) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }
    // Every page shown once and given time for its data and its lazily made parts.
    for (const QString &id : ids) {
        shell->select(id);
        spin(1500);
    }
    shell->select(ids.first());
    spin(500);

    QList<double> times;
    Brightness next = Brightness::dark;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        applyTheme(next);
        QCoreApplication::sendPostedEvents();
        window.repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (run > 0)
            times << ms;
        next = next == Brightness::dark ? Brightness::light : Brightness::dark;
        // Whatever the switch left for later settles before the next one.
        spin(300);
    }
    std::printf("%s %lld", admin ? "admin" : "employee", qlonglong(window.findChildren<QWidget *>().size()));
    for (double t : times)
        std::printf(" %.2f", t);
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}
