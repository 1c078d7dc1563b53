/*
 * Compares the text, tone, icon and width limit that pills get for given keys and records with
 * tables of expected values, then draws one real pill and reads its pixels. Each test with a
 * matching _data method runs once per row of that table. Records are written as JSON text in the
 * rows and parsed in the test body, so a row can also hold a null, a bare string or a field of the
 * wrong type. The table tests need no window; the drawing test at the end does, and it is also the
 * one that switches the theme and puts the light one back.
 */
#include <QtTest>

#include "widgets/icons.h"
#include "widgets/theme.h"
#include "widgets/pills.h"

#include <QHBoxLayout>

namespace {

// The third argument turns exceptions off: malformed text comes back as a discarded value instead
// of throwing out of the test.
JsonValue json(const char *text) { return JsonValue::parse(text, nullptr, false); }

using Spec = std::optional<PillSpec>;

} // namespace

class PillsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyTheme(Brightness::light); }

    void statusTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Tone>("tone");
        // Icons are char32_t code points but travel through the table as uint; statusTable casts
        // them back before it compares.
        QTest::addColumn<uint>("icon");
        // The key doubles as the name of the row, so a failure shows the key at once. Keys and
        // labels go through fromLatin1, so text outside Latin-1 needs another conversion.
        const auto row = [](const char *key, const char *label, Tone tone, char32_t icon) {
            QTest::newRow(key) << QString::fromLatin1(key) << QString::fromLatin1(label) << tone << uint(icon);
        };
        row("checked_in", "Working", Tone::info, Icons::working);
        // Two keys may share one look: this row expects the same label, tone and icon as
        // "checked_in".
        row("working", "Working", Tone::info, Icons::working);
        row("on_break", "On break", Tone::warn, Icons::onBreak);
        row("done", "Checked out", Tone::good, Icons::checkCircle);
        row("not_in", "Not in yet", Tone::mute, Icons::notIn);
        row("present", "Present", Tone::good, Icons::checkCircle);
        row("half_day", "Half day", Tone::warn, Icons::halfDay);
        row("short_day", "Short day", Tone::warn, Icons::warning);
        row("off_day", "Day off worked", Tone::info, Icons::extraTime);
        row("late", "Late", Tone::warn, Icons::late);
        row("extra", "Extra time", Tone::info, Icons::extraTime);
        row("scheduled", "Scheduled", Tone::info, Icons::scheduled);
        row("sent", "Sent", Tone::good, Icons::send);
        row("absent", "Absent", Tone::bad, Icons::absent);
        row("leave", "On leave", Tone::mute, Icons::leave);
        row("wfh", "Work from home", Tone::info, Icons::home);
        row("approved", "Approved", Tone::good, Icons::checkCircle);
        row("rejected", "Rejected", Tone::bad, Icons::absent);
        row("pending", "Pending", Tone::warn, Icons::pending);
        row("cancelled", "Cancelled", Tone::mute, Icons::cancelled);
        // Exact keys only: anything else shows itself, neutral.
        row("Done", "Done", Tone::mute, Icons::neutral);
        // A lower-case key can be unknown too. Its label is the key exactly as written, with no
        // capital added.
        row("holiday", "holiday", Tone::mute, Icons::neutral);
        // Written out by hand because the row helper would use the empty key as the row's name as
        // well.
        QTest::newRow("empty key") << QString() << QString() << Tone::mute << uint(Icons::neutral);
    }

    void statusTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(Tone, tone);
        QFETCH(uint, icon);
        // Without a second argument the label comes from the key; the 150 in the expected value is
        // the width limit, the same for known and unknown keys.
        const PillSpec plain = Pill::status(key);
        QCOMPARE(plain, (PillSpec{label, tone, char32_t(icon), 150}));
        // A given label replaces the default for every key, the unknown ones included; the
        // look stays the key's.
        QCOMPARE(Pill::status(key, QStringLiteral("Given")),
                 (PillSpec{QStringLiteral("Given"), tone, char32_t(icon), 150}));
        // An empty label still counts as given: "late" with an empty label yields an empty text,
        // not "Late".
        QCOMPARE(Pill::status(key, QString()).label, QString());
    }

    void toneColours()
    {
        // The palette is passed in explicitly, so both are checked whatever theme is applied at
        // the moment.
        for (const AppColors *c : {&AppColors::light(), &AppColors::dark()}) {
            const QList<std::tuple<Tone, QColor, QColor>> rows = {
                {Tone::good, c->good, c->goodBg}, {Tone::warn, c->warn, c->warnBg},
                {Tone::bad, c->bad, c->badBg},    {Tone::info, c->info, c->infoBg},
                {Tone::mute, c->mute, c->muteBg},
            };
            for (const auto &[tone, fg, bg] : rows) {
                QCOMPARE(toneColors(tone, *c).foreground, fg);
                QCOMPARE(toneColors(tone, *c).background, bg);
            }
        }
    }

    void placeTextTable_data()
    {
        QTest::addColumn<QString>("place"); // JSON; "null" for none
        QTest::addColumn<QVariant>("where"); // invalid for none
        QTest::addColumn<QVariant>("text");  // invalid for none
        // The two expectations are variants because an invalid one can stand for "none", which has
        // to stay distinct from an empty text.
        const auto row = [](const char *name, const char *place, QVariant where, QVariant text) {
            QTest::newRow(name) << QString::fromLatin1(place) << where << text;
        };
        const QString away = QStringLiteral("Away from the office · ");
        // Without a where there is no text at all, even though a distance is known.
        row("no where", R"({"distance": 10})", QVariant(), QVariant());
        // For the office the distance is ignored: 1234 does not appear in the text.
        row("office with a distance", R"({"distance": 1234})", "office", "At the office");
        row("office without place", "null", "office", "At the office");
        row("home 1234 m", R"({"distance": 1234})", "home", away + "1.2 km away");
        // The unit is chosen from the unrounded distance. 999.6 is below 1000, so it stays in
        // metres and only then rounds to 1000; choosing after rounding would give "1.0 km".
        row("999.6 m rounds to 1000 m", R"({"distance": 999.6})", "home", away + "1000 m away");
        row("exactly 1000 m", R"({"distance": 1000})", "home", away + "1.0 km away");
        // 1250 m is 1.25 km, a tie at one decimal. It goes up to 1.3, where rounding ties to even
        // would give 1.2.
        row("half a hundred rounds up", R"({"distance": 1250})", "home", away + "1.3 km away");
        // The same tie rule for whole metres: 12.5 becomes 13, not the even 12.
        row("half a metre rounds up", R"({"distance": 12.5})", "home", away + "13 m away");
        row("integer metres", R"({"distance": 250})", "home", away + "250 m away");
        row("zero", R"({"distance": 0})", "home", away + "0 m away");
        row("no place", "null", "home", away + "location not shared");
        row("no distance", R"({"lat": 1})", "home", away + "location not shared");
        // Only a JSON number counts as a distance. The quoted "250" is treated like a missing one,
        // not converted.
        row("distance as text", R"({"distance": "250"})", "home", away + "location not shared");
        row("distance null", R"({"distance": null})", "home", away + "location not shared");
        row("office in capitals is away", R"({"distance": 50})", "Office", away + "50 m away");
        // An empty where is still a where, so it reads as away; compare the "no where" row, which
        // yields nothing.
        row("empty where", "null", "", away + "location not shared");
    }

    void placeTextTable()
    {
        QFETCH(QString, place);
        QFETCH(QVariant, where);
        QFETCH(QVariant, text);
        // Tests validity, not emptiness: the "empty where" row must reach placeText as an empty
        // string and not as nullopt.
        const std::optional<QString> w = where.isValid() ? std::optional(where.toString()) : std::nullopt;
        const std::optional<QString> expected = text.isValid() ? std::optional(text.toString()) : std::nullopt;
        QCOMPARE(placeText(json(place.toUtf8()), w), expected);
    }

    void placePillTable_data()
    {
        QTest::addColumn<QString>("day");
        // The column holds an optional, so a row with Spec() expects no pill at all, which differs
        // from a pill with an empty label.
        QTest::addColumn<Spec>("pill");
        QTest::newRow("office") << R"({"work_location": "office"})"
                                << Spec(PillSpec{"Office", Tone::good, Icons::office, 150});
        QTest::newRow("home") << R"({"work_location": "home"})"
                              << Spec(PillSpec{"Home", Tone::warn, Icons::home, 150});
        QTest::newRow("missing") << R"({"status": "present"})" << Spec();
        QTest::newRow("null") << R"({"work_location": null})" << Spec();
        QTest::newRow("capital letter") << R"({"work_location": "Office"})" << Spec();
        QTest::newRow("capitals") << R"({"work_location": "HOME"})" << Spec();
        QTest::newRow("other") << R"({"work_location": "field"})" << Spec();
        QTest::newRow("not a text") << R"({"work_location": 1})" << Spec();
        // The whole day is JSON null here, not an object without the field, so the lookup has to
        // cope with a value that has no members.
        QTest::newRow("no day") << "null" << Spec();
    }

    void placePillTable()
    {
        QFETCH(QString, day);
        QFETCH(Spec, pill);
        QCOMPARE(placePill(json(day.toUtf8())), pill);
    }

    void presencePillTable_data()
    {
        QTest::addColumn<QString>("presence");
        QTest::addColumn<Spec>("pill");
        // The width limit is part of the compared spec: 260 for the office, 240 for the away and
        // unknown pills built by the next two helpers.
        const auto office = [](const char *label) { return Spec(PillSpec{label, Tone::good, Icons::office, 260}); };
        const auto away = [](const QString &label) { return Spec(PillSpec{label, Tone::warn, Icons::position, 240}); };
        const auto unknown = [](const char *label, Tone tone) {
            return Spec(PillSpec{QString::fromUtf8(label), tone, Icons::position, 240});
        };
        // 04:00 UTC is 9:30 in India.
        QTest::newRow("none") << "null" << Spec();
        // Valid JSON, but a bare string and not an object: no pill, the same as for null.
        QTest::newRow("not a record") << R"("office")" << Spec();
        // Two optional parts join the text here: "since" adds the time and "via" with the value
        // "network" adds the bracket at the end.
        QTest::newRow("office since, computer")
            << R"({"state": "office", "since": "2024-05-01T04:00:00Z", "via": "network"})"
            << office("At office since 9:30 AM (computer)");
        QTest::newRow("office since, phone, distance never shown")
            << R"({"state": "office", "since": "2024-05-01T04:00:00Z", "distance": 40})"
            << office("At office since 9:30 AM");
        QTest::newRow("office without since") << R"({"state": "office", "via": "network"})"
                                              << office("At office (computer)");
        // A "since" of the wrong type is left out of the text; the pill itself still appears.
        QTest::newRow("office, since not a text") << R"({"state": "office", "since": 12})" << office("At office");
        // The 250 metres are dropped once "via" is "network"; the next row has the same distance
        // without it and shows it.
        QTest::newRow("away via network hides distance")
            << R"({"state": "away", "via": "network", "distance": 250})" << away("Out of office (computer)");
        QTest::newRow("away 250 m") << R"({"state": "away", "distance": 250})" << away("Out of office · 250 m");
        QTest::newRow("away 2500 m") << R"({"state": "away", "distance": 2500})" << away("Out of office · 2.5 km");
        // Follows the same rule as placeText: metres are chosen from the unrounded 999.6, then
        // rounded.
        QTest::newRow("away 999.6 m") << R"({"state": "away", "distance": 999.6})" << away("Out of office · 1000 m");
        QTest::newRow("away, distance as text") << R"({"state": "away", "distance": "250"})" << away("Out of office");
        QTest::newRow("away, via in capitals")
            << R"({"state": "away", "via": "Network", "distance": 20})" << away("Out of office · 20 m");
        QTest::newRow("permission, no label") << R"({"reason": "permission"})" << unknown("Location off", Tone::warn);
        // These four reasons share the warning tone with "permission"; a reason outside the list,
        // such as "stale" below, gets the muted one.
        for (const char *reason : {"blocked", "off", "old_app", "error"})
            QTest::newRow(reason) << QStringLiteral(R"({"reason": "%1"})").arg(QLatin1String(reason))
                                  << unknown("Location off", Tone::warn);
        QTest::newRow("other reason") << R"({"reason": "stale"})" << unknown("Location off", Tone::mute);
        QTest::newRow("reason in capitals") << R"({"reason": "Blocked"})" << unknown("Location off", Tone::mute);
        // An empty reason_label is a text and so is used as it stands, while the tone still comes
        // from the reason.
        QTest::newRow("empty label") << R"({"reason": "off", "reason_label": ""})" << unknown("", Tone::warn);
        QTest::newRow("given label") << R"({"state": "unknown", "reason_label": "Phone switched off"})"
                                     << unknown("Phone switched off", Tone::mute);
        QTest::newRow("label not a text") << R"({"reason_label": 5})" << unknown("Location off", Tone::mute);
        // States match by exact case, so "Office" falls through to the unknown pill and its valid
        // "since" goes unused.
        QTest::newRow("state in capitals") << R"({"state": "Office", "since": "2024-05-01T04:00:00Z"})"
                                           << unknown("Location off", Tone::mute);
        // An object without fields is still a record and gets the unknown pill, whereas null gets
        // none.
        QTest::newRow("empty record") << "{}" << unknown("Location off", Tone::mute);
    }

    void presencePillTable()
    {
        QFETCH(QString, presence);
        QFETCH(Spec, pill);
        const JsonValue value = json(presence.toUtf8());
        // Catches a mistyped row here; otherwise a discarded value would reach presencePill and
        // fail in a less obvious way.
        QVERIFY(!value.is_discarded());
        QCOMPARE(presencePill(value), pill);
    }

    void pillLook_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "Late" << 150 << false;
        QTest::newRow("long at 150") << "Away from the office for quite a long while today" << 150 << true;
        QTest::newRow("long at 260") << "At office since 10:45 AM (computer) and a bit more" << 260 << true;
    }

    void pillLook()
    {
        QFETCH(QString, label);
        QFETCH(int, maxWidth);
        QFETCH(bool, cut);
        // Set again for each row because the body ends in the dark theme, and a check that fails
        // midway returns before the last line restores the light one.
        applyTheme(Brightness::light);
        QWidget host;
        auto *layout = new QHBoxLayout(&host);
        auto *pill = new Pill(PillSpec{label, Tone::good, Icons::checkCircle, maxWidth});
        layout->addWidget(pill);
        // Takes up the spare width of the 600 pixel host, so the pill is not asked to fill the
        // row.
        layout->addStretch();
        host.resize(600, 60);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QVERIFY(pill->width() <= maxWidth);
        // Ties the limit to the cut in both directions: a cut label fills the width exactly, a
        // short one stays below it.
        QCOMPARE(pill->width() == maxWidth, cut);
        QCOMPARE(pill->shownText() == label, !cut);
        if (cut)
            QVERIFY(pill->shownText().endsWith(QChar(0x2026)));
        QVERIFY(pill->height() >= 16 + 6);

        // Tone background inside the capsule, tone foreground in the icon and text; the
        // corners stay outside the capsule.
        const QImage image = pill->grab().toImage();
        // Four pixels in from the right edge at half height lies inside the capsule but past the
        // text, so plain background is expected there.
        QCOMPARE(image.pixel(pill->width() - 4, pill->height() / 2), AppColors::light().goodBg.rgba());
        QVERIFY(image.pixel(0, 0) != AppColors::light().goodBg.rgba());
        // Looks for an exact match. Antialiased edges are blends of two colours, so one fully
        // covered pixel of icon or text is enough.
        const auto hasForeground = [](const QImage &img, const QColor &fg) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixel(x, y) == fg.rgba())
                        return true;
            return false;
        };
        QVERIFY(hasForeground(image, AppColors::light().good));

        // A theme switch repaints with the dark pair; a new spec updates in place.
        applyTheme(Brightness::dark);
        // grab() renders the widget on the spot, so no event loop has to run between the theme
        // switch and this check.
        QCOMPARE(pill->grab().toImage().pixel(pill->width() - 4, pill->height() / 2), AppColors::dark().goodBg.rgba());
        // Changes tone and label together: the background goes from good to bad in the dark
        // palette, and the accessible name follows the label.
        pill->setSpec(Pill::status(QStringLiteral("absent")));
        QCOMPARE(pill->grab().toImage().pixel(pill->width() - 4, pill->height() / 2), AppColors::dark().badBg.rgba());
        QCOMPARE(pill->accessibleName(), QStringLiteral("Absent"));
        applyTheme(Brightness::light);
    }
};

// Supplies main() with an application object. The moc file included next is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(PillsTest)
#include "test_pills.moc"
