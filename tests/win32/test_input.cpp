// The input readings on Windows: pointer position, buttons held, and the last-input tick that
// moves only with new input.
#include "check.h"

#include "platform/input.h"

#include <windows.h>

namespace {

// Input reaches the session's last-input time only while the desktop has a window to take it.
HWND inputWindow()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    return window;
}

void sendMouse(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

void sendKey(WORD key)
{
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

} // namespace

TEST_CASE(pointer_position_and_buttons)
{
    platform::InputSource source;
    CHECK(source.available());
    SetCursorPos(120, 80);
    platform::PointerReading reading = source.pointer();
    CHECK(reading.ok);
    CHECK_EQ(reading.x, 120);
    CHECK_EQ(reading.y, 80);
    CHECK_EQ(reading.buttons, 0u);

    const struct {
        const char *label;
        DWORD down, up;
        unsigned button;
    } rows[] = {
        {"left", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, platform::LeftButton},
        {"right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, platform::RightButton},
        {"middle", MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, platform::MiddleButton},
    };
    for (const auto &row : rows) {
        qvtest::Row label(row.label);
        sendMouse(row.down);
        CHECK_EQ(source.pointer().buttons, row.button);
        sendMouse(row.up);
        CHECK_EQ(source.pointer().buttons, 0u);
    }
}

TEST_CASE(last_input_tick_moves_only_with_input)
{
    HWND window = inputWindow();
    platform::InputSource source;
    const platform::IdleReading first = source.idle();
    CHECK(first.ok);
    Sleep(30);
    const platform::IdleReading still = source.idle();
    CHECK_EQ(still.lastInputTick, first.lastInputTick);
    CHECK(still.idleMs >= first.idleMs);

    sendKey('A');
    const platform::IdleReading typed = source.idle();
    CHECK(typed.ok);
    CHECK(typed.lastInputTick != first.lastInputTick);
    CHECK(typed.idleMs < 5000);
    DestroyWindow(window);
}
