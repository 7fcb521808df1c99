"""LeakSanitizer's report on a sanitized program, and which of its leaks are the program's own.

GTK, WebKit, fontconfig and the like keep one-time allocations to the end, which LeakSanitizer
reports too. A leak counts as the program's own when its allocation stack, read from the
allocator outwards, reaches the program's code passing only through the C and C++ libraries,
GLib, GObject and GIO (what the program allocates with, and whose results it owns) and through
other libraries' public constructors ("..._new", "..._dup"). A stack that first passes through
the inside of another library (a class initialiser, a font cache, a thread of the engine) is
that library's business.
"""
import dataclasses
import pathlib
import re

_REPORT_PREFIX = "lsan"

# Between the allocator and the code that asked for memory.
_ALLOCATOR = re.compile(r"^(__interceptor_\w+|malloc|calloc|realloc|strdup|strndup|"
                        r"operator new.*)$")
_SANITIZER_RUNTIME = re.compile(r"/lib(asan|ubsan|lsan)\.so")
# Libraries that allocate on their caller's behalf and hand the memory over.
_CALLERS_BEHALF = re.compile(r"/lib(c|stdc\+\+|glib-2\.0|gobject-2\.0|gio-2\.0)\.so")
_CONSTRUCTOR = re.compile(r"^\w+(_new|_new_\w+|_dup|_copy)$")
_LEAK_HEAD = re.compile(r"^(Direct|Indirect) leak of ")


@dataclasses.dataclass
class Frame:
    module: str
    function: str


@dataclasses.dataclass
class Leak:
    frames: list
    text: str


def environment(root):
    """Sanitizer settings for a run whose leaks are to be read afterwards from root.

    The stacks are unwound fully (the libraries have no frame pointers) and written one field
    per column. Leaks do not change the exit status, so the test can tell a normal end from a
    crash; any other error still aborts. `__tls_get_addr` is not intercepted: the runtime's
    record of dynamic TLS blocks is wrong on this glibc and crashes LeakSanitizer's tracer;
    static TLS and thread-specific data, where GLib keeps its per-thread records, are still
    scanned. GSlice hands out plain malloc blocks, so a slice that is not freed is seen as such.
    """
    report = pathlib.Path(root) / _REPORT_PREFIX
    return {
        "ASAN_OPTIONS": ":".join([
            "detect_leaks=1", "intercept_tls_get_addr=0", "abort_on_error=1", "exitcode=0",
            f"log_path={report}", "fast_unwind_on_malloc=0", "malloc_context_size=64",
            "stack_trace_format='\"#%n|%m|%f|%S\"'"]),
        "G_SLICE": "always-malloc",
    }


def reports(root):
    """The texts LeakSanitizer wrote under root, one per process that had something to say."""
    return [path.read_text(errors="replace")
            for path in sorted(pathlib.Path(root).glob(_REPORT_PREFIX + ".*"))]


def parse(report):
    leaks = []
    for block in re.split(r"\n(?=(?:Direct|Indirect) leak of)", report):
        if not _LEAK_HEAD.match(block):
            continue
        frames = []
        for line in block.splitlines()[1:]:
            line = line.strip().strip('"')
            if not line.startswith("#"):
                break
            _, module, function, _ = line.split("|", 3)
            frames.append(Frame(module, function))
        leaks.append(Leak(frames, block.strip()))
    return leaks


def is_own(leak, program_dir):
    """Whether the allocation was asked for by the code in program_dir (see the module's text)."""
    program_dir = str(program_dir).rstrip("/") + "/"
    for frame in leak.frames:
        if _SANITIZER_RUNTIME.search(frame.module) or _ALLOCATOR.match(frame.function):
            continue
        if frame.module.startswith(program_dir):
            return True
        if _CALLERS_BEHALF.search(frame.module) or _CONSTRUCTOR.match(frame.function):
            continue
        return False
    return False


def own_leaks(texts, program_dir):
    """The leaks in these reports that the code in program_dir asked for."""
    return [leak for text in texts for leak in parse(text) if is_own(leak, program_dir)]


def fatal_errors(texts):
    """Lines of these reports that say LeakSanitizer itself failed, so that its silence means
    nothing."""
    return [line for text in texts for line in text.splitlines()
            if "LeakSanitizer has encountered a fatal error" in line
            or line.startswith("Tracer caught signal")]
