#include "support/json_compare.h"

namespace QTest {

template <>
char *toString(const nlohmann::ordered_json &value)
{
    // Replaced, not refused: a failure message must print whatever the value holds.
    return qstrdup(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

bool qCompare(const nlohmann::ordered_json &actual, const nlohmann::ordered_json &expected, const char *actualText,
              const char *expectedText, const char *file, int line)
{
    return compare_helper(actual == expected, "Compared values are not the same",
                          [&actual] { return toString(actual); }, [&expected] { return toString(expected); },
                          actualText, expectedText, file, line);
}

} // namespace QTest
