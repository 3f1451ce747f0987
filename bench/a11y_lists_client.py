# An AT-SPI client for a11y_lists_bench: it listens to the events a screen reader listens to, and
# reads the tree of every window that is created or activated, as a screen reader does when a
# window appears: every widget, but not the cells of tables (a screen reader reads those as the
# user moves through them).
import pyatspi

TABLES = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE)


def walk(accessible):
    count = 1
    try:
        if accessible.getRole() in TABLES:
            return count
        for i in range(accessible.childCount):
            child = accessible.getChildAtIndex(i)
            if child is not None:
                count += walk(child)
    except Exception:
        pass
    return count


def on_event(event):
    if event.type.startswith("window:"):
        walk(event.source)


pyatspi.Registry.registerEventListener(
    on_event, "object:children-changed", "object:state-changed", "object:property-change",
    "window:create", "window:activate", "focus:")
pyatspi.Registry.start()
