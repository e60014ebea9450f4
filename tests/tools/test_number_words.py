#!/usr/bin/env python3
"""The written numbers against another rule set, and the shipped files against their maker.

tools/number_words.py writes phrases.txt for each folder of words; Debian's num2words
(python3-num2words, tools/setup.sh --dev) spells the same numbers by its own rules. Every
number of Russian, Ukrainian and Brazilian Portuguese must agree with it, but for the
differences listed here with their reasons; and each shipped phrases.txt must be what the
maker writes now (a rule changed without running it again would leave the old words).
"""

import importlib.util
import pathlib
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
found = importlib.util.spec_from_file_location("number_words", ROOT / "tools" / "number_words.py")
number_words = importlib.util.module_from_spec(found)
found.loader.exec_module(number_words)

try:
    from num2words import num2words
except ImportError:
    sys.exit("test_number_words: num2words is missing (tools/setup.sh --dev installs "
             "python3-num2words; run this with Debian's python3)")

# Where num2words writes another form than ours, and why ours is right for a learner.
KNOWN = {
    # num2words counts Ukrainian in the feminine (одна, дві: "одна година"); counting
    # itself, and the numbers a teacher says, take the masculine один, два.
    "uk": {k: "masculine" for k in range(100) if k % 10 in (1, 2) and k not in (11, 12)},
    # Brazil writes quatorze more than catorze; both are in the vocabulary.
    "pt_BR": {14: "quatorze"},
}


def theirs(lang, n):
    text = num2words(n, lang=lang)
    if lang == "uk":
        # num2words writes the Latin i for the Ukrainian і, and the typewriter apostrophe.
        text = text.replace("i", "\u0456").replace("'", number_words.APOSTROPHE)
    return text


def ours(words, n):
    return words(n).replace(number_words.SOFT_HYPHEN, "")


class AgainstNum2Words(unittest.TestCase):
    def check(self, lang, words):
        agree = 0
        for n in range(100):
            with self.subTest(lang=lang, n=n):
                if n in KNOWN.get(lang, {}):
                    self.assertNotEqual(ours(words, n), theirs(lang, n),
                                        "a known difference that is gone: drop it from KNOWN")
                    continue
                self.assertEqual(ours(words, n), theirs(lang, n))
                agree += 1
        print(f"{lang}: {agree} agree, {len(KNOWN.get(lang, {}))} known differences",
              file=sys.stderr)

    def test_russian(self):
        self.check("ru", number_words.russian)

    def test_ukrainian(self):
        self.check("uk", number_words.ukrainian)

    def test_brazilian_portuguese(self):
        self.check("pt_BR", number_words.brazilian)


class ShippedFiles(unittest.TestCase):
    def test_every_phrases_file_is_what_the_maker_writes(self):
        for where, words in number_words.WRITERS.items():
            with self.subTest(folder=where):
                path = number_words.LANGUAGES / where / "phrases.txt"
                expected = "".join(words(n) + "\n" for n in range(100))
                self.assertEqual(path.read_text(encoding="utf-8"), expected,
                                 f"{path} is not what tools/number_words.py writes")


if __name__ == "__main__":
    unittest.main()
