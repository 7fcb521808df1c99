"""How a run measures: what the command line asked for, and where the build keeps the programs."""
import dataclasses
import pathlib
from typing import Optional


# What the report calls each engine's build of the program.
ENGINE_NAMES = {"webkit": "WebKitGTK", "qt": "Qt WebEngine"}


@dataclasses.dataclass(frozen=True)
class Settings:
    """builds: {engine: build folder}, one per engine measured; the first is the one the
    scenarios that measure one build only (second start, bridge, room) take."""
    builds: dict
    report: pathlib.Path
    runs: int = 7
    settle: float = 5.0
    hidden_seconds: float = 60.0
    bridge_calls: int = 1000
    nice: int = -10
    only: Optional[tuple] = None
    baseline: Optional[str] = None
    programs: Optional[tuple] = None
    smoke: bool = False

    @property
    def build(self):
        return next(iter(self.builds.values()))

    @property
    def engine(self):
        return next(iter(self.builds))

    @property
    def program(self):
        return self.build / "veq-meet"

    def program_of(self, engine):
        return self.builds[engine] / "veq-meet"

    @property
    def qt_floor(self):
        return self.build / "bench" / "veq-bench-qt-floor"

    @property
    def paint_probe(self):
        return self.build / "bench" / "veq-bench-paint-probe"

    @property
    def floor(self):
        return self.build / "bench" / "veq-bench-floor"

    @property
    def second_floor(self):
        return self.build / "bench" / "veq-bench-second-floor"

    def text(self, template):
        """The template with the settings' names filled in, as in "{settle:g} s"."""
        return template.format_map({f.name: getattr(self, f.name)
                                    for f in dataclasses.fields(self)})
