#!/usr/bin/python3
"""The demo's FTP server: pyftpdlib on 127.0.0.1 with one user, downloads throttled so that the
progress display can be watched.  Usage: ftp_server.py ROOT PORT USER PASSWORD [BYTES_PER_SECOND]"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
rate = int(sys.argv[5]) if len(sys.argv) > 5 else 0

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
FTPServer(("127.0.0.1", port), handler).serve_forever()
