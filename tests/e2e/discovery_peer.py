"""Hostile discovery peers for the launcher tests, run inside a test host.

  discovery_peer.py flood ADDRESS SECONDS   sends queries to ADDRESS:2603 as
                                            fast as it can for SECONDS
  discovery_peer.py answer NAME_HEX...      answers every query on port 2603
                                            with one answer per name (UTF-8
                                            bytes, hex), each its own session

The datagrams are those of docs/DISCOVERY.md."""

import os
import socket
import struct
import sys
import time

PORT = 2603
GUID = bytes.fromhex("28A05AFB4CAA4F88AE3B4B4047EE4C75")


def header(kind):
    return b"VXDS" + bytes([1, kind, 0, 0]) + GUID


def flood(address, seconds):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    query = header(1)
    end = time.time() + seconds
    sent = 0
    while time.time() < end:
        s.sendto(query, (address, PORT))
        sent += 1
        if sent % 50 == 0:
            time.sleep(0.01)  # about 5000 a second, without filling the queue
    print("sent %d queries" % sent, flush=True)


def answer(names):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("0.0.0.0", PORT))
    answers = [header(2) + os.urandom(16) + struct.pack(">H", len(n)) + n for n in names]
    print("answering", flush=True)
    while True:
        data, source = s.recvfrom(1024)
        if data == header(1):
            for a in answers:
                s.sendto(a, source)


if __name__ == "__main__":
    if sys.argv[1] == "flood":
        flood(sys.argv[2], float(sys.argv[3]))
    else:
        answer([bytes.fromhex(h) for h in sys.argv[2:]])
