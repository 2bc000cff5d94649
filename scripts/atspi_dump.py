#!/usr/bin/python3
"""Reads Ulmavex over AT-SPI as a screen reader does, and checks what it hears.

Run by scripts/atspi-dump.sh on an X server with a session bus and the
accessibility bus (Debian's at-spi2-core). Starts the program three times:
empty, with a file to encrypt and with the container that makes, drives it
with the keyboard (xdotool) and prints the accessibility tree of the main
window, the help box, both password dialogs and an error box, checking:

- the main window lists no hidden hand-off check box, its status and result
  lines are status bars named by their text (empty at start), the focus is
  on «Зашифровать», and the result line's name change «Готово» is sent;
- the result line holds a notification, not showing while the line is empty,
  whose showing (the event Orca speaks wherever the focus is) is sent with
  the name «Готово» as the run ends, and never with an empty name; after a
  run of 60 MB too, with no more than 200 value events of the progress bar
  on the way;
- message boxes are alerts with their text as description and the default
  button focused; the help text is a text a reader moves through by line;
- the password fields are password texts named by the prompt (the first
  one, labelled by it too) and «Пароль ещё раз» (the second, with no label,
  so that it does not sound like the first), in the order they are on
  screen, and no typed character is sent in the clear in any event.

Usage: atspi_dump.py PROGRAM. Prints the dump and the failed checks; exits 1
when a check failed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Qt 6.4 answers the AT-SPI text calls that libatspi now calls deprecated.
warnings.filterwarnings("ignore", category=DeprecationWarning)

PASSWORD = "secret"
HELP_START = "     Программа Ulmavex служит"
failures = []
events = []
running = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what)
    if not condition:
        failures.append(what)


def pump(seconds=0.0):
    """Serves the bus for a while, so that events come in."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.05)


def wait_for(find, what, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump(0.2)
        found = find()
        if found:
            return found
    raise RuntimeError("timed out waiting for " + what)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)
    pump(0.4)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)
    pump(0.4)


def children(node):
    try:
        return [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return []


def descendants(node):
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def states(node):
    wanted = ["focused", "focusable", "showing", "editable", "selectable-text", "multi-line", "modal"]
    state_set = node.get_state_set()
    return [name for name in wanted if state_set.contains(getattr(Atspi.StateType, name.upper().replace("-", "_")))]


def labelled_by(node):
    names = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def text_of(node):
    if "Text" not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, -1)


def short(text, length=60):
    text = text.replace("\n", "\\n")
    return text if len(text) <= length else text[:length] + "…"


def dump(node, depth=0):
    node.clear_cache()
    line = "  " * depth + "[%s] %r" % (node.get_role_name(), node.get_name())
    if node.get_description():
        line += " description=%r" % short(node.get_description())
    line += " " + ",".join(states(node))
    if labelled_by(node):
        line += " labelled-by=%r" % labelled_by(node)
    text = text_of(node)
    if text and node.get_role() not in (Atspi.Role.LABEL, Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX):
        line += " text=%r" % short(text)
    print(line)
    for child in children(node):
        if child is not None:
            dump(child, depth + 1)


class Program:
    """One run of the program, found on the accessibility bus by its process."""

    def __init__(self, binary, config, *arguments):
        environment = dict(os.environ, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        self.process = subprocess.Popen([binary, *arguments], env=environment)
        running.append(self.process)
        self.app = wait_for(self._find_app, "the program on the accessibility bus")

    def _find_app(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except GLib.Error:
                pass
        return None

    def window(self, role, name=None):
        """The shown window of `role` (and `name`), waited for."""
        def find():
            self.app.clear_cache()
            for window in children(self.app):
                if window is None:
                    continue
                window.clear_cache()
                if window.get_role() == role and (name is None or window.get_name() == name) \
                        and window.get_state_set().contains(Atspi.StateType.SHOWING):
                    return window
            return None
        return wait_for(find, "a %s window %s" % (role.value_nick, name or ""))

    def gone(self, window):
        def find():
            window.clear_cache()
            try:
                return not window.get_state_set().contains(Atspi.StateType.SHOWING)
            except GLib.Error:
                return True
        wait_for(find, "the window to close")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def focused(window):
    window.clear_cache()
    for node in descendants(window):
        try:
            node.clear_cache()
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                return node
        except GLib.Error:
            pass
    return None


def of_role(window, role):
    window.clear_cache()
    found = []
    for node in descendants(window):
        try:
            node.clear_cache()
            if node.get_role() == role:
                found.append(node)
        except GLib.Error:
            pass
    return found


def on_event(event):
    try:
        source = event.source
        parent = source.get_parent()
        events.append((event.type, source.get_role(), source.get_name(), event.any_data, event.detail1,
                       parent.get_role() if parent is not None else None))
    except GLib.Error:
        events.append((event.type, None, None, event.any_data, event.detail1, None))


def notifications(line):
    line.clear_cache()
    return [child for child in children(line) if child is not None and child.get_role() == Atspi.Role.NOTIFICATION]


def main_window_checks(binary, config):
    print("\n== main window ==")
    program = Program(binary, config)
    main = program.window(Atspi.Role.FRAME, "Ulmavex 1.0")
    pump(1.0)
    dump(main)
    names = [node.get_name() for node in descendants(main)]
    check("CheckBox1" not in names and "CheckBox2" not in names, "no hidden hand-off check box in the tree")
    lines = of_role(main, Atspi.Role.STATUS_BAR)
    check([line.get_name() for line in lines] == ["", ""], "status and result lines: two status bars, empty names")
    notices = [notifications(line) for line in lines]
    check(len(notices) == 2 and not notices[0] and len(notices[1]) == 1
          and not notices[1][0].get_state_set().contains(Atspi.StateType.SHOWING),
          "the result line holds a notification, not showing while the line is empty")
    focus = focused(main)
    check(focus is not None and focus.get_name() == "Зашифровать", "the focus starts on «Зашифровать»")

    print("\n== help box (F10, Right, Enter) ==")
    key("F10", "Right", "Return")
    box = program.window(Atspi.Role.ALERT, "Ulmavex 1.0")
    pump(0.5)
    dump(box)
    check(box.get_description().startswith(HELP_START), "help box: an alert with the text as its description")
    focus = focused(box)
    check(focus is not None and focus.get_role() == Atspi.Role.PUSH_BUTTON and focus.get_name() == "OK",
          "help box: the focus on OK")
    key("Tab")
    text = focused(box)
    check(text is not None and text_of(text) is not None and text_of(text).startswith(HELP_START),
          "help box: Tab reaches the text")
    if text is not None and text_of(text) is not None:
        key("Down")
        text.clear_cache()
        caret = Atspi.Text.get_caret_offset(text)
        # What Orca asks for the line at the caret (Qt 6.4 answers the older
        # GetTextAtOffset, not GetStringAtOffset).
        line = Atspi.Text.get_text_at_offset(text, caret, Atspi.TextBoundaryType.LINE_START).content
        print("after Down: caret %d, line %r" % (caret, line))
        check(line.startswith("просмотра их содержимого"), "help box: Down moves the caret to the second line")
    key("Escape")
    program.gone(box)
    program.stop()


def encryption_checks(binary, config, work):
    print("\n== encryption password dialog (file on the command line) ==")
    source = os.path.join(work, "Отчёт.txt")
    program = Program(binary, config, source)
    dialog = program.window(Atspi.Role.DIALOG, "Введите пароль")
    pump(1.0)
    dump(dialog)
    fields = [node for node in children(dialog) if node.get_role() == Atspi.Role.PASSWORD_TEXT]
    check([field.get_name() for field in fields] == ["Введите пароль дважды, чтобы избежать ошибок:", "Пароль ещё раз"],
          "password fields named by the prompt and «Пароль ещё раз»")
    check(len(fields) == 2 and labelled_by(fields[0]) == ["Введите пароль дважды, чтобы избежать ошибок:"]
          and not labelled_by(fields[1]),
          "the first password field labelled by the prompt, the second by its own name alone")
    order = [node.get_role() for node in children(dialog)]
    check(order[:4] == [Atspi.Role.LABEL, Atspi.Role.PASSWORD_TEXT, Atspi.Role.PASSWORD_TEXT, Atspi.Role.PUSH_BUTTON],
          "children in the order they are on screen: prompt, both fields, then the buttons")
    focus = focused(dialog)
    check(focus is not None and fields and focus.get_name() == fields[0].get_name(), "the focus starts in the first field")

    type_text(PASSWORD)
    key("Tab")
    type_text(PASSWORD)
    for field in fields:
        field.clear_cache()
    check(all(text_of(field) == "*" * len(PASSWORD) for field in fields), "the fields read as «******»")
    key("Tab", "Return")  # Enter on the focused «Продолжить»
    save = program.window(Atspi.Role.DIALOG)
    pump(1.0)
    type_text(os.path.join(work, "Отчёт.coded"))
    key("Return")
    main = program.window(Atspi.Role.FRAME, "Ulmavex 1.0")
    wait_for(lambda: any(e[0].startswith("object:property-change:accessible-name") and e[1] == Atspi.Role.STATUS_BAR
                         and e[2] == "Готово" for e in events), "the result line's name change")
    result = [line.get_name() for line in of_role(main, Atspi.Role.STATUS_BAR)]
    print("status bars after the run: %r" % result)
    check(result[-1:] == ["Готово"], "the result line reads «Готово» and its name change was sent")
    # What Orca speaks of an object without the focus: a notification shown,
    # said by its name alone when it is inside a status bar.
    def shown_notifications():
        return [e for e in events if e[0] == "object:state-changed:showing" and e[4] == 1
                and e[1] == Atspi.Role.NOTIFICATION]
    wait_for(shown_notifications, "the notification's showing")
    pump(0.5)
    shown = shown_notifications()
    print("notifications shown: %r" % [(e[2], e[5] and e[5].value_nick) for e in shown])
    check([(e[2], e[5]) for e in shown] == [("Готово", Atspi.Role.STATUS_BAR)],
          "a notification in the result line is shown once, named «Готово»")
    check(os.path.exists(os.path.join(work, "Отчёт.coded")), "the container was written")
    program.stop()
    del save


def long_run_checks(binary, config, work):
    print("\n== a long run (60 MB) ==")
    source = os.path.join(work, "big.bin")
    with open(source, "wb") as big:
        big.truncate(60 << 20)
    program = Program(binary, config, source)
    program.window(Atspi.Role.DIALOG, "Введите пароль")
    pump(1.0)
    type_text(PASSWORD)
    key("Tab")
    type_text(PASSWORD)
    key("Tab", "Return")
    program.window(Atspi.Role.DIALOG)
    pump(1.0)
    start = len(events)
    type_text(os.path.join(work, "big.coded"))
    key("Return")
    def done():
        return [e for e in events[start:] if e[0] == "object:state-changed:showing" and e[4] == 1
                and e[1] == Atspi.Role.NOTIFICATION and e[2] == "Готово"]
    wait_for(done, "the notification «Готово» after the long run", timeout=120.0)
    pump(0.5)
    values = [e for e in events[start:] if e[0].startswith("object:property-change:accessible-value")
              and e[1] == Atspi.Role.PROGRESS_BAR]
    print("progress value events: %d" % len(values))
    check(0 < len(values) <= 200, "the progress bar sends at most 200 value events in a 600-block run")
    check(len(done()) == 1, "the result is announced after the long run")
    program.stop()


def decryption_checks(binary, config, work):
    print("\n== decryption password dialog and an error box ==")
    program = Program(binary, config, os.path.join(work, "Отчёт.coded"))
    dialog = program.window(Atspi.Role.DIALOG, "Введите пароль")
    pump(1.0)
    dump(dialog)
    fields = [node for node in children(dialog) if node.get_role() == Atspi.Role.PASSWORD_TEXT]
    check([field.get_name() for field in fields] == ["Введите пароль:"], "the field named by the prompt")
    check(fields and labelled_by(fields[0]) == ["Введите пароль:"], "the field labelled by the prompt")
    type_text("wrong")
    key("Tab", "Return")
    box = program.window(Atspi.Role.ALERT, "Error")
    pump(0.5)
    dump(box)
    check(box.get_description() == "Неверный пароль!", "error box: an alert with its text as description")
    focus = focused(box)
    check(focus is not None and focus.get_name() == "OK", "error box: the focus on OK")
    key("Return")
    program.gone(box)
    program.stop()


def leak_checks():
    print("\n== what the password fields sent ==")
    typed = [e for e in events if e[0].startswith("object:text-changed") and e[1] == Atspi.Role.PASSWORD_TEXT]
    for event in typed:
        print("%s %r" % (event[0], event[3]))
    check(len(typed) >= 2 * len(PASSWORD), "typing sent text-change events")
    check(all(set(str(e[3])) <= {"*"} for e in typed), "every text-change event of a password field is masked")
    clear = [e for e in events if any(c in str(e[3]) for c in ("secret", "wrong"))]
    check(not clear, "no event anywhere carries a typed password")


def main():
    binary = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="ulmavex-atspi-")
    config = os.path.join(work, "config")
    with open(os.path.join(work, "Отчёт.txt"), "w", encoding="utf-8") as source:
        source.write("quarterly figures\n")
    window_manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    Atspi.init()
    listener = Atspi.EventListener.new(on_event)
    listener.register("object:text-changed")
    listener.register("object:property-change:accessible-name")
    listener.register("object:state-changed:showing")
    listener.register("object:property-change:accessible-value")
    try:
        time.sleep(1)
        main_window_checks(binary, config)
        encryption_checks(binary, config, work)
        long_run_checks(binary, config, work)
        decryption_checks(binary, config, work)
        leak_checks()
    except RuntimeError as error:  # GLib.Error is one too
        traceback.print_exc()
        check(False, str(error))
    finally:
        for process in running:
            if process.poll() is None:
                process.kill()
                process.wait()
        window_manager.terminate()
        shutil.rmtree(work, ignore_errors=True)
    print("\n%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
