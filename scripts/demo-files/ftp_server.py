#!/usr/bin/python3
"""The demo's FTP server: pyftpdlib on 127.0.0.1 with one user, downloads throttled so that the
progress display can be watched.  Usage: ftp_server.py ROOT PORT USER PASSWORD [BYTES_PER_SECOND]
[PORT_FILE]. With PORT 0 the system picks a free port, which is written to PORT_FILE once the server
listens."""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
rate = int(sys.argv[5]) if len(sys.argv) > 5 else 0
port_file = sys.argv[6] if len(sys.argv) > 6 else ""

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
handler = FTPHandler
handler.authorizer = authorizer
handler.auth_failed_timeout = 0
handler.use_gmt_times = False  # list local times, as the updater reads them
handler.passive_ports = range(30000, 30200)
if rate:
    dtp = ThrottledDTPHandler
    dtp.write_limit = rate  # what the server sends: downloads
    handler.dtp_handler = dtp
    handler.use_sendfile = False  # sendfile would bypass the throttle
server = FTPServer(("127.0.0.1", port), handler)
if port_file:
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.socket.getsockname()[1]))
    os.replace(port_file + ".tmp", port_file)
server.serve_forever()
