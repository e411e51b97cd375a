#include "platform/tcp_liveness.h"

// Not offered on this system yet: a dead link ends when the system's own
// TCP time-outs run out.
bool limitTcpSilence(uint32_t, uint16_t, uint16_t, int, int) { return false; }
