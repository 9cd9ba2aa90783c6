#!/usr/bin/env python3
"""Reads a harness's output under -trace_malloc=2 and lists, by the stack that made
them, the blocks that inputs with more mallocs than frees left allocated, and, by the
stack that freed them, the blocks inputs freed that an earlier input had made (what an
input leaves is often freed by the next: the two lists name both ends of it)."""
import collections
import re
import subprocess
import sys

SKIP = ('PrintStackTrace', 'MallocHook', 'RunMallocHooks', '__sanitizer', 'operator new',
        'operator delete', 'malloc', 'free', 'Allocator', 'asan', 'std::', '__gnu_cxx')
EVENT = re.compile(r'(MALLOC|FREE)\[\d+\] +(0x[0-9a-f]+)(?: (\d+))?')
FRAME = re.compile(r'#\d+ 0x[0-9a-f]+ in (.*?)(?: /\S+:\d+(?::\d+)?| \(/\S+\))?(?: \(BuildId.*)?$')
# A frame left unsymbolized (ASAN_OPTIONS=symbolize=0): the module and the offset.
RAW = re.compile(r'#\d+ 0x[0-9a-f]+ +\((/[^+]+)\+(0x[0-9a-f]+)\)')


def symbolized(stacks):
    """Names the raw frames (module, offset) of the stacks, inlined calls as frames of
    their own, with llvm-symbolizer: one run for each module."""
    wanted = collections.defaultdict(set)
    for stack in stacks:
        for frame in stack:
            if isinstance(frame, tuple):
                wanted[frame[0]].add(frame[1])
    names = {}
    for module, offsets in wanted.items():
        offsets = sorted(offsets)
        out = subprocess.run(['llvm-symbolizer', '--obj=' + module, '--inlining', '--demangle'],
                             input='\n'.join(offsets) + '\n', capture_output=True, text=True).stdout
        for offset, block in zip(offsets, out.split('\n\n')):
            lines = block.strip().split('\n')
            frames = []
            for name, place in zip(lines[0::2], lines[1::2]):
                frames.append((name, place.split('/')[-1]))
            names[(module, offset)] = frames
    return names


def named(stack, names):
    """The first frames of the program's own of a stack, the first with its place."""
    out = []
    for frame in stack:
        for name, place in (names.get(frame, []) if isinstance(frame, tuple) else [(frame, None)]):
            if any(s in name for s in SKIP) or len(out) >= 6:
                continue
            if not out and place and not place.startswith('?'):
                name += ' @' + place
            out.append(name[:120])
    return out


def main(path):
    runs = []
    made_before = {}  # block -> stack, for blocks left by an earlier input
    current = None
    stack = None
    for line in open(path, errors='replace'):
        if line.startswith('MallocFreeTracer: START'):
            current = {'made': {}, 'freed_old': []}
            stack = None
            continue
        if line.startswith('MallocFreeTracer: STOP'):
            if current is not None:
                fields = line.split()
                current['unbalanced'] = len(fields) >= 4 and int(fields[2]) > int(fields[3])
                runs.append(current)
                made_before.update(current['made'])
            current = None
            stack = None
            continue
        if current is None:
            continue
        event = EVENT.match(line)
        if event:
            stack = []
            block = event.group(2)
            if event.group(1) == 'MALLOC':
                current['made'][block] = (event.group(3), stack)
            elif block in current['made']:
                del current['made'][block]
                stack = None
            else:
                current['freed_old'].append((made_before.pop(block, (None, []))[1], stack))
            continue
        raw = RAW.search(line)
        if raw and stack is not None and len(stack) < 24:
            stack.append((raw.group(1), raw.group(2)))
            continue
        frame = FRAME.search(line)
        if frame and stack is not None and len(stack) < 6:
            name = frame.group(1)
            if not any(s in name for s in SKIP):
                if not stack:   # where the first of the program's own frames is
                    place = re.search(r' (/\S+/)?([^/ ]+:\d+)(?::\d+)?$', line.strip())
                    if place and not place.group(2).startswith('fuzz_'):
                        name += ' @' + place.group(2)
                stack.append(name[:120])
    kept = [run for run in runs[1:] if run['unbalanced']]   # the first input makes what start-up keeps
    names = symbolized([st for run in kept for _, st in run['made'].values()] +
                       [st for run in runs for pair in run['freed_old'] for st in pair])
    left = collections.Counter()
    freed = collections.Counter()
    for run in kept:
        for size, stack in run['made'].values():
            left[(size, ' <- '.join(named(stack, names)))] += 1
    for run in runs:
        for made, stack in run['freed_old']:
            freed[(' <- '.join(named(made, names)), ' <- '.join(named(stack, names)))] += 1
    unbalanced = sum(run['unbalanced'] for run in runs)
    print(f'{len(runs)} inputs, {unbalanced} with more mallocs than frees')
    print('blocks they left (count, size, stack):')
    for (size, stack), count in left.most_common(25):
        print(f'  {count} x {size}: {stack}')
    print('blocks freed by a later input (count: made at / freed at):')
    for (made, stack), count in freed.most_common(25):
        print(f'  {count}: {made or "?"}\n      freed {stack}')


if __name__ == '__main__':
    main(sys.argv[1])
