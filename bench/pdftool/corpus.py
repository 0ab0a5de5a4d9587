#!/usr/bin/env python3
"""PdfTool on a corpus of real documents: the PDF files of a fixed list of Debian documentation packages.

Run by hand, never in CI (it downloads tens of megabytes and runs for a long time):

    bench/pdftool/corpus.py [--work FOLDER] [--build BUILD] [--limit N] [--jobs J] [--packages a,b,...]

The packages are fetched with "apt-get download" (nothing is installed) into the work folder and unpacked there
with "dpkg-deb -x". Every PDF file in them (a gzipped one unpacked first) is compressed by PdfTool at the PDF
panel's default quality, and the output is compared with the source by the build's pdftool_content_probe (pages,
pictures per page, links that reach a target, annotations, fonts with a Unicode map, page size and orientation,
bookmarks, form fields, attachments) and by pdftotext (the extractable words). A document counts as:

    smaller   the output is smaller and nothing was lost (the goal: at least three in four documents)
    copy      the output is the source's own bytes; the reason is PdfTool's warning, or "no gain"
    text?     the output is smaller, keeps everything counted, but pdftotext finds over 1 % of the source's words
              missing from it: to be looked at by hand (an output that reads better than its source shows so too)
    LOST      the output is smaller but lost something counted, with exit code 0 (the goal: none)
    failed    PdfTool ended with an error

The figures printed at the end: the shares, the reasons of the copies, what the lossy outputs lost, the size ratio
of the smaller outputs and of the whole corpus, the time, and the peak resident memory of one run (PdfTool's and
that of Ghostscript, the larger; reported by the kernel for the process and its descendants).
"""

import argparse
import concurrent.futures
import collections
import gzip
import os
import re
import shutil
import subprocess
import sys
import time
import unicodedata

# Producers: pdfTeX and LuaTeX (TeX Live's manuals), XeTeX and dvipdfmx (Japanese, Persian and Arabic documents),
# texinfo (R, Octave, LilyPond, gnuplot), dblatex; links, bookmarks and attachments (some TeX Live manuals carry their
# sources as attachments), pictures of every filter, forms, and files over 10 MB (R's reference manual, LilyPond's).
DEFAULT_PACKAGES = [
    "dblatex-doc",
    "gnuplot-doc",
    "asymptote-doc",
    "octave-doc",
    "r-doc-pdf",
    "maxima-doc",
    "texlive-fonts-recommended-doc",
    "lilypond-doc-pdf",
    "texlive-lang-arabic",
    "texlive-latex-recommended-doc",
    "texlive-lang-japanese",
]


def run(arguments, **options):
    return subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)


def fetch_and_unpack(packages, work):
    debs = os.path.join(work, "debs")
    root = os.path.join(work, "root")
    os.makedirs(debs, exist_ok=True)
    os.makedirs(root, exist_ok=True)
    for package in packages:
        if not any(name.startswith(package + "_") for name in os.listdir(debs)):
            fetched = run(["apt-get", "download", package], cwd=debs)
            if fetched.returncode != 0:
                print(f"not fetched: {package}: {fetched.stderr.decode(errors='replace').strip()}", file=sys.stderr)
    for name in sorted(os.listdir(debs)):
        if not name.endswith(".deb"):
            continue
        marker = os.path.join(root, "." + name + ".unpacked")
        if not os.path.exists(marker):
            run(["dpkg-deb", "-x", os.path.join(debs, name), root], check=True)
            open(marker, "w").close()
    return root


def corpus(root, work):
    """Every PDF file under root, in a fixed order; gzipped ones unpacked into the work folder."""
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            if name.lower().endswith(".pdf"):
                found.append(path)
            elif name.lower().endswith(".pdf.gz"):
                unpacked = os.path.join(work, "gunzipped", os.path.relpath(path, root)[: -len(".gz")])
                if not os.path.exists(unpacked):
                    os.makedirs(os.path.dirname(unpacked), exist_ok=True)
                    with gzip.open(path, "rb") as source, open(unpacked, "wb") as target:
                        shutil.copyfileobj(source, target)
                found.append(unpacked)
    return sorted(found)


def timed(arguments):
    """Runs the program; its exit code, standard error, wall time and the peak resident memory of it and of its
    descendants (the kernel's figure for the waited child: the larger of PdfTool's and Ghostscript's), in MB."""
    import tempfile
    with tempfile.TemporaryFile() as error:
        started = time.monotonic()
        process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=error)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - started
        process.returncode = os.waitstatus_to_exitcode(status)
        error.seek(0)
        return process.returncode, error.read().decode(errors="replace"), seconds, usage.ru_maxrss / 1024


def words(path):
    text = run(["pdftotext", "-q", path, "-"]).stdout.decode(errors="replace")
    # A ligature that a source maps to one character ("ﬁ") and its output to its letters ("fi") reads the same; so do
    # the compatibility forms of a letter.
    return collections.Counter(re.findall(r"\w{3,}", unicodedata.normalize("NFKC", text)))


def compress(index, source, tool, probe, out):
    output = os.path.join(out, f"{index:04d}.pdf")
    if os.path.exists(output):
        os.unlink(output)
    code, messages, seconds, peak = timed([tool, "0", source, "", "", output, "75", "0"])
    result = {"source": source, "size": os.path.getsize(source), "seconds": seconds, "code": code,
              "messages": messages.strip(), "peak": peak, "lost": []}
    if code != 0:
        result["kind"] = "failed"
        return result
    result["out_size"] = os.path.getsize(output)
    with open(source, "rb") as a, open(output, "rb") as b:
        same = a.read() == b.read()
    if same:
        result["kind"] = "copy"
        warning = messages.split("警告：", 1)[1] if "警告：" in messages else ""
        reason = re.split(r"[：:]", warning, maxsplit=1)[0].strip() if warning else "no gain"
        reason = reason.split("因为", 1)[-1]
        result["reason"] = reason
        lost_line = [line for line in warning.splitlines() if line.startswith("压缩后的文件会丢失：")]
        result["would_lose"] = lost_line[0].split("：", 1)[1] if lost_line else ""
    else:
        compared = run([probe, source, output])
        lines = compared.stdout.decode(errors="replace").splitlines()
        result["lost"] = [line[5:] for line in lines if line.startswith("lost ")]
        if compared.returncode != 0:
            result["lost"].append("unreadable output: " + " ".join(lines))
        result["totals"] = [line for line in lines if line.startswith(("source ", "output "))]
        source_words, output_words = words(source), words(output)
        missing = sum((source_words - output_words).values())
        total = sum(source_words.values())
        counted_loss = bool(result["lost"])
        if total and missing > max(2, total // 100):
            result["lost"].append(f"text: {missing} of {total} words no longer extractable")
        # Extracted words differ also where the output reads better than the source (a source whose Unicode maps
        # were wrong), so a difference in words alone is listed apart, for a look by hand.
        result["kind"] = "LOST" if counted_loss else "text?" if result["lost"] else "smaller"
    os.unlink(output)
    return result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", default=os.path.join(os.environ.get("TMPDIR", "/tmp"), "zuvola-pdf-corpus"))
    parser.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    parser.add_argument("--packages", default=",".join(DEFAULT_PACKAGES))
    parser.add_argument("--limit", type=int, default=0, help="compress only the first N documents (0: all)")
    parser.add_argument("--max-mb", type=float, default=0, help="leave out sources larger than this (0: none)")
    parser.add_argument("--jobs", type=int, default=1, help="documents compressed at the same time")
    arguments = parser.parse_args()

    work = os.path.abspath(arguments.work)
    tool = os.path.join(arguments.build, "dist", "PdfTool")
    probe = os.path.join(arguments.build, "bench", "pdftool_content_probe")
    for program in (tool, probe):
        if not os.access(program, os.X_OK):
            sys.exit(f"missing {program}: build the targets PdfTool and pdftool_content_probe first")
    root = fetch_and_unpack([p for p in arguments.packages.split(",") if p], work)
    documents = corpus(root, work)
    if arguments.max_mb:
        documents = [d for d in documents if os.path.getsize(d) <= arguments.max_mb * 1e6]
    if arguments.limit:
        documents = documents[: arguments.limit]
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)

    started = time.monotonic()
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, arguments.jobs)) as pool:
        futures = [pool.submit(compress, i, d, tool, probe, out) for i, d in enumerate(documents)]
        for future in futures:
            result = future.result()
            results.append(result)
            detail = " ".join(filter(None, [result.get("reason", ""), result.get("would_lose", "")]))
            detail = detail or "; ".join(result["lost"]) or result["messages"][:200]
            ratio = result.get("out_size", 0) / result["size"] if result["size"] else 0
            print(f"{result['kind']:8} {ratio:5.2f} {result['seconds']:7.1f}s {os.path.relpath(result['source'], work)}"
                  + (f"  [{detail}]" if detail and result["kind"] != "smaller" else ""), flush=True)
    wall = time.monotonic() - started

    count = len(results)
    if not count:
        sys.exit("no documents")
    kinds = collections.Counter(r["kind"] for r in results)
    smaller = [r for r in results if r["kind"] == "smaller"]
    print()
    print(f"documents: {count}, {sum(r['size'] for r in results) / 1e6:.1f} MB")
    for kind in ("smaller", "text?", "copy", "LOST", "failed"):
        print(f"{kind:8} {kinds[kind]:5}  {100 * kinds[kind] / count:5.1f} %")
    reasons = collections.Counter(r["reason"] for r in results if r["kind"] == "copy")
    for reason, n in reasons.most_common():
        print(f"  copy because {reason}: {n}")
    would_lose = collections.Counter()
    for r in results:
        # The pages that each item names are left out first, as their list is written with the same separator.
        for item in filter(None, re.sub(r"（第[^）]*）", "", r.get("would_lose", "")).split("、")):
            would_lose[re.sub(r"[0-9]+|（.*?）", "", item).strip()] += 1
    for item, n in would_lose.most_common():
        print(f"  copies that would have lost {item}: {n}")
    lost_kinds = collections.Counter(re.sub(r"[0-9]+|（.*?）", "", item).strip()
                                     for r in results for item in r["lost"])
    for item, n in lost_kinds.most_common():
        print(f"  LOST {item}: {n}")
    if smaller:
        print(f"size ratio of the smaller outputs: {sum(r['out_size'] for r in smaller) / sum(r['size'] for r in smaller):.3f} "
              f"(median per document {sorted(r['out_size'] / r['size'] for r in smaller)[len(smaller) // 2]:.3f})")
    written = sum(r.get("out_size", r["size"]) for r in results)
    print(f"size ratio of the whole corpus (copies and failures at 1.0): {written / sum(r['size'] for r in results):.3f}")
    print(f"time: {wall:.0f} s wall with {arguments.jobs} at a time, {sum(r['seconds'] for r in results):.0f} s summed, "
          f"longest {max(r['seconds'] for r in results):.1f} s")
    print(f"peak resident memory of one run (PdfTool or Ghostscript, the larger): "
          f"{max(r['peak'] for r in results):.0f} MB")


if __name__ == "__main__":
    main()
