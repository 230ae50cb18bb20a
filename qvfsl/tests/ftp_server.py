# A local FTP server for the library's tests: one user with a home folder, every command
# written to a log, the port printed once it listens. While the file LOG + ".drop" exists, the
# next command is answered 421 and the session is closed (the file goes). Usage:
#   ftp_server.py HOME LOG
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, log = sys.argv[1], sys.argv[2]


class LoggingHandler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(log, "a") as out:
            out.write((cmd if cmd == "PASS" else line) + "\n")
        if os.path.exists(log + ".drop"):
            os.remove(log + ".drop")
            self.respond("421 Service not available, closing control connection.")
            self.close_when_done()
            return
        return super().pre_process_command(line, cmd, arg)


authorizer = DummyAuthorizer()
authorizer.add_user("ada", "secret", home, perm="elradfmwMT")
LoggingHandler.authorizer = authorizer
LoggingHandler.auth_failed_timeout = 0.1
server = FTPServer(("127.0.0.1", 0), LoggingHandler)
print(server.address[1], flush=True)
server.serve_forever()
