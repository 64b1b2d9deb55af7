"""An FTP server that logs in, lists one file and then, in the middle of sending it, goes silent:
the connections stay open and nothing more comes. It writes "stalled" to MARKER when that happens.

Usage: stalling_ftp_server.py PORT_FILE MARKER
Listens on 127.0.0.1 on a port the system chooses, which it writes to PORT_FILE; serves one session.
"""
import socket
import sys
import time

port_file, marker = sys.argv[1], sys.argv[2]
payload = b"x" * 200000
listing = b"-rw-r--r--   1 ftp ftp %d Dec 01 10:00 relatorios.dll\r\n" % len(payload)

server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
with open(port_file, "w") as f:
    f.write(str(server.getsockname()[1]))
server.settimeout(60)
control, _ = server.accept()
control.settimeout(60)
reader = control.makefile("rb")


def reply(text):
    control.sendall(text.encode() + b"\r\n")


data_listener = None
open_connections = []
reply("220 ready")
for raw in reader:
    command = raw.decode(errors="replace").strip().split(" ", 1)[0].upper()
    if command == "USER":
        reply("331 Password required.")
    elif command == "PASS":
        reply("230 Logged in.")
    elif command == "TYPE":
        reply("200 Type set.")
    elif command == "SYST":
        reply("215 UNIX Type: L8")
    elif command == "CWD":
        reply("250 Folder changed.")
    elif command == "SIZE":
        reply("213 %d" % len(payload))
    elif command == "PASV":
        data_listener = socket.socket()
        data_listener.bind(("127.0.0.1", 0))
        data_listener.listen(1)
        port = data_listener.getsockname()[1]
        reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256))
    elif command in ("LIST", "RETR"):
        reply("150 Opening data connection.")
        data, _ = data_listener.accept()
        if command == "LIST":
            data.sendall(listing)
            data.close()
            reply("226 Transfer complete.")
        else:
            data.sendall(payload[: len(payload) // 2])
            open_connections.append(data)
            with open(marker, "w") as f:
                f.write("stalled\n")
            # Silent from here on; the client's close ends the session.
    else:
        reply("502 Not implemented.")
time.sleep(0.1)
