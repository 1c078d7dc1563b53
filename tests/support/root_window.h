#pragma once
#include "widgets/messages.h"
#include "widgets/navigator.h"

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

// A window whose central area is the root navigator, as the entry builds it, with a home page
// pushed, shown at `size` (and made active when a suite types into it).
struct RootWindow {
    QWidget window;
    Navigator *root = new Navigator;
    QWidget *home = new QWidget;

    explicit RootWindow(QSize size, bool active = false)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        MessageHost::install(root);
        root->push(home);
        window.resize(size);
        window.show();
        if (active) {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        } else {
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    }
    ~RootWindow() = default;
    RootWindow(const RootWindow &) = delete;
    RootWindow &operator=(const RootWindow &) = delete;

    template <class T>
    T *find(const char *name) const { return window.findChild<T *>(QString::fromLatin1(name)); }
};
