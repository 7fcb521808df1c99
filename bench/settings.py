"""How a run measures: what the command line asked for, and where the build keeps the programs."""
import dataclasses
import pathlib
from typing import Optional


@dataclasses.dataclass(frozen=True)
class Settings:
    build: pathlib.Path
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
    def program(self):
        return self.build / "veq-meet"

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
        return template.format_map(dataclasses.asdict(self))
