// A date or timestamp text as records carry it, through every reader of Fmt; the same bytes
// also serve as a display pattern.
#include "fuzz_check.h"

#include "core/format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString day = Fmt::dayShort(text);
    const bool readable = day != QLatin1String("-");
    QV_FUZZ_CHECK((Fmt::dayLong(text) != QLatin1String("-")) == readable);
    QV_FUZZ_CHECK((Fmt::dayMedium(text) != QLatin1String("-")) == readable);

    // date() keeps the text's own calendar fields.
    const QDateTime fields = Fmt::date(text);
    QV_FUZZ_CHECK(fields.isValid());
    if (readable)
        QV_FUZZ_CHECK(Fmt::ymd(fields) == text.left(10));

    // ist() always answers with an India moment, now for what it cannot read.
    const QDateTime moment = Fmt::ist(text);
    QV_FUZZ_CHECK(moment.isValid());
    QV_FUZZ_CHECK(moment.offsetFromUtc() == Fmt::kIstOffsetSecs);
    const QString time = Fmt::time(text);
    if (!readable)
        QV_FUZZ_CHECK(time == QLatin1String("-"));
    Fmt::ago(text);
    Fmt::ymd(moment);
    Fmt::monthKey(moment);
    Fmt::month(moment);
    Fmt::greeting(moment);

    Fmt::pattern(fields, text);
    Fmt::pattern(QDateTime(QDate(2024, 5, 1), QTime(9, 5), Qt::OffsetFromUTC, Fmt::kIstOffsetSecs), text);
    Fmt::status(text);
    Fmt::initials(text);
    return 0;
}
