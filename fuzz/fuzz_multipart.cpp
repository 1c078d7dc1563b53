// What a client might send in a request's content type, query and body, as the stand-in
// reads it: the multipart parts and the decoded query. Input: the content type up to the
// first newline, the raw query up to the second, the body after it.
#include "fuzz_check.h"

#include "http_server.h"

#include <cstdint>

namespace {

// The next line of `rest` (without its newline), which is then left after it.
QByteArrayView takeLine(QByteArrayView &rest)
{
    const qsizetype nl = rest.indexOf('\n');
    const QByteArrayView line = nl < 0 ? rest : rest.first(nl);
    rest = nl < 0 ? QByteArrayView() : rest.sliced(nl + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArrayView rest(reinterpret_cast<const char *>(data), qsizetype(size));
    HttpRequest request;
    request.headers = {{"Content-Type", takeLine(rest).toByteArray()}};
    request.rawQuery = takeLine(rest).toByteArray();
    request.hasQuery = !request.rawQuery.isEmpty();
    request.body = rest.toByteArray();

    request.queryItems();
    qsizetype from = 0;
    for (const HttpPart &part : request.parts()) {
        // Parts come in body order and never overlap.
        const qsizetype at = request.body.indexOf(part.body, from);
        QV_FUZZ_CHECK(at >= 0);
        from = at + part.body.size();
    }
    return 0;
}
