"""The acquisitions of a batch: every input in a folder, or the rows of a sample sheet."""

import csv
import os

# Suffixes ventrel reads, as files or directories (a Waters .raw and a Bruker .d are directories).
INPUT_SUFFIXES = (".csv", ".txt", ".raw", ".RAW", ".d")


class InputError(Exception):
    pass


def _sample(name, path, mode, options):
    return {"input": path, "mode": mode or "", "options": options or ""}


def _check_name(samples, name, path):
    if not name or "/" in name or name.startswith("."):
        raise InputError(f"'{name}' cannot name a sample (from {path}); sample names are file names without '/'")
    if name in samples:
        raise InputError(
            f"two inputs give the sample name '{name}' ({samples[name]['input']} and {path}); "
            "name them in a sample sheet (samples=SHEET.tsv)")


def samples_from_folder(folder, mode, options):
    """Sample name -> settings for every input directly in `folder`; the name is the file name
    without its suffix."""
    if not os.path.isdir(folder):
        raise InputError(f"input folder {folder} does not exist (set input_dir=FOLDER or samples=SHEET.tsv)")
    samples = {}
    for entry in sorted(os.listdir(folder)):
        stem, suffix = os.path.splitext(entry)
        if entry.startswith(".") or suffix not in INPUT_SUFFIXES:
            continue
        path = os.path.join(folder, entry)
        _check_name(samples, stem, path)
        samples[stem] = _sample(stem, path, mode, options)
    if not samples:
        raise InputError(f"no acquisition in {folder} (inputs end in {', '.join(INPUT_SUFFIXES)})")
    return samples


def samples_from_sheet(sheet, mode, options):
    """Sample name -> settings for every row of a tab-separated sheet with the columns sample and
    input, and optionally mode and options (added to the batch's options)."""
    if not os.path.isfile(sheet):
        raise InputError(f"sample sheet {sheet} does not exist")
    folder = os.path.dirname(os.path.abspath(sheet))
    samples = {}
    with open(sheet, newline="") as table:
        rows = csv.DictReader(table, delimiter="\t")
        missing = {"sample", "input"} - set(rows.fieldnames or [])
        if missing:
            raise InputError(f"sample sheet {sheet} lacks the column(s) {', '.join(sorted(missing))}")
        for line, row in enumerate(rows, start=2):
            name = (row.get("sample") or "").strip()
            given = (row.get("input") or "").strip()
            if not given:
                raise InputError(f"sample sheet {sheet}, line {line}: no input")
            path = given if os.path.isabs(given) else os.path.join(folder, given)
            _check_name(samples, name, path)
            extra = " ".join(part for part in (options, (row.get("options") or "").strip()) if part)
            samples[name] = _sample(name, path, (row.get("mode") or "").strip() or mode, extra)
    if not samples:
        raise InputError(f"sample sheet {sheet} names no sample")
    return samples
