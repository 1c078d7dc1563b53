/*
 * Answers the app's HTTP requests from one state in memory and keeps that state in a data file.
 * handle() sorts requests by path; API calls go to handleApi(), which brings the state up to date,
 * checks the token and runs the route's handler through reply(). With a reader pool, changes are
 * made on the service's thread under the write lock, while GETs run on pool threads under the
 * shared lock and hand their replies back through the event loop. A change calls persist(), which
 * gathers changes for one delayed saveNow(). loadOrCreate() fills the state and comes before
 * listen().
 */
#include "standin_service.h"

#include "chaos.h"
#include "demo_activity.h"
#include "demo_data.h"
#include "ist_time.h"
#include "office_networks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <exception>

namespace {

JsonValue failure(const QString &code, const QString &message)
{
    return {{"ok", false}, {"error", {{"code", sj::str(code)}, {"message", sj::str(message)}}}};
}

// Gives the token after "Bearer ", or an empty array when the header is missing, names another
// scheme or carries no token. The match is case-sensitive.
QByteArray bearerToken(const HttpRequest &request)
{
    const QByteArray value = request.header("Authorization").trimmed();
    static const QByteArray prefix("Bearer ");
    if (value.size() <= prefix.size() || !value.startsWith(prefix))
        return {};
    return value.mid(prefix.size()).trimmed();
}

// The clock's moment a reader thread answers for: the one its request was taken at, so that
// the clock is only asked on the service's thread.
thread_local std::optional<QDateTime> t_readerNow;

// The write lock while readers may run, and the state left ready for them at its end.
class ServiceStateWrite {
public:
    // Without readers no lock is taken and both ends do nothing, as the state is then used on one
    // thread.
    ServiceStateWrite(std::shared_mutex &lock, StandinState &state, bool readers)
        : m_lock(readers ? &lock : nullptr), m_state(state)
    {
        if (!m_lock)
            return;
        // Waits until the last reader has left, so that the figures readers made can be taken over
        // next.
        m_lock->lock();
        m_state.keepReadersFigures();
    }
    ~ServiceStateWrite()
    {
        if (!m_lock)
            return;
        // Still under the lock: readers may enter as soon as it is released, and must find the
        // state prepared.
        m_state.prepareReaders();
        m_lock->unlock();
    }
    ServiceStateWrite(const ServiceStateWrite &) = delete;
    ServiceStateWrite &operator=(const ServiceStateWrite &) = delete;

private:
    std::shared_mutex *m_lock;
    StandinState &m_state;
};

// `title` and `body` go in as HTML, so the caller escapes text that comes from the state.
QString legalPage(const QString &title, const QString &body)
{
    return QStringLiteral("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title></head>\n<body style=\"font-family:sans-serif;max-width:40em;"
                          "margin:2em auto;line-height:1.5\">\n<h1>%1</h1>\n%2\n</body></html>\n")
        .arg(title, body);
}

} // namespace

StandinService::StandinService(StandinConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_server(new HttpServer(this)), m_saver(new SnapshotSaver(this))
{
    connect(m_saver, &SnapshotSaver::finished, this, &StandinService::saveEnded);
    while (m_config.apiPath.endsWith(QLatin1Char('/')))
        m_config.apiPath.chop(1);
    if (!m_config.apiPath.startsWith(QLatin1Char('/')))
        m_config.apiPath.prepend(QLatin1Char('/'));
    if (!m_config.dataFile.isEmpty()) {
        const QFileInfo info(m_config.dataFile);
        // Beside the data file: state.json gives state-uploads. Without a data file m_uploadDir
        // stays empty, and uploads are kept in m_uploads instead.
        m_uploadDir = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("-uploads"));
    }
    addAccountRoutes();
    addDayRoutes();
    addRecordRoutes();
    addTeamRoutes();
    addAdminTargetRoutes();
    addAdminActivityRoutes();
    addAdminLiveRoutes();
    addAdminAnalyticsRoutes();
    addAdminEmployeeRoutes();
    addAdminEmployeeDetailRoutes();
    addAdminAttendanceRoutes();
    addAdminRegisterRoutes();
    addAdminDailyRoutes();
    addAdminSettingsRoutes();
    addAdminOrgRoutes();
    addAdminCalendarRoutes();
    addAdminAnnouncementRoutes();
    addAdminRequestRoutes();
    addAdminExtraRoutes();
    m_server->setHandler([this](const HttpRequest &request, std::shared_ptr<HttpResponder> responder) {
        handle(request, std::move(responder));
    });
    if (m_config.chaosSeed)
        m_chaos = new Chaos(*m_config.chaosSeed, m_config.chaosDelayScale, m_config.log, this);
    // With chaos, a reply is caught in m_capture while handleApi() runs, so it must be made on the
    // spot and no pool is created.
    if (m_config.readers > 0 && !m_chaos) {
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setMaxThreadCount(m_config.readers);
    }
}

StandinService::~StandinService()
{
    // Readers read the state and the routes; their replies, queued to this object, are dropped.
    if (m_pool)
        m_pool->waitForDone();
    // A change whose reply went out just before the end is still written, after a write that
    // is running.
    m_saver->wait();
    // wait() can end in saveEnded(), but a timer set there no longer fires once this object is
    // gone, so a queued save is written here in place.
    QString error;
    if (m_saveQueued && !m_state.saveFile(m_config.dataFile, &error))
        std::fprintf(stderr, "could not save %s: %s\n", qPrintable(m_config.dataFile), qPrintable(error));
}

// A reader gets its request's moment; elsewhere the configured clock is asked, or the system's
// when none is set, and the result is in UTC.
QDateTime StandinService::now() const
{
    if (t_readerNow)
        return *t_readerNow;
    return (m_config.clock ? m_config.clock() : QDateTime::currentDateTimeUtc()).toUTC();
}

bool StandinService::loadOrCreate(QString *error)
{
    bool loaded = false;
    if (!m_config.dataFile.isEmpty()) {
        bool missing = false;
        loaded = m_state.loadFile(m_config.dataFile, &missing, error);
        // A file that exists but cannot be loaded ends the start, so that it is not replaced by a
        // new company; a missing one goes on to the demo data.
        if (!loaded && !missing)
            return false;
    }
    if (!loaded) {
        Demo::Data demo = m_config.demo ? m_config.demo(now(), m_config.people) : Demo::build(now(), m_config.people, m_config.days);
        m_state = std::move(demo.state);
        if (!keepUploads(demo.uploads, error))
            return false;
    }
    // A kept file of an earlier day moves on to today before anyone sees it.
    QHash<QString, QByteArray> rolled;
    const bool moved = Demo::roll(m_state, now(), rolled);
    m_state.settleDays();
    if (!keepUploads(rolled, error))
        return false;
    m_demoPeople = Demo::drivenPeople(m_state);
    m_demoLastSample.clear();
    // An invalid time differs from the current minute, so the tickDemo() below is not held back as
    // a repeat.
    m_demoMinute = QDateTime();
    tickDemo();
    if (!m_demoPeople.isEmpty() && !m_demoTimer) {
        m_demoTimer = new QTimer(this);
        connect(m_demoTimer, &QTimer::timeout, this, [this] {
            const ServiceStateWrite hold(m_lock, m_state, m_pool != nullptr);
            if (tickDemo())
                persist();
        });
        m_demoTimer->start(kDemoTickMs);
    }
    // After the first save, which keeps the company's own setting; the figures are made while
    // a measurement company's first save runs beside them.
    const auto finish = qScopeGuard([this] {
        // Runs at each of the returns below, so after the first save has written the document or,
        // with a fork, taken its picture of it.
        if (!m_config.locationCheck)
            m_state.company()["location_check"] = false;
        DayRules::keepPastFigures(view());
        if (m_pool)
            m_state.prepareReaders();
    });
    if (m_config.dataFile.isEmpty() || (loaded && !moved))
        return true;
    // A company made for measurements is written beside the replies, as every later save is:
    // hundreds of megabytes would hold the start. The demo's own small file is there before the
    // service listens, as whoever started it may read it at once.
    if (m_config.people > 0 || m_config.days > 0) {
        // `days` may go once start() has returned, as the child has its own copy or the write is
        // already done. When the save cannot start, it is done in place below.
        const DataFile::Days days = m_state.fileDays();
        if (m_saver->start(std::as_const(m_state).doc(), m_config.dataFile, error, &days))
            return true;
    }
    return m_state.saveFile(m_config.dataFile, error);
}

bool StandinService::keepUploads(const QHash<QString, QByteArray> &uploads, QString *error)
{
    for (auto it = uploads.cbegin(); it != uploads.cend(); ++it) {
        if (m_uploadDir.isEmpty()) {
            m_uploads.insert(it.key(), it.value());
        } else if (!QDir().mkpath(m_uploadDir)) {
            *error = QStringLiteral("cannot create %1").arg(m_uploadDir);
            return false;
        } else {
            QSaveFile file(QDir(m_uploadDir).filePath(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size() || !file.commit()) {
                *error = QStringLiteral("cannot write %1").arg(file.fileName());
                return false;
            }
        }
    }
    return true;
}

// Does nothing when asked again within the same clock minute, whether by the timer or by a
// request; true when the state changed and needs saving.
bool StandinService::tickDemo()
{
    if (m_demoPeople.isEmpty())
        return false;
    const QDateTime at = now();
    // 10:15:42.300 becomes 10:15:00.000: 42 seconds and 300 milliseconds are taken off.
    // preStepsDue() makes the same value, and the two must stay alike.
    const QDateTime minute = at.addSecs(-(at.toSecsSinceEpoch() % 60)).addMSecs(-at.time().msec());
    if (minute == m_demoMinute)
        return false;
    m_demoMinute = minute;
    const bool changed = DemoActivity::keepAlive(m_state, m_demoPeople, at, m_demoLastSample);
    m_state.settleDays();
    return changed;
}

bool StandinService::listen(quint16 port, QString *error)
{
    if (!m_server->listen(port, QHostAddress::LocalHost)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    return true;
}

quint16 StandinService::port() const { return m_server->port(); }

QString StandinService::apiUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(m_config.apiPath);
}

DayRules::View StandinService::view() const
{
    return {m_state, now(), QStringLiteral("http://127.0.0.1:%1/uploads/").arg(port())};
}

// Throws when the state has no such person, which reply() turns into a 401 answer. The reference
// points into the state itself, so a handler's change through it is a change of the state.
JsonValue &StandinService::me(const ApiCall &call)
{
    // A reader beside others looks the caller up without indexing; a GET only reads the record.
    JsonValue *user = StandinState::readingBeside()
        ? const_cast<JsonValue *>(std::as_const(m_state).user(call.userId))
        : m_state.user(call.userId);
    if (!user)
        throw ApiError{401, QStringLiteral("unauthorized"), QStringLiteral("Please sign in again.")};
    return *user;
}

// Call on the service's thread, as it starts a timer. Further calls before saveNow() runs join the
// save already queued: ten changes within the delay give one write.
void StandinService::persist()
{
    if (m_config.dataFile.isEmpty() || m_saveQueued)
        return;
    m_saveQueued = true;
    QTimer::singleShot(kSaveDelayMs, this, &StandinService::saveNow);
}

void StandinService::saveNow()
{
    // While a write runs, the changes since wait for its end (saveEnded).
    if (!m_saveQueued || m_saver->running())
        return;
    // Cleared before the write, so that a change made while the child is writing queues a save of
    // its own.
    m_saveQueued = false;
    // Only this thread writes, so readers beside the fork leave the child a whole state.
    const std::shared_lock reading(m_lock);
    QString error;
    const DataFile::Days days = m_state.fileDays();
    if (!m_saver->start(std::as_const(m_state).doc(), m_config.dataFile, &error, &days)
        && !m_state.saveFile(m_config.dataFile, &error))
        std::fprintf(stderr, "could not save %s: %s\n", qPrintable(m_config.dataFile), qPrintable(error));
}

// A change during the write set m_saveQueued, but its saveNow() returned at once if the write was
// still running; the timer is started again here for it.
void StandinService::saveEnded(bool ok)
{
    if (!ok)
        std::fprintf(stderr, "could not save %s\n", qPrintable(m_config.dataFile));
    if (m_saveQueued)
        QTimer::singleShot(kSaveDelayMs, this, &StandinService::saveNow);
}

void StandinService::answer(HttpResponder &responder, const HttpRequest &request, int status,
                            const JsonValue &envelope)
{
    const std::string text = envelope.dump();
    answerText(responder, request, status, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// Sends ready JSON text or, while handle() has set m_capture for chaos, stores it there and leaves
// the responder untouched.
void StandinService::answerText(HttpResponder &responder, const HttpRequest &request, int status,
                                const QByteArray &envelope)
{
    if (m_capture) {
        *m_capture = {status, envelope};
        return;
    }
    responder.respond(status, envelope, "application/json");
    if (m_config.log)
        std::fprintf(stderr, "%s %s -> %d\n", request.method.constData(), request.path.constData(), status);
}

void StandinService::handle(const HttpRequest &request, std::shared_ptr<HttpResponder> responder)
{
    const QString path = QString::fromUtf8(request.path);
    // The legal pages lie beside the API: /demo/api gives /demo/privacy.php, and /api gives
    // /privacy.php.
    QString legalBase = m_config.apiPath;
    if (legalBase.endsWith(QLatin1String("/api")))
        legalBase.chop(4);

    if (path.startsWith(QLatin1String("/uploads/")) && request.method == "GET") {
        serveUpload(request.path.mid(9), *responder);
    } else if (path.startsWith(QLatin1String("/exports/")) && request.method == "GET") {
        serveExport(request.path.mid(9), *responder);
    } else if (request.method == "GET"
               && (path == legalBase + QLatin1String("/privacy.php") || path == legalBase + QLatin1String("/terms.php"))) {
        serveLegal(path.section(QLatin1Char('/'), -1), *responder);
    } else if (path.startsWith(m_config.apiPath + QLatin1Char('/'))) {
        // Cut by the UTF-8 length, as request.path holds bytes while apiPath counts UTF-16 units.
        const QByteArray apiPath = request.path.mid(m_config.apiPath.toUtf8().size());
        if (m_chaos) {
            m_chaos->answer(request, apiPath, std::move(responder),
                            [this, apiPath](const HttpRequest &r, HttpResponder &out) {
                                std::pair<int, QByteArray> reply{500, QByteArray()};
                                // handleApi() must answer before it returns, as `reply` is a
                                // local: the null last argument keeps the call off the pool, and
                                // the guard clears m_capture even after an exception.
                                m_capture = &reply;
                                const auto release = qScopeGuard([this] { m_capture = nullptr; });
                                handleApi(r, Router::split(apiPath), out, nullptr);
                                return Chaos::Reply{reply.first, reply.second};
                            });
            return;
        }
        handleApi(request, Router::split(apiPath), *responder, responder);
        return;
    } else {
        answer(*responder, request, 404, failure(QStringLiteral("not_found"), QStringLiteral("Not found.")));
        return;
    }
    if (m_config.log)
        std::fprintf(stderr, "%s %s\n", request.method.constData(), request.path.constData());
}

// Takes one API call through a fixed order: route, body, state brought up to date, sign-in,
// network learning, handler. `later` is the shared hold on the responder that a pool job needs;
// null makes the call answer before it returns.
void StandinService::handleApi(const HttpRequest &request, const QStringList &segments, HttpResponder &responder,
                               std::shared_ptr<HttpResponder> later)
{
    const Router::Match match = m_router.match(request.method, segments);
    if (!match.route) {
        if (match.pathKnown)
            answer(responder, request, 405,
                   failure(QStringLiteral("method_not_allowed"), QStringLiteral("This address does not take that method.")));
        else
            answer(responder, request, 404, failure(QStringLiteral("not_found"), QStringLiteral("Not found.")));
        return;
    }

    ApiCall call{request, match.params, sj::object(), 0, QString(), {}};
    const bool multipart = request.header("Content-Type").startsWith("multipart/form-data");
    // A multipart body stays in `request` for the handler; an empty body leaves call.body as {}.
    if (!request.body.trimmed().isEmpty() && !multipart) {
        JsonValue body = JsonValue::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            answer(responder, request, 400,
                   failure(QStringLiteral("bad_request"), QStringLiteral("The request body must be a JSON object.")));
            return;
        }
        call.body = std::move(body);
    }

    const bool write = request.method != "GET";
    // A GET is answered by a reader; the steps below take the writer's turn only when they
    // would change something.
    const bool beside = m_pool && later && !write;
    // The figures readers made are kept when no reader is in; a reader in means later.
    if (beside && m_state.readersMadeFigures() && m_lock.try_lock()) {
        m_state.keepReadersFigures();
        m_lock.unlock();
    }
    bool settled = false;
    bool noted = false;
    {
        // Lives to the end of this block: for a call answered here it covers the handler too, and
        // for a reader's call it is gone before answerBeside() queues the job that takes the
        // shared lock.
        std::optional<ServiceStateWrite> hold;
        if (!beside || preStepsDue(request, match.route->access, call.body))
            hold.emplace(m_lock, m_state, m_pool != nullptr);
        if (hold) {
            // The demo moves on first, days left running past their end close, and announcements
            // whose moment came go out, so that every answer sees them done.
            // Each runs, in this order (the operands of | are not sequenced).
            const bool demoMoved = tickDemo();
            const bool daysSettled = DayRules::settle(m_state, now());
            const bool sent = sendDueAnnouncements();
            settled = demoMoved || daysSettled || sent;
            m_state.settleDays(); // the days they changed are compact again before the handler takes any
        }
        if (match.route->access == Access::SignedIn) {
            const QByteArray token = bearerToken(request);
            call.tokenHash = token.isEmpty() ? QString() : StandinState::hashToken(token);
            // 0 stands for nobody. The state is searched by the token's hash, and below a
            // deactivated person is refused just like an unknown token.
            call.userId = call.tokenHash.isEmpty() ? 0 : m_state.userForToken(call.tokenHash);
            const JsonValue *user = std::as_const(m_state).user(call.userId);
            if (!user || !sj::flag(*user, "is_active")) {
                // The refusal does not undo the steps above, so their changes are still saved.
                if (settled)
                    persist();
                answer(responder, request, 401,
                       failure(QStringLiteral("unauthorized"), QStringLiteral("Please sign in again.")));
                return;
            }
        }

        // Signed-in requests tell which routers their computers use, and a phone where it is.
        if (hold) {
            // A named platform other than windows counts as a phone: "android" gives true,
            // "windows" or a missing header false. preStepsDue() makes the same test and must
            // agree, or a reader's call could skip the learning.
            const QByteArray platform = request.header("X-App-Platform").trimmed().toLower();
            noted = OfficeNetworks::learn(m_state, call.userId, request.header("X-App-Network"),
                                          !platform.isEmpty() && platform != "windows", call.body);
        }
        if (!beside) {
            const auto [status, text] = reply(*match.route, call, write, settled, noted);
            answerText(responder, request, status, text);
            return;
        }
    }
    // answerBeside() tells reply() that nothing changed, so the changes of the steps above are
    // saved here.
    if (settled || noted)
        persist();
    answerBeside(*match.route, request, call, std::move(later));
}

// Tells whether a GET needs the write lock first. It tests for the same steps that handleApi()
// then runs; a step added there needs its test here, or calls answered by readers would pass it
// by.
bool StandinService::preStepsDue(const HttpRequest &request, Access access, const JsonValue &body)
{
    if (!m_state.readyForReaders())
        return true;
    if (!m_demoPeople.isEmpty()) {
        const QDateTime at = now();
        if (at.addSecs(-(at.toSecsSinceEpoch() % 60)).addMSecs(-at.time().msec()) != m_demoMinute)
            return true;
    }
    if (DayRules::settleDue(m_state, now()) || announcementsDue())
        return true;
    if (access != Access::SignedIn)
        return false;
    // Whether the caller may go on is decided later, in handleApi(); here the token just names
    // whose network might be learned.
    const QByteArray token = bearerToken(request);
    const int userId = token.isEmpty() ? 0 : m_state.userForToken(StandinState::hashToken(token));
    const QByteArray platform = request.header("X-App-Platform").trimmed().toLower();
    return OfficeNetworks::wouldLearn(m_state, userId, request.header("X-App-Network"),
                                      !platform.isEmpty() && platform != "windows", body);
}

// Queues the handler for a pool thread. The job carries its own request, parameters and body, as
// the caller's may be gone by the time it runs. `route` stays a reference, so the routes must
// outlive the job; the destructor waits for the pool for that reason too.
void StandinService::answerBeside(const Router::Route &route, const HttpRequest &request, ApiCall &call,
                                  std::shared_ptr<HttpResponder> responder)
{
    auto job = [this, &route, request = request, params = std::move(call.params), body = std::move(call.body),
                userId = call.userId, tokenHash = call.tokenHash, responder = std::move(responder),
                at = now()]() mutable {
        std::pair<int, QByteArray> made;
        {
            const std::shared_lock reading(m_lock);
            const StandinState::BesideReading beside;
            t_readerNow = at;
            // Pool threads go on to other jobs; the moment is cleared however reply() ends, so
            // that none is left on the thread.
            const auto clear = qScopeGuard([] { t_readerNow.reset(); });
            ApiCall readerCall{request, std::move(params), std::move(body), userId, tokenHash, {}};
            // All three are false, so reply() neither opens a write nor calls persist(), which
            // belongs to the service's thread.
            made = reply(route, readerCall, false, false, false);
        }
        // The socket belongs to the service's thread; so does the last hold of the responder.
        QMetaObject::invokeMethod(
            this,
            [this, request = std::move(request), responder = std::move(responder), made = std::move(made)] {
                answerText(*responder, request, made.first, made.second);
            },
            Qt::QueuedConnection);
    };
    m_pool->start(std::move(job));
}

// Runs the handler and makes the status and text; what the handler throws becomes an error
// envelope. `settled` and `noted` tell that earlier steps changed the state, so a save is due even
// for a GET or a refusal.
std::pair<int, QByteArray> StandinService::reply(const Router::Route &route, ApiCall &call, bool write, bool settled,
                                                 bool noted)
{
    const HttpRequest &request = call.request;
    const auto envelopeText = [](const JsonValue &envelope) {
        const std::string text = envelope.dump();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    };
    // A write may start a day again (a refused one may have changed some of it): the next
    // settling looks through every day. The figures of the days it took to change are made
    // again after it, and all of them when it changed the company's rules, which every day's
    // figures read.
    JsonValue rulesBefore;
    if (write) {
        m_state.forgetOpenDays();
        // A copy, compared after the handler has run; a reference would show the changed rules on
        // both sides.
        rulesBefore = std::as_const(m_state).company();
        m_state.beginWrite();
    }
    // Runs on each way out, also after an exception, so that a beginWrite() gets its endWrite().
    const auto derivedKept = qScopeGuard([this, write, &rulesBefore] {
        if (!write)
            return;
        m_state.endWrite();
        if (std::as_const(m_state).company() != rulesBefore)
            m_state.forgetDerived();
    });
    try {
        JsonValue data = route.handler(call);
        if (write && !data.is_object())
            data = sj::object();
        if (write || settled || noted)
            persist();
        if (!call.dataText.empty()) {
            // As the envelope's dump() writes it.
            QByteArray text;
            // The text around the data is 19 bytes, 18 before it and 1 after, so 32 spare bytes
            // avoid a second allocation.
            text.reserve(qsizetype(call.dataText.size()) + 32);
            text.append("{\"ok\":true,\"data\":").append(call.dataText.data(), qsizetype(call.dataText.size())).append('}');
            call.dataText = std::string();
            return {200, text};
        }
        // Still inside the try: dump() throws on text that is not valid UTF-8, and the caller then
        // gets the 500 envelope.
        return {200, envelopeText({{"ok", true}, {"data", std::move(data)}})};
    } catch (const ApiError &e) {
        if (settled || noted)
            persist();
        return {e.status, envelopeText(failure(e.code, e.message))};
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s %s failed: %s\n", request.method.constData(), request.path.constData(), e.what());
        return {500, envelopeText(failure(QStringLiteral("server_error"),
                                          QStringLiteral("Something went wrong on the server.")))};
    }
}

// Serves a stored picture when its name is digits and a known extension and the state's files list
// it with a content type; other names get the same 404 as a missing file.
void StandinService::serveUpload(const QByteArray &name, HttpResponder &responder)
{
    static const QRegularExpression form(QStringLiteral("^\\d+\\.(jpg|png|gif|bmp|webp|tif)$"));
    const QString stored = QString::fromLatin1(name);
    QByteArray contentType;
    for (const JsonValue &f : std::as_const(m_state).list("files"))
        if (sj::text(f, "stored") == stored)
            contentType = sj::text(f, "content_type").toLatin1();
    QByteArray bytes;
    bool found = false;
    // The pattern has no room for a slash, so the joined path stays inside m_uploadDir.
    if (form.match(stored).hasMatch() && !contentType.isEmpty()) {
        if (m_uploadDir.isEmpty()) {
            found = m_uploads.contains(stored);
            bytes = m_uploads.value(stored);
        } else {
            QFile file(QDir(m_uploadDir).filePath(stored));
            found = file.open(QIODevice::ReadOnly);
            if (found)
                bytes = file.readAll();
        }
    }
    if (!found) {
        responder.respond(404, "Not found\n", "text/plain; charset=utf-8");
        return;
    }
    responder.respond(200, bytes, contentType, {{"Cache-Control", "no-store"}});
}

// Stores the bytes under `id` and the extension, 12 and jpg giving 12.jpg, the form serveUpload()
// looks for. A failure throws, which reply() turns into a 500 answer when a handler made the call.
QString StandinService::storeUpload(int id, const QString &extension, const QByteArray &bytes)
{
    const QString stored = QStringLiteral("%1.%2").arg(id).arg(extension);
    if (m_uploadDir.isEmpty()) {
        m_uploads.insert(stored, bytes);
        return stored;
    }
    QSaveFile file(QDir(m_uploadDir).filePath(stored));
    // The tests run left to right: the directory is made before the file is opened, and commit()
    // gives the final name just to a fully written file.
    if (!QDir().mkpath(m_uploadDir) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.commit())
        throw ApiError{500, QStringLiteral("storage_failed"), QStringLiteral("The photo could not be stored.")};
    return stored;
}

// Any page but privacy.php gets the terms; handle() lets just these two names through.
void StandinService::serveLegal(const QString &page, HttpResponder &responder)
{
    // Escaped here, as legalPage() puts the body in unchanged.
    const QString company = sj::text(m_state.company(), "name").toHtmlEscaped();
    QString html;
    if (page == QLatin1String("privacy.php")) {
        html = legalPage(QStringLiteral("Privacy policy"),
                         QStringLiteral("<p>This is the demo service of %1. It keeps attendance, work records, "
                                        "report photos and desktop activity minutes only to run the demo, on "
                                        "this computer.</p>\n<p>Nothing is sent anywhere else.</p>")
                             .arg(company));
    } else {
        html = legalPage(QStringLiteral("Terms of service"),
                         QStringLiteral("<p>The demo service of %1 is for trying the app out. Its people, days "
                                        "and figures are made up.</p>")
                             .arg(company));
    }
    responder.respond(200, html.toUtf8(), "text/html; charset=utf-8");
}
