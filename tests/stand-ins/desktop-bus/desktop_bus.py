#!/usr/bin/python3
"""Stand-ins for the desktop services on a test's own session bus: the portal's FileChooser (with the
ProxyResolver and NetworkMonitor that GLib then asks too) and the file manager's org.freedesktop.FileManager1.

GTK (with GTK_USE_PORTAL=1) asks org.freedesktop.portal.Desktop for its file dialogs. This stand-in answers
each OpenFile or SaveFile call with the next entry of a JSON answer file, as a user would have answered the
dialog, and appends every call (method, title, options) to a log file as one JSON line:

  desktop_bus.py ANSWERS_FILE LOG_FILE

A file manager request (ShowFolders, ShowItems) is logged the same way and answered at once.

ANSWERS_FILE holds a JSON list; each call takes (and removes) its first entry: {"uris": ["file:///..."]} for
a chosen location, or {"cancel": true}. With no entry left the call is cancelled. "ready" goes to standard
output once both bus names are owned.
"""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = "org.freedesktop.portal.Desktop"
OBJECT_PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.FileChooser"
REQUEST_INTERFACE = "org.freedesktop.portal.Request"
# GLib sends its proxy look-ups and network-state questions to the portal too once GTK_USE_PORTAL is set:
# everything here is direct, and the network is there (without an answer the page would count as offline).
PROXY_INTERFACE = "org.freedesktop.portal.ProxyResolver"
NETWORK_INTERFACE = "org.freedesktop.portal.NetworkMonitor"
NETWORK_STATUS = {"available": True, "metered": False, "connectivity": 4}  # 4: full connectivity

FILE_MANAGER_NAME = "org.freedesktop.FileManager1"
FILE_MANAGER_PATH = "/org/freedesktop/FileManager1"
FILE_MANAGER_INTERFACE = "org.freedesktop.FileManager1"

FILE_MANAGER_INTROSPECTION = f"""
<node>
  <interface name="{FILE_MANAGER_INTERFACE}">
    <method name="ShowFolders">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>
"""

INTROSPECTION = f"""
<node>
  <interface name="{INTERFACE}">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{{sv}}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="{PROXY_INTERFACE}">
    <method name="Lookup">
      <arg type="s" name="uri" direction="in"/>
      <arg type="as" name="proxies" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="{NETWORK_INTERFACE}">
    <signal name="changed"/>
    <method name="GetAvailable"><arg type="b" name="available" direction="out"/></method>
    <method name="GetMetered"><arg type="b" name="metered" direction="out"/></method>
    <method name="GetConnectivity"><arg type="u" name="connectivity" direction="out"/></method>
    <method name="GetStatus"><arg type="a{{sv}}" name="status" direction="out"/></method>
    <method name="CanReach">
      <arg type="s" name="hostname" direction="in"/>
      <arg type="u" name="port" direction="in"/>
      <arg type="b" name="reachable" direction="out"/>
    </method>
    <property name="available" type="b" access="read"/>
    <property name="metered" type="b" access="read"/>
    <property name="connectivity" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def plain(value):
    """A GVariant's options as JSON-friendly values."""
    if isinstance(value, (bytes, bytearray)):
        return value.rstrip(b"\0").decode("utf-8", "replace")
    if isinstance(value, dict):
        return {key: plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value]
    return value


class Portal:
    def __init__(self, answers_path, log_path):
        self.answers_path = answers_path
        self.log_path = log_path
        self.counter = 0

    def next_answer(self):
        try:
            with open(self.answers_path, encoding="utf-8") as handle:
                answers = json.load(handle)
        except (OSError, ValueError):
            answers = []
        if not answers:
            return {"cancel": True}
        first, rest = answers[0], answers[1:]
        with open(self.answers_path, "w", encoding="utf-8") as handle:
            json.dump(rest, handle)
        return first

    def on_call(self, connection, sender, _path, interface, method, parameters, invocation):
        if interface == PROXY_INTERFACE:
            invocation.return_value(GLib.Variant("(as)", (["direct://"],)))
            return
        if interface == NETWORK_INTERFACE:
            answers = {
                "GetAvailable": GLib.Variant("(b)", (NETWORK_STATUS["available"],)),
                "GetMetered": GLib.Variant("(b)", (NETWORK_STATUS["metered"],)),
                "GetConnectivity": GLib.Variant("(u)", (NETWORK_STATUS["connectivity"],)),
                "GetStatus": GLib.Variant(
                    "(a{sv})",
                    ({
                        "available": GLib.Variant("b", NETWORK_STATUS["available"]),
                        "metered": GLib.Variant("b", NETWORK_STATUS["metered"]),
                        "connectivity": GLib.Variant("u", NETWORK_STATUS["connectivity"]),
                    },),
                ),
                "CanReach": GLib.Variant("(b)", (True,)),
            }
            invocation.return_value(answers[method])
            return
        _parent, title, options = parameters.unpack()
        self.counter += 1
        token = options.get("handle_token") or f"standin{self.counter}"
        sender_part = sender.lstrip(":").replace(".", "_")
        request_path = f"{OBJECT_PATH}/request/{sender_part}/{token}"
        answer = self.next_answer()
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": method, "title": title, "options": plain(options), "answer": answer}) + "\n")
        invocation.return_value(GLib.Variant("(o)", (request_path,)))

        def respond():
            # A real portal's answer always carries "uris", also when the user cancels (an empty list): GTK
            # reads the list without checking that it is there.
            if answer.get("cancel"):
                body = GLib.Variant("(ua{sv})", (1, {"uris": GLib.Variant("as", [])}))
            else:
                body = GLib.Variant("(ua{sv})", (0, {"uris": GLib.Variant("as", answer.get("uris", []))}))
            connection.emit_signal(sender, request_path, REQUEST_INTERFACE, "Response", body)
            return GLib.SOURCE_REMOVE

        # After the reply, as a real portal answers once the user has chosen.
        GLib.timeout_add(50, respond)

    def on_file_manager_call(self, _connection, _sender, _path, _interface, method, parameters, invocation):
        uris, startup_id = parameters.unpack()
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": method, "uris": list(uris), "startup_id": startup_id}) + "\n")
        invocation.return_value(None)

    def on_get_property(self, _connection, _sender, _path, _interface, name):
        if name == "version":
            return GLib.Variant("u", 3)
        if name == "connectivity":
            return GLib.Variant("u", NETWORK_STATUS["connectivity"])
        if name in NETWORK_STATUS:
            return GLib.Variant("b", NETWORK_STATUS[name])
        return None


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    portal = Portal(sys.argv[1], sys.argv[2])
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)

    def on_bus(connection, _name):
        for interface in node.interfaces:
            connection.register_object(OBJECT_PATH, interface, portal.on_call, portal.on_get_property, None)

    file_manager = Gio.DBusNodeInfo.new_for_xml(FILE_MANAGER_INTROSPECTION)
    owned = set()

    def on_file_manager_bus(connection, _name):
        connection.register_object(
            FILE_MANAGER_PATH, file_manager.interfaces[0], portal.on_file_manager_call, None, None
        )

    def on_name(_connection, name):
        owned.add(name)
        if len(owned) == 2:
            print("ready", flush=True)

    def on_lost(_connection, _name):
        print("file_chooser_portal: the bus name is taken or the bus is gone", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
    Gio.bus_own_name(
        Gio.BusType.SESSION, FILE_MANAGER_NAME, Gio.BusNameOwnerFlags.NONE, on_file_manager_bus, on_name, on_lost
    )
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
