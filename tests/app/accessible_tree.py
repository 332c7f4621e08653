#!/usr/bin/python3
# Reads the running program's accessible tree over the AT-SPI bus, as a
# screen reader would: each window's controls against a table of roles and
# names, and the name changes a calculation and a status line announce.
# Prints "ok: ..." per check and exits 1 on the first table that fails.
import sys
import time

import pyatspi
from gi.repository import GLib

APP = 'bdyuq'
# Roles a user acts on or reads: each must carry a name.
NAMED_ROLES = {'push button', 'text', 'check box', 'radio button', 'combo box', 'spin button', 'table',
               'menu item', 'check menu item', 'menu', 'page tab', 'image'}

# Per window: the (role, name) pairs its shown tree must hold. A name ending
# in ':' must begin the object's name (a label that also says its text).
WINDOWS = [
    ('YUQ Bearing/Distance', None, [
        ('text', 'From grid'), ('text', 'To grid'), ('push button', 'Calculate G-G'),
        ('radio button', 'Lat/Lon (x.x)'), ('radio button', 'Grid /Grid'), ('panel', 'Input mode'),
        ('label', 'Azimuth result'), ('label', 'Reciprocal azimuth result'), ('label', 'Kilometres result'),
        ('label', 'Miles result'), ('label', 'Home call sign:'), ('push button', 'Station Data Base'),
        ('menu item', 'Configure'), ('menu item', 'Rover'), ('menu item', 'Help'),
    ]),
    ('Convert D/M/S or Decimal Degrees', 'Convert', [
        ('text', 'Degrees'), ('text', 'Minutes'), ('text', 'Seconds'), ('text', 'Decimal Degrees'),
        ('text', 'Latitude degrees'), ('text', 'Latitude minutes'), ('text', 'Latitude seconds'),
        ('text', 'Longitude degrees'), ('text', 'Longitude minutes'), ('text', 'Longitude seconds'),
        ('text', 'Grid result'),
        ('push button', 'Convert to Decimal Degrees'), ('push button', 'Convert to D/M/S'),
        ('push button', 'Convert dms to Grid'), ('check box', 'South of Equator?'),
        ('check box', 'West of Greenwich?'), ('label', 'Decimal degrees result'), ('label', 'D/M/S result: D/M/S'),
        ('label', 'Latitude result: ---'), ('label', 'Longitude result: ---'),
    ]),
    ('YUQbd', 'Configure QTH', [
        ('text', 'Call Sign'), ('text', 'Latitude'), ('text', 'Longitude'), ('push button', 'Save'),
        ('label', 'Home grid: EM13NA'),
    ]),
    ('GPS', 'GPS Status', [
        ('text', 'gpsd host'), ('text', 'Port'), ('push button', 'Connect'), ('push button', 'Disconnect'),
        ('label', 'GPS status:'),
    ]),
    ('Rotator', 'Rotator', [
        ('text', 'Azimuth:'), ('push button', 'Turn to'), ('push button', 'Stop'), ('combo box', 'Model:'),
        ('text', 'Port:'), ('spin button', 'Offset:'), ('check box', 'Connect at start'),
        ('push button', 'Connect'), ('push button', 'Disconnect'), ('combo box', 'Speed:'),
        ('label', 'Rotator connection: Not connected.'), ('label', 'Rotator status'), ('label', 'Antenna heading: ---'),
    ]),
    ('Maidenhead Sub-Grids', 'SubGrids', [
        ('push button', 'Hide'), ('text', 'Sub-grid notes'), ('image', 'Sub-grid picture'),
    ]),
    ('Map', 'Map', [
        ('menu item', 'File'), ('menu item', 'View'),
    ]),
    ('Logger', 'Logger Window', [
        ('text', 'Last messages'), ('check box', 'Turn with the logger'), ('label', 'Logger status:'),
        ('push button', 'Listen'), ('spin button', 'WSJT-X port:'),
    ]),
    ('Grid Database', 'Rover Station Spreadsheet', [
        ('table', 'Station table'), ('text', 'Station file'), ('text', 'Find call sign'),
        ('push button', 'Load'), ('push button', 'Calculate'), ('push button', 'Print Spreadsheet'),
        ('push button', 'Add Row'), ('check box', 'kilometers'),
    ]),
]


def fail(text):
    print('FAIL: ' + text)
    sys.exit(1)


def find_app():
    end = time.time() + 30
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == APP:
                return app
        time.sleep(0.2)
    fail('the program is not on the accessibility bus')


def showing(obj):
    try:
        return obj.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def shown_tree(obj):
    """The object and its shown descendants (a hidden control hides its children)."""
    out = [obj]
    for child in obj:
        if child is not None and showing(child):
            out.extend(shown_tree(child))
    return out


def walk_all(obj):
    out = [obj]
    for child in obj:
        if child is not None:
            out.extend(walk_all(child))
    return out


def frame(app, title_part):
    for child in app:
        if child is not None and child.getRoleName() in ('frame', 'dialog', 'window') and \
                title_part in child.name and showing(child):
            return child
    return None


def wait_frame(app, title_part):
    end = time.time() + 10
    while time.time() < end:
        f = frame(app, title_part)
        if f is not None:
            return f
        time.sleep(0.2)
    shown = ['%s "%s"' % (c.getRoleName(), c.name) for c in app if c is not None and showing(c)]
    fail('no shown window "%s"; shown: %s' % (title_part, '; '.join(shown)))


def activate_menu_item(app, name):
    calc = frame(app, 'YUQ Bearing/Distance')
    for obj in walk_all(calc):
        # An entry of a menu, not the menu bar's title of the same name.
        if obj.getRoleName() in ('menu item', 'check menu item') and obj.name == name and \
                obj.parent is not None and obj.parent.getRoleName() == 'popup menu':
            action = obj.queryAction()
            action.doAction(0)
            return
    fail('no menu item "%s"' % name)


def labels_of(obj):
    """The names of the labels a control is labelled by (its caption)."""
    names = []
    try:
        for relation in obj.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                names.extend(relation.getTarget(i).name for i in range(relation.getNTargets()))
    except Exception:
        pass
    return names


def matches(obj, role, name):
    if obj.getRoleName() != role:
        return False
    # On AT-SPI a combo box's name is its current text; its caption comes
    # through the labelled-by relation, which screen readers read with it.
    names = [obj.name] + (labels_of(obj) if role == 'combo box' else [])
    return any(n.startswith(name) if name.endswith(':') else n == name for n in names)


def check_window(app, title, entry, expected):
    if entry:
        activate_menu_item(app, entry)
    win = wait_frame(app, title)
    tree = shown_tree(win)
    for role, name in expected:
        if not any(matches(o, role, name) for o in tree):
            seen = sorted({'%s "%s"' % (o.getRoleName(), o.name) for o in tree})
            fail('%s: no %s named "%s"; shown: %s' % (title, role, name, '; '.join(seen)))
    unnamed = [o.getRoleName() for o in tree if o.getRoleName() in NAMED_ROLES and not o.name.strip()]
    if unnamed:
        fail('%s: controls without a name: %s' % (title, ', '.join(unnamed)))
    print('ok: %s: %d roles and names as expected, every control named' % (title, len(expected)))


def named(win, role, name):
    for o in shown_tree(win):
        if matches(o, role, name):
            return o
    fail('no %s "%s"' % (role, name))


def expect_name_change(app, trigger, prefix, seconds=10):
    """Runs trigger() and waits for a name-change event from an object named prefix..."""
    seen = []

    def on_event(event):
        try:
            name = event.source.name
        except Exception:
            return
        seen.append(name)
        if name.startswith(prefix):
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_event, 'object:property-change:accessible-name')
    GLib.idle_add(lambda: (trigger(), False)[1])
    GLib.timeout_add(seconds * 1000, lambda: (pyatspi.Registry.stop(), False)[1])
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_event, 'object:property-change:accessible-name')
    hits = [n for n in seen if n.startswith(prefix)]
    if not hits:
        fail('no name change "%s..." announced; heard: %s' % (prefix, seen))
    return hits[-1]


def main():
    app = find_app()
    for title, entry, expected in WINDOWS:
        check_window(app, title, entry, expected)

    # A calculation: its result is announced by a name change on the result label.
    calc = frame(app, 'YUQ Bearing/Distance')
    named(calc, 'text', 'From grid').queryEditableText().setTextContents('EM13NA')
    named(calc, 'text', 'To grid').queryEditableText().setTextContents('EM15FL')
    button = named(calc, 'push button', 'Calculate G-G')
    heard = expect_name_change(app, lambda: button.queryAction().doAction(0), 'Azimuth result: ')
    if heard != 'Azimuth result: 347.5°':
        fail('announced "%s", expected "Azimuth result: 347.5°"' % heard)
    print('ok: the calculation announced "%s"' % heard)

    # A status line: connecting to a gpsd that is not there says so.
    gps = frame(app, 'GPS')
    if gps is None:
        fail('the GPS window is gone')
    host = named(gps, 'text', 'gpsd host')
    host.queryEditableText().setTextContents('127.0.0.1')
    named(gps, 'text', 'Port').queryEditableText().setTextContents(sys.argv[1] if len(sys.argv) > 1 else '1')
    connect = named(gps, 'push button', 'Connect')
    heard = expect_name_change(app, lambda: connect.queryAction().doAction(0), 'GPS status: ')
    print('ok: the GPS status line announced "%s"' % heard)


main()
