#include <QtTest>

#include "widgets/floating_button.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

class FloatingButtonTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAppFonts(); }
    void staysAtTheCorner_data();
    void staysAtTheCorner();
    void listEndsClearOfIt();
};

void FloatingButtonTest::staysAtTheCorner_data()
{
    QTest::addColumn<bool>("extended");
    QTest::newRow("extended") << true;
    QTest::newRow("round") << false;
}

// 16 from the page's right and bottom edges at every size, above content the page gets after
// it, and drawn in the brand yellow.
void FloatingButtonTest::staysAtTheCorner()
{
    QFETCH(bool, extended);
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->addWidget(new PageList(&page));
    page.resize(1280, 820);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    FloatingButton *button = extended ? FloatingButton::extended(Icons::add, QStringLiteral("New target"))
                                      : FloatingButton::round(Icons::add, QStringLiteral("Add to calendar"));
    button->anchorTo(&page);
    QCOMPARE(button->parentWidget(), &page);
    QCOMPARE(button->height(), FloatingButton::kHeight);
    if (extended) {
        QCOMPARE(button->text(), QStringLiteral("New target"));
        QVERIFY(button->width() > 2 * FloatingButton::kHeight);
    } else {
        QCOMPARE(button->size(), QSize(56, 56));
        QCOMPARE(button->toolTip(), QStringLiteral("Add to calendar"));
    }

    for (const QSize size : {QSize(1280, 820), QSize(420, 800), QSize(720, 300), QSize(1600, 1000)}) {
        page.resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(button->geometry().right(), size.width() - 1 - 16);
        QCOMPARE(button->geometry().bottom(), size.height() - 1 - 16);
    }

    // Content the page gets later stays beneath.
    auto *late = new QLabel(QStringLiteral("late"), &page);
    late->setGeometry(page.rect());
    late->show();
    QCOMPARE(page.childAt(button->geometry().center()), button);

    const QImage shot = button->grab().toImage();
    QCOMPARE(shot.pixelColor(4, shot.height() / 2).rgb(), Brand::yellow.rgb());
    bool clicked = false;
    connect(button, &QPushButton::clicked, this, [&clicked] { clicked = true; });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(clicked);
}

// A list on the page of a floating button leaves room for it below its last row, whatever
// bottom space the list was given: scrolled to the end, the last row is not under the button;
// without the button (hidden) the list keeps its own end space.
void FloatingButtonTest::listEndsClearOfIt()
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *list = new PageList(&page);
    column->addWidget(list);
    QLabel *last = nullptr;
    for (int i = 0; i < 30; ++i) {
        last = new QLabel(QStringLiteral("Row %1").arg(i));
        last->setFixedHeight(48);
        list->addWidget(last);
    }
    FloatingButton *button = FloatingButton::extended(Icons::add, QStringLiteral("Add"));
    button->anchorTo(&page);
    for (const QSize size : {QSize(1280, 820), QSize(420, 800)}) {
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QRect row(last->mapTo(&page, QPoint()), last->size());
        QVERIFY2(row.bottom() + FloatingButton::kClearance <= button->geometry().top(),
                 qPrintable(QStringLiteral("%1 wide: row ends at %2, button starts at %3")
                                .arg(size.width()).arg(row.bottom()).arg(button->geometry().top())));
    }
    const int withButton = list->content()->height();
    button->hide();
    QTRY_COMPARE(list->content()->height(), withButton - (FloatingButton::kHeight + FloatingButton::kMargin
                                                          + FloatingButton::kClearance - PageList::kDefaultBottom));
}

QTEST_MAIN(FloatingButtonTest)
#include "test_floating_button.moc"
