// The client's side of bench/requests: the program's own Api (keep-alive, the client's headers
// and envelope reading) timing COUNT GETs and then COUNT POSTs with a JSON body, one after
// another, each from the call to the parsed reply. Prints one line per kind:
//   get <microseconds of each request, blank-separated>
#include "core/api.h"
#include "core/preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QCoro::Task<QList<qint64>> timeRequests(Api *api, QString path, bool post, int count)
{
    QList<qint64> out;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (post) {
            JsonValue body = JsonValue::object();
            body["bench"] = i;
            auto sending = api->post(path, std::move(body));
            co_await std::move(sending);
        } else {
            auto reading = api->get(path);
            co_await std::move(reading);
        }
        out << timer.nsecsElapsed() / 1000;
    }
    co_return out;
}

void print(const char *kind, const QList<qint64> &times)
{
    std::printf("%s", kind);
    for (qint64 t : times)
        std::printf(" %lld", static_cast<long long>(t));
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s BASE TOKEN GET_PATH POST_PATH COUNT\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("preferences.json")));
    Api api(&prefs);
    api.saveBase(QString::fromUtf8(argv[1]));
    api.setToken(QString::fromUtf8(argv[2]));
    const int count = QByteArray(argv[5]).toInt();
    try {
        print("get", QCoro::waitFor(timeRequests(&api, QString::fromUtf8(argv[3]), false, count)));
        print("post", QCoro::waitFor(timeRequests(&api, QString::fromUtf8(argv[4]), true, count)));
    } catch (const ApiException &e) {
        std::fprintf(stderr, "request refused: %s\n", qPrintable(e.message));
        return 1;
    }
    return 0;
}
