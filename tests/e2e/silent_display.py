#!/usr/bin/env python3
"""A display that takes X connections and never answers them: display N's abstract socket and TCP
port 6000 + N on 127.0.0.1, for the first N from 52 on where both are free. Prints N, then holds
every connection it takes until it is ended."""
import socket

for number in range(52, 200):
    local = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    remote = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        local.bind("\0/tmp/.X11-unix/X%d" % number)
        remote.bind(("127.0.0.1", 6000 + number))
    except OSError:
        local.close()
        remote.close()
        continue
    break
else:
    raise SystemExit("no free display number")
local.listen(16)
remote.listen(16)
print(number, flush=True)
held = []
import select
while True:
    ready, _, _ = select.select([local, remote], [], [])
    for listener in ready:
        connection, _ = listener.accept()
        held.append(connection)
