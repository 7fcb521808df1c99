"""The scenarios, one file each, in the order the report shows them."""
from scenarios import bridge, call, hidden, link, room, second, start

ALL = (start.SCENARIO, hidden.SCENARIO, second.SCENARIO, link.SCENARIO, bridge.SCENARIO,
       room.SCENARIO, call.SCENARIO)
