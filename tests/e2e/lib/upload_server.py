# A loopback stand-in for the web service's upload call, for end-to-end
# scripts: every POST body is read as an upload packet (five length and flag
# bytes, description, time, category, extension, then the payload; scrambled
# payloads are stored as they came) and its payload stored as
# <dir>/<category>/<n><extension>. Usage: upload_server.py <dir> [port]
# (default: a free port). Prints "listening on <port>" once, then serves
# until killed.
import http.server
import os
import re
import sys

store = sys.argv[1]
count = 0


class Upload(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        global count
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        ok = len(body) >= 5
        if ok:
            ld, lt, lc, le, scrambled = body[:5]
            at = 5 + ld + lt
            category = body[at:at + lc].decode("latin-1")
            extension = body[at + lc:at + lc + le].decode("latin-1")
            payload = body[at + lc + le + (17 if scrambled else 0):]
            ok = re.fullmatch(r"[a-z_]+", category) and re.fullmatch(r"\.[a-z]+", extension)
        if not ok:
            self.send_response(400)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        os.makedirs(os.path.join(store, category), exist_ok=True)
        count += 1
        with open(os.path.join(store, category, "%d%s" % (count, extension)), "wb") as f:
            f.write(payload)
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"OK")

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0), Upload)
print("listening on %d" % server.server_address[1], flush=True)
server.serve_forever()
