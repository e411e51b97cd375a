#!/usr/bin/env python3
"""A joined client makes the server load a level: GAME_NG_LOAD_LEVEL sent by a
client to everybody reaches the server's game, which loads the named level,
and a name with no level behind it ends the server (exit code 255, after the
"Unable to load level" box). Found with the net_frame fuzz target (which
gives every level a LOAD_LEVEL names a file, so that it can go on fuzzing);
the same message in a datagram does it too: net_datagram_load_level_of_missing_level
beside this file is the net_datagram target's input that found it (before
that target made the named levels exist). Since the rule that only the
server decides the game, the server drops the message ("server message 384
from 1 dropped") and plays on: the script now shows that.

Run from a game directory, in a network namespace of its own:
  unshare -n sh -c 'ip link set lo up; ./vorbix -server -level level0 & \
      python3 .../client_ends_server_with_missing_level.py; wait $!; echo "server exit $?"'
"""

import socket
import struct
import time

GAME_NG_LOAD_LEVEL = 384
NTWRK_MSG_UDP_PORT = 7
NTWRK_DEST_SERVER = 256
NTWRK_DEST_ALL = 258


def message(kind, dest, sender, payload=b""):
    return struct.pack("<IIB", kind, dest, sender) + payload


def frame(body):
    return struct.pack(">I", len(body)) + body


def read_frame(s):
    def exactly(n):
        data = b""
        while len(data) < n:
            chunk = s.recv(n - len(data))
            if not chunk:
                raise EOFError("the server closed the connection")
            data += chunk
        return data
    (length,) = struct.unpack(">I", exactly(4))
    return exactly(length)


deadline = time.time() + 60
while True:
    try:
        s = socket.create_connection(("127.0.0.1", 6333), timeout=10)
        break
    except OSError:
        if time.time() > deadline:
            raise
        time.sleep(0.2)
s.sendall(frame(b"ZID1.0\0"))
welcome = read_frame(s)
client_id = welcome[9]
s.sendall(frame(message(NTWRK_MSG_UDP_PORT, NTWRK_DEST_SERVER, client_id, struct.pack("<HBB", 6400, client_id, 0))))
time.sleep(0.5)
s.sendall(frame(message(GAME_NG_LOAD_LEVEL, NTWRK_DEST_ALL, client_id, b"no_such_level\0")))
time.sleep(3)
