#include <QtTest>

#include "screens/employee/image_picker.h"
#include "support/tasks.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <memory>

// The open-file dialog itself: however it goes away, the pick ends and the dialog is not left
// behind.
class ImagePickerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void endsHoweverTheDialogGoes_data();
    void endsHoweverTheDialogGoes();
};

void ImagePickerTest::endsHoweverTheDialogGoes_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("picked");

    QTest::newRow("a file chosen") << "accept" << true;
    QTest::newRow("cancelled") << "reject" << false;
    QTest::newRow("its window destroyed") << "window" << false;
    QTest::newRow("the dialog destroyed") << "dialog" << false;
    QTest::newRow("the asking widget destroyed") << "context" << false;
}

void ImagePickerTest::endsHoweverTheDialogGoes()
{
    QFETCH(QString, end);
    QFETCH(bool, picked);

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    {
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    auto window = std::make_unique<QWidget>();
    auto *context = new QWidget(window.get());
    window->show();

    FileDialogPicker picker;
    const auto pick = launch(picker.pickImages(context));
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = window->findChild<QFileDialog *>()) && dialog->isVisible());
    QVERIFY(!pick->finished);

    if (end == QLatin1String("accept")) {
        dialog->setDirectory(dir.path());
        dialog->selectFile(photo);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own override is protected
    } else if (end == QLatin1String("reject")) {
        dialog->reject();
    } else if (end == QLatin1String("window")) {
        window.reset();
    } else if (end == QLatin1String("dialog")) {
        delete dialog;
    } else {
        delete context;
    }

    QTRY_VERIFY(pick->finished);
    QVERIFY2(pick->ok(), qPrintable(pick->error));
    QCOMPARE(*pick->value, picked ? QStringList{photo} : QStringList());
    if (window)
        QTRY_VERIFY(!window->findChild<QFileDialog *>());
}

QTEST_MAIN(ImagePickerTest)
#include "test_image_picker.moc"
