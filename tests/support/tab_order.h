#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>
#include <QtTest>

// Where Tab goes inside `root` (a form, a sheet's panel), as a user meets it: from the first
// control that has the focus (or `start`), Tab pressed until the focus leaves `root` or comes
// back. Returns each step that goes back in reading order: up to an earlier line, or left
// along the same line (two controls are on one line when their heights overlap). Empty when
// the order reads as the form does.
inline QStringList tabOrderFaults(QWidget *root, QWidget *start)
{
    const auto place = [root](QWidget *w) { return QRect(w->mapTo(root, QPoint()), w->size()); };
    const auto name = [](QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    QStringList faults;
    start->setFocus(Qt::TabFocusReason);
    QWidget *previous = QApplication::focusWidget();
    if (!previous || !root->isAncestorOf(previous))
        return {QStringLiteral("the focus did not go into the form")};
    for (int step = 0; step < 60; ++step) {
        QTest::keyClick(previous, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        if (!next || next == start || !root->isAncestorOf(next))
            break;
        const QRect a = place(previous);
        const QRect b = place(next);
        const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
        if ((!sameLine && b.top() < a.top()) || (sameLine && b.left() < a.left()))
            faults << QStringLiteral("%1 -> %2").arg(name(previous), name(next));
        previous = next;
    }
    return faults;
}
