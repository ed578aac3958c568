"""Converts one acquisition with ventrel and records the outcome in a status file (JSON): status,
exit status, scans, points, seconds and the reason of a failure. Exits 0 whatever ventrel did, so a
failed conversion does not stop the batch; the summary lists it."""

import argparse
import json
import os
import shlex
import subprocess
import time


def failure_reason(log_text, stderr_text):
    """The first error ventrel reported (the cause; later lines name the steps that failed)."""
    for line in log_text.splitlines():
        if line.startswith("[ERROR]") or line.startswith("[CRITICAL]"):
            return line
    lines = [line for line in stderr_text.splitlines() if line.strip()]
    return lines[0] if lines else "ventrel failed without a message"


def document_counts(ventrel_doc, document):
    """(scans, points) of every acquisition of the document, from ventrel-doc info --json."""
    result = subprocess.run([ventrel_doc, "info", "--json", document], capture_output=True, text=True)
    if result.returncode != 0:
        return None, None, result.stderr.strip()
    acquisitions = json.loads(result.stdout)["acquisitions"]
    scans = sum(acquisition["scans"]["total"] for acquisition in acquisitions)
    points = sum(acquisition["points"] for acquisition in acquisitions)
    return scans, points, ""


def main():
    parser = argparse.ArgumentParser()
    for name in ("ventrel", "ventrel-doc", "sample", "input", "document", "mode", "options", "log", "status"):
        parser.add_argument("--" + name, required=name not in ("mode", "options"), default="")
    args = parser.parse_args()

    for path in (args.document, args.log, args.status):
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    command = [args.ventrel]
    if args.mode:
        command += ["-m", args.mode]
    command += shlex.split(args.options) + [args.input, args.document]

    started = time.monotonic()
    result = subprocess.run(command, capture_output=True, text=True)
    seconds = time.monotonic() - started
    with open(args.log, "w") as log:
        log.write("$ " + shlex.join(command) + "\n" + result.stdout + result.stderr)

    status = {"sample": args.sample, "input": args.input, "document": args.document,
              "exit_status": result.returncode, "seconds": round(seconds, 3),
              "scans": None, "points": None, "message": ""}
    if result.returncode == 0:
        status["scans"], status["points"], problem = document_counts(args.ventrel_doc, args.document)
        status["status"] = "ok" if not problem else "failed"
        status["message"] = problem
    else:
        status["status"] = "failed"
        status["message"] = failure_reason(result.stdout, result.stderr)
    temporary = args.status + ".partial"
    with open(temporary, "w") as out:
        json.dump(status, out, indent=1)
    os.replace(temporary, args.status)


if __name__ == "__main__":
    main()
