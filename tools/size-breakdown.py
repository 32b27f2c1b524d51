#!/usr/bin/env python3
"""size-breakdown.py <link map> [lines]

What a disc binary's bytes are: the input sections that its link map places in the file,
summed by library (or object file) and by member, largest first. The maps are written
beside the build by every disc binary's link (build/win32/symbols/<file>.map); the sums
are before the file's own alignment padding and headers.
"""
import collections
import re
import sys

OUTPUT_SECTION = re.compile(r'^(\.\S+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+')
INPUT_SECTION = re.compile(r'^ (\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$')
NAME_ONLY = re.compile(r'^ (\S+)$')
CONTINUED = re.compile(r'^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$')
MEMBER = re.compile(r'(.*?)\((.*)\)$')


def breakdown(path):
    by_library, by_member = collections.Counter(), collections.Counter()
    section, pending, started = None, False, False
    for line in open(path, errors='replace'):
        if line.startswith('Linker script and memory map'):
            started = True
            continue
        if not started:
            continue
        m = OUTPUT_SECTION.match(line)
        if m or line.startswith('.'):
            section = line.split()[0]
            continue
        m = INPUT_SECTION.match(line)
        if m:
            size, source = int(m.group(2), 16), m.group(3)
        elif NAME_ONLY.match(line):
            pending = True  # a long section name: its address and size follow
            continue
        elif pending and CONTINUED.match(line):
            m = CONTINUED.match(line)
            size, source = int(m.group(1), 16), m.group(2)
        else:
            pending = False
            continue
        pending = False
        if not size or (section or '').startswith(('.debug', '.stab')):
            continue
        m = MEMBER.match(source)
        library, member = (m.group(1), m.group(2)) if m else (source, source)
        library = library.rsplit('/', 1)[-1]
        member = member.rsplit('/', 1)[-1]
        by_library[library] += size
        by_member[(library, member)] += size
    return by_library, by_member


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    by_library, by_member = breakdown(sys.argv[1])
    print(f'{sum(by_library.values()):8d} bytes placed by the link')
    for library, size in by_library.most_common():
        print(f'{size:8d} {library}')
    print(f'largest members:')
    for (library, member), size in by_member.most_common(lines):
        print(f'{size:8d} {library} {member}' if member != library else f'{size:8d} {library}')


if __name__ == '__main__':
    main()
