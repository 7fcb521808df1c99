"""What a scenario declares, and the blocks its part of the report is made of.

Each scenario names what it measures, the figures it records in the results (with their
units), the sections of the report it fills and the goals its figures are held to; the report
and the check for missing figures read nothing else.
"""
import dataclasses
import statistics
from typing import Callable, Optional


@dataclasses.dataclass(frozen=True)
class Figure:
    """A series of measurements the scenario records under `key`: a list of values, or a list
    per program compared."""
    key: str
    unit: str
    what: str


@dataclasses.dataclass(frozen=True)
class Goal:
    """A figure held to a limit: `value(results)` at most `limit` (or at least, with
    below=False); `when(results)` leaves the goal out when what it compares was not run."""
    text: str  # settings may be named, as in "{hidden_seconds:g}"
    value: Callable[[dict], Optional[float]]
    limit: float
    below: bool = True
    when: Callable[[dict], bool] = lambda results: True


@dataclasses.dataclass(frozen=True)
class Section:
    """A titled part of the report; `blocks(settings, results)` gives what it shows."""
    title: str
    blocks: Callable


@dataclasses.dataclass(frozen=True)
class Scenario:
    name: str  # as --only names it
    measures: str
    figures: tuple  # of Figure; the first one recorded tells that the scenario ran
    sections: tuple  # of Section
    goals: tuple  # of Goal
    run: Callable  # run(settings, results) records the figures
    setting: Optional[str] = None  # its part of the report's line on the run's settings

    def ran(self, results):
        return self.figures[0].key in results


# ---- blocks of a section ------------------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class Paragraph:
    text: str


@dataclasses.dataclass(frozen=True)
class Row:
    """A row of a table: median, min and max of the values."""
    label: str
    values: list
    unit: str = ""
    digits: int = 1


@dataclasses.dataclass(frozen=True)
class Table:
    rows: list


@dataclasses.dataclass(frozen=True)
class Bullets:
    lines: list


# ---- arithmetic over figures ---------------------------------------------------------------

def stats(values):
    return (statistics.median(values), min(values), max(values)) if values else None


def pairwise(a, b):
    return [x / y for x, y in zip(a, b)]


def median(values):
    s = stats(values)
    return s and s[0]


def median_ratio(table, other, ours="ours"):
    """The median of ours / other, pair by pair; nothing when either was not measured."""
    return median(pairwise(table[ours], table[other])) if ours in table and other in table \
        else None
