#include "platform/tcp_send_limit.h"

// Winsock socket handles cannot be enumerated to find SDL_net's socket; on
// Windows a peer that stops reading is not timed out yet.
bool limitTcpSendTime(uint32_t, uint16_t, uint16_t, int) { return false; }
