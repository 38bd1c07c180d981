"""The whole job as a user does it, driven through the accessibility tree: sign in on the
sandbox's page in headless Chromium, fill the upload window, publish, then check what the
service holds, what was stored, what was left behind; then open the window again and see
the stored sign-in used without a browser."""

import json
import os
import plistlib
import re
import shutil
import struct
import subprocess
import time
import urllib.parse

import sandbox as sandbox_mod
import texts

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
# The module's texts in the language the run's user speaks (English unless the run asks for
# another): every window, control and message below is named by its key in the string table.
T = texts.Texts(SOURCE_DIR)


def use_language(source_dir, language):
    global T
    T = texts.Texts(source_dir, language or "en")
    return T


UPLOAD_WINDOW = "Publish to Flickr"
ALERT_AUTH_START = "AuthorizationStart_title"
ALERT_AUTH_CONTINUE = "AuthorCont_title"
ALERT_DONE = "UploadComplete_title"
PROGRESS = "Progress"
NEW_SET_SHEET = "New Photoset"

# What the form is filled with; non-ASCII throughout, a tag of several words in quotes.
FORM = {
    "title": "Lichtung bei Zürich — 夕暮れ",
    "description": "Ein Abend am Waldrand.\nÉté, crème brûlée, 東京 — and a second line.",
    "tags": 'Zürich "crème brûlée" 東京 e2e',
    "new_set_title": "Été à Kyōto",
    "new_set_description": "Nouveau — créé pendant l’envoi",
    "existing_set": "Holidays",
    "untouched_set": "Garden",
    "size_entry": "800 pixels",
    "longest_side": 800,
}


class Failed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def wait_until(predicate, timeout, what, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


# ---- small readers ----------------------------------------------------------------------

def opened_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return [line.strip() for line in f if line.strip()]
    except FileNotFoundError:
        return []


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{os.path.basename(path)} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def tree_entries(folder):
    out = set()
    for base, dirs, files in os.walk(folder):
        for n in dirs + files:
            out.add(os.path.relpath(os.path.join(base, n), folder))
    return out


def preferences_file(env):
    config = env.get("XDG_CONFIG_HOME") or os.path.join(env["HOME"], ".config")
    return os.path.join(config, "easel", "easel.plist")


def stored_defaults(env):
    path = preferences_file(env)
    check(os.path.exists(path), f"no preferences were stored at {path}")
    with open(path, "rb") as f:
        prefs = plistlib.load(f)
    defaults = prefs.get("QuorvelleDefaults")
    check(isinstance(defaults, dict), f"the preferences hold no QuorvelleDefaults: keys {sorted(prefs)}")
    return defaults


def stored_token(session, account, auth="legacy"):
    """The account's sign-in as a later opening finds it: in the session's keyring, with
    only the account's name, no token, left in the preferences file. An OAuth sign-in comes
    back as a sandbox.OAuthToken (its token and the token's secret)."""
    defaults = stored_defaults(os.environ)
    if auth == "oauth":
        accounts = defaults.get("OAuthAccounts") or {}
        check(account in accounts, f"{account} is not among the stored OAuth accounts {sorted(accounts)}")
        check(not any(accounts[account].get(k) for k in ("Token", "TokenSecret")),
              f"the token or its secret of {account} was left in the preferences file")
    else:
        accounts = defaults.get("Accounts") or {}
        check(account in accounts, f"{account} is not among the stored accounts {sorted(accounts)}")
        check(accounts[account] == "", f"the token of {account} was left in the preferences file")
    item = session.keyring_item(f"Quorvelle \u2014 Flickr sign-in for {account}", auth)
    check(item, f"the keyring holds no {auth} sign-in for {account}")
    stored = json.loads(item)
    token = stored.get("token")
    check(isinstance(token, str) and token, f"the keyring's item for {account} holds no token")
    if auth == "oauth":
        check(isinstance(stored.get("secret"), str) and stored["secret"],
              f"the keyring's item for {account} holds no token secret")
        return sandbox_mod.OAuthToken(token, stored["secret"])
    return token


# ---- the window, through AT-SPI ---------------------------------------------------------

class Ui:
    def __init__(self, drv, app):
        self.drv = drv
        self.app = app

    # Windows, sheets and controls are asked for by their texts' keys; a photoset or a list
    # entry the user made is no key and is asked for as it reads.
    def dialog(self, key, timeout=60):
        title = T(key)
        return self.drv.wait_for(self.app, ("dialog", "frame", "window", "alert", "filler"), title, timeout, f"the {title!r} window")

    def dialog_now(self, key):
        # Windows and sheets are the application's direct children: no deep walk needed,
        # which keeps a watch loop quick.
        title = T(key)
        return [d for d in self.drv.children(self.app)
                if self.drv.name(d) == title and self.drv.is_showing(d)]

    def press(self, root, key, timeout=20):
        label = T(key)
        button = self.drv.wait_for(root, ("push button",), label, timeout, f"the button {label!r}")
        wait_until(lambda: self.drv.is_enabled(button), timeout, f"the button {label!r} to be enabled")
        self.drv.act(button)

    def control(self, root, roles, key, timeout=20):
        label = T(key)
        return self.drv.wait_for(root, roles, label, timeout, f"the control {label!r}")

    def type_into(self, root, label, value):
        field = self.control(root, ("text", "entry", "paragraph", "editbar"), label)
        self.drv.set_text(field, value)
        wait_until(lambda: self.drv.text_of(field) == value, 10, f"{label!r} to read {value!r}")

    def choose_radio(self, root, label):
        radio = self.control(root, ("radio button",), label)
        self.drv.act(radio)
        wait_until(lambda: self.drv.is_checked(radio), 10, f"{label!r} to be chosen")

    def set_box(self, root, label, on=True):
        box = self.control(root, ("check box",), label)
        if self.drv.is_checked(box) != on:
            self.drv.act(box)
        wait_until(lambda: self.drv.is_checked(box) == on, 10, f"{label!r} to be {'on' if on else 'off'}")

    def show_page(self, root, key):
        # The tab list names itself after the page shown.
        label = T(key)
        tab = self.control(root, ("page tab",), key)
        lists = [l for l in self.drv.find_all(root, ("page tab list",)) if tab in self.drv.children(l)]
        check(lists, f"the tab {label!r} is in no tab list")
        self.drv.act(tab)
        wait_until(lambda: self.drv.name(lists[0]) == label, 10, f"the page {label!r} to show")

    def combo_offering(self, root, entry, timeout=20):
        """The drop-down list that offers `entry`. Qt names a combo box after the entry it
        shows, not after its accessible name, so it is found by what it lists."""
        return wait_until(lambda: next((c for c in self.drv.find_all(root, ("combo box",))
                                        if entry in self.combo_entries(c)), None),
                          timeout, f"a drop-down list offering {entry!r}")

    def choose_in_combo(self, root, entry):
        """Picks the entry whose key is `entry` the way a mouse user does: open the list, click the entry.

        A closed list still calls its entries showing and gives them places that are not on
        the screen, so the list counts as open only when the drop-down says it is expanded
        and the entry lies inside the opened list. An opened list also ignores a button
        release that comes within a double-click interval of its opening (the click that
        opened it must pick nothing), so the entry is clicked once its place has held past
        that interval. A click the list did not take is tried again before the run fails."""
        entry = T(entry)
        combo = self.combo_offering(root, entry)
        if self.combo_value(combo) == entry:
            return combo
        for _ in range(3):
            item = self.open_combo_at(combo, entry)
            try:
                self.drv.click(item)
            except self.drv.DriverError:
                continue  # the list closed or moved between reading its place and the click
            try:
                wait_until(lambda: self.combo_value(combo) == entry, 4, f"the list to show {entry!r}")
                return combo
            except Failed:
                pass
        wait_until(lambda: self.combo_value(combo) == entry, 5, f"the list to show {entry!r}")
        return combo

    def open_combo_at(self, combo, entry):
        """Opens the list (unless it is open) and returns `entry` once it keeps its place
        inside the opened list."""
        def opened_list():
            if not self.drv.is_expanded(combo):
                return None
            return next((c for c in self.drv.children(combo) if self.drv.role(c) == "list"
                         and self.drv.is_showing(c)), None)

        def placed_item():
            shown = opened_list()
            frame = self.drv.extents(shown) if shown else None
            if not frame:
                return None
            for c in self.drv.walk(shown):
                if self.drv.role(c) == "list item" and self.drv.name(c) == entry:
                    place = self.drv.extents(c)
                    inside = (place and place[2] > 0 and place[3] > 0
                              and frame[0] <= place[0] + place[2] // 2 <= frame[0] + frame[2]
                              and frame[1] <= place[1] + place[3] // 2 <= frame[1] + frame[3])
                    return (c, place) if inside else None
            return None

        if opened_list() is None:
            self.drv.click(combo)
        wait_until(opened_list, 10, "the drop-down list to open")
        first = wait_until(placed_item, 10, f"the entry {entry!r} to show in the opened list")
        item, last = first
        held_since = time.monotonic()
        while time.monotonic() - held_since < 0.6:
            time.sleep(0.1)
            now = wait_until(placed_item, 10, f"the entry {entry!r} to stay in the opened list")
            if now[1] != last:
                item, last = now
                held_since = time.monotonic()
        return item

    def combo_entries(self, combo):
        out = []
        for child in self.drv.walk(combo):
            if child is combo:
                continue
            if self.drv.role(child) in ("list item", "menu item", "table cell"):
                out.append(self.drv.name(child))
        return out

    def combo_value(self, combo):
        # Qt gives a combo box the entry it shows as its name.
        return self.drv.name(combo)

    def set_cells(self, table):
        return [c for c in self.drv.walk(table) if self.drv.role(c) in ("table cell", "list item", "check box")
                and self.drv.name(c)]

    def cell(self, table, title, timeout=30):
        return wait_until(lambda: next((c for c in self.set_cells(table) if self.drv.name(c) == title), None),
                          timeout, f"the photoset {title!r} in the list")

    def tick(self, table, title):
        """Ticks a photoset with a click on its row, the way the list takes it: the list
        answers clicks itself and shows no checked state to accessibility, so the result
        is checked on the service after the export."""
        cell = self.cell(table, title)
        self.drv.click(cell)
        wait_until(lambda: self.drv.is_selected(self.cell(table, title)), 10, f"the row {title!r} to take the click")


# ---- the browser ------------------------------------------------------------------------

def authorize_in_chromium(session, args, url, user, timeout=180, screenshot=None):
    """Signs in and presses Authorize on the sandbox's page in headless Chromium."""
    script = os.path.join(args.source_dir, "tests", "support", "browser", "authorize.mjs")
    check(os.path.exists("/usr/bin/chromium") or os.environ.get("QUORVELLE_CHROMIUM"),
          "Chromium is not installed (scripts/setup installs it)")
    check(shutil.which("node"), "Node.js is not installed (scripts/setup installs it)")
    check(os.path.isdir(os.path.join(args.source_dir, "node_modules", "playwright-core")),
          "node_modules/playwright-core is missing (run scripts/setup)")
    log = open(os.path.join(session.workdir, "chromium.log"), "wb")
    argv = ["node", script, "--url", url, "--user", user] + (["--screenshot", screenshot] if screenshot else [])
    # The browser puts itself in a session of its own; the driver still collects it if it
    # outlives node (the driver is a subreaper).
    proc = session.popen("browser", argv, cwd=args.source_dir, stdout=subprocess.PIPE, stderr=log)
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.terminate()
        proc.wait()
        raise Failed(f"the browser did not finish the sign-in within {timeout} s (see chromium.log)")
    reports = [json.loads(line) for line in out.decode("utf-8", "replace").splitlines() if line.startswith("{")]
    check(proc.returncode == 0 and reports and reports[-1].get("authorized"),
          f"the sign-in page did not end authorized: {reports} (exit {proc.returncode})")
    return {"signinShown": reports[-1].get("signinShown"), "authorized": True,
            "page_said": reports[-1].get("text", "")[:200]}


# ---- the scenario -----------------------------------------------------------------------

def prepare(session, args, result):
    """Starts the sandbox and works out easel's environment for talking to it."""
    work = session.workdir
    tls_dir = getattr(args, "tls_dir", None)
    tls = (os.path.join(tls_dir, "server.pem"), os.path.join(tls_dir, "server.key")) if tls_dir else None
    sb = sandbox_mod.Sandbox(args.sandbox, work, seed=args.seed, log=session.log, popen=session.popen,
                             tls=tls).start()
    opened = os.path.join(work, "opened.log")
    if os.path.exists(opened):
        os.remove(opened)  # a folder used before must not answer for this run
    opener = os.path.join(os.path.dirname(os.path.abspath(__file__)), "opener.sh")
    env = {
        "QUORVELLE_FLICKR_BASE_URL": sb.url,
        "QUORVELLE_FLICKR_AUTH": getattr(args, "auth", None) or "legacy",
        "QUORVELLE_OPEN_COMMAND": opener,
        "BROWSER": opener,
        "E2E_OPENED_LOG": opened,
    }
    if args.osascript:
        env["QUORVELLE_OSASCRIPT"] = args.osascript
    if tls:
        # The module trusts the test authority through this, beside the system's.
        env["SSL_CERT_FILE"] = os.path.join(tls_dir, "ca.pem")
        os.environ["SSL_CERT_FILE"] = env["SSL_CERT_FILE"]  # and so does the driver's own checking
    # The module speaks the run's language whatever the machine's locale is.
    env.update(use_language(args.source_dir, getattr(args, "language", None)).environment())
    result["language"] = T.language
    result["sandbox"] = sb.url
    return sb, env, opened


def sign_in(ui, args, session, opened, result, screenshot=None, before_done=None):
    oauth = getattr(args, "auth", None) == "oauth"
    alert = ui.dialog(ALERT_AUTH_START, 60)
    ui.press(alert, "AuthorizationStart_defBtn")
    path = "/services/oauth/authorize" if oauth else "/services/auth/"
    line = wait_until(lambda: next((l for l in opened_lines(opened) if path in l), None), 60,
                      "the sign-in page to be opened")
    page = urllib.parse.urlsplit(line)
    query = urllib.parse.parse_qs(page.query)
    check(page.hostname == "127.0.0.1", f"the sign-in page is not the sandbox's: {page.hostname}")
    if oauth:
        check(query.get("perms") == ["write"] and query.get("oauth_token"),
              f"the authorization address lacks perms=write or oauth_token: {sorted(query)}")
    else:
        check(query.get("perms") == ["write"] and query.get("frob") and query.get("api_sig"),
              f"the sign-in address lacks perms=write, frob or api_sig: {sorted(query)}")
    session.log("approving the sign-in in headless Chromium")
    result["browser"] = authorize_in_chromium(session, args, line, "demo", screenshot=screenshot)
    if oauth:
        # The service sent the browser back to the module's listener, which ends the wait by
        # itself: nobody presses Done.
        check(result["browser"]["page_said"] == T("RedirectPage_title"),
              f"the browser did not end on the module's own page: {result['browser']['page_said']!r}")
        wait_until(lambda: not ui.dialog_now(ALERT_AUTH_CONTINUE), 60,
                   "the authorization alert to close after the browser came back")
        return
    cont = ui.dialog(ALERT_AUTH_CONTINUE, 60)
    if before_done:
        before_done(cont)
    ui.press(cont, "AuthorCont_defBtn")


def upload_window(ui, timeout=60):
    return ui.dialog(UPLOAD_WINDOW, timeout)


def account_shown(ui, window):
    labels = ui.drv.described(window, T("Signed-in account"))
    return ui.drv.name(labels[0]) if labels else ""


def wait_signed_in(ui, window, user, timeout=90):
    expected = T.format("Logged in as %@", user)
    return wait_until(lambda: account_shown(ui, window) == expected, timeout,
                      f"the window to show {expected!r} (it shows {account_shown(ui, window)!r})")


def progress_texts(ui):
    return [ui.drv.name(s) for sheet in ui.dialog_now(PROGRESS) for s in ui.drv.described(sheet, T("Status"))]


# What the picture says of itself (tests/conversion/photo_fixture.cpp writes it).
PICTURE = {
    "title": "Harbour at dawn",
    "description": "Boats in the morning mist",
    "tags": 'harbour "morning mist"',
    "taken": "2021-06-15 10:20:30",
    "camera": "Canon EOS 5D Mark IV",
    "place_name": "Paris",
}


def prefilled(ui, window, timeout=15):
    """The Description page's fields as the window filled them, before anything is typed.
    The picture is read in the background, so the title is given a moment to arrive."""
    fields = {key: ui.control(window, ("text", "entry", "paragraph", "editbar"), label)
              for key, label in (("title", "Title"), ("description", "Description"), ("tags", "Tags"))}
    deadline = time.monotonic() + timeout
    while not ui.drv.text_of(fields["title"]) and time.monotonic() < deadline:
        time.sleep(0.1)
    return {key: ui.drv.text_of(field) for key, field in fields.items()}


def fill_form(ui, window, result):
    drv = ui.drv
    ui.show_page(window, "Description")
    result["prefilled"] = prefilled(ui, window)
    ui.type_into(window, "Title", FORM["title"])
    ui.type_into(window, "Description", FORM["description"])
    ui.type_into(window, "Tags", FORM["tags"])
    ui.set_box(window, "Add the tag Quorvelle", True)

    ui.show_page(window, "Photosets")
    table = ui.control(window, ("table", "tree table", "list"), "Photosets")
    ui.cell(table, FORM["existing_set"])
    ui.cell(table, FORM["untouched_set"])
    ui.tick(table, FORM["existing_set"])
    ui.press(window, "New Photoset")
    sheet = ui.dialog(NEW_SET_SHEET, 30)
    ui.type_into(sheet, "Photoset title", FORM["new_set_title"])
    ui.type_into(sheet, "Photoset description", FORM["new_set_description"])
    ui.press(sheet, "Add Photoset")
    wait_until(lambda: not ui.dialog_now(NEW_SET_SHEET), 30, "the New Photoset sheet to close")
    # A photoset added here is ticked already; it is made on the service with the export.
    ui.cell(table, FORM["new_set_title"], 60)
    result["sets_shown"] = [drv.name(c) for c in ui.set_cells(table)]

    ui.show_page(window, "Settings")
    ui.choose_radio(window, "Private")
    ui.set_box(window, "Visible to family", True)
    ui.set_box(window, "Visible to friends", False)
    ui.choose_radio(window, "Moderate")
    ui.choose_radio(window, "Screenshot")
    ui.choose_radio(window, "PNG")
    ui.choose_in_combo(window, FORM["size_entry"])
    ui.set_box(window, "Remove location from the uploaded copy", True)


# What the progress sheet may say during an export, in this order.
PROGRESS_TEXTS = ("Converting file for uploading", "Upload file %@", "%@ uploaded (of %@)",
                  "Upload complete, waiting for Flickr response...")


def is_progress_text(text):
    return any(T.pattern(key).match(text) for key in PROGRESS_TEXTS)


def upload_button_and_sheet(ui, window):
    """The Upload button once it is enabled, the progress sheets and their status lines. The
    sheet is made with the window and only shown during work: its status line is found
    first, so a watch reads one label instead of walking the tree."""
    drv = ui.drv
    upload = drv.wait_for(window, ("push button",), T("Upload"), 20, "the Upload button")
    wait_until(lambda: drv.is_enabled(upload), 30, "the Upload button to be enabled")
    sheets = [d for d in drv.children(ui.app) if drv.name(d) == T(PROGRESS)]
    status = [s for sheet in sheets for s in drv.described(sheet, T("Status"))]
    return upload, sheets, status


def watch_upload(ui, window, session, timeout=300, each_poll=None):
    """Presses Upload and follows the progress sheet to the completion alert. Returns the
    progress texts seen, in order, the seconds from the press to the alert, and the alert."""
    drv = ui.drv
    upload, _, status = upload_button_and_sheet(ui, window)
    started = time.monotonic()
    drv.act(upload)
    seen = []
    deadline = started + timeout
    while True:
        if each_poll:
            each_poll()
        for label in status:
            text = drv.name(label)
            if text and (not seen or seen[-1] != text):
                seen.append(text)
        tops = drv.children(ui.app)
        for top in tops:
            n = drv.name(top)
            if n == T(ALERT_DONE) and drv.is_showing(top):
                return seen, time.monotonic() - started, top
            if drv.role(top) in ("dialog", "alert") and n not in (T(PROGRESS), T(NEW_SET_SHEET), "") \
                    and drv.is_showing(top):
                texts = [drv.name(a) for a in drv.find_all(top, ("label",))]
                raise Failed(f"an alert came up instead of the completion: {n!r} {texts}; progress seen: {seen}")
        if not status:
            status = [s for sheet in tops if drv.name(sheet) == T(PROGRESS) for s in drv.described(sheet, T("Status"))]
        if time.monotonic() > deadline:
            raise Failed(f"no completion alert within {timeout} s; progress seen: {seen}")
        time.sleep(0.02)


def megabytes(amount):
    """An amount the sheet shows ("12.5 Mb", "16 Kb", in the run's language) in megabytes."""
    for key, scale in (("%@ Mb", 1), ("%@ Kb", 1 / 1000)):
        number = T.fills(key, amount)
        if number:
            digits = re.sub(r"[^0-9,.]", "", number[0])
            # One separator is the decimal one; a second kind before it groups thousands.
            if "," in digits and "." in digits:
                digits = digits.replace("," if digits.rfind(".") > digits.rfind(",") else ".", "")
            return float(digits.replace(",", ".")) * scale
    return None


def counted(text):
    """(sent, total) in megabytes from the sheet's count of the bytes sent, else None."""
    amounts = T.fills("%@ uploaded (of %@)", text)
    if not amounts:
        return None
    sent, total = (megabytes(a) for a in amounts)
    return (sent, total) if sent is not None and total is not None else None


def stop_during_upload(ui, window, timeout=240):
    """Presses Upload, follows the sheet's byte counts until they have gone up at least
    twice, then presses the sheet's Stop. Returns the texts seen and the counts read."""
    drv = ui.drv
    upload, sheets, status = upload_button_and_sheet(ui, window)
    check(status, "the progress sheet has no status line to follow")
    stop = drv.wait_for(sheets[0], ("push button",), T("Stop"), 10, "the progress sheet's Stop")
    drv.act(upload)
    seen, counts = [], []
    deadline = time.monotonic() + timeout
    while True:
        for label in status:
            text = drv.name(label)
            if text and (not seen or seen[-1] != text):
                seen.append(text)
                if counted(text):
                    counts.append(counted(text))
        rising = [c for i, c in enumerate(counts) if i == 0 or c[0] > counts[i - 1][0]]
        if len(rising) >= 3 and counts[-1][0] < counts[-1][1]:
            break
        for top in drv.children(ui.app):
            n = drv.name(top)
            if n == T(ALERT_DONE) and drv.is_showing(top):
                raise Failed(f"the upload ended before Stop could be pressed; progress seen: {seen}")
            if drv.role(top) in ("dialog", "alert") and n not in (T(PROGRESS), T(NEW_SET_SHEET), T(UPLOAD_WINDOW), "") \
                    and drv.is_showing(top):
                said = [drv.name(a) for a in drv.find_all(top, ("label",))]
                raise Failed(f"an alert came up during the upload: {n!r} {said}; progress seen: {seen}")
        if time.monotonic() > deadline:
            raise Failed(f"the byte counts did not go up within {timeout} s; progress seen: {seen}")
        time.sleep(0.02)
    drv.act(stop)
    return seen, counts


def tls_libraries(pid):
    """The TLS pieces mapped into a process: Qt's OpenSSL backend and OpenSSL itself. Qt
    says it supports TLS exactly when its backend could load them."""
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as f:
        files = {os.path.basename(line.split()[-1]) for line in f if "/" in line}
    return sorted(n for n in files if re.match(r"lib(qopensslbackend|ssl|crypto)\.so", n))


def verify_service(sb, token, photo_id, result):
    info = sb.call("flickr.photos.getInfo", token=token, photo_id=photo_id)["photo"]
    tags = [t.get("raw") or t.get("_content") for t in info.get("tags", {}).get("tag", [])]
    visibility = info.get("visibility", {})
    upload = info.get("upload", {})
    result["photo"] = {
        "id": photo_id,
        "title": info.get("title", {}).get("_content"),
        "description": info.get("description", {}).get("_content"),
        "tags": tags,
        "visibility": {k: visibility.get(k) for k in ("ispublic", "isfriend", "isfamily")},
        "safety_level": upload.get("safety_level", info.get("safety_level")),
        "content_type": upload.get("content_type"),
        "hidden": upload.get("hidden"),
        "size": upload.get("size"),
        "owner": info.get("owner", {}).get("username"),
        "format": info.get("originalformat"),
    }
    p = result["photo"]
    check(p["title"] == FORM["title"], f"title on the service: {p['title']!r}")
    check(p["description"] == FORM["description"], f"description on the service: {p['description']!r}")
    # The service reads the tags text as Flickr does: blank-separated, a quoted phrase one
    # tag, each kept as typed; the product tag comes last.
    check(tags == ["Zürich", "crème brûlée", "東京", "e2e", "Quorvelle"], f"tags on the service: {tags}")
    check(str(visibility.get("ispublic")) == "0" and str(visibility.get("isfamily")) == "1"
          and str(visibility.get("isfriend")) == "0", f"visibility on the service: {visibility}")
    check(str(p["safety_level"]) == "2", f"safety level on the service: {p['safety_level']!r} (2 is moderate)")
    check(str(p["content_type"]) == "2", f"content type on the service: {p['content_type']!r} (2 is screenshot)")
    check(p["owner"] == "demo", f"the photo belongs to {p['owner']!r}")

    # The copy kept the camera's facts, and lost its place as the Settings page asked.
    exif = sb.call("flickr.photos.getExif", token=token, photo_id=photo_id)["photo"]
    entries = exif.get("exif", [])
    p["taken"] = info.get("dates", {}).get("taken")
    p["camera"] = exif.get("camera")
    p["location"] = info.get("location")
    p["exif_tags"] = sorted(f"{e.get('tagspace')}:{e.get('tag')}" for e in entries)
    place_named = [e.get("tag") for e in entries if e.get("raw", {}).get("_content") == PICTURE["place_name"]]
    check(p["taken"] == PICTURE["taken"], f"date taken on the service: {p['taken']!r}")
    check(p["camera"] == PICTURE["camera"], f"camera on the service: {p['camera']!r}")
    check("ExifIFD:LensModel" in p["exif_tags"], f"no lens on the service: {p['exif_tags']}")
    check(p["location"] is None, f"the photo has a location on the service: {p['location']}")
    check(not [t for t in p["exif_tags"] if t.startswith("GPS:")], f"GPS entries on the service: {p['exif_tags']}")
    check(not place_named, f"the place is still named in {place_named}")

    sets = sb.call("flickr.photosets.getList", token=token)["photosets"]["photoset"]
    by_title = {s["title"]["_content"]: s for s in sets}
    result["sets"] = {}
    for title, s in by_title.items():
        photos = sb.call("flickr.photosets.getPhotos", token=token, photoset_id=s["id"])["photoset"].get("photo", [])
        result["sets"][title] = [ph["id"] for ph in photos]
    check(FORM["new_set_title"] in by_title, f"the new photoset is not on the service: {sorted(by_title)}")
    check(by_title[FORM["new_set_title"]]["description"]["_content"] == FORM["new_set_description"],
          f"the new photoset's description: {by_title[FORM['new_set_title']]['description']}")
    check(result["sets"][FORM["existing_set"]] == [photo_id],
          f"{FORM['existing_set']!r} holds {result['sets'][FORM['existing_set']]}")
    check(result["sets"][FORM["new_set_title"]] == [photo_id],
          f"{FORM['new_set_title']!r} holds {result['sets'][FORM['new_set_title']]}")
    check(result["sets"][FORM["untouched_set"]] == [], f"{FORM['untouched_set']!r} holds {result['sets'][FORM['untouched_set']]}")


def stop_large_upload(ui, window, sb, result, left_in_tmp):
    """The picture at its full size, a copy of 50 MB and more: its bytes counted on the
    sheet, then Stop while they are still going out. Nothing reaches the service and the
    copy is gone."""
    ui.show_page(window, "Settings")
    ui.choose_in_combo(window, "Keep the original size")
    stored_before = sorted(os.listdir(sb.store))
    # The service reads the photo slowly (about 6 MB a second), so the counts can be seen
    # going up and the bytes are still going out when Stop is pressed.
    sb.add_fault({"method": "upload", "kind": "slow_upload", "chunk": 131072, "ms": 20})
    seen, counts = stop_during_upload(ui, window)
    wait_until(lambda: not ui.dialog_now(PROGRESS), 30, "the progress sheet to close on Stop")
    wait_until(lambda: not ui.dialog_now(UPLOAD_WINDOW), 30, "the upload window to close on Stop")
    # Had the bytes kept going, the rest would have reached the service by now, at the rate
    # it reads them, and the photo would be in its store. An upload still being read shows
    # as a part file there.
    sent, total = counts[-1]
    deadline = time.monotonic() + min(30, (total - sent) / 6 + 2)
    while time.monotonic() < deadline and not [f for f in os.listdir(sb.store)
                                               if f not in stored_before and not f.endswith(".part")]:
        time.sleep(0.2)
    result["stopped_upload"] = {
        "progress_seen": seen,
        "counts_mb": counts,
        "store_before": stored_before,
        "store_after": sorted(os.listdir(sb.store)),
    }
    check(counts and counts[-1][1] >= 50, f"the copy is not of 50 MB or more: {counts[-1:] or seen}")
    check(result["stopped_upload"]["store_after"] == stored_before,
          f"the stopped upload reached the service: {result['stopped_upload']['store_after']}")
    deadline = time.monotonic() + 15
    while left_in_tmp() and time.monotonic() < deadline:
        time.sleep(0.1)
    result["stopped_upload"]["left_in_tmp"] = left_in_tmp()
    check(not left_in_tmp(), f"the stopped upload left files in the temporary folder: {left_in_tmp()}")


def scenario_export(session, args, result, start_easel):
    import atspi_driver as drv
    sb, env, opened = prepare(session, args, result)
    tmpdir = os.path.realpath(os.environ.get("TMPDIR") or "/tmp")
    before = tree_entries(tmpdir)
    workdir = os.path.realpath(session.workdir)

    def ours(entry):
        # The run's own folder, when it lies inside the temporary folder.
        path = os.path.join(tmpdir, entry)
        return not tmpdir.startswith(workdir + os.sep) and (path == workdir or path.startswith(workdir + os.sep))

    # ---- first opening: sign in, fill, publish ----
    start_easel(env)
    ui = Ui(drv, drv.application("easel", 30, session.easel.pid))
    frame = drv.wait_for(ui.app, ("frame",), lambda n: "easel" in n, 30, "easel's window")
    drv.choose(frame, "Mirrowdale", "Quorvelle")
    window = upload_window(ui)
    sign_in(ui, args, session, opened, result)
    wait_signed_in(ui, window, "demo")
    if args.tls_dir:
        # Signed in over HTTPS: easel's process holds the TLS backend the module's requests
        # went through.
        result["tls_in_easel"] = tls_libraries(session.easel.pid)
    session.log("signed in; filling the form")
    fill_form(ui, window, result)
    # A small picture goes up on loopback in no time: the service holds its answer for a
    # moment, so the sheet is sure to be seen waiting for it.
    sb.add_fault({"method": "upload", "kind": "delay", "ms": 2500, "times": 1})
    # What appears in the temporary folder while the export runs: the converted copy must
    # be there (so the check below is not looking in the wrong place) and go afterwards.
    appeared = set()

    def note_new_files():
        appeared.update(e for e in tree_entries(tmpdir) - before if not ours(e))
    seen, seconds, alert = watch_upload(ui, window, session, each_poll=note_new_files)
    result["progress_seen"] = seen
    result["upload_seconds"] = round(seconds, 2)
    check(T(PROGRESS_TEXTS[-1]) in seen, f"the progress sheet never showed the wait for the answer: {seen}")
    check(all(is_progress_text(t) for t in seen), f"unexpected progress texts: {seen}")
    ui.press(alert, "UploadComplete_defBtn")
    page_line = wait_until(lambda: next((l for l in opened_lines(opened) if "/photos/" in l), None), 30,
                           "the photo's page to be opened")
    result["photo_page"] = page_line
    parts = [p for p in urllib.parse.urlsplit(page_line).path.split("/") if p]
    check(len(parts) == 3 and parts[0] == "photos" and parts[2].isdigit(), f"not a photo page address: {page_line}")
    photo_id = parts[2]
    wait_until(lambda: not ui.dialog_now(UPLOAD_WINDOW), 60, "the upload window to close")
    code = session.stop_easel()
    check(code == 0, f"easel ended with {code} after the export:\n{session.easel_output()}")
    check("every plug-in gave back what it was handed" in session.easel_output(),
          f"easel reported leaks after the export:\n{session.easel_output()}")

    # ---- what was stored and what the service holds ----
    defaults = stored_defaults(os.environ)
    check(defaults.get("LastUsedAccount") == "demo", f"last used account stored: {defaults.get('LastUsedAccount')!r}")
    auth = args.auth or "legacy"
    token = stored_token(session, "demo", auth)
    who = sb.call("flickr.auth.oauth.checkToken" if auth == "oauth" else "flickr.auth.checkToken",
                  token=token)["oauth" if auth == "oauth" else "auth"]
    check(who["user"]["username"] == "demo" and who["perms"]["_content"] == "write",
          f"the stored token belongs to {who['user']['username']!r} with {who['perms']['_content']!r}")
    result["stored_token"] = {"account": "demo", "perms": who["perms"]["_content"]}
    verify_service(sb, token, photo_id, result)
    stored = os.path.join(sb.store, f"{photo_id}.png")
    check(os.path.exists(stored), f"the service stored no PNG for {photo_id}: {os.listdir(sb.store)}")
    width, height = png_size(stored)
    result["stored_file"] = {"format": "png", "width": width, "height": height}
    check(max(width, height) == FORM["longest_side"], f"stored picture is {width}x{height}")
    left = sorted(e for e in tree_entries(tmpdir) - before if not ours(e))
    result["left_in_tmp"] = left
    result["copies_during_export"] = sorted(appeared)
    check(any(e.endswith(".png") for e in appeared),
          f"no converted copy was seen in the temporary folder {tmpdir} during the export: {sorted(appeared)}")
    check(not left, f"files left in the temporary folder: {left}")

    # ---- second opening: the stored sign-in is checked, no browser ----
    if args.stop_large_upload:
        # The account takes the full-size copy (its status is read again on opening).
        sb.admin("/admin/limits", {"user": "demo", "filesize_max_bytes": 200 * 1024 * 1024})
    check_method = "flickr.auth.oauth.checkToken" if auth == "oauth" else "flickr.auth.checkToken"
    new_sign_in = "oauth.request_token" if auth == "oauth" else "flickr.auth.getFrob"
    sb.add_fault({"method": check_method, "kind": "delay", "ms": 1500, "times": 1})
    sb.add_fault({"method": new_sign_in, "kind": "delay", "ms": 1, "times": 1})
    opened_before = len(opened_lines(opened))
    start_easel(env)
    ui = Ui(drv, drv.application("easel", 30, session.easel.pid))
    frame = drv.wait_for(ui.app, ("frame",), lambda n: "easel" in n, 30, "easel's window")
    drv.choose(frame, "Mirrowdale", "Quorvelle")
    window = upload_window(ui)
    checking = []

    def signed_in_again():
        for t in progress_texts(ui):
            if t and t not in checking:
                checking.append(t)
        check(not ui.dialog_now(ALERT_AUTH_START), "the window asked to authorise again")
        return account_shown(ui, window) == T.format("Logged in as %@", "demo")
    wait_until(signed_in_again, 90, "the stored sign-in to show demo")
    rules = sb.faults()["faults"]
    result["reopen"] = {"progress_seen": checking, "faults_left": [r["method"] for r in rules]}
    check(not any(r["method"] == check_method for r in rules),
          f"the stored sign-in was not checked (no {check_method} call reached the service)")
    check(any(r["method"] == new_sign_in for r in rules), f"a new sign-in was started ({new_sign_in} was called)")
    check(len(opened_lines(opened)) == opened_before,
          f"something was opened on the second opening: {opened_lines(opened)[opened_before:]}")
    sb.clear_faults()
    if args.stop_large_upload:
        stop_large_upload(ui, window, sb, result, lambda: sorted(e for e in tree_entries(tmpdir) - before
                                                                 if not ours(e)))
    else:
        ui.press(window, "Cancel")
        wait_until(lambda: not ui.dialog_now(UPLOAD_WINDOW), 60, "the upload window to close on Cancel")
    code = session.stop_easel()
    check(code == 0, f"easel ended with {code} after the second opening:\n{session.easel_output()}")
    check("every plug-in gave back what it was handed" in session.easel_output(),
          f"easel reported leaks after the second opening:\n{session.easel_output()}")
