#!/usr/bin/python3
"""The window as an accessibility client meets it, over AT-SPI (pyatspi).

On every page of the window, every control one can act on that is shown must have a name, and no
two of them may share one: a screen reader tells controls apart only by what it says of them. The
service pages are not in the tree at all until the service code is typed (no tab, no control, no
action to find); typed into the test text through the accessibility interface, the code adds the
Download File page, which is then walked too. Firmware Updates never appears.

    walk.py PID SERVICE_CODE    (the window's process id; the code the window was given)

With VISTREL_WALK_LIST set it lists every control it checks, with its name and description.

Exits 0 when all holds, 1 with each fault on standard error.
"""

import os
import sys
import time

import pyatspi

# What one can act on. A page tab list is the container of the tabs (Qt names it by the selected
# tab); scroll bars are moved with their pane, which is the control.
INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_LINK,
}
# Controls whose children are parts of the one control (a list's entries, a spin box's field).
WHOLE = {pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON}
SERVICE_TABS = {"Download File", "文件下载", "Firmware Updates", "固件升级"}
LIMIT_S = 60  # a bound for a loaded machine; each wait ends as soon as its state holds
DUMP = bool(os.environ.get("VISTREL_WALK_LIST"))  # list every control as it is checked

faults = []


def fault(text):
    faults.append(text)
    print("accessibility walk: " + text, file=sys.stderr)


def wait_for(what, condition):
    end = time.time() + LIMIT_S
    while time.time() < end:
        try:
            result = condition()
        except Exception:  # the tree is changing under the client
            result = None
        if result:
            return result
        time.sleep(0.1)
    fault("gave up waiting for " + what)
    raise SystemExit(1)


def the_window(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid and app.childCount > 0:
            return app[0]
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def everything(node):
    """Every object under node, shown or not."""
    for child in node:
        if child is None:
            continue
        yield child
        yield from everything(child)


def shown_controls(node, path=()):
    """The interactive objects shown under node, with the path of names that leads to each."""
    for child in node:
        if child is None or not showing(child):
            continue
        role = child.getRole()
        here = path + (child.getRoleName() + " " + repr(child.name),)
        if role in INTERACTIVE:
            yield child, here
        if role not in WHOLE:
            yield from shown_controls(child, here)


def check_page(window, page):
    seen = {}
    for control, path in shown_controls(window):
        name = (control.name or "").strip()
        where = " > ".join(path[-3:])
        if not name:
            fault(f"{page}: a {control.getRoleName()} has no name ({where})")
            continue
        seen.setdefault(name, []).append(control.getRoleName())
        if DUMP: print("    ", control.getRoleName(), repr(name), repr(control.description))
        states = control.getState()
        if states.contains(pyatspi.STATE_READ_ONLY) and states.contains(pyatspi.STATE_EDITABLE):
            fault(f"{page}: {name!r} is read-only but says it is editable")
    for name, roles in seen.items():
        if len(roles) > 1:
            fault(f"{page}: {len(roles)} controls share the name {name!r} ({', '.join(roles)})")
    return len(seen)


def tab_list(window):
    for node in everything(window):
        if node.getRole() == pyatspi.ROLE_PAGE_TAB_LIST:
            return node
    return None


def tabs(window):
    tab_bar = tab_list(window)
    return [t for t in tab_bar if t is not None and t.getRole() == pyatspi.ROLE_PAGE_TAB]


def select_tab(window, index):
    """Presses the tab; Qt names the tab list by its current tab, which tells that it is shown."""
    tab = tabs(window)[index]
    tab.queryAction().doAction(0)
    wait_for("the tab " + repr(tab.name), lambda: tab_list(window).name == tab.name)
    time.sleep(0.2)  # the page's controls tell the bridge they are shown
    return tab.name.strip()


def walk_pages(window):
    for index in range(len(tabs(window))):
        page = select_tab(window, index)
        count = check_page(window, page)
        print(f"  {page}: {count} named controls")


def main():
    pid, code = int(sys.argv[1]), sys.argv[2]
    window = wait_for("the window in the accessibility tree", lambda: the_window(pid))
    wait_for("the window's tabs", lambda: tab_list(window) is not None and len(tabs(window)) >= 3)

    # Before the code: no service tab, and nothing of the service page anywhere in the tree.
    names = [t.name.strip() for t in tabs(window)]
    if len(names) != 3 or SERVICE_TABS & set(names):
        fault(f"before the service code the tabs are {names}")
    for node in everything(window):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name in ("Format", "Update"):
            fault(f"the service pages' {node.name!r} button is in the tree before the code")

    # The code typed into the test text (the Display Testing page).
    select_tab(window, 2)
    field = wait_for("the test text field", lambda: next(
        c for c, _ in shown_controls(window) if c.getRole() == pyatspi.ROLE_TEXT
        and c.getState().contains(pyatspi.STATE_EDITABLE)
        and c.name in ("Test text", "测试文本")))
    field.queryEditableText().setTextContents(code)
    wait_for("the Download File tab", lambda: len(tabs(window)) == 4)
    names = [t.name.strip() for t in tabs(window)]
    if names[3] not in SERVICE_TABS or any(n in names for n in ("Firmware Updates", "固件升级")):
        fault(f"after the service code the tabs are {names}")
    walk_pages(window)  # every page: the three and the one the code added

    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
