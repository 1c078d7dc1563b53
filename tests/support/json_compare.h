#pragma once
// QCOMPARE of two JSON values shows both, as compact JSON, when they differ. Declared for every
// suite (through the suites' precompiled header) and defined once in the support library, so no
// suite compiles its own JSON printer, nor QtTest's search for a debug-stream operator through
// JSON's implicit conversions, which was among the costliest code of a suite to compile.
#include <QtTest/qtestcase.h>
#include <nlohmann/json.hpp>

namespace QTest {
template <>
char *toString(const nlohmann::ordered_json &value);
// Chosen over QtTest's template for two JSON values: its == and printer lookups through JSON's
// converting templates cost seconds in every suite that compares JSON.
bool qCompare(const nlohmann::ordered_json &actual, const nlohmann::ordered_json &expected, const char *actualText,
              const char *expectedText, const char *file, int line);
} // namespace QTest
