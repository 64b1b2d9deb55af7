#!/usr/bin/python3
"""One of Debian's FTP servers on 127.0.0.1, serving a folder to the account "lumbrano", for tests.

Usage: real_ftp_server.py KIND ROOT DIR [--record]

  KIND      vsftpd | proftpd | pure-ftpd | inetutils
  ROOT      the folder the account logs in to (its parents must be open to other users: the server
            reads it as the system user lumbrano)
  DIR       a folder of its own for the server's configuration and log, and the files below
  --record  put a relay in front of the server that writes each session's commands and replies to
            DIR/sessions.log ("3> RETR x", "3< 226 ...", and "3 closed" when the session has ended)

The programs come from the cache that scripts/setup fills (apt-get download + dpkg-deb -x, as the
packages conflict with one another); the account, its PAM service and its password database are made by
scripts/setup too. Needs root: the servers switch to the account's user. The server listens on a free
port P whose neighbour P-1 is free too (proftpd and inetutils ftpd send active-mode data from P-1).
Once it answers, this writes DIR/port (the port to connect to: P, or the relay's) and DIR/password.
It runs until SIGTERM or SIGINT, then stops the server it started, by its process id.
inetutils ftpd has no listening mode of its own on a chosen address: this program accepts its
connections and starts one ftpd per connection, as inetd would, in a private mount namespace where
the account's home folder is ROOT.
"""
import os
import pwd
import signal
import socket
import subprocess
import sys
import threading
import time

CACHE = os.environ.get("VADOVERU_FTP_SERVERS", "/var/cache/vadoveru-ftp-servers")
ACCOUNT = "lumbrano"
PASSWORD = "lumbrano-teste"  # as scripts/setup writes it into the account's password database
HOME = "/var/lib/vadoveru-ftp/home"  # the account's home folder (inetutils ftpd logs in there)
PAM_SERVICE = "vadoveru-ftp"  # vsftpd's; inetutils ftpd always uses "ftp"

PROGRAMS = {
    "vsftpd": "vsftpd/usr/sbin/vsftpd",
    "proftpd": "proftpd-core/usr/sbin/proftpd",
    "pure-ftpd": "pure-ftpd/usr/sbin/pure-ftpd",
    "inetutils": "inetutils-ftpd/usr/sbin/ftpd",
}


def fail(message):
    print("real_ftp_server: " + message, file=sys.stderr)
    sys.exit(1)


def free_port():
    """A free port P of 127.0.0.1 whose neighbour P-1 is free as well."""
    for _ in range(100):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
            if port <= 1024:
                continue
            with socket.socket() as neighbour:
                try:
                    neighbour.bind(("127.0.0.1", port - 1))
                except OSError:
                    continue
            return port
    fail("no free pair of ports")


def write_file(path, text, mode=0o644):
    with open(path + ".new", "w") as f:
        f.write(text)
    os.chmod(path + ".new", mode)
    os.rename(path + ".new", path)


def answers(port, deadline):
    """Whether an FTP server greets on port before the deadline (it is sent QUIT then)."""
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=2) as s:
                reader = s.makefile("rb")
                while True:
                    line = reader.readline()
                    if not line:
                        break
                    if line[:4] == b"220 ":
                        s.sendall(b"QUIT\r\n")
                        reader.readline()
                        return True
        except OSError:
            pass
        time.sleep(0.05)
    return False


class Server:
    """The server process (or, for inetutils, the ftpd processes started per connection)."""

    def __init__(self, kind, root, folder, port):
        self.kind, self.root, self.folder, self.port = kind, root, folder, port
        self.program = os.path.join(CACHE, PROGRAMS[kind])
        self.log = open(os.path.join(folder, "server.log"), "ab")
        self.process = None
        self.sessions = []  # inetutils: the ftpd processes started so far
        self.listener = None

    def start(self):
        user = pwd.getpwnam(ACCOUNT)
        getattr(self, "start_" + self.kind.replace("-", "_"))(user)

    def spawn(self, args, **extra):
        self.process = subprocess.Popen(args, stdout=self.log, stderr=self.log, **extra)

    def start_vsftpd(self, user):
        empty = os.path.join(self.folder, "empty")
        os.makedirs(empty, exist_ok=True)
        conf = os.path.join(self.folder, "vsftpd.conf")
        write_file(conf, "\n".join([
            "listen=YES", "listen_ipv6=NO", "background=NO", "listen_address=127.0.0.1",
            "listen_port=%d" % self.port, "seccomp_sandbox=NO", "anonymous_enable=NO",
            "local_enable=YES", "write_enable=NO", "pam_service_name=" + PAM_SERVICE,
            "local_root=" + self.root, "use_localtime=YES", "connect_from_port_20=NO",
            "secure_chroot_dir=" + empty, ""]))
        # vsftpd writes its start-up errors to file descriptor 0.
        self.spawn([self.program, conf], stdin=self.log)

    def start_proftpd(self, user):
        folder = self.folder
        passwd = os.path.join(folder, "passwd")
        group = os.path.join(folder, "group")
        hashed = subprocess.run(["openssl", "passwd", "-6", PASSWORD], check=True,
                                capture_output=True, text=True).stdout.strip()
        write_file(passwd, "%s:%s:%d:%d::%s:/usr/sbin/nologin\n"
                   % (ACCOUNT, hashed, user.pw_uid, user.pw_gid, self.root), 0o600)
        write_file(group, "%s:x:%d:\n" % (ACCOUNT, user.pw_gid), 0o600)
        conf = os.path.join(folder, "proftpd.conf")
        write_file(conf, "\n".join([
            "ServerType standalone", 'ServerName "vadoveru"', "DefaultAddress 127.0.0.1",
            "SocketBindTight on", "UseIPv6 off", "Port %d" % self.port,
            "User " + ACCOUNT, "Group " + ACCOUNT,
            "PidFile " + os.path.join(folder, "proftpd.pid"),
            "ScoreboardFile " + os.path.join(folder, "proftpd.scoreboard"),
            "DelayTable none", "WtmpLog off", "TransferLog none", "TimesGMT off",
            "AuthOrder mod_auth_file.c", "AuthUserFile " + passwd, "AuthGroupFile " + group,
            "RequireValidShell off", "UseReverseDNS off",
            "SystemLog " + os.path.join(folder, "proftpd-system.log"),
            "<Limit WRITE>", "  DenyAll", "</Limit>", ""]))
        self.spawn([self.program, "-n", "-c", conf])

    def start_pure_ftpd(self, user):
        passwd = os.path.join(self.folder, "pureftpd.passwd")
        database = os.path.join(self.folder, "pureftpd.pdb")
        for f in (passwd, database):
            if os.path.exists(f):
                os.remove(f)
        pure_pw = os.path.join(CACHE, "pure-ftpd/usr/bin/pure-pw")
        subprocess.run([pure_pw, "useradd", ACCOUNT, "-u", ACCOUNT, "-g", ACCOUNT, "-d", self.root,
                        "-f", passwd, "-F", database, "-m"],
                       input="%s\n%s\n" % (PASSWORD, PASSWORD), text=True, check=True,
                       stdout=subprocess.DEVNULL)
        # -E: accounts only; -H: no name look-ups. It lists times in the zone TZ names.
        self.spawn([self.program, "-S", "127.0.0.1,%d" % self.port, "-l", "puredb:" + database,
                    "-E", "-H"])

    def start_inetutils(self, user):
        subprocess.run(["mount", "--bind", self.root, HOME], check=True)
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", self.port))
        self.listener.listen(16)
        threading.Thread(target=self.serve_inetutils, daemon=True).start()

    def serve_inetutils(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                # The connection is the session's standard input and output, as under inetd.
                self.sessions.append(subprocess.Popen(
                    [self.program, "-a", "pam"], stdin=connection, stdout=connection,
                    stderr=self.log, close_fds=True))
            self.sessions = [p for p in self.sessions if p.poll() is None]

    def running(self):
        return self.listener is not None or (self.process and self.process.poll() is None)

    def stop(self):
        if self.listener is not None:
            self.listener.close()
        for p in self.sessions + ([self.process] if self.process else []):
            if p.poll() is None:
                p.terminate()
        for p in self.sessions + ([self.process] if self.process else []):
            try:
                p.wait(3)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


class Recorder:
    """A relay on a free port that passes each control connection to the server unchanged and writes
    what goes either way, line by line."""

    def __init__(self, server_port, log_path):
        self.server_port = server_port
        self.log = open(log_path, "a", buffering=1, encoding="latin-1")
        self.lock = threading.Lock()
        self.sessions = 0
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def write(self, text):
        with self.lock:
            self.log.write(text + "\n")

    def accept(self):
        while True:
            client, _ = self.listener.accept()
            try:
                upstream = socket.create_connection(("127.0.0.1", self.server_port))
            except OSError:
                client.close()
                continue
            with self.lock:
                self.sessions += 1
                number = self.sessions
            ends = []
            for source, target, mark in ((client, upstream, ">"), (upstream, client, "<")):
                threading.Thread(target=self.pump, daemon=True,
                                 args=(source, target, "%d%s " % (number, mark), ends, number)).start()

    def pump(self, source, target, prefix, ends, number):
        pending = b""
        try:
            while True:
                block = source.recv(65536)
                if not block:
                    break
                target.sendall(block)
                pending += block
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    text = line.rstrip(b"\r").decode("latin-1")
                    if text.upper().startswith("PASS "):
                        text = "PASS ****"
                    self.write(prefix + text)
        except OSError:
            pass
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        with self.lock:
            ends.append(prefix)
            last = len(ends) == 2
        if last:
            source.close()
            target.close()
            self.write("%d closed" % number)


def main():
    args = [a for a in sys.argv[1:] if a != "--record"]
    record = "--record" in sys.argv[1:]
    if len(args) != 3 or args[0] not in PROGRAMS:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    kind, root, folder = args[0], os.path.abspath(args[1]), os.path.abspath(args[2])
    if os.geteuid() != 0:
        fail("needs root: the servers switch to the user " + ACCOUNT)
    if not os.path.exists(os.path.join(CACHE, PROGRAMS[kind])):
        fail("%s is not in %s: run scripts/setup" % (kind, CACHE))
    try:
        pwd.getpwnam(ACCOUNT)
    except KeyError:
        fail("no account %s: run scripts/setup" % ACCOUNT)
    if kind == "inetutils" and os.environ.get("VADOVERU_FTP_NAMESPACE") != kind:
        # Again, in a mount namespace of its own: the bind mount of ROOT is seen by nobody else.
        os.environ["VADOVERU_FTP_NAMESPACE"] = kind
        os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable,
                              os.path.abspath(__file__)] + sys.argv[1:])
    os.makedirs(folder, exist_ok=True)
    for name in ("port", "password"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))

    server = None
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    for attempt in range(3):  # another program may take the port between its choice and the start
        server = Server(kind, root, folder, free_port())
        server.start()
        if answers(server.port, time.monotonic() + 10):
            break
        server.stop()
        server = None
    if server is None:
        with open(os.path.join(folder, "server.log"), "rb") as f:
            sys.stderr.write(f.read().decode("latin-1")[-2000:])
        fail(kind + " did not answer")
    port = server.port
    if record:
        port = Recorder(server.port, os.path.join(folder, "sessions.log")).port
    write_file(os.path.join(folder, "password"), PASSWORD + "\n")
    write_file(os.path.join(folder, "port"), "%d\n" % port)
    while not stop.wait(0.5):
        if not server.running():
            server.stop()
            fail(kind + " ended by itself; see " + os.path.join(folder, "server.log"))
    server.stop()


if __name__ == "__main__":
    main()
