#!/usr/bin/python3
"""Prints the text of every label of a running application, one a line, as a screen reader
reads them over the accessibility bus. Usage: atspi_labels.py APPLICATION-NAME [TIMEOUT]"""
import sys
import time

import pyatspi


def labels(node, out, depth=0):
    if depth > 30:
        return
    try:
        if node.getRole() == pyatspi.ROLE_LABEL and node.name:
            out.append(node.name)
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                labels(child, out, depth + 1)
    except Exception:  # a widget that went away while we walked the tree
        pass


def main():
    wanted = sys.argv[1].lower()
    deadline = time.time() + (float(sys.argv[2]) if len(sys.argv) > 2 else 10)
    while time.time() < deadline:
        found = []
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and (app.name or "").lower() == wanted:
                    labels(app, found)
                    if found:
                        break
        except Exception:  # an application that left the bus while we asked it
            found = []
        if found:
            print("\n".join(found))
            return 0
        time.sleep(0.3)
    print(f"no application {sys.argv[1]!r} with labels on the accessibility bus", file=sys.stderr)
    return 1


sys.exit(main())
