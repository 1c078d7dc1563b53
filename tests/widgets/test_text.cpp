#include <QtTest>

#include "widgets/text.h"
#include "widgets/theme.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QVBoxLayout>

namespace {

const QString kLong = QStringLiteral("Quarterly attendance review for the north wing offices and the warehouse");
const QChar kEllipsis(0x2026);

// How many pixels of `widget`'s picture are exactly `color`: the inside of large glyphs is.
int pixelsOf(QWidget &widget, QColor color)
{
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
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

} // namespace

Q_DECLARE_METATYPE(Text::Fit)

class TextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyTheme(Brightness::light); }
    void cleanup() { applyTheme(Brightness::light); }

    void elideCutsTheLineAtItsWidth()
    {
        const Text::Look look = Text::style(ThemeX::t().bodyMedium).secondary().elide();
        TextLabel label(kLong, look);
        const QFontMetrics fm(look.font);
        // As wide as the whole text, one line high; it may be squeezed to nothing.
        QCOMPARE(label.sizeHint(), QSize(fm.horizontalAdvance(kLong) + 1, fm.height()));
        QCOMPARE(label.minimumSizeHint(), QSize(0, fm.height()));
        QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(!label.hasHeightForWidth());

        label.resize(label.sizeHint());
        QCOMPARE(label.shownText(), kLong);
        label.resize(120, fm.height());
        QVERIFY(label.shownText().endsWith(kEllipsis));
        QVERIFY(fm.horizontalAdvance(label.shownText()) <= 120);
        // What is read out and what the program reads stay whole.
        QCOMPARE(label.text(), kLong);
        QCOMPARE(readOut(&label), kLong);

        label.setText(QStringLiteral("Short"));
        QCOMPARE(label.shownText(), QStringLiteral("Short"));
        QCOMPARE(label.sizeHint().width(), fm.horizontalAdvance(QStringLiteral("Short")) + 1);
    }

    void shrinkDrawsSmallerDownToAFloor_data()
    {
        QTest::addColumn<qreal>("share"); // of the whole text's width
        QTest::addColumn<qreal>("floor");
        QTest::addColumn<qreal>("least"); // of the style's size
        QTest::addColumn<qreal>("most");
        QTest::newRow("room to spare") << 2.0 << 0.3 << 1.0 << 1.0;
        QTest::newRow("exactly") << 1.0 << 0.3 << 1.0 << 1.0;
        QTest::newRow("half") << 0.5 << 0.3 << 0.45 << 0.52;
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
        QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        label.resize(int(whole.width() * share), whole.height());
        const qreal shown = label.shownPixelSize() / style.pixelSize;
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
        QTest::newRow("cut on the last line") << kLong << 180 << 2 << true;
        QTest::newRow("line breaks kept") << QStringLiteral("Left early\nBack tomorrow") << 300 << 2 << false;
        QTest::newRow("more breaks than lines") << QStringLiteral("a\nb\nc") << 300 << 2 << true;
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
        const QStringList shown = label.linesFor(width);
        QCOMPARE(shown.size(), lines);
        QCOMPARE(!shown.isEmpty() && shown.last().endsWith(kEllipsis), cut);
        // Whole lines are the text's own words, in order; every line fits.
        QString whole = text;
        whole.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QStringList kept = shown;
        if (cut)
            kept.removeLast();
        QVERIFY(whole.startsWith(kept.join(QLatin1Char(' '))));
        for (const QString &line : shown)
            QVERIFY(fm.horizontalAdvance(line) <= width);
        QCOMPARE(label.heightForWidth(width), lines == 0 ? 0 : (lines - 1) * fm.lineSpacing() + fm.height());
    }

    void clampHeightFollowsTheWidthInALayout()
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        auto *label = new TextLabel(QStringLiteral("Fever"), Text::style(ThemeX::t().bodyMedium).clamp(3), &host);
        column->addWidget(label);
        column->addStretch(1);
        host.resize(160, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QFontMetrics fm(ThemeX::t().bodyMedium.font);
        QTRY_COMPARE(label->height(), fm.height());
        // A new text keeps the height following the width (a label that stops wrapping drops it).
        label->setText(kLong + QLatin1Char(' ') + kLong);
        QVERIFY(label->hasHeightForWidth());
        QTRY_COMPARE(label->height(), 2 * fm.lineSpacing() + fm.height());
        QVERIFY(label->shownText().endsWith(kEllipsis));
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
        QVERIFY(pixelsOf(label, AppColors::dark().bad) > 20);
        // A fixed ink wins over every role.
        look.ink(QColor(0x12, 0x84, 0x56));
        TextLabel inked(QStringLiteral("MMMM"), look);
        inked.resize(label.size());
        QVERIFY(pixelsOf(inked, QColor(0x12, 0x84, 0x56)) > 20);
    }
};

QTEST_MAIN(TextTest)
#include "test_text.moc"
