# A local FTP server for the library's tests: one user with a home folder, every command
# written to a log, the port printed once it listens. While the file LOG + ".drop" exists, the
# next command is answered 421 and the session is closed (the file goes). While the file
# LOG + ".cut" exists, every transfer's data connection is closed after 1 MiB and the transfer
# answered with the reply the file holds ("426 …", or "226 …" as if all had gone); an empty
# file closes the control connection too, with nothing said. While the file LOG + ".refuse"
# holds "COUNT CODE", the next COUNT RETR, STOR or MKD commands are answered CODE (the file
# goes after the last). While the file LOG + ".dots" exists, every folder's listing begins with
# "." and ".." and holds ".." once more after its first entry. Usage:
#   ftp_server.py HOME LOG
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

home, log = sys.argv[1], sys.argv[2]


CUT_AT = 1 << 20


def cut_reply():
    try:
        with open(log + ".cut") as f:
            return f.read().strip()
    except OSError:
        return None


class CuttingDTPHandler(DTPHandler):
    def use_sendfile(self):
        return False

    def send(self, data):
        reply = cut_reply()
        if reply is None:
            return super().send(data)
        sent = super().send(data[:max(CUT_AT - self.tot_bytes_sent, 0)])
        if self.tot_bytes_sent >= CUT_AT:
            self.cut(reply)
        return sent

    def handle_read(self):
        reply = cut_reply()
        super().handle_read()
        if reply is not None and self.tot_bytes_received >= CUT_AT and not self._closed:
            self.cut(reply)

    handle_read_event = handle_read

    def cut(self, reply):
        self.transfer_finished = False
        self._resp = (reply, lambda *args: None) if reply else None
        channel = self.cmd_channel
        self.close()
        if not reply:
            channel.close()


class DottedFS(AbstractedFS):
    def listdir(self, path):
        names = super().listdir(path)
        if not os.path.exists(log + ".dots"):
            return names
        return [".", ".."] + names[:1] + [".."] + names[1:]


class LoggingHandler(FTPHandler):
    dtp_handler = CuttingDTPHandler
    abstracted_fs = DottedFS

    def pre_process_command(self, line, cmd, arg):
        with open(log, "a") as out:
            out.write((cmd if cmd == "PASS" else line) + "\n")
        if os.path.exists(log + ".drop"):
            os.remove(log + ".drop")
            self.respond("421 Service not available, closing control connection.")
            self.close_when_done()
            return
        if cmd in ("RETR", "STOR", "MKD") and refused(self):
            return
        return super().pre_process_command(line, cmd, arg)


def refused(handler):
    try:
        with open(log + ".refuse") as f:
            count, code = f.read().split()
    except OSError:
        return False
    if int(count) <= 1:
        os.remove(log + ".refuse")
    else:
        with open(log + ".refuse", "w") as f:
            f.write("%d %s" % (int(count) - 1, code))
    handler.respond(code + " Refused by the test.")
    return True


authorizer = DummyAuthorizer()
authorizer.add_user("ada", "secret", home, perm="elradfmwMT")
LoggingHandler.authorizer = authorizer
LoggingHandler.auth_failed_timeout = 0.1
server = FTPServer(("127.0.0.1", 0), LoggingHandler)
print(server.address[1], flush=True)
server.serve_forever()
