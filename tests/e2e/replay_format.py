"""Reads a replay file by its documented layout, failing on any mismatch."""

import struct


class ReplayFile:
    def __init__(self, data):
        self.pos = 0
        self.data = data
        end = data.index(b"\0")
        self.level = data[:end].decode("latin-1")
        self.pos = end + 1
        self.snapshots = [self._snapshot() for _ in range(self._int())]
        self.heroes = [self._hero() for _ in range(self._int())]
        self.events = [(self._int(), self._int(), self._int()) for _ in range(self._int())]
        if self.pos != len(data):
            raise ValueError("%d bytes left over" % (len(data) - self.pos))

    def _take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def _int(self):
        return struct.unpack("<i", self._take(4))[0]

    def _flag(self):
        c = self._take(1)
        if c not in (b"0", b"1"):
            raise ValueError("bad flag %r" % c)
        return c == b"1"

    def _entity(self):
        values = struct.unpack("<10f", self._take(40))
        return {"pos": values[0:3], "orientation": values[3:7], "speed": values[7:10], "visible": self._flag()}

    def _snapshot(self):
        time = self._int()
        balls = [self._entity() for _ in range(self._int())]
        monsters = [self._entity() for _ in range(self._int())]
        triggers = [self._flag() for _ in range(self._int())]
        return {"time": time, "balls": balls, "monsters": monsters, "triggers": triggers}

    def _hero(self):
        return {"time": self._int(), "entity": self._entity(), "saved": self._flag(), "danger": self._flag()}
