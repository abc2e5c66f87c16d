#!/usr/bin/env python3
"""Writes the emoji picker's data files:

- resources/emoji/EmojiCategories.json: the eight categories in display order,
  each {"id": ..., "emojis": [...]}, from emoji-table.txt with the zero-width
  joiners put back from emoji-zwj-restore.tsv;
- resources/emoji/EmojiKeywords.json: one object mapping every emoji of the
  table to its keywords (English, Chinese, German, Japanese, Korean), taken
  from the Unicode CLDR annotations of Debian's unicode-cldr-core package,
  plus extra-keywords.tsv for the emoji that CLDR 41 does not name.

The package is not installed: `apt-get download` fetches its .deb into a
temporary folder and only the ten annotation files are extracted from it.
Pass --cldr-deb PATH to use a .deb that is already at hand.

Run from anywhere:  python3 scripts/emoji/generate_emoji_data.py
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
OUT_DIR = os.path.join(REPO, "resources", "emoji")
LANGUAGES = ["en", "zh", "de", "ja", "ko"]
CATEGORY_ORDER = ["smileys", "animals", "food", "activity", "travel", "objects", "symbols", "flags"]
CLDR_ROOT = "usr/share/unicode/cldr/common"
ZWJ = "\u200d"
VS16 = "\ufe0f"


def codepoints(text):
    return "".join(chr(int(cp, 16)) for cp in text.split())


def read_table():
    categories = []
    with open(os.path.join(HERE, "emoji-table.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cat, _, items = line.partition("\t")
            categories.append((cat, items.split(" ")))
    if [c for c, _ in categories] != CATEGORY_ORDER:
        sys.exit("emoji-table.txt: categories missing or out of order")
    return categories


def restore_joiners(categories):
    restore = {}
    with open(os.path.join(HERE, "emoji-zwj-restore.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cat, written, restored, _ = line.rstrip("\n").split("\t")
            restore[(cat, codepoints(written))] = codepoints(restored)
    used = 0
    result = []
    for cat, items in categories:
        fixed = []
        for e in items:
            if (cat, e) in restore:
                fixed.append(restore[(cat, e)])
                used += 1
            else:
                fixed.append(e)
        result.append((cat, fixed))
    if used != len(restore):
        sys.exit(f"emoji-zwj-restore.tsv: {len(restore) - used} entries not found in the table")
    everything = [e for _, items in result for e in items]
    if len(everything) != len(set(everything)):
        sys.exit("the table lists an emoji twice")
    return result


def fetch_cldr(deb, work):
    if deb is None:
        subprocess.run(["apt-get", "download", "unicode-cldr-core"], cwd=work, check=True)
        debs = [n for n in os.listdir(work) if n.startswith("unicode-cldr-core_") and n.endswith(".deb")]
        if len(debs) != 1:
            sys.exit("apt-get download gave no unicode-cldr-core .deb")
        deb = os.path.join(work, debs[0])
    wanted = [f"./{CLDR_ROOT}/{folder}/{lang}.xml"
              for folder in ("annotations", "annotationsDerived") for lang in LANGUAGES]
    extract = os.path.join(work, "x")
    os.makedirs(extract)
    # dpkg-deb --fsys-tarfile streams the data archive; tar takes only the named members.
    tar = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", extract, "-f", "-"] + wanted, stdin=tar.stdout, check=True)
    tar.stdout.close()
    if tar.wait() != 0:
        sys.exit("dpkg-deb failed")
    return os.path.join(extract, CLDR_ROOT)


def key(emoji):
    # CLDR writes its keys without the emoji variation selector.
    return emoji.replace(VS16, "")


def read_annotations(root):
    """emoji key -> keywords in language order, the spoken name of each language first."""
    keywords = {}
    for lang in LANGUAGES:
        for folder in ("annotations", "annotationsDerived"):
            tree = ET.parse(os.path.join(root, folder, f"{lang}.xml"))
            tts = {}
            words = {}
            for node in tree.iter("annotation"):
                cp = node.get("cp")
                text = (node.text or "").strip()
                if not cp or not text or text == "↑↑↑":
                    continue
                if node.get("type") == "tts":
                    tts[key(cp)] = text
                else:
                    words[key(cp)] = [w.strip() for w in text.split("|") if w.strip()]
            for k in set(tts) | set(words):
                merged = keywords.setdefault(k, [])
                for w in ([tts[k]] if k in tts else []) + words.get(k, []):
                    if w not in merged:
                        merged.append(w)
    return keywords


def read_extra_keywords():
    extra = {}
    with open(os.path.join(HERE, "extra-keywords.tsv"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cps, _, words = line.partition("\t")
            extra[codepoints(cps)] = [w.strip() for w in words.split("|") if w.strip()]
    return extra


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cldr-deb", help="a unicode-cldr-core .deb already downloaded")
    args = parser.parse_args()

    categories = restore_joiners(read_table())
    extra = read_extra_keywords()
    with tempfile.TemporaryDirectory() as work:
        annotations = read_annotations(fetch_cldr(args.cldr_deb, work))

    result = {}
    from_cldr = 0
    missing = []
    for _, items in categories:
        for e in items:
            words = list(annotations.get(key(e), []))
            if words:
                from_cldr += 1
            for w in extra.get(e, []):
                if w not in words:
                    words.append(w)
            if not words:
                missing.append(e)
            result[e] = words
    unknown = [e for e in extra if e not in result]
    if unknown:
        sys.exit("extra-keywords.tsv names emoji outside the table: " +
                 " ".join(" ".join(f"{ord(c):X}" for c in e) for e in unknown))
    if missing:
        for e in missing:
            print(" ".join(f"{ord(c):X}" for c in e), e, file=sys.stderr)
        sys.exit(f"{len(missing)} emoji have no keywords: add them to extra-keywords.tsv")

    os.makedirs(OUT_DIR, exist_ok=True)
    with open(os.path.join(OUT_DIR, "EmojiCategories.json"), "w", encoding="utf-8") as f:
        json.dump([{"id": cat, "emojis": items} for cat, items in categories], f, ensure_ascii=False, indent=1)
        f.write("\n")
    with open(os.path.join(OUT_DIR, "EmojiKeywords.json"), "w", encoding="utf-8") as f:
        json.dump(result, f, ensure_ascii=False, indent=0, sort_keys=False)
        f.write("\n")
    print(f"{len(result)} emoji, {from_cldr} with CLDR keywords, {len(result) - from_cldr} from extra-keywords.tsv")


if __name__ == "__main__":
    main()
