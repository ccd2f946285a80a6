#!/usr/bin/python3
"""A stand-in Secret Service (org.freedesktop.secrets) on a test's own session bus, whose one collection
("login", the default alias) starts locked and whose prompts nobody answers: an unlock or a store into the
locked collection gets a prompt that completes only when the caller dismisses it.

  secret_service.py

It speaks the parts of the Secret Service API that libsecret uses to find, read and keep an item: the plain
session, SearchItems, Unlock, GetSecrets, ReadAlias, the collection's CreateItem, the items' properties and
GetSecret, and prompts. The test opens the collection, as a user typing the password would, by calling
dev.velkor.Test.SecretService.Unlock on /dev/velkor/test, and locks it again with .Lock. "ready" goes to
standard output once the name is owned.
"""
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = "org.freedesktop.secrets"
SERVICE_PATH = "/org/freedesktop/secrets"
COLLECTION_PATH = "/org/freedesktop/secrets/collection/login"
DEFAULT_ALIAS_PATH = "/org/freedesktop/secrets/aliases/default"  # libsecret stores through the alias's path
SESSION_PATH = "/org/freedesktop/secrets/session/1"
CONTROL_PATH = "/dev/velkor/test"

INTROSPECTION = """
<node>
  <interface name="org.freedesktop.Secret.Service">
    <method name="OpenSession">
      <arg type="s" direction="in"/><arg type="v" direction="in"/>
      <arg type="v" direction="out"/><arg type="o" direction="out"/>
    </method>
    <method name="SearchItems">
      <arg type="a{ss}" direction="in"/><arg type="ao" direction="out"/><arg type="ao" direction="out"/>
    </method>
    <method name="Unlock">
      <arg type="ao" direction="in"/><arg type="ao" direction="out"/><arg type="o" direction="out"/>
    </method>
    <method name="GetSecrets">
      <arg type="ao" direction="in"/><arg type="o" direction="in"/><arg type="a{o(oayays)}" direction="out"/>
    </method>
    <method name="ReadAlias">
      <arg type="s" direction="in"/><arg type="o" direction="out"/>
    </method>
    <property name="Collections" type="ao" access="read"/>
  </interface>
  <interface name="org.freedesktop.Secret.Collection">
    <method name="CreateItem">
      <arg type="a{sv}" direction="in"/><arg type="(oayays)" direction="in"/><arg type="b" direction="in"/>
      <arg type="o" direction="out"/><arg type="o" direction="out"/>
    </method>
    <property name="Items" type="ao" access="read"/>
    <property name="Label" type="s" access="read"/>
    <property name="Locked" type="b" access="read"/>
    <property name="Created" type="t" access="read"/>
    <property name="Modified" type="t" access="read"/>
  </interface>
  <interface name="org.freedesktop.Secret.Item">
    <method name="GetSecret">
      <arg type="o" direction="in"/><arg type="(oayays)" direction="out"/>
    </method>
    <property name="Locked" type="b" access="read"/>
    <property name="Attributes" type="a{ss}" access="read"/>
    <property name="Label" type="s" access="read"/>
    <property name="Created" type="t" access="read"/>
    <property name="Modified" type="t" access="read"/>
  </interface>
  <interface name="org.freedesktop.Secret.Prompt">
    <method name="Prompt"><arg type="s" direction="in"/></method>
    <method name="Dismiss"/>
    <signal name="Completed"><arg type="b"/><arg type="v"/></signal>
  </interface>
  <interface name="dev.velkor.Test.SecretService">
    <method name="Unlock"/>
    <method name="Lock"/>
  </interface>
</node>
"""


class Service:
    def __init__(self, node):
        self.node = node
        self.locked = True
        self.items = {}  # path → {"attributes", "label", "secret"}
        self.prompts = 0
        self.prompt_results = {}
        self.connection = None
        self.created = int(time.time())

    def interface(self, name):
        return self.node.lookup_interface(name)

    def register(self, path, interface):
        self.connection.register_object(path, self.interface(interface), self.on_call, self.on_property, None)

    def matching(self, wanted):
        return [path for path, item in self.items.items() if all(item["attributes"].get(k) == v for k, v in wanted.items())]

    def new_prompt(self, result):
        """A prompt whose Completed signal, on dismissal, carries `result` (the type its caller expects)."""
        self.prompts += 1
        path = f"/org/freedesktop/secrets/prompt/p{self.prompts}"
        self.prompt_results[path] = result
        self.register(path, "org.freedesktop.Secret.Prompt")
        return path

    def secret_of(self, path):
        return (SESSION_PATH, b"", self.items[path]["secret"], "text/plain")

    def on_call(self, connection, _sender, path, interface, method, parameters, invocation):
        args = parameters.unpack()
        if interface == "org.freedesktop.Secret.Service":
            if method == "OpenSession":
                if args[0] != "plain":
                    invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", "plain only")
                    return
                invocation.return_value(GLib.Variant("(vo)", (GLib.Variant("s", ""), SESSION_PATH)))
            elif method == "SearchItems":
                found = self.matching(args[0])
                unlocked, locked = ([], found) if self.locked else (found, [])
                invocation.return_value(GLib.Variant("(aoao)", (unlocked, locked)))
            elif method == "Unlock":
                if self.locked:
                    invocation.return_value(GLib.Variant("(aoo)", ([], self.new_prompt(GLib.Variant("ao", [])))))
                else:
                    invocation.return_value(GLib.Variant("(aoo)", (list(args[0]), "/")))
            elif method == "GetSecrets":
                secrets = {} if self.locked else {p: self.secret_of(p) for p in args[0] if p in self.items}
                invocation.return_value(GLib.Variant("(a{o(oayays)})", (secrets,)))
            elif method == "ReadAlias":
                invocation.return_value(GLib.Variant("(o)", (COLLECTION_PATH if args[0] in ("default", "login") else "/",)))
        elif interface == "org.freedesktop.Secret.Collection" and method == "CreateItem":
            if self.locked:
                invocation.return_value(GLib.Variant("(oo)", ("/", self.new_prompt(GLib.Variant("o", "/")))))
                return
            properties, secret, replace = args
            attributes = dict(properties.get("org.freedesktop.Secret.Item.Attributes", {}))
            existing = self.matching(attributes) if replace else []
            item_path = existing[0] if existing else f"{COLLECTION_PATH}/i{len(self.items) + 1}"
            if not existing:
                self.register(item_path, "org.freedesktop.Secret.Item")
            self.items[item_path] = {
                "attributes": attributes,
                "label": properties.get("org.freedesktop.Secret.Item.Label", ""),
                "secret": bytes(secret[2]),
            }
            invocation.return_value(GLib.Variant("(oo)", (item_path, "/")))
        elif interface == "org.freedesktop.Secret.Item" and method == "GetSecret":
            if self.locked:
                invocation.return_dbus_error("org.freedesktop.Secret.Error.IsLocked", "locked")
                return
            invocation.return_value(GLib.Variant("((oayays))", (self.secret_of(path),)))
        elif interface == "org.freedesktop.Secret.Prompt":
            invocation.return_value(None)
            if method == "Dismiss":
                result = self.prompt_results[path]
                connection.emit_signal(None, path, interface, "Completed", GLib.Variant("(bv)", (True, result)))
            # Prompt: nobody answers it.
        elif interface == "dev.velkor.Test.SecretService" and method in ("Unlock", "Lock"):
            self.locked = method == "Lock"
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_property(self, _connection, _sender, path, interface, name):
        if interface == "org.freedesktop.Secret.Service" and name == "Collections":
            return GLib.Variant("ao", [COLLECTION_PATH])
        if interface == "org.freedesktop.Secret.Collection":
            values = {
                "Items": GLib.Variant("ao", list(self.items)),
                "Label": GLib.Variant("s", "Login"),
                "Locked": GLib.Variant("b", self.locked),
                "Created": GLib.Variant("t", self.created),
                "Modified": GLib.Variant("t", self.created),
            }
            return values.get(name)
        item = self.items.get(path)
        if interface == "org.freedesktop.Secret.Item" and item is not None:
            values = {
                "Locked": GLib.Variant("b", self.locked),
                "Attributes": GLib.Variant("a{ss}", item["attributes"]),
                "Label": GLib.Variant("s", item["label"]),
                "Created": GLib.Variant("t", self.created),
                "Modified": GLib.Variant("t", self.created),
            }
            return values.get(name)
        return None


def main():
    node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
    service = Service(node)
    loop = GLib.MainLoop()

    def on_bus(connection, _name):
        service.connection = connection
        service.register(SERVICE_PATH, "org.freedesktop.Secret.Service")
        service.register(COLLECTION_PATH, "org.freedesktop.Secret.Collection")
        service.register(DEFAULT_ALIAS_PATH, "org.freedesktop.Secret.Collection")
        service.register(CONTROL_PATH, "dev.velkor.Test.SecretService")

    def on_name(_connection, _name):
        print("ready", flush=True)

    Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *_: loop.quit())
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
