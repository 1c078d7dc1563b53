/*
 * Exercises the text widgets with real fonts: labels and clocks are built from a Text::Look, sized
 * by hand or by a layout, and then asked for their shown text, their size hints or a grabbed
 * picture. Table-driven tests come in pairs, a slot ending in _data filling the rows that QFETCH
 * reads in the slot of the same name. The theme is state shared by the whole program, so it is set
 * to light before the first test and again after each one. Tests that depend on a shown window
 * wait until it is exposed before they measure or compare.
 */
#include <QtTest>

#include "widgets/clock_text.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QVBoxLayout>

namespace {

// Must stay wider than 120 pixels on one line and longer than two lines of 180 pixels in the body
// style, or the cuts expected below would not happen.
const QString kLong = QStringLiteral("Quarterly attendance review for the north wing offices and the warehouse");
const QChar kEllipsis(0x2026);

// How many pixels of `widget`'s picture are exactly `color`: the inside of large glyphs is.
int pixelsOf(QWidget &widget, QColor color)
{
    // grab() renders a widget even if it was never shown, which the inked label in the last test
    // relies on.
    const QImage picture = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixelColor(x, y).rgb() == color.rgb();
    return count;
}

// What a screen reader reads out for `widget`.
QString readOut(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    // The placeholder turns a widget without an accessible interface into a readable mismatch
    // instead of a null dereference.
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

// How often `watched` asks its layout again.
class LayoutRequests : public QObject {
public:
    // Must be created after the events that should not count, since it sees whatever reaches
    // `watched` from here on.
    explicit LayoutRequests(QObject *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a layout request and 0 for other events.
        count += event->type() == QEvent::LayoutRequest;
        // Returning false passes the event on, so the layout still does its work while being
        // counted; true would swallow it.
        return false;
    }
};

} // namespace

// addColumn and QFETCH store their values by meta type, so these declarations have to come before
// the tests that use the types as columns.
Q_DECLARE_METATYPE(Text::Fit)
Q_DECLARE_METATYPE(Text::Look)

class TextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyTheme(Brightness::light); }
    // Runs after each test function and data row, failed ones too, so the dark theme set in the
    // last test cannot leak into another.
    void cleanup() { applyTheme(Brightness::light); }

    void elideCutsTheLineAtItsWidth()
    {
        const Text::Look look = Text::style(ThemeX::t().bodyMedium).secondary().elide();
        TextLabel label(kLong, look);
        // Expected sizes are measured with the look's own font, so they hold whatever font the
        // machine supplies.
        const QFontMetrics fm(look.font);
        // As wide as the whole text, one line high; it may be squeezed to nothing.
        QCOMPARE(label.sizeHint(), QSize(fm.horizontalAdvance(kLong) + 1, fm.height()));
        // Zero width lets a layout squeeze the label, while the height of one line is kept.
        QCOMPARE(label.minimumSizeHint(), QSize(0, fm.height()));
        QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(!label.hasHeightForWidth());

        // At exactly the hinted width nothing may be cut; this is the upper edge of the elide
        // rule.
        label.resize(label.sizeHint());
        QCOMPARE(label.shownText(), kLong);
        label.resize(120, fm.height());
        QVERIFY(label.shownText().endsWith(kEllipsis));
        // The ellipsis counts towards the width, so the cut text including it has to fit in 120
        // pixels.
        QVERIFY(fm.horizontalAdvance(label.shownText()) <= 120);
        // What is read out and what the program reads stay whole.
        QCOMPARE(label.text(), kLong);
        QCOMPARE(readOut(&label), kLong);

        // The label is still 120 pixels wide here: the new text fits, so the ellipsis must go
        // without another resize.
        label.setText(QStringLiteral("Short"));
        QCOMPARE(label.shownText(), QStringLiteral("Short"));
        QCOMPARE(label.sizeHint().width(), fm.horizontalAdvance(QStringLiteral("Short")) + 1);
    }

    void shrinkDrawsSmallerDownToAFloor_data()
    {
        QTest::addColumn<qreal>("share"); // of the whole text's width
        QTest::addColumn<qreal>("floor");
        // The bounds are shares of the style's pixel size. They form a range because glyph widths
        // do not scale exactly with the font size.
        QTest::addColumn<qreal>("least"); // of the style's size
        QTest::addColumn<qreal>("most");
        QTest::newRow("room to spare") << 2.0 << 0.3 << 1.0 << 1.0;
        QTest::newRow("exactly") << 1.0 << 0.3 << 1.0 << 1.0;
        // Half the width needs about half the size, which is above the floor of 0.3, so the floor
        // plays no part.
        QTest::newRow("half") << 0.5 << 0.3 << 0.45 << 0.52;
        // A tenth of the width would need about a tenth of the size; the floor stops it at 0.3.
        QTest::newRow("below the floor") << 0.1 << 0.3 << 0.29 << 0.31;
        QTest::newRow("a floor of its own") << 0.1 << 0.6 << 0.59 << 0.61;
    }

    void shrinkDrawsSmallerDownToAFloor()
    {
        QFETCH(qreal, share);
        QFETCH(qreal, floor);
        QFETCH(qreal, least);
        QFETCH(qreal, most);
        const TextStyle &style = ThemeX::t().headlineSmall;
        TextLabel label(QStringLiteral("1,23,45,678"), Text::style(style).shrink(floor));
        const QSize whole = label.sizeHint();
        QCOMPARE(label.minimumSizeHint(), QSize(0, whole.height()));
        // Ignored lets a layout give the label any width, whatever its hint says; the drawing then
        // adapts.
        QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        // The height stays that of the full-size text, so the width alone drives the shrinking.
        label.resize(int(whole.width() * share), whole.height());
        const qreal shown = label.shownPixelSize() / style.pixelSize;
        // On failure the measured share is printed, as the bare condition would not show how far
        // off it was.
        QVERIFY2(shown >= least && shown <= most, qPrintable(QString::number(shown)));
        QCOMPARE(readOut(&label), label.text());
    }

    void clampWrapsOverAtMostItsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut"); // the last line ends with the ellipsis
        QTest::newRow("one short line") << QStringLiteral("Fever") << 300 << 1 << false;
        // The text needs more than the two lines that clamp(2) allows, so the second one ends with
        // the ellipsis.
        QTest::newRow("cut on the last line") << kLong << 180 << 2 << true;
        QTest::newRow("line breaks kept") << QStringLiteral("Left early\nBack tomorrow") << 300 << 2 << false;
        // Three one-letter lines against a limit of two: the width is ample, yet the second line
        // must show that something was dropped.
        QTest::newRow("more breaks than lines") << QStringLiteral("a\nb\nc") << 300 << 2 << true;
        // Without any width there is no line to fill, and the height expected below is 0 as well.
        QTest::newRow("no width") << kLong << 0 << 0 << false;
        QTest::newRow("no text") << QString() << 300 << 0 << false;
    }

    void clampWrapsOverAtMostItsLines()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        const Text::Look look = Text::style(ThemeX::t().bodyMedium).clamp(2);
        const QFontMetrics fm(look.font);
        TextLabel label(text, look);
        // The width is passed in and the label is never resized, so wrapping is checked apart from
        // any layout.
        const QStringList shown = label.linesFor(width);
        QCOMPARE(shown.size(), lines);
        // An empty list has no last line; testing for it first keeps last() from being called on
        // it.
        QCOMPARE(!shown.isEmpty() && shown.last().endsWith(kEllipsis), cut);
        // Whole lines are the text's own words, in order; every line fits.
        QString whole = text;
        // A line break counts as a blank here: "Left early\nBack tomorrow" becomes "Left early
        // Back tomorrow", which is what joining the two shown lines with a blank gives.
        whole.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QStringList kept = shown;
        // The cut line ends in an ellipsis the text does not have, so it cannot be part of the
        // prefix. For "a\nb\nc" just "a" is left to compare.
        if (cut)
            kept.removeLast();
        QVERIFY(whole.startsWith(kept.join(QLatin1Char(' '))));
        for (const QString &line : shown)
            QVERIFY(fm.horizontalAdvance(line) <= width);
        // Line spacing counts between lines and the last line adds its bare height: two lines take
        // one spacing plus one height.
        QCOMPARE(label.heightForWidth(width), lines == 0 ? 0 : (lines - 1) * fm.lineSpacing() + fm.height());
    }

    void clampHeightFollowsTheWidthInALayout()
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        // Without margins the label gets the full 160 pixels of the host.
        column->setContentsMargins(0, 0, 0, 0);
        auto *label = new TextLabel(QStringLiteral("Fever"), Text::style(ThemeX::t().bodyMedium).clamp(3), &host);
        column->addWidget(label);
        // The stretch takes the spare height, so the label's height is its own and not the 400
        // pixels of the window.
        column->addStretch(1);
        host.resize(160, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QFontMetrics fm(ThemeX::t().bodyMedium.font);
        // The layout settles through posted events, so the height is polled rather than read once.
        QTRY_COMPARE(label->height(), fm.height());
        // A new text keeps the height following the width (a label that stops wrapping drops it).
        label->setText(kLong + QLatin1Char(' ') + kLong);
        QVERIFY(label->hasHeightForWidth());
        // The doubled text needs more than three lines at this width, so clamp(3) gives two
        // spacings plus one height.
        QTRY_COMPARE(label->height(), 2 * fm.lineSpacing() + fm.height());
        QVERIFY(label->shownText().endsWith(kEllipsis));
    }

    // The clock stands in for a label of the same look (no wrapping, its alignment set on the
    // label): the same picture at the label's size, the same height, and it is read out.
    void clockDrawsAsTheLabelDid_data()
    {
        QTest::addColumn<Text::Look>("look");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::Alignment>("align");
        QTest::newRow("ink, centred") << Text::px(34, 500).ink(QColor(0xF5, 0xF3, 0xEF)) << "04:00:59"
                                      << Qt::Alignment(Qt::AlignHCenter);
        QTest::newRow("role, centred") << Text::style(ThemeX::t().displaySmall) << "10:00:00"
                                       << Qt::Alignment(Qt::AlignHCenter);
        QTest::newRow("secondary, left") << Text::style(ThemeX::t().bodyMedium).secondary() << "0:07"
                                         << Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    void clockDrawsAsTheLabelDid()
    {
        QFETCH(Text::Look, look);
        QFETCH(QString, text);
        QFETCH(Qt::Alignment, align);
        QWidget host;
        auto *label = new TextLabel(text, look, &host);
        // Set on the label after construction, because the clock has to match a label configured
        // this way.
        label->setWordWrap(false);
        label->setAlignment(align);
        // The alignment goes on a copy, so `look` is still as fetched when the blank clock is made
        // from it below.
        auto *clock = new ClockText(Text::Look(look).aligned(align), &host);
        clock->setText(text);
        QCOMPARE(clock->sizeHint().height(), label->sizeHint().height());
        // The 40 spare pixels make alignment visible: at the exact text width, left and centred
        // text would look alike.
        const QSize size(label->sizeHint().width() + 40, label->sizeHint().height());
        label->setGeometry(QRect(QPoint(0, 0), size));
        clock->setGeometry(QRect(QPoint(0, size.height()), size));
        host.resize(size.width(), 2 * size.height());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Over the same dark ground, as a card below would show through.
        const auto picture = [&](QWidget *widget) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x2A, 0x3B, 0x4C));
            // Leaving out DrawWindowBackground keeps the dark fill, so differences in how glyphs
            // blend with the ground show up too.
            widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        QCOMPARE(picture(clock), picture(label));
        // Guards the comparison above against passing on two empty pictures: a clock without text
        // must look different.
        QVERIFY(picture(clock) != picture(new ClockText(look, &host)));
        QCOMPARE(readOut(clock), text);
    }

    // A new text of the same form (digits for digits) repaints the clock and asks nothing of the
    // layout; one that needs other room does.
    void clockAsksTheLayoutOnlyForANewForm_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("asks");
        QTest::newRow("a second") << "04:00:59" << "04:01:00" << false;
        // In many fonts a 1 is narrower than an 8, so the room must not depend on which digits are
        // shown.
        QTest::newRow("narrow digits to wide") << "11:11:11" << "08:08:08" << false;
        QTest::newRow("the same") << "04:00:59" << "04:00:59" << false;
        QTest::newRow("a digit more") << "99:59:59" << "100:00:00" << true;
        QTest::newRow("a digit fewer") << "100:00:00" << "99:59:59" << true;
        QTest::newRow("a word") << "04:00:59" << "Paused" << true;
    }

    void clockAsksTheLayoutOnlyForANewForm()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, asks);
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *clock = new ClockText(Text::px(34, 500).centred());
        clock->setText(from);
        column->addWidget(clock);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Requests left over from showing the window are delivered before the counter is
        // installed, or they would be counted as the new text's.
        QCoreApplication::sendPostedEvents();
        const QSize before = clock->sizeHint();
        // Watches the host and not the clock, since a layout request is delivered to the widget
        // that holds the layout.
        LayoutRequests requests(&host);
        clock->setText(to);
        // Delivers pending layout requests at once, so a count of 0 means none was posted and not
        // that it is still waiting.
        QCoreApplication::sendPostedEvents(&host, QEvent::LayoutRequest);
        QCOMPARE(requests.count > 0, asks);
        QCOMPARE(clock->sizeHint() != before, asks);
        QCOMPARE(clock->text(), to);
        // Whatever the digits, the text fits the room it was given.
        QVERIFY(QFontMetrics(clock->look().font).horizontalAdvance(to) <= clock->sizeHint().width());
    }

    void drawnTextTakesTheRoleColour_data()
    {
        QTest::addColumn<Text::Fit>("fit");
        QTest::newRow("elide") << Text::Fit::elide;
        QTest::newRow("shrink") << Text::Fit::shrink;
        QTest::newRow("clamp") << Text::Fit::clamp;
        QTest::newRow("label") << Text::Fit::label;
    }

    void drawnTextTakesTheRoleColour()
    {
        QFETCH(Text::Fit, fit);
        // Large and heavy glyphs have solid insides, giving enough pixels of the exact colour;
        // blended edges do not count.
        Text::Look look = Text::px(48, 800);
        look.fit = fit;
        TextLabel label(QStringLiteral("MMMM"), look.muted());
        label.resize(label.sizeHint().expandedTo(QSize(10, label.heightForWidth(400))));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QVERIFY(pixelsOf(label, ThemeX::c().textMuted) > 20);
        // A role changed later, and a switch of look, recolour it.
        Text::setRole(&label, Text::Role::bad);
        QTRY_VERIFY(pixelsOf(label, ThemeX::c().bad) > 20);
        applyTheme(Brightness::dark);
        repolish(&label);
        // Compared with the dark palette itself and not the current theme, so a switch that did
        // not happen fails as well.
        QVERIFY(pixelsOf(label, AppColors::dark().bad) > 20);
        // A fixed ink wins over every role.
        look.ink(QColor(0x12, 0x84, 0x56));
        TextLabel inked(QStringLiteral("MMMM"), look);
        inked.resize(label.size());
        // This label is never shown; grabbing it is enough to have it painted.
        QVERIFY(pixelsOf(inked, QColor(0x12, 0x84, 0x56)) > 20);
    }
};

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the Q_OBJECT class lives in a source file.
QTEST_MAIN(TextTest)
#include "test_text.moc"
