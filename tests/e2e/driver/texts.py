"""The module's texts as a user of one language sees them, read by key from the string
tables the package is built from (resources/strings/<language>.ts), with English standing
in for a key a translation lacks, as the module does. The driver names controls by these
keys and never spells out a translation itself."""

import os
import re
import xml.etree.ElementTree as ET

# How each language's user is set up: the locale names that go with the language.
LOCALES = {"en": "en_US.UTF-8", "de": "de_DE.UTF-8", "fr": "fr_FR.UTF-8", "ja": "ja_JP.UTF-8"}

_PLACEHOLDER = re.compile(r"%(?:([0-9]+)\$)?(l{0,2}[diu]|@|%)")


def _read_table(path):
    table = {}
    for message in ET.parse(path).getroot().iter("message"):
        text = message.findtext("translation")
        if text:
            table[message.get("id")] = text
    return table


class Texts:
    def __init__(self, source_dir, language="en"):
        if language not in LOCALES:
            raise ValueError(f"no string table for the language {language!r} (have {sorted(LOCALES)})")
        folder = os.path.join(source_dir, "resources", "strings")
        self.language = language
        self._table = _read_table(os.path.join(folder, "en.ts"))
        if language != "en":
            self._table.update(_read_table(os.path.join(folder, f"{language}.ts")))

    def __call__(self, key):
        try:
            return self._table[key]
        except KeyError:
            raise KeyError(f"the string table has no key {key!r}") from None

    def format(self, key, *arguments):
        """The text of `key` with its placeholders filled, in order or by position."""
        counter = iter(range(len(arguments)))

        def fill(match):
            if match.group(2) == "%":
                return "%"
            index = int(match.group(1)) - 1 if match.group(1) else next(counter)
            return str(arguments[index])
        return _PLACEHOLDER.sub(fill, self(key))

    def pattern(self, key):
        """A regular expression that the text of `key` matches whatever fills it; its groups
        are the placeholders in the order the text has them."""
        return self._compile(key)[0]

    def fills(self, key, text):
        """What fills the placeholders of `key`'s text in `text`, in their order as the
        English text has them (a translation may put them in another); None when `text` is
        not that text."""
        regex, order = self._compile(key)
        match = regex.match(text or "")
        if not match:
            return None
        values = [None] * len(order)
        for group, index in enumerate(order):
            values[index] = match.group(group + 1)
        return values

    def _compile(self, key):
        parts = _PLACEHOLDER.split(self(key))
        # split() gives text, position, conversion, text, ...: every third piece is text.
        out, order = [], []
        for i in range(0, len(parts), 3):
            out.append(re.escape(parts[i]))
            if i + 2 < len(parts):
                if parts[i + 2] == "%":
                    out.append("%")
                    continue
                out.append("(.+?)")
                order.append(int(parts[i + 1]) - 1 if parts[i + 1] else len(order))
        return re.compile("^" + "".join(out) + "$", re.S), order

    def environment(self):
        """What a process started for this user needs to speak the language: Qt reads the
        user's languages from LANGUAGE first and the number forms from LANG, with LC_ALL
        and the LC_ categories overriding it, so those are cleared. The locale need not be
        installed: Qt reads the names alone, and keeps its own character set UTF-8."""
        return {"LANGUAGE": self.language, "LANG": LOCALES[self.language], "LC_ALL": "",
                "LC_MESSAGES": "", "LC_NUMERIC": ""}
