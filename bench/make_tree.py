#!/usr/bin/env python3
"""Writes a reproducible file tree for the whole-process duplicate-finder benchmark.

Everything (folders, names, sizes, contents) derives from the arguments, so two
runs with the same arguments write byte-identical trees (photos: identical as far
as ffmpeg's encoder is). Kinds:
  mix      a home folder: documents, some large files, copies and near copies (default)
  million  many small files (0-4 KB) in folders of 1000, 4 % of them in copy sets
  five-million  small files (0-16 KB, most under 4 KB) three folder levels deep, 250 to a
           folder, a tenth of them copies of an earlier file
  large    --files files of --size-mb MiB in identical pairs; pairs differ in their last bytes
  images   JPEG photos of 3, 6 and 12 megapixels (ffmpeg), a tenth byte copies and a
           tenth re-encoded near copies
"""

import argparse
import hashlib
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import time

# Per kind: a change to the files of one kind regenerates only the trees of that kind.
GENERATOR_VERSION = {"mix": 3, "million": 3, "five-million": 1, "large": 3, "images": 3}
KIB = 1024
MIB = 1024 * KIB
# Every file's bytes are a slice of this pool plus a few unique stamps, so writing
# costs no per-byte randomness; a shifted slice is still a different file.
POOL_SIZE = 64 * MIB
STAMP = 8  # bytes of a unique id written into a file to make it distinct

EXTENSIONS = [".dat", ".bin", ".txt", ".log", ".cfg", ".csv", ".xml", ".doc", ".tmp", ".obj"]
WORDS = ["notes", "report", "backup", "data", "draft", "export", "scan", "invoice",
         "build", "cache", "sample", "record", "archive", "list", "summary", "résumé",
         "old copy", "final", "tmp", "item"]
DIR_WORDS = ["docs", "projects", "backup", "archive", "work", "misc", "old", "src",
             "downloads", "shared", "2019", "2020", "2021", "Photos Old", "export",
             "vendor", "assets", "reports", "mail", "home"]


class Content:
    """A pool slice of `size` bytes at `offset`, with (pos, bytes) stamps overlaid."""
    __slots__ = ("size", "offset", "patches")

    def __init__(self, size, offset, patches):
        self.size = size
        self.offset = offset
        self.patches = sorted(patches)

    def segments(self, pool):
        pos = 0
        for at, data in self.patches:
            if at > pos:
                yield pool[self.offset + pos:self.offset + at]
            yield data
            pos = at + len(data)
        if pos < self.size:
            yield pool[self.offset + pos:self.offset + self.size]


class Plan:
    def __init__(self, files, seed):
        self.rng = random.Random(seed)
        self.n = files
        self.next_uid = 1
        self.seed = seed
        self.contents = []        # one entry per file to write, copies share a Content
        self.copy_of = []         # index of the original for copies, else None
        self.dup_sets = 0
        self.dup_files = 0
        self.families = {"head": 0, "tail": 0, "middle": 0}
        self.family_files = 0

    def uid(self):
        # Seed in the high bits so trees with different seeds never share a stamp.
        value = (self.seed & 0xFFFF) << 48 | self.next_uid
        self.next_uid += 1
        return struct.pack("<Q", value)

    def loguniform(self, lo, hi):
        return int(math.exp(self.rng.uniform(math.log(lo), math.log(hi))))

    def small_size(self):
        # Median about 3 KB with a long tail, as in home folders full of documents.
        return max(STAMP, min(96 * KIB, int(math.exp(self.rng.gauss(math.log(3000), 1.1)))))

    def regular_size(self):
        r = self.rng.random()
        if r < 0.03:
            return self.loguniform(100 * KIB, 1 * MIB)
        return self.small_size()

    def unique(self, size):
        offset = self.rng.randrange(0, POOL_SIZE - size + 1)
        return Content(size, offset, [(0, self.uid())])

    def add(self, content, copy_of=None):
        self.contents.append(content)
        self.copy_of.append(copy_of)
        return len(self.contents) - 1

    def add_dup_set(self, content, copies):
        first = self.add(content)
        for _ in range(copies - 1):
            self.add(content, first)
        self.dup_sets += 1
        self.dup_files += copies

    def add_family(self, kind, size, members):
        """Equal-sized files that differ from one base only in one region."""
        base = self.unique(size)
        if kind == "head":
            lo, hi = STAMP, 4 * KIB - STAMP
        elif kind == "tail":
            lo, hi = size - 4 * KIB, size - STAMP
        else:
            lo, hi = max(4 * KIB, size // 4), min(size - 4 * KIB - STAMP, 3 * size // 4)
        made = [base]
        self.add(base)
        for _ in range(members - 1):
            at = self.rng.randrange(lo, hi + 1)
            variant = Content(size, base.offset, base.patches + [(at, self.uid())])
            made.append(variant)
            self.add(variant)
        self.families[kind] += 1
        self.family_files += members
        # Some families also hold a true copy, which must survive every stage.
        if self.rng.random() < 0.25:
            original = len(self.contents) - members + self.rng.randrange(members)
            self.add(self.contents[original], original)
            self.dup_sets += 1
            self.dup_files += 2
            self.family_files += 1

    def build(self):
        n, rng = self.n, self.rng
        n_empty = max(1, round(n * 0.008))
        for _ in range(n_empty):
            self.add(Content(0, 0, []))

        n_large = max(1, round(n * 0.0003))
        for _ in range(n_large):
            self.add(self.unique(rng.randint(10 * MIB, 40 * MIB)))
        for _ in range(round(n / 50000)):
            self.add_dup_set(self.unique(rng.randint(10 * MIB, 30 * MIB)), 2)
            self.add_family("middle", rng.randint(10 * MIB, 25 * MIB), 3)

        family_budget = round(n * 0.04)
        while self.family_files < family_budget:
            kind = rng.choice(("head", "tail", "middle"))
            if kind == "middle" and rng.random() < 0.5:
                size = self.loguniform(256 * KIB, 2 * MIB)
            else:
                size = self.loguniform(8 * KIB + 64, 160 * KIB)
            self.add_family(kind, size, rng.randint(3, 6))

        dup_budget = self.dup_files + round(n * 0.04)
        while self.dup_files < dup_budget:
            copies = rng.choices((2, 3, 4, 5), weights=(50, 25, 15, 10))[0]
            self.add_dup_set(self.unique(self.regular_size()), copies)

        while len(self.contents) < n:
            self.add(self.unique(self.regular_size()))
        del self.contents[n:], self.copy_of[n:]


def make_dirs(rng, n):
    """Returns folder paths (relative) and, per file, the folder it goes into."""
    regular = []
    depth = {}
    top = [f"{w}" for w in rng.sample(DIR_WORDS, 12)]
    for t in top:
        regular.append(t)
        depth[t] = 1
    n_regular = max(len(top), n // 40)
    while len(regular) < n_regular:
        parent = rng.choice(regular)
        if depth[parent] >= 6:
            continue
        path = f"{parent}/{rng.choice(DIR_WORDS)}_{len(regular):04d}"
        regular.append(path)
        depth[path] = depth[parent] + 1

    wide = "archive wide/all"
    n_wide = min(5000, max(50, n // 20))

    deep = []
    for chain in range(3):
        path = f"deep/chain{chain}"
        for level in range(1, rng.randint(12, 16) + 1):
            path += f"/level{level:02d}"
            deep.append(path)
    n_deep = max(len(deep), n // 50)

    return regular, wide, n_wide, deep, n_deep


def file_name(rng, counter):
    word = rng.choice(WORDS)
    return f"{word}_{counter:06d}{rng.choice(EXTENSIONS)}"


def write_all(fd, segments):
    for seg in segments:
        view = memoryview(seg)
        while view:
            written = os.write(fd, view)
            view = view[written:]


def write_million(target, n, seed, pool):
    """Small files in folders of 1000; a few per cent in sets of copies."""
    rng = random.Random(seed)
    count = 0
    total = 0
    uid = 0
    while count < n:
        folder = os.path.join(target, f"d{count // 1000:04d}")
        os.makedirs(folder, exist_ok=True)
        for _ in range(min(1000, n - count)):
            if count > 0 and rng.random() < 0.02:
                data = last  # a copy of the file before
            else:
                size = min(4096, int(math.exp(rng.gauss(math.log(600), 1.0))))
                uid += 1
                stamp = struct.pack("<Q", uid)[:min(size, STAMP)]
                offset = rng.randrange(0, POOL_SIZE - size + 1)
                data = stamp + bytes(pool[offset + len(stamp):offset + size])
            with open(os.path.join(folder, f"f{count:07d}"), "wb") as f:
                f.write(data)
            last = data
            count += 1
            total += len(data)
    return f"files:           {count}\nbytes:           {total} ({total / 2**20:.1f} MiB)\nfolders:         {(count + 999) // 1000}"


FIVE_MILLION_PER_FOLDER = 250
FIVE_MILLION_CHUNK = 1000  # leaf folders per top folder; one worker process writes one


def write_five_million_chunk(job):
    """One top folder: its own generator, so the tree does not depend on the workers."""
    target, n, seed, chunk = job
    pool = memoryview(hashlib.shake_128(f"twinsifter-bench-{seed}".encode()).digest(POOL_SIZE))
    rng = random.Random(seed * 1000 + chunk)
    recent = []  # (uid, size, offset) of the last originals, the copies' sources
    first = chunk * FIVE_MILLION_CHUNK * FIVE_MILLION_PER_FOLDER
    last = min(n, first + FIVE_MILLION_CHUNK * FIVE_MILLION_PER_FOLDER)
    total = 0
    for count in range(first, last):
        leaf = count // FIVE_MILLION_PER_FOLDER
        folder = os.path.join(target, f"t{leaf // FIVE_MILLION_CHUNK:02d}", f"s{leaf // 40 % 25:02d}",
                              f"l{leaf % 40:02d}")
        if count % FIVE_MILLION_PER_FOLDER == 0 or count == first:
            os.makedirs(folder, exist_ok=True)
        if recent and rng.random() < 0.10:
            uid, size, offset = recent[rng.randrange(len(recent))]
        else:
            # Cubed: a third of the files above 4 KB, so that the tree fits on a modest disk.
            # At least a whole stamp, so that no two originals are equal by chance.
            size = max(STAMP, int(16 * KIB * rng.random() ** 3))
            uid = (chunk << 40) | (count - first + 1)
            offset = rng.randrange(0, POOL_SIZE - size + 1)
            recent.append((uid, size, offset))
            if len(recent) > 20000:
                recent[rng.randrange(len(recent))] = recent.pop()
        stamp = struct.pack("<Q", uid)[:min(size, STAMP)]
        with open(os.path.join(folder, f"f{count:07d}"), "wb") as f:
            f.write(stamp + bytes(pool[offset + len(stamp):offset + size]))
        total += size
    return total


def write_five_million(target, n, seed):
    """Millions of small files, three levels of folders; a tenth copies of an earlier file."""
    import multiprocessing
    per_chunk = FIVE_MILLION_CHUNK * FIVE_MILLION_PER_FOLDER
    jobs = [(target, n, seed, chunk) for chunk in range((n + per_chunk - 1) // per_chunk)]
    with multiprocessing.Pool(os.cpu_count()) as workers:
        total = sum(workers.imap_unordered(write_five_million_chunk, jobs))
    folders = (n + FIVE_MILLION_PER_FOLDER - 1) // FIVE_MILLION_PER_FOLDER
    return (f"files:           {n}\nbytes:           {total} ({total / 2**30:.2f} GiB)\n"
            f"folders:         {folders} of {FIVE_MILLION_PER_FOLDER} files, three levels deep")


def write_large(target, n, size_mb, pool):
    """Identical pairs of large files; the pairs differ from each other only at the end."""
    os.makedirs(target, exist_ok=True)
    size = size_mb * MIB
    for k in range(n):
        pair = k // 2
        with open(os.path.join(target, f"large{pair:03d}{'ab'[k % 2]}.bin"), "wb") as f:
            written = 0
            while written < size - STAMP:
                piece = min(POOL_SIZE, size - STAMP - written)
                f.write(pool[:piece])
                written += piece
            f.write(struct.pack("<Q", pair)[:size - written])
    return f"files:           {n} of {size_mb} MiB, {n // 2} identical pairs differing from each other in the last bytes"


def write_images(target, n, seed):
    """JPEG photos made by ffmpeg: noisy colour gradients, a frame each, of about 0.23 bytes
    per pixel (0.7 MB at 3 MP, 2.8 MB at 12 MP), as a phone saves a plain scene. The size
    comes from the encoder's bit rate at one frame a second: the quality scale gives
    anything from 0.05 to 0.6 bytes per pixel on these pictures."""
    os.makedirs(target, exist_ok=True)
    sizes = ["2048x1536", "3000x2000", "4000x3000"]  # 3, 6 and 12 megapixels
    bits_per_frame = {"2048x1536": 6, "3000x2000": 12, "4000x3000": 24}  # Mbit
    originals = n * 8 // 10
    copies = n // 10
    near = n - originals - copies
    def encode(folder, size, frames, noise_seed, share, first):
        """Starts ffmpeg on one folder: the six folders are made at once, on every core."""
        os.makedirs(folder, exist_ok=True)
        source = (f"gradients=s={size}:n=5:seed={seed}:speed=0.3:r=1,"
                  f"noise=alls=2:allf=t+u:all_seed={noise_seed}")
        return subprocess.Popen(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", str(frames),
                                 "-b:v", f"{bits_per_frame[size] * share}M", "-start_number", str(first),
                                 os.path.join(folder, "img_%06d.jpg")])
    def wait(processes):
        # All of them first: none is left writing into the tree when one failed.
        for process in processes:
            process.wait()
        for process in processes:
            if process.returncode != 0:
                raise subprocess.CalledProcessError(process.returncode, process.args)
    per_size = [originals // 3 + (1 if k < originals % 3 else 0) for k in range(3)]
    firsts = [sum(per_size[:k]) for k in range(3)]
    originals_made = [encode(os.path.join(target, f"photos {size}"), size, frames, seed, 1, first)
                      for size, frames, first in zip(sizes, per_size, firsts) if frames]
    # Near copies: the same pictures with other noise at half the size.
    near_sizes = [near // 3 + (1 if k < near % 3 else 0) for k in range(3)]
    wait(originals_made + [encode(os.path.join(target, f"edited {size}"), size, min(frames, made), seed + 1, 0.5, first)
                           for size, frames, made, first in zip(sizes, near_sizes, per_size, firsts) if frames])
    pictures = sorted(os.path.join(root, name) for root, _, names in os.walk(target) for name in names)
    rng = random.Random(seed)
    os.makedirs(os.path.join(target, "copies"), exist_ok=True)
    for k, source in enumerate(rng.sample(pictures, min(copies, len(pictures)))):
        shutil.copyfile(source, os.path.join(target, "copies", f"copy_{k:06d}.jpg"))
    return f"photos:          {originals} originals, {near} near copies, {copies} byte copies"


def stamp_path(target):
    return os.path.normpath(target) + ".stamp"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("target", help="folder to fill (created; replaced if it holds an older tree)")
    parser.add_argument("--kind", choices=["mix", "million", "five-million", "large", "images"], default="mix")
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--size-mb", type=int, default=1024, help="size of each large file (kind large)")
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("--force", action="store_true", help="regenerate even if the stamp matches")
    args = parser.parse_args()
    if args.files < (100 if args.kind == "mix" else 2):
        parser.error("--files is too small for this kind")

    target = os.path.normpath(os.path.abspath(args.target))
    params = {"generator": GENERATOR_VERSION[args.kind], "files": args.files, "seed": args.seed}
    if args.kind != "mix":
        params["kind"] = args.kind
    if args.kind == "large":
        params["size_mb"] = args.size_mb
    # The stamp lives beside the tree, not in it, so it is not one of the scanned files.
    stamp = stamp_path(target)
    if not args.force and os.path.isdir(target) and os.path.isfile(stamp):
        with open(stamp) as f:
            saved = json.load(f)
        if saved.get("params") == params:
            print(f"Tree up to date: {target}")
            print(saved.get("summary", ""))
            return 0

    if os.path.exists(target):
        # Only ever delete what this script made, never an arbitrary folder.
        if not os.path.isfile(stamp) and os.listdir(target):
            sys.exit(f"error: {target} is not empty and was not made by this script; "
                     "choose another folder")
        print(f"Removing old tree {target} ...", flush=True)
        shutil.rmtree(target)
    if os.path.exists(stamp):
        os.remove(stamp)

    started = time.monotonic()
    if args.kind != "mix":
        pool = memoryview(hashlib.shake_128(f"twinsifter-bench-{args.seed}".encode()).digest(POOL_SIZE))
        if args.kind == "million":
            summary = write_million(target, args.files, args.seed, pool)
        elif args.kind == "five-million":
            summary = write_five_million(target, args.files, args.seed)
        elif args.kind == "large":
            summary = write_large(target, args.files, args.size_mb, pool)
        else:
            summary = write_images(target, args.files, args.seed)
        return finish(target, stamp, params, summary, started)
    plan = Plan(args.files, args.seed)
    plan.build()
    rng = plan.rng
    pool = memoryview(hashlib.shake_128(f"twinsifter-bench-{args.seed}".encode()).digest(POOL_SIZE))

    regular, wide, n_wide, deep, n_deep = make_dirs(rng, args.files)
    order = list(range(len(plan.contents)))
    rng.shuffle(order)
    placement = [None] * len(order)
    for rank, idx in enumerate(order):
        if rank < n_wide:
            placement[idx] = wide
        elif rank < n_wide + n_deep:
            # Lower levels of a chain get more files, like real nested projects.
            placement[idx] = deep[min(len(deep) - 1, int(len(deep) * rng.random() ** 0.5))]
        else:
            placement[idx] = rng.choice(regular)

    names = [None] * len(order)
    used = {}
    for idx in range(len(order)):
        folder = placement[idx]
        taken = used.setdefault(folder, set())
        src = plan.copy_of[idx]
        name = None
        if src is not None:
            pick = rng.random()
            if pick < 0.5:
                name = names[src]
            elif pick < 0.75:
                name = "Copy of " + names[src]
        if name is None or name in taken:
            name = file_name(rng, idx)
        while name in taken:
            name = "x" + name
        taken.add(name)
        names[idx] = name

    for folder in sorted(set(placement)) + [wide] + regular + deep:
        os.makedirs(os.path.join(target, folder), exist_ok=True)

    total = 0
    by_folder = sorted(range(len(order)), key=lambda i: placement[i])
    for idx in by_folder:
        content = plan.contents[idx]
        path = os.path.join(target, placement[idx], names[idx])
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        try:
            write_all(fd, content.segments(pool))
        finally:
            os.close(fd)
        total += content.size

    folders = set()
    for p in set(regular) | set(deep) | {wide}:
        parts = p.split("/")
        folders.update("/".join(parts[:k]) for k in range(1, len(parts) + 1))
    n_dirs = len(folders)
    max_depth = max(p.count("/") + 1 for p in deep)
    summary = "\n".join([
        f"files:           {len(plan.contents)}",
        f"bytes:           {total} ({total / 2**30:.2f} GiB)",
        f"folders:         {n_dirs}, deepest {max_depth} levels, widest {n_wide} files",
        f"empty files:     {sum(1 for c in plan.contents if c.size == 0)}",
        f"duplicate sets:  {plan.dup_sets} ({plan.dup_files} files; empty files not counted)",
        f"near-duplicate families (same size, one differing region): "
        f"head {plan.families['head']}, tail {plan.families['tail']}, "
        f"middle {plan.families['middle']} ({plan.family_files} files)",
    ])
    return finish(target, stamp, params, summary, started)


def finish(target, stamp, params, summary, started):
    print(summary)
    print(f"generated in {time.monotonic() - started:.1f} s")
    with open(stamp, "w") as f:
        json.dump({"params": params, "summary": summary}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
