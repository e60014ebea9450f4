#!/usr/bin/env python3
"""Writes assets/Languages/<slot>/phrases.txt: the numbers 0-99 in words.

One line per number, in the written form a learner reads on screen. Run it
again after changing a rule; the files are plain UTF-8 with LF line ends.

Where a number's words may break across two lines is written into them: a
plain hyphen or a space breaks as usual, a no-break hyphen (U+2011) holds a
word together and a soft hyphen (U+00AD) marks a join that may break, shown
as "-" only where it does.
"""

import pathlib
import sys

NO_BREAK_HYPHEN = "\u2011"
SOFT_HYPHEN = "\u00ad"

ROOT = pathlib.Path(__file__).resolve().parent.parent
LANGUAGES = ROOT / "assets" / "Languages"


def tens_then_unit(small, tens, n, join=" "):
    # The words of `small` as they are, then the tens alone or with their unit after `join`.
    # A line may break in `join` (a space or a plain hyphen), between the tens and the unit,
    # in the order they are said.
    if n < len(small):
        return small[n]
    t, u = divmod(n, 10)
    return tens[t] if u == 0 else f"{tens[t]}{join}{small[u]}"


def english(n):
    small = ("zero one two three four five six seven eight nine ten eleven twelve "
             "thirteen fourteen fifteen sixteen seventeen eighteen nineteen").split()
    tens = "_ _ twenty thirty forty fifty sixty seventy eighty ninety".split()
    return tens_then_unit(small, tens, n, "-")


def spanish(n):
    # 0-29 are single words; the twenties carry their accents where stress needs them.
    small = ("cero uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece "
             "catorce quince dieciséis diecisiete dieciocho diecinueve veinte veintiuno "
             "veintidós veintitrés veinticuatro veinticinco veintiséis veintisiete "
             "veintiocho veintinueve").split()
    tens = "_ _ _ treinta cuarenta cincuenta sesenta setenta ochenta noventa".split()
    return tens_then_unit(small, tens, n, " y ")


def french(n):
    # Traditional spelling: hyphens below 100 except around "et".
    small = ("zéro un deux trois quatre cinq six sept huit neuf dix onze douze treize "
             "quatorze quinze seize dix-sept dix-huit dix-neuf").split()
    tens = "_ _ vingt trente quarante cinquante soixante".split()
    if n < 20:
        return small[n]
    if n < 70:
        t, u = divmod(n, 10)
        if u == 0:
            return tens[t]
        if u == 1:
            return f"{tens[t]} et un"
        return f"{tens[t]}-{small[u]}"
    # A line breaks only between the tens and the unit: never inside "quatre-vingt"
    # (95 would read as 4 and 35), nor inside a unit part "dix-sept" of 77 or 97.
    if n < 80:  # soixante-dix .. soixante-dix-neuf, with "et onze"
        r = n - 60
        if r == 11:
            return "soixante et onze"
        return "soixante-" + small[r].replace("-", NO_BREAK_HYPHEN)
    r = n - 80  # quatre-vingts takes its plural s only when nothing follows
    tens = f"quatre{NO_BREAK_HYPHEN}vingt"
    return tens + "s" if r == 0 else f"{tens}-{small[r].replace('-', NO_BREAK_HYPHEN)}"


def german(n):
    small = ("null eins zwei drei vier fünf sechs sieben acht neun zehn elf zwölf "
             "dreizehn vierzehn fünfzehn sechzehn siebzehn achtzehn neunzehn").split()
    tens = "_ _ zwanzig dreißig vierzig fünfzig sechzig siebzig achtzig neunzig".split()
    if n < 20:
        return small[n]
    t, u = divmod(n, 10)
    if u == 0:
        return tens[t]
    unit = "ein" if u == 1 else small[u]  # "eins" only stands alone
    # One word, which may break after "und": "fünfund-" over "neunzig" keeps the tens whole,
    # as the learner hears them last, and the unit with the "and" that joins it on.
    return f"{unit}und{SOFT_HYPHEN}{tens[t]}"


PORTUGUESE_TENS = "_ _ vinte trinta quarenta cinquenta sessenta setenta oitenta noventa".split()


def portuguese(n):
    # European spelling, as the voice pronounces it (dezasseis, dezanove).
    small = ("zero um dois três quatro cinco seis sete oito nove dez onze doze treze "
             "catorze quinze dezasseis dezassete dezoito dezanove").split()
    return tens_then_unit(small, PORTUGUESE_TENS, n, " e ")


def russian(n):
    # "ноль" is the counting word (нуль lives on in set phrases). 40 and 90 break the tens'
    # pattern: сорок, девяносто.
    small = ("ноль один два три четыре пять шесть семь восемь девять десять одиннадцать "
             "двенадцать тринадцать четырнадцать пятнадцать шестнадцать семнадцать "
             "восемнадцать девятнадцать").split()
    tens = ("_ _ двадцать тридцать сорок пятьдесят шестьдесят семьдесят восемьдесят "
            "девяносто").split()
    return tens_then_unit(small, tens, n)


# The Ukrainian apostrophe is a letter of the word (written ' below), shipped as the modifier
# letter U+02BC: a typewriter ' or a closing quote would let a line break split the word.
APOSTROPHE = "\u02bc"


def ukrainian(n):
    # Counting uses the masculine один, два. 40 and 90 break the pattern as in Russian.
    small = ("нуль один два три чотири п'ять шість сім вісім дев'ять десять одинадцять "
             "дванадцять тринадцять чотирнадцять п'ятнадцять шістнадцять сімнадцять "
             "вісімнадцять дев'ятнадцять").split()
    tens = ("_ _ двадцять тридцять сорок п'ятдесят шістдесят сімдесят вісімдесят "
            "дев'яносто").split()
    return tens_then_unit(small, tens, n).replace("'", APOSTROPHE)


def brazilian(n):
    # Brazilian spelling: dezesseis, dezessete, dezenove, and quatorze, the form Brazil
    # writes most (catorze is as correct, and the one Portugal writes).
    small = ("zero um dois três quatro cinco seis sete oito nove dez onze doze treze "
             "quatorze quinze dezesseis dezessete dezoito dezenove").split()
    return tens_then_unit(small, PORTUGUESE_TENS, n, " e ")


# Folder under assets/Languages -> the words written there.
WRITERS = {
    "0": english,
    "1": russian,
    "2": spanish,
    "3": french,
    "4": german,
    "5": ukrainian,
    "6": portuguese,
    "6/br": brazilian,
}


def main():
    for where, words in WRITERS.items():
        folder = LANGUAGES / where
        folder.mkdir(parents=True, exist_ok=True)
        text = "".join(words(n) + "\n" for n in range(100))
        (folder / "phrases.txt").write_text(text, encoding="utf-8", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
