#include "support/json_compare.h"

namespace QTest {

template <>
char *toString(const nlohmann::ordered_json &value)
{
    // Replaced, not refused: a failure message must print whatever the value holds.
    return qstrdup(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

} // namespace QTest
