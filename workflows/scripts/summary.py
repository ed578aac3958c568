"""summary.py OUT.tsv STATUS.json...: one line per conversion (sample, file, status, exit status,
scans, points, seconds, document, message), failures included."""

import json
import sys

COLUMNS = ("sample", "file", "status", "exit_status", "scans", "points", "seconds", "document", "message")


def cell(value):
    text = "" if value is None else str(value)
    return text.replace("\t", " ").replace("\n", " ")


def main():
    output, statuses = sys.argv[1], sys.argv[2:]
    rows = []
    for path in statuses:
        with open(path) as source:
            status = json.load(source)
        status["file"] = status["input"]
        rows.append("\t".join(cell(status.get(column)) for column in COLUMNS))
    with open(output, "w") as table:
        table.write("\t".join(COLUMNS) + "\n" + "".join(row + "\n" for row in rows))


if __name__ == "__main__":
    main()
