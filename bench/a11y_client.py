# An AT-SPI client for a11y_bench: it listens to the events a screen reader listens to, and
# reads the whole tree of every window that is created or activated.
import pyatspi


def walk(accessible):
    count = 1
    try:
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
