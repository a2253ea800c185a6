#!/usr/bin/env python3
"""Writes the receiver logs of the demo drive around a recorded route.

  demo-stand.py ROUTE.nmea START.nmea DRIVE.nmea END.nmea

START.nmea stands at the route's first position for ten minutes (the time
the user takes to find the destination), END.nmea as long at its last one
(where the map shows the destination to be picked); DRIVE.nmea is the route
followed by half a minute standing at its last position, so that the
program sees the car stop at the destination. Standing readings carry a speed of 0 and
the heading of the reading they repeat, and go on counting the receiver's
time, as a receiver does.
"""
import sys


def checksum(body):
    value = 0
    for c in body:
        value ^= ord(c)
    return "%02X" % value


def sentence(body):
    return "$%s*%s\n" % (body, checksum(body))


def clock(seconds):
    seconds %= 86400
    return "%02d%02d%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def standing(rmc, start_second, count):
    """`count` readings at the position of an RMC sentence, one a second."""
    f = rmc.split("*")[0].lstrip("$").split(",")
    lat, ns, lon, ew, heading, date = f[3], f[4], f[5], f[6], f[8], f[9]
    out = []
    for i in range(count):
        t = clock(start_second + i)
        out.append(sentence("GPRMC,%s,A,%s,%s,%s,%s,0.0,%s,%s,," % (t, lat, ns, lon, ew, heading, date)))
        out.append(sentence("GPGGA,%s,%s,%s,%s,%s,1,08,1.0,460.0,M,48.0,M,," % (t, lat, ns, lon, ew)))
        out.append(sentence("GPGSA,A,3,04,07,08,10,13,16,20,23,,,,,1.8,1.0,1.5"))
    return "".join(out)


def seconds_of(rmc):
    t = rmc.split(",")[1]
    return int(t[0:2]) * 3600 + int(t[2:4]) * 60 + int(t[4:6])


def main():
    if len(sys.argv) != 5:
        sys.stderr.write("usage: demo-stand.py ROUTE.nmea START.nmea DRIVE.nmea END.nmea\n")
        return 2
    with open(sys.argv[1]) as f:
        lines = f.readlines()
    rmcs = [line.strip() for line in lines if line.startswith("$GPRMC,")]
    if not rmcs:
        sys.stderr.write("demo-stand.py: no RMC sentence in %s\n" % sys.argv[1])
        return 1
    first, last = rmcs[0], rmcs[-1]
    with open(sys.argv[2], "w") as f:
        f.write(standing(first, seconds_of(first) - 600, 600))
    with open(sys.argv[3], "w") as f:
        f.write("".join(lines))
        f.write(standing(last, seconds_of(last) + 1, 30))
    with open(sys.argv[4], "w") as f:
        f.write(standing(last, seconds_of(last) + 1, 600))
    return 0


if __name__ == "__main__":
    sys.exit(main())
