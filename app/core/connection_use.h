#pragma once
// How the start-up and background work use the connection to the web service. Qt opens a
// second connection (and its handshakes) for a request sent while another is in flight; the
// first screen's requests should neither wait behind work nobody looks at nor pay for that.
#include <QCoro/QCoroTask>
#include <chrono>

class Api;

// Opens the connection to the server ahead of the first request, so that its TCP (and TLS)
// handshakes overlap the start-up's own work; nothing is sent on it.
void preconnect(Api &api);

// For requests that nothing on screen waits for (the unread count's poll, the activity
// upload): resolves once none of the Api's requests is in flight and the last one ended a
// quarter of a second ago (so a screen built after a reply sends its own first), one waiter
// per turn of the event loop, so each finds the connection the one before it left idle.
// Resolves after `limit` whatever is in flight.
QCoro::Task<> backgroundTurn(Api &api, std::chrono::milliseconds limit = std::chrono::seconds(5));
