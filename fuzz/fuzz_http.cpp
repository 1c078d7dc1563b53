// Bytes as a client might send them on one connection to the stand-in or the test server:
// the request parser, then the query and multipart readers over each request it hands out.
#include "fuzz_check.h"

#include "http_server.h"

#include <cstdint>
#include <vector>

namespace {

struct Outcome {
    std::vector<HttpRequest> requests;
    bool refused = false;
};

// Feeds `pieces` one after another, reading every request each time, as the connection does.
Outcome parse(const std::vector<QByteArrayView> &pieces)
{
    Outcome out;
    HttpRequestParser parser;
    for (const QByteArrayView piece : pieces) {
        parser.feed(piece);
        for (;;) {
            HttpRequestParser::Step step = parser.next();
            if (step.kind == HttpRequestParser::Step::Refuse) {
                QV_FUZZ_CHECK(step.status >= 400 && step.status <= 599);
                out.refused = true;
                return out;
            }
            if (step.kind == HttpRequestParser::Step::NeedMore)
                break;
            out.requests.push_back(std::move(step.request));
        }
    }
    return out;
}

bool same(const HttpRequest &a, const HttpRequest &b)
{
    return a.method == b.method && a.path == b.path && a.rawQuery == b.rawQuery && a.hasQuery == b.hasQuery
        && a.headers == b.headers && a.body == b.body;
}

void read(const HttpRequest &request)
{
    QV_FUZZ_CHECK(!request.method.isEmpty());
    QV_FUZZ_CHECK(request.path.startsWith('/'));
    QV_FUZZ_CHECK(!request.path.contains('?'));
    QV_FUZZ_CHECK(request.hasQuery || request.rawQuery.isEmpty());
    request.queryItems();
    for (const HttpPart &part : request.parts())
        QV_FUZZ_CHECK(request.body.contains(part.body));
    request.header("Content-Type");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Outcome whole = parse({bytes});
    for (const HttpRequest &request : whole.requests)
        read(request);

    // The bytes arriving in three pieces give the same requests, and the same end.
    const qsizetype a = bytes.size() / 3;
    const qsizetype b = bytes.size() * 2 / 3;
    const Outcome pieces = parse({bytes.first(a), bytes.sliced(a, b - a), bytes.sliced(b)});
    QV_FUZZ_CHECK(pieces.refused == whole.refused);
    QV_FUZZ_CHECK(pieces.requests.size() == whole.requests.size());
    for (std::size_t i = 0; i < whole.requests.size(); ++i)
        QV_FUZZ_CHECK(same(pieces.requests[i], whole.requests[i]));
    return 0;
}
