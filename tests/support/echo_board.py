#!/usr/bin/env python3
# A board on a pseudo-terminal that sends back every byte it gets, for the serial tests that cannot
# make a pseudo-terminal themselves (a Windows program under wine sees it as a COM port).
#   echo_board.py LINK SECONDS
# Links LINK to the terminal's path, prints that path, echoes until SECONDS have passed or it is
# ended, then removes LINK.
import os
import pty
import select
import signal
import sys
import time
import tty

link, seconds = sys.argv[1], float(sys.argv[2])
master, slave = pty.openpty()
tty.setraw(master)
tty.setraw(slave)
try:
    os.unlink(link)
except FileNotFoundError:
    pass
os.symlink(os.ttyname(slave), link)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
print(os.ttyname(slave), flush=True)
end = time.monotonic() + seconds
try:
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.2)
        if not ready:
            continue
        # The board holds the terminal's other side open itself, so a read never finds it closed.
        data = os.read(master, 65536)
        while data:
            data = data[os.write(master, data):]
finally:
    try:
        os.unlink(link)
    except FileNotFoundError:
        pass
