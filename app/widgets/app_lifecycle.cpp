/*
 * Turns a window's show, minimise and activation events into one state that moves a step at a
 * time. The event filter rereads the window and target() picks the state for that look. update()
 * then walks m_state to it.
 */
#include "widgets/app_lifecycle.h"

#include <QEvent>
#include <QWidget>

AppLifecycle::AppLifecycle(QObject *parent) : QObject(parent) {}

AppLifecycle::State AppLifecycle::target(bool shown, bool minimized, bool active)
{
    // hidden is not a goal here; it is only passed through on the way to or from paused.
    if (!shown || minimized)
        return State::paused;
    return active ? State::resumed : State::inactive;
}

void AppLifecycle::watch(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    m_state = target(window->isVisible(), window->isMinimized(), window->isActiveWindow());
}

void AppLifecycle::update(bool shown, bool minimized, bool active)
{
    const State goal = target(shown, minimized, active);
    // The enum's order is the path: from paused (3) to resumed (0) the step is -1, three times.
    // m_state is set before each signal, so a slot reading state() sees the announced value.
    while (m_state != goal) {
        const int step = int(goal) > int(m_state) ? 1 : -1;
        m_state = State(int(m_state) + step);
        emit changed(m_state);
    }
}

void AppLifecycle::evaluate()
{
    if (m_window)
        update(m_window->isVisible(), m_window->isMinimized(), m_window->isActiveWindow());
}

bool AppLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Hide:
            // The window is going away whatever isVisible() answers inside this event.
            update(false, false, false);
            break;
        case QEvent::Show:
        case QEvent::WindowStateChange:
        case QEvent::ActivationChange:
            evaluate();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
