// quorvane-standin: the stand-in web service with demo data, for running the client on one
// machine and for end-to-end tests.
#include "demo_data.h"
#include "ist_time.h"
#include "standin_service.h"
#include "standin_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <string>
#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// End 1 is written by the signal handler and end 0 is watched by the event loop. It sits at file
// level because a signal handler receives no context of its own.
int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    // A handler may interrupt the program anywhere, so it may call only async-signal-safe
    // functions. write is one of them, while quitting the Qt application from here is not allowed;
    // the byte just wakes the event loop, and its value is never looked at.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the last change is written before the exit.
void quitOnStopSignals(QCoreApplication &app)
{
    // Without the socket pair no handler is installed, and both signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // The notifier is in place before the handlers are, so a signal caught by them finds both a
    // valid descriptor and a listener. The application owns it as its parent.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where the system allows it, so other code
    // sees fewer EINTR failures.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#else
void quitOnStopSignals(QCoreApplication &) {}
#endif

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in web service with demo data, on 127.0.0.1 only."));
    parser.addHelpOption();
    // Options given a default here can be read without asking whether they were set. Those without
    // one, such as people and days, are tested with isSet further down, so the config keeps its
    // own value when they are absent.
    const QCommandLineOption port({QStringLiteral("port")}, QStringLiteral("Port to listen on; 0 picks a free one."),
                                  QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption data({QStringLiteral("data")}, QStringLiteral("Keep the state in this file (JSON text files of earlier versions are read too)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption apiPath({QStringLiteral("api-path")}, QStringLiteral("Path of the API."),
                                     QStringLiteral("PATH"), QStringLiteral("/app/api"));
    const QCommandLineOption fakeNow({QStringLiteral("now")},
                                     QStringLiteral("Run the clock from this ISO-8601 moment (no zone: India time)."),
                                     QStringLiteral("TIME"));
    const QCommandLineOption noOfficeCheck({QStringLiteral("no-location-check")},
                                           QStringLiteral("Turn the company's office-network check off."));
    const QCommandLineOption quiet({QStringLiteral("quiet")}, QStringLiteral("No line per request."));
    const QCommandLineOption people({QStringLiteral("people")},
                                    QStringLiteral("Head count of a new demo company (default %1).").arg(Demo::kDefaultPeople),
                                    QStringLiteral("N"));
    const QCommandLineOption chaos({QStringLiteral("chaos")},
                                   QStringLiteral("Answer the API from a hostile mix of delays, errors and broken "
                                                  "replies drawn from this seed (sign-in stays honest)."),
                                   QStringLiteral("SEED"));
    const QCommandLineOption days({QStringLiteral("days")},
                                  QStringLiteral("Days of history of a new demo company, with the administrators' alerts "
                                                 "of those days (default %1, without them).").arg(Demo::kDefaultDays),
                                  QStringLiteral("N"));
    const QCommandLineOption printData({QStringLiteral("print-data")},
                                       QStringLiteral("Print the state of the --data file as JSON text and end; "
                                                      "serves nothing."));
    parser.addOptions({port, data, apiPath, fakeNow, noOfficeCheck, quiet, people, chaos, days, printData});
    // For --help or an unknown option this call prints its text and ends the process, so nothing
    // below runs.
    parser.process(app);

    // For scripts that read the state: the file itself is written in a binary form.
    if (parser.isSet(printData)) {
        // Exit status 2 stands for an unusable command line throughout, and 1 for a failure while
        // loading, printing or starting.
        if (!parser.isSet(data)) {
            std::fprintf(stderr, "--print-data needs --data FILE\n");
            return 2;
        }
        StandinState state;
        bool missing = false;
        QString error;
        // The missing flag is tested beside the result, so an absent file ends with an error
        // whichever way loadFile returns, and the message then names the path.
        if (!state.loadFile(parser.value(data), &missing, &error) || missing) {
            std::fprintf(stderr, "quorvane-standin: %s\n",
                         qPrintable(missing ? QStringLiteral("%1 does not exist").arg(parser.value(data)) : error));
            return 1;
        }
        const std::string text = state.documentText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        // Output is buffered, so a write error such as a full disk may only show at the flush; its
        // result therefore decides the exit status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // An unreadable number converts to 0, which would pass for the request for a free port, so the
    // flag has to be checked too. The upper bound protects the later cast to 16 bits, where 65536
    // would become 0.
    if (!portOk || portNumber > 65535) {
        std::fprintf(stderr, "--port needs a number from 0 to 65535\n");
        return 2;
    }

    StandinConfig config;
    if (parser.isSet(people)) {
        bool peopleOk = false;
        config.people = parser.value(people).toInt(&peopleOk);
        if (!peopleOk || config.people < 5 || config.people > 100000) {
            std::fprintf(stderr, "--people needs a number from 5 to 100000\n");
            return 2;
        }
    }
    if (parser.isSet(chaos)) {
        bool seedOk = false;
        const uint seed = parser.value(chaos).toUInt(&seedOk);
        // Seed 0 is accepted, so only the flag can tell it from text that isn't a number.
        if (!seedOk) {
            std::fprintf(stderr, "--chaos needs a number from 0 to 4294967295\n");
            return 2;
        }
        config.chaosSeed = static_cast<quint32>(seed);
    }
    if (parser.isSet(days)) {
        bool daysOk = false;
        config.days = parser.value(days).toInt(&daysOk);
        if (!daysOk || config.days < 1 || config.days > 3660) {
            std::fprintf(stderr, "--days needs a number from 1 to 3660\n");
            return 2;
        }
    }
    config.apiPath = parser.value(apiPath);
    config.dataFile = parser.value(data);
    config.log = !parser.isSet(quiet);
    config.locationCheck = !parser.isSet(noOfficeCheck);
    // GET requests answered beside each other, on at most four threads: the rest of the
    // machine stays free for the clients measured against it.
    config.readers = std::clamp(QThread::idealThreadCount(), 1, 4);
    if (parser.isSet(fakeNow)) {
        const QDateTime start = Ist::parseIso(parser.value(fakeNow));
        if (!start.isValid()) {
            std::fprintf(stderr, "--now needs an ISO-8601 time, such as 2026-12-15T09:05:00+05:30\n");
            return 2;
        }
        // The difference is taken once and then added to the real time, so the clock keeps
        // running. Started at 10:00 with a moment of 09:05, the shift is -3300000 ms, and a minute
        // later the service sees 09:06.
        const qint64 shift = QDateTime::currentDateTimeUtc().msecsTo(start);
        config.clock = [shift] { return QDateTime::currentDateTimeUtc().addMSecs(shift); };
    }

    StandinService service(config);
    QString error;
    // The state is loaded or created before the port opens, and a failed load skips listening
    // altogether. Both steps report through the same error text.
    if (!service.loadOrCreate(&error) || !service.listen(static_cast<quint16>(portNumber), &error)) {
        std::fprintf(stderr, "quorvane-standin: %s\n", qPrintable(error));
        return 1;
    }

    // Stop signals are taken over only once the service is up; during a long load they still end
    // the process in their usual way.
    quitOnStopSignals(app);
    std::printf("listening on %s\n", qPrintable(service.apiUrl()));
    // Into a pipe, standard output is normally buffered in blocks, so without the flush a script
    // waiting for this line would not see it yet.
    std::fflush(stdout);
    std::printf("demo sign-ins (e-mail or code):\n");
    for (const Demo::Login &login : Demo::logins())
        std::printf("  %-34s %-6s %-9s %s\n", qPrintable(login.email), qPrintable(login.code),
                    qPrintable(login.password), qPrintable(login.name + QStringLiteral(" (") + login.what + QLatin1Char(')')));
    // The count is signed, so a state with 3 users against 5 listed logins gives -2 and prints
    // nothing instead of a huge number.
    if (const qsizetype more = qsizetype(std::as_const(service).state().list("users").size()) - Demo::logins().size(); more > 0)
        std::printf("  and %lld more employees, codes from BW006, password %s\n", static_cast<long long>(more), Demo::kPassword);
    std::fflush(stdout);
    // This blocks until quit is called. On return, service is destroyed before app because it was
    // declared later, so it still has a live application during its cleanup.
    return app.exec();
}
