/*
 * Gives each API request a plan and carries it out, at once or after a timer. The plan comes from
 * a generator seeded by the run's seed, the request's text and its count in m_counts; a salt
 * stored in the plan later seeds the mangling of that one reply. The real handler's reply is then
 * passed on, replaced, cut short or altered as JSON. Since the choices follow from the sequence of
 * draws, adding, removing or reordering a draw changes what a given seed produces.
 */
#include "chaos.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// FNV-1a: a hash that is the same in every run (qHash is seeded per process).
quint64 stableHash(const QByteArray &bytes, quint64 hash = 1469598103934665603ULL)
{
    for (const char c : bytes) {
        // The cast keeps the hash equal on platforms where char is signed: there 0xC3 would be
        // sign-extended and flip the upper 56 bits as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The SplitMix64 step. It spreads neighbouring inputs, such as the counts 1 and 2, over all 64
// bits; the unsigned arithmetic wraps by design.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Gives 0 to n - 1, so n must be positive. The standard fixes the output of mt19937_64 but not
// that of its distributions, so a plain remainder gives the same picks with every standard
// library.
int below(std::mt19937_64 &rng, int n) { return static_cast<int>(rng() % static_cast<quint64>(n)); }
bool chance(std::mt19937_64 &rng, int percent) { return below(rng, 100) < percent; }

constexpr int kErrorStatuses[] = {400, 403, 404, 409, 422, 429, 500, 502, 503};

JsonValue errorEnvelope(int status)
{
    // Each inner pair that starts with a string becomes an object's field, so 503 gives
    // {"ok":false,"error":{"code":"chaos_503","message":...}}.
    return {{"ok", false},
            {"error", {{"code", "chaos_" + std::to_string(status)}, {"message", "The service is misbehaving on purpose."}}}};
}

// The library's dump() throws on a string that is not valid UTF-8, so broken bytes can only be put
// in after this call.
QByteArray dump(const JsonValue &value)
{
    const std::string text = value.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

const QByteArray kHtml = "<!doctype html>\n<html><head><title>502 Bad Gateway</title></head>\n"
                         "<body><h1>Bad Gateway</h1><p>The proxy got no answer.</p></body></html>\n";

// Gathers pointers to string values, not keys, at any depth. They point into the caller's tree and
// hold only while its containers are not changed.
void collectStrings(JsonValue &value, std::vector<JsonValue *> &out)
{
    if (value.is_string()) {
        out.push_back(&value);
    } else if (value.is_structured()) {
        for (auto &child : value)
            collectStrings(child, out);
    }
}

} // namespace

Chaos::Chaos(quint32 seed, double delayScale, bool log, QObject *parent)
    : QObject(parent), m_seed(seed), m_delayScale(std::max(0.0, delayScale)), m_log(log)
{
}

const char *Chaos::kindName(Kind kind)
{
    switch (kind) {
    case Kind::real: return "real";
    case Kind::delayed: return "delayed";
    case Kind::error: return "error";
    case Kind::html: return "html";
    case Kind::truncated: return "truncated";
    case Kind::empty: return "empty";
    case Kind::badUtf8: return "bad-utf8";
    case Kind::wrongData: return "wrong-data";
    case Kind::wrongFields: return "wrong-fields";
    }
    return "?";
}

// Each call uses up a turn: it raises the request's count, so calling it merely to look shifts the
// plan of the next real request.
Chaos::Plan Chaos::plan(const QByteArray &method, const QByteArray &apiPath, const QByteArray &rawQuery)
{
    Plan plan;
    // Returns before the count and the generator are touched, leaving the defaults: the real
    // handler, no delay.
    if (method == "POST" && apiPath == "/auth/login")
        return plan;
    const QByteArray key = method + ' ' + apiPath + '?' + rawQuery;
    const int nth = m_counts[key]++;
    // The seed starts the hash of the request, and the count is mixed separately before the two
    // are joined. The third identical request has nth 2 and so uses mix(3).
    std::mt19937_64 rng(mix(stableHash(key, mix(m_seed)) ^ mix(static_cast<quint64>(nth) + 1)));
    // Drawn first, so the salt does not depend on how many draws the chosen kind takes below.
    plan.salt = rng();
    // Rounds to whole milliseconds: at a scale of 0.01 a delay of 40 becomes 0, and the reply then
    // goes out without a timer.
    const auto scaled = [this](int ms) { return static_cast<int>(std::lround(ms * m_delayScale)); };

    // Out of 100: a third honest, the rest spread over the ways of failing.
    const int draw = below(rng, 100);
    // Each bound is the running total of the shares: 34 real, 16 delayed, 16 error, 5 html, 6
    // truncated, 5 empty, 5 bad UTF-8, 6 wrong data and the last 7 wrong fields.
    if (draw < 34) {
        plan.kind = Kind::real;
    } else if (draw < 50) {
        plan.kind = Kind::delayed;
        // Draws 34 to 45 wait 20 to 419 ms and draws 46 to 49 wait 1000 to 2999 ms, before
        // scaling.
        plan.delayMs = draw < 46 ? scaled(20 + below(rng, 400)) : scaled(1000 + below(rng, 2000));
    } else if (draw < 66) {
        plan.kind = Kind::error;
        plan.status = kErrorStatuses[below(rng, static_cast<int>(std::size(kErrorStatuses)))];
        plan.envelope = chance(rng, 60);
    } else if (draw < 71) {
        plan.kind = Kind::html;
        plan.status = chance(rng, 50) ? 200 : 502;
    } else if (draw < 77) {
        plan.kind = Kind::truncated;
    } else if (draw < 82) {
        plan.kind = Kind::empty;
    } else if (draw < 87) {
        plan.kind = Kind::badUtf8;
    } else if (draw < 93) {
        plan.kind = Kind::wrongData;
    } else {
        plan.kind = Kind::wrongFields;
    }
    // Answers made up without the real one run the handler half of the time, so that a
    // write may have happened behind an error.
    if (plan.kind == Kind::error || plan.kind == Kind::html || plan.kind == Kind::empty)
        plan.callHandler = chance(rng, 50);
    // Any misbehaviour may also come late.
    if (plan.kind != Kind::real && plan.kind != Kind::delayed && chance(rng, 25))
        plan.delayMs = scaled(20 + below(rng, 600));
    return plan;
}

void Chaos::answer(const HttpRequest &request, const QByteArray &apiPath, std::shared_ptr<HttpResponder> responder,
                   RealReply real)
{
    ++m_seen;
    const Plan planned = plan(request.method, apiPath, request.rawQuery);
    if (planned.delayMs <= 0) {
        carryOut(planned, request, std::move(responder), real);
        return;
    }
    ++m_pending;
    // The references end with this call, so the lambda holds copies, and the shared pointer keeps
    // the responder alive. With this as context, the timer does not fire into a destroyed Chaos.
    QTimer::singleShot(planned.delayMs, this, [this, planned, request, responder, real] {
        --m_pending;
        carryOut(planned, request, responder, real);
    });
}

void Chaos::carryOut(const Plan &plan, const HttpRequest &request, std::shared_ptr<HttpResponder> responder,
                     const RealReply &real)
{
    Reply reply;
    // Without the handler the reply stays at status 0 with no body. That happens only for error,
    // html and empty, whose branches below don't send it.
    if (plan.callHandler)
        reply = real(request, *responder);
    if (m_log) {
        QByteArray what = kindName(plan.kind);
        if (plan.kind == Kind::error)
            what += ' ' + QByteArray::number(plan.status);
        if (plan.callHandler && plan.kind != Kind::real && plan.kind != Kind::delayed)
            what += " after the handler's " + QByteArray::number(reply.status);
        std::fprintf(stderr, "%s %s -> chaos: %s\n", request.method.constData(), request.path.constData(),
                     what.constData());
    }
    // A generator of its own for each reply, so requests answered during a delay can't change what
    // this one mangles.
    std::mt19937_64 rng(plan.salt);
    switch (plan.kind) {
    case Kind::real:
    case Kind::delayed:
        responder->respond(reply.status, reply.body);
        return;
    case Kind::error:
        if (plan.envelope) {
            responder->respond(plan.status, dump(errorEnvelope(plan.status)));
        } else {
            // Form 0 is an empty body, form 1 plain text, and form 2 the same text wrongly
            // labelled as JSON.
            const int form = below(rng, 3);
            responder->respond(plan.status, form == 0 ? QByteArray() : QByteArray("Service unavailable\n"),
                               form == 2 ? QByteArray("application/json") : QByteArray("text/plain; charset=utf-8"));
        }
        return;
    case Kind::html:
        responder->respond(plan.status, kHtml, "text/html; charset=utf-8");
        return;
    case Kind::empty:
        responder->respond(200, QByteArray());
        return;
    case Kind::truncated:
        cutOff(plan, reply, std::move(responder));
        return;
    case Kind::badUtf8:
    case Kind::wrongData:
    case Kind::wrongFields:
        break;
    }

    // Parsed without exceptions: a body that is not JSON comes back discarded, and it is sent on
    // unchanged, as is JSON other than an object.
    JsonValue envelope = JsonValue::parse(reply.body.constBegin(), reply.body.constEnd(), nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object()) {
        responder->respond(reply.status, reply.body);
        return;
    }
    if (plan.kind == Kind::badUtf8) {
        responder->respond(reply.status, withBadUtf8(std::move(envelope), rng));
        return;
    }
    // Only "data" is altered, so the envelope around it still looks like the handler's own answer.
    if (envelope.contains("data")) {
        JsonValue &data = envelope["data"];
        if (plan.kind == Kind::wrongData)
            data = otherType(data, rng);
        else
            mangleFields(data, rng);
    }
    responder->respond(reply.status, dump(envelope));
}

void Chaos::cutOff(const Plan &plan, const Reply &reply, std::shared_ptr<HttpResponder> responder)
{
    std::mt19937_64 rng(plan.salt);
    // Always short by at least one byte: a body of 120 bytes sends 0 to 119. An empty one is kept
    // away from below(), which can't take 0.
    const qsizetype sent = reply.body.isEmpty() ? 0 : below(rng, static_cast<int>(reply.body.size()));
    // Announces the full length, or 1 for an empty body, so that the client is still waiting for
    // bytes when the connection closes.
    responder->writeHead(reply.status, {{"Content-Type", "application/json"}}, std::max<qsizetype>(reply.body.size(), 1));
    responder->writeBody(reply.body.left(sent));
    // A close rather than a reset: a reset can overtake the part sent, and a client that got
    // nothing of the reply sends its request again, which this mix would count as another.
    responder->closeShort();
}

JsonValue Chaos::otherType(const JsonValue &value, std::mt19937_64 &rng)
{
    // A list of candidates without the value's own type.
    std::vector<JsonValue> options;
    if (!value.is_null())
        options.emplace_back(nullptr);
    if (!value.is_string()) {
        options.emplace_back("");
        options.emplace_back("12");
    }
    if (!value.is_number()) {
        options.emplace_back(7);
        options.emplace_back(-1.5);
    }
    if (!value.is_boolean())
        options.emplace_back(true);
    if (!value.is_object())
        options.push_back(JsonValue::object());
    if (!value.is_array())
        options.push_back(JsonValue::array({1, "x"}));
    // The list is never empty, as each type rules out only its own candidates. A string leaves
    // six: null, 7, -1.5, true, {} and [1,"x"].
    return options[static_cast<size_t>(below(rng, static_cast<int>(options.size())))];
}

void Chaos::mangleFields(JsonValue &value, std::mt19937_64 &rng, int depth)
{
    // A plain value passed in stays as it is; only children are replaced. The limit bounds the
    // recursion, leaving containers below depth 12 untouched inside.
    if (!value.is_structured() || depth > 12)
        return;
    // A replaced child is not entered again, and assigning to it leaves its container's size
    // alone, so the loop stays valid.
    for (auto &child : value) {
        if (chance(rng, 25))
            child = otherType(child, rng);
        else
            mangleFields(child, rng, depth + 1);
    }
}

QByteArray Chaos::withBadUtf8(JsonValue envelope, std::mt19937_64 &rng)
{
    static const std::string marker = "\x01" "chaos-utf8" "\x01"; // split: \x01c would be one escape
    static const QByteArray bad("\xC3\x28\xFF\xFE\xED\xA0\x80", 7); // a cut pair, stray bytes, a surrogate
    std::vector<JsonValue *> strings;
    if (envelope.contains("data"))
        collectStrings(envelope["data"], strings);
    // With no string under "data", the bytes go before the opening brace, outside any JSON string.
    if (strings.empty())
        return bad + dump(envelope);
    JsonValue *target = strings[static_cast<size_t>(below(rng, static_cast<int>(strings.size())))];
    *target = marker + target->get<std::string>();
    QByteArray text = dump(envelope);
    // The marker's control bytes come out as \u0001 escapes.
    text.replace("\\u0001chaos-utf8\\u0001", bad);
    return text;
}
