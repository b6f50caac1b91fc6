/*
 * Names eight socket states, numbered 0 to 7 in order.
 */
#pragma once

enum TSocketState {
    wsInvalidState,
    wsOpened,
    wsBound,
    wsConnecting,
    wsConnected,
    wsAccepting,
    wsListening,
    wsClosed,
};
