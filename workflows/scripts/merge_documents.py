"""Merges the documents of the conversions that succeeded into one, in sample order, with
ventrel SQLITE_MERGE. Fails (naming the reason) only when no conversion succeeded or the merge fails."""

import argparse
import json
import shlex
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ventrel", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("statuses", nargs="+")
    args = parser.parse_args()

    documents = []
    for path in args.statuses:
        with open(path) as source:
            status = json.load(source)
        if status["status"] == "ok":
            documents.append(status["document"])
    if not documents:
        sys.exit("merge: no conversion succeeded, so there is nothing to merge")

    command = [args.ventrel, "-q", "SQLITE_MERGE"] + documents + [args.output]
    result = subprocess.run(command, capture_output=True, text=True)
    with open(args.log, "w") as log:
        log.write("$ " + shlex.join(command) + "\n" + result.stdout + result.stderr)
    if result.returncode != 0:
        sys.exit(f"merge: ventrel could not merge the documents (status {result.returncode}); see {args.log}")


if __name__ == "__main__":
    main()
