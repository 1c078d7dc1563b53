#pragma once
// The hostile stand-in: with a seed, every API request is answered from a seeded mix of the
// real answer, delays, HTTP errors, HTML, cut and empty bodies, invalid UTF-8, `data` of the
// wrong type and records whose fields have the wrong types, so that a client can be walked
// through every screen against a service that misbehaves in every way it can.
//
// Each request's choice comes from the seed, the request (method, path, query) and how many
// times that request was seen before, never from the order of unrelated requests: the same
// seed gives the same choices for the same requests however the client interleaves them.
#include "http_server.h"
#include "standin_json.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <random>

class Chaos : public QObject {
    Q_OBJECT
public:
    enum class Kind { real, delayed, error, html, truncated, empty, badUtf8, wrongData, wrongFields };

    struct Plan {
        Kind kind = Kind::real;
        int delayMs = 0;          // waited before anything happens
        bool callHandler = true;  // the real handler runs (and its writes happen)
        int status = 200;         // an error's status
        bool envelope = false;    // an error sent with the service's JSON envelope
        quint64 salt = 0;         // seeds whatever this one reply mangles
    };

    // The reply the real handler made.
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    using RealReply = std::function<Reply(const HttpRequest &, HttpResponder &)>;

    // `delayScale` multiplies every delay (in-process suites shorten them); `log` writes one
    // stderr line per request with what was done to it.
    Chaos(quint32 seed, double delayScale, bool log = false, QObject *parent = nullptr);

    // The plan for the next request like this one. The sign-in stays honest so that a walk
    // can always get in; 401 is never drawn, as it signs the client out.
    Plan plan(const QByteArray &method, const QByteArray &apiPath, const QByteArray &rawQuery);
    // Answers `request` (`apiPath` below the API's path) by its plan, calling `real` when the
    // plan wants the real handler.
    void answer(const HttpRequest &request, const QByteArray &apiPath, std::shared_ptr<HttpResponder> responder,
                RealReply real);

    // Replies still to be sent or still being cut off.
    int pending() const { return m_pending; }
    // Requests answered (or being answered) so far.
    int seen() const { return m_seen; }

    static const char *kindName(Kind kind);
    // A JSON value of another type than `value`'s, picked by `rng`.
    static JsonValue otherType(const JsonValue &value, std::mt19937_64 &rng);
    // `value` with some of its fields, at any depth, replaced by values of other types.
    static void mangleFields(JsonValue &value, std::mt19937_64 &rng, int depth = 0);
    // The envelope's text with invalid UTF-8 inside one of its strings (or its start when
    // it has none).
    static QByteArray withBadUtf8(JsonValue envelope, std::mt19937_64 &rng);

private:
    void carryOut(const Plan &plan, const HttpRequest &request, std::shared_ptr<HttpResponder> responder,
                  const RealReply &real);
    void cutOff(const Plan &plan, const Reply &reply, std::shared_ptr<HttpResponder> responder);

    quint32 m_seed;
    double m_delayScale;
    bool m_log;
    QHash<QByteArray, int> m_counts; // times each request was seen
    int m_pending = 0;
    int m_seen = 0;
};
