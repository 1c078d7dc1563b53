/*
 * Pins down how the Json readers turn loosely typed JSON into text, integers, numbers, booleans,
 * inner records and lists. The table-driven tests put one value under the key "v" and read it
 * through several readers, so their answers for the same input can be compared. The later tests
 * are about ownership: a writable holder gives pointers to its own records, a const one gives
 * copies, and a failed lookup leaves the holder unchanged.
 */
#include <QtTest>

#include "core/json.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace {
// Parses with exceptions turned off, so malformed text gives a discarded value instead of a throw;
// valueKinds() checks for that before it reads anything.
JsonValue wire(const char *text)
{
    return JsonValue::parse(text, nullptr, false);
}

// How a number reader's answer compares: its kind and value.
QString describe(const JsonValue &v)
{
    // The float test has to come first, because is_number() is true for reals as well. The prefix
    // then keeps 5 ("int 5") and 5.0 ("real 5.0") from comparing as equal.
    if (v.is_number_float())
        return QStringLiteral("real ") + Json::text(v);
    if (v.is_number())
        return QStringLiteral("int ") + Json::text(v);
    return QStringLiteral("not a number");
}
} // namespace

class JsonTest : public QObject {
    Q_OBJECT
private slots:
    void numericText_data();
    void numericText();
    void valueKinds_data();
    void valueKinds();
    void numbersFromTheWire();
    void integerEdges_data();
    void integerEdges();
    void records_data();
    void records();
    void innerRecordsAreTheHoldersOwn();
    void lists();
};

// Each text is stored as a JSON string; n is the expected kind and value from Json::n, and i the
// expected Json::i. Text that is not a number as a whole reads as the integer 0, so "12a" gives 0
// and not 12.
void JsonTest::numericText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("n");
    QTest::addColumn<qint64>("i");

    QTest::newRow("integer") << "12" << "int 12" << qint64(12);
    QTest::newRow("real") << "12.5" << "real 12.5" << qint64(12);
    // Conversion to an integer drops the fraction toward zero: -2.9 becomes -2, where rounding
    // down would give -3.
    QTest::newRow("negative real") << "-2.9" << "real -2.9" << qint64(-2);
    QTest::newRow("blanks around") << " 7 " << "int 7" << qint64(7);
    QTest::newRow("tab and newline") << "\t7\n" << "int 7" << qint64(7);
    QTest::newRow("plus sign") << "+7" << "int 7" << qint64(7);
    QTest::newRow("letters after digits") << "12a" << "int 0" << qint64(0);
    QTest::newRow("hex") << "0x1A" << "int 26" << qint64(26);
    QTest::newRow("hex upper X") << "0X1a" << "int 26" << qint64(26);
    QTest::newRow("negative hex") << "-0x1A" << "int -26" << qint64(-26);
    QTest::newRow("hex without digits") << "0x" << "int 0" << qint64(0);
    QTest::newRow("exponent") << "1e3" << "real 1000.0" << qint64(1000);
    QTest::newRow("leading point") << ".5" << "real 0.5" << qint64(0);
    QTest::newRow("trailing point") << "5." << "real 5.0" << qint64(5);
    QTest::newRow("point alone") << "." << "int 0" << qint64(0);
    QTest::newRow("exponent alone") << "e3" << "int 0" << qint64(0);
    QTest::newRow("underscore") << "1_000" << "int 0" << qint64(0);
    QTest::newRow("comma grouping") << "1,000" << "int 0" << qint64(0);
    QTest::newRow("blank inside") << "1 000" << "int 0" << qint64(0);
    QTest::newRow("empty") << "" << "int 0" << qint64(0);
    QTest::newRow("blank") << "   " << "int 0" << qint64(0);
    QTest::newRow("sign alone") << "-" << "int 0" << qint64(0);
    QTest::newRow("the word true") << "true" << "int 0" << qint64(0);
    // The three non-finite words count only in this exact spelling. Json::n passes them on as
    // reals, while Json::i answers 0 because they have no integer value.
    QTest::newRow("NaN") << "NaN" << "real NaN" << qint64(0);
    QTest::newRow("Infinity") << "Infinity" << "real Infinity" << qint64(0);
    QTest::newRow("-Infinity") << "-Infinity" << "real -Infinity" << qint64(0);
    QTest::newRow("lower-case nan") << "nan" << "int 0" << qint64(0);
    QTest::newRow("inf") << "inf" << "int 0" << qint64(0);
    // A finite real outside the 64-bit range is clamped to the nearer limit. 1e400 below differs:
    // it has already become Infinity when it is converted, so it gives 0 and not the maximum.
    QTest::newRow("1e300") << "1e300" << "real 1e+300" << std::numeric_limits<qint64>::max();
    QTest::newRow("-1e300") << "-1e300" << "real -1e+300" << std::numeric_limits<qint64>::min();
    QTest::newRow("1e400 overflows") << "1e400" << "real Infinity" << qint64(0);
    QTest::newRow("1e-400 underflows") << "1e-400" << "real 0.0" << qint64(0);
    QTest::newRow("int64 max") << "9223372036854775807" << "int 9223372036854775807"
                               << std::numeric_limits<qint64>::max();
    QTest::newRow("int64 min") << "-9223372036854775808" << "int -9223372036854775808"
                               << std::numeric_limits<qint64>::min();
    // One more than the largest qint64, so the decimal text falls back to a real and loses its
    // last digits. The hex text in the next row has no such fallback and reads as 0.
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << "real 9223372036854776000.0"
                                    << std::numeric_limits<qint64>::max();
    QTest::newRow("hex beyond 64 bits") << "0x10000000000000000" << "int 0" << qint64(0);
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢") << "int 0" << qint64(0);
}

void JsonTest::numericText()
{
    QFETCH(QString, text);
    QFETCH(QString, n);
    QFETCH(qint64, i);
    const JsonValue record = {{"v", text.toStdString()}};
    QCOMPARE(describe(Json::n(record, "v")), n);
    QCOMPARE(Json::i(record, "v"), i);
}

void JsonTest::valueKinds_data()
{
    QTest::addColumn<QString>("value"); // as JSON text; "missing" for no key
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("sIsNull");
    QTest::addColumn<QString>("n");
    QTest::addColumn<qint64>("i");
    QTest::addColumn<bool>("b");

    // Missing and null read alike everywhere: empty text that sOrNull() reports as absent, the
    // integer 0, and false. The "empty text" row has the same empty string but counts as present.
    QTest::newRow("missing") << "missing" << "" << true << "int 0" << qint64(0) << false;
    QTest::newRow("null") << "null" << "" << true << "int 0" << qint64(0) << false;
    QTest::newRow("true") << "true" << "true" << false << "int 1" << qint64(1) << true;
    QTest::newRow("false") << "false" << "false" << false << "int 0" << qint64(0) << false;
    QTest::newRow("integer 1") << "1" << "1" << false << "int 1" << qint64(1) << true;
    QTest::newRow("real 1.0") << "1.0" << "1.0" << false << "real 1.0" << qint64(1) << true;
    QTest::newRow("integer 2") << "2" << "2" << false << "int 2" << qint64(2) << false;
    QTest::newRow("text 1") << "\"1\"" << "1" << false << "int 1" << qint64(1) << true;
    QTest::newRow("text true") << "\"true\"" << "true" << false << "int 0" << qint64(0) << false;
    // Json::b is stricter with text than with numbers: the real 1.0 and the text "1" are true, but
    // the text "1.0" is false although Json::n reads it as 1.0.
    QTest::newRow("text 1.0") << "\"1.0\"" << "1.0" << false << "real 1.0" << qint64(1) << false;
    QTest::newRow("empty text") << "\"\"" << "" << false << "int 0" << qint64(0) << false;
    // Strings inside lists and records are written without quotes, and nested values follow the
    // same form. The record row also expects keys in document order, b before a.
    QTest::newRow("list") << "[1, \"a\", null, 2.5, [true]]" << "[1, a, null, 2.5, [true]]"
                          << false << "int 0" << qint64(0) << false;
    QTest::newRow("record") << "{\"b\": 1, \"a\": {\"x\": 5.0}}" << "{b: 1, a: {x: 5.0}}" << false
                            << "int 0" << qint64(0) << false;
    // 2^64 - 1 fits only an unsigned integer. Json::n keeps it whole, and Json::i clamps it to the
    // signed maximum instead of letting it wrap to -1.
    QTest::newRow("big unsigned") << "18446744073709551615" << "18446744073709551615" << false
                                  << "int 18446744073709551615"
                                  << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("small real") << "1e-7" << "1e-7" << false << "real 1e-7" << qint64(0) << false;
    // From 1e21 on a real is written with an exponent; 1e20 in the next row is still written out
    // in full with a trailing ".0".
    QTest::newRow("large real") << "1e21" << "1e+21" << false << "real 1e+21"
                                << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("real below 1e21") << "1e20" << "100000000000000000000.0" << false
                                     << "real 100000000000000000000.0"
                                     << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("negative zero") << "-0.0" << "-0.0" << false << "real -0.0" << qint64(0)
                                   << false;
    QTest::newRow("fraction") << "0.1" << "0.1" << false << "real 0.1" << qint64(0) << false;
    QTest::newRow("negative real") << "-2.9" << "-2.9" << false << "real -2.9" << qint64(-2)
                                   << false;
}

void JsonTest::valueKinds()
{
    QFETCH(QString, value);
    QFETCH(QString, s);
    QFETCH(bool, sIsNull);
    QFETCH(QString, n);
    QFETCH(qint64, i);
    QFETCH(bool, b);

    // The missing case uses a record with another key, so the lookup fails on a real object and
    // not on an empty one.
    const JsonValue record = value == QLatin1String("missing")
                                 ? wire("{\"other\": 1}")
                                 : wire(("{\"v\": " + value + "}").toUtf8().constData());
    QVERIFY(!record.is_discarded());
    QCOMPARE(Json::s(record, "v"), s);
    QCOMPARE(Json::sOrNull(record, "v").has_value(), !sIsNull);
    if (!sIsNull)
        QCOMPARE(*Json::sOrNull(record, "v"), s);
    QCOMPARE(describe(Json::n(record, "v")), n);
    QCOMPARE(Json::i(record, "v"), i);
    QCOMPARE(Json::b(record, "v"), b);
}

void JsonTest::numbersFromTheWire()
{
    // The integer 5 and the real 5.0 stay apart through decoding and reading.
    const JsonValue record = wire(R"({"a": 5, "b": 5.0, "c": 12.0, "d": -3})");
    QCOMPARE(Json::s(record, "a"), QStringLiteral("5"));
    QCOMPARE(Json::s(record, "b"), QStringLiteral("5.0"));
    QCOMPARE(Json::s(record, "c"), QStringLiteral("12.0"));
    QVERIFY(Json::n(record, "a").is_number_integer());
    QVERIFY(Json::n(record, "b").is_number_float());
    QCOMPARE(Json::i(record, "d"), qint64(-3));
    // A record that is not an object reads as if every key were missing.
    const JsonValue notARecord = wire("[1, 2]");
    QCOMPARE(Json::s(notARecord, "a"), QString());
    QCOMPARE(Json::i(notARecord, "a"), qint64(0));
}

void JsonTest::integerEdges_data()
{
    // Values that only code can make: the non-finite ones the wire cannot carry.
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("i");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("Infinity") << std::numeric_limits<double>::infinity() << qint64(0);
    QTest::newRow("-Infinity") << -std::numeric_limits<double>::infinity() << qint64(0);
    // 2^63 is one past the largest qint64, so it is clamped. -2^63 is exactly the smallest qint64
    // and fits.
    QTest::newRow("2^63") << 9223372036854775808.0 << std::numeric_limits<qint64>::max();
    QTest::newRow("-2^63") << -9223372036854775808.0 << std::numeric_limits<qint64>::min();
    // 2^63 - 1024 is the largest double below 2^63, so it must come through unchanged, not
    // clamped.
    QTest::newRow("just inside") << 9223372036854774784.0 << qint64(9223372036854774784);
}

void JsonTest::integerEdges()
{
    QFETCH(double, value);
    QFETCH(qint64, i);
    const JsonValue record = {{"v", value}};
    QCOMPARE(Json::i(record, "v"), i);
}

// Nothing hands out a writable record that is not the holder's own: obj reads only, whatever
// the holder, so a stand-in for a missing record can never be written or shared.
static_assert(std::is_same_v<decltype(Json::obj(std::declval<JsonValue &>(), "k")), const JsonValue &>);
// A const holder gives copies by value. The writable overload returns pointers instead, as
// innerRecordsAreTheHoldersOwn() uses it.
static_assert(std::is_same_v<decltype(Json::list(std::declval<const JsonValue &>(), "k")),
                             QList<JsonValue>>);

void JsonTest::records_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("null") << QStringLiteral("null");
    QTest::newRow("list") << QStringLiteral("list");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("number") << QStringLiteral("number");
}

void JsonTest::records()
{
    QFETCH(QString, key);
    const std::string k = key.toStdString();
    JsonValue record =
        wire(R"({"inner": {"a": 1}, "null": null, "list": [{"a": 1}], "text": "x", "number": 2})");
    // Kept for the last check: a lookup that inserted the key or replaced a null would make the
    // record differ from this copy.
    const JsonValue before = record;

    // No inner record: an empty one, never null, and asking creates nothing.
    QVERIFY(Json::mapOrNull(record, k) == nullptr);
    QVERIFY(Json::mapOrNull(std::as_const(record), k) == nullptr);
    const JsonValue &first = Json::obj(record, k);
    QVERIFY(first.is_object() && first.empty());
    // Asks again through the const path while the first reference is still held; both must go on
    // reading as empty records.
    const JsonValue &second = Json::obj(std::as_const(record), k);
    QVERIFY(first.empty() && second.is_object() && second.empty());
    QCOMPARE(record, before);
}

void JsonTest::innerRecordsAreTheHoldersOwn()
{
    JsonValue record = wire(R"({"inner": {"a": 1}, "rows": [{"id": 1}, 2, {"id": 3}]})");

    // Compares addresses, not contents, to prove that no copy is made. The key exists, so
    // operator[] on the writable record adds nothing.
    QVERIFY(&Json::obj(record, "inner") == &record["inner"]);
    QVERIFY(Json::mapOrNull(std::as_const(record), "inner") == &record["inner"]);
    (*Json::mapOrNull(record, "inner"))["b"] = 2;
    QCOMPARE(record["inner"], (JsonValue{{"a", 1}, {"b", 2}}));

    // Elements that are not records are skipped, so positions shift: rows[1] is element 2 of the
    // JSON list, because the number 2 stands between the two records.
    const QList<JsonValue *> rows = Json::list(record, "rows");
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0] == &record["rows"][0]);
    QVERIFY(rows[1] == &record["rows"][2]);
    (*rows[1])["seen"] = true;
    // Writing through the pointer shows up in the holder. It adds a key to one element and does
    // not resize the list, so the pointers in rows stay valid for the next check.
    QCOMPARE(record["rows"][2], (JsonValue{{"id", 3}, {"seen", true}}));
    QVERIFY(asMaps(record["rows"]) == rows);

    // Read-only holders give copies to read, equal to the records themselves.
    const QList<JsonValue> read = Json::list(std::as_const(record), "rows");
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[1], record["rows"][2]);
    QCOMPARE(asMaps(std::as_const(record)["rows"]), read);

    // Nothing to point at: empty, and the holder is left as it was.
    const JsonValue before = record;
    // "inner" holds a record, not a list, and is not treated as a list of one. The missing key is
    // asked for through Json::list, since record["missing"] on a writable record would insert it.
    QVERIFY(Json::list(record, "inner").isEmpty());
    QVERIFY(Json::list(record, "missing").isEmpty());
    QVERIFY(asMaps(record["inner"]).isEmpty());
    QCOMPARE(record, before);
}

void JsonTest::lists()
{
    const JsonValue record = wire(R"({
        "mixed": [{"id": 1}, 2, "three", null, [4], {"id": 5}],
        "texts": ["a", 7, null, 2.0, true, {"k": "v"}],
        "single": {"id": 1},
        "empty": []
    })");
    const QList<JsonValue> maps = Json::list(record, "mixed");
    QCOMPARE(maps.size(), 2);
    QCOMPARE(maps[0], (JsonValue{{"id", 1}}));
    QCOMPARE(maps[1], (JsonValue{{"id", 5}}));
    QVERIFY(Json::list(record, "single").isEmpty());
    QVERIFY(Json::list(record, "missing").isEmpty());
    QCOMPARE(asMaps(record["mixed"]).size(), 2);
    QVERIFY(asMaps(record["single"]).isEmpty());

    // Each element is kept and turned into text, so positions match the JSON list. A null element
    // becomes the word "null", unlike Json::s, which reads a null value as empty text.
    QCOMPARE(Json::strings(record, "texts"),
             (QStringList{"a", "7", "null", "2.0", "true", "{k: v}"}));
    // Unlike Json::list, which finds two records here, strings() keeps all six elements.
    QVERIFY(Json::strings(record, "mixed").size() == 6);
    QVERIFY(Json::strings(record, "single").isEmpty());
    QVERIFY(Json::strings(record, "missing").isEmpty());
    QVERIFY(Json::strings(record, "empty").isEmpty());
}

// The guiless main starts no GUI application, which is enough because these tests create no
// widgets.
QTEST_GUILESS_MAIN(JsonTest)
#include "test_json.moc"
