// The yardstick of the start-up and memory benchmarks: a bare Qt Widgets program, one main
// window with a label, linked against the same Qt modules as the client so that the same
// libraries are loaded.
#include "paint_mark.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

class BareLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PaintMark::installFromEnvironment(app);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setCentralWidget(new BareLabel(QStringLiteral("Bare Qt Widgets window")));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}

#include "main.moc"
