# A local XML-RPC responder for tests, on a free loopback port (printed once it listens).
# It serves the accounts service's methods and a few of its own, and reads SCENARIO (a JSON
# file) on every request: "mode" "invalid" answers text that is no XML, "cut" closes the
# connection without an answer; "services" is the services document GetActiveServices
# answers. Every call is appended to LOG as JSON (method and parameters, passwords included,
# so that a test can see what reached the server). Usage:
#   xmlrpc_responder.py SCENARIO LOG
import json
import sys
import xmlrpc.client
from xmlrpc.server import SimpleXMLRPCRequestHandler, SimpleXMLRPCServer

scenario_path, log_path = sys.argv[1], sys.argv[2]


def scenario():
    try:
        with open(scenario_path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def answer(value="", code="", message="", service="", source=""):
    return {"Value": value, "Service": service, "ErrorSource": source, "ErrorCode": code, "ErrorMessage": message}


def authenticate(user, password):
    if password != "right":
        return answer(code="401", message="The user name or password is wrong.", source="Accounts")
    return answer("TOKEN-" + user, service="ACCOUNTS")


def token_ok(auth, user):
    return isinstance(auth, dict) and auth.get("IdentityToken") == "TOKEN-" + user


def get_active_services(auth, user):
    if not token_ok(auth, user):
        return answer(code="403", message="Not signed in.")
    return answer(scenario().get("services", "<services/>"))


def get_user_profile(auth, user):
    if not token_ok(auth, user):
        return answer(code="403", message="Not signed in.")
    return answer(scenario().get("profile", "<userprofile><firstname>Ada</firstname>"
                                 "<address><city>Leeds</city></address></userprofile>"))


def fault():
    raise xmlrpc.client.Fault(4, "Too many parameters")


class Handler(SimpleXMLRPCRequestHandler):
    rpc_paths = ()

    def do_POST(self):
        mode = scenario().get("mode", "")
        if mode == "cut":
            self.rfile.read(int(self.headers.get("content-length", 0)))
            self.close_connection = True
            self.connection.close()
            return
        if mode == "invalid":
            self.rfile.read(int(self.headers.get("content-length", 0)))
            body = b"<html><body>Gateway error"
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_POST()

    def log_message(self, *args):
        pass


class LoggingServer(SimpleXMLRPCServer):
    def _dispatch(self, method, params):
        with open(log_path, "a") as out:
            out.write(json.dumps({"method": method, "params": params}) + "\n")
        return super()._dispatch(method, params)


server = LoggingServer(("127.0.0.1", 0), requestHandler=Handler, allow_none=True, logRequests=False)
server.register_function(authenticate, "Authenticate")
server.register_function(get_active_services, "GetActiveServices")
server.register_function(get_user_profile, "GetUserProfile")
server.register_function(fault, "Fault")
server.register_function(lambda: "just a string", "WrongShape")
server.register_function(lambda: [answer(), answer()], "TwoParams")
server.register_function(lambda: answer(code="0", message="Zero is a failure too"), "Zero")
server.register_function(lambda *args: answer(json.dumps(args)), "Echo")
server.register_function(lambda: {"n": 7, "ok": True, "pi": 2.5, "list": [1, "two"]}, "Types")
print(server.server_address[1], flush=True)
server.serve_forever()
