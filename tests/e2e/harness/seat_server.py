"""A seat for weston's headless backend, which has none of its own.

weston's screen-share module starts this program with one end of a socket pair in
WAYLAND_SERVER_SOCKET and connects to it as a Wayland client: it shows its output here
through the fullscreen shell, and a seat offered here becomes a seat of weston's, whose
pointer and keyboard events weston delivers to its windows as from real devices. This is
that Wayland server, no bigger than the module needs: it takes the frames and drops them,
and offers one seat with a pointer and a keyboard driven by the test over a control socket,
one command a line, each answered "ok" once it is on its way to weston:

    motion X Y          the pointer to (X, Y) on the output
    button CODE 1|0     a pointer button (evdev code; 272 is the left one) pressed or released
    key CODE 1|0        a key (evdev code) pressed or released

The control socket appears once weston holds the seat's pointer and keyboard.

    python3 seat_server.py CONTROL_SOCKET WIDTH HEIGHT
"""
import array
import os
import selectors
import socket
import struct
import sys
import time

# Offered from the start: interface -> version.
GLOBALS = {"wl_compositor": 4, "wl_shm": 1, "wl_output": 2, "zwp_fullscreen_shell_v1": 1}
# The seat is offered once the output is on show: the module cannot take one while it starts.
# Version 1, as its pointer listens for no frame events.
SEAT = (len(GLOBALS) + 1, "wl_seat", 1)
POINTER_AND_KEYBOARD = 3
SHM_FORMATS = (0, 1)  # ARGB8888, XRGB8888


def _string(text):
    raw = text.encode() + b"\0"
    return struct.pack("<I", len(raw)) + raw + b"\0" * (-len(raw) % 4)


def _fixed(value):
    return int(value * 256)


def _now_ms():
    return int(time.monotonic() * 1000) & 0xffffffff


class Server:
    def __init__(self, sock, width, height, on_seat_ready):
        self.sock, self.width, self.height = sock, width, height
        self.on_seat_ready = on_seat_ready
        self.objects = {1: "wl_display"}
        self.out = bytearray()
        self.serial = 0
        self.registry = self.surface = self.attached = None
        self.frame_callbacks = []
        self.seat_offered = self.pointer_inside = False
        self.pointers, self.keyboards = [], []

    # -- the wire ------------------------------------------------------------------------

    def send(self, obj, opcode, payload=b"", fd=None):
        self.out += struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload
        if fd is not None:  # the descriptor travels with the bytes that name it
            self.sock.sendmsg([bytes(self.out)],
                              [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [fd]))])
            self.out.clear()

    def flush(self):
        if self.out:
            self.sock.sendall(bytes(self.out))
            self.out.clear()

    def next_serial(self):
        self.serial += 1
        return self.serial

    # -- requests ------------------------------------------------------------------------

    def handle(self, obj, opcode, body, fds):
        kind = self.objects.get(obj)
        arg = lambda i: struct.unpack_from("<I", body, 4 * i)[0]  # noqa: E731
        for fd in fds:  # pool memory: the frames are not looked at
            os.close(fd)
        if kind == "wl_display" and opcode == 0:  # sync
            self.callback_done(arg(0))
        elif kind == "wl_display" and opcode == 1:  # get_registry
            self.registry = arg(0)
            self.objects[arg(0)] = "wl_registry"
            for name, (interface, version) in enumerate(GLOBALS.items(), start=1):
                self.announce(name, interface, version)
        elif kind == "wl_registry" and opcode == 0:  # bind(name, interface, version, id)
            length = arg(1)
            interface = body[8:8 + length - 1].decode()
            version, new_id = struct.unpack_from("<II", body, 8 + length + (-length % 4))
            self.bind(interface, version, new_id)
        elif kind == "wl_compositor":
            self.objects[arg(0)] = "wl_surface" if opcode == 0 else "wl_region"
        elif kind == "wl_shm" and opcode == 0:
            self.objects[arg(0)] = "wl_shm_pool"
        elif kind == "wl_shm_pool" and opcode == 0:
            self.objects[arg(0)] = "wl_buffer"
        elif kind == "wl_surface":
            self.surface_request(obj, opcode, arg)
        elif kind == "wl_seat":
            self.seat_request(opcode, arg(0))
        elif kind == "zwp_fullscreen_shell_v1" and opcode in (1, 2):
            self.surface = arg(0)
            if opcode == 2:  # present_surface_for_mode(surface, output, framerate, feedback)
                self.objects[arg(3)] = "mode_feedback"
                self.send(arg(3), 0)  # mode_successful

    def surface_request(self, surface, opcode, arg):
        if opcode == 1:  # attach(buffer, x, y)
            self.attached = arg(0)
        elif opcode == 3:  # frame(callback)
            self.frame_callbacks.append(arg(0))
        elif opcode == 6:  # commit: the frame is taken at once
            if self.attached:
                self.send(self.attached, 0)  # wl_buffer.release
                self.attached = None
            for callback in self.frame_callbacks:
                self.callback_done(callback)
            self.frame_callbacks = []
            if surface == self.surface and not self.seat_offered:
                self.seat_offered = True
                self.announce(*SEAT)

    def seat_request(self, opcode, new_id):
        if opcode == 0:  # get_pointer
            self.objects[new_id] = "wl_pointer"
            self.pointers.append(new_id)
        elif opcode == 1:  # get_keyboard
            self.objects[new_id] = "wl_keyboard"
            self.keyboards.append(new_id)
            # Format 0, no keymap: weston then compiles its default one.
            null = os.open("/dev/null", os.O_RDONLY)
            try:
                self.send(new_id, 0, struct.pack("<II", 0, 0), fd=null)
            finally:
                os.close(null)
        if self.pointers and self.keyboards:
            self.on_seat_ready()

    def announce(self, name, interface, version):
        self.send(self.registry, 0, struct.pack("<I", name) + _string(interface)
                  + struct.pack("<I", version))

    def callback_done(self, callback):
        self.send(callback, 0, struct.pack("<I", _now_ms()))
        self.send(1, 1, struct.pack("<I", callback))  # wl_display.delete_id

    def bind(self, interface, version, new_id):
        self.objects[new_id] = interface
        if interface == "wl_shm":
            for shm_format in SHM_FORMATS:
                self.send(new_id, 0, struct.pack("<I", shm_format))
        elif interface == "wl_seat":
            self.send(new_id, 0, struct.pack("<I", POINTER_AND_KEYBOARD))
        elif interface == "wl_output":
            self.send(new_id, 0, struct.pack("<iiiii", 0, 0, 520, 290, 0) + _string("e2e")
                      + _string("seat") + struct.pack("<i", 0))  # geometry
            self.send(new_id, 1, struct.pack("<Iiii", 3, self.width, self.height, 60000))  # mode
            if version >= 2:
                self.send(new_id, 3, struct.pack("<i", 1))  # scale
                self.send(new_id, 2)  # done

    # -- input from the test -------------------------------------------------------------

    def command(self, line):
        words = line.split()
        if not words or self.surface is None:
            return "not ready"
        if words[0] == "motion":
            x, y = float(words[1]), float(words[2])
            if not self.pointer_inside:
                self.enter(x, y)
            for pointer in self.pointers:
                self.send(pointer, 2, struct.pack("<Iii", _now_ms(), _fixed(x), _fixed(y)))
        elif words[0] == "button":
            for pointer in self.pointers:
                self.send(pointer, 3, struct.pack("<IIII", self.next_serial(), _now_ms(),
                                                  int(words[1]), int(words[2])))
        elif words[0] == "key":
            for keyboard in self.keyboards:
                self.send(keyboard, 3, struct.pack("<IIII", self.next_serial(), _now_ms(),
                                                   int(words[1]), int(words[2])))
        else:
            return f"unknown command {words[0]!r}"
        self.flush()
        return "ok"

    def enter(self, x, y):
        """The pointer and the keyboard come onto the shown output."""
        self.pointer_inside = True
        for pointer in self.pointers:
            self.send(pointer, 0, struct.pack("<IIii", self.next_serial(), self.surface,
                                              _fixed(x), _fixed(y)))
        for keyboard in self.keyboards:
            self.send(keyboard, 1, struct.pack("<III", self.next_serial(), self.surface, 0))


def _read_messages(wayland, server, state):
    data, ancillary, _, _ = wayland.recvmsg(65536, socket.CMSG_SPACE(28 * 4))
    if not data:
        return False
    for level, kind, raw in ancillary:
        if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
            fds = array.array("i")
            fds.frombytes(raw[:len(raw) - len(raw) % fds.itemsize])
            state["fds"].extend(fds)
    state["bytes"] += data
    while len(state["bytes"]) >= 8:
        obj, word = struct.unpack_from("<II", state["bytes"])
        size, opcode = word >> 16, word & 0xffff
        if len(state["bytes"]) < size:
            break
        body, state["bytes"] = state["bytes"][8:size], state["bytes"][size:]
        # wl_shm.create_pool is the only request the module sends with a descriptor.
        takes_fd = server.objects.get(obj) == "wl_shm" and opcode == 0
        fds = [state["fds"].pop(0)] if takes_fd and state["fds"] else []
        server.handle(obj, opcode, body, fds)
    server.flush()
    return True


def main(control_path, width, height):
    wayland = socket.socket(fileno=int(os.environ["WAYLAND_SERVER_SOCKET"]))
    selector = selectors.DefaultSelector()
    control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)

    def open_control():
        if control.getsockname():
            return
        control.bind(control_path)
        control.listen()
        selector.register(control, selectors.EVENT_READ, "listen")

    server = Server(wayland, width, height, open_control)
    selector.register(wayland, selectors.EVENT_READ, "wayland")
    state = {"bytes": b"", "fds": []}
    lines = {}
    while True:
        for key, _ in selector.select():
            if key.data == "wayland":
                if not _read_messages(wayland, server, state):
                    return 0
            elif key.data == "listen":
                connection, _ = control.accept()
                lines[connection] = b""
                selector.register(connection, selectors.EVENT_READ, "control")
            else:
                connection = key.fileobj
                data = connection.recv(4096)
                if not data:
                    selector.unregister(connection)
                    del lines[connection]
                    connection.close()
                    continue
                lines[connection] += data
                while b"\n" in lines[connection]:
                    line, lines[connection] = lines[connection].split(b"\n", 1)
                    connection.sendall(server.command(line.decode()).encode() + b"\n")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])))
