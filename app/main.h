#pragma once
#include <QStringList>

class QMainWindow;

// The app's entry: builds the shared objects and puts the root gate into `window`, which the
// host created hidden. `args` are the command-line arguments after the program name.
void appMain(QMainWindow *window, const QStringList &args);
