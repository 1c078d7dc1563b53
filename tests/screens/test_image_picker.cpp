/*
 * Opens the image file dialog through `FileDialogPicker` and checks how the pick ends and where
 * the dialog starts. The pick runs as a task beside the test: the test finds the real dialog among
 * the window's children, acts on it, and then waits for the task to finish. The first test ends
 * the dialog in five ways, the second looks at its starting folder with the environment and
 * working folder changed for the while.
 */
#include <QtTest>

#include "screens/employee/image_picker.h"
#include "support/tasks.h"

#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

// The open-file dialog itself: however it goes away, the pick ends and the dialog is not left
// behind.
class ImagePickerTest : public QObject {
    Q_OBJECT
private slots:
    // A native dialog has no Qt widgets to find or drive. The attribute must be set before the
    // first dialog is made.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void endsHoweverTheDialogGoes_data();
    void endsHoweverTheDialogGoes();
    void opensInThePicturesFolder_data();
    void opensInThePicturesFolder();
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
    // The window owns this widget, so destroying the window takes it along, while the last row
    // deletes it alone and leaves the window standing.
    auto *context = new QWidget(window.get());
    window->show();

    FileDialogPicker picker;
    const auto pick = launch(picker.pickImages(context));
    QFileDialog *dialog = nullptr;
    // The dialog appears some time after the launch, and somewhere under the window, so the search
    // is repeated until it is also visible.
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
    // Going away without a choice is no error: the task succeeds with an empty list, whether
    // cancelled or destroyed.
    QVERIFY2(pick->ok(), qPrintable(pick->error));
    QCOMPARE(*pick->value, picked ? QStringList{photo} : QStringList());
    // In the "window" row the window is already gone and there is nothing to search. Elsewhere the
    // dialog may be deleted a little later, hence the retry.
    if (window)
        QTRY_VERIFY(!window->findChild<QFileDialog *>());
}

void ImagePickerTest::opensInThePicturesFolder_data()
{
    QTest::addColumn<bool>("pictures");
    QTest::newRow("with a pictures folder") << true;
    QTest::newRow("without one: home") << false;
}

// Not the working folder, which for a program started from a menu is anything.
void ImagePickerTest::opensInThePicturesFolder()
{
    QFETCH(bool, pictures);
#ifdef Q_OS_WIN
    // Windows names the pictures folder among the user's shell folders, which HOME does not
    // move: the user's own is the one to open.
    if (!pictures)
        QSKIP("the user's own shell folders always name a pictures folder on Windows");
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(QDir().mkpath(expected));
#else
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Runs on every way out, also when a failed check returns early, so later tests do not inherit
    // the temporary home.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", home.path().toLocal8Bit());
    // The desktop's user folder settings live here and could name another pictures folder, so they
    // are moved along with the home.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    const QString expected = pictures ? home.filePath(QStringLiteral("Pictures")) : home.path();
    QVERIFY(QDir().mkpath(expected));
#endif
    QTemporaryDir elsewhere;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    // Declared after `elsewhere`, so it runs first: the working folder is left before the
    // temporary one is removed.
    const auto back = qScopeGuard([&] { QDir::setCurrent(oldCwd); });

    QWidget window;
    auto *context = new QWidget(&window);
    window.show();
    FileDialogPicker picker;
    const auto pick = launch(picker.pickImages(context));
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = window.findChild<QFileDialog *>()) && dialog->isVisible());
    // Canonical paths, because a temporary folder may be reached through a symbolic link and the
    // same place would then have two spellings.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(expected).canonicalPath());
    // Ends the pick while the window and the picker still exist.
    dialog->reject();
    QTRY_VERIFY(pick->finished);
}

QTEST_MAIN(ImagePickerTest)
#include "test_image_picker.moc"
