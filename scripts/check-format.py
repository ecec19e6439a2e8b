#!/usr/bin/env python3
"""Checks that the C++ lines a change touches are formatted as `.clang-format` says.

    scripts/check-format.py [BASE]

BASE defaults to the merge base of HEAD with `main` (or `origin/main`). The lines compared are
those of the working tree that differ from BASE, renamed and moved files followed, so a moved
file is checked only where its text changed. Each file's changed lines are given to
clang-format (`--lines`); any difference is printed as a diff and the check fails. Exit status:
0 clean (or no main branch to compare with, said so), 1 lines to format, 2 no clang-format to
run.
"""
import difflib
import os
import re
import shutil
import subprocess
import sys

EXTENSIONS = ('.cpp', '.hpp', '.h')
# NOTE: one version for everybody, as a newer clang-format breaks some lines differently.
BINARY = 'clang-format-14'


def git(*args):
    return subprocess.run(['git', *args], capture_output=True, text=True, check=True).stdout


def merge_base():
    for branch in ('main', 'origin/main'):
        found = subprocess.run(['git', 'merge-base', 'HEAD', branch], capture_output=True,
                               text=True)
        if found.returncode == 0:
            return found.stdout.strip()
    return None


def changed_lines(base):
    """{path: [(first, last), ...]} of the working tree's lines that differ from `base`."""
    diff = git('diff', '-U0', '-M', '--no-color', '--diff-filter=AMR', base, '--',
               *('*' + ext for ext in EXTENSIONS))
    ranges, path = {}, None
    for line in diff.split('\n'):
        if line.startswith('+++ '):
            path = line[6:] if line.startswith('+++ b/') else None
        elif line.startswith('@@') and path:
            hunk = re.match(r'@@ -\S+ \+(\d+)(?:,(\d+))? @@', line)
            first, count = int(hunk.group(1)), int(hunk.group(2) or 1)
            if count > 0:
                ranges.setdefault(path, []).append((first, first + count - 1))
    return ranges


def main():
    base = sys.argv[1] if len(sys.argv) > 1 else merge_base()
    if base is None:
        print('check-format: no main branch to compare with, nothing checked', file=sys.stderr)
        return 0
    if shutil.which(BINARY) is None:
        print('check-format: %s is not installed (scripts/install-deps.sh)' % BINARY,
              file=sys.stderr)
        return 2
    unformatted = 0
    for path, ranges in sorted(changed_lines(base).items()):
        if not os.path.exists(path):
            continue
        with open(path, encoding='utf-8') as source:
            text = source.read()
        lines = ['--lines=%d:%d' % span for span in ranges]
        formatted = subprocess.run([BINARY, '--style=file', '--assume-filename=' + path, *lines],
                                   input=text, capture_output=True, text=True, check=True).stdout
        if formatted != text:
            unformatted += 1
            sys.stdout.writelines(difflib.unified_diff(
                text.splitlines(keepends=True), formatted.splitlines(keepends=True),
                'a/' + path, 'b/' + path))
    if unformatted:
        print('check-format: %d files have changed lines that clang-format writes otherwise '
              '(the diff above, against %s)' % (unformatted, base[:12]), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
