// The stand-in's compact store of days: what goes in comes out the same, the typed reads
// agree with the JSON, the data file is written as the whole document would be, and a day
// handed out to change is read as it is.
#include <QtTest>

#include "data_file.h"
#include "day_rules.h"
#include "day_store.h"
#include "ist_time.h"
#include "standin_state.h"

#include <sstream>

namespace {

// Parsing without exceptions: text that is no JSON gives a discarded value instead of a throw, so
// a typing error in a row shows up as a failed comparison.
JsonValue parsed(const QString &text) { return JsonValue::parse(text.toStdString(), nullptr, false); }

// A day as ensureDay makes it, with `changes` put over it (a null in `drop` removes the key).
JsonValue usualDay(const JsonValue &changes = JsonValue::object())
{
    // The base day has every usual key in the usual order, which is what lets the store keep it as
    // a typed record. Rows state just what differs from it.
    JsonValue day = parsed(QStringLiteral(R"({"id":7,"user_id":2,"work_date":"2031-01-14","work_mode":"content","status":"present",
        "check_in":"2031-01-14T09:05:00+05:30","check_out":"2031-01-14T18:10:00+05:30",
        "breaks":[{"started_at":"2031-01-14T13:00:00+05:30","ended_at":"2031-01-14T13:40:00+05:30","reason":"Lunch","source":"employee"}],
        "work_location":"office","check_in_place":null,"check_out_location":"office","check_out_place":null,
        "checkout_source":"employee","reason":null,
        "counts":{"static_posts":1,"carousel_posts":0,"reels":2,"promotions":1,"case_studies":1,"promo_static_posts":0,"promo_reels":1,"promo_carousel_posts":0},
        "summary":"Posts for the launch.","notes":null,"files":[],"is_late":false,"late_minutes":0,"late_after":"10:00 AM",
        "late_excused":false,"extra_minutes":0})"));
    // A key the day already has keeps its place and gets the new value; a new key is appended at
    // the end. A null in `changes` is stored as a null and the key stays, as in the rows with an
    // open check-out.
    for (const auto &[key, value] : changes.items())
        day[key] = value;
    return day;
}

// The binary form tells number types apart that can look alike in text, so roundTrip() compares it
// besides the dump.
std::string msgpack(const JsonValue &value)
{
    std::string out;
    JsonValue::to_msgpack(value, out);
    return out;
}

QDateTime ist(const char *text) { return Ist::parseIso(QString::fromLatin1(text)); }

} // namespace

class DayStoreTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("typed"); // kept as a typed record, not as its JSON
        // The day is carried as dumped text and parsed again in roundTrip(), so each row starts
        // from the same kind of value as one read from a file.
        const auto add = [](const char *name, const JsonValue &day, bool typed) {
            QTest::newRow(name) << QString::fromStdString(day.dump()) << typed;
        };
        add("closed, with a lunch break", usualDay(), true);
        JsonValue fresh = usualDay(parsed(QStringLiteral(R"({"status":"absent","check_in":null,"check_out":null,"breaks":[],
            "work_location":null,"check_out_location":null,"checkout_source":null,"counts":{},"summary":"","late_after":null})")));
        add("as ensureDay makes it", fresh, true);
        // The break has no end and four keys follow the usual ones. Such known later keys still
        // fit the typed record, in contrast to the rows below with keys that are not known.
        add("running, the break open, keys gained after the usual ones",
            usualDay(parsed(QStringLiteral(R"({"status":"checked_in","check_out":null,
                "breaks":[{"started_at":"2031-01-14T11:00:00+05:30","ended_at":null,"reason":"Tea","source":"employee"}],
                "reviewed":true,"edited_by":1,"edited_at":"2031-01-15T10:00:00+05:30","checkin_source":"admin"})"))),
            true);
        add("an administrator's break without a reason; counts partly, in another order",
            usualDay(parsed(QStringLiteral(R"({"breaks":[{"started_at":"2031-01-14T12:00:00+05:30","ended_at":"2031-01-14T12:30:00+05:30","source":"admin"},
                {"started_at":"2031-01-14T15:00:00+05:30"}],"counts":{"reels":-3,"static_posts":4}})"))),
            true);
        // A UTC moment, one with milliseconds and words that are no moment at all have to come out
        // letter for letter. The record stays typed, so it must hold the text itself where the
        // compact form cannot stand for it.
        add("moments not in the service's form",
            usualDay(parsed(QStringLiteral(R"({"check_in":"2031-01-14T03:35:00Z","check_out":"2031-01-14T18:10:00.250+05:30",
                "breaks":[{"started_at":"yesterday","ended_at":"","reason":"Lunch","source":"employee"}]})"))),
            true);
        add("a moment before the years kept", usualDay(parsed(QStringLiteral(R"({"check_in":"1999-12-31T23:59:59+05:30"})"))), true);
        add("texts beyond ASCII, blank and long",
            usualDay({{"summary", "  \u3000 "}, {"reason", "R\u00e4o \u0935\u093f \"quoted\" \\ "}, {"notes", std::string(300, 'n')}}),
            true);
        add("photos", usualDay(parsed(QStringLiteral(R"({"files":[3,12,40000]})"))), true);
        // 4294967296 is 2 to the power of 32, the first value that 32 bits cannot hold, so the day
        // is kept as its JSON and the id is not cut.
        add("an id past 32 bits", usualDay(parsed(QStringLiteral(R"({"id":4294967296})"))), false);
        add("minutes as a fraction", usualDay(parsed(QStringLiteral(R"({"late_minutes":2.5})"))), false);
        add("a flag as a number", usualDay(parsed(QStringLiteral(R"({"is_late":1})"))), false);
        add("a place as an object", usualDay(parsed(QStringLiteral(R"({"check_in_place":{"lat":12.9,"lng":77.5}})"))), false);
        add("a count not known", usualDay(parsed(QStringLiteral(R"({"counts":{"reels":1,"promo_other":2}})"))), false);
        add("a count as text", usualDay(parsed(QStringLiteral(R"({"counts":{"reels":"1"}})"))), false);
        add("a break with a key not known", usualDay(parsed(QStringLiteral(R"({"breaks":[{"started_at":null,"note":"x"}]})"))), false);
        add("a break's keys in another order",
            usualDay(parsed(QStringLiteral(R"({"breaks":[{"source":"admin","started_at":"2031-01-14T12:00:00+05:30"}]})"))), false);
        add("a photo id as text", usualDay(parsed(QStringLiteral(R"({"files":["3"]})"))), false);
        // user_id is set first, so it stays in front when the loop assigns the usual keys after
        // it. The values are those of the usual day and only the order differs, which a typed
        // record could not give back.
        JsonValue reordered = JsonValue::object();
        reordered["user_id"] = 2;
        const JsonValue usual = usualDay();
        for (const auto &[key, value] : usual.items())
            reordered[key] = value;
        add("the usual keys in another order", reordered, false);
        JsonValue missing = usualDay();
        missing.erase("notes");
        add("a usual key missing", missing, false);
        // A value that is no object has no keys to read. It covers the is_object() guards in
        // roundTrip(): value() would throw on a number.
        add("not an object", JsonValue(5), false);
    }

    // Byte for byte as put in, as text and as MessagePack; the typed reads say what the JSON says.
    void roundTrip()
    {
        QFETCH(QString, day);
        QFETCH(bool, typed);
        const JsonValue in = parsed(day);
        DayStore store;
        store.append(usualDay()); // a neighbour with texts in common
        store.append(in);
        // whole() hands out the JSON kept for a day, and null for a typed record, so this line is
        // what checks the `typed` column.
        QCOMPARE(store.whole(1) == nullptr, typed);
        const JsonValue out = store.json(1);
        QCOMPARE(QString::fromStdString(out.dump()), QString::fromStdString(in.dump()));
        QVERIFY(msgpack(out) == msgpack(in));
        QCOMPARE(store.json(0), usualDay());

        // Each typed read is compared with the same read of the JSON, with the same default of -1,
        // so a key that is absent has to fall back in both.
        QCOMPARE(store.integer(1, "id", -1), sj::integer(in, "id", -1));
        QCOMPARE(store.integer(1, "edited_by", -1), sj::integer(in, "edited_by", -1));
        QCOMPARE(store.flag(1, "is_late"), sj::flag(in, "is_late"));
        QCOMPARE(store.flag(1, "reviewed"), sj::flag(in, "reviewed"));
        QCOMPARE(store.date(1), Ist::parseDate(sj::text(in, "work_date")));
        const std::optional<std::string_view> summary = store.text(1, DayStore::Summary);
        QCOMPARE(summary.has_value(), in.is_object() && in.value("summary", JsonValue()).is_string());
        if (summary)
            QCOMPARE(std::string(*summary), in["summary"].get<std::string>());
        // hasMoment() and seconds() are different questions: "yesterday" is a text that is there,
        // but no moment can be read from it, so the first follows sj::has() and the second gives
        // what isoSeconds() gives.
        for (const auto &[field, key] : {std::pair{DayStore::CheckIn, "check_in"}, std::pair{DayStore::CheckOut, "check_out"}}) {
            QCOMPARE(store.hasMoment(1, field), sj::has(in, key));
            const JsonValue *moment = sj::find(in, key);
            QCOMPARE(store.seconds(1, field),
                     moment && moment->is_string() ? Ist::isoSeconds(moment->get<std::string>()) : std::nullopt);
        }
        std::vector<DayStore::Span> spans;
        store.breaks(1, spans);
        const JsonValue *breaks = sj::find(in, "breaks");
        // The sizes have to match even for breaks whose moments cannot be read; a day without a
        // list of breaks gives no spans.
        QCOMPARE(spans.size(), breaks && breaks->is_array() ? breaks->size() : 0);
        QCOMPARE(store.hasFiles(1), in.is_object() && in.value("files", sj::array()).size() > 0);
    }

    // A copy reads its own texts: the first is gone, and a text both knew is added again.
    void copiesKeepTheirTexts()
    {
        // The first store is on the heap so that it can be destroyed while its copies live. One
        // copy comes from the copy constructor and one from assignment, since each has to carry
        // over the texts and whatever finds them again.
        auto store = std::make_unique<DayStore>();
        store->append(usualDay());
        DayStore copy = *store;
        DayStore assigned;
        assigned = *store;
        store.reset();
        for (DayStore *kept : {&copy, &assigned}) {
            // The added day repeats the summary and the status of the first one. A copy whose
            // lookup still pointed into the destroyed store would read freed memory here.
            kept->append(usualDay(parsed(QStringLiteral(R"({"id":8,"status":"present","summary":"Posts for the launch."})"))));
            QCOMPARE(kept->json(0), usualDay());
            QCOMPARE(std::string(kept->text(1, DayStore::Status).value_or("")), std::string("present"));
            QCOMPARE(kept->json(1)["summary"], JsonValue("Posts for the launch."));
        }
    }

    void dataFileAsTheWholeDocument_data()
    {
        QTest::addColumn<int>("days");
        // The day counts sit on the borders of MessagePack's list headers: up to 15 entries fit
        // the one-byte header, 16 need the 16-bit length and 65536 the 32-bit one. The short
        // document has just format, days and after, three keys.
        QTest::addColumn<bool>("fewKeys"); // a document of under 16 keys: MessagePack's short map
        QTest::newRow("none") << 0 << false;
        QTest::newRow("one, a short document") << 1 << true;
        QTest::newRow("15: a short list") << 15 << false;
        QTest::newRow("16: a list with a 16-bit length") << 16 << false;
        QTest::newRow("65536: a list with a 32-bit length") << 65536 << true;
    }

    // The days written one at a time give the bytes of the document that holds them, and read
    // back into a store they leave an empty list in the document.
    void dataFileAsTheWholeDocument()
    {
        QFETCH(int, days);
        QFETCH(bool, fewKeys);
        JsonValue doc = fewKeys ? JsonValue::object() : StandinState::emptyDocument();
        doc["format"] = 1;
        doc["days"] = sj::array();
        doc["after"] = {{"id", 1}};
        std::vector<JsonValue> list;
        // Every thousandth day is a full one and the others hold an id only, so both kinds of
        // record are in the list while 65536 of them stay quick to make: 66 full days, at 0, 1000
        // and so on up to 65000.
        for (int i = 0; i < days; ++i)
            list.push_back(i % 1000 == 0 ? usualDay(parsed(QStringLiteral(R"({"id":%1})").arg(i + 1))) : JsonValue({{"id", i + 1}}));
        JsonValue whole = doc;
        for (const JsonValue &d : list)
            whole["days"].push_back(d);

        std::ostringstream expected, written;
        DataFile::write(whole, expected);
        // `apart` gives the writer the number of days and a function that fetches one by its
        // place. The writer needs the count first, because the list's header stands before its
        // entries.
        const DataFile::Days apart{list.size(), [&list](size_t at) { return list[at]; }};
        DataFile::write(doc, written, &apart);
        QVERIFY(written.str() == expected.str());

        DayStore store;
        const std::string bytes = written.str();
        const JsonValue back = DataFile::parse(bytes.data(), bytes.data() + bytes.size(), nullptr, &store);
        // With a store given, the days go there and the returned document keeps an empty "days"
        // list, so it equals `doc` and not `whole`.
        QCOMPARE(back, doc);
        QCOMPARE(store.size(), qsizetype(days));
        // About eight days are compared over the whole list: with 65536 days the step is 9362.
        // std::max keeps the step at 1 or more for short lists, where days / 7 is 0 and the loop
        // would not move on.
        for (int i = 0; i < days; i += std::max(1, days / 7))
            QCOMPARE(store.json(i), list[size_t(i)]);
    }

    void figuresOfBothKinds_data()
    {
        QTest::addColumn<QString>("changes"); // over the usual day of Tuesday 14 January 2031
        QTest::newRow("closed, with a break") << "{}";
        QTest::newRow("running, on a break since noon")
            << R"({"status":"checked_in","check_out":null,"work_date":"2031-01-15","check_in":"2031-01-15T09:00:00+05:30",
                  "breaks":[{"started_at":"2031-01-15T12:00:00+05:30","ended_at":null,"reason":"Tea","source":"employee"}]})";
        QTest::newRow("typed promotions past the total, a negative count")
            << R"({"counts":{"promotions":1,"promo_reels":3,"promo_static_posts":2,"reels":-4,"case_studies":2}})";
        // The two blank rows differ in kind: tab and line break here, the wide and the no-break
        // blank in the next. The typed read looks at the stored bytes and has to find the same
        // blanks as the JSON read.
        QTest::newRow("a blank report") << R"({"summary":" \t\n"})";
        QTest::newRow("a report of wide blanks only") << R"({"summary":"\u3000\u00a0"})";
        QTest::newRow("a photo still there") << R"({"summary":"","files":[501]})";
        QTest::newRow("a photo gone") << R"({"summary":"","files":[999]})";
        QTest::newRow("closed by the service, not looked at") << R"({"checkout_source":"auto"})";
        QTest::newRow("closed by the service, looked at") << R"({"checkout_source":"auto","reviewed":true})";
        QTest::newRow("late, excused") << R"({"is_late":true,"late_minutes":25,"late_excused":true})";
        QTest::newRow("late") << R"({"is_late":true,"late_minutes":25})";
        QTest::newRow("on a day off") << R"({"work_date":"2031-01-12","status":"off_day","check_in":"2031-01-12T10:00:00+05:30",
                                            "check_out":"2031-01-12T13:00:00+05:30","breaks":[]})";
        QTest::newRow("moments in another form")
            << R"({"check_in":"2031-01-14T03:30:00Z","breaks":[{"started_at":"2031-01-14T13:00:00.500+05:30","ended_at":null}]})";
        QTest::newRow("no check-in") << R"({"status":"absent","check_in":null,"check_out":null,"breaks":[]})";
        QTest::newRow("a status not known") << R"({"status":"on_site"})";
    }

    // A typed record's figures are read in place; a day handed out to change (or kept as JSON)
    // is read as JSON. Both give the same.
    void figuresOfBothKinds()
    {
        QFETCH(QString, changes);
        const JsonValue day = usualDay(parsed(changes));
        JsonValue doc = StandinState::emptyDocument();
        doc["company"] = {{"standard_minutes", 480}, {"full_day_minutes", 480}, {"half_day_minutes", 240},
                          {"weekly_off", JsonValue::array({7})}};
        // The one stored photo has the id 501. A day that lists 501 therefore still has its photo,
        // while one that lists 999 names a photo that is gone.
        doc["files"].push_back({{"id", 501}, {"user_id", 2}, {"stored", "501.png"}});
        doc["days"].push_back(day);
        const StandinState typed(doc);
        StandinState handed(doc);
        const QDate date = Ist::parseDate(sj::text(day, "work_date"));
        QVERIFY(typed.days().whole(0) == nullptr);
        // Calling day() on the state that is not const hands the record out, which moves its
        // reading to JSON. `typed` is const, so its record stays as the store keeps it.
        QVERIFY(handed.day(2, date)); // handed out to change, unchanged
        const QDateTime now = ist("2031-01-15T14:30:00+05:30");
        const DayFigures a = DayRules::figuresOn({typed, now, QStringLiteral("http://x/")}, 2, date);
        const DayFigures b = DayRules::figuresOn({handed, now, QStringLiteral("http://x/")}, 2, date);
        QVERIFY(a.hasDay && b.hasDay);
        QCOMPARE(a.status, b.status);
        QCOMPARE(a.attended, b.attended);
        QCOMPARE(a.late, b.late);
        QCOMPARE(a.lateUnexcused, b.lateUnexcused);
        QCOMPARE(a.needsReview, b.needsReview);
        QCOMPARE(a.reported, b.reported);
        QCOMPARE(a.worked, b.worked);
        QCOMPARE(a.overtime, b.overtime);
        QCOMPARE(a.content, b.content);
        QVERIFY(a.counts == b.counts);
    }

    // What is handed out to change is read as it is before the store takes it back, and the
    // store then holds it; the kept figures of a day handed out outside a write are dropped,
    // those of the other days stay.
    void handedOutIsReadAsItIs()
    {
        JsonValue doc = StandinState::emptyDocument();
        doc["company"] = {{"standard_minutes", 480}, {"full_day_minutes", 480}, {"half_day_minutes", 240}};
        doc["users"].push_back({{"id", 2}, {"work_mode", "content"}});
        for (const JsonValue &d : {usualDay(), usualDay(parsed(QStringLiteral(R"({"id":8,"work_date":"2031-01-13"})"))),
                                   usualDay(parsed(QStringLiteral(R"({"id":9,"work_date":"2031-01-15","status":"checked_in","check_out":null})")))})
            doc["days"].push_back(d);
        StandinState state(doc);
        const DayRules::View view{state, ist("2031-01-16T10:00:00+05:30"), QStringLiteral("http://x/")};
        const QDate tuesday(2031, 1, 14), monday(2031, 1, 13);
        // 09:05 to 18:10 is 545 minutes, less the 40 minutes of lunch: 505.
        QCOMPARE(DayRules::figuresOn(view, 2, tuesday).worked, 505);
        DayRules::figuresOn(view, 2, monday);
        // figuresOn() leaves its result with the state, so both days have kept figures now. The
        // next step needs both: one has to be dropped and the other has to stay.
        QVERIFY(state.keptFigures(2, tuesday) && state.keptFigures(2, monday));

        JsonValue &changed = state.dayToChange(state.dayAt(2, tuesday));
        QVERIFY(!state.keptFigures(2, tuesday));
        QVERIFY(state.keptFigures(2, monday));
        changed["check_out"] = "2031-01-14T17:05:00+05:30";
        // Read through a const state, so that this look does not itself hand the day out; the new
        // check-out is seen although the store has not taken the day back.
        QCOMPARE(std::as_const(state).day(2, tuesday).value()["check_out"], JsonValue("2031-01-14T17:05:00+05:30"));
        // 09:05 to 17:05 is 480 minutes, less the 40 of lunch: 440. The old 505 here would mean
        // that the figures were answered from what had been kept.
        QCOMPARE(DayRules::figuresOn(view, 2, tuesday).worked, 440);

        JsonValue &made = state.ensureDay(2, QDate(2031, 1, 16));
        made["status"] = "checked_in";
        QCOMPARE(state.openDays().size(), 2); // the running day of the 15th and the one just made
        QCOMPARE(state.dayCount(), 4);
        // settleDays() takes the handed-out days back into the store. After it the references
        // `changed` and `made` are not used again, and the changed day is a typed record once
        // more.
        state.settleDays();
        QVERIFY(state.handedOut(state.dayAt(2, tuesday)) == nullptr);
        QVERIFY(state.days().whole(state.dayAt(2, tuesday)) == nullptr);
        QCOMPARE(state.days().seconds(state.dayAt(2, tuesday), DayStore::CheckOut), Ist::isoSeconds("2031-01-14T17:05:00+05:30"));
        QCOMPARE(state.document()["days"][3]["status"], JsonValue("checked_in"));
        QCOMPARE(state.document()["days"][3]["id"], JsonValue(1)); // next_id had none
    }
};

QTEST_GUILESS_MAIN(DayStoreTest)
#include "test_day_store.moc"
