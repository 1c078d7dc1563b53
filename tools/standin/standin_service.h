#pragma once
// The stand-in web service: the API under one path, the legal pages beside it and the
// stored photos, on the project's HTTP layer, over a StandinState kept in memory and,
// with a data file, on disk after every change.
#include "day_rules.h"
#include "demo_data.h"
#include "http_server.h"
#include "router.h"
#include "snapshot_saver.h"
#include "standin_state.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>

class Chaos;
class QTemporaryDir;
class QThreadPool;
class QTimer;

struct StandinConfig {
    QString apiPath = QStringLiteral("/app/api");
    QString dataFile;                 // empty: memory only
    std::function<QDateTime()> clock; // the UTC now; the system clock when empty
    bool log = false;                 // one stderr line per request (method, path, status)
    bool locationCheck = true;        // false: the company's office-network check is turned off at the start
    int people = 0;                   // the demo company's head count; 0: the default demo
    int days = 0;                     // the demo's days of history (Demo::build); 0: the default
    // Builds the demo data for a clock and a head count; empty: Demo::build. Suites that
    // start many services hand one that reuses an earlier build.
    std::function<Demo::Data(const QDateTime &now, int people)> demo;
    // With a seed every API request is answered from the hostile mix (chaos.h);
    // chaosDelayScale multiplies its delays.
    std::optional<quint32> chaosSeed;
    double chaosDelayScale = 1.0;
    // Threads that answer GET requests beside each other (and beside the writes' turn to take
    // the state); 0: every request on the service's own thread, one at a time. The hostile mix
    // answers on the service's thread whatever this is.
    int readers = 0;
};

class StandinService : public QObject {
    Q_OBJECT
public:
    explicit StandinService(StandinConfig config, QObject *parent = nullptr);
    ~StandinService() override;

    // Loads the data file (or builds the demo data, and writes it when a data file is set).
    // False with a reason when the data file cannot be used; it is then left untouched.
    bool loadOrCreate(QString *error);
    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port, QString *error);
    quint16 port() const;
    QString apiUrl() const; // http://127.0.0.1:PORT + the API path

    // Whoever changes the state from outside may start a day again or change what a day's
    // figures are made of: the running days are looked for afresh, the figures made again.
    // Not while readers (StandinConfig::readers) may be answering.
    StandinState &state()
    {
        m_state.forgetOpenDays();
        m_state.forgetDerived();
        return m_state;
    }
    const StandinState &state() const { return m_state; }
    QDateTime now() const;
    // The hostile mix, when a seed turned it on; else null.
    Chaos *chaos() const { return m_chaos; }

private:
    void handle(const HttpRequest &request, std::shared_ptr<HttpResponder> responder);
    // `later` (null in the hostile mix) lets a GET be answered by a reader thread.
    void handleApi(const HttpRequest &request, const QStringList &segments, HttpResponder &responder,
                   std::shared_ptr<HttpResponder> later);
    // The handler's reply, as answer() would send it.
    std::pair<int, QByteArray> reply(const Router::Route &route, ApiCall &call, bool write, bool settled, bool noted);
    // Whether the steps every request takes first would change anything.
    bool preStepsDue(const HttpRequest &request, Access access, const JsonValue &body);
    void answerBeside(const Router::Route &route, const HttpRequest &request, ApiCall &call,
                      std::shared_ptr<HttpResponder> responder);
    void serveUpload(const QByteArray &name, HttpResponder &responder);
    void serveLegal(const QString &page, HttpResponder &responder);
    void serveExport(const QByteArray &name, HttpResponder &responder);
    // Where export files go: beside the data file, else a folder of this run.
    QString exportDir();
    void answer(HttpResponder &responder, const HttpRequest &request, int status, const JsonValue &envelope);
    void answerText(HttpResponder &responder, const HttpRequest &request, int status, const QByteArray &envelope);
    // Marks the state changed. The file is written a moment later, once for a burst of
    // changes, by a SnapshotSaver so that no reply waits for it (a change made while one runs
    // is written by the next), and at the latest when the service ends.
    void persist();
    void saveNow();
    void saveEnded(bool ok);

    void addAccountRoutes();
    void addDayRoutes();
    void addRecordRoutes();
    void addTeamRoutes();
    void addAdminTargetRoutes();
    void addAdminActivityRoutes();
    void addAdminLiveRoutes();
    void addAdminAnalyticsRoutes();
    void addAdminEmployeeRoutes();
    void addAdminEmployeeDetailRoutes();
    void addAdminAttendanceRoutes();
    void addAdminRegisterRoutes();
    void addAdminDailyRoutes();
    void addAdminSettingsRoutes();
    void addAdminOrgRoutes();
    void addAdminCalendarRoutes();
    void addAdminAnnouncementRoutes();
    void addAdminRequestRoutes();
    void addAdminExtraRoutes();

    // Shared by the handlers
    DayRules::View view() const;
    JsonValue &me(const ApiCall &call);
    JsonValue todayMap(const ApiCall &call);
    void saveUploads(const ApiCall &call, JsonValue &owner, const char *sessionKind);
    QString storeUpload(int id, const QString &extension, const QByteArray &bytes);
    // Sends the scheduled announcements whose moment has come; true when any went out.
    bool sendDueAnnouncements();
    bool announcementsDue() const; // whether sendDueAnnouncements would send any
    // Keeps the demo going by the clock: its people at work send their desktop samples. At most
    // once a minute of the clock; true when it changed the state. Run by a timer and before
    // every answer, so that every answer sees it done. (The demo moves to a new day when the
    // service starts, not while it runs, so a clock moved on under a running service only
    // moves what people do.)
    bool tickDemo();
    bool keepUploads(const QHash<QString, QByteArray> &uploads, QString *error);

    StandinConfig m_config;
    StandinState m_state;
    Router m_router;
    HttpServer *m_server;
    static constexpr int kSaveDelayMs = 200;
    bool m_saveQueued = false;
    SnapshotSaver *m_saver;
    QString m_uploadDir;                   // beside the data file; empty keeps photos in memory
    QHash<QString, QByteArray> m_uploads;  // stored name -> bytes, when kept in memory
    std::unique_ptr<QTemporaryDir> m_exportTemp; // export files when there is no data file
    Chaos *m_chaos = nullptr;
    static constexpr int kDemoTickMs = 20'000;
    QTimer *m_demoTimer = nullptr;
    QList<int> m_demoPeople;
    QHash<int, QDateTime> m_demoLastSample;
    QDateTime m_demoMinute; // the clock's minute of the last tick

    // While set, answer() fills it instead of replying (the hostile mix reworks the reply).
    std::pair<int, QByteArray> *m_capture = nullptr;

    // Readers answering GET requests hold m_lock to read; the service's own thread, the only
    // one that changes the state, holds it to write and then prepares the state for readers
    // (StandinState::prepareReaders). Without a pool it is never taken.
    std::shared_mutex m_lock; // a pthread lock, which thread checkers know
    std::unique_ptr<QThreadPool> m_pool;
};

// Shared by the handlers: a 422 for input the stand-in refuses, and a 403 for a caller who
// is not an administrator.
inline ApiError invalid(const QString &message) { return {422, QStringLiteral("invalid_input"), message}; }
inline void requireAdmin(const JsonValue &user)
{
    if (!StandinState::isAdmin(user))
        throw ApiError{403, QStringLiteral("forbidden"), QStringLiteral("Only administrators can do this.")};
}
