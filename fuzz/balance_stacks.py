#!/usr/bin/env python3
"""Reads a harness's output under -trace_malloc=2 and lists, by the stack that made
them, the blocks that inputs with more mallocs than frees left allocated, and, by the
stack that freed them, the blocks inputs freed that an earlier input had made (what an
input leaves is often freed by the next: the two lists name both ends of it)."""
import collections
import re
import sys

SKIP = ('PrintStackTrace', 'MallocHook', 'RunMallocHooks', '__sanitizer', 'operator new',
        'operator delete', 'malloc', 'free', 'Allocator', 'asan', 'std::', '__gnu_cxx')
EVENT = re.compile(r'(MALLOC|FREE)\[\d+\] +(0x[0-9a-f]+)(?: (\d+))?')
FRAME = re.compile(r'#\d+ 0x[0-9a-f]+ in (.*?)(?: /\S+:\d+(?::\d+)?| \(/\S+\))?(?: \(BuildId.*)?$')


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
        frame = FRAME.search(line)
        if frame and stack is not None and len(stack) < 6:
            name = frame.group(1)
            if not any(s in name for s in SKIP):
                if not stack:   # where the first of the program's own frames is
                    place = re.search(r' (/\S+/)?([^/ ]+:\d+)(?::\d+)?$', line.strip())
                    if place and not place.group(2).startswith('fuzz_'):
                        name += ' @' + place.group(2)
                stack.append(name[:120])
    left = collections.Counter()
    freed = collections.Counter()
    for run in runs[1:]:   # the first input makes what start-up keeps for the process
        if not run['unbalanced']:
            continue
        for size, stack in run['made'].values():
            left[(size, ' <- '.join(stack))] += 1
    for run in runs:
        for made, stack in run['freed_old']:
            freed[(' <- '.join(made), ' <- '.join(stack))] += 1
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
