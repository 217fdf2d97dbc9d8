#!/usr/bin/python3
"""Presses the button of a running application that carries this name, as a screen reader's
user would, over the accessibility bus: where no pointer or keyboard can be driven (a headless
Wayland compositor). Usage: atspi_press.py APPLICATION-NAME BUTTON-NAME [TIMEOUT]"""
import sys
import time

import pyatspi


def find(node, name, depth=0):
    if depth > 30:
        return None
    try:
        if node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON) and \
                node.name == name:
            return node
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                found = find(child, name, depth + 1)
                if found is not None:
                    return found
    except Exception:  # a widget that went away while we walked the tree
        pass
    return None


def main():
    wanted, button = sys.argv[1].lower(), sys.argv[2]
    deadline = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 10)
    while time.time() < deadline:
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is None or (app.name or "").lower() != wanted:
                    continue
                node = find(app, button)
                if node is not None:
                    action = node.queryAction()
                    for k in range(action.nActions):
                        if action.getName(k) in ("Press", "press", "click"):
                            action.doAction(k)
                            return 0
        except Exception:  # an application that left the bus while we asked it
            pass
        time.sleep(0.3)
    print(f"no button {button!r} of {sys.argv[1]!r} on the accessibility bus", file=sys.stderr)
    return 1


sys.exit(main())
