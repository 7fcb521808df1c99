"""The Markdown report, rendered from the scenarios' declarations, and the check that every
declared figure was taken."""
import os
import pathlib
import platform
import re
import subprocess
import time

from scenario import Bullets, Paragraph, Table, stats

REPO = pathlib.Path(__file__).resolve().parent.parent
_TABLE_HEAD = ["| figure | runs | median | min | max |", "|---|---|---|---|---|"]


def machine(settings):
    cpu = "?"
    for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    mem = re.search(r"MemTotal:\s+(\d+)", pathlib.Path("/proc/meminfo").read_text())

    def version(package):
        done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                              capture_output=True, text=True)
        return done.stdout.strip() or "?"
    debian = pathlib.Path("/etc/debian_version")
    commit = subprocess.run(["git", "-C", str(REPO), "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip() or "?"
    dirty = subprocess.run(["git", "-C", str(REPO), "status", "--porcelain", "--untracked-files=no"],
                           capture_output=True, text=True).stdout.strip()
    return {
        "cpu": f"{cpu}, {os.cpu_count()} logical CPUs",
        "memory": f"{int(mem.group(1)) / 1048576:.1f} GiB" if mem else "?",
        "kernel": platform.release(),
        "debian": debian.read_text().strip() if debian.exists() else "?",
        "webkitgtk": version("libwebkit2gtk-4.1-0"),
        "qt webengine": version("libqt6webenginecore6"),
        "gtk": version("libgtk-3-0"),
        "chromium": version("chromium"),
        "commit": commit + (" (with uncommitted changes in the tree)" if dirty else ""),
        "programs built": ", ".join(
            f"{engine} {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime(settings.program_of(engine).stat().st_mtime))}"
            for engine in settings.builds),
        "load average when the run began": " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3]),
        "priority of the run": os.getpriority(os.PRIO_PROCESS, 0),
    }


def _fmt(value, unit, digits):
    return f"{value:.{digits}f} {unit}".strip()


def _row(row):
    s = stats(row.values)
    if s is None:
        return f"| {row.label} | 0 | - | - | - |"
    return (f"| {row.label} | {len(row.values)} | {_fmt(s[0], row.unit, row.digits)} "
            f"| {_fmt(s[1], row.unit, row.digits)} | {_fmt(s[2], row.unit, row.digits)} |")


def _block(block):
    if isinstance(block, Paragraph):
        return [block.text, ""]
    if isinstance(block, Table):
        return _TABLE_HEAD + [_row(row) for row in block.rows] + [""]
    if isinstance(block, Bullets):
        return list(block.lines) + [""]
    raise TypeError(f"no block of the report: {block!r}")


def _goal(settings, goal, results):
    text = settings.text(goal.text)
    value = goal.value(results)
    if value is None:
        return f"| {text} | not measured | - |"
    met = value <= goal.limit if goal.below else value >= goal.limit
    return f"| {text} | {value:.3f} | {'met' if met else '**missed**'} |"


def render(settings, scenarios, results, info):
    """The report of the scenarios that ran, in the order given, with every goal at the end.
    The line on the run's settings names every scenario's, run or not."""
    lines = ["# VEQ Meet Desktop benchmarks", ""]
    lines += [f"- {k}: {v}" for k, v in info.items()]
    notes = [settings.text(s.setting) for s in scenarios if s.setting]
    lines += ["", f"Runs per figure: {settings.runs}; " + "; ".join(notes) + ".", ""]
    goals = []
    for scenario in scenarios:
        if not scenario.ran(results):
            continue
        for section in scenario.sections:
            lines += [f"## {section.title}", ""]
            for block in section.blocks(settings, results):
                lines += _block(block)
        goals += [_goal(settings, goal, results) for goal in scenario.goals if goal.when(results)]
    lines += ["## Goals", "", "| goal | value | |", "|---|---|---|"] + goals + [""]
    return "\n".join(lines)


def missing_figures(scenarios, results):
    """The declared figures of these scenarios that hold no value (for a figure per program,
    the programs that have none)."""
    missing = []
    for scenario in scenarios:
        for figure in scenario.figures:
            value = results.get(figure.key)
            if isinstance(value, dict):
                missing += [f"{figure.key}.{k}" for k, v in value.items() if not v]
            elif not value:
                missing.append(figure.key)
    return missing
