"""Waiting on conditions, never on the clock alone.

Timeouts are generous: a wait ends as soon as its condition holds, so a long timeout only
costs time when something is already wrong, and the scenarios share the machine with
builds and other tests.
"""
import time


class TimeoutExpired(AssertionError):
    """A condition did not come true in time; an assertion failure, not an error."""


def wait_until(probe, timeout, what, interval=0.05, condition=None):
    """Calls probe until it returns something truthy and returns that.

    With a threading.Condition the wait between probes is woken by its notify, so a
    log entry is seen as soon as it is recorded; otherwise probes are spaced by
    interval, growing to at most 0.5 s for probes that run other programs.
    """
    deadline = time.monotonic() + timeout
    delay = interval
    while True:
        if condition is not None:
            with condition:
                result = probe()
                if result:
                    return result
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                condition.wait(min(left, 0.5))
            continue
        result = probe()
        if result:
            return result
        left = deadline - time.monotonic()
        if left <= 0:
            break
        time.sleep(min(delay, left))
        delay = min(delay * 1.5, 0.5)
    raise TimeoutExpired(f"timed out after {timeout:g} s waiting for {what}")
