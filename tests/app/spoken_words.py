"""The words a screen reader's user hears in a language, taken from the
catalogues they are spoken from rather than written down as one release
words them: Orca's own messages (Orca's catalogue, through Orca's own module),
the word for an object's role (AT-SPI's catalogue, through the library Orca
asks), and the words Qt gives the program's standard buttons (qtbase's
catalogue, through the build's qt_words probe).

The words are looked up in the session's environment (its locale:
desktop_session.locale_environment()), as Orca and the program find them.

Run as a script, `spoken_words.py ROLE...`, it prints Orca's start message and
the role words of the AT-SPI roles named (SPIN_BUTTON, ...) as JSON, in the
locale its environment sets; Words runs it so.
"""

import json
import os
import subprocess
import sys


class Words:
    """What Orca says for the things the tests hear, in one locale."""

    def __init__(self, environment, roles):
        answer = subprocess.run([sys.executable, os.path.abspath(__file__), *roles],
                                env=environment, capture_output=True, text=True, timeout=60)
        if answer.returncode != 0:
            raise RuntimeError("the words of %s: %s" % (environment.get("LANG"),
                                                        answer.stderr.strip()))
        found = json.loads(answer.stdout)
        # "Screen reader on.", as Orca says it on starting.
        self.start = found["start"]
        # Each role's word, by its AT-SPI name (SPIN_BUTTON).
        self.roles = found["roles"]
        # The words the program's OK button may say (qt_words()).
        self.buttons = qt_words(environment, "OK")

    def role(self, name):
        return self.roles[name]


def qt_words(environment, *sources):
    """The words a Qt program may show on its standard buttons: for each of
    `sources` (Qt's English words, such as "OK"), the set of that word and
    the one qtbase's catalogue for the locale gives it. Either may be seen:
    the English one in a program that loads no Qt catalogue."""
    probe = os.environ.get("FIVECHARTS_QT_WORDS")
    if not probe or not os.path.exists(probe):
        raise RuntimeError("FIVECHARTS_QT_WORDS does not name the build's qt_words (%r)" % probe)
    arguments = [word for source in sources for word in ("QPlatformTheme", source)]
    answer = subprocess.run([probe, *arguments], env=dict(os.environ, **environment),
                            capture_output=True, text=True, timeout=60, check=True)
    translated = answer.stdout.split("\n")[:len(sources)]
    return {source: {source, word} for source, word in zip(sources, translated)}


def _print_words(roles):
    import locale
    import warnings
    warnings.simplefilter("ignore")
    wanted = os.environ.get("LC_ALL", "C.UTF-8")
    # Orca and the libraries translate in the C library's locale: it must be
    # the one asked for, not C for want of it.
    try:
        locale.setlocale(locale.LC_ALL, "")
    except locale.Error as error:
        sys.exit("the C library cannot load locale %s (LOCPATH %r): %s"
                 % (wanted, os.environ.get("LOCPATH"), error))
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    if hasattr(Atspi, "role_get_localized_name"):
        # Orca 48 asks libatspi.
        def word(role):
            return Atspi.role_get_localized_name(role)
    else:
        # Orca 43 asks ATK for the role of the same name.
        gi.require_version("Atk", "1.0")
        from gi.repository import Atk

        def word(role):
            return Atk.role_get_localized_name(Atk.role_for_name(Atspi.role_get_name(role)))
    from orca import messages
    print(json.dumps({"start": messages.START_ORCA,
                      "roles": {name: word(getattr(Atspi.Role, name)) for name in roles}}))


if __name__ == "__main__":
    _print_words(sys.argv[1:])
