#pragma once
#include <QString>
#include <QCoro/QCoroTask>

// Starts a coroutine without waiting for it. An exception escaping a detached task would be
// lost, so every one is caught here and written as a debug line prefixed with `what`
// (for example "Office network: "). Messages never carry secrets: ApiException texts are
// the server's display messages.
void startDetached(QCoro::Task<> task, const QString &what = QString());

// The text form of the exception currently being handled ("Exception: ..." for the app's
// own plain errors). Call only inside a catch block.
QString currentExceptionText();
